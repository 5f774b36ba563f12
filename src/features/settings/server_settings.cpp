/*
 * Shows the server in use, tests the connection to it and hosts the panel for picking another one.
 * The card follows the current server through a watch: showServer() fills the labels and drops a
 * test result that belongs to another address, while test() runs as a coroutine and leaves its
 * outcome in members that showResult() draws. m_baseUrl ties the two together, since an answer
 * counts only if its address is still the current one. The page sets an app bar above a switcher
 * panel supplied by SettingsServices, and it leaves through the router before the picked server is
 * handed on.
 */
#include "features/settings/server_settings.h"

#include "core/api/api_exception.h"
#include "core/auth/server_profiles.h"
#include "core/router/app_router.h"
#include "core/settings/settings_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_widgets_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kServerPageMaxWidth = 560;

// A health answer or a failure in a green or red tinted box.
class ConnectionResult final : public QFrame {
public:
    // Needs a health answer or a failure, because the last branch of the text reads health->status
    // without asking whether health is set. showResult() keeps to this by building the box only
    // when one of the two is present.
    ConnectionResult(const std::optional<HealthDto> &health, std::exception_ptr failure, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("connection-result"));
        const DesignTokens &t = DesignTokens::of();
        const PanelColors &c = t.panels();
        // An answer alone does not make the box green: a status other than "UP" gives the red one,
        // and the text then quotes that status.
        const bool success = health && health->status == QLatin1String("UP");
        QColor border = success ? c.successBorder : c.violationBorder;
        border.setAlpha(255);  // the box's line is drawn at full strength
        setBoxLook(this, t.cardDecoration(success ? c.successFill : c.violationFill, border));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(iconLabel(success ? Icon::CheckCircle : Icon::Error, success ? c.successIcon : c.violationIcon, 20, this),
                       0, Qt::AlignTop);
        QString text;
        if (success) {
            text = QStringLiteral("Verbunden");
            // With version 2.1 the text reads "Verbunden – Server-Version 2.1."; with none, or an
            // empty one, it is just "Verbunden."
            if (health->version && !health->version->isEmpty())
                text += QStringLiteral(" – Server-Version ") + *health->version;
            text += QLatin1Char('.');
        } else if (failure) {
            text = describeError(failure);
        } else {
            text = QStringLiteral("Server meldet Status „") + health->status + QStringLiteral("“.");
        }
        auto *label = textLabel(text, TextRole::BodyMedium, this, {.color = t.textPrimary()});
        label->setObjectName(QStringLiteral("connection-result-text"));
        row->addWidget(label, 1);
    }
};

} // namespace

ServerSettingsCard::ServerSettingsCard(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(&scope)
{
    setObjectName(QStringLiteral("server-settings-card"));
    const DesignTokens &t = DesignTokens::of();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceM);
    head->addWidget(iconLabel(Icon::Dns, t.textSecondary(), 24, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_name = textLabel(QString(), TextRole::BodyLarge, this, {.color = t.textPrimary()});
    m_name->setObjectName(QStringLiteral("server-card-name"));
    texts->addWidget(m_name);
    m_details = textLabel(QString(), TextRole::BodySmall, this, {.color = t.textSecondary()});
    m_details->setObjectName(QStringLiteral("server-card-details"));
    texts->addWidget(m_details);
    head->addLayout(texts, 1);
    column->addLayout(head);
    m_explanation = textLabel(QString(), TextRole::BodySmall, this, {.color = t.textSecondary()});
    m_explanation->setObjectName(QStringLiteral("server-card-explanation"));
    column->addWidget(m_explanation);
    m_resultSlot = new QVBoxLayout;
    m_resultSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_resultSlot);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    m_test = new BusyButton(QStringLiteral("Verbindung testen"), Icon::Refresh, this);
    m_test->setObjectName(QStringLiteral("server-card-test"));
    m_test->setAction([this] { test(); });
    buttons->addWidget(m_test);
    auto *change = outlinedButton(QStringLiteral("Server wechseln"), 36, this);
    change->setObjectName(QStringLiteral("server-card-switch"));
    connect(change, &QPushButton::clicked, this, [this] {
        const SettingsServices services = m_scope->read(settingsServicesProvider);
        // The switcher is an optional service; without it the click does nothing.
        if (services.showServerSwitcher)
            services.showServerSwitcher(this, *m_scope);
    });
    buttons->addWidget(change);
    column->addLayout(buttons);
    // Comes after the labels, the slot and the button are created, because showServer() writes to
    // the labels and, through showResult(), to m_resultSlot and m_test.
    watchProvider(this, scope, currentServerProvider, [this](const ServerEntry &) { showServer(); });
}

void ServerSettingsCard::showServer()
{
    const ServerEntry server = m_scope->read(currentServerProvider);
    m_name->setText(server.displayName);
    QStringList details;
    // The host is listed only if it differs from the name, so a server that is named after its
    // host does not show the same text twice.
    if (server.hostLabel != server.displayName)
        details << server.hostLabel;
    details << accountCountLabel(int(server.accounts.size()));
    m_details->setText(details.join(QStringLiteral(" · ")));
    m_explanation->setText(QStringLiteral("Deine Konten sind je Server gespeichert. Beim Wechsel geht es mit dem zuletzt "
                                          "verwendeten Konto des Servers weiter – ohne Konto dort meldest du dich an. "
                                          "Server-Adresse: ")
                           + server.baseUrl);
    // The watch also reports changes that keep the address, such as a new name or another number
    // of accounts. A test result survives those and is dropped only when the address itself
    // changes.
    if (server.baseUrl != m_baseUrl) {
        m_baseUrl = server.baseUrl;
        m_health.reset();
        m_failure = nullptr;
        showResult();
    }
}

// Draws m_health, m_failure and m_testing as they stand, so callers set them first. test() clears
// both results before it waits, which leaves the slot empty while the request runs.
void ServerSettingsCard::showResult()
{
    const ContentSlot slot(m_resultSlot);
    if (m_health || m_failure)
        slot.replace(new ConnectionResult(m_health, m_failure, this));
    else
        slot.clear();
    m_test->setBusy(m_testing);
}

void ServerSettingsCard::test()
{
    // Keeps it to one test at a time; otherwise the late answer of an earlier click could replace
    // that of a newer one.
    if (m_testing)
        return;
    m_testing = true;
    m_health.reset();
    m_failure = nullptr;
    showResult();
    // Scope and address are parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which need not outlast the wait. The
    // address therefore stays the one tested, even if m_baseUrl changes meanwhile.
    runReported(this, [](QPointer<ServerSettingsCard> self, ProviderScope *scope, QString address) -> QCoro::Task<void> {
        std::optional<HealthDto> health;
        std::exception_ptr failure;
        try {
            health = co_await scope->controller(settingsControllerProvider).testConnection(address);
        } catch (...) {
            // Kept as a value, so that a failed test appears in the card's own box and does not
            // leave the coroutine as an error.
            failure = std::current_exception();
        }
        // The card can be destroyed during the wait; no member may be touched before this check.
        if (!self)
            co_return;
        // Cleared even if the answer is then discarded, or the button would stay busy and test()
        // would refuse further clicks. Example: the card moves from server A to B during a test of
        // A; showServer() empties the slot, the button stays busy, and A's answer merely frees it.
        self->m_testing = false;
        // An answer for a server that is no longer current would stand under the new one's name.
        if (address == self->m_baseUrl) {
            self->m_health = health;
            self->m_failure = failure;
        }
        self->showResult();
    }(this, m_scope, m_baseUrl));
}

ServerSettingsScreen::ServerSettingsScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("serverSettingsScreen"));
    const DesignTokens &tokens = DesignTokens::of(this);
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, tokens.pageBackground());
    setPalette(page);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    setThemeVariant(bar, ThemeVariant::AppBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("serverScreenBack"));
    back->setIcon(tintedIcon(Icon::ChevronLeft, tokens.textPrimary()));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &ServerSettingsScreen::close);
    barRow->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Server"), bar);
    setThemeVariant(title, ThemeVariant::AppBarTitle);
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    const SettingsServices services = scope.read(settingsServicesProvider);
    // Without a panel service the page consists of the app bar alone, so the way back still works.
    if (!services.serverSwitcherPanel)
        return;
    QPointer<ServerSettingsScreen> self(this);
    ProviderScope *scopePtr = &m_scope;
    QWidget *panel = services.serverSwitcherPanel(scope, [self, scopePtr](QString baseUrl) {
        if (!self)
            return;
        // The page goes first; the window reports a failure of the switch.
        QPointer<QWidget> window(self->window());
        // Leaving may destroy the page, so what follows works with window, scopePtr and baseUrl
        // and no longer with self. The window had to be looked up before this call for the same
        // reason.
        self->close();
        if (!window)
            return;
        runReported(window, [scopePtr, baseUrl]() -> QCoro::Task<void> {
            const SettingsServices services = scopePtr->read(settingsServicesProvider);
            if (services.runServerPick)
                co_await services.runServerPick(*scopePtr, baseUrl);
        });
    }, nullptr);
    column->addWidget(verticalScrollArea(new ResponsiveCenter(panel, kServerPageMaxWidth), this), 1);
}

// Hides QWidget::close() inside this class: the page is left by navigation, not by closing a
// window. With an entry to return to it pops; opened directly, it has none and goes to "/login".
void ServerSettingsScreen::close()
{
    const auto router = m_scope.read(appRouterProvider);
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/login"));
}
