/*
 * Turns callback-style overlays and dialogs into coroutines that can be awaited, and runs widget
 * work that its caller does not wait for. Each await function shares a PendingAnswer between the
 * callback of the overlay and awaitOverlay, which suspends until either that callback or the
 * overlay's destruction delivers a value. The first answer wins, so the destroyed signal after a
 * normal close changes nothing. Nothing here locks, so answers have to arrive on the thread of the
 * waiting coroutine.
 */
#include "core/widgets/widget_tasks.h"

#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"

#include <QDialog>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

// One answer of an overlay, handed to the coroutine that waits for it.
template<typename T>
struct PendingAnswer {
    bool done = false;
    T value{};
    // Empty until the coroutine suspends. An answer given before that finds nothing to resume and
    // is picked up through await_ready instead.
    std::coroutine_handle<> waiting;

    void answer(T given)
    {
        if (done)
            return;
        // The state is complete before resume(), because the coroutine runs inside that call and
        // reads value at once. If it destroys the overlay there, answer() is entered again and
        // stops at the check above.
        done = true;
        value = std::move(given);
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

template<typename T>
struct PendingAwaiter {
    std::shared_ptr<PendingAnswer<T>> pending;
    [[nodiscard]] bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
    [[nodiscard]] T await_resume() const { return pending->value; }
};

// An overlay that goes without answering (its page went) answers the default.
template<typename T>
QCoro::Task<T> awaitOverlay(QObject *overlay, std::shared_ptr<PendingAnswer<T>> pending)
{
    // A null overlay never emits destroyed, so waiting for it would not end.
    if (!overlay)
        co_return T{};
    QObject::connect(overlay, &QObject::destroyed, [pending] { pending->answer(T{}); });
    // Named: GCC 12 destroys a temporary awaiter with members twice.
    PendingAwaiter<T> awaiter{pending};
    co_return co_await awaiter;
}

// work lives in this coroutine's frame because a lambda coroutine reads its captures from the
// lambda object, which must outlast the co_await.
QCoro::Task<void> runReportedTask(QPointer<QWidget> context, ReportedWork work, std::function<void()> done)
{
    std::exception_ptr error;
    try {
        co_await work();
    } catch (...) {
        error = std::current_exception();
    }
    // Checked after the await, as the widget may have been deleted meanwhile; the QPointer is then
    // null.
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
    auto pending = std::make_shared<PendingAnswer<bool>>();
    ModalOverlay *overlay = showConfirmDialog(context, title, message, confirmLabel, options,
                                              [pending](bool confirmed) { pending->answer(confirmed); });
    co_return co_await awaitOverlay(overlay, pending);
}

QCoro::Task<bool> awaitDiscardQuestion(QWidget *context)
{
    auto pending = std::make_shared<PendingAnswer<bool>>();
    ModalOverlay *overlay = showDiscardQuestion(context, [pending](bool discard) { pending->answer(discard); });
    co_return co_await awaitOverlay(overlay, pending);
}

QCoro::Task<std::optional<QString>> awaitCommentDialog(QWidget *context, QString title, QString message,
                                                       QString confirmLabel, QString commentLabel,
                                                       CommentDialogOptions options)
{
    auto pending = std::make_shared<PendingAnswer<std::optional<QString>>>();
    ModalOverlay *overlay = showCommentDialog(context, title, message, confirmLabel, commentLabel, options,
                                              [pending](std::optional<QString> comment) { pending->answer(std::move(comment)); });
    co_return co_await awaitOverlay(overlay, pending);
}

QCoro::Task<std::any> awaitAdaptiveSheet(QWidget *screen, SheetBuilder builder, AdaptiveSheetOptions options)
{
    auto pending = std::make_shared<PendingAnswer<std::any>>();
    ModalOverlay *sheet = showAdaptiveSheet(screen, builder, options,
                                            [pending](const std::any &result) { pending->answer(result); });
    co_return co_await awaitOverlay(sheet, pending);
}

QCoro::Task<std::any> awaitModalOverlay(ModalOverlay *overlay)
{
    auto pending = std::make_shared<PendingAnswer<std::any>>();
    if (overlay) {
        // The result is read inside the signal, while the overlay still exists.
        QObject::connect(overlay, &ModalOverlay::finished, overlay, [overlay, pending] {
            pending->answer(overlay->hasContext() ? overlay->result() : std::any());
        });
    }
    co_return co_await awaitOverlay(overlay, pending);
}

QCoro::Task<int> awaitDialog(QDialog *dialog)
{
    // The default int is 0, which equals QDialog::Rejected, so a dialog destroyed without
    // finishing counts as rejected.
    auto pending = std::make_shared<PendingAnswer<int>>();
    if (dialog)
        QObject::connect(dialog, &QDialog::finished, dialog, [pending](int result) { pending->answer(result); });
    co_return co_await awaitOverlay(dialog, pending);
}
