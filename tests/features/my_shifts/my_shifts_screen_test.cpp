// My shifts end to end through the router against the loopback server (the
// signed-in fixture), and its cards, calendar, week list and day actions.

#include "core/auth/accounts_controller.h"
#include "core/models/json_utils.h"
#include "core/models/plan_models.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "features/my_shifts/my_shifts_providers.h"
#include "features/my_shifts/my_shifts_screen.h"
#include "features/my_shifts/widgets/day_views.h"
#include "features/my_shifts/widgets/month_views.h"
#include "features/my_shifts/widgets/shift_cards.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QFloat16>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace my_shifts_screen_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// planJson numbers the people of the plan from this id, and the assignments and time-off markers
// below carry it, so they count as the user's own.
constexpr qint64 kMe = 4;
// Fixed as the app's clock by serve and handed directly to widgets that take the time. Past, next
// and running duties in all the expectations below are relative to it.
const QDateTime kNow(QDate(2025, 3, 7), QTime(10, 0));  // a Friday

// Station 7 is the station whose plans serve answers for. Other ids get a second name, for days
// with duties at two stations. workMinutes stays 480 whatever times are passed, so it cannot be
// used to check a duration.
MyShiftDto shiftOn(QDate date, std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 station = 7)
{
    MyShiftDto shift;
    shift.planId = 901;
    shift.stationId = station;
    shift.stationName = station == 7 ? u"Interne 3 – Kardiologie"_s : u"Chirurgie 1"_s;
    shift.date = date;
    shift.custom = false;
    shift.code = u"T"_s;
    shift.shiftTypeId = 1;
    shift.name = u"Tagdienst"_s;
    shift.category = ShiftCategory::Day;
    shift.color = u"#1E7FE6"_s;
    shift.start = start;
    shift.end = end;
    shift.workMinutes = 480;
    shift.planStatus = PlanStatus::Released;
    return shift;
}

// Every finding carries the same rule id, so the tests tell findings apart by severity and title.
// The calendar label test expects this id in its text.
Finding finding(Severity severity, const QString &title)
{
    Finding f;
    f.ruleId = u"R03"_s;
    f.severity = severity;
    f.title = title;
    return f;
}

// Keeps the order of the list, which lets monthRequest serve days out of order and check that the
// app sorts them.
Json shiftsJson(const QList<MyShiftDto> &shifts)
{
    Json list = Json::array();
    for (const MyShiftDto &shift : shifts)
        list.push_back(shift.toJson());
    return list;
}

// A plan of station 7 for March 2025 with the user in it and at most one entry of the user.
Json planJson(PlanStatus status, std::optional<AssignmentDto> mine = std::nullopt,
              std::optional<TimeOffMarkerDto> marker = std::nullopt)
{
    // Two people starting at kMe, with no filled cells, pool or staffing. The fixture supplies a
    // complete plan, so that just the parts a test cares about have to be replaced.
    const MonthPlanPtr plan = rosterFixturePlan(
        {.people = 2, .groups = 0, .filled = 0, .poolPeople = 0, .staffing = false, .status = status, .firstUser = kMe});
    Json json = plan->toJson();
    // The lists are overwritten and not appended to, so the plan holds no entry but the one the
    // caller passed.
    json["assignments"] = Json::array();
    if (mine)
        json["assignments"].push_back(mine->toJson());
    json["timeOffRequests"] = Json::array();
    if (marker)
        json["timeOffRequests"].push_back(marker->toJson());
    // Sick marks reach these tests through the shifts, so the plan itself reports none.
    json["sickDays"] = Json::array();
    return json;
}

// The summaries list which months have a plan at all. Ids follow the month, 902 for February and
// 906 for June, so they stay distinct within a list.
Json plansJson(const QList<int> &months)
{
    Json list = Json::array();
    for (int month : months) {
        PlanSummaryDto summary;
        summary.id = 900 + month;
        summary.year = 2025;
        summary.month = month;
        summary.status = PlanStatus::Released;
        list.push_back(summary.toJson());
    }
    return list;
}

// Counts what the server has received up to now. The path is compared without its query, so
// requests for different months of /api/me/shifts add up.
int countRequests(HttpTestServer &server, const QString &path)
{
    int count = 0;
    for (const HttpTestServer::Request &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

} // namespace

// Provider, day action and screen tests each start from their own AppFixture, so no state passes
// between them. Card, calendar and week list tests build the widgets directly from their input and
// need no server.
class MyShiftsScreenTest final : public QObject {
    Q_OBJECT

private slots:
    // Providers
    void monthRequest();
    void summaryWithoutPlan();
    void accountSwitchResets();
    // Cards, calendar and week list
    void cardMarks_data();
    void cardMarks();
    void sickCard();
    void nextShiftProgress();
    void calendarLabels_data();
    void calendarLabels();
    void calendarIsOneTabStop_data();
    void calendarIsOneTabStop();
    void nowLine_data();
    void nowLine();
    // Day actions
    void dayActions_data();
    void dayActions();
    void ownCellOpensWhatTheGridWould_data();
    void ownCellOpensWhatTheGridWould();
    // The screen through the router
    void dateQuery_data();
    void dateQuery();
    void dayRouteOfNoDay();
    void wideDefaultDay();
    void narrowScrollsOnce();
    void failedLoadRetries();

private:
    // Signed in, the clock at kNow, the shifts of March and April served.
    void serve(AppFixture &app, const QList<MyShiftDto> &shifts, const FixtureUser &user = {});
};

// Has to run before app.start, so that the first requests already find the session, the clock and
// the answers. A test that needs another answer calls on() again for the same path afterwards.
void MyShiftsScreenTest::serve(AppFixture &app, const QList<MyShiftDto> &shifts, const FixtureUser &user)
{
    app.signIn(user);
    app.setNow(kNow);
    const Json all = shiftsJson(shifts);
    // The list is captured by value because the handler runs long after serve has returned.
    app.server().on("GET", u"/api/me/shifts"_s, [all](const HttpTestServer::Request &request) {
        const QDate from = QDate::fromString(request.queryValue(u"from"_s), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(u"to"_s), Qt::ISODate);
        Json list = Json::array();
        for (const Json &shift : all) {
            const QDate date = QDate::fromString(QString::fromStdString(shift["date"].get<std::string>()), Qt::ISODate);
            // Both ends of the range are included, so a request from 1 to 31 March also returns
            // duties on those two days.
            if (date >= from && date <= to)
                list.push_back(shift);
        }
        return Reply::json(list);
    });
    // The plan list names March alone, which matches the one month plan served below.
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(plansJson({3})));
    app.server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(planJson(PlanStatus::Released)));
}

void MyShiftsScreenTest::monthRequest()
{
    AppFixture app;
    serve(app, {shiftOn(QDate(2025, 3, 10), LocalTime(7, 0), LocalTime(15, 0))});
    QVERIFY(app.start(u"/my-shifts"_s));
    QVERIFY(app.waitForScreen(u"my-shifts-calendar"_s));
    // Other requests for shifts may follow, so the matching ones are collected and the first is
    // checked: it must cover the displayed month from its first to its last day.
    QList<HttpTestServer::Request> asked;
    for (const HttpTestServer::Request &request : app.server().requests()) {
        if (request.path == u"/api/me/shifts"_s)
            asked << request;
    }
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().queryValue(u"from"_s), u"2025-03-01"_s);
    QCOMPARE(asked.first().queryValue(u"to"_s), u"2025-03-31"_s);
    // Earliest day first, whatever the server's order.
    app.server().on("GET", u"/api/me/shifts"_s,
                    Reply::json(shiftsJson({shiftOn(QDate(2025, 4, 9), LocalTime(7, 0), LocalTime(15, 0)),
                                            shiftOn(QDate(2025, 4, 2), LocalTime(7, 0), LocalTime(15, 0))})));
    // hold keeps the returned subscription in scope to the end of the test, beyond the reads
    // below. The callback is empty because the value is polled with read.
    const auto hold = app.scope().listen(myShiftsProvider(YearMonth(2025, 4)), [](const auto &) {});
    QVERIFY(waitUntil([&] { return app.scope().read(myShiftsProvider(YearMonth(2025, 4))).hasData(); }));
    const QList<MyShiftDto> april = app.scope().read(myShiftsProvider(YearMonth(2025, 4))).value();
    QCOMPARE(april.size(), 2);
    // 9 April was served first, so finding 2 April in front shows that the provider sorts.
    QCOMPARE(april.first().date, QDate(2025, 4, 2));
}

// Covers a month that is missing from the station's plan list and one that is in it. For the first
// the app must settle on "no summary" without asking for a plan that does not exist.
void MyShiftsScreenTest::summaryWithoutPlan()
{
    AppFixture app;
    serve(app, {});
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(plansJson({2, 6})));
    // A page that loads no plan of its own.
    QVERIFY(app.start(u"/settings"_s));
    // May: the list has February and June only.
    const YearMonth may(2025, 5);
    const auto hold = app.scope().listen(myMonthSummaryProvider(may), [](const auto &) {});
    QVERIFY(waitUntil([&] { return app.scope().read(myMonthSummaryProvider(may)).hasData(); }));
    // The provider has data, and that data is an empty optional: a month without a plan is a
    // normal result and neither an error nor endless loading.
    QCOMPARE(app.scope().read(myMonthSummaryProvider(may)).value(), std::optional<MyMonthSummary>());
    // Shows that the plan list was really consulted. Without this check the zero below could also
    // mean that nothing had been requested at all.
    QVERIFY(countRequests(app.server(), u"/api/stations/7/plans"_s) > 0);
    QCOMPARE(countRequests(app.server(), u"/api/stations/7/plans/2025/5"_s), 0);
    // June is planned (and no neighbour of the roster's March): its days arrive, holidays included.
    Json june = planJson(PlanStatus::Released);
    // The fixture's plan is for March, so year, month and days all have to be replaced to make a
    // consistent June with 30 days.
    june["year"] = 2025;
    june["month"] = 6;
    Json days = Json::array();
    for (int d = 1; d <= 30; ++d) {
        CalendarDayDto day;
        day.date = QDate(2025, 6, d);
        day.weekday = day.date.dayOfWeek();
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so 6 and 7 are the weekend. 9 June
        // 2025 gives 1, a Monday, as its holiday requires.
        day.weekend = day.weekday >= 6;
        if (d == 9)
            day.holiday = u"Pfingstmontag"_s;
        days.push_back(day.toJson());
    }
    june["days"] = days;
    app.server().on("GET", u"/api/stations/7/plans/2025/6"_s, Reply::json(june));
    const auto holdJune = app.scope().listen(myMonthSummaryProvider(YearMonth(2025, 6)), [](const auto &) {});
    // Waits for the end of loading and not for data, so a failed load stops the wait at once and
    // its message can be reported below instead of a bare timeout.
    QVERIFY(waitUntil([&] { return !app.scope().read(myMonthSummaryProvider(YearMonth(2025, 6))).isLoading(); }));
    if (const auto state = app.scope().read(myMonthSummaryProvider(YearMonth(2025, 6))); state.hasError()) {
        try {
            // The state holds the error as an exception pointer. Rethrowing it is the way to get
            // at its text for the failure message.
            std::rethrow_exception(state.error());
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
    }
    const auto summary = app.scope().read(myMonthSummaryProvider(YearMonth(2025, 6))).value();
    QVERIFY(summary);
    QCOMPARE(summary->days.size(), 30);
    // Index 8 is the ninth day, the one given the holiday above.
    QCOMPARE(summary->days[8].holiday, std::optional<QString>(u"Pfingstmontag"_s));
}

// The displayed month, the chosen day and the open tab belong to the account. They must survive a
// reload of the data but return to their defaults when another account becomes active.
void MyShiftsScreenTest::accountSwitchResets()
{
    AppFixture app;
    serve(app, {});
    // A second account on the same server, with a session of its own.
    StoredAccount other = app.signedInAccount();
    // Only the id differs from the copied account, so the switch cannot be explained by another
    // server.
    other.id = u"5b0e8d4e-0000-4000-8000-000000000002"_s;
    StoredAccounts accounts;
    accounts.accounts = {app.signedInAccount(), other};
    accounts.activeId = app.signedInAccount().id;
    // Stored before the start, with the first account active, so the app comes up knowing both
    // accounts and the later switch is a real change.
    app.storeAccounts(accounts);
    QVERIFY(app.start(u"/my-shifts"_s));
    ProviderScope &scope = app.scope();
    // Month, day and tab are all moved away from their defaults. Otherwise a reset could not be
    // told from values that had not changed.
    scope.controller(myShiftsMonthProvider).set(YearMonth(2025, 6));
    (void)scope.controller(myShiftsSelectedDayProvider).select(std::optional<QDate>(QDate(2025, 6, 3)));
    scope.controller(myShiftsTabProvider).set(MyShiftsTab::Swaps);
    // Only the account changes: the same values stay.
    scope.invalidate(myShiftsProvider(YearMonth(2025, 6)));
    QCOMPARE(scope.read(myShiftsTabProvider), MyShiftsTab::Swaps);
    QCOMPARE(scope.read(myShiftsSelectedDayProvider), std::optional<QDate>(QDate(2025, 6, 3)));

    // The result is kept until the end of the test while the switch completes. The active account
    // id is what tells that it has happened, and the values are read after that.
    auto switching = scope.controller(accountsControllerProvider).activateLoaded(other.id);
    QVERIFY(waitUntil([&] { return scope.read(activeAccountIdProvider) == std::optional<QString>(other.id); }));
    // The default month comes from the clock: kNow lies in March 2025.
    QCOMPARE(YearMonth(scope.read(myShiftsMonthProvider)), YearMonth(2025, 3));
    QCOMPARE(scope.read(myShiftsSelectedDayProvider), std::optional<QDate>());
    QCOMPARE(scope.read(myShiftsTabProvider), MyShiftsTab::Shifts);
}

// An info finding alone does not mark a card. Otherwise the title is that of the most severe
// finding, with the rest counted: "Unclear" comes first in the list, yet the violation gives the
// title and "(+1)" stands for the other. A past card is not marked even with a violation.
void MyShiftsScreenTest::cardMarks_data()
{
    QTest::addColumn<QList<Finding>>("findings");
    QTest::addColumn<bool>("past");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("title");
    QTest::newRow("info alone") << QList<Finding>{finding(Severity::Info, u"Hinweis"_s)} << false << false << QString();
    QTest::newRow("two warnings") << QList<Finding>{finding(Severity::Warning, u"Ruhezeit"_s),
                                                    finding(Severity::Warning, u"Wochenstunden"_s)}
                                  << false << true << u"Ruhezeit (+1)"_s;
    QTest::newRow("worst first") << QList<Finding>{finding(Severity::Unclear, u"Offen"_s),
                                                   finding(Severity::Violation, u"Höchstarbeitszeit"_s)}
                                 << false << true << u"Höchstarbeitszeit (+1)"_s;
    QTest::newRow("past with a violation") << QList<Finding>{finding(Severity::Violation, u"Höchstarbeitszeit"_s)}
                                           << true << false << QString();
}

void MyShiftsScreenTest::cardMarks()
{
    QFETCH(QList<Finding>, findings);
    QFETCH(bool, past);
    QFETCH(bool, marked);
    QFETCH(QString, title);
    MyShiftDto shift = shiftOn(QDate(2025, 3, 7), LocalTime(7, 0), LocalTime(15, 0));
    shift.findings = findings;
    ColleagueDto colleague;
    colleague.userId = 9;
    colleague.displayName = u"Ben Maier"_s;
    // One colleague is needed for every row. Without one, the missing colleagues on a past card
    // would prove nothing.
    shift.colleagues = {colleague};
    // The card is told whether it is past and does not work it out from a clock, which lets the
    // same date serve both cases.
    MyShiftCard card(shift, {.isPast = past}, {});
    QCOMPARE(card.mark().has_value(), marked);
    // The mark also shows in the outline, which is twice as wide as on an unmarked card.
    QCOMPARE(card.borderWidth(), marked ? 2.0 : 1.0);
    auto *row = findWidget(&card, u"my-shift-finding"_s);
    QCOMPARE(row != nullptr, marked);
    if (row)
        QCOMPARE(findWidget(row, u"my-shift-finding-title"_s)->accessibleName(), title);
    // A past card shows neither colleagues nor findings.
    QCOMPARE(findWidget(&card, u"my-shift-colleagues"_s) != nullptr, !past);
    QCOMPARE(findWidget(&card, u"my-shift-past"_s) != nullptr, past);
    // The name is built from date and station id, so two duties on one day at different stations
    // can be told apart. The week list test looks up a card by this name.
    QCOMPARE(card.objectName(), u"my-shift-2025-03-07-7"_s);
}

// A sick duty loses its usual headline and shows the sick notice in its place. The square keeps
// the shift code and adds the sick state both as a badge and in its accessible name.
void MyShiftsScreenTest::sickCard()
{
    MyShiftDto shift = shiftOn(QDate(2025, 3, 7), LocalTime(7, 0), LocalTime(15, 0));
    shift.sick = SickMarkDto{12};
    MyShiftCard card(shift, {}, {});
    QVERIFY(findWidget(&card, u"my-shift-sick"_s));
    QVERIFY(!findWidget(&card, u"my-shift-headline"_s));
    auto *square = card.findChild<ShiftSquare *>();
    QVERIFY(square);
    QCOMPARE(square->accessibleName(), u"Dienst T · krank gemeldet"_s);
    QVERIFY(findWidget(square, u"sick-corner-badge"_s));

    // A free day shows a dash instead of its code, and an additional duty adds a plus sign. The
    // accessible name still speaks the code, since the dash alone would say little to a screen
    // reader.
    MyShiftDto free = shiftOn(QDate(2025, 3, 8), std::nullopt, std::nullopt);
    free.category = ShiftCategory::Free;
    free.code = u"x"_s;
    free.additional = true;
    ShiftSquare freeSquare(free, 38);
    QCOMPARE(freeSquare.text(), u"–+"_s);
    QCOMPARE(freeSquare.accessibleName(), u"Dienst x (Zusatzdienst)"_s);
}

// Progress is the elapsed share of the duty: at 10:00 in 08:00–16:00, 2 of 8 hours are over, which
// gives 0.25 and leaves 6:00 h.
void MyShiftsScreenTest::nextShiftProgress()
{
    const MyShiftDto shift = shiftOn(QDate(2025, 3, 7), LocalTime(8, 0), LocalTime(16, 0));
    MyNextShiftCard running(shift, u"Jetzt im Dienst · heute"_s, kNow, {});
    QVERIFY(running.isRunning());
    QVERIFY(running.progress());
    QCOMPARE(*running.progress(), 0.25);
    QCOMPARE(findWidget<QLabel>(&running, u"my-next-shift-left"_s)->text(), u"noch 6:00 h"_s);
    QVERIFY(findWidget(&running, u"my-next-shift-running"_s));

    // Tomorrow's duty has not begun, so there is no progress value, no bar and no remaining time.
    // An empty optional keeps this apart from a duty that has just started at 0.
    MyNextShiftCard coming(shiftOn(QDate(2025, 3, 8), LocalTime(8, 0), LocalTime(16, 0)), u"Nächster Dienst · morgen"_s,
                           kNow, {});
    QVERIFY(!coming.progress());
    QVERIFY(!findWidget(&coming, u"my-next-shift-left"_s));
    QVERIFY(!findWidget(&coming, u"my-next-shift-progress"_s));
    QVERIFY(findWidget(&coming, u"my-next-shift-band"_s));
}

// The label is what a screen reader hears, in a fixed order: date, today, then neighbouring month
// or holiday, duty and finding. A day without a duty says "frei", except in the neighbouring
// month. The circle is drawn for today only inside the displayed month.
void MyShiftsScreenTest::calendarLabels_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("todayCircle");
    QTest::newRow("neighbour day that is today") << QDate(2025, 2, 28) << QDate(2025, 2, 28)
                                                 << u"Fr, 28.02.2025 · heute · Nachbarmonat"_s << false;
    QTest::newRow("holiday on a Wednesday") << QDate(2025, 3, 19) << QDate(2025, 3, 7)
                                            << u"Mi, 19.03.2025 · Josefitag · Tagdienst T · Warnung R03"_s << false;
    QTest::newRow("today in the month, free") << QDate(2025, 3, 7) << QDate(2025, 3, 7)
                                              << u"Fr, 07.03.2025 · heute · frei"_s << true;
}

void MyShiftsScreenTest::calendarLabels()
{
    QFETCH(QDate, date);
    QFETCH(QDate, today);
    QFETCH(QString, label);
    QFETCH(bool, todayCircle);
    // This is a duty on the holiday, not the holiday itself, which comes from the map below.
    // Together they test that the label names both.
    MyShiftDto holiday = shiftOn(QDate(2025, 3, 19), LocalTime(7, 0), LocalTime(15, 0));
    holiday.findings = {finding(Severity::Warning, u"Ruhezeit"_s)};
    MyShiftsMonthCalendarInput input;
    input.month = YearMonth(2025, 3);
    input.shifts = {holiday};
    input.today = today;
    // 3 March is not a day of any row, so the selection does not influence the labels compared.
    input.selected = QDate(2025, 3, 3);
    // Holidays are keyed by the date as ISO text, the same form that ends the object name of a day
    // cell.
    input.holidays = {{u"2025-03-19"_s, u"Josefitag"_s}};
    MyShiftsMonthCalendar calendar(input);
    QWidget *cell = findWidget(&calendar, u"calendar-day-"_s + dateToJson(date));
    QVERIFY(cell);
    QCOMPARE(cell->accessibleName(), label);
    QCOMPARE(findWidget(cell, u"calendar-today"_s) != nullptr, todayCircle);
}

// Left and Right move by a day, Up and Down by a week: from 3 March, Right gives the 4th and Down
// the 11th. Tab lands on the selected day, or on today when nothing is selected.
void MyShiftsScreenTest::calendarIsOneTabStop_data()
{
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QDate>("stop");  // the day Tab reaches
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QDate>("reached");
    QTest::newRow("selected day, Right and Down")
        << QDate(2025, 3, 3) << QDate(2025, 3, 3) << QList<int>{Qt::Key_Right, Qt::Key_Down} << QDate(2025, 3, 11);
    // Up from 6 March would leave the month: the key does nothing there.
    QTest::newRow("today without a selection, Left and Up")
        << QDate() << QDate(2025, 3, 7) << QList<int>{Qt::Key_Left, Qt::Key_Up} << QDate(2025, 3, 6);
    // Left would lead to 28 February and Up to 22 February. Both lie outside the month, so the
    // focus stays where it is.
    QTest::newRow("the month's edge holds") << QDate(2025, 3, 1) << QDate(2025, 3, 1)
                                            << QList<int>{Qt::Key_Left, Qt::Key_Up} << QDate(2025, 3, 1);
    // End goes to the last day of the month, the 31st, and not to the end of the week, which would
    // be the 16th.
    QTest::newRow("Home and End") << QDate(2025, 3, 12) << QDate(2025, 3, 12) << QList<int>{Qt::Key_End}
                                  << QDate(2025, 3, 31);
}

// Written for a bug: each of the month's days was a Tab stop of its own.
void MyShiftsScreenTest::calendarIsOneTabStop()
{
    QFETCH(QDate, selected);
    QFETCH(QDate, stop);
    QFETCH(QList<int>, keys);
    QFETCH(QDate, reached);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // The buttons before and after the calendar give Tab a place to come from and a place to go,
    // so the number of stops in between can be checked.
    auto *before = new QPushButton(u"Vorheriger Monat"_s);
    column->addWidget(before);
    QList<QDate> taps;
    MyShiftsMonthCalendarInput input;
    input.month = YearMonth(2025, 3);
    input.today = QDate(2025, 3, 7);
    input.selected = selected;
    input.onSelect = [&taps](QDate day) { taps << day; };
    // Created without a parent; adding it to the layout makes the window its parent, which deletes
    // it at the end of the test.
    auto *calendar = new MyShiftsMonthCalendar(input);
    column->addWidget(calendar);
    auto *after = new QPushButton(u"Danach"_s);
    column->addWidget(after);
    window.show();
    // Keyboard focus needs an active window. Without this wait focusWidget() could still be null
    // and the key presses would have no target.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"calendar-day-"_s + dateToJson(stop));
    // Each key moves the focus, so the next one must go to the widget that has it now and not to
    // the cell the loop began with.
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QWidget *focused = QApplication::focusWidget();
    QCOMPARE(focused->objectName(), u"calendar-day-"_s + dateToJson(reached));
    // Moving chooses nothing; Space does.
    QVERIFY(taps.isEmpty());
    QTest::keyClick(focused, Qt::Key_Space);
    // Exactly one entry: Space chose the day, and the moves before it added nothing.
    QCOMPARE(taps, QList<QDate>{reached});
    // One Tab leaves the calendar, Shift+Tab comes back to the day last visited.
    QTest::keyClick(focused, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    // Compares the widget itself and not just its name, so the cell must not have been rebuilt
    // when the day was chosen.
    QCOMPARE(QApplication::focusWidget(), focused);
}

// The line marks the present between what lies behind and the highlighted duty. It appears if a
// card or a sick row stands above that duty, and is left out if the duty would be the first entry.
void MyShiftsScreenTest::nowLine_data()
{
    QTest::addColumn<QList<MyShiftDto>>("shifts");
    QTest::addColumn<QList<QString>>("sickDays");
    QTest::addColumn<bool>("line");
    const MyShiftDto next = shiftOn(QDate(2025, 3, 10), LocalTime(7, 0), LocalTime(15, 0));
    const MyShiftDto earlier = shiftOn(QDate(2025, 3, 3), LocalTime(7, 0), LocalTime(15, 0));
    QTest::newRow("highlighted first") << QList<MyShiftDto>{next} << QList<QString>{} << false;
    QTest::newRow("after a card of an earlier week") << QList<MyShiftDto>{earlier, next} << QList<QString>{} << true;
    QTest::newRow("after a sick row") << QList<MyShiftDto>{next} << QList<QString>{u"2025-03-04"_s} << true;
}

void MyShiftsScreenTest::nowLine()
{
    QFETCH(QList<MyShiftDto>, shifts);
    QFETCH(QList<QString>, sickDays);
    QFETCH(bool, line);
    MyShiftsWeekListInput input;
    input.month = YearMonth(2025, 3);
    input.shifts = shifts;
    input.today = kNow.date();
    input.now = kNow;
    // In every row the last shift is the one on 10 March, so the highlighted duty is the same and
    // just what stands before it varies.
    input.highlighted = shifts.last();
    auto *block = new QWidget;
    block->setObjectName(u"highlight-block"_s);
    input.highlightBlock = block;
    input.sickDays = QSet<QString>(sickDays.begin(), sickDays.end());
    MyShiftsWeekList list(input);
    QCOMPARE(findWidget(&list, u"my-shifts-now-line"_s) != nullptr, line);
    QVERIFY(findWidget(&list, u"highlight-block"_s));
    // The block stands in for the highlighted shift's card.
    QVERIFY(!findWidget(&list, u"my-shift-2025-03-10-7"_s));
    // A sick day without a shift still gets a row of its own, worded as free with the sick note
    // added.
    for (const QString &day : sickDays) {
        auto *row = findWidget<MyFreeDayRow>(&list, u"my-free-day-"_s + day);
        QVERIFY(row);
        QCOMPARE(row->text(), u"Frei · krank gemeldet"_s);
    }
    // Weeks without anything to show are left out.
    QVERIFY(!findWidget(&list, u"week-9"_s));
}

// Lists the cards in the order they are shown, because cardKeys() is compared as a whole list.
// "Today" is kNow, Friday 7 March, so 8 March is tomorrow and 5 March is past.
void MyShiftsScreenTest::dayActions_data()
{
    QTest::addColumn<OrgRole>("role");
    QTest::addColumn<bool>("withStation");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QList<MyShiftDto>>("shifts");
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("timeOffSubtitle");

    const QDate monday(2025, 3, 10);
    const QDate tomorrow(2025, 3, 8);
    MyShiftDto duty = shiftOn(tomorrow, LocalTime(7, 0), LocalTime(19, 0));
    MyShiftDto closedDuty = duty;
    closedDuty.planStatus = PlanStatus::Closed;
    MyShiftDto pastDuty = shiftOn(QDate(2025, 3, 5), LocalTime(7, 0), LocalTime(19, 0));
    MyShiftDto sickDuty = duty;
    sickDuty.sick = SickMarkDto{5};
    // The full set for a coming duty in a released plan. The rows below take cards away from it or
    // add to it.
    const QStringList timeOffCards{u"my-shift-swap"_s, u"my-shift-time-off"_s, u"my-shift-vacation"_s};

    QTest::newRow("no shift, no station") << OrgRole::Member << false << monday << QList<MyShiftDto>{}
                                          << PlanStatus::Released << false << QStringList{} << QString();
    // With no duty there is nothing to swap or to leave early, so an entry card takes the place of
    // the swap and the time-off card offers the whole day alone.
    QTest::newRow("no shift, with a station")
        << OrgRole::Member << true << monday << QList<MyShiftDto>{} << PlanStatus::Released << false
        << QStringList{u"my-shift-enter"_s, u"my-shift-time-off"_s, u"my-shift-vacation"_s}
        << u"Ganzer Tag aus dem NG-Konto"_s;
    QTest::newRow("timed duty tomorrow, released") << OrgRole::Member << true << tomorrow << QList<MyShiftDto>{duty}
                                                   << PlanStatus::Released << false << timeOffCards
                                                   << u"Früher gehen oder ganzer Tag"_s;
    // A closed plan removes the swap but leaves the requests for time off and vacation.
    QTest::newRow("the same in a closed plan")
        << OrgRole::Member << true << tomorrow << QList<MyShiftDto>{closedDuty} << PlanStatus::Closed << false
        << QStringList{u"my-shift-time-off"_s, u"my-shift-vacation"_s} << u"Früher gehen oder ganzer Tag"_s;
    QTest::newRow("past day") << OrgRole::Member << true << pastDuty.date << QList<MyShiftDto>{pastDuty}
                              << PlanStatus::Released << false << QStringList{} << QString();
    // A time-off marker already on the day removes both request cards, while the swap of the duty
    // remains. The sick day below behaves the same way.
    QTest::newRow("a day with a marker") << OrgRole::Member << true << tomorrow << QList<MyShiftDto>{duty}
                                         << PlanStatus::Released << true << QStringList{u"my-shift-swap"_s}
                                         << QString();
    QTest::newRow("a sick day") << OrgRole::Member << true << tomorrow << QList<MyShiftDto>{sickDuty}
                                << PlanStatus::Released << false << QStringList{u"my-shift-swap"_s} << QString();
    // The history card is added at the end for the administrator role, and the member's cards stay
    // unchanged before it.
    QTest::newRow("history for administrators")
        << OrgRole::OrgAdmin << true << tomorrow << QList<MyShiftDto>{duty} << PlanStatus::Released << false
        << (timeOffCards + QStringList{u"my-shift-history"_s}) << u"Früher gehen oder ganzer Tag"_s;
    // The second duty belongs to station 8. The actions must follow the first shift's station, and
    // the test checks at the end that no plan of station 8 was requested.
    QTest::newRow("two stations: the first one's plan")
        << OrgRole::Member << true << tomorrow << QList<MyShiftDto>{duty, shiftOn(tomorrow, LocalTime(20, 0),
                                                                                   LocalTime(23, 0), 8)}
        << PlanStatus::Released << false << timeOffCards << u"Früher gehen oder ganzer Tag"_s;
}

void MyShiftsScreenTest::dayActions()
{
    QFETCH(OrgRole, role);
    QFETCH(bool, withStation);
    QFETCH(QDate, date);
    QFETCH(QList<MyShiftDto>, shifts);
    QFETCH(PlanStatus, status);
    QFETCH(bool, marker);
    QFETCH(QStringList, cards);
    QFETCH(QString, timeOffSubtitle);

    AppFixture app;
    FixtureUser user;
    user.id = kMe;
    user.role = role;
    // Without a station no plan is expected to load, and the wait below takes this into account.
    if (!withStation)
        user.stations.clear();
    serve(app, shifts, user);
    std::optional<AssignmentDto> mine;
    // The plan gets an assignment matching the first shift, so the plan and the list of shifts
    // agree about the day. An empty list leaves the plan without one.
    if (!shifts.isEmpty() && shifts.first().start) {
        AssignmentDto a;
        a.userId = kMe;
        a.date = date;
        a.shiftTypeId = 1;
        a.code = u"T"_s;
        a.custom = false;
        a.startTime = shifts.first().start;
        a.endTime = shifts.first().end;
        a.workMinutes = 660;
        mine = a;
    }
    std::optional<TimeOffMarkerDto> timeOff;
    if (marker) {
        TimeOffMarkerDto m;
        m.requestId = 3;
        m.userId = kMe;
        m.date = date;
        m.status = TimeOffStatus::Requested;
        timeOff = m;
    }
    // Replaces the plan set by serve, and has to do so before the start, or the first load would
    // bring the default plan.
    app.server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(planJson(status, mine, timeOff)));
    QVERIFY(app.start(u"/plan"_s));
    auto *actions = new MyShiftDayActions(app.scope(), date, shifts, false, app.window());
    // Matching cards are not enough where a station exists: the plan must have been asked for as
    // well. Otherwise a row that expects no cards could pass before anything had loaded.
    const auto settled = [&] {
        const bool planAsked = countRequests(app.server(), u"/api/stations/7/plans/2025/3"_s) > 0;
        return (!withStation || planAsked) && actions->cardKeys() == cards;
    };
    QVERIFY2(waitUntil(settled), qPrintable(actions->cardKeys().join(u", "_s)));
    // Whatever arrives later changes nothing.
    QVERIFY(app.settle());
    // Checked a second time after the app has come to rest, since a late answer could still add or
    // remove a card.
    QCOMPARE(actions->cardKeys(), cards);
    if (!timeOffSubtitle.isEmpty())
        QCOMPARE(findWidget<MyShiftRequestCard>(actions, u"my-shift-time-off"_s)->subtitle(), timeOffSubtitle);
    QCOMPARE(countRequests(app.server(), u"/api/stations/8/plans/2025/3"_s), 0);
    // Deleted while the app and the scope it was built with still exist.
    delete actions;
}

void MyShiftsScreenTest::ownCellOpensWhatTheGridWould_data()
{
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("notOpened");
    // Written for a bug: a member was given the editor on a released plan, and saving was refused.
    QTest::newRow("released: read-only card") << PlanStatus::Released << u"cell-card"_s << u"cell-editor"_s;
    QTest::newRow("writing: editor") << PlanStatus::Writing << u"cell-editor"_s << u"cell-card"_s;
}

// Opens the user's own day from the link, presses edit and checks which of the two views appears.
// The shift itself says Released in both rows, so the editor in the second row can come only from
// the status of the plan.
void MyShiftsScreenTest::ownCellOpensWhatTheGridWould()
{
    QFETCH(PlanStatus, status);
    QFETCH(QString, opened);
    QFETCH(QString, notOpened);
    AppFixture app;
    const QDate day(2025, 3, 12);
    serve(app, {shiftOn(day, LocalTime(7, 0), LocalTime(15, 0))});
    AssignmentDto mine;
    mine.userId = kMe;
    mine.date = day;
    mine.shiftTypeId = 1;
    mine.code = u"T"_s;
    mine.startTime = LocalTime(7, 0);
    mine.endTime = LocalTime(15, 0);
    app.server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(planJson(status, mine)));
    QVERIFY(app.start(u"/my-shifts?date=2025-03-12"_s));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-12"_s));
    QVERIFY(click(app.waitForScreen(u"my-shift-edit"_s)));
    QVERIFY(app.waitForScreen(opened));
    // The unwanted view could also open a moment later, so its absence is checked after everything
    // has settled.
    QVERIFY(app.settle());
    QVERIFY(!findWidget(app.window(), notOpened));
}

// The same link leads to different places: a wide window shows the day beside the calendar, a
// narrow one opens it as a page of its own.
void MyShiftsScreenTest::dateQuery_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dayPage");
    QTest::newRow("wide") << QSize(1280, 820) << false;
    QTest::newRow("narrow") << QSize(400, 700) << true;
}

void MyShiftsScreenTest::dateQuery()
{
    QFETCH(QSize, size);
    QFETCH(bool, dayPage);
    AppFixture app;
    serve(app, {shiftOn(QDate(2025, 3, 7), LocalTime(7, 0), LocalTime(15, 0))});
    QVERIFY(app.start(u"/plan"_s, size));
    // January is set first, so that March afterwards must come from the date in the link and not
    // from the clock's default.
    app.scope().controller(myShiftsMonthProvider).set(YearMonth(2025, 1));
    // The link asks for the swaps tab and for a day at once. The day wins, because its details
    // belong to the shifts tab.
    app.router().go(u"/my-shifts?tab=swaps&date=2025-03-07"_s);
    QVERIFY(waitUntil([&] { return app.scope().read(myShiftsSelectedDayProvider) == QDate(2025, 3, 7); }));
    QCOMPARE(app.scope().read(myShiftsTabProvider), MyShiftsTab::Shifts);
    QCOMPARE(YearMonth(app.scope().read(myShiftsMonthProvider)), YearMonth(2025, 3));
    if (dayPage) {
        QVERIFY(app.waitForScreen(u"my-shift-day-screen"_s));
        QCOMPARE(app.location(), u"/my-shifts/day/2025-03-07"_s);
        QVERIFY(app.waitForScreen(u"my-day-shift-7"_s));
    } else {
        QVERIFY(app.waitForScreen(u"my-day-details-2025-03-07"_s));
        // The swaps tab may exist already as long as it is hidden, so both cases are accepted.
        QVERIFY(!findWidget(app.window(), u"swaps-tab"_s) || !findWidget(app.window(), u"swaps-tab"_s)->isVisible());
    }
}

// 30 February has the form of a date but is none. The route must end on a not-found page and not
// open a day screen with an invalid date.
void MyShiftsScreenTest::dayRouteOfNoDay()
{
    AppFixture app;
    serve(app, {});
    QVERIFY(app.start(u"/my-shifts/day/2025-02-30"_s));
    QVERIFY(waitUntil([&] {
        return findWidget(app.window(), u"not-found-page"_s) || findWidget(app.window(), u"not-found"_s);
    }, 10000));
    QVERIFY(!findWidget(app.window(), u"my-shift-day-screen"_s));
}

// Follows the chosen day through a change of month: a default that skips the past duty of 3 March,
// then a click that overrides it, then a month where the choice does not apply.
void MyShiftsScreenTest::wideDefaultDay()
{
    AppFixture app;
    serve(app, {shiftOn(QDate(2025, 3, 3), LocalTime(7, 0), LocalTime(15, 0)),
                shiftOn(QDate(2025, 3, 12), LocalTime(7, 0), LocalTime(15, 0))});
    QVERIFY(app.start(u"/my-shifts"_s));
    // The next duty is the default day.
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-12"_s));
    QVERIFY(click(app.waitForScreen(u"calendar-day-2025-03-03"_s)));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-03"_s));
    // A month without shifts: its first day; the stored day stays for its month.
    QVERIFY(click(app.waitForScreen(u"month-next"_s)));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-04-01"_s));
    QVERIFY(app.waitForScreen(u"my-shifts-empty"_s));
    // April showed its own first day without overwriting the choice, which is why going back
    // brings up 3 March again and not the default of 12 March.
    QCOMPARE(app.scope().read(myShiftsSelectedDayProvider), std::optional<QDate>(QDate(2025, 3, 3)));
    QVERIFY(click(app.waitForScreen(u"month-previous"_s)));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-03"_s));
}

// On a narrow window the list opens at the highlighted duty, with the past ones above it. This
// scroll happens once, so a reload must not pull the user away from where they have scrolled to.
void MyShiftsScreenTest::narrowScrollsOnce()
{
    AppFixture app;
    QList<MyShiftDto> shifts;
    // The six days from 1 to 6 March are past at kNow, which gives the hint its number. The duties
    // of 10 and 11 March follow, the first of them highlighted.
    for (int day = 1; day <= 6; ++day)
        shifts << shiftOn(QDate(2025, 3, day), LocalTime(7, 0), LocalTime(15, 0));
    shifts << shiftOn(QDate(2025, 3, 10), LocalTime(7, 0), LocalTime(15, 0))
           << shiftOn(QDate(2025, 3, 11), LocalTime(7, 0), LocalTime(15, 0));
    serve(app, shifts);
    QVERIFY(app.start(u"/my-shifts"_s, QSize(400, 700)));
    auto *list = app.waitForScreen(u"my-shifts-list"_s);
    QVERIFY(list);
    auto *area = qobject_cast<QScrollArea *>(list);
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    QVERIFY(waitUntil([&] { return bar->value() > 0; }));
    QWidget *block = findWidget(area, u"my-shifts-highlight"_s);
    QVERIFY(block);
    // The block should stand 40 pixels below the top edge, unless the list ends before that. With
    // the block at 900 the target is 860, but a maximum of 800 would hold it at 800. Mapping to
    // the content widget makes the position independent of the current scroll value.
    QCOMPARE(bar->value(), std::min(block->mapTo(area->widget(), QPoint()).y() - 40, bar->maximum()));
    auto *hint = findWidget<PastAboveHint>(app.window(), u"my-shifts-past-hint"_s);
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(findWidget<QLabel>(hint, u"my-shifts-past-hint-text"_s)->text(), u"6 vergangene Dienste darüber"_s);
    // A desktop scrolls; "wischen" was the phone's word.
    QVERIFY(findByText(hint, u"nach oben scrollen"_s));
    // Back at the top: no hint; a reload of the month does not scroll again.
    bar->setValue(8);
    // The hint is hidden up to a scroll value of 8 and visible from 9, which the last two lines of
    // the test confirm. It reacts directly to the scroll bar, so no wait is needed.
    QVERIFY(!hint->isVisible());
    bar->setValue(0);
    app.scope().invalidate(myShiftsProvider(YearMonth(2025, 3)));
    QVERIFY(app.settle());
    // A second automatic scroll would have moved the bar away from 0 by now, because the
    // highlighted duty is still further down.
    QCOMPARE(bar->value(), 0);
    bar->setValue(9);
    QVERIFY(hint->isVisible());
}

// A server error must leave the screen with a way to recover: the retry button loads the month
// again and the page then shows it as usual.
void MyShiftsScreenTest::failedLoadRetries()
{
    AppFixture app;
    serve(app, {});
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(500, {{"code", "INTERNAL"}, {"message", "kaputt"}}));
    QVERIFY(app.start(u"/my-shifts"_s));
    QVERIFY(waitForText(app.window(), u"Erneut versuchen"_s, 15000));
    // The count is taken before the click and compared with a later one, since the app may already
    // have asked more than once.
    const int asked = countRequests(app.server(), u"/api/me/shifts"_s);
    // The working answer has to be in place before the click, or the retry would meet the error
    // again.
    app.server().on("GET", u"/api/me/shifts"_s,
                    Reply::json(shiftsJson({shiftOn(QDate(2025, 3, 12), LocalTime(7, 0), LocalTime(15, 0))})));
    QVERIFY(clickText(app.window(), u"Erneut versuchen"_s));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-12"_s));
    QVERIFY(countRequests(app.server(), u"/api/me/shifts"_s) > asked);
}

VELMORANTHIX_TEST_MAIN(MyShiftsScreenTest)

} // namespace my_shifts_screen_test
#include "my_shifts_screen_test.moc"
