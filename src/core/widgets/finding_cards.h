#pragma once

// One finding of the rule checks as a card (no person, no date) or as a
// tappable list row. Titles, messages and sources come from the server and
// are shown as plain text.

#include "core/models/common_models.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The pill with the title, a meta line (person, date), the message and the source.
class FindingContent final : public QWidget {
    Q_OBJECT
public:
    FindingContent(const Finding &finding, const std::optional<QString> &personName, bool showDate, bool dense,
                   QWidget *parent = nullptr);

    // "Anna Huber · Do, 05.03.2026"; empty when there is nothing to say.
    [[nodiscard]] static QString metaLine(const Finding &finding, const std::optional<QString> &personName, bool showDate);
};

class FindingCard final : public QWidget {
    Q_OBJECT
public:
    explicit FindingCard(const Finding &finding, bool dense = false, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Severity m_severity;
};

// Worst first (violation, warning, unclear, info); equal severities keep their order.
[[nodiscard]] QList<Finding> sortedBySeverity(QList<Finding> findings);

// The findings as cards, worst first, 10 px apart; for none the empty text in green.
class FindingCardList final : public QWidget {
    Q_OBJECT
public:
    FindingCardList(const QList<Finding> &findings, const QString &emptyText = QStringLiteral("Keine Auffälligkeiten."),
                    QWidget *parent = nullptr);
};

class FindingTile final : public QAbstractButton {
    Q_OBJECT
public:
    FindingTile(const Finding &finding, const std::optional<QString> &personName, bool showDate,
                std::function<void()> onTap, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
