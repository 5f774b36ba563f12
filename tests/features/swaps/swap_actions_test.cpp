// The answers to a swap from a screen, each through its dialog against the
// loopback server: what is sent, the busy steps around the call, and what is
// shown (or not) after success, a refusal, a stale request, an account switch
// and a screen that went while the call ran.

#include "features/swaps/swap_actions.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"

#include "../../core/api/task_runner.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"
#include "swap_test_env.h"

#include <QFloat16>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace swap_actions_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The paths in answerCases() spell this id out as 42, so the two have to change together.
// Otherwise an action would post to a path for which the test registered no reply.
constexpr qint64 kSwap = 42;

enum class Answer { Accept, Decline, Withdraw, Approve, Reject };
// Refused and Stale are both a 409 and differ only in the error code of the body. AccountChanged
// never reaches the server, and ScreenGone is a success whose screen is deleted before the reply
// arrives.
enum class Outcome { Success, Refused, Stale, AccountChanged, ScreenGone };

// The dialog field is an object name and also the stem of the button names: "comment-dialog" leads
// to "comment-dialog-confirm" and "comment-dialog-cancel".
struct AnswerCase {
    const char *name;
    Answer answer;
    QString path;
    QString dialog;
    QString success;
};

// The list is built on the first call and kept until the program ends, so the references the tests
// hold into it stay valid. Test rows carry an index into it.
const QList<AnswerCase> &answerCases()
{
    static const QList<AnswerCase> cases{
        {"accept", Answer::Accept, u"/api/swaps/42/accept"_s, u"comment-dialog"_s,
         u"Tausch bestätigt – der Dienstplan ist aktualisiert."_s},
        {"decline", Answer::Decline, u"/api/swaps/42/decline"_s, u"comment-dialog"_s, u"Anfrage abgelehnt."_s},
        {"withdraw", Answer::Withdraw, u"/api/swaps/42/cancel"_s, u"confirm-dialog"_s, u"Anfrage zurückgezogen."_s},
        {"approve", Answer::Approve, u"/api/swaps/42/approve"_s, u"comment-dialog"_s,
         u"Tausch bestätigt und im Plan eingetragen."_s},
        {"reject", Answer::Reject, u"/api/swaps/42/reject"_s, u"comment-dialog"_s, u"Tausch abgelehnt."_s},
    };
    return cases;
}

// All parameters are taken by value because this is a coroutine: they live in its frame across
// each suspension, while the caller's temporaries are gone by then. Reject leaves the switch, so
// that the last co_return covers the remaining path.
QCoro::Task<bool> give(SwapActions actions, Answer answer, SwapRequestDto swap, SwapActions::Busy busy)
{
    switch (answer) {
    case Answer::Accept: co_return co_await actions.accept(std::move(swap), std::move(busy));
    case Answer::Decline: co_return co_await actions.decline(std::move(swap), std::move(busy));
    case Answer::Withdraw: co_return co_await actions.withdraw(std::move(swap), std::move(busy));
    case Answer::Approve: co_return co_await actions.approve(std::move(swap), std::move(busy));
    case Answer::Reject: break;
    }
    co_return co_await actions.reject(std::move(swap), std::move(busy));
}

// Returns the content widget with the given object name, not the overlay around it. Finished
// overlays are skipped, so a dialog that is already closing does not count as open. The result is
// null when nothing matches, which lets waitUntil() poll it.
QWidget *openOverlay(QWidget *root, const QString &name)
{
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(root)) {
        if (!overlay->isFinished() && overlay->content() && overlay->content()->objectName() == name)
            return overlay->content();
    }
    return nullptr;
}

} // namespace

class SwapActionsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SwapTestEnv::prepareLook(); }
    // Qt Test calls init() and cleanup() around each data row, so every row has its own
    // environment. The request counts rely on this: several rows post to the same path, and each
    // expects to find exactly one request.
    void init() { m_env = std::make_unique<SwapTestEnv>(); }
    void cleanup() { m_env.reset(); }

    void answers_data();
    void answers();
    void aCancelledDialogSendsNothing_data();
    void aCancelledDialogSendsNothing();

private:
    [[nodiscard]] HttpTestServer &server() { return m_env->server(); }
    [[nodiscard]] QWidget *window() { return m_env->window(); }

    std::unique_ptr<SwapTestEnv> m_env;
};

// Crosses the five answers with the five outcomes into 25 rows, named for example "accept, stale".
void SwapActionsTest::answers_data()
{
    QTest::addColumn<int>("answerIndex");
    QTest::addColumn<Outcome>("outcome");
    const std::pair<const char *, Outcome> outcomes[] = {
        {"success", Outcome::Success},
        {"refused", Outcome::Refused},
        {"stale", Outcome::Stale},
        {"account changed", Outcome::AccountChanged},
        {"screen gone", Outcome::ScreenGone},
    };
    for (int a = 0; a < answerCases().size(); ++a) {
        for (const auto &[name, outcome] : outcomes)
            QTest::addRow("%s, %s", answerCases()[a].name, name) << a << outcome;
    }
}

void SwapActionsTest::answers()
{
    QFETCH(int, answerIndex);
    QFETCH(Outcome, outcome);
    const AnswerCase &answer = answerCases()[answerIndex];
    switch (outcome) {
    case Outcome::Success:
        // The status in the reply matters for accept: the success text in answerCases() is the one
        // for Applied, while a swap that comes back as AwaitingApproval gets a different message.
        server().on("POST", answer.path, Reply::json(swapRequest(kSwap, SwapStatus::Applied).toJson()));
        break;
    case Outcome::Refused:
        server().on("POST", answer.path, Reply::json(409, Json{{"error", "PLAN_CLOSED"}}));
        break;
    case Outcome::Stale:
        server().on("POST", answer.path, Reply::json(409, Json{{"error", "SWAP_STALE"}}));
        break;
    case Outcome::AccountChanged: {
        // The client of an account whose session is not confirmed yet sends nothing.
        ApiClient::Options options;
        options.canSend = [](const QString &, const QString &) { return false; };
        // The override has to be in place before SwapActions is given the scope below. No reply is
        // registered in this case, since the request count is expected to stay at 0.
        m_env->scope().overrideWithValue(
            apiClientProvider, std::make_shared<ApiClient>(server().url(u"/api"_s), makeHttpClient(), std::move(options)));
        break;
    }
    case Outcome::ScreenGone:
        // The delay keeps the reply outstanding after the request has been counted, which leaves
        // time to delete the screen in the middle of the call.
        server().on("POST", answer.path, Reply::json(swapRequest(kSwap, SwapStatus::Applied).toJson()).delayed(200));
        break;
    }

    QPointer<QWidget> screen = m_env->show(new QWidget);
    SwapRequestDto swap = swapRequest(kSwap, SwapStatus::AwaitingApproval);
    // What busy was told, and whether anything was shown when it ended.
    auto steps = std::make_shared<QList<bool>>();
    auto shownAtEnd = std::make_shared<bool>(false);
    const QPointer<QWidget> root = window();
    // The callback is moved into the coroutine and also runs after the screen was deleted. It
    // therefore shares ownership of its two records and holds the window through a QPointer, and
    // it touches nothing that belongs to the screen.
    const SwapActions::Busy busy = [steps, shownAtEnd, root](bool on) {
        steps->append(on);
        if (!on)
            *shownAtEnd = SnackBar::current(root) || !ModalOverlay::openOverlays(root).isEmpty();
    };
    const auto done = task_runner::start(give(SwapActions(screen, m_env->scope()), answer.answer, swap, busy));

    QWidget *dialog = waitForWidget(window(), answer.dialog);
    QVERIFY(dialog);
    QVERIFY(steps->isEmpty());  // busy only for the call
    if (answer.answer == Answer::Reject)
        QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u"Unterbesetzt"_s));
    QVERIFY(clickNamed(dialog, answer.dialog + u"-confirm"_s));
    // The request must have arrived before the screen goes. Deleting it earlier would test a
    // screen that left while the dialog was open, which is a different case.
    if (outcome == Outcome::ScreenGone) {
        QVERIFY(waitUntil([&] { return server().count("POST", answer.path) == 1; }));
        delete screen.data();
    }
    if (outcome == Outcome::Stale) {
        QWidget *stale = nullptr;
        QVERIFY(waitUntil([&] { return (stale = openOverlay(window(), u"swap-stale-dialog"_s)); }));
        QVERIFY(!done->done);  // until the explanation is closed
        QVERIFY(clickNamed(stale, u"swap-stale-dialog-confirm"_s));
    }
    QVERIFY(task_runner::waitDone(done));

    QVERIFY(!done->error);  // never throws
    // The pair is the same for all outcomes: busy(true) comes even when the client then refuses to
    // send, and busy(false) still comes after the screen was deleted.
    QCOMPARE(*steps, QList<bool>({true, false}));
    // Busy ends before the outcome is shown.
    QVERIFY(!*shownAtEnd);
    // A vanished screen still counts as made, because the server accepted the answer. Only the
    // message is dropped.
    const bool made = outcome == Outcome::Success || outcome == Outcome::ScreenGone;
    QCOMPARE(*done->value, made);
    QCOMPARE(server().count("POST", answer.path), outcome == Outcome::AccountChanged ? 0 : 1);
    SnackBar *bar = SnackBar::current(window());
    switch (outcome) {
    case Outcome::Success:
        QVERIFY(bar);
        QCOMPARE(bar->text(), answer.success);
        break;
    case Outcome::Refused:
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"Der Monat ist bereits abgeschlossen – Tausche sind nicht mehr möglich."_s);
        break;
    case Outcome::Stale:
    case Outcome::AccountChanged:
    case Outcome::ScreenGone:
        // The explanation was the dialog; a switch of accounts reloads by itself; nobody is left to tell.
        QVERIFY(!bar);
        QVERIFY(ModalOverlay::openOverlays(window()).isEmpty());
        break;
    }
    // Without a request there is no last() to read, hence the exception for AccountChanged.
    if (answer.answer == Answer::Reject && outcome != Outcome::AccountChanged)
        QCOMPARE(server().last("POST", answer.path)->json().value("comment", Json()), Json("Unterbesetzt"));
}

void SwapActionsTest::aCancelledDialogSendsNothing_data()
{
    QTest::addColumn<int>("answerIndex");
    for (int a = 0; a < answerCases().size(); ++a)
        QTest::newRow(answerCases()[a].name) << a;
}

// No reply is registered, because cancelling must end the task before any call. The task then
// yields false, the same value as a failed answer, and busy is never told anything.
void SwapActionsTest::aCancelledDialogSendsNothing()
{
    QFETCH(int, answerIndex);
    const AnswerCase &answer = answerCases()[answerIndex];
    QWidget *screen = m_env->show(new QWidget);
    auto steps = std::make_shared<QList<bool>>();
    const auto done = task_runner::start(give(SwapActions(screen, m_env->scope()), answer.answer,
                                              swapRequest(kSwap, SwapStatus::AwaitingApproval),
                                              [steps](bool on) { steps->append(on); }));
    QWidget *dialog = waitForWidget(window(), answer.dialog);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, answer.dialog + u"-cancel"_s));
    QVERIFY(task_runner::waitDone(done));
    QCOMPARE(*done->value, false);
    QVERIFY(steps->isEmpty());
    QCOMPARE(server().count("POST", answer.path), 0);
    QVERIFY(!SnackBar::current(window()));
}

VELMORANTHIX_TEST_MAIN(SwapActionsTest)

} // namespace swap_actions_test
#include "swap_actions_test.moc"
