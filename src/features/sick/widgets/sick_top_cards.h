#pragma once

// What needs the member's attention about sickness, above the shifts: the
// card of the own active report and one card per open cover request, each
// followed by a 14 px gap. With neither it is hidden and takes no space.
//
//   column->addWidget(new SickTopCards(scope, this));

#include "core/models/cover_models.h"
#include "core/models/sick_models.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class CardActionTracker;
class KeyedCardList;
class ProviderScope;
class QPushButton;
class QVBoxLayout;

// The own active report; a click outside its buttons opens the report page.
class SickActiveCard final : public QFrame {
    Q_OBJECT
public:
    SickActiveCard(ProviderScope &scope, SickReportDto report, QWidget *parent = nullptr);

    void setReport(const SickReportDto &report);
    [[nodiscard]] const SickReportDto &report() const { return m_report; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void open();

    ProviderScope &m_scope;
    SickReportDto m_report;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};

// One request to stand in; the answer runs through the list's tracker, so the
// busy mark outlives a rebuild of the card.
class CoverRequestCard final : public QFrame {
    Q_OBJECT
public:
    CoverRequestCard(ProviderScope &scope, CardActionTracker *tracker, CoverRequestDto request,
                     QWidget *parent = nullptr);

    void setRequest(const CoverRequestDto &request);
    [[nodiscard]] const CoverRequestDto &request() const { return m_request; }
    [[nodiscard]] bool isBusy() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void applyBusy();
    void accept();
    void decline();
    [[nodiscard]] QString trackerKey() const;

    ProviderScope &m_scope;
    QPointer<CardActionTracker> m_tracker;
    CoverRequestDto m_request;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QPushButton> m_accept;
    QPointer<QPushButton> m_decline;
};

class SickTopCards final : public QWidget {
    Q_OBJECT
public:
    explicit SickTopCards(ProviderScope &scope, QWidget *parent = nullptr);

    // As wide as its maximum when one is set, and as high as its cards are at
    // the width it has: a page that aligns the block gives it its hint, and
    // would otherwise cut the wrapped texts.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] int heightAt(int width) const;
    void fitHeight();

    void rebuild();

    ProviderScope &m_scope;
    QVBoxLayout *m_column = nullptr;
    QPointer<SickActiveCard> m_active;
    KeyedCardList *m_covers = nullptr;
    CardActionTracker *m_tracker = nullptr;
};
