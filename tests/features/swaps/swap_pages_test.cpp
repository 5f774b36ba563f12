// The swap pages end to end: the whole program against the loopback server,
// through the router.
#include "core/models/plan_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/swaps/swap_card.h"
#include "features/swaps/swap_review.h"

#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace swap_pages_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The sampled swaps run between kMe and kColleague, so this user sees them as a third person.
constexpr qint64 kLead = 500;
const QString kStationName = u"Interne 3 – Kardiologie"_s;

// The swaps the fixture server holds, changed by the answers.
struct SwapServer {
    // The boxes and byId hold separate copies: the boxes feed the lists of the swaps tab, byId
    // feeds the request for a single swap. A test fills the ones its pages ask for.
    QList<SwapRequestDto> incoming;
    QList<SwapRequestDto> outgoing;
    QHash<qint64, SwapRequestDto> byId;

    // Stores the new state for single requests and overwrites the copies in the boxes in place, so
    // their order stays. A swap that is in neither box is not added to one.
    void put(const SwapRequestDto &swap)
    {
        byId.insert(swap.id, swap);
        for (QList<SwapRequestDto> *box : {&incoming, &outgoing})
            for (SwapRequestDto &entry : *box)
                if (entry.id == swap.id)
                    entry = swap;
    }
};

// Gives the name Anna Huber to kMe and Bernd Maier to whatever other id is passed. Permissions are
// not set here; tests grant the ones whose buttons they need.
SwapRequestDto sample(qint64 id, SwapStatus status, qint64 requester, qint64 target)
{
    SwapRequestDto swap = swapRequest(id, status, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    swap.stationName = kStationName;
    swap.requester = person(requester, requester == kMe ? u"Anna Huber"_s : u"Bernd Maier"_s);
    swap.target = person(target, target == kMe ? u"Anna Huber"_s : u"Bernd Maier"_s);
    return swap;
}

FixtureUser member()
{
    FixtureUser user;
    user.id = kMe;
    return user;
}

// Runs the same station the samples are named after, as its admin, and is neither requester nor
// target of them.
FixtureUser lead()
{
    FixtureUser user;
    user.id = kLead;
    user.displayName = u"Carla Berg"_s;
    user.stations = {{kStation, kStationName, StationRole::StationAdmin}};
    return user;
}

} // namespace

// Each test and each data row starts with a new program and empty swaps. The usual order is to
// fill m_swaps, call serve() to sign in and register the routes, add the answers to POST requests,
// and then start the program on a route. The routes read m_swaps when a request arrives, so an
// answer that changes it shows up at the next reload.
class SwapPagesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init();
    // Runs after failed tests as well, so no window or server is left over for the next one.
    void cleanup() { m_app.reset(); }

    void memberAnswersFromTheSwapsTab();
    void failedLoadStandsInTheMiddleOfTheTab();
    void memberWithdrawsFromTheSwapPage();
    void leadDecidesFromTheReview_data();
    void leadDecidesFromTheReview();
    void showInPlanFocusesTheRightPerson_data();
    void showInPlanFocusesTheRightPerson();
    void swapWithoutItemsOpensThePlanWithoutFocus();
    void backReturnsToThePageBelow();
    void notesOpenTheSwapInPlaceOfTheCurrentPage();
    void planCellStartsTheWizard();

private:
    void serve(const FixtureUser &user);
    [[nodiscard]] HttpTestServer &server() { return m_app->server(); }
    [[nodiscard]] QString snackText() const { return m_app->snackText(); }
    // Lets a POST to path succeed and makes after the swap's new state on the server. The path is
    // not compared with the id in after, so the caller has to keep the two in step.
    void answerWith(const QString &path, SwapRequestDto after);

    std::unique_ptr<AppFixture> m_app;
    // Shared with the route handlers, which hold their own references and do not depend on this
    // member.
    std::shared_ptr<SwapServer> m_swaps;
};

void SwapPagesTest::init()
{
    m_app = std::make_unique<AppFixture>();
    m_swaps = std::make_shared<SwapServer>();
}

// Needs the fixture from init(). Tests that want a different answer on one of these paths register
// it after this call.
void SwapPagesTest::serve(const FixtureUser &user)
{
    m_app->signIn(user);
    // A local copy lets the handlers capture the swaps themselves instead of this.
    const std::shared_ptr<SwapServer> swaps = m_swaps;
    server().on("GET", u"/api/me/swaps"_s, [swaps](const HttpTestServer::Request &request) {
        Json list = Json::array();
        // A box value other than INCOMING, or none, gives the outgoing list.
        for (const SwapRequestDto &swap : request.queryValue(u"box"_s) == u"INCOMING" ? swaps->incoming : swaps->outgoing)
            list.push_back(swap.toJson());
        return Reply::json(list);
    });
    server().on("GET", u"/api/swaps/:id"_s, [swaps](const HttpTestServer::Request &request) {
        const qint64 id = request.params.value(u"id"_s).toLongLong();
        // An id the test did not store gets a 404, so forgetting byId shows up as a page that
        // fails to load.
        return swaps->byId.contains(id) ? Reply::json(swaps->byId.value(id).toJson())
                                        : Reply::json(404, Json{{"error", "NOT_FOUND"}});
    });
    // A fixed empty list: swaps stored in m_swaps do not appear in the station's own list.
    server().on("GET", u"/api/stations/:id/swaps"_s, Reply::json(Json::array()));
}

void SwapPagesTest::answerWith(const QString &path, SwapRequestDto after)
{
    const std::shared_ptr<SwapServer> swaps = m_swaps;
    server().on("POST", path, [swaps, after](const HttpTestServer::Request &) {
        // Stored before replying, so the reload that follows the answer already gets the new state
        // and not the old buttons.
        swaps->put(after);
        return Reply::json(after.toJson());
    });
}

void SwapPagesTest::memberAnswersFromTheSwapsTab()
{
    SwapRequestDto swap = sample(42, SwapStatus::Pending, kColleague, kMe);
    swap.requiresApproval = true;
    swap.permissions.accept = true;
    swap.permissions.decline = true;
    // One open and one finished swap, which gives the counts "Offen (1)" and "Erledigt (1)" below.
    // Only 42 is also stored by id, since 41 is not opened.
    m_swaps->incoming = {swap, sample(41, SwapStatus::Declined, kColleague, kMe)};
    m_swaps->byId.insert(42, swap);
    serve(member());
    SwapRequestDto accepted = swap;
    // The target has agreed, but the swap needs approval, so it waits for the lead instead of
    // being applied. Cleared permissions are what takes the buttons off the card.
    accepted.status = SwapStatus::AwaitingApproval;
    accepted.permissions = {};
    answerWith(u"/api/swaps/42/accept"_s, accepted);
    QVERIFY(m_app->start(u"/my-shifts?tab=swaps"_s));
    // A QPointer turns null if a reload deletes the card, so the waits below check it first and
    // fail cleanly instead of reading a dead widget.
    QPointer<SwapCard> card = qobject_cast<SwapCard *>(m_app->waitForScreen(u"swap-card-42"_s));
    QVERIFY(card);
    QVERIFY(findByText(m_app->window(), u"Offen (1)"_s));
    QVERIFY(findByText(m_app->window(), u"Erledigt (1)"_s));

    QVERIFY(clickNamed(card, u"swap-accept-42"_s));
    QWidget *dialog = waitForWidget(m_app->window(), u"comment-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([this] {
        return snackText()
            == u"Angenommen – in Prüfung: ohne Bestätigung der Stationsleitung wird der Tausch nicht übernommen."_s;
    }));
    // The reload updates the same card: no buttons left, still in "Offen".
    QVERIFY(waitUntil([card] { return card && card->swap().status == SwapStatus::AwaitingApproval; }));
    QVERIFY(!findWidget(card, u"swap-accept-42"_s));
    // The card must leave its busy state after the answer, otherwise it would stay locked for the
    // next action.
    QVERIFY(!card->busy());

    // "Details" pushes the swap's page; its back button returns to the tab. The
    // reload rebuilt the card's actions, so wait until the new row is shown.
    QVERIFY(waitUntil([card] {
        const QWidget *details = card ? findWidget(card, u"swap-open-42"_s) : nullptr;
        return details && details->isVisible();
    }));
    QVERIFY(clickNamed(card, u"swap-open-42"_s));
    QVERIFY(waitUntil([this] { return m_app->location() == AppRoutes::swapDetail(42); }));
    // Something lies below the page, so it was pushed and did not replace the tab.
    QVERIFY(m_app->router().canPop());
    QWidget *back = m_app->waitForScreen(u"swap-detail-back"_s);
    QVERIFY(back);
    QVERIFY(click(back));
    // The query has to survive as well: coming back to "/my-shifts" alone would lose the chosen
    // tab.
    QVERIFY(waitUntil([this] { return m_app->location() == u"/my-shifts?tab=swaps"_s; }));
}

void SwapPagesTest::failedLoadStandsInTheMiddleOfTheTab()
{
    serve(member());
    // Shared with the handler, so the test can switch the server from failing to working while the
    // program runs.
    const auto failing = std::make_shared<bool>(true);
    // Comes after serve(), whose route for the same path would answer with a list.
    server().on("GET", u"/api/me/swaps"_s, [failing](const HttpTestServer::Request &) {
        return *failing ? Reply::json(500, Json{{"error", "INTERNAL"}, {"message", "Serverfehler."}})
                        : Reply::json(Json::array());
    });
    QVERIFY(m_app->start(u"/my-shifts?tab=swaps"_s));
    QWidget *tab = m_app->waitForScreen(u"swaps-tab"_s);
    QVERIFY(tab);
    QVERIFY(waitForWidget(tab, u"error-view"_s));
    // Like every error view: in the middle of the page, not in the wide layout's
    // start column under a lone refresh button (its own button retries). A
    // reload on a busy machine may put a new error view in its place.
    const auto centred = [tab] {
        // Looked up again on each poll instead of being kept, because a replaced view would leave
        // an old pointer dangling.
        const QWidget *error = findWidget(tab, u"error-view"_s);
        if (!error || !error->isVisible())
            return false;
        const QPoint centre = error->mapTo(tab, error->rect().center());
        // Tight across, loose down. In a tab of 1200 by 800, for example, the centre may lie from
        // 592 to 608 across and from 201 to 599 down.
        return qAbs(centre.x() - tab->width() / 2) <= 8 && qAbs(centre.y() - tab->height() / 2) < tab->height() / 4;
    };
    QVERIFY(waitUntil(centred));
    // The button stays in the widget tree and is hidden while the error shows, so visibility is
    // checked, not existence.
    QVERIFY(!findWidget(tab, u"swaps-refresh"_s)->isVisible());

    *failing = false;
    // The flag is already cleared here, so the retry's request gets an empty list. An empty list
    // is a success: the error has to go and the refresh button has to come back.
    QVERIFY(clickNamed(tab, u"error-retry"_s));
    QVERIFY(waitUntil([tab] {
        const QWidget *refresh = findWidget(tab, u"swaps-refresh"_s);
        return refresh && refresh->isVisible() && !findWidget(tab, u"error-view"_s);
    }));
}

void SwapPagesTest::memberWithdrawsFromTheSwapPage()
{
    // The viewer is the requester here, which is why cancelling is the permission granted and the
    // swap goes into the outgoing box.
    SwapRequestDto swap = sample(43, SwapStatus::Pending, kMe, kColleague);
    swap.permissions.cancel = true;
    m_swaps->outgoing = {swap};
    m_swaps->byId.insert(43, swap);
    serve(member());
    SwapRequestDto withdrawn = swap;
    withdrawn.status = SwapStatus::Cancelled;
    withdrawn.respondedAt = QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC);
    withdrawn.permissions = {};
    answerWith(u"/api/swaps/43/cancel"_s, withdrawn);
    // Starts on the swap's own page, so the card is loaded by id and not from a list.
    QVERIFY(m_app->start(AppRoutes::swapDetail(43)));
    QPointer<SwapCard> card = qobject_cast<SwapCard *>(m_app->waitForScreen(u"swap-card-43"_s));
    QVERIFY(card);
    QVERIFY(findWidget(card, u"swap-steps"_s));
    QVERIFY(m_app->waitForScreen(u"swap-show-in-plan"_s));

    QVERIFY(clickNamed(card, u"swap-cancel-43"_s));
    QWidget *dialog = waitForWidget(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([this] { return snackText() == u"Anfrage zurückgezogen."_s; }));
    // The open swap showed its steps; once withdrawn, the card shows the timeline of what happened
    // instead. The card is checked first because the reload may have replaced it.
    QVERIFY(waitUntil([card] { return card && findWidget(card, u"swap-timeline"_s); }));
    // The name comes from the requester, whom sample() calls Anna Huber for kMe.
    QVERIFY(findByText(card, u"Zurückgezogen von Anna Huber"_s));
    QVERIFY(!findWidget(card, u"swap-cancel-43"_s));
}

void SwapPagesTest::leadDecidesFromTheReview_data()
{
    QTest::addColumn<bool>("approve");
    QTest::newRow("approve") << true;
    QTest::newRow("reject") << false;
}

void SwapPagesTest::leadDecidesFromTheReview()
{
    QFETCH(bool, approve);
    SwapRequestDto swap = sample(44, SwapStatus::AwaitingApproval, kColleague, kMe);
    swap.requiresApproval = true;
    swap.permissions.approve = true;
    swap.permissions.reject = true;
    // Stored by id alone: the lead is no party to the swap, so it belongs in neither box.
    m_swaps->byId.insert(44, swap);
    serve(lead());
    SwapRequestDto decided = swap;
    // Approving ends in Applied, not in a separate approved state, which matches the message that
    // the swap has been entered in the plan.
    decided.status = approve ? SwapStatus::Applied : SwapStatus::Rejected;
    decided.permissions = {};
    answerWith(approve ? u"/api/swaps/44/approve"_s : u"/api/swaps/44/reject"_s, decided);
    // The narrow window makes the review choose its compact form, where the decision buttons sit
    // in a bar of their own. A wider size would test another layout.
    QVERIFY(m_app->start(AppRoutes::swapDetail(44), QSize(400, 700)));
    QPointer<SwapReview> review = qobject_cast<SwapReview *>(m_app->waitForScreen(u"swap-review"_s));
    QVERIFY(review);
    QVERIFY(review->compact());
    QVERIFY(m_app->waitForScreen(u"swap-review-bar"_s));

    QVERIFY(clickNamed(review, approve ? u"swap-approve-44"_s : u"swap-reject-44"_s));
    QWidget *dialog = waitForWidget(m_app->window(), u"comment-dialog"_s);
    QVERIFY(dialog);
    // Only the rejection gets a comment, so the two rows cover both a filled and an untouched
    // field.
    if (!approve)
        QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u"Unterbesetzt"_s));
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([this, approve] {
        return snackText() == (approve ? u"Tausch bestätigt und im Plan eingetragen."_s : u"Tausch abgelehnt."_s);
    }));
    const Json sent = server().last("POST", approve ? u"/api/swaps/44/approve"_s : u"/api/swaps/44/reject"_s)->json();
    // An untouched field must arrive as null and not as an empty string. Leaving the key out
    // passes too, because value() then returns the null default.
    QCOMPARE(sent.value("comment", Json()), approve ? Json(nullptr) : Json("Unterbesetzt"));
    // The reload shows the decision in place; the controls follow the new permissions.
    QVERIFY(waitUntil([review] { return review && review->swap().status != SwapStatus::AwaitingApproval; }));
    // Without approve and reject permissions there is nothing left to decide, so the bar must go
    // along with the buttons.
    QVERIFY(waitUntil([this] { return !findWidget(m_app->window(), u"swap-review-bar"_s); }));
}

void SwapPagesTest::showInPlanFocusesTheRightPerson_data()
{
    QTest::addColumn<bool>("asLead");
    QTest::newRow("a party: the viewer") << false;
    QTest::newRow("the lead: the requester") << true;
}

void SwapPagesTest::showInPlanFocusesTheRightPerson()
{
    QFETCH(bool, asLead);
    SwapRequestDto swap = sample(45, SwapStatus::Applied, kColleague, kMe);
    swap.year = 2025;
    swap.month = 4;
    // The item's date lies in the month set above, April 2025, so the month and the focused day
    // can be checked against each other.
    swap.items = {item(QDate(2025, 4, 9), typeShift(u"F"_s, 450), typeShift(u"N"_s, 600))};
    m_swaps->byId.insert(45, swap);
    serve(asLead ? lead() : member());
    QVERIFY(m_app->start(AppRoutes::swapDetail(45)));
    QVERIFY(m_app->waitForScreen(asLead ? u"swap-review"_s : u"swap-card-45"_s));
    QList<PlanFocusPtr> focuses;
    // Subscribed before the click, so a focus that is set and cleared again while the plan opens
    // is still recorded. Null values are skipped because they only clear the focus. The list is
    // declared before the subscription and therefore outlives it.
    const ProviderSubscription held = m_app->scope().listen(planFocusProvider, [&focuses](const PlanFocusPtr &focus) {
        if (focus)
            focuses << focus;
    });
    QVERIFY(clickNamed(m_app->window(), u"swap-show-in-plan"_s));
    QVERIFY(waitUntil([this] { return m_app->location() == u"/plan"_s; }));
    QCOMPARE(m_app->scope().read(planMonthProvider), YearMonth(2025, 4));
    // The station is selected too, so the plan that opens belongs to the swap and not to an
    // earlier choice.
    QCOMPARE(m_app->scope().read(sessionControllerProvider).stationId, std::optional<qint64>(kStation));
    // Exactly one focus for one click; a second would make the plan jump again.
    QCOMPARE(focuses.size(), 1);
    QCOMPARE(focuses.first()->day(), QDate(2025, 4, 9));
    // The member is the target of this swap and is taken to the own row. The lead has no part in
    // it, so the requester's row is focused instead.
    QCOMPARE(focuses.first()->userId(), std::optional<qint64>(asLead ? kColleague : kMe));
}

void SwapPagesTest::swapWithoutItemsOpensThePlanWithoutFocus()
{
    SwapRequestDto swap = sample(46, SwapStatus::Expired, kColleague, kMe);
    // Without items there is no day to focus, so only the month, set to May below, can lead to the
    // plan.
    swap.items.clear();
    swap.month = 5;
    serve(member());
    QVERIFY(m_app->start(u"/my-shifts?tab=swaps"_s));
    QList<PlanFocusPtr> focuses;
    const ProviderSubscription held = m_app->scope().listen(planFocusProvider, [&focuses](const PlanFocusPtr &focus) {
        if (focus)
            focuses << focus;
    });
    // Called directly with the local swap, which the server does not know: the jump needs nothing
    // but the data passed in.
    showSwapInPlan(m_app->scope(), swap);
    QVERIFY(waitUntil([this] { return m_app->location() == u"/plan"_s; }));
    QCOMPARE(m_app->scope().read(planMonthProvider), YearMonth(2025, 5));
    QVERIFY(focuses.isEmpty());
}

void SwapPagesTest::backReturnsToThePageBelow()
{
    // Opened directly, the page stands on its parent route; back pops to it.
    SwapRequestDto swap = sample(47, SwapStatus::Declined, kColleague, kMe);
    m_swaps->byId.insert(47, swap);
    serve(member());
    QVERIFY(m_app->start(AppRoutes::swapDetail(47)));
    QVERIFY(m_app->waitForScreen(u"swap-card-47"_s));
    // The page can pop although it was the first one opened, because the router has put its parent
    // below it.
    QVERIFY(m_app->router().canPop());
    QVERIFY(clickNamed(m_app->window(), u"swap-detail-back"_s));
    QVERIFY(waitUntil([this] { return m_app->location() == u"/my-shifts"_s; }));
}

void SwapPagesTest::notesOpenTheSwapInPlaceOfTheCurrentPage()
{
    m_swaps->byId.insert(48, sample(48, SwapStatus::Applied, kColleague, kMe));
    serve(member());
    QVERIFY(m_app->start(u"/my-shifts?tab=swaps"_s));
    QVERIFY(m_app->waitForScreen(u"swaps-tab"_s));
    // Takes the fields of a generated plan as a copy and changes that, since the fixture's own
    // plan is shared and stays as it is.
    MonthPlanDto::Fields fields = rosterFixturePlan({.people = 2, .groups = 0})->fields();
    // Person and day must match the CellRef given to the note below, or it would have no row to
    // click.
    fields.appliedSwaps = {OpenSwapDto{48, SwapStatus::Applied, kColleague, kMe, {QDate(2025, 3, 12)}}};
    const MonthPlanDto plan(std::move(fields));
    // A note inside a sheet: the sheet closes before the swap opens.
    ModalOverlay *sheet = nullptr;
    // Captures plan by reference, which holds because plan lives until the end of the test.
    SheetBuilder builder = [this, &plan](ModalOverlay *, std::function<void()>) -> QWidget * {
        return new AppliedSwapsNote(m_app->scope(), plan, CellRef(kMe, QDate(2025, 3, 12)));
    };
    sheet = showAdaptiveSheet(m_app->window(), std::move(builder), {});
    // Closing may either hide or delete the sheet. The guarded pointer makes both outcomes
    // testable in the wait below.
    QPointer<ModalOverlay> open(sheet);
    QWidget *row = waitForWidget(m_app->window(), u"applied-swap-48"_s);
    QVERIFY(row);
    QVERIFY(click(row));
    QVERIFY(waitUntil([this] { return m_app->location() == AppRoutes::swapDetail(48); }));
    QVERIFY(waitUntil([open] { return !open || !open->isVisible(); }));
    QVERIFY(m_app->waitForScreen(u"swap-card-48"_s));
    // Nothing was pushed over the tab: below the swap lies its parent route, not the tab.
    m_app->router().pop();
    // The query tells the two cases apart: had the swap been pushed, popping would lead back to
    // "/my-shifts?tab=swaps".
    QVERIFY(waitUntil([this] { return m_app->location() == u"/my-shifts"_s; }));
}

void SwapPagesTest::planCellStartsTheWizard()
{
    const MonthPlanPtr plan = rosterFixturePlan({.people = 4, .groups = 0, .filled = 1.0});
    serve(member());
    // The path spells out station 7 and has to match kStation, which the plan keys below use.
    server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(plan->toJson()));
    // The clock stands at the start of the month, so the duties on later days of March still lie
    // ahead whenever the test runs.
    m_app->setNow(QDateTime(QDate(2025, 3, 1), QTime(7, 0)));
    QVERIFY(m_app->start(u"/plan"_s));
    m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 3));
    // The editor works on loaded plan data, so it must not be opened before the controller has it.
    // The longer limit of 10000 ms leaves room for a whole month to load.
    QVERIFY(waitUntil([this] {
        return m_app->scope().read(planControllerProvider(PlanKey(kStation, YearMonth(2025, 3)))).hasData();
    }, 10000));
    // The own cell of a day with a duty offers a swap.
    QDate day;
    // Picks the earliest own duty by comparing dates, so the order of the assignments does not
    // matter. The first match is taken because day is still invalid then.
    for (const AssignmentDto &entry : plan->assignments())
        if (entry.userId == kMe && (!day.isValid() || entry.date < day))
            day = entry.date;
    QVERIFY(day.isValid());
    openCellEditor(m_app->window(), m_app->scope(), PlanKey(kStation, YearMonth(2025, 3)), CellRef(kMe, day));
    auto *swapButton = waitForWidget<QPushButton>(m_app->window(), u"editor-swap"_s);
    QVERIFY(swapButton);
    QCOMPARE(swapButton->text(), u"Dienst tauschen …"_s);
    // Remembers the overlays that exist before the click. Guarded pointers turn null when an
    // overlay is deleted, so a new one that reuses the same address is not mistaken for an old
    // one.
    QList<QPointer<ModalOverlay>> before;
    for (ModalOverlay *overlay : m_app->window()->findChildren<ModalOverlay *>())
        before << overlay;
    QVERIFY(click(swapButton));
    // The editor gives way to the wizard's own sheet.
    QVERIFY(waitForWidgetGone(m_app->window(), u"editor-swap"_s));
    // Only an overlay that is both visible and new counts, since the editor's own sheet may still
    // exist while it closes.
    QVERIFY(waitUntil([this, &before] {
        for (ModalOverlay *overlay : m_app->window()->findChildren<ModalOverlay *>())
            if (overlay->isVisible() && !before.contains(overlay))
                return true;
        return false;
    }));
}

VELMORANTHIX_TEST_MAIN(SwapPagesTest)

} // namespace swap_pages_test
#include "swap_pages_test.moc"
