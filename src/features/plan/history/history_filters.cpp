/*
 * Decides which history entries are visible and derives the search text, the summary counts and
 * the persons list from them. visibleHistoryEntries normalizes the query once and hands each entry
 * with its search text to historyEntryVisible, which applies either the wide layout's filters
 * together or the single quick filter. Nothing is kept between calls: the caller supplies one
 * search text per entry, in the order of the entries.
 */
#include "features/plan/history/history_filters.h"

#include "core/format/formatters.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

bool historyQuickFilterMatches(HistoryQuickFilter filter, const PlanHistoryEntryDto &entry,
                               std::optional<qint64> signedInUserId)
{
    switch (filter) {
    case HistoryQuickFilter::All:
        return true;
    case HistoryQuickFilter::Mine:
        // Compares the person whose cell changed, not the author; without a signed-in id or a
        // target person nothing matches.
        return signedInUserId && entry.targetUser && entry.targetUser->id == *signedInUserId;
    case HistoryQuickFilter::AfterRelease:
        return entry.afterRelease;
    case HistoryQuickFilter::Status:
        return isMilestone(historyKindOf(entry));
    }
    return true;
}

HistoryKindFilter historyKindFilterOf(const PlanHistoryEntryDto &entry)
{
    switch (historyKindOf(entry)) {
    case HistoryKind::Swap:
        return HistoryKindFilter::Swaps;
    case HistoryKind::Status:
    case HistoryKind::Writing:
        return HistoryKindFilter::Process;
    default:
        return HistoryKindFilter::Duties;
    }
}

QString historySearchText(const PlanHistoryEntryDto &entry, const std::optional<SwapParties> &parties)
{
    QStringList lines;
    if (entry.targetUser)
        lines << entry.targetUser->displayName;
    if (entry.user)
        lines << entry.user->displayName;
    if (parties && parties->partner)
        lines << parties->partner->displayName;
    if (entry.date)
        lines << formatWeekdayDayMonth(*entry.date) << formatDate(*entry.date);
    // The change is stored as an instant, so its day depends on the zone: 23:30 UTC is found under
    // the next day at UTC+1.
    const QDate day = entry.timestamp.toLocalTime().date();
    lines << formatWeekdayDayMonth(day) << formatDate(day);
    // The line break between the fields keeps a query from matching across the end of one name and
    // the start of the next.
    return lines.join(u'\n').toLower();
}

QString normalizedHistoryQuery(const QString &query)
{
    return query.trimmed().toLower();
}

bool historyMatchesQuery(const PlanHistoryEntryDto &entry, const QString &query,
                         const std::optional<SwapParties> &parties)
{
    const QString needle = normalizedHistoryQuery(query);
    return needle.isEmpty() || historySearchText(entry, parties).contains(needle);
}

HistorySummary historySummary(const QList<PlanHistoryEntryDto> &entries)
{
    HistorySummary summary;
    QSet<QString> swaps;
    for (const PlanHistoryEntryDto &entry : entries) {
        if (isCellChange(historyKindOf(entry)))
            ++summary.changes;
        if (entry.afterRelease)
            ++summary.afterRelease;
        // Both halves of a swap share one group key, so two entries add one swap here while each
        // still passes the counts above.
        if (entry.action == PlanHistoryAction::SwapApplied)
            swaps.insert(swapGroupKey(entry));
    }
    summary.swaps = int(swaps.size());
    return summary;
}

QString historySwapsLabel(int swaps)
{
    return swaps == 1 ? u"Tausch"_s : u"Tausche"_s;
}

QList<HistoryPerson> historyPersons(const QList<PlanHistoryEntryDto> &entries)
{
    QList<HistoryPerson> persons;
    QHash<qint64, qsizetype> indexById;
    for (const PlanHistoryEntryDto &entry : entries) {
        if (!isCellChange(historyKindOf(entry)) || !entry.targetUser)
            continue;
        const auto found = indexById.constFind(entry.targetUser->id);
        if (found != indexById.cend()) {
            ++persons[*found].count;
        } else {
            indexById.insert(entry.targetUser->id, persons.size());
            persons.append({entry.targetUser->id, entry.targetUser->displayName, 1});
        }
    }
    // Runs after the first pass so that an author whose own cell changed keeps that count instead
    // of being entered with 0.
    for (const PlanHistoryEntryDto &entry : entries) {
        if (!isCellChange(historyKindOf(entry)) || !entry.user || indexById.contains(entry.user->id))
            continue;
        indexById.insert(entry.user->id, persons.size());
        persons.append({entry.user->id, entry.user->displayName, 0});
    }
    // Sorting moves the persons, so the positions in indexById no longer hold after this. Equal
    // count and name keep the order of first appearance.
    std::stable_sort(persons.begin(), persons.end(), [](const HistoryPerson &a, const HistoryPerson &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.displayName < b.displayName;
    });
    return persons;
}

bool historyEntryVisible(const PlanHistoryEntryDto &entry, const QString &searchText,
                         const HistoryFilterState &filters, std::optional<qint64> signedInUserId)
{
    // In the wide layout an entry must pass every test below and the quick filter is ignored; the
    // narrow layout uses the quick filter alone.
    if (filters.wide) {
        const QString needle = normalizedHistoryQuery(filters.query);
        if (!needle.isEmpty() && !searchText.contains(needle))
            return false;
        if (!filters.kinds.contains(historyKindFilterOf(entry)))
            return false;
        if (filters.onlyAfterRelease && !entry.afterRelease)
            return false;
        // An entry without a target person cannot be hidden through the persons list.
        return !(entry.targetUser && filters.hiddenPersons.contains(entry.targetUser->id));
    }
    return historyQuickFilterMatches(filters.quick, entry, signedInUserId);
}

QList<PlanHistoryEntryDto> visibleHistoryEntries(const QList<PlanHistoryEntryDto> &entries,
                                                 const QList<QString> &searchTexts, const HistoryFilterState &filters,
                                                 std::optional<qint64> signedInUserId)
{
    HistoryFilterState normalized = filters;
    normalized.query = normalizedHistoryQuery(filters.query);
    QList<PlanHistoryEntryDto> visible;
    visible.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A missing search text reads as empty, so a non-empty query hides that entry and an empty
        // query leaves it to the other filters.
        if (historyEntryVisible(entries.at(i), searchTexts.value(i), normalized, signedInUserId))
            visible.append(entries.at(i));
    }
    return visible;
}
