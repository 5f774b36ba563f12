#pragma once

// The history of one roster cell: the sheet that openCellHistory shows, the
// card of the cell's current entry, the timeline of its changes (also the
// detail panel's "Verlauf" tab, in its panel variant), the release of the
// plan merged into that timeline, and the number of changes.
//
//   auto *timeline = new EntryHistoryTimeline(scope, key, cell, HistoryTimelineVariant::Panel);
//   watchCellHistoryCount(tab, scope, *plan, cell, [tab](std::optional<int> count) { … });

#include "core/models/plan_models.h"
#include "core/state/async_value.h"
#include "features/plan/history/history_entries.h"
#include "features/plan/plan_providers.h"
#include "features/roster/plan_keys.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class QVBoxLayout;

// The key of the cell's history for the plan's current version.
[[nodiscard]] CellHistoryKey cellHistoryKeyOf(const MonthPlanDto &plan, CellRef cell);
// The entries as the server delivered them, counted; none while loading or failed.
[[nodiscard]] std::optional<int> cellHistoryCount(const AsyncValue<QList<PlanHistoryEntryDto>> &history);
// The count now, and onCount with every new count for as long as watcher lives.
std::optional<int> watchCellHistoryCount(QObject *watcher, ProviderScope &scope, const MonthPlanDto &plan,
                                         CellRef cell, std::function<void(std::optional<int>)> onCount);

// The release of the plan, made on the device: id −1, the release time and its author.
inline constexpr qint64 kReleaseMarkId = -1;
// The entries newest first, with the release mark merged in when a change
// came before the release.
[[nodiscard]] QList<PlanHistoryEntryDto> entryTimeline(const QList<PlanHistoryEntryDto> &entries,
                                                       const MonthPlanDto &plan);
// Who the release mark names: the acknowledgement's author, else while the
// plan is released whoever made the last status change, else nobody.
[[nodiscard]] std::optional<UserRef> releaseAuthorOf(const MonthPlanDto &plan);

// The cell's changes, newest first ("entry-timeline"), following the plan held
// for key and the cell's history.
class EntryHistoryTimeline final : public QWidget {
    Q_OBJECT
public:
    EntryHistoryTimeline(ProviderScope &scope, PlanKey key, CellRef cell, HistoryTimelineVariant variant,
                         QWidget *parent = nullptr);

private:
    void rebuild();

    ProviderScope &m_scope;
    PlanKey m_key;
    CellRef m_cell;
    HistoryTimelineVariant m_variant;
    std::optional<CellHistoryKey> m_historyKey;
    QWidget *m_content = nullptr;
};

// The cell's entry now, with the plan's status and the number of changes ("history-current").
class CurrentEntryCard final : public QWidget {
    Q_OBJECT
public:
    CurrentEntryCard(ProviderScope &scope, MonthPlanPtr plan, CellRef cell, QWidget *parent = nullptr);

private:
    void showCount(std::optional<int> count);

    MonthPlanPtr m_plan;
    CellRef m_cell;
    QString m_workText;
    class QLabel *m_line = nullptr;
};

// The sheet ("cell-history"): header, current entry, timeline and the note on
// changes after release.
class CellHistorySheet final : public QWidget {
    Q_OBJECT
public:
    CellHistorySheet(ProviderScope &scope, PlanKey key, CellRef cell, std::function<void()> onClose,
                     QWidget *parent = nullptr);

private:
    void rebuild();

    ProviderScope &m_scope;
    PlanKey m_key;
    CellRef m_cell;
    std::function<void()> m_onClose;
    MonthPlanPtr m_shown;
    bool m_built = false;
    QWidget *m_content = nullptr;
};
