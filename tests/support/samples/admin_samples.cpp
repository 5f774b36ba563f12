/*
 * Builds fixed sample records for the administration pages and registers them as GET replies on an
 * HttpTestServer. The sample functions return JSON or model objects, and the serve functions
 * serialise them and tie them to a path. Station 7 and organisation 3 are the common keys, so ids
 * in one list refer to records in another. The overview builders fill a MonthPlanDto::Fields in
 * order: shift types come first, because duties look up their type there, and staffing is added a
 * day at a time. Request ages and invitation expiries count from kOverviewToday, not from the
 * clock.
 */
#include "support/samples/admin_samples.h"

#include "support/http_test_server.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

// Default keys are written first, then extra adds or overwrites its own: vacation replaces the 30
// break minutes with 0, and type 7 turns active off. Without extras the argument is null, not an
// object, and nothing is merged.
Json shiftType(qint64 id, const char *code, const char *name, const char *category, const char *color, Json extra = {})
{
    Json j{{"id", id}, {"stationId", 7}, {"code", code}, {"name", name}, {"category", category}, {"color", color},
           {"sortOrder", id * 10}, {"active", true}, {"breakMinutes", 30}};
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            j[it.key()] = it.value();
    }
    return j;
}

} // namespace

Json sampleShiftTypes()
{
    // workMinutes is a literal to be kept in step with the times by hand: 06:45 to 15:15 is 510
    // minutes, less 30 of break gives 480. The night type ends on the next day, so 19:00 to 07:00
    // counts 720 and gives 690.
    return Json::array({
        shiftType(1, "T", "Tagdienst", "DAY", "#DCEBFB",
                  {{"startTime", "07:00"}, {"endTime", "19:00"}, {"workMinutes", 690}}),
        shiftType(2, "F", "Frühdienst", "DAY", "#CFE3F7",
                  {{"startTime", "06:45"}, {"endTime", "15:15"}, {"workMinutes", 480}}),
        shiftType(3, "N", "Nachtdienst", "NIGHT", "#2F4253",
                  {{"startTime", "19:00"}, {"endTime", "07:00"}, {"workMinutes", 690}, {"breakMinutes", 30},
                   {"catalogWarnings", {"R21: Nachtdienste über 12 Stunden sind im QZW-Katalog nicht vorgesehen.",
                                        "R21: Ruhezeit nach dem Nachtdienst prüfen."}}}),
        shiftType(4, "U", "Urlaub", "ABSENCE", "#EDE7F8",
                  {{"absenceKind", "VACATION"}, {"creditMode", "DAILY_TARGET"}, {"accountTypeId", 1}, {"breakMinutes", 0},
                   {"breakEntry", false}}),
        shiftType(5, "FB", "Fortbildung", "TRAINING", "#DDF2E5",
                  {{"startTime", "08:00"}, {"endTime", "16:00"}, {"workMinutes", 450}, {"noteEntry", true},
                   {"freeTimes", true}}),
        shiftType(6, "X", "Frei", "FREE", "#EEF1F4"),
        shiftType(7, "S", "Spätdienst alt", "DAY", "#FFF2D9",
                  {{"startTime", "13:00"}, {"endTime", "21:00"}, {"workMinutes", 450}, {"active", false}}),
    });
}

Json sampleStations()
{
    const auto station = [](qint64 id, const char *name, const char *description, int members, Json admins) {
        Json j{{"id", id}, {"organizationId", 3}, {"name", name}, {"memberCount", members}, {"admins", std::move(admins)}};
        if (description)
            j["description"] = description;
        return j;
    };
    // The empty admin list needs Json::array(), since a plain {} would arrive as null. A null
    // description leaves its key out of the record altogether.
    return Json::array({
        station(7, "Interne 3 – Kardiologie", "Kardiologische Normalstation mit Telemetrie, 28 Betten.", 31,
                {{{"id", 4}, {"displayName", "Sophie Bauer"}}}),
        station(8, "Geburtshilfe", nullptr, 24,
                {{{"id", 5}, {"displayName", "Markus Leitner"}}, {{"id", 6}, {"displayName", "Eva Berger"}}}),
        station(9, "Chirurgie 1", "Allgemein- und Unfallchirurgie, 24 Betten", 1180, Json::array()),
    });
}

Json sampleAccountTypes()
{
    return Json::array({{{"id", 1}, {"organizationId", 3}, {"code", "UR"}, {"name", "Urlaub"}, {"active", true}},
                        {{"id", 2}, {"organizationId", 3}, {"code", "ZA"}, {"name", "Zeitausgleich"}, {"active", true}}});
}

void serveAdminSamples(HttpTestServer &server)
{
    server.on("GET", u"/api/stations/7/shift-types"_s, HttpTestServer::Reply::json(sampleShiftTypes()));
    server.on("GET", u"/api/organizations/3/stations"_s, HttpTestServer::Reply::json(sampleStations()));
    server.on("GET", u"/api/organizations/3/account-types"_s, HttpTestServer::Reply::json(sampleAccountTypes()));
}

// --- Account types and accrual rules.

QList<AccountTypeDto> sampleAccountTypeCatalogue()
{
    // One JSON record per type, as the server lists them.
    const Json records = Json::parse(R"([
        {"id": 1, "code": "URLAUB", "name": "Urlaub", "color": "#1B6A3C", "expiryMonths": 24,
         "description": "Jahresurlaub nach Urlaubsgesetz, verfällt zwei Jahre nach Ende des Urlaubsjahres"},
        {"id": 2, "code": "UEBERSTUNDEN", "name": "Überstunden", "color": "#1666C2", "capMinutes": 4800,
         "payable": true, "allowNegative": true, "description": "Mehrstunden über dem Soll, höchstens 80 Stunden"},
        {"id": 3, "code": "NACHT_GUT", "name": "Nachtgutstunden", "color": "#5E35B1", "expiryMonths": 6},
        {"id": 4, "code": "PFLEGEFREI", "name": "Pflegefreistellung", "color": "#C2185B", "validUntil": "2026-12-31"},
        {"id": 5, "code": "ZA_ALT", "name": "Zeitausgleich alt", "color": "#8D6E63", "active": false}
    ])");
    QList<AccountTypeDto> types;
    // Each record is taken by value, because records is const and the two keys below are added to
    // the copy.
    for (Json record : records) {
        record["organizationId"] = 3;
        record["sortOrder"] = record.at("id");
        types << AccountTypeDto::fromJson(record);
    }
    return types;
}

namespace {

// Fills what the sample rules share, such as the Night category and the amount 120. The summary is
// text from the caller and is not computed from either, so changing one leaves the other as it
// was.
AccrualRuleDto sampleAccrualRule(qint64 id, qint64 typeId, const QString &name, const QString &summary)
{
    AccrualRuleDto rule;
    rule.id = id;
    rule.organizationId = 3;
    rule.accountTypeId = typeId;
    rule.name = name;
    rule.summary = summary;
    rule.sortOrder = id;
    rule.categories = {ShiftCategory::Night};
    rule.amountValue = 120;
    return rule;
}

} // namespace

// The second argument is an id from sampleAccountTypeCatalogue: two rules belong to type 3, two to
// type 2 and one to type 5, which is itself inactive.
QList<AccrualRuleDto> sampleAccrualRules()
{
    AccrualRuleDto night = sampleAccrualRule(11, 3, u"Nachtdienst-Gutschrift"_s, u"+2:00 h je Nachtdienst (NSchG)"_s);
    night.booked = true;
    AccrualRuleDto sunday = sampleAccrualRule(12, 3, u"Sonntagsnacht"_s, u"+0:30 h je Nachtdienst an Sonn- und Feiertagen"_s);
    AccrualRuleDto weekend = sampleAccrualRule(21, 2, u"Wochenend-Zuschlag"_s, u"+10 % der Arbeitszeit Sa–So, max. 8:00 h im Monat"_s);
    AccrualRuleDto training = sampleAccrualRule(22, 2, u"Fortbildung am freien Tag"_s, u"+1:00 h je Fortbildung"_s);
    training.active = false;
    AccrualRuleDto old = sampleAccrualRule(51, 5, u"Alter Ausgleich"_s, u"+0:15 h je Dienst"_s);
    old.active = false;
    return {night, sunday, weekend, training, old};
}

// The model objects go back to JSON through toJson, so the replies hold what the models write, not
// the catalogue's literal text. The account-type path is the one serveAdminSamples uses for its
// two shorter records.
void serveAccountTypeSamples(HttpTestServer &server)
{
    Json types = Json::array();
    for (const AccountTypeDto &type : sampleAccountTypeCatalogue())
        types.push_back(type.toJson());
    server.on("GET", u"/api/organizations/3/account-types"_s, HttpTestServer::Reply::json(types));
    Json rules = Json::array();
    for (const AccrualRuleDto &rule : sampleAccrualRules())
        rules.push_back(rule.toJson());
    server.on("GET", u"/api/organizations/3/accrual-rules"_s, HttpTestServer::Reply::json(rules));
}

// --- Join requests.

Json sampleJoinRequestMembers()
{
    // The administration's pictures stand at 9:00 of the overview's day.
    const QDateTime now(kOverviewToday, QTime(9, 0));
    // Turns an age in minutes into a time stamp: at(12) is 08:48 and at(95) is 07:25 on 10 March,
    // at(60 * 26) is 07:00 on 9 March. now is local time, so the text carries no zone suffix.
    const auto at = [&now](qint64 minutesAgo) {
        return now.addSecs(-60 * minutesAgo).toString(Qt::ISODate).toStdString();
    };
    const auto member = [](qint64 userId, const char *name, const char *status, Json stations) {
        return Json{{"membershipId", userId * 10}, {"userId", userId},  {"displayName", name},
                    {"role", "MEMBER"},           {"status", status}, {"joinedAt", "2025-01-01T08:00:00Z"},
                    {"stations", std::move(stations)}};
    };
    Json lena = member(kJoinNearby, "Lena Wagner", "PENDING", Json::array());
    lena["email"] = "lena.wagner@example.at";
    lena["gender"] = "FEMALE";
    lena["joinRequest"] = {{"stationId", 7}, {"stationName", "Interne 3 – Kardiologie"}, {"via", "NEARBY"},
                           {"requestedAt", at(12)}};
    Json tobias = member(kJoinNoStation, "Tobias Huber", "PENDING", Json::array());
    tobias["joinRequest"] = {{"via", "QR"}, {"requestedAt", at(95)}};
    // This person is ACTIVE and still has a joinRequest, so filtering on PENDING alone would lose
    // the request.
    Json miriam = member(kJoinFurtherStation, "Miriam Koller", "ACTIVE",
                         Json::array({{{"stationId", 9}, {"stationName", "Chirurgie 1"}, {"role", "EMPLOYEE"}}}));
    miriam["email"] = "m.koller@example.at";
    miriam["gender"] = "FEMALE";
    miriam["joinRequest"] = {{"stationId", 8}, {"stationName", "Geburtshilfe"}, {"via", "CODE"},
                             {"requestedAt", at(60 * 26)}};
    Json paul = member(304, "Paul Gruber", "ACTIVE",
                       Json::array({{{"stationId", 7}, {"stationName", "Interne 3 – Kardiologie"}, {"role", "EMPLOYEE"}}}));
    return Json::array({paul, miriam, lena, tobias});
}

void serveJoinRequestSamples(HttpTestServer &server)
{
    server.on("GET", u"/api/organizations/3/members"_s, HttpTestServer::Reply::json(sampleJoinRequestMembers()));
}

// --- The administration overview.

namespace {

ShiftTypeDto overviewType(qint64 id, const char *code, ShiftCategory category, const char *color, qint64 sortOrder)
{
    ShiftTypeDto type;
    type.id = id;
    type.stationId = kOverviewStation;
    type.code = QString::fromUtf8(code);
    type.name = type.code;
    type.category = category;
    type.color = QString::fromUtf8(color);
    type.sortOrder = sortOrder;
    return type;
}

PlanEmployeeDto overviewPerson(qint64 id, const char *name)
{
    PlanEmployeeDto person;
    person.userId = id;
    person.displayName = QString::fromUtf8(name);
    return person;
}

Json person(qint64 id, const char *name)
{
    return {{"id", id}, {"displayName", name}};
}

} // namespace

// The plan id comes from the month, 503 for March and 504 for April; the same month of two years
// would share an id. Duties, staffing and writing turns are left for the caller to add.
MonthPlanDto::Fields overviewPlanFields(YearMonth month, PlanStatus status)
{
    MonthPlanDto::Fields f;
    f.id = 500 + month.month();
    f.stationId = kOverviewStation;
    f.stationName = u"Interne 3 – Kardiologie"_s;
    f.year = month.year();
    f.month = month.month();
    f.status = status;
    f.version = 1;
    f.employees = {overviewPerson(201, "Eva Berger"), overviewPerson(202, "Max Moser"), overviewPerson(203, "Lena Auer"),
                   overviewPerson(204, "Paul Gruber"), overviewPerson(205, "Sara Wolf")};
    // For the same codes these ids differ from sampleShiftTypes: F is 1 here and 2 there, S is 2
    // and 7, X is 5 and 6. Do not carry ids across.
    f.shiftTypes = {overviewType(1, "F", ShiftCategory::Day, "#CFE3F7", 10),
                    overviewType(2, "S", ShiftCategory::Day, "#FDE7C8", 20),
                    overviewType(3, "N", ShiftCategory::Night, "#2F4253", 30),
                    overviewType(4, "U", ShiftCategory::Absence, "#EDE7F8", 40),
                    overviewType(5, "X", ShiftCategory::Free, "#F1F3F5", 50)};
    return f;
}

// Finds the shift type by code, so plan must already hold its types. The id joins person and day,
// user 201 on the 10th giving 20110, and is unique only for one duty per person and day within a
// month.
AssignmentDto overviewDuty(qint64 userId, const QDate &date, const QString &code, const MonthPlanDto::Fields &plan)
{
    AssignmentDto duty;
    duty.id = userId * 100 + date.day();
    duty.userId = userId;
    duty.date = date;
    duty.custom = false;
    duty.code = code;
    // Only the comparison trims the code; duty.code keeps blanks as passed. An unmatched code
    // leaves shiftTypeId as constructed, and of two types with one code the later would win.
    for (const ShiftTypeDto &type : plan.shiftTypes) {
        if (type.code == code.trimmed())
            duty.shiftTypeId = type.id;
    }
    return duty;
}

WritingTurnDto overviewTurn(qint64 userId, const char *name, qint64 position, bool finished, std::optional<qint64> group)
{
    WritingTurnDto turn;
    turn.userId = userId;
    turn.displayName = QString::fromUtf8(name);
    turn.position = position;
    turn.skipped = finished;
    turn.group = group;
    return turn;
}

// Uses the id formula of overviewDuty, so one person with both kinds of duty on the same date gets
// two duties with the same id.
AssignmentDto overviewOwnTime(qint64 userId, const QDate &date, LocalTime start, LocalTime end)
{
    AssignmentDto duty;
    duty.id = userId * 100 + date.day();
    duty.userId = userId;
    duty.date = date;
    duty.custom = true;
    duty.startTime = start;
    duty.endTime = end;
    return duty;
}

StaffingStatusDto overviewStatus(std::optional<QString> code, qint64 required, qint64 actual, bool ok,
                                 std::optional<qint64> maximum)
{
    StaffingStatusDto status;
    // The label must be read from code before the next statement moves it away. The ok flag
    // further down is the caller's verdict and is not worked out from the numbers.
    status.label = code ? *code : u"Mittag"_s;
    status.shiftCode = std::move(code);
    status.required = required;
    status.actual = actual;
    status.ok = ok;
    status.maximum = maximum;
    return status;
}

// Builds a new ValidationDto from the old parts plus one more day. The day is appended without a
// search for its date, so a second call for one date adds a second entry and does not merge.
void addStaffing(MonthPlanDto::Fields &plan, const QDate &date, QList<StaffingStatusDto> statuses)
{
    QList<DaySummaryDto> days = plan.validation.daySummaries();
    days << DaySummaryDto{date, std::move(statuses)};
    plan.validation = ValidationDto(plan.validation.summary(), plan.validation.findings(),
                                    plan.validation.employeeSummaries(), days);
}

Json overviewPlanSummary(qint64 id, YearMonth month, const char *status, qint64 violations, qint64 warnings)
{
    return {{"id", id}, {"year", month.year()}, {"month", month.month()}, {"status", status},
            {"violations", violations}, {"warnings", warnings}};
}

void serveOverviewSamples(HttpTestServer &server)
{
    using Reply = HttpTestServer::Reply;
    const YearMonth march(2026, 3);
    const YearMonth april(2026, 4);
    MonthPlanDto::Fields m = overviewPlanFields(march);
    m.deadline = QDate(2026, 3, 8);
    const QDate today = kOverviewToday;
    // Three people hold F today, but 205 also gets a sick mark below. That leaves two, the actual
    // count in today's F status.
    m.assignments = {overviewDuty(201, today, u"F"_s, m), overviewDuty(202, today, u"F"_s, m),
                     overviewDuty(203, today, u"S"_s, m), overviewDuty(204, today, u"N"_s, m),
                     overviewDuty(205, today, u"F"_s, m)};
    m.sickDays = {SickDayMarkDto{205, today, 77}};
    // In each group a finished turn precedes the one in progress, and in group 2 user 205 still
    // waits. currentWriterUserIds repeats the first unfinished person of each group, 202 and 204,
    // and has to change along with these flags.
    m.writingOrder = {overviewTurn(201, "Eva Berger", 1, true, 1), overviewTurn(202, "Max Moser", 2, false, 1),
                      overviewTurn(203, "Lena Auer", 3, true, 2), overviewTurn(204, "Paul Gruber", 4, false, 2),
                      overviewTurn(205, "Sara Wolf", 5, false, 2)};
    m.currentWriterUserIds = QList<qint64>{202, 204};
    // Adds one day summary per date from 10 March; i = 21 is 31 March. The month check keeps April
    // days out of the March plan if kOverviewToday moves to a later day in March.
    for (int i = 0; i < 22; ++i) {
        const QDate day = today.addDays(i);
        if (day.month() != 3)
            break;
        QList<StaffingStatusDto> statuses{overviewStatus(u"F"_s, 2, 2, true), overviewStatus(u"N"_s, 1, 1, true)};
        // Today S is short, 1 of 2. Offsets 3 and 4 are 13 and 14 March with F short by one.
        // Offset 6 is 16 March, where two people on N exceed the maximum of 1, so it is not ok
        // although the required 1 is met. The indexes rely on F standing first and N second.
        if (i == 0)
            statuses = {overviewStatus(u"F"_s, 2, 2, true), overviewStatus(u"S"_s, 2, 1, false),
                        overviewStatus(u"N"_s, 1, 1, true, 1)};
        else if (i == 3 || i == 4)
            statuses[0] = overviewStatus(u"F"_s, 2, 1, false);
        else if (i == 6)
            statuses[1] = overviewStatus(u"N"_s, 1, 2, false, 1);
        addStaffing(m, day, statuses);
    }
    MonthPlanDto::Fields a = overviewPlanFields(april, PlanStatus::InReview);
    // The leading 1 and 3 reappear as violations and warnings in April's plan summary below;
    // change them together.
    a.validation = ValidationDto(ValidationSummaryDto{1, 3, 0, 0}, {}, {}, {});
    server.on("GET", u"/api/stations/7/plans"_s,
              Reply::json(Json::array({overviewPlanSummary(m.id, march, "WRITING", 0, 2),
                                       overviewPlanSummary(a.id, april, "IN_REVIEW", 1, 3)})));
    server.on("GET", u"/api/stations/7/plans/2026/3"_s, Reply::json(MonthPlanDto(m).toJson()));
    server.on("GET", u"/api/stations/7/plans/2026/4"_s, Reply::json(MonthPlanDto(a).toJson()));
    server.on("GET", u"/api/stations/7/rotation/preview"_s,
              Reply::json(Json::array({{{"year", 2026}, {"month", 5}, {"firstWriter", person(203, "Lena Auer")},
                                        {"groups", Json::array({{{"group", 1}, {"name", "DGKP"}, {"firstWriter", person(201, "Eva Berger")}},
                                                                {{"group", 2}, {"name", "PFA / PA"}, {"firstWriter", person(203, "Lena Auer")}}})}}})));
    // If first is given, last must be non-null too. The expiry is 23:00 local time, sent in UTC,
    // so 0 days still means later on kOverviewToday.
    const auto invite = [](qint64 id, const char *first, const char *last, const char *qualification, int days) {
        // Starting from an empty object makes an invitation without details send {} and not null.
        // The name comes before the qualification, because its assignment replaces the whole
        // object.
        Json prefill = Json::object();
        if (first)
            prefill = {{"firstName", first}, {"lastName", last}};
        if (qualification)
            prefill["qualification"] = qualification;
        return Json{{"id", id}, {"kind", "PERSONAL_INVITE"}, {"status", "ACTIVE"}, {"organizationId", 3},
                    {"stationId", 7}, {"prefill", prefill},
                    {"expiresAt", QDateTime(kOverviewToday.addDays(days), QTime(23, 0)).toUTC().toString(Qt::ISODate).toStdString()}};
    };
    server.on("GET", u"/api/organizations/3/login-codes"_s,
              Reply::json(Json::array({invite(1, "Julia", "Steiner", "DGKP", 12), invite(2, "Tobias", "Lang", "PFA", 1),
                                       invite(3, nullptr, nullptr, nullptr, 0), invite(4, "Nina", "Koller", nullptr, 20)})));
    // The optional keys vary on purpose of coverage: 201 has weeklyMinutes and qualification, 202
    // neither, 203 only the minutes.
    server.on("GET", u"/api/stations/7/members"_s,
              Reply::json(Json::array({{{"userId", 201}, {"displayName", "Eva Berger"}, {"role", "EMPLOYEE"},
                                        {"weeklyMinutes", 2400}, {"qualification", "DGKP"}},
                                       {{"userId", 202}, {"displayName", "Max Moser"}, {"role", "EMPLOYEE"}},
                                       {{"userId", 203}, {"displayName", "Lena Auer"}, {"role", "EMPLOYEE"},
                                        {"weeklyMinutes", 1200}}})));
}

} // namespace testing_support
