#include "core/widgets/widget_tasks.h"

#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"

#include <coroutine>
#include <memory>
#include <utility>

namespace {

struct PendingConfirmAnswer {
    bool done = false;
    bool value = false;
    std::coroutine_handle<> waiting;

    void answer(bool given)
    {
        if (done)
            return;
        done = true;
        value = given;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

struct PendingConfirmAwaiter {
    std::shared_ptr<PendingConfirmAnswer> pending;
    [[nodiscard]] bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
    [[nodiscard]] bool await_resume() const noexcept { return pending->value; }
};

QCoro::Task<void> runReportedTask(QPointer<QWidget> context, ReportedWork work, std::function<void()> done)
{
    std::exception_ptr error;
    try {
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

void runReported(QWidget *context, ReportedWork work, std::function<void()> done)
{
    auto task = runReportedTask(QPointer<QWidget>(context), std::move(work), std::move(done));
    Q_UNUSED(task); // runs to its end by itself
}

QCoro::Task<bool> awaitConfirmDialog(QWidget *context, QString title, QString message, QString confirmLabel,
                                     ConfirmDialogOptions options)
{
    auto pending = std::make_shared<PendingConfirmAnswer>();
    ModalOverlay *overlay = showConfirmDialog(context, title, message, confirmLabel, options,
                                              [pending](bool confirmed) { pending->answer(confirmed); });
    if (!overlay)
        co_return false;
    QObject::connect(overlay, &QObject::destroyed, [pending] { pending->answer(false); });
    // Named: GCC 12 destroys a temporary awaiter with members twice.
    PendingConfirmAwaiter awaiter{pending};
    co_return co_await awaiter;
}
