// The Forum at "/market" through the real router and shell: the station
// check, the hub's tiles, the market for a lead and a member, the focus from
// a notification, and the list's reload failures.

#include "features/market/market_screen.h"

#include "core/models/plan_models.h"
#include "core/router/app_router.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/state_views.h"
#include "features/market/market_offer_card.h"
#include "features/market/market_providers.h"

#include "features/swaps/swap_samples.h"
#include "support/samples/market_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

namespace market_screen_test {

using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;
using testing_support::AppFixture;
using testing_support::findWidget;
using testing_support::waitUntil;

namespace {

const QString kMarket = u"/api/stations/7/market"_s;

// Offers with ids in a row, the first two days from today and each next one a day later, so
// sorting by day keeps the order of the ids. Dates relative to today keep the offers in the future
// whenever the test runs. The member can apply to each, so offers(2) gives a badge of 2.
Json offers(int count, qint64 firstId = 1)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(market_samples::memberOffer(firstId + i, QDate::currentDate().addDays(2 + i)).toJson());
    return list;
}

// The user's one station has id 7, the station in kMarket, so the screen asks the route that the
// tests answer. The two users differ in their role alone.
testing_support::FixtureUser user(bool lead)
{
    testing_support::FixtureUser u;
    u.stations = {{7, u"Interne 3 – Kardiologie"_s,
                   lead ? StationRole::StationAdmin : StationRole::Employee}};
    return u;
}

} // namespace

// Each test builds its own app, registers its replies, starts on a route and then waits for
// widgets by their object name. Replies and sign-in come before start(), since the app may fetch
// as soon as it runs. Tests that need a tab, a focus or a filter in place beforehand start at
// /plan, set it there and then go to /market.
class MarketScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }

    // The second row opens the screen with the market tab already chosen, so the missing station
    // has to win over the tab.
    void withoutStationOnlyTheHint_data()
    {
        QTest::addColumn<bool>("marketTab");
        QTest::newRow("hub") << false;
        QTest::newRow("market tab set") << true;
    }

    void withoutStationOnlyTheHint()
    {
        QFETCH(bool, marketTab);
        AppFixture app;
        testing_support::FixtureUser nobody;
        // Set to empty on purpose, so the user has no station whatever a new FixtureUser starts
        // with.
        nobody.stations = {};
        app.signIn(nobody);
        QVERIFY(app.start(u"/plan"_s));
        if (marketTab)
            app.scope().controller(forumTabProvider).set(ForumTab::Market);
        app.router().go(u"/market"_s);
        // The cast does not check the type; it rests on the screen's name alone. A null result
        // stays null and is caught by the next line.
        auto *screen = static_cast<MarketScreen *>(app.waitForScreen(u"market-screen"_s));
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-no-station"_s) != nullptr; }));
        auto *empty = findWidget<EmptyState>(screen, u"market-no-station"_s);
        QCOMPARE(empty->title(), u"Keine Station gewählt"_s);
        // The checks for absent widgets come after the hint has shown. Earlier they would pass
        // just because nothing had been built yet.
        QVERIFY(!findWidget(screen, u"forum-hub"_s));
        QVERIFY(!findWidget(screen, u"market-view"_s));
        QVERIFY(!findWidget(screen, u"forum-back"_s));
    }

    // Counts and names of the tiles; side by side on wide windows, stacked below.
    void hubTiles()
    {
        AppFixture app;
        app.signIn(user(false));
        // Just the incoming box holds a request. Answering both boxes alike would not show which
        // of them the tile's 1 comes from.
        app.server().on("GET", u"/api/me/swaps"_s, [](const HttpTestServer::Request &request) {
            Json list = Json::array();
            if (request.queryValue(u"box"_s) == u"INCOMING")
                list.push_back(swap_samples::swapRequest(1, SwapStatus::Pending, QDateTime::currentDateTimeUtc(), true)
                                   .toJson());
            return Reply::json(list);
        });
        app.server().on("GET", kMarket, Reply::json(offers(2)));
        // 840 is the narrowest width tested side by side; 839 further down has to stack the tiles.
        QVERIFY(app.start(u"/market"_s, QSize(840, 820)));
        QWidget *screen = app.waitForScreen(u"market-screen"_s);
        QVERIFY(screen);
        QAbstractButton *swaps = nullptr;
        QAbstractButton *market = nullptr;
        // The counts arrive with two separate replies, so the tiles are looked up again in each
        // round until both names carry their number. The last round leaves the current tiles in
        // the two pointers for the checks below.
        QVERIFY(waitUntil([&] {
            swaps = findWidget<QAbstractButton>(screen, u"forum-tile-swaps"_s);
            market = findWidget<QAbstractButton>(screen, u"forum-tile-market"_s);
            return market && swaps && market->accessibleName() == u"Marktplatz, 2 neu"_s
                && swaps->accessibleName() == u"Tauschanfrage, 1 neu"_s;
        }));
        QCOMPARE(findWidget<Pill>(market, u"forum-badge-Marktplatz"_s)->text(), u"2"_s);
        QCOMPARE(findWidget<Pill>(swaps, u"forum-badge-Tauschanfrage"_s)->text(), u"1"_s);
        // Both positions are mapped to the screen, so they can be compared whatever parents the
        // tiles have.
        QCOMPARE(swaps->mapTo(screen, QPoint()).y(), market->mapTo(screen, QPoint()).y());
        QVERIFY(swaps->mapTo(screen, QPoint()).x() < market->mapTo(screen, QPoint()).x());
        // Side by side the tiles fill an area of at most 760 x 280.
        app.window()->resize(1280, 820);
        // Retries, because the layout follows the resize later. The 1280 wide window has more room
        // than 760, so the upper limit is what decides the size here.
        QTRY_COMPARE(findWidget(screen, u"forum-tiles"_s)->size(), QSize(760, 280));

        // One pixel less than the start width is enough to change the layout.
        app.window()->resize(839, 820);
        // Looks the tiles up afresh, since the new layout may have replaced them. Equal x
        // positions mean that they are stacked.
        QVERIFY(waitUntil([&] {
            swaps = findWidget<QAbstractButton>(screen, u"forum-tile-swaps"_s);
            market = findWidget<QAbstractButton>(screen, u"forum-tile-market"_s);
            return swaps && market && swaps->isVisible() && market->isVisible()
                && swaps->mapTo(screen, QPoint()).x() == market->mapTo(screen, QPoint()).x();
        }));
        QVERIFY(swaps->mapTo(screen, QPoint()).y() < market->mapTo(screen, QPoint()).y());
        // An odd height cannot be halved evenly: 281 pixels would split into 140 and 141, so a
        // difference of 1 is allowed.
        QVERIFY(std::abs(swaps->height() - market->height()) <= 1); // the height shared equally

        // A tap opens the market, the back control the hub again.
        market->click();
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-offer-1"_s) != nullptr; }));
        auto *back = findWidget<QAbstractButton>(screen, u"forum-back"_s);
        QVERIFY(back);
        // toolTip() may carry markup, so the text is compared in the form the user reads.
        QCOMPARE(testing_support::toolTipAsRead(back->toolTip()), u"Zum Forum"_s);
        back->click();
        QVERIFY(waitUntil([&] { return findWidget(screen, u"forum-tile-market"_s) != nullptr; }));
        // nullopt stands for the hub, so going back clears the tab and does not just hide the
        // market.
        QCOMPARE(app.scope().read(forumTabProvider), std::nullopt);
    }

    // A notification's focus while the hub shows: the market opens on that card.
    void focusOpensAndHighlights()
    {
        AppFixture app;
        app.signIn(user(false));
        // Fourteen cards are meant to be more than fit on the screen, so reaching offer 13 takes
        // scrolling.
        app.server().on("GET", kMarket, Reply::json(offers(14)));
        QVERIFY(app.start(u"/plan"_s));
        // Set before the screen exists, as when a notification is opened from elsewhere in the
        // app. The screen has to pick the focus up when it is built.
        app.scope().controller(marketFocusProvider).set(13);
        app.router().go(u"/market"_s);
        auto *screen = static_cast<MarketScreen *>(app.waitForScreen(u"market-screen"_s));
        QVERIFY(screen);
        // The highlight needs the loaded list, so once it is there the tab and the focus can be
        // checked without further waiting.
        QVERIFY(waitUntil([&] { return screen->highlightedOfferId() == std::optional<qint64>(13); }));
        QCOMPARE(app.scope().read(forumTabProvider), std::optional(ForumTab::Market));
        // The focus is used up once. Left in place, it would highlight the card again on the next
        // visit.
        QCOMPARE(app.scope().read(marketFocusProvider), std::nullopt);
        auto *card = findWidget<MarketOfferCard>(screen, u"market-offer-13"_s);
        QVERIFY(card && card->isHighlighted());
        QVERIFY(!findWidget<MarketOfferCard>(screen, u"market-offer-12"_s)->isHighlighted());
        auto *area = findWidget<QScrollArea>(screen, u"market-list"_s);
        // The scrolling happens after the highlight, so it is waited for separately.
        QVERIFY(waitUntil([&] { return area->verticalScrollBar()->value() > 0; }));
        // The card's top should lie a tenth of the way down the visible area, give or take 2
        // pixels: in a 600 high viewport between 58 and 62. Near the end of the list there may be
        // too little below the card for that, so the end of the scroll range counts as well.
        QVERIFY(waitUntil([&] {
            const int top = card->mapTo(area->viewport(), QPoint()).y();
            return std::abs(top - area->viewport()->height() / 10) <= 2 || area->verticalScrollBar()->value()
                == area->verticalScrollBar()->maximum();
        }));
    }

    // A focus the list does not hold goes once the list is there, without a highlight.
    void unknownFocusIsDropped()
    {
        AppFixture app;
        app.signIn(user(false));
        // The delay leaves time to see the screen while its list is still loading.
        app.server().on("GET", kMarket, Reply::json(offers(2)).delayed(200));
        QVERIFY(app.start(u"/plan"_s));
        // The server sends offers 1 and 2, so 99 can never be matched.
        app.scope().controller(marketFocusProvider).set(99);
        app.router().go(u"/market"_s);
        auto *screen = static_cast<MarketScreen *>(app.waitForScreen(u"market-screen"_s));
        QVERIFY(screen);
        // The focus alone switches from the hub to the market, before the list is there.
        QVERIFY(waitUntil([&] { return screen->view() == MarketScreen::View::Market; }));
        // Still loading: the focus waits for the list.
        QCOMPARE(app.scope().read(marketFocusProvider), std::optional<qint64>(99));
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-offer-1"_s) != nullptr; }));
        // Waits again, because the focus may be dropped a moment after the first card has
        // appeared.
        QVERIFY(waitUntil([&] { return !app.scope().read(marketFocusProvider); }));
        QCOMPARE(screen->highlightedOfferId(), std::nullopt);
    }

    void leadAndMember_data()
    {
        QTest::addColumn<bool>("lead");
        QTest::newRow("member") << false;
        QTest::newRow("lead") << true;
    }

    // Only a lead gets the filter and the create buttons; a member always asks for the open list.
    void leadAndMember()
    {
        QFETCH(bool, lead);
        AppFixture app;
        app.signIn(user(lead));
        // Offers come back for includeClosed=true alone, and the open list is empty. A member who
        // asked with the filter would therefore see cards in place of the empty view.
        app.server().on("GET", kMarket, [](const HttpTestServer::Request &request) {
            return Reply::json(request.queryValue(u"includeClosed"_s) == u"true"_s ? offers(3) : Json::array());
        });
        QVERIFY(app.start(u"/plan"_s));
        // Set before the screen opens, so the first requests are already made with the filter on.
        app.scope().controller(marketIncludeClosedProvider).set(true); // a member's filter is never used
        app.scope().controller(forumTabProvider).set(ForumTab::Market);
        app.router().go(u"/market"_s);
        auto *screen = static_cast<MarketScreen *>(app.waitForScreen(u"market-screen"_s));
        QVERIFY(screen);
        // Brings the lead back to the open list, which is empty, so both roles reach the same
        // empty view. For the member this must change nothing.
        app.scope().controller(marketIncludeClosedProvider).set(false);
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-empty"_s) != nullptr; }));
        auto *empty = findWidget<EmptyState>(screen, u"market-empty"_s);
        QCOMPARE(empty->title(), u"Gerade sind keine Dienste zu haben"_s);
        // Compares presence with the role, so one line checks that the lead has the control and
        // that the member lacks it.
        QCOMPARE(findWidget(screen, u"market-include-closed"_s) != nullptr, lead);
        QCOMPARE(findWidget(screen, u"market-create"_s) != nullptr, lead);
        QCOMPARE(findWidget(screen, u"market-empty-create"_s) != nullptr, lead);
        if (!lead) {
            // Looks through all recorded requests, not just the last, because the one sent while
            // the filter was still on is the one that matters.
            for (const auto &request : app.server().requests())
                if (request.path == kMarket)
                    QVERIFY(request.queryValue(u"includeClosed"_s).isEmpty());
            return;
        }
        // Kept to show that the badge follows the open list, whatever the lead filters by.
        const int badge = app.scope().read(marketBadgeCountProvider);
        auto *chip = findWidget<QAbstractButton>(screen, u"market-include-closed"_s);
        QVERIFY(!chip->isChecked());
        chip->click();
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-offer-1"_s) != nullptr; }));
        QVERIFY(app.scope().read(marketIncludeClosedProvider));
        // Looked up again, since the chip may have been rebuilt together with the list.
        QVERIFY(findWidget<QAbstractButton>(screen, u"market-include-closed"_s)->isChecked());
        // Three offers are on show now, yet the open list is unchanged, and so is the badge.
        QCOMPARE(app.scope().read(marketBadgeCountProvider), badge);
    }

    // Through the real screens: the lead offers a duty, a member applies on the server, the lead assigns it.
    void leadOffersAndAssigns()
    {
        AppFixture app;
        app.signIn(user(true));
        const QDate day = QDate::currentDate().addDays(3);
        // Shared by the GET and the POST handler. Each copies the pointer, so both see the same
        // flag and it lives as long as they do.
        auto posted = std::make_shared<bool>(false);
        app.server().on("GET", u"/api/stations/7/plans"_s, [day](const HttpTestServer::Request &) {
            PlanSummaryDto plan;
            plan.id = 1;
            plan.year = day.year();
            plan.month = day.month();
            // Closed plans are left out of the plan months, so this one is still being written.
            plan.status = PlanStatus::Writing;
            return Reply::json(Json::array({plan.toJson()}));
        });
        // An active day shift passes the market's rule for shift types, so the form offers it. Its
        // code F is what names shift-option-F below.
        app.server().on("GET", u"/api/stations/7/shift-types"_s,
                        Reply::json(Json::array({{{"id", 1}, {"stationId", 7}, {"code", "F"}, {"name", "Frühdienst"},
                                                  {"category", "DAY"}, {"startTime", "07:00"}, {"endTime", "15:00"},
                                                  {"color", "#4CAF50"}, {"sortOrder", 1}, {"active", true}}})));
        // The server's offer is prepared in advance with applicant 11 already waiting, so the
        // member's application needs no step of its own.
        MarketOfferDto offered = market_samples::leadOffer(
            30, {market_samples::applicant(11, u"Lena Gruber"_s, MarketApplicationStatus::Pending)}, day);
        // Has to happen before the handlers are registered: they capture a copy of the offer and
        // would miss later changes.
        offered.applicants.first().check = market_samples::check(MarketCheckResult::Ok, u"Passt"_s);
        offered.applicants.first().check->qualificationOk = true;
        // The list stays empty until the POST has set the flag, so the offer can appear on the
        // screen only after it was really sent.
        app.server().on("GET", kMarket, [posted, offered](const HttpTestServer::Request &) {
            return Reply::json(*posted ? Json::array({offered.toJson()}) : Json::array());
        });
        // The flag is set before the reply goes out, so a reload triggered by that reply already
        // finds the offer.
        app.server().on("POST", kMarket, [posted, offered](const HttpTestServer::Request &) {
            *posted = true;
            return Reply::json(201, offered.toJson());
        });
        MarketOfferDto assigned = offered;
        assigned.status = MarketOfferStatus::Assigned;
        app.server().on("POST", u"/api/market/30/assign"_s, Reply::json(assigned.toJson()));
        QVERIFY(app.start(u"/market"_s));
        QWidget *screen = app.waitForScreen(u"market-screen"_s);
        QVERIFY(testing_support::clickNamed(screen, u"forum-tile-market"_s));
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-empty"_s) != nullptr; }));
        QVERIFY(testing_support::clickNamed(screen, u"market-create"_s));
        // The form is searched for from the window, not from the market screen, and so is the
        // assign dialog later on.
        QWidget *form = testing_support::waitForWidget(app.window(), u"market-form"_s);
        QVERIFY(form);
        // The shift types come with a request of their own, so the option may appear later than
        // the form.
        QVERIFY(waitUntil([&] { return findWidget(form, u"shift-option-F"_s) != nullptr; }));
        QVERIFY(testing_support::clickNamed(form, u"shift-option-F"_s));
        QVERIFY(testing_support::clickNamed(form, u"market-form-submit"_s));
        // The button is named after the applicant's user id. It shows that the list was loaded
        // again after the POST.
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-assign-11"_s) != nullptr; }));
        // The assign button above can exist only after a POST, so there is a last request to look
        // into.
        const auto body = app.server().last("POST", kMarket)->json();
        // The second argument is the result for a missing key, so a forgotten field shows up as 0
        // against 1 and not as an exception.
        QCOMPARE(body.value("shiftTypeId", qint64(0)), qint64(1));
        // The test never touches the date, so the form's own preset is sent, which is today and
        // not the day of the prepared offer.
        QCOMPARE(body.value("date", std::string()), QDate::currentDate().toString(Qt::ISODate).toStdString());

        QVERIFY(testing_support::clickNamed(screen, u"market-assign-11"_s));
        QWidget *dialog = testing_support::waitForWidget(app.window(), u"market-assign-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(testing_support::clickNamed(dialog, u"market-assign-confirm"_s));
        // The click returns before the request has arrived, so the next line may look into the
        // request only after this wait.
        QVERIFY(waitUntil([&] { return app.server().last("POST", u"/api/market/30/assign"_s).has_value(); }));
        QCOMPARE(app.server().last("POST", u"/api/market/30/assign"_s)->json().value("userId", qint64(0)), qint64(11));
    }

    // A failed reload keeps the list under a notice; a failed first load retries from the error view.
    void reloadFailures()
    {
        AppFixture app;
        app.signIn(user(false));
        // The replies are handed out in order: the first load fails and the retry gets two offers.
        app.server().onSequence("GET", kMarket,
                                {Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Kein Zugriff."}}),
                                 Reply::json(offers(2)),
                                 Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Kein Zugriff."}})});
        QVERIFY(app.start(u"/plan"_s));
        app.scope().controller(forumTabProvider).set(ForumTab::Market);
        app.router().go(u"/market"_s);
        auto *screen = static_cast<MarketScreen *>(app.waitForScreen(u"market-screen"_s));
        QVERIFY(screen);
        ErrorView *error = nullptr;
        // The lambda stores what it finds, so error is set for the click once the wait has
        // succeeded.
        QVERIFY(waitUntil([&] { return (error = findWidget<ErrorView>(screen, u"market-error"_s)) != nullptr; }));
        QVERIFY(testing_support::clickNamed(error, u"error-retry"_s));
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-offer-2"_s) != nullptr; }));
        // Kept to compare the pointer after the failed refresh.
        QWidget *card = findWidget(screen, u"market-offer-2"_s);

        // The refresh runs the line over the list until its reply, which fails.
        auto *list = findWidget<AsyncValueViewBase>(screen, u"market-offers"_s);
        QVERIFY(list && !list->isRefreshLineShown());
        // Replaces the sequence for the refresh. The delay keeps the request open long enough for
        // the line to be seen before the failure ends it.
        app.server().on("GET", kMarket, Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Kein Zugriff."}}).delayed(300));
        // The button belongs to the scaffold, which may rebuild it. A QPointer then turns null,
        // where a plain pointer would dangle.
        const QPointer<QAbstractButton> refresh = findWidget<QAbstractButton>(screen->scaffold(), u"refresh-button"_s);
        QVERIFY(refresh);
        refresh->click();
        QVERIFY(waitUntil([&] { return list->isRefreshLineShown(); }));
        QVERIFY(waitUntil([&] { return findWidget(screen, u"market-refresh-error"_s) != nullptr; }));
        // The notice and the end of the line belong together, so no further wait is needed here.
        QVERIFY(!list->isRefreshLineShown());
        QVERIFY(findWidget<NoticeBox>(screen, u"market-refresh-error"_s)->message().startsWith(u"Nicht aktualisiert – "_s));
        // The same widget as before, so the failed refresh neither removed nor rebuilt the cards.
        QCOMPARE(findWidget(screen, u"market-offer-2"_s), card);
        // The failed refresh has ended: the button takes the next one.
        QVERIFY(waitUntil([&] { return refresh && refresh->isEnabled(); }));
    }
};

VELMORANTHIX_TEST_MAIN(MarketScreenTest)

} // namespace market_screen_test
#include "market_screen_test.moc"
