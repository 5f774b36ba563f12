/*
 * Sorts qualifications into numbered writing groups, names those groups, and converts a station's
 * rotation and its monthly writing order to and from JSON. The group functions work on plain lists
 * of qualifications, and a group's number is its position in the outer list plus one.
 * RotationGroupDto::of turns such lists into numbered, named records, which the rotation reader
 * uses when no groups are given. A month carries one writing order of its own and a further one
 * for each of its groups.
 */
#include "core/models/rotation_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <QStringList>

#include <algorithm>

// Group 2 here is also the number a member gets when its JSON names no group, so a change to these
// lists affects RotationMemberDto::fromJson too.
QualificationGroups WritingGroups::defaults()
{
    return {{Qualification::Dgkp},
            {Qualification::Pfa, Qualification::Pa, Qualification::Student, Qualification::Other}};
}

QList<Qualification> WritingGroups::groupable()
{
    return {Qualification::Dgkp, Qualification::Pfa, Qualification::Pa, Qualification::Student,
            Qualification::Other};
}

// Student and Other are left out as soon as one nursing grade is present, so [Pfa, Pa, Student,
// Other] is named by its first two alone. The parts follow the order of the list passed in.
QString WritingGroups::nameOf(const QList<Qualification> &qualifications)
{
    QStringList parts;
    for (const Qualification q : qualifications) {
        if (q == Qualification::Dgkp || q == Qualification::Pfa || q == Qualification::Pa)
            parts.push_back(enumWire(q));
    }
    // Reached with entries only when none of them is a nursing grade: [Student, Other] gives
    // "Auszubildende / Sonstige". Anything but Student, Unknown included, counts as "Sonstige".
    if (parts.isEmpty()) {
        for (const Qualification q : qualifications)
            parts.push_back(q == Qualification::Student ? QStringLiteral("Auszubildende") : QStringLiteral("Sonstige"));
    }
    return parts.join(QStringLiteral(" / "));
}

// With the default groups, Pa is found at index 1 and gives 2; Unknown is in neither list and
// gives the size, also 2.
int WritingGroups::groupOf(const QualificationGroups &groups, std::optional<Qualification> qualification)
{
    if (qualification) {
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (groups[i].contains(*qualification))
                return int(i + 1);
        }
    }
    return int(groups.size());
}

// Example: Dgkp 3, Pfa 1, Pa 3 collects the numbers 3 and 1, sorts them to 1 and 3, and builds
// [Pfa] and [Dgkp, Pa]. Student and Other have no number and join the last group, giving [Pfa] and
// [Dgkp, Pa, Student, Other]. Gaps between numbers therefore vanish.
QualificationGroups WritingGroups::fromChoice(const QMap<Qualification, int> &choice)
{
    const QList<Qualification> five = groupable();
    QList<int> numbers;
    // Looks up only the five groupable qualifications, so an entry for Unknown neither opens a
    // group nor appears in one.
    for (const Qualification q : five) {
        if (const auto it = choice.constFind(q); it != choice.cend() && !numbers.contains(*it))
            numbers.push_back(*it);
    }
    // Besides giving a usable result for an empty choice, this guarantees at least one group,
    // which groups.last() below relies on.
    if (numbers.isEmpty())
        return defaults();
    std::sort(numbers.begin(), numbers.end());

    QualificationGroups groups;
    // Each number was taken from one of the five, so no group built here is empty.
    for (const int number : numbers) {
        QList<Qualification> group;
        for (const Qualification q : five) {
            if (const auto it = choice.constFind(q); it != choice.cend() && *it == number)
                group.push_back(q);
        }
        groups.push_back(group);
    }
    // Appended after the chosen ones, so the last group may depart from the usual order: Pfa alone
    // with a number gives [Pfa, Dgkp, Pa, Student, Other].
    for (const Qualification q : five) {
        if (!choice.contains(q))
            groups.last().push_back(q);
    }
    return groups;
}

RotationMemberDto RotationMemberDto::fromJson(const Json &json)
{
    RotationMemberDto out;
    out.userId = readInt(field(json, "userId"));
    out.displayName = readString(field(json, "displayName"));
    out.position = readInt(field(json, "position"));
    // Falls back to the second default group, the same value the member has in a fresh record.
    out.group = readIntOrNull(field(json, "group")).value_or(2);
    return out;
}

Json RotationMemberDto::toJson() const
{
    Json out = Json::object();
    out["userId"] = userId;
    out["displayName"] = toJsonValue(displayName);
    out["position"] = position;
    out["group"] = group;
    return out;
}

namespace {

// Null gives an empty list, while any other value that is not an array throws a type error.
// Entries are never dropped, so the result has as many as the array.
QList<Qualification> readRotationQualifications(const Json &value)
{
    QList<Qualification> out;
    if (value.is_null())
        return out;
    if (!value.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), value);
    out.reserve(qsizetype(value.size()));
    // Anything outside the table, a non-text included, reads as Unknown.
    for (const Json &element : value)
        out.push_back(enumFromJson<Qualification>(element));
    return out;
}

Json rotationQualificationsToJson(const QList<Qualification> &qualifications)
{
    Json out = Json::array();
    for (const Qualification q : qualifications)
        out.push_back(enumToJson(q));
    return out;
}

} // namespace

RotationGroupDto RotationGroupDto::fromJson(const Json &json)
{
    RotationGroupDto out;
    out.group = readInt(field(json, "group"));
    out.name = readString(field(json, "name"));
    out.qualifications = readRotationQualifications(field(json, "qualifications"));
    return out;
}

Json RotationGroupDto::toJson() const
{
    Json out = Json::object();
    out["group"] = group;
    out["name"] = toJsonValue(name);
    out["qualifications"] = rotationQualificationsToJson(qualifications);
    return out;
}

// The size of the outer list sets the numbering, so an empty inner list still takes a number and
// gets an empty name.
QList<RotationGroupDto> RotationGroupDto::of(const QualificationGroups &groups)
{
    QList<RotationGroupDto> out;
    out.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        out.push_back(RotationGroupDto{i + 1, WritingGroups::nameOf(groups[i]), groups[i]});
    return out;
}

RotationWritingMonthDto RotationWritingMonthDto::fromJson(const Json &json)
{
    RotationWritingMonthDto out;
    out.year = readInt(field(json, "year"));
    out.month = readInt(field(json, "month"));
    out.fixed = readBoolOr(field(json, "fixed"), false);
    return out;
}

Json RotationWritingMonthDto::toJson() const
{
    Json out = Json::object();
    out["year"] = year;
    out["month"] = month;
    out["fixed"] = fixed;
    return out;
}

RotationDto RotationDto::fromJson(const Json &json)
{
    RotationDto out;
    out.stationId = readInt(field(json, "stationId"));
    out.anchorYear = readInt(field(json, "anchorYear"));
    out.anchorMonth = readInt(field(json, "anchorMonth"));
    out.members = decodeList<RotationMemberDto>(field(json, "members"), RotationMemberDto::fromJson);
    out.groupsEnabled = readBoolOr(field(json, "groupsEnabled"), true);
    const Json &groups = field(json, "groups");
    // Only null brings in the defaults; an empty array stays an empty list here and is handled by
    // namedGroups(). Since toJson() writes what is held, defaults filled in here are written out
    // as real groups.
    out.groups = groups.is_null() ? RotationGroupDto::of(WritingGroups::defaults())
                                  : decodeList<RotationGroupDto>(groups, RotationGroupDto::fromJson);
    out.writingMonths =
        decodeList<RotationWritingMonthDto>(field(json, "writingMonths"), RotationWritingMonthDto::fromJson);
    return out;
}

// Works on a copy, so the names that were read stay in the record and are what toJson() writes.
QList<RotationGroupDto> RotationDto::namedGroups() const
{
    QList<RotationGroupDto> named = groups.isEmpty() ? RotationGroupDto::of(WritingGroups::defaults()) : groups;
    for (RotationGroupDto &group : named) {
        if (!group.qualifications.isEmpty())
            group.name = WritingGroups::nameOf(group.qualifications);
    }
    return named;
}

Json RotationDto::toJson() const
{
    Json out = Json::object();
    out["stationId"] = stationId;
    out["anchorYear"] = anchorYear;
    out["anchorMonth"] = anchorMonth;
    out["members"] = record_json::listToJson(members);
    out["groupsEnabled"] = groupsEnabled;
    out["groups"] = record_json::listToJson(groups);
    out["writingMonths"] = record_json::listToJson(writingMonths);
    return out;
}

RotationMonthGroupDto RotationMonthGroupDto::fromJson(const Json &json)
{
    RotationMonthGroupDto out;
    out.group = readInt(field(json, "group"));
    out.name = readString(field(json, "name"));
    out.firstWriter = decodeOptional<UserRef>(field(json, "firstWriter"), UserRef::fromJson);
    out.order = decodeList<UserRef>(field(json, "order"), UserRef::fromJson);
    return out;
}

Json RotationMonthGroupDto::toJson() const
{
    Json out = Json::object();
    out["group"] = group;
    out["name"] = toJsonValue(name);
    out["firstWriter"] = record_json::recordOrNull(firstWriter);
    out["order"] = record_json::listToJson(order);
    return out;
}

// The order and first writer at the top level are read separately from those inside the groups;
// neither is derived from the other or compared with it.
RotationMonthDto RotationMonthDto::fromJson(const Json &json)
{
    RotationMonthDto out;
    out.year = readInt(field(json, "year"));
    out.month = readInt(field(json, "month"));
    out.firstWriter = decodeOptional<UserRef>(field(json, "firstWriter"), UserRef::fromJson);
    out.order = decodeList<UserRef>(field(json, "order"), UserRef::fromJson);
    out.fixed = readBoolOr(field(json, "fixed"), false);
    out.groups = decodeList<RotationMonthGroupDto>(field(json, "groups"), RotationMonthGroupDto::fromJson);
    return out;
}

Json RotationMonthDto::toJson() const
{
    Json out = Json::object();
    out["year"] = year;
    out["month"] = month;
    out["firstWriter"] = record_json::recordOrNull(firstWriter);
    out["order"] = record_json::listToJson(order);
    out["fixed"] = fixed;
    out["groups"] = record_json::listToJson(groups);
    return out;
}
