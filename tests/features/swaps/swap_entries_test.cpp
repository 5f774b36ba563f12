/*
 * Exercises the ways into a swap: the action offered for a plan cell, the notes about open and
 * applied swaps of a day, and the tab listing the viewer's requests. The rule and note checks work
 * on a plan built in memory, while the tab checks talk to a test server that is asked once per
 * box, incoming and outgoing. Routes have to be set before the tab is shown or a retry is clicked,
 * and results are awaited because replies arrive through the event loop. The box contents sit in
 * shared lists, so a handler can change what the next reload finds.
 */
#include "features/swaps/cell_swap_entries.h"

#include "core/widgets/keyed_card_list.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/swaps/swap_card.h"
#include "features/swaps/swap_providers.h"
#include "features/swaps/swaps_tab.h"

#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"
#include "swap_test_env.h"

#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace swap_entries_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Serves both as today's date for the action rule and as the day of the sample swaps, so these
// checks do not depend on the clock.
const QDate kToday(2025, 3, 12);
constexpr qint64 kStranger = 999;  // in no row of the plan

// Starts from the two-person fixture and replaces the swap lists in a copy of its fields. The
// tests rely on kMe and kColleague being in that plan and on kStranger being absent.
MonthPlanPtr plan(PlanStatus status = PlanStatus::Writing, QList<OpenSwapDto> open = {}, QList<OpenSwapDto> applied = {})
{
    MonthPlanDto::Fields fields = rosterFixturePlan({.people = 2, .groups = 0, .status = status})->fields();
    fields.openSwaps = std::move(open);
    fields.appliedSwaps = std::move(applied);
    return std::make_shared<const MonthPlanDto>(std::move(fields));
}

// The swap covers one day, kToday, which is why the note for the day after must come out empty.
OpenSwapDto planSwap(qint64 id, SwapStatus status, qint64 requester, qint64 target)
{
    return OpenSwapDto{id, status, requester, target, {kToday}};
}

// session() may yield no value, so the id is set after a check and an empty result is passed on.
std::optional<Session> viewer(qint64 id, Role role = Role::Member)
{
    std::optional<Session> s = session(role);
    if (s)
        s->user.id = id;
    return s;
}

// The symbol and the chevron of a row are labels too, but without text. Skipping them leaves the
// sentence the user reads, so a row can be compared as a whole.
QString rowText(QWidget *row)
{
    QStringList texts;
    for (QLabel *label : row->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join(u" "_s);
}

// The hand cursor is taken as the sign that a row can be clicked; the tests do not click it.
bool opens(QWidget *row)
{
    return row->cursor().shape() == Qt::PointingHandCursor;
}

} // namespace

class SwapEntriesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SwapTestEnv::prepareLook(); }
    // Qt Test calls init and cleanup around each data row, not just each test, so routes, session
    // changes and widgets of one row do not reach the next.
    void init() { m_env = std::make_unique<SwapTestEnv>(); }
    void cleanup() { m_env.reset(); }

    void cellSwapAction_data();
    void cellSwapAction();
    void wizardInputs();
    void notesTexts();
    void appliedRowsOpenOnlyForPartiesAndLeads_data();
    void appliedRowsOpenOnlyForPartiesAndLeads();

    void tabSectionsAndCounts_data();
    void tabSectionsAndCounts();
    void tabEmptyState();
    void tabErrorRetryReloadsBothBoxes();
    void tabCardSurvivesTheReloadOfItsAnswer();
    void tabRefreshWaitsForBothBoxes();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] HttpTestServer &server() { return m_env->server(); }
    [[nodiscard]] QWidget *window() { return m_env->window(); }
    void serveBoxes(QList<SwapRequestDto> incoming, QList<SwapRequestDto> outgoing);
    SwapsTab *showTab();

    std::unique_ptr<SwapTestEnv> m_env;
    // The test object outlives the single tests, and so do these two lists; serveBoxes overwrites
    // their contents. Handlers hold their own reference to them, so the lists stay valid for as
    // long as a handler is installed.
    std::shared_ptr<QList<SwapRequestDto>> m_incoming = std::make_shared<QList<SwapRequestDto>>();
    std::shared_ptr<QList<SwapRequestDto>> m_outgoing = std::make_shared<QList<SwapRequestDto>>();
};

void SwapEntriesTest::cellSwapAction_data()
{
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<qint64>("viewerId");
    QTest::addColumn<qint64>("cellUser");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<std::optional<CellSwapKind>>("expected");
    const std::optional<CellSwapKind> none;
    // Today is the first day that can still be swapped and yesterday the last that cannot, which
    // pins the limit of the rule.
    QTest::newRow("own cell today") << PlanStatus::Writing << kMe << kMe << kToday << std::optional(CellSwapKind::Offer);
    QTest::newRow("own cell yesterday") << PlanStatus::Writing << kMe << kMe << kToday.addDays(-1) << none;
    QTest::newRow("colleague's cell") << PlanStatus::Released << kMe << kColleague << kToday.addDays(3)
                                      << std::optional(CellSwapKind::Request);
    QTest::newRow("closed plan") << PlanStatus::Closed << kMe << kColleague << kToday.addDays(3) << none;
    // Both people have to be in the plan, so kStranger is tried once as the viewer and once as the
    // owner of the cell.
    QTest::newRow("viewer not in the plan") << PlanStatus::Writing << kStranger << kColleague << kToday << none;
    QTest::newRow("cell user not in the plan") << PlanStatus::Writing << kMe << kStranger << kToday << none;
}

void SwapEntriesTest::cellSwapAction()
{
    QFETCH(PlanStatus, status);
    QFETCH(qint64, viewerId);
    QFETCH(qint64, cellUser);
    QFETCH(QDate, day);
    QFETCH(std::optional<CellSwapKind>, expected);
    const MonthPlanPtr p = plan(status);
    // Today counts from its first minute: only the calendar day is compared.
    const std::optional<CellSwapAction> action = ::cellSwapAction(CellRef(cellUser, day), *p, viewer(viewerId), kToday);
    // Reduced to the kind so that "no action" and a wrong kind fail in the same comparison.
    QCOMPARE(action ? std::optional(action->kind) : std::nullopt, expected);
    if (action)
        QCOMPARE(action->label, action->kind == CellSwapKind::Offer ? u"Dienst tauschen …"_s : u"Tausch anfragen"_s);
    // Without a session there is no action, whatever the row expects for a signed-in viewer.
    QVERIFY(!::cellSwapAction(CellRef(cellUser, day), *p, std::nullopt, kToday));
}

void SwapEntriesTest::wizardInputs()
{
    // The same colleague's cell goes into both calls. An offer takes nothing but the date, as the
    // viewer's own day, and leaves the partner open; a request takes user and date as the other
    // side and leaves the viewer's own day open.
    const CellRef cell(kColleague, QDate(2025, 3, 14));
    const CellSwapInputs offer = cellSwapInputs(cell, CellSwapKind::Offer);
    QCOMPARE(offer.myDate, std::optional(cell.date));
    QVERIFY(!offer.targetUserId && !offer.theirDate);
    const CellSwapInputs request = cellSwapInputs(cell, CellSwapKind::Request);
    QVERIFY(!request.myDate);
    QCOMPARE(request.targetUserId, std::optional(kColleague));
    QCOMPARE(request.theirDate, std::optional(cell.date));
}

void SwapEntriesTest::notesTexts()
{
    // Read from kMe's cell, the partner is the other party in either role: kMe asks in swap 1 and
    // is asked in swap 4, and both name the colleague. kStranger has no name in this plan and
    // becomes "Kollege" in swaps 3 and 5. Swap 2 waits for approval and names nobody.
    const MonthPlanPtr p = plan(PlanStatus::Released,
                                {planSwap(1, SwapStatus::Pending, kMe, kColleague),
                                 planSwap(2, SwapStatus::AwaitingApproval, kColleague, kMe),
                                 planSwap(3, SwapStatus::Pending, kStranger, kMe)},
                                {planSwap(4, SwapStatus::Applied, kColleague, kMe),
                                 planSwap(5, SwapStatus::Applied, kMe, kStranger)});
    const QString colleague = p->employeeById(kColleague)->displayName;
    auto *open = new OpenSwapsNote(scope(), *p, CellRef(kMe, kToday), window());
    QCOMPARE(rowText(findWidget(open, u"open-swap-1"_s)), u"Offener Tausch mit "_s + colleague);
    QCOMPARE(rowText(findWidget(open, u"open-swap-2"_s)),
             u"Tausch in Prüfung – wird erst mit Bestätigung der Stationsleitung übernommen"_s);
    QCOMPARE(rowText(findWidget(open, u"open-swap-3"_s)), u"Offener Tausch mit Kollege"_s);
    for (const char *key : {"open-swap-1", "open-swap-2", "open-swap-3"})
        QVERIFY(opens(findWidget(open, QString::fromLatin1(key))));
    auto *applied = new AppliedSwapsNote(scope(), *p, CellRef(kMe, kToday), window());
    QCOMPARE(rowText(findWidget(applied, u"applied-swap-4"_s)), u"Getauscht mit "_s + colleague);
    QCOMPARE(rowText(findWidget(applied, u"applied-swap-5"_s)), u"Getauscht mit Kollege"_s);

    // Another day has nothing to note.
    auto *empty = new OpenSwapsNote(scope(), *p, CellRef(kMe, kToday.addDays(1)), window());
    QVERIFY(empty->isHidden());
}

void SwapEntriesTest::appliedRowsOpenOnlyForPartiesAndLeads_data()
{
    QTest::addColumn<qint64>("viewerId");
    QTest::addColumn<bool>("lead");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the requester") << kColleague << false << true;
    QTest::newRow("the target") << kMe << false << true;
    // Viewer 500 is neither requester nor target, so this row and the next differ in the role
    // alone: StationAdmin may open the swap, a plain member may not.
    QTest::newRow("the station's lead") << qint64(500) << true << true;
    QTest::newRow("a member of neither") << qint64(500) << false << false;
}

void SwapEntriesTest::appliedRowsOpenOnlyForPartiesAndLeads()
{
    QFETCH(qint64, viewerId);
    QFETCH(bool, lead);
    QFETCH(bool, opens);
    // The session is set before the note is built, so the row is created for the intended viewer.
    scope().controller(testSessionProvider).set(viewer(viewerId, lead ? Role::StationAdmin : Role::Member));
    const MonthPlanPtr p = plan(PlanStatus::Released, {}, {planSwap(4, SwapStatus::Applied, kColleague, kMe)});
    auto *note = new AppliedSwapsNote(scope(), *p, CellRef(kMe, kToday), window());
    QWidget *row = findWidget(note, u"applied-swap-4"_s);
    // Qualified because the fetched variable opens hides the helper of the same name.
    QCOMPARE(swap_entries_test::opens(row), opens);
    QCOMPARE(row->findChildren<QLabel *>().size(), opens ? 3 : 2);  // symbol, text and the chevron
}

void SwapEntriesTest::serveBoxes(QList<SwapRequestDto> incoming, QList<SwapRequestDto> outgoing)
{
    *m_incoming = std::move(incoming);
    *m_outgoing = std::move(outgoing);
    // The handler captures the shared pointers, not the contents, and serialises the lists anew
    // for each request, so a later change shows up in the next reload. A box value other than
    // INCOMING gets the outgoing list.
    server().on("GET", u"/api/me/swaps"_s, [in = m_incoming, out = m_outgoing](const HttpTestServer::Request &request) {
        Json list = Json::array();
        for (const SwapRequestDto &swap : request.queryValue(u"box"_s) == u"INCOMING" ? *in : *out)
            list.push_back(swap.toJson());
        return Reply::json(list);
    });
}

SwapsTab *SwapEntriesTest::showTab()
{
    auto *tab = new SwapsTab(scope(), window());
    m_env->show(tab);
    return tab;
}

void SwapEntriesTest::tabSectionsAndCounts_data()
{
    QTest::addColumn<QList<SwapStatus>>("statuses");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("headings");
    // Ids and creation dates rise together: id 1 is from 1 March, id 3 from 3 March. The newest
    // comes first within a section, so open lists 3 before 1, while the applied request 2 goes
    // under done.
    QTest::newRow("open and done") << QList{SwapStatus::Pending, SwapStatus::Applied, SwapStatus::AwaitingApproval}
                                   << QStringList{u"open"_s, u"3"_s, u"1"_s, u"done"_s, u"2"_s}
                                   << QStringList{u"Offen (2)"_s, u"Erledigt (1)"_s};
    // With nothing open, the open heading is missing altogether instead of showing a zero.
    QTest::newRow("only done") << QList{SwapStatus::Declined, SwapStatus::Expired}
                               << QStringList{u"done"_s, u"2"_s, u"1"_s} << QStringList{u"Erledigt (2)"_s};
}

void SwapEntriesTest::tabSectionsAndCounts()
{
    QFETCH(QList<SwapStatus>, statuses);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, headings);
    QList<SwapRequestDto> incoming;
    for (int i = 0; i < statuses.size(); ++i)
        incoming << swapRequest(i + 1, statuses[i], QDateTime(QDate(2025, 3, 1 + i), QTime(8, 0), Qt::UTC));
    serveBoxes(incoming, {});
    SwapsTab *tab = showTab();
    // The list may not exist while the boxes load, hence the null check ahead of the keys.
    QVERIFY(waitUntil([tab] { return tab->cards() && !tab->cards()->keys().isEmpty(); }));
    QCOMPARE(tab->cards()->keys(), keys);
    QStringList shownHeadings;
    // A section without requests has no heading widget and adds nothing here, which matches the
    // shorter list of the "only done" row.
    for (const QString &key : {u"open"_s, u"done"_s})
        if (QWidget *heading = tab->cards()->widgetFor(key))
            shownHeadings << visibleText(heading);
    QCOMPARE(shownHeadings, headings);
    // Every card is compact with the station and a "Details".
    auto *card = qobject_cast<SwapCard *>(tab->cards()->widgetFor(u"1"_s));
    QVERIFY(card);
    QVERIFY(findWidget(card, u"swap-open-1"_s));
    QVERIFY(!findWidget(card, u"swap-steps"_s));
    QVERIFY(!findWidget(tab, u"swaps-empty"_s)->isVisible());
}

void SwapEntriesTest::tabEmptyState()
{
    serveBoxes({}, {});
    SwapsTab *tab = showTab();
    QVERIFY(waitForText(tab, u"Keine Tauschanfragen"_s));
    QVERIFY(findByText(tab, u"Einen Tausch fragst du im Dienstplan bei deinem Dienst an."_s));
    QVERIFY(tab->cards()->keys().isEmpty());
}

void SwapEntriesTest::tabErrorRetryReloadsBothBoxes()
{
    // Both boxes use this path, so both requests fail.
    server().on("GET", u"/api/me/swaps"_s, Reply::json(500, Json{{"message", "kaputt"}}));
    SwapsTab *tab = showTab();
    QVERIFY(waitUntil([tab] { return !tab->findChildren<ErrorView *>().isEmpty(); }));
    // The working replies must be in place before the retry is clicked. Three keys are expected
    // afterwards, the open heading and one card from each box; if one box were not reloaded there
    // would be two.
    serveBoxes({swapRequest(1, SwapStatus::Pending)}, {swapRequest(2, SwapStatus::Pending)});
    ErrorView *view = tab->findChildren<ErrorView *>().first();
    QVERIFY(view->emptyState() && view->emptyState()->actionButton());
    QVERIFY(click(view->emptyState()->actionButton()));
    QVERIFY(waitUntil([tab] { return tab->cards() && tab->cards()->keys().size() == 3; }));
}

void SwapEntriesTest::tabCardSurvivesTheReloadOfItsAnswer()
{
    // Swap 7 is a day newer than swap 8 and therefore leads the open section.
    SwapRequestDto pending = swapRequest(7, SwapStatus::Pending, QDateTime(QDate(2025, 3, 2), QTime(8, 0), Qt::UTC), true);
    SwapRequestDto other = swapRequest(8, SwapStatus::Pending, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    serveBoxes({pending, other}, {});
    SwapRequestDto applied = pending;
    applied.status = SwapStatus::Applied;
    // The answered swap carries no permissions any more, which is why its accept button has to be
    // gone at the end.
    applied.permissions = {};
    // The server has the new state once it answers; the reload that the answer causes finds it.
    server().on("POST", u"/api/swaps/7/accept"_s, [in = m_incoming, applied, other](const HttpTestServer::Request &) {
        *in = {applied, other};
        // The delay keeps the card busy long enough to be seen; an immediate reply could be over
        // between two polls.
        return Reply::json(applied.toJson()).delayed(300);
    });
    SwapsTab *tab = showTab();
    QVERIFY(waitUntil([tab] { return tab->cards() && tab->cards()->widgetFor(u"7"_s); }));
    // QPointer turns null when the card is deleted, so the later checks can tell a kept card from
    // a rebuilt one without touching freed memory.
    QPointer<QWidget> card = tab->cards()->widgetFor(u"7"_s);
    QCOMPARE(tab->cards()->keys(), (QStringList{u"open"_s, u"7"_s, u"8"_s}));

    QVERIFY(clickNamed(card, u"swap-accept-7"_s));
    // Accepting first opens a comment dialog; the request is expected after its confirm button.
    QVERIFY(clickNamed(waitForWidget(window(), u"comment-dialog"_s), u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([this] { return server().count("POST", u"/api/swaps/7/accept"_s) == 1; }));
    QVERIFY(waitUntil([card] { return card && qobject_cast<SwapCard *>(card)->busy(); }));
    // A deleted card ends this wait too, so the next check reports the loss at once instead of
    // after a timeout.
    QVERIFY(waitUntil([card] { return !card || !qobject_cast<SwapCard *>(card)->busy(); }, 5000));
    QVERIFY(card);
    QVERIFY(waitUntil([this] {
        return SnackBar::current(window())
            && SnackBar::current(window())->text() == u"Tausch bestätigt – der Dienstplan ist aktualisiert."_s;
    }));
    // The reload moves 7 from open to done. The order of the keys changes while the widget must
    // remain the same, which the comparison with the stored pointer shows.
    QVERIFY(waitUntil([tab] { return tab->cards()->keys() == QStringList{u"open"_s, u"8"_s, u"done"_s, u"7"_s}; }));
    QCOMPARE(tab->cards()->widgetFor(u"7"_s), card.data());
    QCOMPARE(qobject_cast<SwapCard *>(card)->swap().status, SwapStatus::Applied);
    QVERIFY(!findWidget(card, u"swap-accept-7"_s));
}

void SwapEntriesTest::tabRefreshWaitsForBothBoxes()
{
    serveBoxes({swapRequest(1, SwapStatus::Pending)}, {});
    SwapsTab *tab = showTab();
    QVERIFY(waitUntil([tab] { return tab->cards() && tab->cards()->keys().size() == 2; }));
    // Taken after the first load, so that before + 2 below means the refresh has asked for both
    // boxes.
    const int before = server().count("GET", u"/api/me/swaps"_s);
    // The outgoing box answers late; the refresh is not done before it.
    server().on("GET", u"/api/me/swaps"_s, [](const HttpTestServer::Request &request) {
        Reply reply = Reply::json(Json::array({swapRequest(1, SwapStatus::Pending).toJson()}));
        return request.queryValue(u"box"_s) == u"INCOMING" ? reply : Reply::json(Json::array()).delayed(300);
    });
    // The spy is connected before the trigger, so a signal sent too early is counted as well.
    QSignalSpy finished(tab->refreshAction(), &RefreshAction::finished);
    tab->refreshAction()->trigger();
    QVERIFY(tab->refreshAction()->isBusy());
    QVERIFY(waitUntil([&] { return server().count("GET", u"/api/me/swaps"_s) >= before + 2; }));
    // The incoming box is in, the outgoing one still due.
    QVERIFY(waitUntil([&] { return scope().read(mySwapsProvider(SwapBox::Incoming)).hasData(); }));
    // Gives a premature finished signal the chance to arrive before the count is read. The 300 ms
    // of the outgoing reply have to outlast this wait.
    QVERIFY(settle());
    QCOMPARE(finished.count(), 0);
    QVERIFY(waitUntil([&] { return finished.count() == 1; }));
    QCOMPARE(finished.first().first().toBool(), true);
}

VELMORANTHIX_TEST_MAIN(SwapEntriesTest)

} // namespace swap_entries_test
#include "swap_entries_test.moc"
