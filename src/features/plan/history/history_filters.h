#pragma once

// What the plan history page shows of the entries: the quick filters of the
// narrow page, the kind filters of the wide one, the search, the summary over
// all entries and the persons list. Pure; the page keeps the state.

#include "features/plan/history/history_entries.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

[[nodiscard]] inline size_t qHash(HistoryKindFilter filter, size_t seed = 0) noexcept
{
    return ::qHash(int(filter), seed);
}

[[nodiscard]] bool historyQuickFilterMatches(HistoryQuickFilter filter, const PlanHistoryEntryDto &entry,
                                             std::optional<qint64> signedInUserId);
[[nodiscard]] HistoryKindFilter historyKindFilterOf(const PlanHistoryEntryDto &entry);

// The lower-cased text a query is looked for in: names, the plan day and the
// day of the change, each as "mo 03.02." and "03.02.2025". Build it once per list.
[[nodiscard]] QString historySearchText(const PlanHistoryEntryDto &entry, const std::optional<SwapParties> &parties);
// The query trimmed and lower-cased; empty matches everything.
[[nodiscard]] QString normalizedHistoryQuery(const QString &query);
[[nodiscard]] bool historyMatchesQuery(const PlanHistoryEntryDto &entry, const QString &query,
                                       const std::optional<SwapParties> &parties);

struct HistorySummary {
    int changes = 0;
    int afterRelease = 0;
    int swaps = 0;

    friend bool operator==(const HistorySummary &, const HistorySummary &) = default;
};
// Always over every entry, never the visible ones.
[[nodiscard]] HistorySummary historySummary(const QList<PlanHistoryEntryDto> &entries);
// "Tausch" for exactly one swap, else "Tausche".
[[nodiscard]] QString historySwapsLabel(int swaps);

struct HistoryPerson {
    qint64 userId = 0;
    QString displayName;
    int count = 0;

    friend bool operator==(const HistoryPerson &, const HistoryPerson &) = default;
};
// The people whose cells changed, with their counts, then the authors of such
// changes not yet listed with 0; by count, then name.
[[nodiscard]] QList<HistoryPerson> historyPersons(const QList<PlanHistoryEntryDto> &entries);

// The filters of the page as one value.
struct HistoryFilterState {
    bool wide = true;
    HistoryQuickFilter quick = HistoryQuickFilter::All;
    QSet<HistoryKindFilter> kinds{HistoryKindFilter::Duties, HistoryKindFilter::Swaps, HistoryKindFilter::Process};
    bool onlyAfterRelease = false;
    QSet<qint64> hiddenPersons;
    QString query; // applied in the wide layout only
};
// searchText: historySearchText of the entry (lower case), used only with a query.
[[nodiscard]] bool historyEntryVisible(const PlanHistoryEntryDto &entry, const QString &searchText,
                                       const HistoryFilterState &filters, std::optional<qint64> signedInUserId);
// The visible entries in their order; searchTexts parallel to entries.
[[nodiscard]] QList<PlanHistoryEntryDto> visibleHistoryEntries(const QList<PlanHistoryEntryDto> &entries,
                                                               const QList<QString> &searchTexts,
                                                               const HistoryFilterState &filters,
                                                               std::optional<qint64> signedInUserId);
