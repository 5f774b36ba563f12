/*
 * Turns a wheel of writers by one place per month from an anchor month, and builds on that a
 * preview of twelve months, the search for the month in which a position leads, and the move of
 * members into redefined groups. Months become running numbers, so distances are plain
 * subtraction, and negative remainders are lifted so that months before the anchor work too.
 */
#include "features/admin/rotation/rotation_logic.h"

namespace rotation_logic {

// Neighbouring months differ by exactly one, also across a year's end: December 2025 gives 24312
// and January 2026 gives 24313.
qint64 monthNumber(const YearMonth &month)
{
    return qint64(month.year()) * 12 + month.month();
}

qsizetype wheelOffset(qsizetype count, const YearMonth &anchor, const YearMonth &month)
{
    if (count <= 0)
        return 0;
    const qint64 distance = monthNumber(month) - monthNumber(anchor);
    // The remainder takes the sign of the distance. With 5 people, an anchor of January 2026 and
    // November 2025 asked for, the distance is -2, the remainder -2 and the offset 3.
    const qint64 rest = distance % count;
    return qsizetype(rest < 0 ? rest + count : rest);
}

// Kept in the named namespace: the unity batches join this file with others.
namespace {

struct MonthKey {
    qint64 year;
    qint64 month;
    friend bool operator==(const MonthKey &, const MonthKey &) = default;
};

// QHash finds this through the key's own namespace, so it has to stay beside MonthKey and hash the
// same fields that the comparison uses.
size_t qHash(const MonthKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.year, key.month);
}

std::optional<UserRef> firstOf(const QList<UserRef> &order)
{
    if (order.isEmpty())
        return std::nullopt;
    return order.first();
}

// The qualification a member is placed by: the fallback value counts as none.
std::optional<Qualification> placeable(std::optional<Qualification> qualification)
{
    if (qualification == Qualification::Unknown)
        return std::nullopt;
    return qualification;
}

} // namespace

} // namespace rotation_logic

QList<RotationMonthDto> localRotationPreview(const QList<RotationMemberDto> &members, const YearMonth &anchor,
    const YearMonth &first, const QList<RotationMonthDto> &serverMonths, const QList<RotationGroupDto> &groups,
    bool groupsEnabled)
{
    QHash<rotation_logic::MonthKey, RotationMonthDto> fixedMonths;
    for (const RotationMonthDto &month : serverMonths) {
        if (month.fixed)
            fixedMonths.insert({month.year, month.month}, month);
    }

    QList<UserRef> people;
    QHash<qint64, qint64> groupOfUser;
    people.reserve(members.size());
    for (const RotationMemberDto &member : members) {
        people.push_back(UserRef{member.userId, member.displayName, std::nullopt});
        groupOfUser.insert(member.userId, member.group);
    }
    QHash<qint64, QString> groupNames;
    QList<qint64> groupNumbers;
    for (const RotationGroupDto &group : groups) {
        groupNames.insert(group.group, group.name);
        groupNumbers.push_back(group.group);
    }
    // A group number no member can hold: the person then writes in no group.
    const auto groupOf = [&groupOfUser](const UserRef &person) { return groupOfUser.value(person.id, -1); };

    QList<RotationMonthDto> months;
    months.reserve(12);
    for (int i = 0; i < 12; ++i) {
        const YearMonth when = first.addMonths(i);
        if (const auto it = fixedMonths.constFind({when.year(), when.month()}); it != fixedMonths.cend()) {
            months.push_back(*it);
            continue;
        }
        RotationMonthDto month;
        month.year = when.year();
        month.month = when.month();
        if (groupsEnabled) {
            const auto orders = groupRotationOrdersFor(people, groupOf, anchor, when, groupNumbers);
            // The month's order is the groups' orders strung together, so firstWriter below comes
            // from the first group with members. With A, B in group 1 turned by one place and C in
            // group 2, the order is B, A, C.
            for (const auto &[number, order] : orders) {
                month.order.append(order);
                month.groups.push_back(
                    RotationMonthGroupDto{number, groupNames.value(number), rotation_logic::firstOf(order), order});
            }
        } else {
            month.order = rotationOrderFor(people, anchor, when);
        }
        month.firstWriter = rotation_logic::firstOf(month.order);
        month.fixed = false;
        months.push_back(month);
    }
    return months;
}

YearMonth nextFirstWriterMonth(qsizetype index, qsizetype count, const YearMonth &anchor, const YearMonth &current)
{
    if (count <= 0)
        return current;
    // Position index writes first where the wheel has turned by index places.
    const qint64 ahead = qint64(index) + rotation_logic::monthNumber(anchor) - rotation_logic::monthNumber(current);
    // Position 1 of 4, three months after the anchor: ahead is 1 - 3 = -2, lifted to 2. Two months
    // on the wheel has turned 5 places, 1 modulo 4, so position 1 leads.
    const qint64 rest = ahead % count;
    return current.addMonths(rest < 0 ? rest + count : rest);
}

QList<RotationMemberDto> regroupMembers(const QList<RotationMemberDto> &members,
    const QList<RotationGroupDto> &oldGroups, const QualificationGroups &newGroups,
    const MemberQualifications &qualifications)
{
    const int lastGroup = int(newGroups.size());
    QList<RotationMemberDto> regrouped;
    regrouped.reserve(members.size());
    for (RotationMemberDto member : members) {
        // An entry without a value still counts as found and is placed by groupOf; only a missing
        // user id falls back to the old group.
        if (const auto it = qualifications.constFind(member.userId); it != qualifications.cend()) {
            member.group = WritingGroups::groupOf(newGroups, rotation_logic::placeable(*it));
        } else {
            QList<Qualification> before;
            for (const RotationGroupDto &group : oldGroups) {
                if (group.group == member.group) {
                    before = group.qualifications;
                    break;
                }
            }
            std::optional<int> target;
            bool oneTarget = !before.isEmpty();
            for (const Qualification q : before) {
                const int number = WritingGroups::groupOf(newGroups, rotation_logic::placeable(q));
                // Once two targets differ, oneTarget stays false: targets 1, 2, 2 still send the
                // member to the last group.
                if (target && *target != number)
                    oneTarget = false;
                target = number;
            }
            // target is set whenever oneTarget holds, because an empty before makes oneTarget
            // false from the start.
            member.group = oneTarget ? *target : lastGroup;
        }
        regrouped.push_back(member);
    }
    return regrouped;
}
