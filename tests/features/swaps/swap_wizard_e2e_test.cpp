// The swap wizard in the whole program against the loopback server: from
// the day page of my shifts, from the quick action and from a colleague's
// plan cell to the request.

#include "core/models/json_utils.h"
#include "core/models/me_models.h"
#include "core/models/plan_models.h"
#include "core/models/swap_option_models.h"
#include "features/quick_actions/quick_action.h"
#include "features/swaps/cell_swap_entries.h"

#include "support/app_fixture.h"
#include "support/discard_question.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QFloat16>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <optional>

namespace swap_wizard_e2e_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// These ids differ from swap_samples::kMe and kColleague, which stay qualified here. The
// two-person fixture plan starts at user 4, and 5 has to be its other employee, since the test
// looks up the name of 5 in it.
constexpr qint64 kMe = 4;
constexpr qint64 kColleague = 5;
const QDate kDay(2025, 3, 8);
const QDate kTheirDay(2025, 3, 12);
const QString kOptionsPath = u"/api/plans/901/swaps/options"_s;
const QString kCreatePath = u"/api/plans/901/swaps"_s;

// Takes the released two-person fixture plan and puts one assignment into its JSON: kMe works T on
// 8 March, 07:00 to 19:00. The 660 minutes are set by hand and are less than the 720 between the
// two times.
Json planJson()
{
    const MonthPlanPtr plan = rosterFixturePlan({.people = 2, .groups = 0, .filled = 0, .poolPeople = 0,
                                                 .staffing = false, .status = PlanStatus::Released, .firstUser = kMe});
    Json json = plan->toJson();
    AssignmentDto mine;
    mine.userId = kMe;
    mine.date = kDay;
    mine.shiftTypeId = 1;
    mine.code = u"T"_s;
    mine.custom = false;
    mine.startTime = LocalTime(7, 0);
    mine.endTime = LocalTime(19, 0);
    mine.workMinutes = 660;
    // Assigning the keys replaces whatever the fixture put there, so the plan holds exactly this
    // shift, no time off and no sick days.
    json["assignments"] = Json::array({mine.toJson()});
    json["timeOffRequests"] = Json::array();
    json["sickDays"] = Json::array();
    return json;
}

// The same shift as in planJson(), in the form of the my-shifts route. Day, code, type, times and
// minutes have to agree in both, so that the two routes describe one and the same shift.
Json myShifts()
{
    MyShiftDto shift;
    shift.planId = 901;
    shift.stationId = 7;
    shift.stationName = u"Interne 3 – Kardiologie"_s;
    shift.date = kDay;
    shift.custom = false;
    shift.code = u"T"_s;
    shift.shiftTypeId = 1;
    shift.name = u"Tagdienst"_s;
    shift.category = ShiftCategory::Day;
    shift.color = u"#1E7FE6"_s;
    shift.start = LocalTime(7, 0);
    shift.end = LocalTime(19, 0);
    shift.workMinutes = 660;
    shift.planStatus = PlanStatus::Released;
    return Json::array({shift.toJson()});
}

// One colleague with one option: 8 March given for 12 March. The tests click it by the object name
// swap-option-2025-03-08-2025-03-12, which carries both days, so a change of either constant has
// to reach those names.
Json optionsJson()
{
    SwapOptionDto option;
    option.myDate = kDay;
    option.theirDate = kTheirDay;
    option.dates = {kDay, kTheirDay};
    option.myShift = swap_samples::typeShift(u"T"_s, 660);
    option.theirShift = swap_samples::typeShift(u"N"_s, 600);
    option.findings = QList<Finding>();
    SwapOptionsDto options;
    options.colleagues = {SwapColleagueOptionsDto{swap_samples::person(kColleague, u"Bernd Maier"_s), {option}, std::nullopt}};
    return options.toJson();
}

} // namespace

class SwapWizardE2eTest final : public QObject {
    Q_OBJECT

private slots:
    void fromEachEntryToTheRequest_data();
    void fromEachEntryToTheRequest();
    void closingAfterTypingAsksFirst_data();
    void closingAfterTypingAsksFirst();

private:
    static void answerSwapRoutes(AppFixture &app);
};

// Signs kMe in, fixes the clock and registers the replies. Both tests call it before app.start(),
// so the replies already stand when the program makes its first requests.
void SwapWizardE2eTest::answerSwapRoutes(AppFixture &app)
{
    FixtureUser user;
    user.id = kMe;
    app.signIn(user);
    // 7 March lies before both days of the option, so neither swap day is past.
    app.setNow(QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(myShifts()));
    PlanSummaryDto summary;
    summary.id = 901;
    summary.year = 2025;
    summary.month = 3;
    summary.status = PlanStatus::Released;
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({summary.toJson()})));
    app.server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(planJson()));
    app.server().on("POST", kOptionsPath, Reply::json(optionsJson()));
    app.server().on("POST", u"/api/plans/901/swaps/preview"_s,
                    Reply::json(Json{{"type", "SWAP"}, {"requiresApproval", true}, {"items", Json::array()},
                                     {"previewFindings", Json::array()}}));
    // This reply carries the sample people 100 and 101, not 4 and 5; the expected message takes
    // its name from the plan instead.
    app.server().on("POST", kCreatePath, Reply::json(swap_samples::swapRequest(77, SwapStatus::Pending).toJson()));
}

// optionsBody is compared as dumped text, so key order counts and a preset that is absent must
// leave no key: the quick action sends an empty object.
void SwapWizardE2eTest::fromEachEntryToTheRequest_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("optionsBody");
    QTest::newRow("day page's swap action, sheet") << u"day"_s << QSize(400, 700) << uR"({"myDate":"2025-03-08"})"_s;
    QTest::newRow("quick action, dialog") << u"quick"_s << QSize(1280, 820) << u"{}"_s;
    // The colleague and their day come along: no colleague to choose.
    QTest::newRow("colleague's cell, dialog") << u"cell"_s << QSize(1280, 820)
                                              << uR"({"theirDate":"2025-03-12","targetUserId":5})"_s;
}

void SwapWizardE2eTest::fromEachEntryToTheRequest()
{
    QFETCH(QString, entry);
    QFETCH(QSize, size);
    QFETCH(QString, optionsBody);

    AppFixture app;
    answerSwapRoutes(app);

    // The quick action and the cell swap are coroutines whose task is kept here, so that the end
    // of the test can check that they finished. The day entry is a click and leaves this empty.
    std::optional<QCoro::Task<void>> running;
    if (entry == u"quick"_s) {
        QVERIFY(app.start(u"/my-shifts"_s, size));
        running.emplace(runQuickAction(app.window(), app.scope(), QuickAction::Swap));
    } else if (entry == u"cell"_s) {
        QVERIFY(app.start(u"/my-shifts"_s, size));
        running.emplace(startCellSwap(app.window(), app.scope(), PlanKey(7, YearMonth(2025, 3)),
                                      CellRef(kColleague, kTheirDay), CellSwapAction{CellSwapKind::Request, {}}));
    } else {
        QVERIFY(app.start(u"/my-shifts/day/2025-03-08"_s, size));
        QVERIFY(app.waitForScreen(u"my-shift-swap"_s));
        QVERIFY(clickNamed(app.window(), u"my-shift-swap"_s));
    }
    QWidget *wizard = waitForWidget(app.window(), u"swap-wizard"_s, 10000);
    QVERIFY(wizard);
    // The wait ends once the request has reached the server, so last() below has a body to read.
    QVERIFY(waitUntil([&] { return app.server().count("POST", kOptionsPath) == 1; }));
    QCOMPARE(QString::fromStdString(app.server().last("POST", kOptionsPath)->json().dump()), optionsBody);

    if (entry != u"cell"_s) {
        QVERIFY(waitForWidget(wizard, u"swap-colleague-5"_s));
        QVERIFY(clickNamed(wizard, u"swap-colleague-5"_s));
    }
    QVERIFY(waitForWidget(wizard, u"swap-option-2025-03-08-2025-03-12"_s));
    QVERIFY(clickNamed(wizard, u"swap-option-2025-03-08-2025-03-12"_s));
    // The button turns enabled some time after the click, so it is looked up and asked again until
    // then; a missing button counts as not ready.
    QVERIFY(waitUntil([&] {
        QWidget *send = findWidget(wizard, u"swap-wizard-primary"_s);
        return send && send->isEnabled();
    }));
    QVERIFY(typeIntoNamed(wizard, u"swap-message"_s, u"Magst du?"_s));
    QVERIFY(clickNamed(wizard, u"swap-wizard-primary"_s));
    QVERIFY(waitUntil([&] { return app.server().count("POST", kCreatePath) == 1; }));
    QCOMPARE(QString::fromStdString(app.server().last("POST", kCreatePath)->json().dump()),
             uR"({"targetUserId":5,"dates":["2025-03-08","2025-03-12"],"message":"Magst du?"})"_s);
    QVERIFY(waitForWidgetGone(app.window(), u"swap-wizard"_s));
    // Built with the same arguments as the plan in planJson(), so employee 5 has the name the
    // wizard was given.
    const QString name = rosterFixturePlan({.people = 2, .groups = 0, .filled = 0, .poolPeople = 0, .staffing = false,
                                            .status = PlanStatus::Released, .firstUser = kMe})
                             ->employeeById(kColleague)
                             ->displayName;
    QVERIFY(waitForText(app.window(), u"Tauschanfrage an %1 gesendet."_s.arg(name)));
    if (running)
        QVERIFY(waitUntil([&] { return running->isReady(); }));
}

void SwapWizardE2eTest::closingAfterTypingAsksFirst_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("way");
    QTest::newRow("sheet, tap above it") << QSize(400, 700) << u"tap"_s;
    QTest::newRow("sheet, Abbrechen") << QSize(400, 700) << u"cancel"_s;
    QTest::newRow("dialog, tap beside it") << QSize(1280, 820) << u"tap"_s;
    QTest::newRow("dialog, Escape") << QSize(1280, 820) << u"escape"_s;
}

// Written for a bug: a tap beside the wizard after choosing a day and typing a
// message closed it and lost both.
void SwapWizardE2eTest::closingAfterTypingAsksFirst()
{
    QFETCH(QSize, size);
    QFETCH(QString, way);
    AppFixture app;
    answerSwapRoutes(app);
    QVERIFY(app.start(u"/my-shifts/day/2025-03-08"_s, size));
    QVERIFY(app.waitForScreen(u"my-shift-swap"_s));
    QVERIFY(clickNamed(app.window(), u"my-shift-swap"_s));
    // QPointer turns null if the wizard is deleted, so the check after the first question fails
    // instead of reading a dead widget.
    QPointer<QWidget> wizard = waitForWidget(app.window(), u"swap-wizard"_s, 10000);
    QVERIFY(wizard);
    QVERIFY(waitForWidget(wizard, u"swap-colleague-5"_s));
    QVERIFY(clickNamed(wizard, u"swap-colleague-5"_s));
    QVERIFY(waitForWidget(wizard, u"swap-option-2025-03-08-2025-03-12"_s));
    QVERIFY(clickNamed(wizard, u"swap-option-2025-03-08-2025-03-12"_s));
    QVERIFY(typeIntoNamed(wizard, u"swap-message"_s, u"Magst du?"_s));
    // Taken before the discard question opens: afterwards the topmost overlay could be the
    // question, while both calls of close() have to hit the wizard's own overlay.
    ModalOverlay *sheet = ModalOverlay::topmostOverlay(app.window());
    QVERIFY(sheet && sheet->isAncestorOf(wizard));
    const auto close = [&] {
        if (way == u"escape"_s)
            return pressKey(Qt::Key_Escape);
        if (way == u"cancel"_s)
            return clickNamed(wizard, u"swap-wizard-cancel"_s);
        // Four pixels from the top edge and in the middle: (200, 4) for an overlay 400 wide, which
        // is outside the sheet and the dialog alike.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 4));
        return true;
    };
    // The first round declines to discard and expects wizard and text untouched; the second round
    // closes in the same way and agrees.
    QVERIFY(close());
    QVERIFY(answerDiscardQuestion(app.window(), false));
    QVERIFY(wizard && wizard->isVisible());
    QCOMPARE(findWidget<QPlainTextEdit>(wizard, u"swap-message"_s)->toPlainText(), u"Magst du?"_s);
    QVERIFY(close());
    QVERIFY(answerDiscardQuestion(app.window(), true));
    QVERIFY(waitForWidgetGone(app.window(), u"swap-wizard"_s));
    // Discarding must not have sent the request on its way out.
    QCOMPARE(app.server().count("POST", kCreatePath), 0);
}

VELMORANTHIX_TEST_MAIN(SwapWizardE2eTest)

} // namespace swap_wizard_e2e_test
#include "swap_wizard_e2e_test.moc"
