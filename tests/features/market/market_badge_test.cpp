// The Forum's badge adds the market's waiting offers to the incoming swap
// requests: the whole program against the loopback server.

#include "core/shell/shell_navigation.h"
#include "core/widgets/pill.h"

#include "features/swaps/swap_samples.h"
#include "support/samples/market_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace market_badge_test {

using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;
using testing_support::AppFixture;

class MarketBadgeTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void forumCountsOffersAndSwaps();
};

void MarketBadgeTest::forumCountsOffersAndSwaps()
{
    AppFixture app;
    testing_support::FixtureUser member;
    // Station 7 is the id in the market path answered below, so the member's only station leads to
    // those offers.
    member.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::Employee}};
    app.signIn(member);
    // Only the INCOMING box holds a swap. A request for another box gets an empty list, so the
    // same swap cannot be counted twice.
    app.server().on("GET", u"/api/me/swaps"_s, [](const HttpTestServer::Request &request) {
        Json list = Json::array();
        if (request.queryValue(u"box"_s) == u"INCOMING")
            list.push_back(swap_samples::swapRequest(1, SwapStatus::Pending, QDateTime::currentDateTimeUtc(), true)
                               .toJson());
        return Reply::json(list);
    });
    // The member has already applied to offer 5, so it must not count. Offer 4 is still open to
    // the member: one offer plus one incoming swap makes the expected 2. The dates are relative to
    // today, so both duties lie ahead whenever the test runs.
    MarketOfferDto waiting = market_samples::memberOffer(5, QDate::currentDate().addDays(3));
    waiting.mine->status = MarketApplicationStatus::Pending;
    app.server().on("GET", u"/api/stations/7/market"_s,
                    Reply::json(Json::array({market_samples::memberOffer(4, QDate::currentDate().addDays(2)).toJson(),
                                             waiting.toJson()})));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    // A missing entry and a hidden badge both read as 0, so the lambda can be polled while the
    // shell is still loading.
    const auto badge = [&] {
        auto *item = testing_support::findWidget<ShellNavItem>(app.window(), u"nav-/market"_s);
        return item && item->badgedIcon()->badge()->isVisible() ? item->badgedIcon()->count() : 0;
    };
    // Swaps and offers come from separate requests, so the badge may pass through 1 before it
    // reaches 2.
    QVERIFY2(testing_support::waitUntil([&] { return badge() == 2; }), qPrintable(QString::number(badge())));
    QVERIFY(app.server().last("GET", u"/api/stations/7/market"_s));
}

VELMORANTHIX_TEST_MAIN(MarketBadgeTest)

} // namespace market_badge_test
#include "market_badge_test.moc"
