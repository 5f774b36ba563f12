/*
 * Gathers loose request days into cards: days with the same key share a group, a day without a
 * group id stands alone. One pass fills buckets by key, each bucket becomes a TimeOffGroup, and
 * the groups are then ordered by their first day. The constructor sorts the days, so first() is
 * the earliest one, and the key, user and group id are read from it.
 */
#include "features/time_off/time_off_groups.h"

#include <QHash>

#include <algorithm>

namespace {

// The id breaks ties between equal dates, so the order does not depend on how the days came in.
bool dayBefore(const TimeOffRequestDto &a, const TimeOffRequestDto &b)
{
    if (a.date != b.date)
        return a.date < b.date;
    return a.id < b.id;
}

QString keyOf(const TimeOffRequestDto &day)
{
    return day.groupId ? *day.groupId : QStringLiteral("#") + QString::number(day.id);
}

} // namespace

TimeOffGroup::TimeOffGroup(QList<TimeOffRequestDto> days) : m_requests(std::move(days))
{
    // first() and everything built on it need at least one day; the assertion checks this in debug
    // builds only.
    Q_ASSERT(!m_requests.isEmpty());
    std::stable_sort(m_requests.begin(), m_requests.end(), dayBefore);
}

QString TimeOffGroup::key() const
{
    return keyOf(first());
}

qint64 TimeOffGroup::totalMinutes() const
{
    qint64 total = 0;
    for (const TimeOffRequestDto &day : m_requests)
        total += day.minutes;
    return total;
}

bool TimeOffGroup::balanceInsufficient() const
{
    return std::any_of(m_requests.cbegin(), m_requests.cend(),
                       [](const TimeOffRequestDto &day) { return day.balanceInsufficient(); });
}

QList<TimeOffRequestDto> TimeOffGroup::open() const
{
    QList<TimeOffRequestDto> days;
    for (const TimeOffRequestDto &day : m_requests) {
        if (day.status == TimeOffStatus::Requested)
            days.append(day);
    }
    return days;
}

bool TimeOffGroup::contains(qint64 requestId) const
{
    return std::any_of(m_requests.cbegin(), m_requests.cend(),
                       [requestId](const TimeOffRequestDto &day) { return day.id == requestId; });
}

QList<TimeOffGroup> groupTimeOffRequests(const QList<TimeOffRequestDto> &days, TimeOffGrouping options)
{
    QList<QList<TimeOffRequestDto>> buckets;
    // Holds positions in buckets rather than pointers, which would dangle when the list grows.
    QHash<QString, qsizetype> bucketOf;
    for (const TimeOffRequestDto &day : days) {
        const QString key = keyOf(day);
        const auto found = bucketOf.constFind(key);
        if (found == bucketOf.cend()) {
            bucketOf.insert(key, buckets.size());
            buckets.append({day});
        } else {
            buckets[*found].append(day);
        }
    }
    QList<TimeOffGroup> groups;
    groups.reserve(buckets.size());
    // A bucket is created with its first day, so none is empty here, as the constructor demands.
    for (QList<TimeOffRequestDto> &bucket : buckets)
        groups.append(TimeOffGroup(std::move(bucket)));
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TimeOffGroup &a, const TimeOffGroup &b) { return dayBefore(a.first(), b.first()); });
    // Turns only the order of the groups; the days inside each group stay oldest first.
    if (options.newestFirst)
        std::reverse(groups.begin(), groups.end());
    return groups;
}
