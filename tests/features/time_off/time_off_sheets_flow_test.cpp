// The time-off sheets in the whole program against the loopback server,
// opened over the plan as its cells open them: a member leaves early and
// takes a whole day and then opens the own requests, a lead enters a day
// for a colleague, a member sends a range of days; the cell's buttons and
// the day card's entries name the account they charge and open the form on
// the option chosen; the range sheet by keyboard alone.

#include "core/models/json_utils.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/date_range_picker_dialog.h"
#include "features/time_off/time_off_range_form.h"
#include "features/time_off/time_off_request_form.h"
#include "features/my_shifts/widgets/day_views.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"

#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_plan_samples.h"

#include <QApplication>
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

// The role applies at the single station the user belongs to; Employee and StationAdmin are the
// two the tests pass, for the member and the lead.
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
    // Each test calls this before app.start, so that the first requests of the program already
    // find their replies. cellUser picks whose row carries the Monday duty: the signed-in user's
    // own, or the colleague's for the lead.
    app.signIn(fixtureUser(role));
    app.setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    app.server().on("GET", kPlanPath, Reply::json(planWith(Entry::Day, cellUser, kMonday).toJson()));
    // The 600 projected minutes are what the range sheet later shows as "Prognose 10:00 h";
    // changing them here breaks the texts those tests wait for.
    const Json accounts = accountsJson({balance(u"NACHT_GUT"_s, true, true, 600)});
    app.server().on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(accounts));
    app.server().on("GET", u"/api/organizations/3/users/101/accounts"_s, Reply::json(accounts));
}

// Goes through everything the server has recorded and keeps only the POSTs to the create path, in
// the order they were recorded. The size of the list therefore also shows whether a click or key
// press sent more than once.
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
    // From 7:00 to 15:30 is 510 minutes, while workMinutes below is 480: the work time is set on
    // its own and does not follow from start and end, so change them together.
    shift.end = LocalTime(15, 30);
    shift.workMinutes = 480;
    shift.planStatus = PlanStatus::Released;
    return shift;
}

// A time-off account under its own short name; "URLAUB" is the vacation account.
AccountBalanceDto namedAccount(const QString &code, const QString &shortName, const QString &name)
{
    // balance uses the code as the name and sets no short name, so both are filled in afterwards.
    // The account is always active and usable for time off, which is what lets a test flag the
    // vacation account too.
    AccountBalanceDto b = balance(code, true, true, 600);
    b.accountType.timeOffLabel = shortName;
    b.accountType.name = name;
    return b;
}

// The titles of my shifts' time-off and vacation cards, in order.
QStringList cardTitles(MyShiftDayActions *actions)
{
    QStringList titles;
    // Follows the order of cardKeys and skips cards with other keys, so a test can compare the
    // whole list, order included, without depending on unrelated cards.
    for (const QString &key : actions->cardKeys()) {
        if (key == u"my-shift-time-off"_s || key == u"my-shift-vacation"_s)
            titles << findWidget<MyShiftRequestCard>(actions, key)->title();
    }
    return titles;
}

// Opens the sheet over the plan and hands back its form, or null if it never appeared. Callers
// check for null themselves, because QVERIFY leaves the function with a plain return and so does
// not fit in a helper that returns a value.
TimeOffRequestForm *openRequest(AppFixture &app, CellRef cell, std::optional<TimeOffCellOption> option)
{
    QWidget *window = app.window();
    ProviderScope *scope = &app.scope();
    // Everything is captured by value, with the scope as a pointer into the fixture, so nothing in
    // the lambda refers to this function's parameters after it has returned.
    runReported(window, [window, scope, cell, option] { return openTimeOffRequest(window, *scope, kKey, cell, option); });
    auto *form = waitForWidget<TimeOffRequestForm>(window, u"time-off-sheet"_s);
    // The form can be there before its send button is. The outcome of this wait is dropped on
    // purpose: if the button never comes, the caller's own step on it fails and reports the place.
    if (form)
        (void)waitUntil([form] { return findWidget(form, u"time-off-submit"_s) != nullptr; });
    return form;
}

} // namespace

// Each test makes its own AppFixture, so no server reply or recorded request passes from one to
// the next. A slot ending in _data fills the rows for the slot of the same name, which Qt Test
// then runs once per row; initTestCase runs once before them all.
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
    void cellButtonsOpenTheFormOnTheirOption_data();
    void cellButtonsOpenTheFormOnTheirOption();
    void dayCardNamesTheAccountItCharges_data();
    void dayCardNamesTheAccountItCharges();
    void rangeSheetByKeyboard();
};

void TimeOffSheetsFlowTest::memberLeavesEarlyTakesADayAndOpensTheRequests()
{
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    // The replies are handed out in turn: the first POST is answered as an early end, the second
    // as a whole day. The two sends below have to keep that order.
    app.server().onSequence("POST", kCreatePath,
                            {Reply::json(createdJson(TimeOffStatus::Requested, kMe, TimeOffKind::EarlyEnd)),
                             Reply::json(createdJson(TimeOffStatus::Requested))});
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));

    TimeOffRequestForm *form = openRequest(app, CellRef(kMe, kMonday), std::nullopt);
    QVERIFY(form);
    QLineEdit *edit = form->newEndField()->lineEdit();
    edit->setFocus();
    // Only the hour is typed; the field completes it, and the body checked at the end carries
    // "13:00". The send button stays disabled until the time is accepted, hence the wait before
    // the click.
    QVERIFY(typeInto(edit, u"13"_s));
    QVERIFY(waitUntil([form] { return findWidget<QWidget>(form, u"time-off-submit"_s)->isEnabled(); }));
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForWidget(app.window(), u"time-off-done"_s));
    QVERIFY(clickNamed(app.window(), u"time-off-done"_s));
    // The next openRequest looks the sheet up by the same object name, so the first one has to be
    // gone or it would be found again.
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));

    // With the option given, the form is ready to send at once, with no time to type.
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
    // Json() is null: a request for oneself names no user. The key itself must be in the body,
    // since reading a missing key from a const Json is not allowed.
    QCOMPARE(bodies.at(0)["userId"], Json());
    QCOMPARE(bodies.at(1)["kind"], Json("FULL_DAY"));
    QCOMPARE(bodies.at(1)["date"], Json("2025-03-10"));
    QCOMPARE(bodies.at(1)["accountTypeCode"], Json("NACHT_GUT"));
}

void TimeOffSheetsFlowTest::leadEntersADayForAColleague()
{
    AppFixture app;
    serve(app, StationRole::StationAdmin, kColleague);
    // The reply is already Approved, unlike the member's Requested, and this is what the result
    // view's "gilt sofort" text goes with.
    app.server().on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Approved, kColleague)));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));

    TimeOffRequestForm *form = openRequest(app, CellRef(kColleague, kMonday), TimeOffCellOption::FullDay);
    QVERIFY(form);
    QVERIFY(waitForText(form, u"NG eintragen (gilt sofort)"_s));
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForText(app.window(), u"Eingetragen – gilt sofort. Bernd Koller wird benachrichtigt."_s));
    // Checked only after the result text has appeared. Earlier the button would be missing anyway,
    // and the check would pass without proving anything.
    QVERIFY(!findWidget(app.window(), u"time-off-open-mine"_s));
    const QList<Json> bodies = postedBodies(app);
    QCOMPARE(bodies.size(), 1);
    // For somebody else the body must carry the user's id, where the member's own request sends
    // null.
    QCOMPARE(bodies.first()["userId"], Json(kColleague));
    QCOMPARE(bodies.first()["kind"], Json("FULL_DAY"));
}

void TimeOffSheetsFlowTest::memberSendsARange()
{
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    TimeOffResultDto result;
    // One request per day, tied together by the same groupId, as the answer to a single POST.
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
    // Two taps make the range, first its start and then its end. Both ends count, so the 17th to
    // the 18th gives the "2 Kalendertage" awaited below.
    picker->tapDay(QDate(2025, 3, 17));
    picker->tapDay(QDate(2025, 3, 18));
    QVERIFY(clickNamed(picker, u"time-off-range-confirm"_s));
    QVERIFY(waitForText(window, u"2 Kalendertage"_s));
    // The balance reads 0:00 because the sample sets only projectedMinutes; the forecast is its
    // 600 minutes as 10:00 h.
    QVERIFY(waitForText(window, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    QVERIFY(clickNamed(window, u"time-off-submit"_s));
    QVERIFY(waitForWidget(window, u"time-off-result"_s));
    const QList<Json> bodies = postedBodies(app);
    QCOMPARE(bodies.size(), 1);
    // Comparing the whole body as text also pins the fields that must be null, such as date and
    // newEnd for a range, and fails on any additional key. As strings, both sides are printed in
    // full when they differ.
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
    // The widget is put straight into the program's window instead of going through the my shifts
    // screen. The sheets it opens are therefore looked up from app.window(), not from the widget.
    auto *actions = new MyShiftDayActions(app.scope(), kMonday, {mondayShift()}, false, app.window());
    actions->show();
    QVERIFY(waitForWidget(actions, u"my-shift-time-off"_s));
    QVERIFY(clickNamed(actions, u"my-shift-time-off"_s));
    auto *form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    QVERIFY(waitForWidget(form, u"time-off-options"_s));
    QVERIFY(waitForText(form, u"NG beantragen"_s));
    QVERIFY(pressKey(form, Qt::Key_Escape));
    // Both cards open a sheet under the same object name; without this wait the next lookup could
    // return the form that is just closing.
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));
    QVERIFY(clickNamed(actions, u"my-shift-vacation"_s));
    form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    QVERIFY(waitForText(form, u"8:00 h Urlaub · ganzer Dienst frei"_s));
    // Deleted while app is still alive, because the widget was built on app's scope. If a check
    // above fails and returns early, its parent window deletes it instead.
    delete actions;
}

void TimeOffSheetsFlowTest::resultOutlivesTheReloadOfMyShifts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("option");  // empty: the form has no choice
    QTest::newRow("whole NG day") << u"my-shift-time-off"_s << u"time-off-option-full"_s;
    // The vacation form offers no options to choose from, so the empty string makes the test skip
    // that click.
    QTest::newRow("vacation") << u"my-shift-vacation"_s << QString();
}

// Written for a bug: the reload after the send rebuilt the day and took the sheet, result view and all.
void TimeOffSheetsFlowTest::resultOutlivesTheReloadOfMyShifts()
{
    QFETCH(QString, action);
    QFETCH(QString, option);
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    // The same reply serves the first load and the reload after the send, so the day comes back
    // with its shift both times.
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(Json::array({mondayShift().toJson()})));
    app.server().on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Requested)));
    QVERIFY(app.start(u"/my-shifts?date=2025-03-10"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"my-day-details-2025-03-10"_s));
    QVERIFY(click(app.waitForScreen(action)));
    auto *form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    if (!option.isEmpty())
        QVERIFY(click(waitForWidget(form, option)));
    // The button is looked up anew on every try and tested for null, since choosing an option may
    // rebuild the form and leave an earlier pointer dangling.
    QVERIFY(waitUntil([form] {
        auto *submit = findWidget<QWidget>(form, u"time-off-submit"_s);
        return submit && submit->isEnabled();
    }));
    // Taken just before the send, so that a higher count afterwards can only come from a load that
    // followed it.
    const int shiftLoads = app.server().count("GET", u"/api/me/shifts"_s);
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    QVERIFY(waitForWidget(app.window(), u"time-off-done"_s));
    QVERIFY(waitUntil([&] { return app.server().count("GET", u"/api/me/shifts"_s) > shiftLoads; }));
    // The order matters: the result view is up, the reload has been requested, and only once the
    // program has settled is the view looked for again. Checked sooner, it would still be there
    // even if the rebuild were about to remove it.
    QVERIFY(app.settle());
    QWidget *done = findWidget(app.window(), u"time-off-done"_s);
    QVERIFY(done && done->isVisible());
    QVERIFY(click(done));
    QVERIFY(waitForWidgetGone(app.window(), u"time-off-sheet"_s));
}

void TimeOffSheetsFlowTest::cellButtonsOpenTheFormOnTheirOption_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fullDay");
    QTest::newRow("Ganzer Tag mit NG") << u"cell-time-off-fullDay"_s << true;
    QTest::newRow("Früher gehen") << u"cell-time-off-earlyEnd"_s << false;
}

// Written for a bug: the cell's buttons opened the form on its first option,
// so "Ganzer Tag mit NG" showed "Früher gehen".
void TimeOffSheetsFlowTest::cellButtonsOpenTheFormOnTheirOption()
{
    QFETCH(QString, button);
    QFETCH(bool, fullDay);
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    QVERIFY(app.start(u"/plan"_s, QSize(400, 700)));
    // Sets the month explicitly, so the cell of 10 March is in the grid whatever month the plan
    // opens on.
    app.scope().controller(planMonthProvider).set(YearMonth(2025, 3));
    RosterGridView *grid = nullptr;
    // Screen, view, grid and snapshot come into being one after another, so each is tested before
    // the next is used. The wait ends only when the snapshot holds the cell's key; a click before
    // that would have nothing to hit.
    QVERIFY(waitUntil([&] {
        auto *screen = findWidget<PlanScreen>(app.window(), u"plan-screen"_s);
        PlanView *view = screen ? screen->view() : nullptr;
        grid = view ? view->gridCard()->grid() : nullptr;
        return grid && grid->isVisible() && grid->snapshot() && grid->snapshot()->findKey(u"cell-100-2025-03-10"_s);
    }, 10000));
    QVERIFY(clickKey(grid, u"cell-100-2025-03-10"_s));
    QWidget *editor = waitForWidget(app.window(), u"cell-editor"_s);
    QVERIFY(editor);
    QVERIFY(waitForWidget(editor, button));
    QVERIFY(clickNamed(editor, button));

    auto *form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
    QVERIFY(form);
    QVERIFY(waitForWidget(form, u"time-off-options"_s));
    if (fullDay) {
        // Chosen: the whole day, ready to send without typing.
        QVERIFY(waitUntil([form] { return form->body() && form->body()->kind == TimeOffKind::FullDay; }));
        QVERIFY(!form->newEndField()->isVisible());
    } else {
        // The visible time field shows that early leaving is chosen. No time has been typed yet,
        // so there must be no body to send.
        QVERIFY(waitUntil([form] { return form->newEndField()->isVisible(); }));
        QVERIFY(!form->body());
    }
}

// Each row pairs an account and a duty with the card titles expected from them, in order. Every
// titles list ends with the vacation entry, which the test relies on to know when the cards are
// built.
void TimeOffSheetsFlowTest::dayCardNamesTheAccountItCharges_data()
{
    QTest::addColumn<AccountBalanceDto>("account");
    QTest::addColumn<bool>("duty");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("opened"); // what the time-off entry's form shows
    const AccountBalanceDto ng = namedAccount(u"NACHT_GUT"_s, u"NG"_s, u"Nachtdienst-Gutstunden"_s);
    const AccountBalanceDto za = namedAccount(u"ZA"_s, u"ZA"_s, u"Zeitausgleich"_s);
    const AccountBalanceDto vacation = namedAccount(u"URLAUB"_s, u"Urlaub"_s, u"Urlaub"_s);
    QTest::newRow("NG, a duty") << ng << true << QStringList{u"NG anfragen"_s, u"Urlaub anfragen"_s}
                                << u"Ganzer Tag mit NG"_s;
    QTest::newRow("ZA, a duty") << za << true << QStringList{u"ZA anfragen"_s, u"Urlaub anfragen"_s}
                                << u"Ganzer Tag mit ZA"_s;
    // Both would charge vacation: the whole day is the vacation entry's, leaving early the other's.
    QTest::newRow("vacation account, a duty") << vacation << true
                                              << QStringList{u"Früher gehen"_s, u"Urlaub anfragen"_s}
                                              << u"Neues Dienstende"_s;
    // Without a duty there is no early leaving to offer, so the vacation entry stands alone. The
    // empty last column tells the test to open no form.
    QTest::newRow("vacation account, a free working day") << vacation << false << QStringList{u"Urlaub anfragen"_s}
                                                          << QString();
}

// Written for a bug: with the vacation account flagged for time off, "NG anfragen" and
// "Urlaub anfragen" stood side by side and both charged vacation.
void TimeOffSheetsFlowTest::dayCardNamesTheAccountItCharges()
{
    QFETCH(AccountBalanceDto, account);
    QFETCH(bool, duty);
    QFETCH(QStringList, titles);
    QFETCH(QString, opened);
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    // serve has already set replies for these two paths; the row's plan and account have to take
    // their place before the program starts and asks for them.
    app.server().on("GET", kPlanPath,
                    Reply::json(planWith(duty ? Entry::Day : Entry::None, kMe, kMonday).toJson()));
    app.server().on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(accountsJson({account})));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    // The duty is given twice, in the served plan and in the list passed here, and both follow the
    // same flag so that the cards and the form they open agree.
    auto *actions = new MyShiftDayActions(app.scope(), kMonday, duty ? QList<MyShiftDto>{mondayShift()} : QList<MyShiftDto>{},
                                          false, app.window());
    actions->show();
    // Waiting for the last title alone is not enough: another card could still come or go as the
    // balances arrive. Hence the settle, and then a comparison of the full list, which also
    // catches an extra card.
    QVERIFY(waitUntil([&] { return cardTitles(actions).contains(titles.constLast()); }));
    QVERIFY(app.settle());
    QCOMPARE(cardTitles(actions), titles);
    if (!opened.isEmpty()) {
        QVERIFY(clickNamed(actions, u"my-shift-time-off"_s));
        auto *form = waitForWidget<TimeOffRequestForm>(app.window(), u"time-off-sheet"_s);
        QVERIFY(form);
        QVERIFY(waitForText(form, opened));
    }
    delete actions;
}

// The range sheet by keyboard alone: Tab in reading order, Enter on the
// focused buttons, and back on the range field once the picker has closed.
void TimeOffSheetsFlowTest::rangeSheetByKeyboard()
{
    AppFixture app;
    serve(app, StationRole::Employee, kMe);
    app.server().on("POST", kCreatePath, Reply::json(createdJson(TimeOffStatus::Requested)));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    QWidget *window = app.window();
    ProviderScope *scope = &app.scope();
    runReported(window, [window, scope] { return openTimeOffRange(window, *scope); });
    // The forecast text shows that the balance has arrived. A field fetched before that could be
    // replaced by the rebuild, leaving the pointer dangling.
    QVERIFY(waitForText(window, u"NG-Guthaben: 0:00 h · Prognose 10:00 h"_s));
    QVERIFY(app.settle());
    // The sheet builds its parts again as the balance arrives: the field of now.
    QWidget *field = waitForWidget(window, u"time-off-range-pick"_s);
    QVERIFY(field);

    // Enter on the range field opens the picker.
    field->setFocus(Qt::TabFocusReason);
    QVERIFY(pressKey(Qt::Key_Return));
    auto *picker = waitForWidget<DateRangePickerDialog>(window, u"time-off-range-picker"_s);
    QVERIFY(picker);
    // Only the opening of the picker is done by key; the days are tapped and confirmed directly,
    // as in memberSendsARange.
    picker->tapDay(QDate(2025, 3, 17));
    picker->tapDay(QDate(2025, 3, 18));
    QVERIFY(clickNamed(picker, u"time-off-range-confirm"_s));
    QVERIFY(waitForText(window, u"2 Kalendertage"_s));
    QVERIFY(waitForWidgetGone(window, u"time-off-range-picker"_s));
    // The keyboard is back where it was, on the field that shows the new range.
    QVERIFY(waitUntil([] {
        // Compared by object name and not with the field pointer from above, because the sheet may
        // have built a new field to show the chosen range.
        QWidget *focused = QApplication::focusWidget();
        return focused && focused->objectName() == u"time-off-range-pick"_s && focused->isVisible();
    }));

    // From the close button on: the range, the comment, then the button that sends it.
    QWidget *sheet = waitForWidget(window, u"time-off-range-sheet"_s);
    QWidget *close = nullptr;
    // The close button is found by its tooltip among the sheet's visible widgets; if several
    // matched, the last would be taken.
    for (QWidget *w : sheet->findChildren<QWidget *>()) {
        if (w->toolTip() == u"Schließen"_s && w->isVisible())
            close = w;
    }
    QVERIFY(close);
    close->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(pressKey(Qt::Key_Tab));
        QWidget *focused = QApplication::focusWidget();
        // With nothing focused the name stays empty, so the comparison below fails with the whole
        // order printed instead of crashing here.
        QString name = focused ? focused->objectName() : QString();
        // Focus may land on an inner part of the comment field, which has a name of its own or
        // none. Walking up the parents as far as the sheet finds the ancestor called
        // time-off-comment and records that name instead.
        for (QWidget *w = focused; w && w != sheet; w = w->parentWidget()) {
            if (w->objectName() == u"time-off-comment"_s)
                name = w->objectName();
        }
        order << name;
    }
    QCOMPARE(order, (QStringList{u"time-off-range-pick"_s, u"time-off-comment"_s, u"time-off-submit"_s}));

    // Enter on the focused send button sends.
    QWidget *submit = waitForWidget(window, u"time-off-submit"_s);
    // Already enabled with the range alone: the comment was passed over by Tab and left empty.
    QVERIFY(submit && submit->isEnabled());
    submit->setFocus(Qt::TabFocusReason);
    QVERIFY(pressKey(Qt::Key_Return));
    QVERIFY(waitForWidget(window, u"time-off-result"_s));
    // One press of Enter must give exactly one request, not a second one from the button and the
    // sheet both reacting to the key.
    QCOMPARE(postedBodies(app).size(), 1);
}

VELMORANTHIX_TEST_MAIN(TimeOffSheetsFlowTest)

} // namespace time_off_sheets_flow_test
#include "time_off_sheets_flow_test.moc"
