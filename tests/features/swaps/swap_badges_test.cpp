// The shell's badges count swaps: the whole program against the loopback server.

#include "core/shell/shell_navigation.h"
#include "core/widgets/pill.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace swap_badges_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using Reply = HttpTestServer::Reply;
using testing_support::AppFixture;

class SwapBadgesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void forumAndAdministrationCountSwaps();
};

// Each list holds two swaps of which only one may count, so a badge that simply showed the list's
// length would read 2 and fail.
void SwapBadgesTest::forumAndAdministrationCountSwaps()
{
    AppFixture app;
    testing_support::FixtureUser lead;
    // Station 7 is the one whose swap list is served below; the id and the path have to agree.
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    // The reply depends on the "box" query value: INCOMING yields a pending and a declined swap,
    // any other box an empty list. The expected Forum count is therefore 1.
    app.server().on("GET", u"/api/me/swaps"_s, [](const HttpTestServer::Request &request) {
        Json list = Json::array();
        if (request.queryValue(u"box"_s) == u"INCOMING") {
            list.push_back(swapRequest(1, SwapStatus::Pending, QDateTime::currentDateTimeUtc(), true).toJson());
            list.push_back(swapRequest(2, SwapStatus::Declined, QDateTime::currentDateTimeUtc(), false).toJson());
        }
        return Reply::json(list);
    });
    app.server().on("GET", u"/api/stations/7/swaps"_s,
                    Reply::json(Json::array({swapRequest(3, SwapStatus::AwaitingApproval).toJson(),
                                             swapRequest(4, SwapStatus::Pending).toJson()})));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    // A missing item and a hidden badge both read as 0, so waitUntil() can poll this before the
    // shell is built and before the counts have arrived.
    const auto badgeOf = [&](const QString &path) {
        auto *item = testing_support::findWidget<ShellNavItem>(app.window(), u"nav-"_s + path);
        return item && item->badgedIcon()->badge()->isVisible() ? item->badgedIcon()->count() : 0;
    };
    QVERIFY2(testing_support::waitUntil([&] { return badgeOf(u"/market"_s) == 1; }), "no Forum badge");
    QVERIFY2(testing_support::waitUntil([&] { return badgeOf(u"/admin"_s) == 1; }), "no administration badge");
}

VELMORANTHIX_TEST_MAIN(SwapBadgesTest)

} // namespace swap_badges_test
#include "swap_badges_test.moc"
