/*
 * Turns the signed-in user's account, memberships and own shifts from JSON into records and back.
 * The account record holds the organizations, and these hold station roles and perhaps a join
 * request; the queries on both scan those lists anew at each call and cache nothing. A shift
 * record is separate and carries its colleagues, staffing and marks. Names of own times are
 * derived while parsing, whereas a shift's label is worked out each time it is asked for.
 */
#include "core/models/me_models.h"

#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <algorithm>

using namespace record_json;

StationRoleRef StationRoleRef::fromJson(const Json &json)
{
    StationRoleRef s;
    s.stationId = readInt(field(json, "stationId"));
    s.stationName = readString(field(json, "stationName"));
    s.role = enumFromJson<StationRole>(field(json, "role"));
    return s;
}

// A plain QString goes through toStd() to become a string the JSON type accepts; optional texts
// elsewhere go through toJsonValue() instead.
Json StationRoleRef::toJson() const
{
    Json j = Json::object();
    j["stationId"] = stationId;
    j["stationName"] = toStd(stationName);
    j["role"] = enumToJson(role);
    return j;
}

// The station is optional, so a request can be for the organization without naming a station. The
// way it was made and its time are read as required values.
JoinRequestDto JoinRequestDto::fromJson(const Json &json)
{
    JoinRequestDto r;
    r.stationId = readIntOrNull(field(json, "stationId"));
    r.stationName = readStringOrNull(field(json, "stationName"));
    r.via = enumFromJson<JoinVia>(field(json, "via"));
    r.requestedAt = readTimestamp(field(json, "requestedAt"));
    return r;
}

Json JoinRequestDto::toJson() const
{
    Json j = Json::object();
    j["stationId"] = toJsonValue(stationId);
    j["stationName"] = toJsonValue(stationName);
    j["via"] = enumToJson(via);
    j["requestedAt"] = toStd(timestampToJson(requestedAt));
    return j;
}

MeOrganization MeOrganization::fromJson(const Json &json)
{
    MeOrganization o;
    o.organizationId = readInt(field(json, "organizationId"));
    o.organizationName = readString(field(json, "organizationName"));
    o.role = enumFromJson<OrgRole>(field(json, "role"));
    o.status = enumFromJson<MembershipStatus>(field(json, "status"));
    o.stations = decodeList<StationRoleRef>(field(json, "stations"), StationRoleRef::fromJson);
    o.joinRequest = decodeOptional<JoinRequestDto>(field(json, "joinRequest"), JoinRequestDto::fromJson);
    return o;
}

Json MeOrganization::toJson() const
{
    Json j = Json::object();
    j["organizationId"] = organizationId;
    j["organizationName"] = toStd(organizationName);
    j["role"] = enumToJson(role);
    j["status"] = enumToJson(status);
    j["stations"] = listToJson(stations);
    // The key is left out when there is no request, unlike the optional records of MyShiftDto,
    // which are written by recordOrNull().
    if (joinRequest)
        j["joinRequest"] = joinRequest->toJson();
    return j;
}

// Both conditions are needed: an OrgAdmin whose membership is still Pending gets false.
bool MeOrganization::isOrgAdmin() const
{
    return status == MembershipStatus::Active && role == OrgRole::OrgAdmin;
}

// Looks at the station roles alone. The membership status plays no part, and an OrgAdmin without a
// StationAdmin role gets false, as does an empty station list. Callers who need an active
// membership test the status too.
bool MeOrganization::isAnyStationAdmin() const
{
    return std::any_of(stations.cbegin(), stations.cend(),
                       [](const StationRoleRef &station) { return station.role == StationRole::StationAdmin; });
}

// The pointer leads into this object's own list. It is valid only while the object lives and its
// stations are not changed, so do not call this on a temporary and keep the result. With duplicate
// ids the first entry wins; an unknown id gives nullptr, which callers have to check.
const StationRoleRef *MeOrganization::stationById(qint64 id) const
{
    for (const auto &station : stations) {
        if (station.stationId == id)
            return &station;
    }
    return nullptr;
}

MeDto MeDto::fromJson(const Json &json)
{
    MeDto me;
    me.user = UserDto::fromJson(asJsonMap(field(json, "user")));
    me.organizations = decodeList<MeOrganization>(field(json, "organizations"), MeOrganization::fromJson);
    return me;
}

Json MeDto::toJson() const
{
    Json j = Json::object();
    j["user"] = user.toJson();
    j["organizations"] = listToJson(organizations);
    return j;
}

// Returns copies in the order of the full list. A membership that is neither Active nor Pending
// appears neither here nor in pendingOrganizations().
QList<MeOrganization> MeDto::activeOrganizations() const
{
    QList<MeOrganization> out;
    for (const auto &organization : organizations) {
        if (organization.status == MembershipStatus::Active)
            out.push_back(organization);
    }
    return out;
}

QList<MeOrganization> MeDto::pendingOrganizations() const
{
    QList<MeOrganization> out;
    for (const auto &organization : organizations) {
        if (organization.status == MembershipStatus::Pending)
            out.push_back(organization);
    }
    return out;
}

// Uses the same condition as activeOrganizations() but stops at the first hit and copies nothing.
// Change both together, or one could report a membership that the other leaves out.
bool MeDto::hasActiveOrganization() const
{
    return std::any_of(organizations.cbegin(), organizations.cend(),
                       [](const MeOrganization &o) { return o.status == MembershipStatus::Active; });
}

// Replaces the user and keeps the memberships. The braces fill the members in their declared
// order, so a member added to MeDto has to be added here too or the copy loses it. The user is
// taken by value and moved in, which spares a second copy.
MeDto MeDto::copyWith(UserDto newUser) const
{
    return MeDto{std::move(newUser), organizations};
}

// Missing figures count as 0 and a missing verdict as fine, so an incomplete answer does not raise
// a staffing alarm. The verdict is taken as sent and not derived from required and actual.
MyShiftStaffingDto MyShiftStaffingDto::fromJson(const Json &json)
{
    MyShiftStaffingDto s;
    s.shiftCode = readStringOrNull(field(json, "shiftCode"));
    s.required = readIntOr(field(json, "required"), 0);
    s.actual = readIntOr(field(json, "actual"), 0);
    s.ok = readBoolOr(field(json, "ok"), true);
    s.rules = decodeList<StaffingStatusDto>(field(json, "rules"), StaffingStatusDto::fromJson);
    return s;
}

Json MyShiftStaffingDto::toJson() const
{
    Json j = Json::object();
    j["shiftCode"] = toJsonValue(shiftCode);
    j["required"] = required;
    j["actual"] = actual;
    j["ok"] = ok;
    j["rules"] = listToJson(rules);
    return j;
}

ColleagueDto ColleagueDto::fromJson(const Json &json)
{
    ColleagueDto c;
    c.userId = readInt(field(json, "userId"));
    c.displayName = readStringOr(field(json, "displayName"), QString());
    c.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    c.qualification = enumFromJsonOrNull<Qualification>(field(json, "qualification"));
    c.date = parseDate(readString(field(json, "date")));
    c.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    c.shiftCode = readStringOrNull(field(json, "shiftCode"));
    const Json &label = field(json, "label");
    // Relies on shiftCode having been read above. A label that is not null wins; with a null label
    // and shift code "N" the label becomes "N", and with neither it is empty.
    c.label = !label.is_null() ? readString(label) : c.shiftCode.value_or(QString());
    c.category = enumFromJson<ShiftCategory>(field(json, "category"));
    c.start = LocalTime::fromJsonOrNull(field(json, "start"));
    c.end = LocalTime::fromJsonOrNull(field(json, "end"));
    c.relation = enumFromJson<ColleagueRelation>(field(json, "relation"));
    c.overlapFrom = LocalTime::fromJsonOrNull(field(json, "overlapFrom"));
    c.overlapUntil = LocalTime::fromJsonOrNull(field(json, "overlapUntil"));
    // Taken from the answer, not computed from overlapFrom and overlapUntil, so the three values
    // agree only as far as the server makes them.
    c.overlapMinutes = readIntOr(field(json, "overlapMinutes"), 0);
    return c;
}

// The label goes out as resolved by fromJson(): a colleague read with only the shift code "N" is
// written with label "N".
Json ColleagueDto::toJson() const
{
    Json j = Json::object();
    j["userId"] = userId;
    j["displayName"] = toStd(displayName);
    j["gender"] = enumOrNull(gender);
    j["qualification"] = enumOrNull(qualification);
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["shiftCode"] = toJsonValue(shiftCode);
    j["label"] = toStd(label);
    j["category"] = enumToJson(category);
    j["start"] = timeOrNull(start);
    j["end"] = timeOrNull(end);
    j["relation"] = enumToJson(relation);
    j["overlapFrom"] = timeOrNull(overlapFrom);
    j["overlapUntil"] = timeOrNull(overlapUntil);
    j["overlapMinutes"] = overlapMinutes;
    return j;
}

// The custom flag and both times have to be read before the name, which for an own time is built
// from them. Any other shift takes the sent name, with "Eigene Zeit" as the fallback.
MyShiftDto MyShiftDto::fromJson(const Json &json)
{
    MyShiftDto s;
    s.planId = readInt(field(json, "planId"));
    s.stationId = readInt(field(json, "stationId"));
    s.stationName = readString(field(json, "stationName"));
    s.date = parseDate(readString(field(json, "date")));
    s.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    s.code = readStringOrNull(field(json, "code"));
    s.custom = readCustom(json);
    // Kept raw and still optional, because label() has to know whether a label was sent at all.
    // ColleagueDto differs: it settles its label while parsing.
    s.storedLabel = readStringOrNull(field(json, "label"));
    s.start = LocalTime::fromJsonOrNull(field(json, "start"));
    s.end = LocalTime::fromJsonOrNull(field(json, "end"));
    // An own time is named by its times; "name" is then not read at all.
    s.name = s.custom ? CustomTime::entryName(s.start, s.end)
                      : readStringOr(field(json, "name"), QStringLiteral("Eigene Zeit"));
    s.category = enumFromJson<ShiftCategory>(field(json, "category"));
    s.color = readString(field(json, "color"));
    s.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    s.additional = readBoolOr(field(json, "additional"), false);
    s.planStatus = enumFromJson<PlanStatus>(field(json, "planStatus"));
    s.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    s.timeOff = decodeOptional<TimeOffMarkerDto>(field(json, "timeOff"), TimeOffMarkerDto::fromJson);
    s.colleagues = decodeList<ColleagueDto>(field(json, "colleagues"), ColleagueDto::fromJson);
    s.staffing = decodeOptional<MyShiftStaffingDto>(field(json, "staffing"), MyShiftStaffingDto::fromJson);
    s.sick = decodeOptional<SickMarkDto>(field(json, "sick"), SickMarkDto::fromJson);
    return s;
}

Json MyShiftDto::toJson() const
{
    Json j = Json::object();
    j["planId"] = planId;
    j["stationId"] = stationId;
    j["stationName"] = toStd(stationName);
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["code"] = toJsonValue(code);
    j["custom"] = custom;
    // Writes the result of label(), not storedLabel. A shift with code "F" and stored label
    // "Early" goes out with label "F", and reading that back makes "F" the stored label.
    j["label"] = toStd(label());
    j["name"] = toStd(name);
    j["category"] = enumToJson(category);
    j["color"] = toStd(color);
    j["start"] = timeOrNull(start);
    j["end"] = timeOrNull(end);
    j["workMinutes"] = workMinutes;
    j["additional"] = additional;
    j["planStatus"] = enumToJson(planStatus);
    j["findings"] = listToJson(findings);
    j["timeOff"] = recordOrNull(timeOff);
    j["colleagues"] = listToJson(colleagues);
    j["staffing"] = recordOrNull(staffing);
    j["sick"] = recordOrNull(sick);
    return j;
}

// An own time uses its stored label, or else one built from its times, and ignores the code. For
// other shifts the code comes first and the stored label only stands in when there is no code: "F"
// with stored "Early" gives "F", no code with "Early" gives "Early", neither gives an empty text.
QString MyShiftDto::label() const
{
    if (custom)
        return storedLabel ? *storedLabel : CustomTime::label(start, end);
    if (code)
        return *code;
    return storedLabel.value_or(QString());
}
