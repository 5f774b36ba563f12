// The write frame alone: which answers and refusals reload what, the
// reload that is awaited, and a scope that goes while the request waits.

#include "core/api/write_frame.h"

#include "core/api/api_exception.h"
#include "core/state/provider.h"

#include "support/test_main.h"
#include "task_runner.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace write_frame_test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A request that answers value, or fails with failure, after a short wait.
QCoro::Task<int> request(int value, std::exception_ptr failure = nullptr)
{
    // The wait makes the request really suspend, so the caller gets control back before there is
    // an answer. The test that destroys the scope in between depends on this.
    co_await QCoro::sleepFor(5ms);
    // A null failure means success. Otherwise the exception leaves through the coroutine and
    // reaches whoever awaits it, as a failed request would.
    if (failure)
        std::rethrow_exception(failure);
    co_return value;
}

// Builds a server refusal from its status and a JSON body: refusal(409, "CONFLICT") carries
// {"error":"CONFLICT"}. The code is pasted in without escaping, so it must not contain quotes or
// backslashes.
std::exception_ptr refusal(int status, const char *code)
{
    return std::make_exception_ptr(
        ApiException::fromResponse(status, QString::fromUtf8(R"({"error":")") + QString::fromUtf8(code) + u"\"}"_s));
}

// A feature's own stale codes, as the swaps have them.
bool staleByCode(const std::exception_ptr &error)
{
    // An error that is not an ApiException gives an empty optional and so counts as not stale. The
    // status plays no part here.
    const auto api = asApiException(error);
    return api && api->code() == u"SWAP_STALE";
}

// What the reloads saw.
struct Seen {
    int success = 0;
    int stale = 0;
    // Stays 0 unless a success reload stores the answer, so a test must use a request value other
    // than 0 to tell the difference.
    int answer = 0;
};

// Each value stands for one way of calling runWrite in refusals(): without a stale reload, with
// one, with one plus a test of its own, and with kNoStaleReload.
enum class StaleRule { SameReload, OwnReload, OwnTest, NoStaleReload };

} // namespace

// The tests hand runWrite a short fake request and reload callbacks that count their calls. The
// counters sit behind a shared_ptr that the callbacks copy, so they stay valid for as long as a
// callback exists.
class WriteFrameTest final : public QObject {
    Q_OBJECT

private slots:
    void successReloadsWithTheAnswer();
    void refusals_data();
    void refusals();
    void aWaitingReloadEndsBeforeTheWrite();
    void aScopeGoneMeanwhileReloadsNothing_data();
    void aScopeGoneMeanwhileReloadsNothing();
    void aVoidWriteReloadsToo();
};

void WriteFrameTest::successReloadsWithTheAnswer()
{
    ProviderScope scope;
    auto seen = std::make_shared<Seen>();
    // This success callback takes the answer as a second argument, while those in refusals() take
    // the scope alone; runWrite accepts both forms.
    const auto outcome = task_runner::run(runWrite(
        QPointer<ProviderScope>(&scope), request(7),
        [seen](ProviderScope &, const int &answer) {
            ++seen->success;
            seen->answer = answer;
        },
        [seen](ProviderScope &) { ++seen->stale; }));
    QVERIFY(outcome.ok());
    QCOMPARE(*outcome.value, 7);
    QCOMPARE(seen->success, 1);
    QCOMPARE(seen->answer, 7);
    QCOMPARE(seen->stale, 0);
}

void WriteFrameTest::refusals_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<StaleRule>("rule");
    QTest::addColumn<int>("successReloads");
    QTest::addColumn<int>("staleReloads");

    const auto network = std::make_exception_ptr(ApiException::network(nullptr));
    const auto accountChanged = std::make_exception_ptr(ApiException::accountChanged());
    QTest::newRow("409, the success reload serves") << refusal(409, "CONFLICT") << StaleRule::SameReload << 1 << 0;
    QTest::newRow("404, a reload of its own") << refusal(404, "NOT_FOUND") << StaleRule::OwnReload << 0 << 1;
    // The status is neither 409 nor 404, yet this refusal is expected to reload as stale too.
    QTest::newRow("a transition refused") << refusal(400, "INVALID_STATUS_TRANSITION") << StaleRule::OwnReload << 0 << 1;
    // Here the server did answer, and the refusal is not a stale one, so neither reload runs.
    QTest::newRow("a validation failure") << refusal(422, "VALIDATION_ERROR") << StaleRule::OwnReload << 0 << 0;
    // Without an answer the write may have been applied: it reloads as after a stale refusal.
    QTest::newRow("no reply") << network << StaleRule::SameReload << 1 << 0;
    QTest::newRow("no reply, a reload of its own") << network << StaleRule::OwnReload << 0 << 1;
    // A lost reply reloads even though the feature's own test looks for nothing but SWAP_STALE.
    QTest::newRow("no reply, own test") << network << StaleRule::OwnTest << 0 << 1;
    QTest::newRow("time-out") << std::make_exception_ptr(ApiException::timeout(nullptr)) << StaleRule::SameReload << 1 << 0;
    // kNoStaleReload switches off the reload after a lost reply as well, not just the one after a
    // refusal.
    QTest::newRow("no reply, no stale reload") << network << StaleRule::NoStaleReload << 0 << 0;
    QTest::newRow("account changed, never sent") << accountChanged << StaleRule::SameReload << 0 << 0;
    QTest::newRow("not a server failure") << std::make_exception_ptr(std::runtime_error("x")) << StaleRule::SameReload
                                          << 0 << 0;
    // The swaps' rule: their codes count, a bare 409 does not.
    QTest::newRow("own test, its code") << refusal(409, "SWAP_STALE") << StaleRule::OwnTest << 0 << 1;
    QTest::newRow("own test, a bare 409") << refusal(409, "PLAN_CLOSED") << StaleRule::OwnTest << 0 << 0;
    QTest::newRow("own test, account changed") << accountChanged << StaleRule::OwnTest << 0 << 0;
    // The administration's rule: no refusal reloads.
    QTest::newRow("no stale reload, 409") << refusal(409, "CONFLICT") << StaleRule::NoStaleReload << 0 << 0;
    QTest::newRow("no stale reload, 404") << refusal(404, "NOT_FOUND") << StaleRule::NoStaleReload << 0 << 0;
}

// Runs one failing write per row and counts the reloads. Two exception_ptr are equal when they
// refer to the same exception object, so the comparison below also notices a failure that was
// caught and replaced by a similar one.
void WriteFrameTest::refusals()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(StaleRule, rule);
    QFETCH(int, successReloads);
    QFETCH(int, staleReloads);

    ProviderScope scope;
    const QPointer<ProviderScope> guard(&scope);
    auto seen = std::make_shared<Seen>();
    const auto onSuccess = [seen](ProviderScope &) { ++seen->success; };
    const auto onStale = [seen](ProviderScope &) { ++seen->stale; };
    task_runner::Outcome<int> outcome;
    switch (rule) {
    case StaleRule::SameReload:
        // With no stale reload given, the success callback is the one to run after a stale
        // refusal, so the rows for this rule count it under successReloads.
        outcome = task_runner::run(runWrite(guard, request(1, failure), onSuccess));
        break;
    case StaleRule::OwnReload:
        outcome = task_runner::run(runWrite(guard, request(1, failure), onSuccess, onStale));
        break;
    case StaleRule::OwnTest:
        outcome = task_runner::run(runWrite(guard, request(1, failure), onSuccess, onStale, &staleByCode));
        break;
    case StaleRule::NoStaleReload:
        outcome = task_runner::run(runWrite(guard, request(1, failure), onSuccess, kNoStaleReload));
        break;
    }
    // These writes end in a failure, so ok() would be false; done alone tells an ended write from
    // one that ran into the time limit.
    QVERIFY(outcome.done);
    // The failure goes on unchanged.
    QCOMPARE(outcome.error, failure);
    QCOMPARE(seen->success, successReloads);
    QCOMPARE(seen->stale, staleReloads);
}

void WriteFrameTest::aWaitingReloadEndsBeforeTheWrite()
{
    ProviderScope scope;
    auto reloaded = std::make_shared<bool>(false);
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would stay in the lambda object, which may be gone
    // when the wait ends.
    const auto later = [](QPointer<ProviderScope> scope, std::shared_ptr<bool> reloaded) -> QCoro::Task<void> {
        // The wait is much longer than the 5 ms of the request, so a write that ended without
        // awaiting its reload would leave the flag false at the check below.
        co_await QCoro::sleepFor(30ms);
        *reloaded = scope != nullptr;
    };
    const auto outcome = task_runner::start(
        runWrite(QPointer<ProviderScope>(&scope), request(3),
                 [reloaded, later](ProviderScope &s, const int &) { return later(QPointer<ProviderScope>(&s), reloaded); },
                 kNoStaleReload));
    QVERIFY(task_runner::waitDone(outcome));
    QVERIFY(outcome->ok());
    QVERIFY(*reloaded);
    QCOMPARE(*outcome->value, 3);
}

void WriteFrameTest::aScopeGoneMeanwhileReloadsNothing_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::newRow("success") << std::exception_ptr();
    QTest::newRow("stale refusal") << refusal(409, "CONFLICT");
}

void WriteFrameTest::aScopeGoneMeanwhileReloadsNothing()
{
    QFETCH(std::exception_ptr, failure);
    auto scope = std::make_unique<ProviderScope>();
    auto seen = std::make_shared<Seen>();
    // The write is started, not run to its end: nothing turns the event loop before waitDone, so
    // the request is still sleeping when start returns.
    const auto outcome = task_runner::start(runWrite(
        QPointer<ProviderScope>(scope.get()), request(5, failure), [seen](ProviderScope &) { ++seen->success; },
        [seen](ProviderScope &) { ++seen->stale; }));
    // Destroying the scope clears the QPointer held by the write. The answer arrives afterwards
    // and finds no scope to reload.
    scope.reset();
    QVERIFY(task_runner::waitDone(outcome));
    // In the success row both sides are null. In the other row the refusal must still reach the
    // caller although there is nothing left to reload.
    QCOMPARE(outcome->error, failure);
    if (!failure)
        QCOMPARE(*outcome->value, 5);
    QCOMPARE(seen->success, 0);
    QCOMPARE(seen->stale, 0);
}

void WriteFrameTest::aVoidWriteReloadsToo()
{
    ProviderScope scope;
    int reloads = 0;
    // A write without an answer: its success callback gets the scope alone, and the outcome holds
    // an empty Nothing as its value.
    const auto work = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(5ms); };
    const auto outcome =
        task_runner::run(runWrite(QPointer<ProviderScope>(&scope), work(), [&reloads](ProviderScope &) { ++reloads; }));
    QVERIFY(outcome.ok());
    QCOMPARE(reloads, 1);
}

VELMORANTHIX_TEST_GUILESS_MAIN(WriteFrameTest)

} // namespace write_frame_test
#include "write_frame_test.moc"
