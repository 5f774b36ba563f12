/*
 * Bridges widgets and coroutines: runReported starts work nobody awaits and shows its failure, and
 * confirmDestructive turns a dialog's callbacks into one awaited bool. The dialog callbacks and
 * the waiting coroutine share a PendingAnswer, which takes the first answer and resumes the
 * waiter.
 */
#include "features/auth/auth_tasks_p.h"

#include "core/widgets/dialogs.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"

#include <coroutine>
#include <memory>
#include <utility>

namespace {

struct PendingAnswer {
    bool done = false;
    bool value = false;
    std::coroutine_handle<> waiting;

    void answer(bool given)
    {
        // The first answer wins: after a confirm gives true, the false sent when the overlay is
        // destroyed is ignored.
        if (done)
            return;
        done = true;
        value = given;
        // Resuming comes last, since the waiter reads value at once and runs on inside this call.
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

struct PendingAnswerAwaiter {
    std::shared_ptr<PendingAnswer> pending;
    [[nodiscard]] bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
    [[nodiscard]] bool await_resume() const noexcept { return pending->value; }
};

QCoro::Task<void> runReportedTask(QPointer<QWidget> context, AuthWork work, std::function<void()> done)
{
    std::exception_ptr error;
    try {
        // work stays in this frame, so what its closure captured outlives each suspension.
        co_await work();
    } catch (...) {
        error = std::current_exception();
    }
    if (!context)
        co_return;
    if (error)
        showErrorSnackBar(context, error);
    if (done)
        done();
}

} // namespace

void runReported(QWidget *context, AuthWork work, std::function<void()> done)
{
    auto task = runReportedTask(QPointer<QWidget>(context), std::move(work), std::move(done));
    Q_UNUSED(task); // runs to its end by itself
}

QCoro::Task<bool> confirmDestructive(QWidget *context, QString title, QString message, QString confirmLabel)
{
    auto pending = std::make_shared<PendingAnswer>();
    ModalOverlay *overlay = showConfirmDialog(context, title, message, confirmLabel, {.destructive = true},
                                              [pending](bool confirmed) { pending->answer(confirmed); });
    // Without an overlay no callback would come, so waiting would never end.
    if (!overlay)
        co_return false;
    QObject::connect(overlay, &QObject::destroyed, [pending] { pending->answer(false); });
    // Named: GCC 12 destroys a temporary awaiter with members twice.
    PendingAnswerAwaiter awaiter{pending};
    co_return co_await awaiter;
}
