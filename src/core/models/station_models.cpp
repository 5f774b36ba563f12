/*
 * Turns stations and their members from JSON into value types and back, and writes the bodies that
 * create or change people. An edit starts with StationMemberDto::fromJson, passes through
 * StationMemberUpsert::fromMember and copyWith, and ends in toJson. Raw texts of enumerations
 * travel beside the decoded values along this whole path, so that a value the client cannot name
 * is written back as it was read. StationMemberUpsert and EmployeeCreate share writeProfileKeys,
 * so a profile key added there reaches both bodies.
 */
#include "core/models/station_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <QDebug>

namespace {

// The kept raw text when there is one, else the member's wire.
template<WireEnum E>
Json keptStationWire(E value, const std::optional<QString> &raw)
{
    // The raw text wins over the value, so code that changes the value must also clear the text,
    // or the old text is still written.
    return raw ? toJsonValue(*raw) : enumToJson(value);
}

// A new value that differs from the old drops the raw text of the old.
template<WireEnum E>
void replaceKeepingWire(E &value, std::optional<QString> &raw, const std::optional<E> &replacement)
{
    // Passing the value already held counts as no change. If an unknown text was decoded to a
    // fallback member, choosing that same member keeps the unknown text; choosing another one
    // drops it.
    if (replacement && *replacement != value) {
        value = *replacement;
        raw.reset();
    }
}

// Keeps three states apart: true, false, and null for a flag that was not known. Writing false for
// the last would state something that was never read.
Json stationFlagOrNull(const std::optional<bool> &flag)
{
    return flag ? Json(*flag) : Json(nullptr);
}

// The profile keys from "role" through "gender", without "userId" and "active".
void writeProfileKeys(Json &out, const StationMemberUpsert &p, bool withActive)
{
    out["role"] = keptStationWire(p.role, p.roleWire);
    out["weeklyMinutes"] = p.weeklyMinutes;
    // Unlike role and employment law, the qualification cannot use keptStationWire: its raw text
    // is also kept for known values, and would then override a newly chosen qualification.
    out["qualification"] = toJsonValue(wireValue(p.qualification, p.qualificationWire));
    out["employmentLaw"] = keptStationWire(p.employmentLaw, p.employmentLawWire);
    out["pregnant"] = p.pregnant;
    out["nursing"] = p.nursing;
    out["youth"] = p.youth;
    out["partialRetirement"] = p.partialRetirement;
    out["protectedPartTime"] = p.protectedPartTime;
    out["noNightShifts"] = p.noNightShifts;
    out["maxDailyMinutes"] = toJsonValue(p.maxDailyMinutes);
    out["nschgEligible"] = p.nschgEligible;
    // Written for StationMemberUpsert and left out for EmployeeCreate, whose body has no such key.
    if (withActive)
        out["active"] = p.active;
    out["gender"] = record_json::enumOrNull(p.gender);
}

} // namespace

StationDto StationDto::fromJson(const Json &json)
{
    StationDto out;
    out.id = readInt(field(json, "id"));
    out.organizationId = readInt(field(json, "organizationId"));
    out.name = readString(field(json, "name"));
    out.description = readStringOrNull(field(json, "description"));
    out.memberCount = readIntOr(field(json, "memberCount"), 0);
    out.admins = decodeList<UserRef>(field(json, "admins"), UserRef::fromJson);
    out.inviteCode = readStringOrNull(field(json, "inviteCode"));
    out.inviteCodeExpiresAt = parseTimestampOrNull(field(json, "inviteCodeExpiresAt"));
    out.inviteCodeUses = readIntOr(field(json, "inviteCodeUses"), 0);
    return out;
}

Json StationDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["organizationId"] = organizationId;
    out["name"] = toJsonValue(name);
    out["description"] = toJsonValue(description);
    out["memberCount"] = memberCount;
    out["admins"] = record_json::listToJson(admins);
    if (inviteCode)
        out["inviteCode"] = toJsonValue(*inviteCode);
    if (inviteCodeExpiresAt)
        out["inviteCodeExpiresAt"] = toJsonValue(timestampToJson(*inviteCodeExpiresAt));
    // Depends on the code, not on the count: a station with 3 uses but no code is written without
    // this key, and reading that back gives 0.
    if (inviteCode)
        out["inviteCodeUses"] = inviteCodeUses;
    return out;
}

QString StationDto::toString() const
{
    // Shows whether a code exists without revealing it, as in "StationDto(7, Ward A, inviteCode:
    // ***)". Keep the code itself out of this text, since the debug operator prints it.
    return QStringLiteral("StationDto(") + QString::number(id) + QStringLiteral(", ") + name
        + QStringLiteral(", inviteCode: ") + (inviteCode ? QStringLiteral("***") : QStringLiteral("null")) + u')';
}

StationMemberDto StationMemberDto::fromJson(const Json &json)
{
    StationMemberDto out;
    out.userId = readInt(field(json, "userId"));
    out.displayName = readString(field(json, "displayName"));
    out.email = readStringOrNull(field(json, "email"));
    // Read once and decoded twice: to the enumeration, and to the raw text when no member matches.
    // Both results must come from the same JSON value, or toJson could write a text that does not
    // belong to the role.
    const Json &role = field(json, "role");
    out.role = enumFromJson<StationRole>(role);
    out.roleWire = unmatchedWire<StationRole>(role);
    out.weeklyMinutes = readIntOrNull(field(json, "weeklyMinutes"));
    const Json &qualification = field(json, "qualification");
    out.qualification = enumFromJsonOrNull<Qualification>(qualification);
    // Holds known texts as well, so a filled qualificationWire does not mean that the
    // qualification is unknown.
    out.qualificationWire = rawWire(qualification);
    const Json &law = field(json, "employmentLaw");
    out.employmentLaw = enumFromJsonOrNull<EmploymentLaw>(law);
    out.employmentLawWire = unmatchedWire<EmploymentLaw>(law);
    // A flag that is missing stays empty here rather than becoming false; only fromMember settles
    // it to a definite value.
    out.pregnant = readBoolOrNull(field(json, "pregnant"));
    out.nursing = readBoolOrNull(field(json, "nursing"));
    out.youth = readBoolOrNull(field(json, "youth"));
    out.partialRetirement = readBoolOrNull(field(json, "partialRetirement"));
    out.protectedPartTime = readBoolOrNull(field(json, "protectedPartTime"));
    out.noNightShifts = readBoolOrNull(field(json, "noNightShifts"));
    out.maxDailyMinutes = readIntOrNull(field(json, "maxDailyMinutes"));
    out.nschgEligible = readBoolOrNull(field(json, "nschgEligible"));
    out.rotationPosition = readIntOrNull(field(json, "rotationPosition"));
    out.active = readBoolOr(field(json, "active"), true);
    out.joinedAt = parseTimestampOrNull(field(json, "joinedAt"));
    out.accountStatus = enumFromJsonOrNull<AccountStatus>(field(json, "accountStatus"));
    out.lastLoginAt = parseTimestampOrNull(field(json, "lastLoginAt"));
    out.loginLinkSentAt = parseTimestampOrNull(field(json, "loginLinkSentAt"));
    out.emailEditable = readBoolOrNull(field(json, "emailEditable"));
    out.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    out.loginCode = decodeOptional<LoginCodeSummary>(field(json, "loginCode"), LoginCodeSummary::fromJson);
    out.phone = readStringOrNull(field(json, "phone"));
    out.phoneDisplay = readStringOrNull(field(json, "phoneDisplay"));
    return out;
}

Json StationMemberDto::toJson() const
{
    Json out = Json::object();
    out["userId"] = userId;
    out["displayName"] = toJsonValue(displayName);
    out["email"] = toJsonValue(email);
    out["role"] = keptStationWire(role, roleWire);
    out["weeklyMinutes"] = toJsonValue(weeklyMinutes);
    out["qualification"] = record_json::wireOrNull(qualification, qualificationWire);
    // The law is tested first because it may be empty, and dereferencing an empty optional is
    // undefined behaviour. Without a law the key is null, whatever the raw text holds.
    out["employmentLaw"] = employmentLaw ? keptStationWire(*employmentLaw, employmentLawWire) : Json(nullptr);
    out["pregnant"] = stationFlagOrNull(pregnant);
    out["nursing"] = stationFlagOrNull(nursing);
    out["youth"] = stationFlagOrNull(youth);
    out["partialRetirement"] = stationFlagOrNull(partialRetirement);
    out["protectedPartTime"] = stationFlagOrNull(protectedPartTime);
    out["noNightShifts"] = stationFlagOrNull(noNightShifts);
    out["maxDailyMinutes"] = toJsonValue(maxDailyMinutes);
    out["nschgEligible"] = stationFlagOrNull(nschgEligible);
    out["rotationPosition"] = toJsonValue(rotationPosition);
    out["active"] = active;
    out["joinedAt"] = timestampToJsonOrNull(joinedAt);
    out["accountStatus"] = record_json::enumOrNull(accountStatus);
    out["lastLoginAt"] = timestampToJsonOrNull(lastLoginAt);
    out["loginLinkSentAt"] = timestampToJsonOrNull(loginLinkSentAt);
    out["emailEditable"] = stationFlagOrNull(emailEditable);
    out["gender"] = record_json::enumOrNull(gender);
    // These last three keys are left out when empty, whereas the optional flags above are written
    // as null.
    if (loginCode)
        out["loginCode"] = loginCode->toJson();
    if (phone)
        out["phone"] = toJsonValue(*phone);
    if (phoneDisplay)
        out["phoneDisplay"] = toJsonValue(*phoneDisplay);
    return out;
}

StationMemberUpsert StationMemberUpsert::fromMember(const StationMemberDto &member)
{
    StationMemberUpsert out;
    out.userId = member.userId;
    out.role = member.role;
    out.roleWire = member.roleWire;
    // 2400 minutes are 40 hours a week.
    out.weeklyMinutes = member.weeklyMinutes.value_or(2400);
    // Falls back to Other, not to the Dgkp of a default-built profile, so a missing qualification
    // does not become a specific one. The employment law below is handled the same way.
    out.qualification = member.qualification.value_or(Qualification::Other);
    out.qualificationWire = member.qualificationWire;
    out.employmentLaw = member.employmentLaw.value_or(EmploymentLaw::Other);
    out.employmentLawWire = member.employmentLawWire;
    // An empty flag becomes false here, so saving the profile sends false where the member had no
    // value.
    out.pregnant = member.pregnant.value_or(false);
    out.nursing = member.nursing.value_or(false);
    out.youth = member.youth.value_or(false);
    out.partialRetirement = member.partialRetirement.value_or(false);
    out.protectedPartTime = member.protectedPartTime.value_or(false);
    out.noNightShifts = member.noNightShifts.value_or(false);
    // Copied as an optional without a default, because an absent limit has a meaning of its own.
    // Gender below also stays empty when it is unknown.
    out.maxDailyMinutes = member.maxDailyMinutes;
    out.nschgEligible = member.nschgEligible.value_or(false);
    out.active = member.active;
    out.gender = member.gender;
    return out;
}

StationMemberUpsert StationMemberUpsert::copyWith(const StationMemberUpsertChanges &changes) const
{
    // Works on a copy, so the profile it is called on stays unchanged and can still be compared
    // with the result.
    StationMemberUpsert out = *this;
    // A change can set the user id but cannot clear it, since an empty entry means "keep".
    if (changes.userId)
        out.userId = changes.userId;
    // Goes through the helper so that role and raw text change together. Assigning the role alone
    // would leave the old text in place, and toJson would write that text instead of the new role.
    replaceKeepingWire(out.role, out.roleWire, changes.role);
    out.weeklyMinutes = changes.weeklyMinutes.value_or(out.weeklyMinutes);
    // qualificationWire stays: it is written only while the member is Unknown.
    out.qualification = changes.qualification.value_or(out.qualification);
    replaceKeepingWire(out.employmentLaw, out.employmentLawWire, changes.employmentLaw);
    out.pregnant = changes.pregnant.value_or(out.pregnant);
    out.nursing = changes.nursing.value_or(out.nursing);
    out.youth = changes.youth.value_or(out.youth);
    out.partialRetirement = changes.partialRetirement.value_or(out.partialRetirement);
    out.protectedPartTime = changes.protectedPartTime.value_or(out.protectedPartTime);
    out.noNightShifts = changes.noNightShifts.value_or(out.noNightShifts);
    // The outer optional says whether to change, the inner one what to store. With 600 stored, an
    // empty outer value keeps 600, an outer value holding 480 stores 480, and an outer value
    // holding an empty inner one clears the limit. Gender below follows the same pattern.
    if (changes.maxDailyMinutes)
        out.maxDailyMinutes = *changes.maxDailyMinutes;
    out.nschgEligible = changes.nschgEligible.value_or(out.nschgEligible);
    out.active = changes.active.value_or(out.active);
    if (changes.gender)
        out.gender = *changes.gender;
    return out;
}

Json StationMemberUpsert::toJson() const
{
    Json out = Json::object();
    // A blank profile has no user id yet, so the key is left out rather than sent as null.
    if (userId)
        out["userId"] = *userId;
    writeProfileKeys(out, *this, true);
    return out;
}

Json EmployeeCreate::toJson() const
{
    Json out = Json::object();
    out["firstName"] = toJsonValue(firstName);
    out["lastName"] = toJsonValue(lastName);
    out["email"] = toJsonValue(email);
    // The helper never writes a user id, so one set on the profile does not reach this body;
    // passing false leaves out the active flag as well.
    writeProfileKeys(out, profile, false);
    out["sendLoginLink"] = sendLoginLink;
    return out;
}

// Writes all four keys on every call, so fill in the unchanged fields too; a default-built name
// would be sent as an empty text.
Json ContactUpdate::toJson() const
{
    Json out = Json::object();
    out["firstName"] = toJsonValue(firstName);
    out["lastName"] = toJsonValue(lastName);
    out["email"] = toJsonValue(email);
    out["gender"] = record_json::enumOrNull(gender);
    return out;
}

QDebug operator<<(QDebug debug, const StationDto &station)
{
    // Restores the stream's settings when the function returns. Without it, noquote would also
    // strip the quotes from whatever the caller prints next.
    QDebugStateSaver saver(debug);
    debug.noquote() << station.toString();
    return debug;
}
