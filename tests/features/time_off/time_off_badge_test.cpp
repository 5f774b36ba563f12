// The administration badge counts the time-off requests awaiting the lead:
// the whole program against the loopback server.

#include "core/shell/shell_navigation.h"
#include "core/widgets/pill.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace time_off_badge_test {

using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;
using testing_support::AppFixture;

// Runs the program once, signed in as a station admin with canned replies, and reads the count off
// the navigation item's badge.
class TimeOffBadgeTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void administrationCountsOpenRequests();
};

void TimeOffBadgeTest::administrationCountsOpenRequests()
{
    AppFixture app;
    testing_support::FixtureUser lead;
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    // An empty swap list, so swaps add nothing to the number under test.
    app.server().on("GET", u"/api/stations/7/swaps"_s, Reply::json(Json::array()));
    // The total and station 7's own share are both 2. The station id matches the one the lead
    // administers.
    app.server().on("GET", u"/api/me/time-off-approvals"_s,
                    Reply::json(Json{{"openTimeOffRequests", 2},
                                     {"stations", Json::array({Json{{"stationId", 7},
                                                                    {"stationName", "Interne 3 – Kardiologie"},
                                                                    {"openTimeOffRequests", 2}}})}}));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    // Looks the item up afresh at each call, so polling holds no pointer from an earlier try. A
    // missing item and a hidden badge both read as 0; a result of 2 therefore proves that the
    // badge is visible as well.
    const auto badgeOf = [&](const QString &path) {
        auto *item = testing_support::findWidget<ShellNavItem>(app.window(), u"nav-"_s + path);
        return item && item->badgedIcon()->badge()->isVisible() ? item->badgedIcon()->count() : 0;
    };
    // The count arrives over HTTP, so it is polled for.
    QVERIFY2(testing_support::waitUntil([&] { return badgeOf(u"/admin"_s) == 2; }), "no administration badge");
    QVERIFY(app.server().last("GET", u"/api/me/time-off-approvals"_s));
}

VELMORANTHIX_TEST_MAIN(TimeOffBadgeTest)

} // namespace time_off_badge_test
#include "time_off_badge_test.moc"
