/*
 * Checks how one swap is turned into review steps, decision controls and quotes, and how a
 * decision is sent. The step list is compared as text without building a widget; the other tests
 * show a SwapReview in the environment's window through showReview() and find its parts by object
 * name. A decision runs from the button through a comment dialog to a POST and ends in a snack
 * bar. Those stages are asynchronous, so the tests wait for one before they act on the next.
 */
#include "features/swaps/swap_review.h"

#include "core/format/formatters.h"
#include "core/widgets/snack_bar.h"

#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"
#include "swap_test_env.h"

#include <QApplication>
#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace swap_review_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The number is also written out in widget names such as swap-approve-42 and in the request paths,
// so it can't be changed here alone.
constexpr qint64 kSwap = 42;
// Three different times in the order of a swap's life, so a step that shows the wrong one fails
// the comparison.
const QDateTime kCreated(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
const QDateTime kResponded(QDate(2025, 3, 2), QTime(9, 15), Qt::UTC);
const QDateTime kDecided(QDate(2025, 3, 3), QTime(10, 30), Qt::UTC);

SwapRequestDto sample(SwapStatus status)
{
    return swapRequest(kSwap, status, kCreated);
}

// Writes one line per step as tone, title and detail, so a whole list is compared in a single
// QCOMPARE and a failure prints readable text. An empty detail still leaves the separator, which
// is why one expected row ends in " | ".
QString describe(const QList<SwapReviewStep> &steps)
{
    QStringList parts;
    for (const SwapReviewStep &step : steps) {
        // Whatever is not done, waiting or upcoming is printed as failed.
        const char *tone = step.tone == StepTone::Done ? "done"
            : step.tone == StepTone::Waiting           ? "waiting"
            : step.tone == StepTone::Upcoming          ? "upcoming"
                                                       : "failed";
        parts << QString::fromLatin1(tone) + u" | "_s + step.title + u" | "_s + step.detail;
    }
    return parts.join(u"\n"_s);
}

} // namespace

class SwapReviewTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, whereas the environment below is rebuilt for each row.
    void initTestCase() { SwapTestEnv::prepareLook(); }
    void init()
    {
        m_env = std::make_unique<SwapTestEnv>();
        m_env->setViewer(session(Role::StationAdmin));
    }
    void cleanup() { m_env.reset(); }

    void steps_data();
    void steps();
    void ruleCheckOnlyForOpenSwaps_data();
    void ruleCheckOnlyForOpenSwaps();
    void decisionControlsFollowThePermissions_data();
    void decisionControlsFollowThePermissions();
    void quotesNameTheirAuthors();
    void approveWithAnEmptyCommentSendsNone();
    void rejectSendsTheReasonAndFailuresEndBusyFirst();
    void updateInPlaceKeepsTheRunningDecision();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] HttpTestServer &server() { return m_env->server(); }
    [[nodiscard]] QWidget *window() { return m_env->window(); }
    SwapReview *showReview(const SwapRequestDto &swap, bool compact);

    std::unique_ptr<SwapTestEnv> m_env;
};

// The compact flag and the window width go together, 400 for compact and 1200 for wide, and the
// resize comes before the review is built. The window is the parent and so owns the review; a test
// that shows a second one deletes the first itself.
SwapReview *SwapReviewTest::showReview(const SwapRequestDto &swap, bool compact)
{
    window()->resize(compact ? 400 : 1200, 800);
    auto *review = new SwapReview(scope(), swap, compact, nullptr, window());
    m_env->show(review);
    return review;
}

void SwapReviewTest::steps_data()
{
    QTest::addColumn<SwapStatus>("status");
    QTest::addColumn<bool>("requiresApproval");
    QTest::addColumn<bool>("withDecider");
    QTest::addColumn<QString>("expected");
    // The expected times go through formatTimestamp() as well, so the rows don't depend on its
    // format. Only the names and wording are fixed here.
    const QString first = u"done | Angefragt | von Bernd Maier · "_s + formatTimestamp(kCreated);
    const QString answered = u"done | Angenommen | von Anna Huber · "_s + formatTimestamp(kResponded);
    // Starts with the separator because it is appended right after the decider's name.
    const QString decided = u" · "_s + formatTimestamp(kDecided);
    // The swap already carries a decider in this row, yet the approval step must name only the
    // station lead in general, since nothing has been decided.
    QTest::newRow("pending, needs approval") << SwapStatus::Pending << true << true
                                             << first + u"\nwaiting | Antwort | wartet auf Anna Huber"_s
                                                    + u"\nupcoming | Freigabe | durch die Stationsleitung"_s;
    // Without the lead the swap goes straight into the plan: no approval is announced.
    QTest::newRow("pending, no approval") << SwapStatus::Pending << false << true
                                          << first + u"\nwaiting | Antwort | wartet auf Anna Huber"_s
                                                 + u"\nupcoming | Danach sofort im Dienstplan | "_s;
    QTest::newRow("awaiting approval") << SwapStatus::AwaitingApproval << true << true
                                       << first + u"\n"_s + answered
                                              + u"\nwaiting | Deine Freigabe | wartet – erst dann ist der Tausch bestätigt"_s;
    QTest::newRow("applied") << SwapStatus::Applied << true << true
                             << first + u"\n"_s + answered + u"\ndone | Freigegeben | von Carla Berg"_s + decided
                                    + u" – bestätigt"_s;
    // With neither decider nor time, the step falls back to the general wording and drops the
    // timestamp. The approval step is also expected when the swap needs no approval.
    QTest::newRow("applied without decider or time") << SwapStatus::Applied << false << false
                                                     << first + u"\n"_s + answered
                                                            + u"\ndone | Freigegeben | von der Stationsleitung – bestätigt"_s;
    QTest::newRow("declined") << SwapStatus::Declined << true << false
                              << first + u"\nfailed | Abgelehnt | von Anna Huber · "_s + formatTimestamp(kResponded);
    // A withdrawn swap has no separate decision time: the step uses respondedAt, but names the
    // requester and not the person asked.
    QTest::newRow("cancelled") << SwapStatus::Cancelled << true << false
                               << first + u"\nfailed | Zurückgezogen | von Bernd Maier · "_s + formatTimestamp(kResponded);
    QTest::newRow("rejected") << SwapStatus::Rejected << true << true
                              << first + u"\n"_s + answered + u"\nfailed | Abgelehnt | von Carla Berg"_s + decided;
    // Stale and expired swaps have respondedAt set by the test too, but their last step gives a
    // reason instead of a person and time, and no answer step appears.
    QTest::newRow("stale") << SwapStatus::Stale << true << false
                           << first + u"\nfailed | Ungültig geworden | der Dienstplan hat sich geändert"_s;
    QTest::newRow("expired") << SwapStatus::Expired << true << false
                             << first + u"\nfailed | Abgelaufen | die Tage sind vorbei"_s;
}

void SwapReviewTest::steps()
{
    QFETCH(SwapStatus, status);
    QFETCH(bool, requiresApproval);
    QFETCH(bool, withDecider);
    QFETCH(QString, expected);
    SwapRequestDto swap = sample(status);
    swap.requiresApproval = requiresApproval;
    // A pending swap has had no answer, so only the other statuses get a response time.
    if (status != SwapStatus::Pending)
        swap.respondedAt = kResponded;
    if (withDecider) {
        swap.decidedBy = person(500, u"Carla Berg"_s);
        swap.decidedAt = kDecided;
    }
    QCOMPARE(describe(swapReviewSteps(swap)), expected);
}

void SwapReviewTest::ruleCheckOnlyForOpenSwaps_data()
{
    QTest::addColumn<SwapStatus>("status");
    QTest::addColumn<bool>("shown");
    // The two open statuses are the only ones that show the rule check; the six closed ones must
    // not.
    QTest::newRow("pending") << SwapStatus::Pending << true;
    QTest::newRow("awaiting approval") << SwapStatus::AwaitingApproval << true;
    QTest::newRow("applied") << SwapStatus::Applied << false;
    QTest::newRow("declined") << SwapStatus::Declined << false;
    QTest::newRow("cancelled") << SwapStatus::Cancelled << false;
    QTest::newRow("rejected") << SwapStatus::Rejected << false;
    QTest::newRow("stale") << SwapStatus::Stale << false;
    QTest::newRow("expired") << SwapStatus::Expired << false;
}

void SwapReviewTest::ruleCheckOnlyForOpenSwaps()
{
    QFETCH(SwapStatus, status);
    QFETCH(bool, shown);
    SwapReview *review = showReview(sample(status), false);
    // Converting the pointers to bool compares presence with the expected flag, so one line covers
    // both outcomes.
    QCOMPARE(bool(findWidget(review, u"swap-rule-check"_s)), shown);
    QCOMPARE(bool(findWidget(review, u"swap-rules-ok"_s)), shown);
    // The steps and the card are there in every status, which shows that a missing rule check
    // doesn't come from an empty review.
    QVERIFY(findWidget(review, u"swap-review-steps"_s));
    QVERIFY(findWidget(review, u"swap-card-42"_s));
}

void SwapReviewTest::decisionControlsFollowThePermissions_data()
{
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("reject");
    QTest::newRow("both") << true << true;
    QTest::newRow("only reject") << false << true;
    QTest::newRow("only approve") << true << false;
    QTest::newRow("neither") << false << false;
}

// Goes through both layouts with the same permissions. The wide one puts the buttons into
// swap-review-decision, the compact one into swap-review-bar, and neither may contain the other's
// container. A single permission is enough for the container to appear.
void SwapReviewTest::decisionControlsFollowThePermissions()
{
    QFETCH(bool, approve);
    QFETCH(bool, reject);
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    swap.permissions.approve = approve;
    swap.permissions.reject = reject;
    const bool mayDecide = approve || reject;

    SwapReview *wide = showReview(swap, false);
    QCOMPARE(bool(findWidget(wide, u"swap-review-decision"_s)), mayDecide);
    QVERIFY(!findWidget(wide, u"swap-review-bar"_s));
    QCOMPARE(bool(findWidget(wide, u"swap-approve-42"_s)), approve);
    QCOMPARE(bool(findWidget(wide, u"swap-reject-42"_s)), reject);
    // Both reviews would use the same widget names in the same window, so the first goes before
    // the second is shown.
    delete wide;

    SwapReview *compact = showReview(swap, true);
    QWidget *bar = findWidget(compact, u"swap-review-bar"_s);
    QCOMPARE(bool(bar), mayDecide);
    QVERIFY(!findWidget(compact, u"swap-review-decision"_s));
    // Without any permission there is no bar, and the pointer used below would be null.
    if (!mayDecide)
        return;
    // Geometry means nothing before the first layout, so the test waits for a plausible width and
    // then handles pending events before it measures the buttons.
    QVERIFY(waitUntil([bar] { return bar->isVisible() && bar->width() > 300; }));
    QApplication::processEvents();
    auto *rejectButton = findWidget<QPushButton>(bar, u"swap-reject-42"_s);
    auto *approveButton = findWidget<QPushButton>(bar, u"swap-approve-42"_s);
    // These two checks also guard the code below, which dereferences just the buttons the
    // permissions promise.
    QCOMPARE(bool(rejectButton), reject);
    QCOMPARE(bool(approveButton), approve);
    // Alone a button takes the bar's whole row; together reject stands left of approve.
    QPushButton *single = approve && reject ? nullptr : (approve ? approveButton : rejectButton);
    // The button may be at most 26 pixels narrower than the bar: a bar of 376 needs a button of at
    // least 350.
    if (single)
        QVERIFY2(single->width() >= bar->width() - 2 * 12 - 2, qPrintable(u"%1 of %2"_s.arg(single->width()).arg(bar->width())));
    else
        QVERIFY(rejectButton->geometry().right() < approveButton->geometry().left());
    if (reject)
        QCOMPARE(rejectButton->text(), u"Ablehnen …"_s);
}

// Shows the same swap three times: with a decider without gender, with a female decider and with
// none. The title over the decision comment changes with each. A new review is built each time, so
// that it starts from the changed swap.
void SwapReviewTest::quotesNameTheirAuthors()
{
    SwapRequestDto swap = sample(SwapStatus::Applied);
    swap.message = u"Kannst du?"_s;
    swap.responseComment = u"Gern"_s;
    swap.decisionComment = u"Passt"_s;
    UserRef lead = person(500, u"Carla Berg"_s);
    swap.decidedBy = lead;  // no gender recorded
    SwapReview *review = showReview(swap, false);
    QVERIFY(findByText(review, u"Bernd M."_s));
    QVERIFY(findByText(review, u"Antwort von Anna H."_s));
    QVERIFY(findByText(review, u"Stationsleiter · Carla Berg"_s));
    delete review;
    lead.gender = Gender::Female;
    swap.decidedBy = lead;
    review = showReview(swap, false);
    QVERIFY(findByText(review, u"Stationsleiterin · Carla Berg"_s));
    delete review;
    // The decision comment stays in the swap, so its quote still needs a title and takes the
    // neutral form without a name.
    swap.decidedBy.reset();
    review = showReview(swap, false);
    QVERIFY(findByText(review, u"Stationsleitung"_s));
}

void SwapReviewTest::approveWithAnEmptyCommentSendsNone()
{
    // The delay leaves time to observe the busy state before the answer ends it.
    server().on("POST", u"/api/swaps/42/approve"_s, Reply::json(sample(SwapStatus::Applied).toJson()).delayed(200));
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    swap.permissions.approve = true;
    swap.permissions.reject = true;
    SwapReview *review = showReview(swap, true);
    QVERIFY(clickNamed(review, u"swap-approve-42"_s));
    // The dialog is searched for from the window, not within the review.
    QWidget *dialog = waitForWidget(window(), u"comment-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(visibleText(findWidget(dialog, u"comment-dialog-message"_s)).contains(u"(R49)"_s));
    // Opening the dialog doesn't count as busy yet; that begins with the confirmation.
    QVERIFY(!review->busy());
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([review] { return review->busy(); }));
    QVERIFY(findWidget(review, u"swap-progress"_s));
    // Both buttons are locked while the request runs, so no second decision can be started from
    // them.
    QVERIFY(!findWidget<QPushButton>(review, u"swap-approve-42"_s)->isEnabled());
    QVERIFY(!findWidget<QPushButton>(review, u"swap-reject-42"_s)->isEnabled());
    // The request must have arrived before the last one can be read.
    QVERIFY(waitUntil([this] { return server().count("POST", u"/api/swaps/42/approve"_s) == 1; }));
    // Passes for an explicit null and for an absent key, since value() falls back to a null Json;
    // an empty string would fail.
    QCOMPARE(server().requests().last().json().value("comment", Json()), Json(nullptr));
    QVERIFY(waitUntil([review] {
        return SnackBar::current(review) && SnackBar::current(review)->text() == u"Tausch bestätigt und im Plan eingetragen."_s;
    }));
    QVERIFY(!review->busy());
}

void SwapReviewTest::rejectSendsTheReasonAndFailuresEndBusyFirst()
{
    server().on("POST", u"/api/swaps/42/reject"_s,
                 Reply::json(409, Json{{"error", "PLAN_CLOSED"}, {"message", "Der Plan ist abgeschlossen."}}));
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    swap.permissions.reject = true;
    SwapReview *review = showReview(swap, false);
    QVERIFY(clickNamed(review, u"swap-reject-42"_s));
    QWidget *dialog = waitForWidget(window(), u"comment-dialog"_s);
    // Unlike approving, rejecting needs a reason, so the dialog can't be confirmed until something
    // is typed.
    QVERIFY(!findWidget<QPushButton>(dialog, u"comment-dialog-confirm"_s)->isEnabled());
    QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u"Unterbesetzt"_s));
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    // Takes the busy state in the same poll that first sees the message. Reading it later could
    // hide that the message came while the review was still busy. It stays empty if no message
    // shows up.
    std::optional<bool> busyAtMessage;
    QVERIFY(waitUntil([&] {
        if (SnackBar::current(review)) {
            busyAtMessage = review->busy();
            return true;
        }
        return false;
    }));
    QCOMPARE(busyAtMessage, std::optional<bool>(false));
    QCOMPARE(server().requests().last().json().value("comment", Json()), Json("Unterbesetzt"));
    // After the failure the button works again, so the decision can be repeated.
    QVERIFY(findWidget<QPushButton>(review, u"swap-reject-42"_s)->isEnabled());
}

// Replaces the swap while its approval is still under way. The new data must show at once, but the
// running request keeps its busy state and its final message.
void SwapReviewTest::updateInPlaceKeepsTheRunningDecision()
{
    server().on("POST", u"/api/swaps/42/approve"_s, Reply::json(sample(SwapStatus::Applied).toJson()).delayed(300));
    SwapRequestDto swap = sample(SwapStatus::AwaitingApproval);
    swap.permissions.approve = true;
    // A QPointer becomes null if the widget is destroyed, so the review is not reached through a
    // dangling pointer after the update.
    QPointer<SwapReview> review = showReview(swap, false);
    QVERIFY(clickNamed(review, u"swap-approve-42"_s));
    QVERIFY(clickNamed(waitForWidget(window(), u"comment-dialog"_s), u"comment-dialog-confirm"_s));
    // The decision has to be running before the swap is replaced, or there would be nothing to
    // keep.
    QVERIFY(waitUntil([review] { return review->busy(); }));
    // The reload that the write causes arrives before its answer.
    SwapRequestDto reloaded = swap;
    reloaded.status = SwapStatus::Applied;
    // An applied swap grants no more decisions, so busy can't depend on the permissions of the
    // swap shown.
    reloaded.permissions = {};
    review->setSwap(reloaded);
    QVERIFY(review->busy());
    // The missing rule check shows that the new status was taken over, even with the request still
    // open.
    QVERIFY(!findWidget(review, u"swap-rule-check"_s));
    QVERIFY(waitUntil([review] { return SnackBar::current(review) != nullptr; }));
    QCOMPARE(SnackBar::current(review)->text(), u"Tausch bestätigt und im Plan eingetragen."_s);
    QVERIFY(!review->busy());
}

VELMORANTHIX_TEST_MAIN(SwapReviewTest)

} // namespace swap_review_test
#include "swap_review_test.moc"
