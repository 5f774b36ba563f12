// The time-off sheets in the whole program against the loopback server,
// opened over the plan as its cells open them: a member leaves early and
// takes a whole day and then opens the own requests, a lead enters a day
// for a colleague, a member sends a range of days.

#include "core/models/json_utils.h"
#include "core/router/app_router.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/date_range_picker_dialog.h"
#include "features/time_off/time_off_range_form.h"
#include "features/time_off/time_off_request_form.h"
#include "features/my_shifts/widgets/day_views.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_plan_samples.h"

#include <QFloat16>
#include <QLineEdit>
#include <QTest>

#include <nlohmann/json.hpp>

namespace time_off_sheets_flow_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace time_off_plan_samples;
using Reply = HttpTestServer::Reply;

namespace {

FixtureUser fixtureUser(StationRole role)
{
    FixtureUser user;
    user.id = kMe;
    user.displayName = u"Anna Huber"_s;
    user.stations = {{kStation, u"Chirurgie 2"_s, role}};
    return user;
}

// Signed in, the clock in the plan's month, the plan and both people's balances served.
void serve(AppFixture &app, StationRole role, qint64 cellUser)
{
    app.signIn(fixtureUser(role));
    app.setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    app.server().on("GET", kPlanPath, Reply::json(planWith(Entry::Day, cellUser, kMonday).toJson()));
    const Json accounts = accountsJson({balance(u"NACHT_GUT"_s, true, true, 600)});
    app.server().on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(accounts));
    app.server().on("GET", u"/api/organizations/3/users/101/accounts"_s, Reply::json(accounts));
}

QList<Json> postedBodies(AppFixture &app)
{
    QList<Json> bodies;
    for (const auto &request : app.server().requests()) {
        if (request.method == "POST" && request.path == kCreatePath)
            bodies.append(request.json());
    }
    return bodies;
}

// The early duty on the plan's Monday, as my shifts lists it.
MyShiftDto mondayShift()
{
    MyShiftDto shift;
    shift.planId = 12;
    shift.stationId = kStation;
    shift.stationName = u"Chirurgie 2"_s;
    shift.date = kMonday;
    shift.custom = false;
    shift.code = u"F"_s;
    shift.shiftTypeId = 1;
    shift.name = u"Frühdienst"_s;
    shift.category = ShiftCategory::Day;
    shift.start = LocalTime(7, 0);
    shift.end = LocalTime(15, 30);
    shift.workMinutes = 480;
    shift.planStatus = PlanStatus::Released;
    return shift;
}

TimeOffRequestForm *openRequest(AppFixture &app, CellRef cell, std::optional<TimeOffCellOption> option)
{
    QWidget *window = app.window();
    ProviderScope *scope = &app.scope();
    runReported(window, [window, scope, cell, option] { return openTimeOffRequest(window, *scope, kKey, cell, option); });
    auto *form = waitForWidget<TimeOffRequestForm>(window, u"time-off-sheet"_s);
    if (form)
        (void)waitUntil([form] { return findWidget(form, u"time-off-submit"_s) != nullptr; });
    return form;
}

} // namespace

class TimeOffSheetsFlowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void memberLeavesEarlyTakesADayAndOpensTheRequests();
    void leadEntersADayForAColleague();
    void memberSendsARange();
    void dayActionsOpenTheSheets();
    void resultOutlivesTheReloadOfMyShifts_data();
    void resultOutlivesTheReloadOfMyShifts();
};

void TimeOffSheetsFlowTest::memberLeavesEarlyTakesADayAndOpensTheRequests()
{
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    app.server().onSequence("POST", kCreatePath,
                            {Reply::json(createdJson(TimeOffStatus::Requested, kMe, TimeOffKind::EarlyEnd)),
                             Reply::json(createdJson(TimeOffStatus::Requested))});
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));

    TimeOffRequestForm *form = openRequest(app, CellRef(kMe, kMonday), std::nullopt);
    QVERIFY(form);
    QLineEdit *edit = form->newEndField()->lineEdit();
    edit->setFocus();
    QVERIFY(typeInto(edit, u"13"_s));
    QVERIFY(waitUntil([form] { return findWidget<QWidget>(form, u"time-off-submit"_s)->isEnabled(); }));
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForWidget(app.window(), u"time-off-done"_s));
    QVERIFY(clickNamed(app.window(), u"time-off-done"_s));
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));

    form = openRequest(app, CellRef(kMe, kMonday), TimeOffCellOption::FullDay);
    QVERIFY(form);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForWidget(app.window(), u"time-off-open-mine"_s));
    QVERIFY(clickNamed(app.window(), u"time-off-open-mine"_s));
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));
    QVERIFY(waitUntil([&app] { return app.location() == u"/accounts/time-off"; }));

    const QList<Json> bodies = postedBodies(app);
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(bodies.at(0)["kind"], Json("EARLY_END"));
    QCOMPARE(bodies.at(0)["newEnd"], Json("13:00"));
    QCOMPARE(bodies.at(0)["userId"], Json());
    QCOMPARE(bodies.at(1)["kind"], Json("FULL_DAY"));
    QCOMPARE(bodies.at(1)["date"], Json("2025-03-10"));
    QCOMPARE(bodies.at(1)["accountTypeCode"], Json("NACHT_GUT"));
}

void TimeOffSheetsFlowTest::leadEntersADayForAColleague()
{
    AppFixture app;
    serve(app, StationRole::StationAdmin, kColleague);
    app.server().on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Approved, kColleague)));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));

    TimeOffRequestForm *form = openRequest(app, CellRef(kColleague, kMonday), TimeOffCellOption::FullDay);
    QVERIFY(form);
    QVERIFY(waitForText(form, u"NG eintragen (gilt sofort)"_s));
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForText(app.window(), u"Eingetragen – gilt sofort. Bernd Koller wird benachrichtigt."_s));
    QVERIFY(!findWidget(app.window(), u"time-off-open-mine"_s));
    const QList<Json> bodies = postedBodies(app);
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(bodies.first()["userId"], Json(kColleague));
    QCOMPARE(bodies.first()["kind"], Json("FULL_DAY"));
}

void TimeOffSheetsFlowTest::memberSendsARange()
{
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    TimeOffResultDto result;
    result.requests = {day({.id = 90, .date = QDate(2025, 3, 17), .groupId = u"g-7"_s}),
                       day({.id = 91, .date = QDate(2025, 3, 18), .groupId = u"g-7"_s})};
    app.server().on("POST", kCreatePath, Reply::json(result.toJson()));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));

    QWidget *window = app.window();
    ProviderScope *scope = &app.scope();
    runReported(window, [window, scope] { return openTimeOffRange(window, *scope); });
    QVERIFY(waitForWidget(window, u"time-off-range-pick"_s));
    QVERIFY(clickNamed(window, u"time-off-range-pick"_s));
    auto *picker = waitForWidget<DateRangePickerDialog>(window, u"time-off-range-picker"_s);
    QVERIFY(picker);
    picker->tapDay(QDate(2025, 3, 17));
    picker->tapDay(QDate(2025, 3, 18));
    QVERIFY(clickNamed(picker, u"time-off-range-confirm"_s));
    QVERIFY(waitForText(window, u"2 Kalendertage"_s));
    QVERIFY(waitForText(window, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    QVERIFY(clickNamed(window, u"time-off-submit"_s));
    QVERIFY(waitForWidget(window, u"time-off-result"_s));
    const QList<Json> bodies = postedBodies(app);
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(QString::fromStdString(bodies.first().dump()), QString::fromStdString((Json{{"kind", "RANGE"}, {"date", nullptr}, {"from", "2025-03-17"}, {"to", "2025-03-18"},
                                   {"newEnd", nullptr}, {"accountTypeCode", "NACHT_GUT"}, {"comment", nullptr},
                                   {"userId", nullptr}}).dump()));
}

// My shifts' day actions open these sheets, no stand-ins.
void TimeOffSheetsFlowTest::dayActionsOpenTheSheets()
{
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    auto *actions = new MyShiftDayActions(app.scope(), kMonday, {mondayShift()}, false, app.window());
    actions->show();
    QVERIFY(waitForWidget(actions, u"my-shift-time-off"_s));
    QVERIFY(clickNamed(actions, u"my-shift-time-off"_s));
    auto *form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    QVERIFY(waitForWidget(form, u"time-off-options"_s));
    QVERIFY(waitForText(form, u"NG beantragen"_s));
    QVERIFY(pressKey(form, Qt::Key_Escape));
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));
    QVERIFY(clickNamed(actions, u"my-shift-vacation"_s));
    form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    QVERIFY(waitForText(form, u"8:00 h Urlaub · ganzer Dienst frei"_s));
    delete actions;
}

void TimeOffSheetsFlowTest::resultOutlivesTheReloadOfMyShifts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("option");  // empty: the form has no choice
    QTest::newRow("whole NG day") << u"my-shift-time-off"_s << u"time-off-option-full"_s;
    QTest::newRow("vacation") << u"my-shift-vacation"_s << QString();
}

// Written for a bug: the reload after the send rebuilt the day and took the sheet, result view and all.
void TimeOffSheetsFlowTest::resultOutlivesTheReloadOfMyShifts()
{
    QFETCH(QString, action);
    QFETCH(QString, option);
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(Json::array({mondayShift().toJson()})));
    app.server().on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Requested)));
    QVERIFY(app.start(u"/my-shifts?date=2025-03-10"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-10"_s));
    QVERIFY(click(app.waitForScreen(action)));
    auto *form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    if (!option.isEmpty())
        QVERIFY(click(waitForWidget(form, option)));
    QVERIFY(waitUntil([form] {
        auto *submit = findWidget<QWidget>(form, u"time-off-submit"_s);
        return submit && submit->isEnabled();
    }));
    const int shiftLoads = app.server().count("GET", u"/api/me/shifts"_s);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForWidget(app.window(), u"time-off-done"_s));
    QVERIFY(waitUntil([&] { return app.server().count("GET", u"/api/me/shifts"_s) > shiftLoads; }));
    QVERIFY(app.settle());
    QWidget *done = findWidget(app.window(), u"time-off-done"_s);
    QVERIFY(done && done->isVisible());
    QVERIFY(click(done));
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));
}

VELMORANTHIX_TEST_MAIN(TimeOffSheetsFlowTest)

} // namespace time_off_sheets_flow_test
#include "time_off_sheets_flow_test.moc"
