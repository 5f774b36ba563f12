// A month card of the administration overview in the whole signed-in
// program: "Zum Plan" opens the plan screen at that month, and the selected
// station stays.

#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "features/admin/overview/overview_cards.h"

#include "support/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace overview_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

// Starts the signed-in program on the administration route and shows the plan cards in a separate
// widget that shares the program's scope. A click on the April card therefore acts on the real
// router and session. The test then checks the route, the month of the plan screen and the
// station, which was noted before the click.
class OverviewAppTest final : public QObject {
    Q_OBJECT

private slots:
    void toThePlanOfTheMonth();
};

void OverviewAppTest::toThePlanOfTheMonth()
{
    AppFixture app;
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    // A second station is needed to notice a changed selection; with one there would be nothing to
    // switch to.
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}, {8, u"Chirurgie"_s, StationRole::Employee}};
    app.signIn(user);
    app.setNow(QDateTime(kOverviewToday, QTime(9, 0)));
    const YearMonth april(2026, 4);
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({overviewPlanSummary(504, april, "RELEASED")})));
    app.server().on("GET", u"/api/stations/7/plans/2026/4"_s,
                    Reply::json(MonthPlanDto(overviewPlanFields(april, PlanStatus::Released)).toJson()));
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    const auto before = app.scope().read(sessionProvider);
    QVERIFY(before && before->station);

    // Declared after app and so destroyed before it, while the scope its cards use still exists.
    QWidget cards;
    auto *layout = new QVBoxLayout(&cards);
    layout->addWidget(new OverviewPlansRow(app.scope(), 7));
    cards.resize(1000, 400);
    cards.show();
    QWidget *aprilCard = waitForWidget(&cards, u"plan-month-2026-04"_s);
    QVERIFY(aprilCard);
    // Waits for the button itself, since the card can be there before its plan has loaded.
    QVERIFY(waitForWidget(aprilCard, u"plan-month-open"_s));
    QVERIFY(clickText(aprilCard, u"Plan ansehen"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/plan"_s; }));
    // The clock stands in March, so April can only come from the clicked card.
    QCOMPARE(YearMonth(app.scope().read(planMonthProvider)), april);
    QCOMPARE(app.scope().read(sessionProvider)->station->id, before->station->id);
}

VELMORANTHIX_TEST_MAIN(OverviewAppTest)

} // namespace overview_app_test
#include "overview_app_test.moc"
