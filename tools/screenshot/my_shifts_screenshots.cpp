/*
 * Fakes the answer to GET /api/me/shifts for the pictures. serveMyShifts builds a fixed month of
 * shifts once, turns them into JSON and hands that list to a request handler, which filters it by
 * the asked dates on each call. Two local lambdas fill in the common fields; the special days
 * (sick, with colleagues, with a finding, with own times) are then changed one by one before they
 * join the list. The registration runs it in the Replies stage.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "core/models/common_enums.h"
#include "core/models/json_utils.h"
#include "core/models/me_models.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"

#include <algorithm>

using testing_support::AppFixture;

namespace {

// My shifts: the member's own entries of March 2025 at station 7, as
// GET /me/shifts answers them for the asked month.
void serveMyShifts(AppFixture &app)
{
    // Start and end are optional because a free day has neither. The name follows from the
    // category, not the code, so T and F both read Tagdienst.
    const auto shift = [](int day, const char *code, ShiftCategory category, std::optional<LocalTime> start,
                          std::optional<LocalTime> end, const char *color) {
        MyShiftDto s;
        s.planId = kRosterFixturePlanId;
        s.stationId = kRosterFixtureStation;
        s.stationName = QStringLiteral("Interne 3 – Kardiologie");
        s.date = QDate(2025, 3, day);
        s.custom = false;
        s.code = QString::fromLatin1(code);
        s.name = category == ShiftCategory::Night ? QStringLiteral("Nachtdienst")
                 : category == ShiftCategory::Free ? QStringLiteral("Frei")
                                                    : QStringLiteral("Tagdienst");
        s.category = category;
        s.color = QString::fromLatin1(color);
        s.start = start;
        s.end = end;
        s.workMinutes = start && end ? 660 : 0;
        s.planStatus = PlanStatus::Released;
        return s;
    };
    const auto colleague = [](qint64 id, const char *name, ColleagueRelation relation, int from, int until) {
        ColleagueDto c;
        c.userId = id;
        c.displayName = QString::fromUtf8(name);
        c.date = QDate(2025, 3, 10);
        c.start = LocalTime(from, 0);
        c.end = LocalTime(until, 0);
        // The overlap is the colleague's time cut to the 7 to 19 shift of 10 March: 10 to 22 gives
        // 10 to 19, while 7 to 13 stays as it is.
        c.overlapFrom = LocalTime(std::max(from, 7), 0);
        c.overlapUntil = LocalTime(std::min(until, 19), 0);
        c.relation = relation;
        return c;
    };
    QList<MyShiftDto> shifts;
    for (int day : {3, 4, 6})
        shifts << shift(day, "T", ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), "#1E7FE6");
    // Day 5 is left out of the loop above, so the sick shift does not appear beside a second one
    // for the same date.
    MyShiftDto sick = shift(5, "T", ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), "#1E7FE6");
    sick.sick = SickMarkDto{31};
    shifts << sick;
    shifts << shift(8, "X", ShiftCategory::Free, std::nullopt, std::nullopt, "#7C8FA3");
    MyShiftDto next = shift(10, "T", ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), "#1E7FE6");
    next.colleagues = {colleague(kRosterFixtureFirstUser + 1, "Lukas Berger", ColleagueRelation::SameShift, 7, 19),
                       colleague(kRosterFixtureFirstUser + 2, "Sophie Bauer", ColleagueRelation::Overlap, 10, 22),
                       colleague(kRosterFixtureFirstUser + 3, "Maria Steiner", ColleagueRelation::Overlap, 7, 13)};
    shifts << next;
    MyShiftDto night = shift(12, "ND", ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), "#2F4253");
    Finding rest;
    rest.ruleId = QStringLiteral("R03");
    rest.severity = Severity::Warning;
    rest.title = QStringLiteral("Ruhezeit unter 11 Stunden");
    night.findings = {rest};
    shifts << night;
    shifts << shift(13, "ND", ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), "#2F4253");
    for (int day : {17, 18, 24, 25, 27})
        shifts << shift(day, "F", ShiftCategory::Day, LocalTime(7, 0), LocalTime(13, 0), "#5AA9F0");
    MyShiftDto own = shift(20, "", ShiftCategory::Day, LocalTime(9, 0), LocalTime(15, 30), "");
    own.custom = true;
    // shift() has set a code, so it is removed here; the times stand in the name instead.
    own.code.reset();
    own.name = QStringLiteral("09:00–15:30");
    shifts << own;
    Json all = Json::array();
    for (const MyShiftDto &s : shifts)
        all.push_back(s.toJson());
    // Captures the list by value, since requests come after this function has returned. Both
    // limits are inclusive: from 2025-03-10 to 2025-03-16 leaves the shifts of the 10th, 12th and
    // 13th. A missing "to" parses as an invalid date, which sorts before real ones, so nothing is
    // returned.
    app.server().on("GET", QStringLiteral("/api/me/shifts"), [all](const HttpTestServer::Request &request) {
        const QDate from = QDate::fromString(request.queryValue(QStringLiteral("from")), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(QStringLiteral("to")), Qt::ISODate);
        Json list = Json::array();
        for (const Json &entry : all) {
            const QDate date = QDate::fromString(QString::fromStdString(entry["date"].get<std::string>()), Qt::ISODate);
            if (date >= from && date <= to)
                list.push_back(entry);
        }
        return HttpTestServer::Reply::json(list);
    });
}

} // namespace

void registerMyShiftsScreenshots(FeatureRegistry &registry)
{
    registry.add(QStringLiteral("my-shifts"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     serveMyShifts(run.app);
                     return true;
                 }});
}
