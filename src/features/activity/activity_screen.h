#pragma once

// The log page ("/log"): one month of plan changes, for the user's own plan
// or, for a station lead, the whole station (a dashboard on wide windows, a
// list of cards on narrow ones). While it is the visible page it records the
// newest activity as seen, so the dot on "Log" goes out.
//
// Leads with a selected station get the tabs "Mein Plan" and "Station";
// without a chosen tab wide windows start on the station, narrow ones on the
// own plan. F5 and the header's button reload the month and ignore failures.

#include "core/models/calendar_types.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "features/activity/activity_navigation.h"
#include "features/activity/log_providers.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AsyncValueViewBase;
class MonthSwitcher;
class QProgressBar;
class RefreshAction;
struct StationChoice;
template<typename T>
class AsyncValueView;

class ActivityScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ActivityScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~ActivityScreen() override;

    // What the page shows now: the own plan or the station.
    [[nodiscard]] LogScope shownScope() const { return m_shape.scope; }
    [[nodiscard]] bool showsTabs() const { return m_shape.tabs; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] QProgressBar *progressBar() const { return m_progress; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shape {
        bool wide = false;
        bool tabs = false;
        LogScope scope = LogScope::Mine;
        std::optional<qint64> stationId;
        QString stationName;
        bool switcher = false;
        friend bool operator==(const Shape &, const Shape &) = default;
    };

    [[nodiscard]] Shape currentShape() const;
    void refreshShape();
    void rebuildFrame();
    void followList();
    void showList();
    [[nodiscard]] QWidget *buildBody(const PlanChanges &changes, QWidget *current);
    void scheduleMarkSeen();
    void markSeen();

    void openChange(const PlanChange &change, bool showPerson);
    void openRequest(const PlanOpenRequest &request);
    void openTarget(const ActivityTarget &target);

    ProviderScope &m_scope;
    QPointer<ProviderScope> m_guard;
    // One of the two follows the shown month, the other nothing.
    FamilyWatch<FutureProviderFamily<PlanChanges, YearMonth>> m_ownList;
    FamilyWatch<FutureProviderFamily<PlanChanges, StationPlanChangesKey>> m_stationList;
    Shape m_shape;
    YearMonth m_month{1970, 1};
    bool m_built = false;
    bool m_shown = false;
    bool m_painted = false;
    bool m_markScheduled = false;
    QPointer<QWidget> m_frame;
    QPointer<MonthSwitcher> m_switcher;
    AsyncValueView<PlanChanges> *m_view = nullptr;
    QProgressBar *m_progress = nullptr;
    RefreshAction *m_refresh = nullptr;
};
