#include "features/auth/auth_tasks_p.h"

#include "core/widgets/snack_bar.h"

namespace {

QCoro::Task<void> runReportedTask(QPointer<QWidget> context, AuthWork work, std::function<void()> done)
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

void runReported(QWidget *context, AuthWork work, std::function<void()> done)
{
    auto task = runReportedTask(QPointer<QWidget>(context), std::move(work), std::move(done));
    Q_UNUSED(task); // runs to its end by itself
}
