/*
 * Turns month plans and their parts from server JSON into records and back, and answers questions
 * about a loaded plan. MonthPlanDto::fromJson fills a Fields value, and the constructor then
 * settles the list of current writers. Cell lookups go through indexes keyed by person and date,
 * which hold positions in the plan's own lists. Saved changes do not edit a plan: the apply
 * methods take the server's answer, rebuild the affected lists and return a new plan through
 * copyWith. The writing order methods build on currentWriters and turnOf to decide who may write
 * now.
 */
#include "core/models/plan_models.h"

#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <QMap>
#include <QSet>

#include <algorithm>

using namespace record_json;

namespace {
// For dates a record cannot do without: the field is read as a plain string and then parsed. Dates
// that may be missing go through parseDateOrNull instead.
QDate planReadDate(const Json &json, std::string_view key)
{
    return parseDate(readString(field(json, key)));
}

// The writing group of a turn, a turn without one counting as group 2.
qint64 planGroupOrDefault(const WritingTurnDto &turn)
{
    return turn.group.value_or(2);
}

// Used by writingGroups when no turn of a group carries a name. Groups 1 and 2 have fixed names;
// group 3, for example, becomes "Gruppe 3".
QString planDefaultGroupName(qint64 group)
{
    if (group == 1)
        return QStringLiteral("DGKP");
    if (group == 2)
        return QStringLiteral("PFA / PA");
    return QStringLiteral("Gruppe ") + QString::number(group);
}
} // namespace

// --- TimeOffMarkerDto ------------------------------------------------------

TimeOffMarkerDto TimeOffMarkerDto::fromJson(const Json &json)
{
    TimeOffMarkerDto m;
    m.requestId = readInt(field(json, "requestId"));
    m.userId = readInt(field(json, "userId"));
    m.date = planReadDate(json, "date");
    m.kind = enumFromJson<TimeOffKind>(field(json, "kind"));
    m.status = enumFromJson<TimeOffStatus>(field(json, "status"));
    // Minutes and label have defaults, so a marker without them reads as 0 minutes and "NG". The
    // ids, the date, the kind and the status have no default here.
    m.minutes = readIntOr(field(json, "minutes"), 0);
    m.newEnd = LocalTime::fromJsonOrNull(field(json, "newEnd"));
    m.label = readStringOr(field(json, "label"), QStringLiteral("NG"));
    m.stationId = readIntOrNull(field(json, "stationId"));
    m.accountTypeCode = readStringOrNull(field(json, "accountTypeCode"));
    return m;
}

// Optional values are written as explicit nulls rather than left out, so the keys of the object
// are the same for every marker.
Json TimeOffMarkerDto::toJson() const
{
    Json j = Json::object();
    j["requestId"] = requestId;
    j["userId"] = userId;
    j["date"] = toStd(dateToJson(date));
    j["kind"] = enumToJson(kind);
    j["status"] = enumToJson(status);
    j["minutes"] = minutes;
    j["newEnd"] = timeOrNull(newEnd);
    j["label"] = toStd(label);
    j["stationId"] = toJsonValue(stationId);
    j["accountTypeCode"] = toJsonValue(accountTypeCode);
    return j;
}

// --- Assignments -----------------------------------------------------------

SickMarkDto SickMarkDto::fromJson(const Json &json)
{
    // The mark holds nothing but the id of the sick report. That a cell is sick is told by the
    // mark being present at all.
    return SickMarkDto{readInt(field(json, "reportId"))};
}

Json SickMarkDto::toJson() const
{
    Json j = Json::object();
    j["reportId"] = reportId;
    return j;
}

AssignmentDto AssignmentDto::fromJson(const Json &json)
{
    AssignmentDto a;
    a.id = readInt(field(json, "id"));
    a.userId = readInt(field(json, "userId"));
    a.date = planReadDate(json, "date");
    a.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    a.code = readStringOrNull(field(json, "code"));
    // Takes the whole object rather than one field, unlike the neighbouring reads. The flag
    // decides in label() and effectiveCategory() whether the times may describe the shift.
    a.custom = readCustom(json);
    // Kept as sent and apart from label(), which may prefer the code or a text built from the
    // times.
    a.storedLabel = readStringOrNull(field(json, "label"));
    a.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    a.startTime = LocalTime::fromJsonOrNull(field(json, "startTime"));
    a.endTime = LocalTime::fromJsonOrNull(field(json, "endTime"));
    a.breakMinutes = readIntOr(field(json, "breakMinutes"), 0);
    a.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    a.overridden = readBoolOr(field(json, "overridden"), false);
    a.additional = readBoolOr(field(json, "additional"), false);
    a.note = readStringOrNull(field(json, "note"));
    a.outOfTurn = readBoolOr(field(json, "outOfTurn"), false);
    a.changedAfterRelease = readBoolOr(field(json, "changedAfterRelease"), false);
    // The nested records stay empty when the server sends none. An empty timeOff or sick is what
    // the cell lookups read as "no mark on this assignment".
    a.updatedBy = decodeOptional<UserRef>(field(json, "updatedBy"), UserRef::fromJson);
    a.updatedAt = parseTimestampOrNull(field(json, "updatedAt"));
    a.timeOff = decodeOptional<TimeOffMarkerDto>(field(json, "timeOff"), TimeOffMarkerDto::fromJson);
    a.sick = decodeOptional<SickMarkDto>(field(json, "sick"), SickMarkDto::fromJson);
    return a;
}

Json AssignmentDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["userId"] = userId;
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["code"] = toJsonValue(code);
    j["custom"] = custom;
    // Writes the computed label, not storedLabel. An assignment with code "T" and stored label
    // "Tag" that is not custom is written with "T", and reading it back gives "T" as the stored
    // label.
    j["label"] = toStd(label());
    j["category"] = enumOrNull(category);
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["breakMinutes"] = breakMinutes;
    j["workMinutes"] = workMinutes;
    j["overridden"] = overridden;
    j["additional"] = additional;
    j["note"] = toJsonValue(note);
    j["outOfTurn"] = outOfTurn;
    j["changedAfterRelease"] = changedAfterRelease;
    j["updatedBy"] = recordOrNull(updatedBy);
    j["updatedAt"] = timestampToJsonOrNull(updatedAt);
    j["timeOff"] = recordOrNull(timeOff);
    j["sick"] = recordOrNull(sick);
    return j;
}

// Chooses the text for a cell. A custom shift uses its stored label, or one built from its times.
// Otherwise the code wins, then the stored label, and an empty string is the last resort, so
// callers need no null check.
QString AssignmentDto::label() const
{
    if (custom)
        return storedLabel ? *storedLabel : CustomTime::label(startTime, endTime);
    if (code)
        return *code;
    return storedLabel.value_or(QString());
}

// The category sent by the server wins. Without one, only a custom shift with both start and end
// gets a category derived from its times; in other cases the category stays unknown.
std::optional<ShiftCategory> AssignmentDto::effectiveCategory() const
{
    if (category)
        return category;
    if (custom && startTime && endTime)
        return CustomTime::category(*startTime, *endTime);
    return std::nullopt;
}

// The body for saving a cell. It names the cell by user and date and carries no assignment id.
Json AssignmentUpsert::toJson() const
{
    Json j = Json::object();
    j["userId"] = userId;
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    // Optional here, unlike in AssignmentDto, where a missing break reads as 0. A null break and a
    // break of 0 minutes therefore remain distinct in the request.
    j["breakMinutes"] = toJsonValue(breakMinutes);
    j["additional"] = additional;
    j["note"] = toJsonValue(note);
    return j;
}

// --- Records embedded in the month plan --------------------------------------

PlanEmployeeDto PlanEmployeeDto::fromJson(const Json &json)
{
    // Qualification, gender, the minute values and the writing position may be missing and stay
    // empty, so a missing target is not mistaken for a target of 0 minutes.
    PlanEmployeeDto e;
    e.userId = readInt(field(json, "userId"));
    e.displayName = readString(field(json, "displayName"));
    e.qualification = enumFromJsonOrNull<Qualification>(field(json, "qualification"));
    e.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    e.weeklyMinutes = readIntOrNull(field(json, "weeklyMinutes"));
    e.targetMinutes = readIntOrNull(field(json, "targetMinutes"));
    e.writingPosition = readIntOrNull(field(json, "writingPosition"));
    e.role = enumFromJson<StationRole>(field(json, "role"));
    e.color = readStringOrNull(field(json, "color"));
    return e;
}

Json PlanEmployeeDto::toJson() const
{
    Json j = Json::object();
    j["userId"] = userId;
    j["displayName"] = toStd(displayName);
    j["qualification"] = enumOrNull(qualification);
    j["weeklyMinutes"] = toJsonValue(weeklyMinutes);
    j["targetMinutes"] = toJsonValue(targetMinutes);
    j["writingPosition"] = toJsonValue(writingPosition);
    j["role"] = enumToJson(role);
    j["gender"] = enumOrNull(gender);
    // Unlike the other optional fields, the colour key is left out when there is no colour instead
    // of being written as null.
    if (color)
        j["color"] = toStd(*color);
    return j;
}

WritingTurnDto WritingTurnDto::fromJson(const Json &json)
{
    WritingTurnDto t;
    t.userId = readInt(field(json, "userId"));
    t.displayName = readString(field(json, "displayName"));
    t.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    t.position = readInt(field(json, "position"));
    t.completedAt = parseTimestampOrNull(field(json, "completedAt"));
    t.skipped = readBoolOr(field(json, "skipped"), false);
    // Kept empty when missing and not set to the default group. isGrouped() looks for turns that
    // name a group, and writingLimitFor() compares the raw values, so a default filled in here
    // would change both.
    t.group = readIntOrNull(field(json, "group"));
    t.groupName = readStringOrNull(field(json, "groupName"));
    return t;
}

Json WritingTurnDto::toJson() const
{
    Json j = Json::object();
    j["userId"] = userId;
    j["displayName"] = toStd(displayName);
    j["position"] = position;
    // A turn can carry a completion time and a skipped flag independently, so both are written.
    j["completedAt"] = timestampToJsonOrNull(completedAt);
    j["skipped"] = skipped;
    j["gender"] = enumOrNull(gender);
    j["group"] = toJsonValue(group);
    j["groupName"] = toJsonValue(groupName);
    return j;
}

ReleaseAcknowledgementDto ReleaseAcknowledgementDto::fromJson(const Json &json)
{
    ReleaseAcknowledgementDto r;
    r.comment = readStringOr(field(json, "comment"), QString());
    r.violationCount = readIntOr(field(json, "violationCount"), 0);
    r.by = decodeOptional<UserRef>(field(json, "by"), UserRef::fromJson);
    // The time is the one field without a default: comment, count and author may all be missing,
    // but an acknowledgement needs its moment.
    r.at = readTimestamp(field(json, "at"));
    return r;
}

Json ReleaseAcknowledgementDto::toJson() const
{
    Json j = Json::object();
    j["comment"] = toStd(comment);
    j["violationCount"] = violationCount;
    j["by"] = recordOrNull(by);
    j["at"] = toStd(timestampToJson(at));
    return j;
}

// Marks a sick day by user and date, independent of any assignment. Cells that do have an
// assignment carry a SickMarkDto there instead; sickReportIdFor() brings the two together.
SickDayMarkDto SickDayMarkDto::fromJson(const Json &json)
{
    SickDayMarkDto s;
    s.userId = readInt(field(json, "userId"));
    s.date = planReadDate(json, "date");
    s.reportId = readInt(field(json, "reportId"));
    return s;
}

Json SickDayMarkDto::toJson() const
{
    Json j = Json::object();
    j["userId"] = userId;
    j["date"] = toStd(dateToJson(date));
    j["reportId"] = reportId;
    return j;
}

// An offer describes its shift in the same way as an assignment, by type and code or by custom
// times, but names no user, because the marker belongs to a day and not to a cell.
MarketOfferMarkerDto MarketOfferMarkerDto::fromJson(const Json &json)
{
    MarketOfferMarkerDto m;
    m.id = readInt(field(json, "id"));
    m.date = planReadDate(json, "date");
    m.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    m.code = readStringOrNull(field(json, "code"));
    m.custom = readCustom(json);
    m.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    m.startTime = LocalTime::fromJsonOrNull(field(json, "startTime"));
    m.endTime = LocalTime::fromJsonOrNull(field(json, "endTime"));
    // A missing count reads as no applicants.
    m.applicants = readIntOr(field(json, "applicants"), 0);
    return m;
}

Json MarketOfferMarkerDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["code"] = toJsonValue(code);
    j["custom"] = custom;
    j["category"] = enumOrNull(category);
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["applicants"] = applicants;
    return j;
}

// --- Writing order ---------------------------------------------------------

int WritingGroupTurns::positionOf(qint64 userId) const
{
    // The position is counted from 1 in list order and is not the turn's own position field. With
    // turns of users 4, 9 and 2, user 9 gives 2. A user outside the group gives 0, which
    // writingGroupOf() relies on.
    for (qsizetype i = 0; i < turns.size(); ++i) {
        if (turns[i].userId == userId)
            return int(i + 1);
    }
    return 0;
}

// Accepts null, so the result of shiftTypeById() can be passed straight in. The type must be in
// the Free category; then either the code "W" or a name containing "wunsch" is enough, in any
// letter case. Code "WF" with the name "Wunschfrei" counts, while code "W" in another category
// does not.
bool isWishFreeType(const ShiftTypeDto *shiftType)
{
    if (!shiftType || shiftType->category != ShiftCategory::Free)
        return false;
    if (shiftType->code.toUpper() == QStringLiteral("W"))
        return true;
    return shiftType->name.toLower().contains(QStringLiteral("wunsch"));
}

// --- MonthPlanDto ----------------------------------------------------------

MonthPlanDto::MonthPlanDto(Fields fields) : m_f(std::move(fields))
{
    // After construction the list of current writers is always set. With no list, a single id 7
    // becomes [7], and no id gives an empty list. A list that was sent wins even when empty, so an
    // empty list beside id 7 stays empty.
    if (!m_f.currentWriterUserIds) {
        m_f.currentWriterUserIds = m_f.currentWriterUserId ? QList<qint64>{*m_f.currentWriterUserId}
                                                            : QList<qint64>{};
    }
}

MonthPlanDto MonthPlanDto::fromJson(const Json &json)
{
    Fields f;
    f.id = readInt(field(json, "id"));
    f.stationId = readInt(field(json, "stationId"));
    f.stationName = readStringOr(field(json, "stationName"), QString());
    f.year = readInt(field(json, "year"));
    f.month = readInt(field(json, "month"));
    f.status = enumFromJson<PlanStatus>(field(json, "status"));
    f.version = readIntOr(field(json, "version"), 0);
    f.deadline = parseDateOrNull(field(json, "deadline"));
    f.statusChangedAt = parseTimestampOrNull(field(json, "statusChangedAt"));
    f.statusChangedBy = decodeOptional<UserRef>(field(json, "statusChangedBy"), UserRef::fromJson);
    f.releasedAt = parseTimestampOrNull(field(json, "releasedAt"));
    // Present only once a release was acknowledged; null leaves it empty.
    f.releaseAcknowledgement = decodeOptional<ReleaseAcknowledgementDto>(field(json, "releaseAcknowledgement"),
                                                                         ReleaseAcknowledgementDto::fromJson);
    f.days = decodeList<CalendarDayDto>(field(json, "days"), CalendarDayDto::fromJson);
    f.workingDays = readIntOr(field(json, "workingDays"), 0);
    f.employees = decodeList<PlanEmployeeDto>(field(json, "employees"), PlanEmployeeDto::fromJson);
    f.writingOrder = decodeList<WritingTurnDto>(field(json, "writingOrder"), WritingTurnDto::fromJson);
    f.currentWriterUserId = readIntOrNull(field(json, "currentWriterUserId"));
    // A missing or null list is left unset on purpose, which lets the constructor fall back to the
    // single id. Storing an empty list here would suppress that fallback.
    if (const Json &ids = field(json, "currentWriterUserIds"); !ids.is_null()) {
        // Anything but an array is reported as a type error, so that a malformed value is not
        // taken for "nobody is writing".
        if (!ids.is_array())
            throw ModelError::typeError(QStringLiteral("Array"), ids);
        QList<qint64> list;
        list.reserve(qsizetype(ids.size()));
        for (const Json &id : ids)
            list.push_back(readInt(id));
        f.currentWriterUserIds = std::move(list);
    }
    f.shiftTypes = decodeList<ShiftTypeDto>(field(json, "shiftTypes"), ShiftTypeDto::fromJson);
    f.assignments = decodeList<AssignmentDto>(field(json, "assignments"), AssignmentDto::fromJson);
    // A plan without a validation keeps the default ValidationDto. A change answer is read
    // differently: there the validation is decoded without this check.
    if (const Json &validation = field(json, "validation"); !validation.is_null())
        f.validation = ValidationDto::fromJson(asJsonMap(validation));
    f.openSwaps = decodeList<OpenSwapDto>(field(json, "openSwaps"), OpenSwapDto::fromJson);
    f.appliedSwaps = decodeList<OpenSwapDto>(field(json, "appliedSwaps"), OpenSwapDto::fromJson);
    f.timeOffRequests = decodeList<TimeOffMarkerDto>(field(json, "timeOffRequests"), TimeOffMarkerDto::fromJson);
    f.sickDays = decodeList<SickDayMarkDto>(field(json, "sickDays"), SickDayMarkDto::fromJson);
    f.poolDuties = decodeList<PoolDutyDto>(field(json, "poolDuties"), PoolDutyDto::fromJson);
    f.openMarketOffers =
        decodeList<MarketOfferMarkerDto>(field(json, "openMarketOffers"), MarketOfferMarkerDto::fromJson);
    // Older servers send neither list; a present null still means "included".
    f.includesPoolAndMarket = hasKey(json, "poolDuties") && hasKey(json, "openMarketOffers");
    // Building through the constructor matters, as it settles the current writers that the methods
    // below read.
    return MonthPlanDto(std::move(f));
}

Json MonthPlanDto::toJson() const
{
    Json j = Json::object();
    j["id"] = m_f.id;
    j["stationId"] = m_f.stationId;
    j["stationName"] = toStd(m_f.stationName);
    j["year"] = m_f.year;
    j["month"] = m_f.month;
    j["status"] = enumToJson(m_f.status);
    j["version"] = m_f.version;
    j["deadline"] = dateToJsonOrNull(m_f.deadline);
    j["statusChangedAt"] = timestampToJsonOrNull(m_f.statusChangedAt);
    j["statusChangedBy"] = recordOrNull(m_f.statusChangedBy);
    j["releasedAt"] = timestampToJsonOrNull(m_f.releasedAt);
    j["releaseAcknowledgement"] = recordOrNull(m_f.releaseAcknowledgement);
    j["days"] = listToJson(m_f.days);
    j["workingDays"] = m_f.workingDays;
    j["employees"] = listToJson(m_f.employees);
    j["writingOrder"] = listToJson(m_f.writingOrder);
    j["currentWriterUserId"] = toJsonValue(m_f.currentWriterUserId);
    // Written from the settled list, so a plan that arrived with only the single id goes out with
    // both forms.
    Json ids = Json::array();
    for (const qint64 id : currentWriterUserIds())
        ids.push_back(id);
    j["currentWriterUserIds"] = std::move(ids);
    j["shiftTypes"] = listToJson(m_f.shiftTypes);
    j["assignments"] = listToJson(m_f.assignments);
    j["validation"] = m_f.validation.toJson();
    j["openSwaps"] = listToJson(m_f.openSwaps);
    j["appliedSwaps"] = listToJson(m_f.appliedSwaps);
    j["timeOffRequests"] = listToJson(m_f.timeOffRequests);
    j["sickDays"] = listToJson(m_f.sickDays);
    // Both keys are written or neither. fromJson derives the flag from the keys being present, so
    // writing empty lists for a plan without them would turn "not sent" into "sent but empty".
    if (m_f.includesPoolAndMarket) {
        j["poolDuties"] = listToJson(m_f.poolDuties);
        j["openMarketOffers"] = listToJson(m_f.openMarketOffers);
    }
    return j;
}

// --- Cell lookups ------------------------------------------------------------

const QHash<CellKey, qsizetype> &MonthPlanDto::assignmentIndex() const
{
    // Maps a cell to a position in the assignment list. A position stays meaningful when the plan
    // is copied along with its list, which a pointer would not.
    return m_assignmentsByCell.get([this] {
        QHash<CellKey, qsizetype> index;
        index.reserve(m_f.assignments.size());
        // Inserting replaces an earlier entry, so if positions 3 and 8 hold the same cell, the
        // lookup finds 8.
        for (qsizetype i = 0; i < m_f.assignments.size(); ++i)
            index.insert(m_f.assignments[i].cellKey(), i);
        return index;
    });
}

const AssignmentDto *MonthPlanDto::assignmentFor(const CellKey &key) const
{
    // The pointer leads into this plan's own list. It must not outlive the plan, and a plan
    // returned by an apply method has its own list, so look the cell up again there.
    const auto &index = assignmentIndex();
    const auto it = index.constFind(key);
    return it == index.constEnd() ? nullptr : &m_f.assignments[*it];
}

const AssignmentDto *MonthPlanDto::assignmentFor(qint64 userId, const QDate &date) const
{
    return assignmentFor(CellKey{userId, date});
}

const TimeOffMarkerDto *MonthPlanDto::timeOffFor(qint64 userId, const QDate &date) const
{
    // The plan's request list is asked first, and only then the mark on the assignment. When both
    // know the cell, the list wins; sickReportIdFor() uses the opposite order.
    const CellKey key{userId, date};
    const auto &index = m_timeOffByCell.get([this] {
        QHash<CellKey, qsizetype> byCell;
        byCell.reserve(m_f.timeOffRequests.size());
        for (qsizetype i = 0; i < m_f.timeOffRequests.size(); ++i) {
            const auto &marker = m_f.timeOffRequests[i];
            // Of several requests for one cell the last in the list is found.
            byCell.insert(CellKey{marker.userId, marker.date}, i);
        }
        return byCell;
    });
    if (const auto it = index.constFind(key); it != index.constEnd())
        return &m_f.timeOffRequests[*it];
    // Covers cells whose mark came only with the assignment. The pointer then leads into that
    // assignment and has the same lifetime limit.
    if (const AssignmentDto *assignment = assignmentFor(key); assignment && assignment->timeOff)
        return &*assignment->timeOff;
    return nullptr;
}

std::optional<qint64> MonthPlanDto::sickReportIdFor(const CellKey &key) const
{
    // The assignment's own mark comes first, because sickDaysAfter() keeps the list for cells
    // without an assignment. The list is asked when the cell has no assignment or its assignment
    // has no mark.
    if (const AssignmentDto *assignment = assignmentFor(key); assignment && assignment->sick)
        return assignment->sick->reportId;
    const auto &index = m_sickDayByCell.get([this] {
        QHash<CellKey, qint64> byCell;
        byCell.reserve(m_f.sickDays.size());
        // Holds the report ids themselves, as nothing else from the mark is needed. A later mark
        // of the same cell replaces an earlier one.
        for (const SickDayMarkDto &mark : m_f.sickDays)
            byCell.insert(mark.cellKey(), mark.reportId);
        return byCell;
    });
    if (const auto it = index.constFind(key); it != index.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<qint64> MonthPlanDto::sickReportIdFor(qint64 userId, const QDate &date) const
{
    return sickReportIdFor(CellKey{userId, date});
}

bool MonthPlanDto::isSick(qint64 userId, const QDate &date) const
{
    return sickReportIdFor(userId, date).has_value();
}

const ShiftTypeDto *MonthPlanDto::shiftTypeById(std::optional<qint64> id) const
{
    // Takes an optional so that the shift type id of an assignment can be passed as it is. No id
    // and an unknown id both give null.
    if (!id)
        return nullptr;
    const auto &index = m_shiftTypesById.get([this] {
        QHash<qint64, qsizetype> byId;
        byId.reserve(m_f.shiftTypes.size());
        for (qsizetype i = 0; i < m_f.shiftTypes.size(); ++i)
            byId.insert(m_f.shiftTypes[i].id, i);
        return byId;
    });
    const auto it = index.constFind(*id);
    return it == index.constEnd() ? nullptr : &m_f.shiftTypes[*it];
}

const PlanEmployeeDto *MonthPlanDto::employeeById(qint64 userId) const
{
    // A plain scan that returns the first match, or null for a user who is not in this plan.
    for (const auto &employee : m_f.employees) {
        if (employee.userId == userId)
            return &employee;
    }
    return nullptr;
}

// --- Day lookups -------------------------------------------------------------

QList<PoolDutyDto> MonthPlanDto::poolDutiesOn(const QDate &date) const
{
    QList<PoolDutyDto> out;
    for (const auto &duty : m_f.poolDuties) {
        // The result keeps the order of the plan's list and holds copies, so it stays usable after
        // the plan is gone.
        if (isSameDay(duty.date, date))
            out.push_back(duty);
    }
    return out;
}

const PoolDutyDto *MonthPlanDto::poolDutyFor(qint64 poolPersonId, const QDate &date) const
{
    // Returns the first duty found, so further duties of the same person on that day are not
    // visible here; poolDutiesOn() lists them.
    for (const auto &duty : m_f.poolDuties) {
        if (duty.poolPersonId == poolPersonId && isSameDay(duty.date, date))
            return &duty;
    }
    return nullptr;
}

QList<PoolPersonRow> MonthPlanDto::poolPeople() const
{
    // Collects one row per person from the duties, so a person without a duty this month does not
    // appear. Duties of persons 5, 9 and 5 give two rows, with counts 2 and 1. Names and
    // qualification come from the person's first duty in the list.
    QList<PoolPersonRow> rows;
    QHash<qint64, qsizetype> rowOf;
    for (const auto &duty : m_f.poolDuties) {
        const auto it = rowOf.constFind(duty.poolPersonId);
        if (it != rowOf.constEnd()) {
            ++rows[*it].dutyCount;
            continue;
        }
        // The size before the append is the position the new row will get, so this must come
        // first. The positions are valid only until the sort below, after which the map is not
        // used.
        rowOf.insert(duty.poolPersonId, rows.size());
        rows.push_back(PoolPersonRow{duty.poolPersonId, duty.firstName, duty.lastName, duty.displayName,
                                     duty.qualification, 1});
    }
    // Code-unit order after lowering, no locale collation, so the order is the same everywhere.
    std::stable_sort(rows.begin(), rows.end(), [](const PoolPersonRow &a, const PoolPersonRow &b) {
        if (const int c = a.lastName.toLower().compare(b.lastName.toLower()); c != 0)
            return c < 0;
        if (const int c = a.firstName.toLower().compare(b.firstName.toLower()); c != 0)
            return c < 0;
        // Ids are unique among the rows, so two people with the same name still get a fixed order.
        return a.poolPersonId < b.poolPersonId;
    });
    return rows;
}

QList<OpenSwapDto> MonthPlanDto::openSwapsFor(qint64 userId, const QDate &date) const
{
    QList<OpenSwapDto> out;
    for (const auto &swap : m_f.openSwaps) {
        // The swap itself decides whether it concerns the cell. More than one can match, so the
        // answer is a list.
        if (swap.touches(userId, date))
            out.push_back(swap);
    }
    return out;
}

QList<OpenSwapDto> MonthPlanDto::appliedSwapsFor(qint64 userId, const QDate &date) const
{
    QList<OpenSwapDto> out;
    // Same test as for open swaps but on the separate list of applied ones, so callers can tell a
    // pending swap from one that has taken effect.
    for (const auto &swap : m_f.appliedSwaps) {
        if (swap.touches(userId, date))
            out.push_back(swap);
    }
    return out;
}

QList<MarketOfferMarkerDto> MonthPlanDto::openOffersOn(const QDate &date) const
{
    QList<MarketOfferMarkerDto> out;
    for (const auto &offer : m_f.openMarketOffers) {
        // Offers are matched by day alone, as a marker names no user.
        if (isSameDay(offer.date, date))
            out.push_back(offer);
    }
    return out;
}

// --- Writing order -----------------------------------------------------------

bool MonthPlanDto::isGrouped() const
{
    // One turn with a group is enough to make the whole order grouped. In writingGroups() the
    // turns without one then join group 2. An empty order is not grouped.
    return std::any_of(m_f.writingOrder.cbegin(), m_f.writingOrder.cend(),
                       [](const WritingTurnDto &turn) { return turn.group.has_value(); });
}

const WritingTurnDto *MonthPlanDto::turnOf(qint64 userId) const
{
    // Null means the user has no place in the writing order, which callers must tell apart from a
    // finished turn.
    for (const auto &turn : m_f.writingOrder) {
        if (turn.userId == userId)
            return &turn;
    }
    return nullptr;
}

QList<WritingTurnDto> MonthPlanDto::currentWriters() const
{
    // Narrows the ids of the current writers to those with an unfinished turn, in the order of the
    // ids and not by position. It may be shorter than the id list, and it is empty outside the
    // writing phase.
    QList<WritingTurnDto> out;
    if (m_f.status != PlanStatus::Writing)
        return out;
    for (const qint64 id : currentWriterUserIds()) {
        const WritingTurnDto *turn = turnOf(id);
        if (turn && !turn->isFinished())
            out.push_back(*turn);
    }
    return out;
}

std::optional<WritingTurnDto> MonthPlanDto::currentWriter() const
{
    // The first of possibly several writers. In a grouped order each group can have its own, so
    // use writingGroups() there.
    const auto writers = currentWriters();
    if (writers.isEmpty())
        return std::nullopt;
    return writers.first();
}

bool MonthPlanDto::isCurrentWriter(qint64 userId) const
{
    // Looks only at status and id list. It stays true for a listed user whose turn is finished or
    // missing, where hasOpenTurn() says false.
    return m_f.status == PlanStatus::Writing && currentWriterUserIds().contains(userId);
}

bool MonthPlanDto::hasOpenTurn(qint64 userId) const
{
    // Stricter than isCurrentWriter(), as currentWriters() has already dropped finished and
    // missing turns.
    const auto writers = currentWriters();
    return std::any_of(writers.cbegin(), writers.cend(),
                       [userId](const WritingTurnDto &turn) { return turn.userId == userId; });
}

QList<WritingGroupTurns> MonthPlanDto::writingGroups() const
{
    QList<WritingGroupTurns> out;
    // An ungrouped order gives no groups at all rather than one group holding everyone.
    if (!isGrouped())
        return out;
    // Sorts a copy, as the plan itself must keep the order the server sent. Turns with equal
    // positions stay in that order.
    QList<WritingTurnDto> sorted = m_f.writingOrder;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WritingTurnDto &a, const WritingTurnDto &b) { return a.position < b.position; });
    QMap<qint64, QList<WritingTurnDto>> buckets; // ascending group number
    // With user A in group 1, B without a group and C in group 3, the buckets are 1, 2 and 3, and
    // B lands in 2. Filling them in sorted order leaves each bucket sorted by position.
    for (const auto &turn : sorted)
        buckets[planGroupOrDefault(turn)].push_back(turn);
    const QList<WritingTurnDto> writers = currentWriters();
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        WritingGroupTurns group;
        group.group = it.key();
        group.turns = it.value();
        // The first turn by position that carries a group name gives the group its name, so one
        // named turn is enough.
        const auto named = std::find_if(group.turns.cbegin(), group.turns.cend(),
                                        [](const WritingTurnDto &turn) { return turn.groupName.has_value(); });
        group.name = named != group.turns.cend() ? *named->groupName : planDefaultGroupName(group.group);
        // Uses the same default group as the buckets; otherwise a writer without a group would be
        // listed in group 2 but never be its current one. A group with no active writer keeps
        // current empty.
        const auto current = std::find_if(writers.cbegin(), writers.cend(), [&](const WritingTurnDto &turn) {
            return planGroupOrDefault(turn) == group.group;
        });
        if (current != writers.cend())
            group.current = *current;
        out.push_back(std::move(group));
    }
    return out;
}

std::optional<WritingGroupTurns> MonthPlanDto::writingGroupOf(qint64 userId) const
{
    // Returns a copy of the group. Nothing is returned for a user outside the order or when the
    // order is not grouped.
    for (const auto &group : writingGroups()) {
        if (group.positionOf(userId) > 0)
            return group;
    }
    return std::nullopt;
}

// Decides whether the user may write and, if not, why. The checks run from general to specific and
// their order matters: administrators pass before the status is looked at, and a listed writer
// passes before the own turn is examined. Before is also the answer for a user who has no turn.
WritingLimit MonthPlanDto::writingLimitFor(qint64 userId, bool canAdministerStation) const
{
    if (canAdministerStation)
        return WritingLimit::None;
    if (m_f.status != PlanStatus::Writing)
        return WritingLimit::Locked;
    // Without a writing order nobody has to wait, so everyone may write during the writing phase.
    if (m_f.writingOrder.isEmpty())
        return WritingLimit::None;
    const QList<qint64> &ids = currentWriterUserIds();
    // An order exists but no one is named as writer, so no turn is running and the plan is locked.
    if (ids.isEmpty())
        return WritingLimit::Locked;
    if (ids.contains(userId))
        return WritingLimit::None;
    const WritingTurnDto *own = turnOf(userId);
    if (!own)
        return WritingLimit::Before;
    // A finished or skipped turn is over, whatever its position.
    if (own->isFinished())
        return WritingLimit::After;
    if (isGrouped()) {
        // Here a missing group matches only another missing group.
        const auto writers = currentWriters();
        // Only an active writer with a smaller position in the own group means waiting. With the
        // own turn at 4, a writer at 2 gives Before. A writer at 6, or no active writer in that
        // group, gives After.
        const bool aheadInGroup = std::any_of(writers.cbegin(), writers.cend(), [&](const WritingTurnDto &turn) {
            return turn.group == own->group && turn.position < own->position;
        });
        return aheadInGroup ? WritingLimit::Before : WritingLimit::After;
    }
    // In an ungrouped order the single id is the point of comparison; the list alone does not say
    // which position the turn has reached.
    if (!m_f.currentWriterUserId)
        return WritingLimit::Before;
    const WritingTurnDto *current = turnOf(*m_f.currentWriterUserId);
    // With the current writer at position 3, a user at 5 is still to come and gets Before, while a
    // user at 2 has been passed and gets After. Equal positions count as Before.
    if (!current || own->position >= current->position)
        return WritingLimit::Before;
    return WritingLimit::After;
}

// --- Applying saved changes --------------------------------------------------

MonthPlanDto MonthPlanDto::copyWith(ValidationDto validation, qint64 version,
                                    std::optional<QList<AssignmentDto>> assignments,
                                    std::optional<QList<PoolDutyDto>> poolDuties,
                                    std::optional<QList<SickDayMarkDto>> sickDays,
                                    std::optional<QList<TimeOffMarkerDto>> timeOffRequests) const
{
    // Starts from all fields, so status, employees and writing order carry over. For the lists, no
    // value means "keep" and an empty list means "now empty". The new plan is built from the
    // fields alone, so it takes no lookup index of the replaced lists with it.
    Fields f = m_f;
    f.validation = std::move(validation);
    f.version = version;
    if (assignments)
        f.assignments = std::move(*assignments);
    if (poolDuties)
        f.poolDuties = std::move(*poolDuties);
    if (sickDays)
        f.sickDays = std::move(*sickDays);
    if (timeOffRequests)
        f.timeOffRequests = std::move(*timeOffRequests);
    return MonthPlanDto(std::move(f));
}

MonthPlanDto MonthPlanDto::applyAssignmentChange(qint64 userId, const QDate &date,
                                                 const AssignmentChangeResponse &response) const
{
    const CellKey cell{userId, date};
    // Remembers the sick report of the cell before its assignment is taken out, as the report may
    // be known only through that assignment.
    const std::optional<qint64> earlierSickId = sickReportIdFor(cell);

    // The cell's old assignment is dropped and the saved one, if any, goes to the end. An answer
    // without an assignment therefore empties the cell. The list order changes, so positions from
    // the old plan do not apply to the new one.
    QList<AssignmentDto> assignments;
    assignments.reserve(m_f.assignments.size() + 1);
    for (const auto &assignment : m_f.assignments) {
        if (assignment.cellKey() != cell)
            assignments.push_back(assignment);
    }
    if (response.assignment)
        assignments.push_back(*response.assignment);

    // The mark is copied into the request list because timeOffFor() asks that list first and would
    // otherwise return the outdated one.
    const std::optional<TimeOffMarkerDto> newMark = response.assignment ? response.assignment->timeOff : std::nullopt;
    QList<TimeOffMarkerDto> markers;
    markers.reserve(m_f.timeOffRequests.size() + 1);
    for (const auto &marker : m_f.timeOffRequests) {
        const bool sameCell = CellKey{marker.userId, marker.date} == cell;
        // A still open request survives a cell change unless the answer brings its own mark.
        if (!sameCell || (!newMark && marker.status == TimeOffStatus::Requested))
            markers.push_back(marker);
    }
    if (newMark)
        markers.push_back(*newMark);

    // If an assignment with report 12 is deleted, this pair lets the now empty cell appear in the
    // sick day list with report 12. If a new assignment takes the cell, the pair is ignored and
    // the assignment's own mark counts.
    QList<std::pair<CellKey, qint64>> earlier;
    if (earlierSickId)
        earlier.push_back({cell, *earlierSickId});
    // Needs the finished assignment list and must run before that list is moved into copyWith()
    // below.
    QList<SickDayMarkDto> sickDays = sickDaysAfter(earlier, assignments);

    // Version and validation come from the answer, not from a local calculation. Pool duties are
    // passed as "keep".
    return copyWith(response.validation, response.planVersion, std::move(assignments), std::nullopt,
                    std::move(sickDays), std::move(markers));
}

QList<SickDayMarkDto> MonthPlanDto::sickDaysAfter(const QList<std::pair<CellKey, qint64>> &earlier,
                                                  const QList<AssignmentDto> &newAssignments) const
{
    // An assigned cell tells its sickness through the assignment's own mark,
    // so the list keeps only cells without an assignment.
    QSet<CellKey> assigned;
    assigned.reserve(newAssignments.size());
    for (const auto &assignment : newAssignments)
        assigned.insert(assignment.cellKey());

    // The map holds the position of each kept cell, so a duplicate can be replaced in place and
    // the result has at most one mark per cell.
    QList<SickDayMarkDto> kept;
    QHash<CellKey, qsizetype> keptAt;
    for (const auto &mark : m_f.sickDays) {
        const CellKey key = mark.cellKey();
        if (assigned.contains(key))
            continue;
        if (const auto it = keptAt.constFind(key); it != keptAt.constEnd()) {
            kept[*it] = mark; // the later mark of a cell takes the earlier one's place
            continue;
        }
        keptAt.insert(key, kept.size());
        kept.push_back(mark);
    }
    // Earlier reports only fill gaps: a cell that is now assigned, or that the list already
    // covers, is skipped.
    for (const auto &[key, reportId] : earlier) {
        if (assigned.contains(key) || keptAt.contains(key))
            continue;
        keptAt.insert(key, kept.size());
        kept.push_back(SickDayMarkDto{key.personId, key.date, reportId});
    }
    return kept;
}

// Applies a saved, moved or deleted pool duty. The replaced id names a duty that has to go
// although the answer does not mention it. Assignments, sick days and time-off requests are kept.
MonthPlanDto MonthPlanDto::applyPoolDutyChange(const PoolDutyChangeResponse &response,
                                               std::optional<qint64> replacedId) const
{
    const std::optional<qint64> newId = response.poolDuty ? std::optional<qint64>(response.poolDuty->id)
                                                          : std::nullopt;
    QList<PoolDutyDto> duties;
    duties.reserve(m_f.poolDuties.size() + 1);
    for (const auto &duty : m_f.poolDuties) {
        // An empty optional never equals an id, so a missing value removes nothing. If duty 14 was
        // replaced by 20, both ids are filtered out here and 20 is added once below. Filtering the
        // new id also keeps an edited duty from appearing twice.
        if (duty.id == replacedId || duty.id == newId)
            continue;
        duties.push_back(duty);
    }
    if (response.poolDuty)
        duties.push_back(*response.poolDuty);
    return copyWith(response.validation, response.planVersion, std::nullopt, std::move(duties));
}

// --- Change answers, summaries and history -------------------------------------

AssignmentChangeResponse AssignmentChangeResponse::fromJson(const Json &json)
{
    AssignmentChangeResponse r;
    // Empty when the cell no longer has an assignment; applyAssignmentChange() then removes the
    // old one.
    r.assignment = decodeOptional<AssignmentDto>(field(json, "assignment"), AssignmentDto::fromJson);
    r.planVersion = readInt(field(json, "planVersion"));
    // Findings for the changed cell alone. They are for the caller, as applyAssignmentChange()
    // takes only the full validation into the plan.
    r.cellFindings = decodeList<Finding>(field(json, "cellFindings"), Finding::fromJson);
    // Decoded without a null check, because it replaces the plan's validation as a whole.
    r.validation = ValidationDto::fromJson(asJsonMap(field(json, "validation")));
    return r;
}

Json AssignmentChangeResponse::toJson() const
{
    Json j = Json::object();
    j["assignment"] = recordOrNull(assignment);
    j["planVersion"] = planVersion;
    j["cellFindings"] = listToJson(cellFindings);
    j["validation"] = validation.toJson();
    return j;
}

PlanSummaryDto PlanSummaryDto::fromJson(const Json &json)
{
    PlanSummaryDto s;
    s.id = readInt(field(json, "id"));
    s.year = readInt(field(json, "year"));
    s.month = readInt(field(json, "month"));
    s.status = enumFromJson<PlanStatus>(field(json, "status"));
    // Missing counts read as 0, so a summary cannot tell "no findings" from "not sent".
    s.violations = readIntOr(field(json, "violations"), 0);
    s.warnings = readIntOr(field(json, "warnings"), 0);
    return s;
}

Json PlanSummaryDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["year"] = year;
    j["month"] = month;
    j["status"] = enumToJson(status);
    j["violations"] = violations;
    j["warnings"] = warnings;
    return j;
}

PlanHistoryEntryDto PlanHistoryEntryDto::fromJson(const Json &json)
{
    PlanHistoryEntryDto e;
    e.id = readInt(field(json, "id"));
    // Id, time and action belong to each entry. The users, the date and the old and new values may
    // be missing, since not every action concerns a cell or another person.
    e.timestamp = readTimestamp(field(json, "timestamp"));
    e.user = decodeOptional<UserRef>(field(json, "user"), UserRef::fromJson);
    // An unknown role is shown as no role rather than failing the whole history.
    e.userRole = findWireMember<HistoryUserRole>(field(json, "userRole"));
    // An action without a row in the table becomes Unknown, so one new kind of entry does not make
    // the history unreadable.
    e.action = enumFromJson<PlanHistoryAction>(field(json, "action"));
    e.targetUser = decodeOptional<UserRef>(field(json, "targetUser"), UserRef::fromJson);
    e.date = parseDateOrNull(field(json, "date"));
    e.oldValue = readStringOrNull(field(json, "oldValue"));
    e.newValue = readStringOrNull(field(json, "newValue"));
    e.comment = readStringOrNull(field(json, "comment"));
    e.afterRelease = readBoolOr(field(json, "afterRelease"), false);
    return e;
}

Json PlanHistoryEntryDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["timestamp"] = toStd(timestampToJson(timestamp));
    j["user"] = recordOrNull(user);
    // A role that was not recognised on reading is empty by now and goes out as null; its original
    // text is not kept.
    j["userRole"] = enumOrNull(userRole);
    j["action"] = enumToJson(action);
    j["targetUser"] = recordOrNull(targetUser);
    j["date"] = dateToJsonOrNull(date);
    j["oldValue"] = toJsonValue(oldValue);
    j["newValue"] = toJsonValue(newValue);
    j["comment"] = toJsonValue(comment);
    j["afterRelease"] = afterRelease;
    return j;
}
