/*
 * Drives the approvals section for shift swaps, and its view of finished swaps, with the clock
 * held at one moment. A test builds its swaps with the small helpers, registers the server's
 * replies and then calls showSection, because the section loads its list from there and sorts it
 * into the tabs for review, waiting and done. Decisions on a card go through a dialog to a POST,
 * and the tests check what was sent and what the card does next. The done view gets its swaps
 * directly through showDone. Scope, server and window come from one SwapTestEnv, made anew for
 * each test.
 */
#include "features/admin/swaps/swap_approvals_section.h"
#include "core/widgets/count_tab.h"
#include "features/admin/swaps/swap_done_model.h"
#include "features/admin/swaps/swap_done_view.h"

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/month_cursor.h"
#include "core/settings/program_clock.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/plan/plan_providers.h"
#include "features/swaps/swap_providers.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../../swaps/swap_samples.h"
#include "../../swaps/swap_test_env.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFloat16>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <ctime>
#include <memory>

namespace swap_approvals_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Monday 3 February 2025, 10:00 in Vienna.
const QDateTime kNow(QDate(2025, 2, 3), QTime(9, 0), Qt::UTC);
// The 7 must agree with kStation, which showSection passes to the section.
const QString kSwapsPath = u"/api/stations/7/swaps"_s;

// Turns a wall clock time into UTC, using the zone that initTestCase sets. Ten past midnight on 4
// January in Vienna becomes 23:10 on 3 January.
QDateTime localAt(QDate day, QTime time)
{
    return QDateTime(day, time, Qt::LocalTime).toUTC();
}

// A swap created a day ago, answered an hour ago and open to both decisions. Tests for other
// states start from it and change the status or the permissions.
SwapRequestDto awaiting(qint64 id)
{
    SwapRequestDto swap = swapRequest(id, SwapStatus::AwaitingApproval, kNow.addDays(-1));
    swap.respondedAt = kNow.addSecs(-3600);
    swap.permissions.approve = true;
    swap.permissions.reject = true;
    return swap;
}

SwapRequestDto done(qint64 id, SwapStatus status, QDateTime created, QString requester = u"Bernd Maier"_s)
{
    SwapRequestDto swap = swapRequest(id, status, created);
    // The id of the requester stays the same and just the name varies. The searches for "bernd"
    // depend on the default name.
    swap.requester = person(kColleague, requester);
    return swap;
}

Json listJson(const QList<SwapRequestDto> &swaps)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json array = Json::array();
    for (const SwapRequestDto &swap : swaps)
        array.push_back(swap.toJson());
    return array;
}

} // namespace

class SwapApprovalsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Day headings and period limits go by local days, so the zone is fixed before the first
        // test converts a time. Otherwise the results would depend on the machine.
        qputenv("TZ", "Europe/Vienna");
        // Makes the C library read the changed variable again.
        tzset();
        SwapTestEnv::prepareLook();
    }

    void init()
    {
        m_env = std::make_unique<SwapTestEnv>();
        ProviderScope &scope = m_env->scope();
        // A router of its own for each test, so a location left by one test does not leak into the
        // next. Tests read it back from the scope to see where a click led.
        scope.overrideWith(appRouterProvider, [](Ref &) { return std::make_shared<AppRouter>(); });
        // "HEUTE", "GESTERN" and the limits of the periods are counted from this fixed moment, not
        // from the system clock.
        scope.overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
        m_env->setViewer(session(Role::StationAdmin));
        // Wide enough for list and detail side by side. The height of 820 enters the card height
        // that wideChoiceSurvivesFilters expects.
        m_env->window()->resize(1280, 820);
    }

    void cleanup() { m_env.reset(); }

    // --- the section

    void emptyStation()
    {
        server().on("GET", kSwapsPath, Reply::json(Json::array()));
        SwapApprovalsSection *section = showSection();
        QVERIFY(waitForWidget(section, u"swap-approvals-empty"_s));
        // The counts are optional values. After an empty reply they must be a real 0, not missing.
        for (const SwapTab tab : {SwapTab::Review, SwapTab::Waiting, SwapTab::Done})
            QCOMPARE(section->tabs()->button(tab)->count(), std::optional(0));
        QVERIFY(!section->tabs()->button(SwapTab::Review)->badgeIsAlert());
        // Nothing left to review is good news and gets the success tone, while the empty waiting
        // tab merely informs.
        QCOMPARE(findWidget<NoticeBox>(section, u"swap-approvals-empty"_s)->tone(), NoticeTone::Success);

        QVERIFY(clickNamed(section, u"swap-tab-waiting"_s));
        auto *waiting = waitForWidget<NoticeBox>(section, u"swap-waiting-empty"_s);
        QVERIFY(waiting);
        QCOMPARE(waiting->tone(), NoticeTone::Info);
        QVERIFY(waiting->message().endsWith(u"steht der Tausch unter „Zur Freigabe“."_s));

        QVERIFY(clickNamed(section, u"swap-tab-done"_s));
        QVERIFY(waitForText(section, u"Noch kein Tausch erledigt."_s));
        // Without a single finished swap there is nothing to filter, so no reset is offered;
        // compare nothingInPeriodAndReset, where swaps exist but none match.
        QVERIFY(!findWidget(section, u"swap-done-reset"_s));
        QVERIFY(waitForText(section, u"Kein Tausch ausgewählt"_s));
    }

    void approvedSwapMovesToDone()
    {
        SwapRequestDto applied = awaiting(42);
        applied.status = SwapStatus::Applied;
        applied.permissions = {};
        // The first load shows the swap as awaiting approval, the second as applied. The move
        // between the tabs thus needs a second load after the decision.
        server().onSequence("GET", kSwapsPath, {Reply::json(listJson({awaiting(42)})), Reply::json(listJson({applied}))});
        server().on("POST", u"/api/swaps/42/approve"_s, Reply::json(applied.toJson()));
        SwapApprovalsSection *section = showSection();
        QVERIFY(waitForWidget(section, u"swap-card-42"_s));
        QCOMPARE(section->tabs()->button(SwapTab::Review)->count(), std::optional(1));
        QVERIFY(section->tabs()->button(SwapTab::Review)->badgeIsAlert());

        QVERIFY(clickNamed(section, u"swap-approve-42"_s));
        QWidget *dialog = waitForWidget(m_env->window(), u"comment-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
        QVERIFY(waitUntil([this] { return posts(u"/api/swaps/42/approve"_s) == 1; }));
        // No comment typed: none sent.
        for (const auto &request : server().requests())
            if (request.method == "POST")
                QCOMPARE(request.json().value("comment", Json()), Json());
        // Once the done tab counts 1, the new list has arrived, so the review count and its badge
        // can be read without further waiting.
        QVERIFY(waitUntil([section] { return section->tabs()->button(SwapTab::Done)->count() == 1; }));
        QCOMPARE(section->tabs()->button(SwapTab::Review)->count(), std::optional(0));
        QVERIFY(!section->tabs()->button(SwapTab::Review)->badgeIsAlert());
        // The swap moves, the selection does not: the admin stays on the review tab, which is now
        // empty.
        QCOMPARE(section->selectedTab(), SwapTab::Review);
        QVERIFY(waitForWidget(section, u"swap-approvals-empty"_s));
    }

    // A reload keeps the tab and updates each card in place.
    void reloadKeepsTabAndCards()
    {
        SwapRequestDto first = awaiting(42);
        // The pending status puts the card under the waiting tab, which is not the one selected at
        // the start, so a reset of the tab would be noticed.
        first.status = SwapStatus::Pending;
        SwapRequestDto second = first;
        // The message is the sole difference between the two replies. Its text on the card proves
        // that the second one was taken over.
        second.message = u"Noch aktuell?"_s;
        server().onSequence("GET", kSwapsPath, {Reply::json(listJson({first})), Reply::json(listJson({second}))});
        SwapApprovalsSection *section = showSection();
        // The tabs do not exist until the first list has loaded.
        QVERIFY(waitUntil([section] { return section->tabs() != nullptr; }));
        QVERIFY(clickNamed(section, u"swap-tab-waiting"_s));
        // A QPointer turns null when its widget is destroyed. If it still holds after the reload,
        // the card was updated and not built anew.
        const QPointer<QWidget> card = waitForWidget(section, u"swap-card-42"_s);
        QVERIFY(card);
        m_env->scope().invalidate(stationSwapsProvider(kStation));
        // Waiting for the new text comes first, because the checks below would also pass before
        // the reload.
        QVERIFY(waitForText(section, u"„Noch aktuell?“"_s));
        QCOMPARE(section->selectedTab(), SwapTab::Waiting);
        QVERIFY(card);
        QCOMPARE(section->cards()->widgetFor(u"42"_s), card.data());
    }

    void failedDecisionFreesTheCard_data()
    {
        // The rows pair two buttons with two error codes, which end differently: SWAP_STALE opens
        // a dialog of its own, PLAN_CLOSED shows the server's message in a snack bar.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::newRow("approve, plan overtaken") << u"swap-approve-42"_s << u"/api/swaps/42/approve"_s << u"SWAP_STALE"_s;
        QTest::newRow("reject, plan closed") << u"swap-reject-42"_s << u"/api/swaps/42/reject"_s << u"PLAN_CLOSED"_s;
    }

    void failedDecisionFreesTheCard()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, code);
        server().on("GET", kSwapsPath, Reply::json(listJson({awaiting(42)})));
        // The delay of 200 ms keeps the request open long enough for the wait below to see the
        // card busy.
        server().on("POST", path,
                    Reply::json(409, Json{{"error", code.toStdString()}, {"message", "Der Plan ist abgeschlossen."}}).delayed(200));
        SwapApprovalsSection *section = showSection();
        auto *card = waitForWidget<SwapApprovalCard>(section, u"swap-card-42"_s);
        QVERIFY(card);
        QVERIFY(clickNamed(card, button));
        QWidget *dialog = waitForWidget(m_env->window(), u"comment-dialog"_s);
        QVERIFY(dialog);
        // The rejection gets a typed reason, while the approval is confirmed with an empty field.
        if (button.contains(u"reject"_s))
            QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u"Unterbesetzt"_s));
        QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
        QVERIFY(waitUntil([card] { return card->busy(); }));
        QVERIFY(!findWidget<QPushButton>(card, button)->isEnabled());
        if (code == u"SWAP_STALE"_s) {
            QVERIFY(waitForWidget(m_env->window(), u"swap-stale-dialog"_s));
        } else {
            // There may be no snack bar yet, so the pointer is tested before its text.
            QVERIFY(waitUntil([card] {
                return SnackBar::current(card) && SnackBar::current(card)->text().contains(u"abgeschlossen"_s);
            }));
        }
        // A refused decision must leave the card usable: it is no longer busy and the same button
        // can be pressed again.
        QVERIFY(waitUntil([card] { return !card->busy(); }));
        QVERIFY(findWidget<QPushButton>(card, button)->isEnabled());
    }

    // Each card has its own busy mark: two decisions run at once.
    void cardsDecideIndependently()
    {
        // The list reply stays the same, so both swaps keep their place under review even if the
        // list is loaded again.
        server().on("GET", kSwapsPath, Reply::json(listJson({awaiting(42), awaiting(43)})));
        // The 1500 ms have to outlast the second dialog. With a short delay the first card could
        // be done before the check that both are busy at once.
        for (const qint64 id : {42, 43})
            server().on("POST", u"/api/swaps/%1/approve"_s.arg(id), Reply::json(awaiting(id).toJson()).delayed(1500));
        SwapApprovalsSection *section = showSection();
        auto *first = waitForWidget<SwapApprovalCard>(section, u"swap-card-42"_s);
        auto *second = waitForWidget<SwapApprovalCard>(section, u"swap-card-43"_s);
        QVERIFY(first && second);
        for (SwapApprovalCard *card : {first, second}) {
            QVERIFY(clickNamed(card, u"swap-approve-%1"_s.arg(card->swap().id)));
            QWidget *dialog = waitForWidget(m_env->window(), u"comment-dialog"_s);
            QVERIFY(dialog);
            QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
            // The first dialog must be gone before the next card is clicked, or the lookup by name
            // could find the old one.
            QVERIFY(waitForWidgetGone(m_env->window(), u"comment-dialog"_s));
        }
        QVERIFY(first->busy() && second->busy());
        QVERIFY(waitUntil([this] { return posts(u"/api/swaps/42/approve"_s) == 1 && posts(u"/api/swaps/43/approve"_s) == 1; }));
        QVERIFY(waitUntil([first, second] { return !first->busy() && !second->busy(); }));
    }

    void cardButtonsFollowPermissions_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("reject");
        // The rows cover the four combinations, so neither button can depend on the permission of
        // the other.
        QTest::newRow("both") << true << true;
        QTest::newRow("approve only") << true << false;
        QTest::newRow("reject only") << false << true;
        QTest::newRow("none") << false << false;
    }

    void cardButtonsFollowPermissions()
    {
        QFETCH(bool, approve);
        QFETCH(bool, reject);
        SwapRequestDto swap = awaiting(42);
        swap.permissions.approve = approve;
        swap.permissions.reject = reject;
        server().on("GET", kSwapsPath, Reply::json(listJson({swap})));
        SwapApprovalsSection *section = showSection();
        QWidget *card = waitForWidget(section, u"swap-card-42"_s);
        QVERIFY(card);
        // A decision that is not permitted has no button at all, rather than a disabled one.
        QCOMPARE(findWidget(card, u"swap-approve-42"_s) != nullptr, approve);
        QCOMPARE(findWidget(card, u"swap-reject-42"_s) != nullptr, reject);
        // The way to the details and the mark for the rules do not depend on the permissions.
        QVERIFY(findWidget(card, u"swap-open-42"_s));
        QVERIFY(findWidget(card, u"swap-rules-ok"_s));
    }

    void cancelledDialogsSendNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("approve") << u"swap-approve-42"_s;
        QTest::newRow("reject") << u"swap-reject-42"_s;
    }

    void cancelledDialogsSendNothing()
    {
        QFETCH(QString, button);
        server().on("GET", kSwapsPath, Reply::json(listJson({awaiting(42)})));
        SwapApprovalsSection *section = showSection();
        auto *card = waitForWidget<SwapApprovalCard>(section, u"swap-card-42"_s);
        QVERIFY(card);
        QVERIFY(clickNamed(card, button));
        QWidget *dialog = waitForWidget(m_env->window(), u"comment-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(clickNamed(dialog, u"comment-dialog-cancel"_s));
        QVERIFY(waitForWidgetGone(m_env->window(), u"comment-dialog"_s));
        // Lets pending work finish first. Without this a POST sent late would slip past the loop
        // below.
        QVERIFY(settle(m_env->scope()));
        // Looks at the whole log instead of one path, so a decision sent to the wrong address
        // would fail the test as well.
        for (const auto &request : server().requests())
            QVERIFY2(request.method != "POST", qPrintable(request.path));
        QVERIFY(!card->busy());
        QVERIFY(findWidget<QPushButton>(card, button)->isEnabled());
    }

    void detailsGoThroughTheRouter_data()
    {
        QTest::addColumn<SwapStatus>("status");
        QTest::addColumn<QString>("tab");
        QTest::newRow("review card") << SwapStatus::AwaitingApproval << u"swap-tab-review"_s;
        QTest::newRow("waiting card") << SwapStatus::Pending << u"swap-tab-waiting"_s;
    }

    void detailsGoThroughTheRouter()
    {
        QFETCH(SwapStatus, status);
        QFETCH(QString, tab);
        // The permissions of the sample stay set in both rows; the status alone decides which tab
        // holds the card.
        SwapRequestDto swap = awaiting(42);
        swap.status = status;
        server().on("GET", kSwapsPath, Reply::json(listJson({swap})));
        const auto router = m_env->scope().read(appRouterProvider);
        // Puts the router on the section's own address first. If the details were pushed on top of
        // it, going back would return here, and the last check would fail.
        router->go(u"/admin/swaps"_s);
        SwapApprovalsSection *section = showSection();
        QVERIFY(waitUntil([section] { return section->tabs() != nullptr; }));
        QVERIFY(clickNamed(section, tab));
        QVERIFY(waitForWidget(section, u"swap-card-42"_s));
        QVERIFY(clickNamed(section, u"swap-open-42"_s));
        QCOMPARE(router->location(), AppRoutes::swapDetail(42));
        // Replaced, not pushed: going back does not return to the section.
        if (router->canPop())
            router->pop();
        QVERIFY(router->location() != u"/admin/swaps"_s);
    }

    void narrowTabs()
    {
        server().on("GET", kSwapsPath, Reply::json(Json::array()));
        // The window is made narrow before the section exists, so its first layout is already the
        // short one.
        m_env->window()->resize(400, 700);
        SwapApprovalsSection *section = showSection();
        QVERIFY(waitUntil([section] { return section->tabs() && section->tabs()->isNarrow(); }));
        // The pointer is kept across the resize below: the same button changes its text from short
        // to long.
        CountTab *waiting = section->tabs()->button(SwapTab::Waiting);
        QCOMPARE(waiting->text(), u"Warten"_s);
        // The short label is for the eye; the accessible name keeps the full wording and the
        // count.
        QCOMPARE(waiting->accessibleName(), u"Warten auf Kollegen, 0"_s);
        m_env->window()->resize(1280, 820);
        QVERIFY(waitUntil([section] { return !section->tabs()->isNarrow(); }));
        QCOMPARE(waiting->text(), u"Warten auf Kollegen"_s);
    }

    // --- the done view

    void period()
    {
        // Today is 3 February, so 30 days back is 4 January, 31 days back is 3 January and 89 days
        // back is 6 November.
        const QDate today = kNow.toLocalTime().date();
        SwapDoneView *view = showDone({
            done(1, SwapStatus::Applied, localAt(today.addDays(-30), QTime(12, 0))),
            done(2, SwapStatus::Applied, localAt(today.addDays(-31), QTime(23, 50))),
            // Just after local midnight: the evening before in UTC.
            done(3, SwapStatus::Applied, localAt(today.addDays(-30), QTime(0, 10))),
            done(4, SwapStatus::Applied, localAt(today.addDays(-89), QTime(12, 0))),
        });
        // The view starts with the 30 day period, and its last day counts in full. Swap 3 lies on
        // 3 January in UTC but on 4 January in local time, so it stays; swap 2, twenty minutes
        // earlier, is out.
        QCOMPARE(view->visibleIds(), (QList<qint64>{1, 3}));
        view->setPeriodFilter(SwapPeriodFilter::Days90);
        // Newest first: noon and 00:10 on 4 January, then 23:50 on 3 January, then November.
        QCOMPARE(view->visibleIds(), (QList<qint64>{1, 3, 2, 4}));
    }

    void nothingInPeriodAndReset()
    {
        // 400 days is beyond both the 30 and the 90 day period, so the swap appears under "Alle"
        // alone.
        SwapDoneView *view = showDone({done(1, SwapStatus::Applied, kNow.addDays(-400))});
        QVERIFY(waitForText(view, u"Kein Tausch passt zu den Filtern."_s));
        QVERIFY(clickNamed(view, u"swap-done-reset"_s));
        QCOMPARE(view->visibleIds(), QList<qint64>{1});
        // Resetting opens the period to everything instead of going back to the 30 days of the
        // start, which would hide this swap again. The combo box has to follow.
        QCOMPARE(view->periodFilter(), SwapPeriodFilter::All);
        QCOMPARE(findWidget<QComboBox>(view, u"swap-done-period"_s)->currentText(), u"Alle"_s);
    }

    void searchThroughTheField()
    {
        SwapDoneView *view = showDone({done(1, SwapStatus::Applied, kNow.addDays(-1)),
                                       done(2, SwapStatus::Declined, kNow.addDays(-2), u"Zora Berger"_s)});
        // Blanks around the text and the case of the letters do not matter: this finds "Zora
        // Berger".
        QVERIFY(typeIntoNamed(view, u"swap-done-search"_s, u"  ZORA "_s));
        QCOMPARE(view->visibleIds(), QList<qint64>{2});
        // The counts follow the search, so the total falls from 2 to 1. The declined swap is
        // counted under the rejected result.
        QCOMPARE(view->countFor(SwapResultFilter::All), 1);
        QCOMPARE(view->countFor(SwapResultFilter::Rejected), 1);
        QCOMPARE(view->countFor(SwapResultFilter::Applied), 0);
    }

    void chips()
    {
        // The cancelled swap is the one counted under "Sonstige", and it belongs to Zora. A search
        // for "bernd" therefore takes that chip down to 0.
        SwapDoneView *view = showDone({done(1, SwapStatus::Applied, kNow.addDays(-1)),
                                       done(2, SwapStatus::Rejected, kNow.addDays(-2)),
                                       done(3, SwapStatus::Cancelled, kNow.addDays(-3), u"Zora Berger"_s)});
        auto *all = findWidget<ChoiceChip>(view, u"swap-result-all"_s);
        auto *other = findWidget<ChoiceChip>(view, u"swap-result-other"_s);
        QVERIFY(all && other);
        QVERIFY(waitUntil([other] { return other->isVisible(); }));
        QCOMPARE(all->text(), u"Alle 3"_s);
        QCOMPARE(other->text(), u"Sonstige 1"_s);
        QVERIFY(all->isChecked());

        // The counts follow the result filter not.
        QVERIFY(click(findWidget(view, u"swap-result-applied"_s)));
        QCOMPARE(view->visibleIds(), QList<qint64>{1});
        QCOMPARE(all->text(), u"Alle 3"_s);

        // Without a match "Sonstige" goes, unless it is selected.
        view->setSearch(u"bernd"_s);
        QVERIFY(!other->isVisible());
        // Clearing the search brings the chip back, so that it can be clicked for the second half.
        view->setSearch(QString());
        QVERIFY(click(other));
        view->setSearch(u"bernd"_s);
        // Hiding the selected chip would leave an active filter without a sign, so it stays and
        // shows 0.
        QVERIFY(other->isVisible());
        QCOMPARE(other->text(), u"Sonstige 0"_s);
        QVERIFY(other->isChecked());

        view->reset();
        QCOMPARE(view->resultFilter(), SwapResultFilter::All);
        QCOMPARE(view->search(), QString());
        // The reset must also empty the input itself, not just the filter behind it.
        QCOMPARE(findWidget<QLineEdit>(view, u"swap-done-search"_s)->text(), QString());
    }

    void dayGroups()
    {
        // In Vienna these are 09:50 and 09:10 on 3 February and 10:00 on 2 February, which makes
        // two groups.
        SwapDoneView *view = showDone({done(1, SwapStatus::Applied, kNow.addSecs(-600)),
                                       done(2, SwapStatus::Applied, kNow.addSecs(-3000)),
                                       done(3, SwapStatus::Applied, kNow.addDays(-1))});
        // Headings are rows of the same model with keys of their own, each placed before the swaps
        // of its day. That puts the headings at rows 0 and 3.
        QCOMPARE(view->model()->keys(),
                 (QStringList{u"swap-done-day-2025-02-03"_s, u"swap-done-1"_s, u"swap-done-2"_s,
                              u"swap-done-day-2025-02-02"_s, u"swap-done-3"_s}));
        QCOMPARE(view->model()->data(view->model()->index(0), Qt::DisplayRole).toString(), u"HEUTE · MO 03.02."_s);
        QCOMPARE(view->model()->data(view->model()->index(3), Qt::DisplayRole).toString(), u"GESTERN · SO 02.02."_s);
    }

    void wideChoiceSurvivesFilters()
    {
        SwapDoneView *view = showDone({done(1, SwapStatus::Applied, kNow.addDays(-1)),
                                       done(2, SwapStatus::Applied, kNow.addDays(-2), u"Zora Berger"_s)});
        QVERIFY(view->isWide());
        // With no choice made, the wide layout shows the first row, here the newest swap.
        QCOMPARE(view->shownId(), std::optional<qint64>(1));
        const QRect row = view->rectForKey(u"swap-done-2"_s);
        QVERIFY(!row.isEmpty());
        // The rectangle is in the coordinates of the viewport, so the click is sent there and not
        // to the list view.
        QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(view->shownId(), std::optional<qint64>(2));
        QVERIFY(waitForWidget(view, u"swap-done-detail-2"_s));

        // The search hides the chosen swap 2. The detail falls back to the first visible row, but
        // the choice stays stored and returns once the search is cleared.
        view->setSearch(u"bernd"_s);
        QCOMPARE(view->shownId(), std::optional<qint64>(1));
        QVERIFY(waitForWidget(view, u"swap-done-detail-1"_s));
        QCOMPARE(view->storedId(), std::optional<qint64>(2));
        view->setSearch(QString());
        QCOMPARE(view->shownId(), std::optional<qint64>(2));

        // The card is the window's height less 240, at least 420.
        QWidget *card = findWidget(view, u"swap-done-card"_s);
        QVERIFY(card);
        // 820 - 240 = 580, which is above the minimum.
        QVERIFY(waitUntil([card] { return card->height() == 820 - 240; }));
        m_env->window()->resize(1280, 500);
        // 500 - 240 would be 260, so the minimum of 420 applies.
        QVERIFY(waitUntil([card] { return card->height() == 420; }));
    }

    // Written for a bug: the painted rows were cells with a toggle that
    // ticked nothing, named without what the row shows beyond the pair.
    void doneRowsToAssistiveTechnology()
    {
        SwapDoneView *view = showDone({done(1, SwapStatus::Applied, kNow.addDays(-1)),
                                       done(2, SwapStatus::Rejected, kNow.addDays(-1), u"Zora Berger"_s)});
        QVERIFY(view->isWide());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view->listView());
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Erledigte Tauschanfragen"_s);
        const QStringList keys = view->model()->keys();
        // The children of the accessible list are counted like the rows of the model, headings
        // included, so the position of a key serves as the child index.
        QAccessibleInterface *day = list->child(int(keys.indexOf(u"swap-done-day-2025-02-02"_s)));
        QCOMPARE(day->role(), QAccessible::Heading);
        QCOMPARE(day->text(QAccessible::Name), u"GESTERN · SO 02.02."_s);
        QAccessibleInterface *first = list->child(int(keys.indexOf(u"swap-done-1"_s)));
        QAccessibleInterface *second = list->child(int(keys.indexOf(u"swap-done-2"_s)));
        QCOMPARE(second->role(), QAccessible::ListItem);
        const SwapRequestDto &swap = *view->model()->rowAt(view->model()->indexOfKey(u"swap-done-2"_s))->swap;
        // The name has to be the text that SwapDoneRow builds; the next checks make sure it starts
        // with the pair and also tells the result.
        QCOMPARE(second->text(QAccessible::Name), SwapDoneRow::accessibleText(swap));
        QVERIFY(second->text(QAccessible::Name).startsWith(swapPairTitle(swap) + u", "_s));
        QVERIFY(second->text(QAccessible::Name).contains(swapResultLabel(swap)));
        // Pressing is the sole action on offer, so no toggle is announced.
        QCOMPARE(second->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The row the detail shows is the selected one.
        QVERIFY(first->state().selected);
        QVERIFY(!second->state().selected);
        // Pressing through the accessible interface must do the same as a click: choose the row,
        // show its detail and move the selected state.
        second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(view->shownId(), std::optional<qint64>(2));
        QVERIFY(waitForWidget(view, u"swap-done-detail-2"_s));
        QVERIFY(second->state().selected);
        QVERIFY(!first->state().selected);
        const QRect painted = view->rectForKey(u"swap-done-2"_s);
        // Assistive technology expects screen coordinates, so the painted rectangle is moved from
        // the viewport to the screen with its size unchanged.
        QCOMPARE(second->rect(), QRect(view->listView()->viewport()->mapToGlobal(painted.topLeft()), painted.size()));
    }

    void narrowRowOpensTheSheet()
    {
        m_env->window()->resize(400, 700);
        SwapRequestDto swap = done(5, SwapStatus::Applied, kNow.addDays(-1));
        // A different station from the 7 in kSwapsPath, so that the last check shows the session
        // switching to the station of the swap.
        swap.stationId = 8;
        SwapDoneView *view = showDone({swap});
        QVERIFY(waitUntil([view] { return !view->isWide(); }));
        // The rectangle is empty until the list has been laid out, and a click on it would miss
        // the row.
        QVERIFY(waitUntil([view] { return !view->rectForKey(u"swap-done-5"_s).isEmpty(); }));
        // The narrow layout has no detail beside the list, so no row is marked as chosen
        // beforehand.
        QCOMPARE(view->model()->chosen(), std::nullopt);
        QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {}, view->rectForKey(u"swap-done-5"_s).center());
        // The search starts at the window, as the detail opens in a sheet and not inside the
        // view's own layout.
        QWidget *detail = waitForWidget(m_env->window(), u"swap-done-detail-5"_s);
        QVERIFY(detail);
        QVERIFY(clickNamed(detail, u"swap-show-plan-5"_s));
        // The sheet has to close itself before the plan appears.
        QVERIFY(waitForWidgetGone(m_env->window(), u"swap-done-detail-5"_s));
        ProviderScope &scope = m_env->scope();
        QCOMPARE(scope.read(appRouterProvider)->location(), u"/plan"_s);
        // The plan opens at the month of the swapped shift, March, although the clock stands in
        // February. The focus then marks the day within it, the 12th.
        QCOMPARE(scope.read(planMonthProvider), YearMonth(2025, 3));
        const PlanFocusPtr focus = scope.read(planFocusProvider);
        QVERIFY(focus);
        QCOMPARE(focus->day(), QDate(2025, 3, 12));
        QCOMPARE(scope.read(sessionControllerProvider).stationId, std::optional<qint64>(8));
    }

    void narrowOpenRequestGoesToTheSwap()
    {
        m_env->window()->resize(400, 700);
        // For this rejected swap the detail is used to open the request itself, not the plan.
        SwapDoneView *view = showDone({done(5, SwapStatus::Rejected, kNow.addDays(-1))});
        QVERIFY(waitUntil([view] { return !view->rectForKey(u"swap-done-5"_s).isEmpty(); }));
        QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {}, view->rectForKey(u"swap-done-5"_s).center());
        QWidget *detail = waitForWidget(m_env->window(), u"swap-done-detail-5"_s);
        QVERIFY(detail);
        QVERIFY(clickNamed(detail, u"swap-open-5"_s));
        QVERIFY(waitForWidgetGone(m_env->window(), u"swap-done-detail-5"_s));
        QCOMPARE(m_env->scope().read(appRouterProvider)->location(), AppRoutes::swapDetail(5));
    }

private:
    HttpTestServer &server() { return m_env->server(); }

    int posts(const QString &path)
    {
        // Counts exact matches of method and path, so a test can tell one decision from a decision
        // sent twice.
        int count = 0;
        for (const auto &request : server().requests())
            if (request.method == "POST" && request.path == path)
                ++count;
        return count;
    }

    SwapApprovalsSection *showSection()
    {
        // Replies for kSwapsPath have to be registered before this call, since the section asks
        // for its list once it is shown.
        return m_env->show(new SwapApprovalsSection(m_env->scope(), kStation));
    }

    SwapDoneView *showDone(const QList<SwapRequestDto> &swaps)
    {
        // The swaps are handed over directly, so these tests register no list reply.
        return m_env->show(new SwapDoneView(m_env->scope(), swaps));
    }

    // Holds server, scope and window together; replacing it in init and dropping it in cleanup
    // keeps state from passing between tests.
    std::unique_ptr<SwapTestEnv> m_env;
};

VELMORANTHIX_TEST_MAIN(SwapApprovalsTest)

} // namespace swap_approvals_test
#include "swap_approvals_test.moc"
