#pragma once

// "Meine Dienste": the user's own month as a calendar beside the selected
// day (wide) or as a list by weeks with the next shift's card (narrow), and
// the swaps tab. The screen also carries out a quick action that arrived by
// link once a user is signed in.
//
//   auto *screen = new MyShiftsScreen(scope, MyShiftsTab::Swaps, QDate(2025, 3, 7));

#include "core/models/calendar_types.h"
#include "core/router/app_routes.h"
#include "core/state/provider.h"
#include "features/my_shifts/widgets/my_shift_looks.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class RefreshAction;
class MonthSwitcher;

// The entry to the own sick report, in the sick tone.
class SickReportCard final : public CardButton {
    Q_OBJECT
public:
    explicit SickReportCard(std::function<void()> onTap, QWidget *parent = nullptr);
};

// "1 vergangener Dienst darüber", "3 vergangene Dienste darüber".
class PastAboveHint final : public QWidget {
    Q_OBJECT
public:
    explicit PastAboveHint(int count, QWidget *parent = nullptr);
    [[nodiscard]] static QString text(int count);
    void setCount(int count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

class MyShiftsScreen final : public QWidget {
    Q_OBJECT
public:
    MyShiftsScreen(ProviderScope &scope, std::optional<MyShiftsTab> tab = std::nullopt,
                   std::optional<QDate> date = std::nullopt, QWidget *parent = nullptr);
    ~MyShiftsScreen() override;

    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildFrame();
    void followMonth();
    void applyInitialTab();
    void applyInitialDate();
    void schedulePendingAction();
    void runPendingAction();

    ProviderScope &m_scope;
    std::optional<MyShiftsTab> m_tabArgument;
    std::optional<QDate> m_dateArgument;
    QWidget *m_frame = nullptr;
    QPointer<MonthSwitcher> m_switcher;
    QPointer<QWidget> m_tabBody;
    RefreshAction *m_refresh = nullptr;
    std::optional<MyShiftsTab> m_builtTab;
    std::optional<bool> m_builtWide;
    bool m_started = false;
    bool m_pendingScheduled = false;
    bool m_pendingRunning = false;
    bool m_hadSession = false;
};
