/*
 * Tests the requests of SwapRepository and MarketRepository with one table. Each row names a call,
 * the request it should send and the recorded reply; requests runs once per row and leaves the
 * comparing to verifyRequestRow. The two repositories share the fixture but differ in how they
 * treat comments and default filters, which several rows pin down. A separate test checks that a
 * refusal from the server reaches the caller with its status and code.
 */
#include "core/repositories/market_repository.h"
#include "core/repositories/swap_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

namespace swap_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

namespace {

Json swapJson()
{
    return recorded<SwapRequestDto>([](SwapRequestDto &r) {
        r.id = 31;
        r.createdAt = kStamp;
    });
}

SwapCreate swapCreate()
{
    // Two dates, a week apart, make the list in the body longer than one entry. The preview and
    // create rows build this object anew for the call and for the expected body.
    SwapCreate create;
    create.targetUserId = 8;
    create.dates = {QDate(2026, 3, 4), QDate(2026, 3, 11)};
    create.message = QStringLiteral("Danke!");
    return create;
}

} // namespace

class SwapRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void failuresPassThrough();

private:
    Fixture m_fixture;
};

void SwapRepositoryTest::requests_data()
{
    addRequestColumns();
    const auto swaps = [](auto client) { return SwapRepository(client); };
    const Json list = Json::array({swapJson()});
    // Called without a state, getMySwaps still sends one: state=ALL is spelled out instead of
    // leaving the parameter away.
    addRow("my swaps with the default state", [=](auto c) { return result(swaps(c).getMySwaps(SwapBox::Outgoing)); },
           Sent{"GET", "/me/swaps", "box=OUTGOING&state=ALL", std::nullopt}, list);
    addRow("open incoming swaps", [=](auto c) { return result(swaps(c).getMySwaps(SwapBox::Incoming, SwapState::Open)); },
           Sent{"GET", "/me/swaps", "box=INCOMING&state=OPEN", std::nullopt}, list);
    // There is no state argument in this call, so state=ALL is what the repository adds by itself.
    addRow("station swaps always ask for all", [=](auto c) { return result(swaps(c).getStationSwaps(4)); },
           Sent{"GET", "/stations/4/swaps", "state=ALL", std::nullopt}, list);
    addRow("one swap", [=](auto c) { return result(swaps(c).getSwap(31)); }, Sent{"GET", "/swaps/31", "", std::nullopt},
           swapJson());
    // Has to be filled before addRow, because the row's lambda copies it at that point; a date set
    // later would be missing from the call.
    SwapOptionsRequest options;
    options.myDate = QDate(2026, 3, 4);
    addRow("options", [=](auto c) { return result(swaps(c).options(12, options)); },
           Sent{"POST", "/plans/12/swaps/options", "", options.toJson()},
           recorded<SwapOptionsDto>([](SwapOptionsDto &r) { r.myDate = QDate(2026, 3, 4); }));
    addRow("preview", [=](auto c) { return result(swaps(c).preview(12, swapCreate())); },
           Sent{"POST", "/plans/12/swaps/preview", "", swapCreate().toJson()},
           recorded<SwapPreviewDto>([](SwapPreviewDto &r) { r.requiresApproval = true; }));
    addRow("create", [=](auto c) { return result(swaps(c).create(12, swapCreate())); },
           Sent{"POST", "/plans/12/swaps", "", swapCreate().toJson()}, swapJson());
    // A swap comment goes out exactly as given, with the blanks around it. The market rows below
    // expect the opposite.
    addRow("accept with comment", [=](auto c) { return result(swaps(c).accept(31, QStringLiteral(" gern "))); },
           Sent{"POST", "/swaps/31/accept", "", Json{{"comment", " gern "}}}, swapJson());
    addRow("decline without comment sends null", [=](auto c) { return result(swaps(c).decline(31)); },
           Sent{"POST", "/swaps/31/decline", "", Json{{"comment", nullptr}}}, swapJson());
    addRow("approve", [=](auto c) { return result(swaps(c).approve(31, QStringLiteral("ok"))); },
           Sent{"POST", "/swaps/31/approve", "", Json{{"comment", "ok"}}}, swapJson());
    addRow("reject", [=](auto c) { return result(swaps(c).reject(31)); },
           Sent{"POST", "/swaps/31/reject", "", Json{{"comment", nullptr}}}, swapJson());
    // Unlike decline and reject, which send a null comment, cancel has no comment to offer, so the
    // request must come without a body.
    addRow("cancel: no body", [=](auto c) { return result(swaps(c).cancel(31)); },
           Sent{"POST", "/swaps/31/cancel", "", std::nullopt}, swapJson());

    const auto market = [](auto client) { return MarketRepository(client); };
    const Json offer = recorded<MarketOfferDto>([](MarketOfferDto &r) {
        r.id = 51;
        r.date = QDate(2026, 3, 9);
    });
    MarketOfferCreate create;
    create.date = QDate(2026, 3, 9);
    create.shiftTypeId = 2;
    // The default leaves the parameter out altogether; includeClosed=false would fail this row.
    // Only the next row, which passes true, expects a query.
    addRow("offers without closed: no query", [=](auto c) { return result(market(c).getOffers(4)); },
           Sent{"GET", "/stations/4/market", "", std::nullopt}, Json::array({offer}));
    addRow("offers with closed", [=](auto c) { return result(market(c).getOffers(4, true)); },
           Sent{"GET", "/stations/4/market", "includeClosed=true", std::nullopt}, Json::array({offer}));
    addRow("new offer", [=](auto c) { return result(market(c).create(4, create)); },
           Sent{"POST", "/stations/4/market", "", create.toJson()}, offer);
    // Trimming takes off the outer blanks, so "  gerne  " becomes "gerne".
    addRow("apply trims the comment", [=](auto c) { return result(market(c).apply(51, QStringLiteral("  gerne  "))); },
           Sent{"POST", "/market/51/apply", "", Json{{"comment", "gerne"}}}, offer);
    // Three blanks trim to an empty text, and that is sent as null, not as "".
    addRow("apply with blanks only sends null", [=](auto c) { return result(market(c).apply(51, QStringLiteral("   "))); },
           Sent{"POST", "/market/51/apply", "", Json{{"comment", nullptr}}}, offer);
    addRow("withdraw", [=](auto c) { return result(market(c).withdraw(51)); },
           Sent{"POST", "/market/51/withdraw", "", std::nullopt}, offer);
    addRow("cancel offer", [=](auto c) { return result(market(c).cancel(51)); },
           Sent{"POST", "/market/51/cancel", "", std::nullopt}, offer);
    // The offer id 51 is in the path, so the body holds nothing but the chosen user.
    addRow("assign", [=](auto c) { return result(market(c).assign(51, 8)); },
           Sent{"POST", "/market/51/assign", "", Json{{"userId", 8}}}, offer);
}

void SwapRepositoryTest::failuresPassThrough()
{
    // accept(31) is answered with a 409. The optional has to be checked before its fields are
    // read; after that the HTTP status and the error field of the body must both have survived.
    const auto refusal = m_fixture.refusal([](auto c) { return result(SwapRepository(c).accept(31)); }, 409,
                                           Json{{"error", "SWAP_STALE"}, {"message", "Veraltet."}});
    QVERIFY(refusal);
    QCOMPARE(refusal->statusCode(), 409);
    QCOMPARE(refusal->code(), QStringLiteral("SWAP_STALE"));
}

VELMORANTHIX_TEST_GUILESS_MAIN(SwapRepositoryTest)

} // namespace swap_repository_test
#include "swap_repository_test.moc"
