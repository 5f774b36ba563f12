// The overview's cards in the whole signed-in program: "Zum Plan" of a month
// card opens the plan screen at that month, and the selected station stays;
// "Neue Kollegen" opens the quick login codes.

#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/modal_overlay.h"
#include "features/admin/overview/overview_cards.h"

#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace overview_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

// Both tests sign in an organisation admin of station 7 under a fixed clock, start the program at
// "/admin" and wait for that location before they touch anything. The first clicks in a row of
// cards built beside the app window on the app's own scope, the second in the app window itself.
class OverviewAppTest final : public QObject {
    Q_OBJECT

private slots:
    void toThePlanOfTheMonth();
    void newColleaguesOpenTheQuickCodes();
};

void OverviewAppTest::toThePlanOfTheMonth()
{
    AppFixture app;
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    // With a second station in the session, a click that switched stations would show in the
    // comparison at the end.
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}, {8, u"Chirurgie"_s, StationRole::Employee}};
    app.signIn(user);
    app.setNow(QDateTime(kOverviewToday, QTime(9, 0)));
    const YearMonth april(2026, 4);
    // The list and the month both say RELEASED, and a released plan is what makes the link read
    // "Plan ansehen" instead of "Zum Plan".
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({overviewPlanSummary(504, april, "RELEASED")})));
    app.server().on("GET", u"/api/stations/7/plans/2026/4"_s,
                    Reply::json(MonthPlanDto(overviewPlanFields(april, PlanStatus::Released)).toJson()));
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    // Read before the click, as the value to compare with afterwards. The check below guards the
    // later access to its station.
    const auto before = app.scope().read(sessionProvider);
    QVERIFY(before && before->station);

    // Declared after the app, so the cards are destroyed first, while the scope they use still
    // exists.
    QWidget cards;
    auto *layout = new QVBoxLayout(&cards);
    layout->addWidget(new OverviewPlansRow(app.scope(), 7));
    cards.resize(1000, 400);
    cards.show();
    QWidget *aprilCard = waitForWidget(&cards, u"plan-month-2026-04"_s);
    QVERIFY(aprilCard);
    QVERIFY(waitForWidget(aprilCard, u"plan-month-open"_s));
    QVERIFY(clickText(aprilCard, u"Plan ansehen"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/plan"_s; }));
    // The location is only "/plan" and carries no month, so the month has to be checked through
    // its provider.
    QCOMPARE(YearMonth(app.scope().read(planMonthProvider)), april);
    QCOMPARE(app.scope().read(sessionProvider)->station->id, before->station->id);
}

// The "Neue Kollegen" card of "/admin" opens the quick login codes as a dialog,
// and its "Abbrechen" leaves the overview as it was.
void OverviewAppTest::newColleaguesOpenTheQuickCodes()
{
    AppFixture app;
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(user);
    app.setNow(QDateTime(kOverviewToday, QTime(9, 0)));
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    QVERIFY(waitForWidget(app.window(), u"new-colleagues-create"_s, 10000));
    QVERIFY(clickNamed(app.window(), u"new-colleagues-create"_s));
    QWidget *view = waitForWidget(app.window(), u"quick-login-codes"_s);
    QVERIFY(view);
    QVERIFY(!findWidget(app.window(), u"route-placeholder"_s));
    QCOMPARE(ModalOverlay::openOverlays(app.window()).size(), 1);
    // The subtitle takes the part of the station's name before the dash: "Interne 3 – Kardiologie"
    // becomes "Interne 3".
    QCOMPARE(findWidget<QLabel>(view, u"quick-codes-subtitle"_s)->text(),
             u"Interne 3 · Namen sind optional – die Person ergänzt sie bei der ersten Anmeldung."_s);
    QVERIFY(clickNamed(view, u"quick-codes-cancel"_s));
    QVERIFY(waitForWidgetGone(app.window(), u"quick-login-codes"_s));
    QCOMPARE(app.location(), u"/admin"_s);
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included
// below, after the declaration.
VELMORANTHIX_TEST_MAIN(OverviewAppTest)

} // namespace overview_app_test
#include "overview_app_test.moc"
