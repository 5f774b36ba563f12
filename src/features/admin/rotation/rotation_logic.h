#pragma once

// How a station's writing-order wheel turns: the order of one month, the
// orders per writing group, a local preview of unsaved edits and the new
// groups of members after the groups were redefined. Pure functions.

#include "core/models/calendar_types.h"
#include "core/models/rotation_models.h"

#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace rotation_logic {

// Year × 12 + month.
[[nodiscard]] qint64 monthNumber(const YearMonth &month);
// How far the wheel has turned in month: the distance from the anchor,
// taken as the non-negative remainder of count, so months before the anchor
// count backwards. 0 for an empty wheel.
[[nodiscard]] qsizetype wheelOffset(qsizetype count, const YearMonth &anchor, const YearMonth &month);

} // namespace rotation_logic

// The writing order of month: the wheel turned by one place per month after the anchor.
template<typename T>
[[nodiscard]] const QList<T> rotationOrderFor(const QList<T> &wheel, const YearMonth &anchor, const YearMonth &month)
{
    const qsizetype count = wheel.size();
    const qsizetype offset = rotation_logic::wheelOffset(count, anchor, month);
    QList<T> order;
    order.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        order.push_back(wheel.at((offset + i) % count));
    return order;
}

// Group number and that group's writing order.
template<typename T>
using GroupRotationOrders = QList<std::pair<qint64, QList<T>>>;

// One order per group number that has members, in the order of groupNumbers;
// every group turns with its own size. Members of no listed group write in none.
template<typename T, typename GroupOf>
[[nodiscard]] GroupRotationOrders<T> groupRotationOrdersFor(const QList<T> &members, GroupOf groupOf,
    const YearMonth &anchor, const YearMonth &month, const QList<qint64> &groupNumbers)
{
    GroupRotationOrders<T> orders;
    for (const qint64 number : groupNumbers) {
        QList<T> ofGroup;
        for (const T &member : members) {
            if (qint64(groupOf(member)) == number)
                ofGroup.push_back(member);
        }
        if (!ofGroup.isEmpty())
            orders.push_back({number, rotationOrderFor(ofGroup, anchor, month)});
    }
    return orders;
}

// Twelve months from first on. Months the server has fixed are taken as it
// sent them; the others are computed from the members, the anchor and, when
// groupsEnabled, one wheel per group.
[[nodiscard]] QList<RotationMonthDto> localRotationPreview(const QList<RotationMemberDto> &members,
    const YearMonth &anchor, const YearMonth &first, const QList<RotationMonthDto> &serverMonths,
    const QList<RotationGroupDto> &groups, bool groupsEnabled);

// The month from current on in which the position index (from 0) of a wheel
// of count members writes first; never more than count − 1 months ahead.
[[nodiscard]] YearMonth nextFirstWriterMonth(qsizetype index, qsizetype count, const YearMonth &anchor,
    const YearMonth &current);

// The station members' qualifications by user id; none where a member has none.
using MemberQualifications = QHash<qint64, std::optional<Qualification>>;

// The members in the same order, each with its group number in newGroups.
// A member absent from qualifications follows the qualifications of its old
// group when they all land in one new group, else it joins the last group.
[[nodiscard]] QList<RotationMemberDto> regroupMembers(const QList<RotationMemberDto> &members,
    const QList<RotationGroupDto> &oldGroups, const QualificationGroups &newGroups,
    const MemberQualifications &qualifications);
