/*
 * Fills the test server with replies that give the administration overview something to decide on.
 * Small builders make sick days, sick reports, swap shifts and time-off requests with plausible
 * defaults; serveAdminOverviewReplies adjusts them and registers each list as JSON under its API
 * path. The dates count from one sample day, to which the app's clock is set first.
 */
#include "screenshot/admin_overview_replies.h"

#include "core/models/sick_models.h"
#include "core/models/swap_models.h"
#include "core/models/time_off_models.h"

#include "support/samples/admin_samples.h"
#include "support/samples/admin_todo_samples.h"
#include "support/app_fixture.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;
using admin_todo_samples::listJson;
using admin_todo_samples::person;

namespace {

const QDate kToday = kOverviewToday;

// One label serves as both the code and the label of the original duty, and the day stays in the
// state Marked.
SickDayDto openDay(qint64 id, const QDate &date, const QString &label)
{
    SickDayDto day;
    day.id = id;
    day.date = date;
    day.stationId = kOverviewStation;
    day.stationName = u"Interne 3 – Kardiologie"_s;
    day.state = SickDayState::Marked;
    day.originalCode = label;
    day.originalLabel = label;
    StaffingInfoDto staffing;
    // The staffing info is present but not ok, so the day appears as one that lacks staff.
    staffing.ok = false;
    day.staffing = staffing;
    return day;
}

// The report is created at 06:40 on its first day and, if acknowledged, confirmed at 07:05. The
// permission to acknowledge is the opposite of that flag.
SickReportDto report(qint64 id, const UserRef &who, const QDate &from, bool acknowledged, QList<SickDayDto> days)
{
    SickReportDto r;
    r.id = id;
    r.user = who;
    r.from = from;
    r.openEnded = true;
    r.status = SickReportStatus::Active;
    r.createdAt = QDateTime(from, QTime(6, 40));
    if (acknowledged)
        r.acknowledgedAt = QDateTime(from, QTime(7, 5));
    r.days = std::move(days);
    r.permissions.requestCover = true;
    r.permissions.acknowledge = !acknowledged;
    return r;
}

// Only "F" is told apart: it gets type 1 and 06:30 to 14:30. Any other code gets type 3 and 19:00
// to 07:00, an end before the start because the duty runs past midnight.
SwapShiftDto shift(const QString &code)
{
    SwapShiftDto s;
    s.shiftTypeId = code == u"F" ? 1 : 3;
    s.code = code;
    s.custom = false;
    s.startTime = code == u"F" ? LocalTime(6, 30) : LocalTime(19, 0);
    s.endTime = code == u"F" ? LocalTime(14, 30) : LocalTime(7, 0);
    return s;
}

// A full-day request of 462 minutes (7 h 42 min), made the day before kToday; callers overwrite
// what differs.
TimeOffRequestDto timeOff(qint64 id, qint64 stationId, const QString &stationName, const UserRef &who, const QDate &date)
{
    TimeOffRequestDto r;
    r.id = id;
    r.kind = TimeOffKind::FullDay;
    r.date = date;
    r.user = who;
    r.station = TimeOffStationRef{stationId, stationName};
    r.accountType.id = 1;
    r.accountType.code = u"NG"_s;
    r.accountType.label = u"NG"_s;
    r.minutes = 462;
    r.status = TimeOffStatus::Requested;
    r.createdAt = QDateTime(kToday.addDays(-1), QTime(15, 10));
    r.balanceBeforeMinutes = 4000;
    r.permissions.approve = true;
    r.permissions.reject = true;
    return r;
}

} // namespace

void serveAdminOverviewReplies(AppFixture &app)
{
    // At 09:00 this morning's entries, such as the swap's answer at 07:30, already lie in the
    // past.
    app.setNow(QDateTime(kToday, QTime(9, 0)));
    serveOverviewSamples(app.server());
    HttpTestServer &server = app.server();

    const QList<SickReportDto> reports{
        report(71, person(204, u"Paul Gruber"_s), kToday, false, {openDay(1, kToday.addDays(1), u"F"_s)}),
        report(72, person(205, u"Sara Wolf"_s), kToday.addDays(-2), true,
               {openDay(2, kToday, u"N"_s), openDay(3, kToday.addDays(2), u"N"_s), openDay(4, kToday.addDays(3), u"F"_s)}),
    };
    server.on("GET", u"/api/stations/7/sick-reports"_s, Reply::json(listJson(reports)));

    SwapRequestDto swap;
    swap.id = 81;
    swap.planId = 503;
    swap.stationId = kOverviewStation;
    swap.year = 2026;
    swap.month = 3;
    swap.status = SwapStatus::AwaitingApproval;
    swap.requester = person(201, u"Eva Berger"_s);
    swap.target = person(203, u"Lena Auer"_s);
    swap.items = {SwapItemDto{kToday.addDays(4), shift(u"F"_s), shift(u"N"_s)}};
    swap.requiresApproval = true;
    swap.createdAt = QDateTime(kToday.addDays(-1), QTime(18, 0));
    swap.respondedAt = QDateTime(kToday, QTime(7, 30));
    swap.permissions.approve = true;
    swap.permissions.reject = true;
    server.on("GET", u"/api/stations/7/swaps"_s, Reply::json(listJson(QList<SwapRequestDto>{swap})));

    TimeOffRequestDto early = timeOff(91, kOverviewStation, u"Interne 3 – Kardiologie"_s, person(202, u"Max Moser"_s),
                                      kToday.addDays(2));
    early.kind = TimeOffKind::EarlyEnd;
    early.newEnd = LocalTime(12, 0);
    early.minutes = 150;
    QList<TimeOffRequestDto> range;
    // Three single-day requests with ids 92 to 94, on days 16 to 18 after kToday, form one range
    // through their shared groupId.
    for (int i = 0; i < 3; ++i) {
        TimeOffRequestDto day = timeOff(92 + i, kOverviewStation, u"Interne 3 – Kardiologie"_s,
                                        person(203, u"Lena Auer"_s), kToday.addDays(16 + i));
        day.kind = TimeOffKind::Range;
        day.groupId = u"ng-lena-0326"_s;
        range.append(day);
    }
    server.on("GET", u"/api/stations/7/time-off-requests"_s, Reply::json(listJson(QList<TimeOffRequestDto>{early} + range)));
    TimeOffRequestDto other = timeOff(99, 9, u"Chirurgie 1"_s, person(301, u"Jonas Leitner"_s), kToday.addDays(6));
    other.balanceBeforeMinutes = 120;
    server.on("GET", u"/api/stations/9/time-off-requests"_s, Reply::json(listJson(QList<TimeOffRequestDto>{other})));
    // These counts are written by hand and must match the lists above: station 7 has the early end
    // plus three range days, so 4, station 9 has 1, together 5.
    server.on("GET", u"/api/me/time-off-approvals"_s,
              Reply::json({{"openTimeOffRequests", 5},
                           {"stations", Json::array({{{"stationId", 7}, {"stationName", "Interne 3 – Kardiologie"}, {"openTimeOffRequests", 4}},
                                                     {{"stationId", 9}, {"stationName", "Chirurgie 1"}, {"openTimeOffRequests", 1}}})}}));
}
