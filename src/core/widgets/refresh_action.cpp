#include "core/widgets/refresh_action.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/snack_bar.h"

#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

constexpr int kRefreshIconSize = 24;

} // namespace

RefreshAction::RefreshAction(QWidget *host, Reload reload)
    : QObject(host), m_host(host), m_reload(std::move(reload)), m_button(new QToolButton(host)),
      m_shortcut(new QShortcut(QKeySequence::Refresh, host))
{
    const QString label = QStringLiteral("Aktualisieren");
    m_button->setObjectName(QStringLiteral("refresh-button"));
    m_button->setAccessibleName(label);
    m_button->setToolTip(QStringLiteral("Aktualisieren (F5)"));
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIconSize(QSize(kRefreshIconSize, kRefreshIconSize));
    m_button->setIcon(tintedIcon(Icon::Refresh, DesignTokens::of(host).textSecondary()));
    connect(m_button, &QToolButton::clicked, this, &RefreshAction::trigger);
    // Only the page shown in the active window answers the key.
    m_shortcut->setContext(Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, this, &RefreshAction::trigger);
}

void RefreshAction::trigger()
{
    if (m_busy || !m_reload)
        return;
    setBusy(true);
    auto task = run(QPointer<RefreshAction>(this), m_reload);
    Q_UNUSED(task); // runs to its end by itself
}

QCoro::Task<void> RefreshAction::run(QPointer<RefreshAction> self, Reload reload)
{
    std::exception_ptr error;
    try {
        co_await reload();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (error && self->m_reportsFailure && self->m_host)
        showErrorSnackBar(self->m_host, error);
    Q_EMIT self->finished(!error);
}

void RefreshAction::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    m_button->setEnabled(!busy);
    m_button->setProperty("busy", busy);
    m_button->setAccessibleDescription(busy ? QStringLiteral("Wird aktualisiert") : QString());
    Q_EMIT busyChanged(busy);
}

namespace refresh_detail {

SettleWait::SettleWait(ProviderScope &scope)
{
    m_scopeGone = QObject::connect(&scope, &QObject::destroyed, [this] {
        settle(nullptr);
        // No event loop may follow: a resume still queued happens now.
        resume();
    });
}

SettleWait::~SettleWait()
{
    QObject::disconnect(m_scopeGone);
}

void SettleWait::settle(std::exception_ptr error)
{
    if (m_settled)
        return;
    m_settled = true;
    m_error = std::move(error);
    // Resumed from the event loop, not from inside the provider's notification.
    if (m_waiting)
        QTimer::singleShot(0, &m_context, [this] { resume(); });
}

void SettleWait::resume()
{
    // The frame may release this wait: nothing of it is touched afterwards.
    if (auto handle = std::exchange(m_waiting, {}))
        handle.resume();
}

} // namespace refresh_detail
