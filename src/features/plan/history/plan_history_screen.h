#pragma once

// The history page of one station's month plan ("/plan/:stationId/:year/:month/history"):
// every change in the server's order, grouped by day, with the summary and
// filters. Wide (from 840 px): the filters in a column at the left and the
// search in the title bar; narrow: the quick filters above the list. The
// filters of either layout stay while the other is shown.

#include "features/plan/history/history_filters.h"
#include "features/roster/plan_keys.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>

class HistoryList;
class ProviderScope;
class QLabel;
class QLineEdit;
class RefreshAction;

// "Chirurgie 2 · Plan freigegeben am 28.02. von Lena Berg", or the status label without release.
[[nodiscard]] QString historyWideSubtitle(const MonthPlanDto &plan);

// The three count tiles: changes, after release (amber), swaps.
class HistorySummaryTiles final : public QWidget {
    Q_OBJECT
public:
    HistorySummaryTiles(const HistorySummary &summary, bool wide, QWidget *parent = nullptr);
};

class PlanHistoryScreen final : public QWidget {
    Q_OBJECT
public:
    PlanHistoryScreen(ProviderScope &scope, PlanKey key, QWidget *parent = nullptr);
    ~PlanHistoryScreen() override;

    [[nodiscard]] HistoryList *list() const;
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] const HistoryFilterState &filters() const { return m_filters; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The plan as the view shows it: the history of a new plan, the same one filtered again.
    [[nodiscard]] QWidget *showPlan(const MonthPlanPtr &plan, QWidget *current);
    void showHistory(const QList<PlanHistoryEntryDto> &entries);
    void rebuildContent();
    void rebuildFilters();
    void applyFilters();
    void updateTitles();
    [[nodiscard]] QWidget *buildWideFilters(QWidget *parent);
    [[nodiscard]] QWidget *buildPhoneFilters(QWidget *parent);

    ProviderScope &m_scope;
    PlanKey m_key;
    HistoryFilterState m_filters;
    bool m_wide = false;
    bool m_layoutBuilt = false;

    MonthPlanPtr m_plan;
    std::optional<qint64> m_historyPlanId;
    QList<PlanHistoryEntryDto> m_entries;
    QList<QString> m_searchTexts;
    QHash<qint64, SwapParties> m_parties;
    HistorySummary m_summary;
    bool m_hasEntries = false;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    RefreshAction *m_refresh = nullptr;
    // Owned by the plan's view and the history view, which replace them.
    QPointer<QWidget> m_content;     // filters and list
    QPointer<QWidget> m_filterHost;
    QPointer<HistoryList> m_list;
};
