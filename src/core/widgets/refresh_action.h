#pragma once

// "F5 and the refresh button reload": one action per page. While it runs the
// button is disabled and the page keeps the data it shows; a failure shows as
// an error snack bar with the German text of the failure.
//
//   auto *refresh = RefreshAction::forProvider(this, scope, myShiftsProvider(month));
//   view->setKeepDataOnError(true);           // the list stays when the reload fails
//   options.actions << refresh->button();     // in the page header
//
// A controller that reloads by itself passes its own step:
//   new RefreshAction(this, [controller] { return controller->reload(); });

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

class QShortcut;
class QToolButton;
class QWidget;

class RefreshAction final : public QObject {
    Q_OBJECT
public:
    // Throws to report a failure.
    using Reload = std::function<QCoro::Task<void>()>;

    // F5 reloads while host is visible in the active window; one action per
    // shown page, or the key is ambiguous and does nothing.
    RefreshAction(QWidget *host, Reload reload);

    // Reloads the provider (an async one) and waits for its new state.
    template<typename P>
    [[nodiscard]] static RefreshAction *forProvider(QWidget *host, ProviderScope &scope, const P &provider);

    // The tool button with the refresh icon and the accessible name
    // "Aktualisieren"; a child of host until the page places it.
    [[nodiscard]] QToolButton *button() const { return m_button; }
    [[nodiscard]] QShortcut *shortcut() const { return m_shortcut; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // Off for pages whose reload ignores its failure (the page shows what it
    // has); on by default.
    void setReportsFailure(bool reports) { m_reportsFailure = reports; }

public Q_SLOTS:
    // Starts a reload unless one runs.
    void trigger();

Q_SIGNALS:
    void busyChanged(bool busy);
    // After each reload; ok is false when it failed.
    void finished(bool ok);

private:
    static QCoro::Task<void> run(QPointer<RefreshAction> self, Reload reload);
    void setBusy(bool busy);

    QPointer<QWidget> m_host;
    Reload m_reload;
    QToolButton *m_button;
    QShortcut *m_shortcut;
    bool m_busy = false;
    bool m_reportsFailure = true;
};

namespace refresh_detail {

// One wait for a provider to settle (data or error) after it was invalidated.
// Ends without an error when the scope goes away first, so no waiter hangs.
// The waiter is resumed from the event loop; when the scope goes before the
// loop ran (the program ends), it is resumed at once instead, so that its
// frame, and the frames awaiting it, end with their owner.
class SettleWait final {
public:
    explicit SettleWait(ProviderScope &scope);
    ~SettleWait();
    SettleWait(const SettleWait &) = delete;
    SettleWait &operator=(const SettleWait &) = delete;

    void settle(std::exception_ptr error);
    [[nodiscard]] bool isSettled() const { return m_settled; }
    [[nodiscard]] std::exception_ptr error() const { return m_error; }
    void waitWith(std::coroutine_handle<> handle) { m_waiting = handle; }

    ProviderSubscription subscription;

private:
    void resume();

    QMetaObject::Connection m_scopeGone;
    // The context of the queued resume: it is dropped with the wait.
    QObject m_context;
    bool m_settled = false;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiting;
};

struct SettleAwaiter {
    std::shared_ptr<SettleWait> wait;
    [[nodiscard]] bool await_ready() const noexcept { return wait->isSettled(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { wait->waitWith(handle); }
    void await_resume() const noexcept {}
};

} // namespace refresh_detail

// Invalidates the provider and completes once its new state is there;
// throws the failure of the reload. The data stays in the provider's state
// while it reloads.
template<typename P>
QCoro::Task<void> refreshProvider(QPointer<ProviderScope> scope, const P *provider)
{
    if (!scope)
        co_return;
    auto wait = std::make_shared<refresh_detail::SettleWait>(*scope);
    const std::weak_ptr<refresh_detail::SettleWait> weak = wait;
    wait->subscription = scope->listen(*provider, [weak](const typename P::State &state) {
        if (state.isLoading())
            return;
        if (const auto settling = weak.lock())
            settling->settle(state.error());
    });
    scope->invalidate(*provider);
    // A build that needs no wait has settled already.
    if (const typename P::State state = scope->read(*provider); !state.isLoading())
        wait->settle(state.error());
    // Named: GCC 12 destroys a temporary awaiter with members twice.
    refresh_detail::SettleAwaiter awaiter{wait};
    co_await awaiter;
    wait->subscription.reset();
    if (wait->error())
        std::rethrow_exception(wait->error());
}

template<typename P>
RefreshAction *RefreshAction::forProvider(QWidget *host, ProviderScope &scope, const P &provider)
{
    const QPointer<ProviderScope> guard(&scope);
    const P *target = &provider;
    return new RefreshAction(host, [guard, target] { return refreshProvider(guard, target); });
}
