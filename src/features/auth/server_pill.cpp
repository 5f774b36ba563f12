/*
 * Works out whether the sign-in pages show their server label, what it says and in which tone.
 * serverPillInfo turns an address into text and flags; loginServerPillVisibleProvider builds the
 * basic rule on it, and serverPillShownProvider adds the case of an unanswered sign-in, which
 * noteSignInAttempt records. ServerPill watches the providers and redraws itself on changes, but
 * becomes visible only once it has a parent.
 */
#include "features/auth/server_pill.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/server_address.h"
#include "core/auth/auth_controller.h"
#include "core/settings/settings_controller.h"
#include "core/theme/design_tokens.h"
#include "features/auth/server_switcher.h"

#include <QEvent>
#include <QUrl>

// Picks the label in a fixed order: the user's own label, then "Produktion", then the local
// prefix, then the plain server label. An own label therefore also replaces "Produktion", while
// the flags still follow the address.
ServerPillInfo serverPillInfo(const QString &address, const std::optional<QString> &label)
{
    const QString normalised = ApiClient::normalizeBaseUrl(address);
    ServerPillInfo info;
    info.production = normalised == defaultServerBaseUrl();
    info.noteworthy = !info.production;
    const QUrl url(normalised);
    // An address that does not parse gives an empty host and so never counts as local.
    const QString host = url.isValid() ? url.host() : QString();
    static const QStringList kLocalHosts = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                            QStringLiteral("10.0.2.2"), QStringLiteral("::1"),
                                            QStringLiteral("[::1]")};
    const bool local = !host.isEmpty() && kLocalHosts.contains(host);
    // A label of blanks only counts as none.
    const QString own = label.value_or(QString()).trimmed();
    if (!own.isEmpty())
        info.label = own;
    else if (info.production)
        info.label = QStringLiteral("Produktion");
    else if (local)
        info.label = QStringLiteral("Lokaler Server · ") + serverLabel(address);
    else
        info.label = serverLabel(address);
    return info;
}

// Reads the rule once, without subscribing and without the case of the unanswered sign-in.
bool loginServerPillVisible(ProviderScope &scope)
{
    return scope.read(loginServerPillVisibleProvider);
}

// A null failure means the attempt succeeded. Only a network error stores the server; success or
// any other error, such as a refusal by the server, clears the note, whichever server it named.
void noteSignInAttempt(ProviderScope &scope, const QString &server, std::exception_ptr failure)
{
    const std::optional<ApiException> api = failure ? asApiException(unwrapError(failure)) : std::nullopt;
    auto &unreachable = scope.controller(signInServerUnreachableProvider);
    if (api && api->isNetworkError())
        unreachable.set(server);
    else if (scope.read(signInServerUnreachableProvider))
        unreachable.set(std::nullopt);
}

QCoro::Task<void> applyLoginServer(ProviderScope &scope, QString address)
{
    co_await scope.controller(authControllerProvider).useLoginServer(ApiClient::normalizeBaseUrl(address));
}

// All three watches end in refresh: the server decides label and tone, the accounts decide the
// action word, and the shown rule decides visibility.
ServerPill::ServerPill(ProviderScope &scope, QWidget *parent) : QPushButton(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("serverPill"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    watchProvider(this, scope, serverPillShownProvider, [this](const bool &) { refresh(); });
    watchProvider(this, scope, currentServerProvider, [this](const ServerEntry &) { refresh(); });
    watchProvider(this, scope, accountsControllerProvider, [this](const AccountsState &) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { showServerSwitcher(this, m_scope); });
}

// Reads everything anew instead of taking the watched values, so it does not matter which provider
// changed.
void ServerPill::refresh()
{
    const ServerEntry current = m_scope.read(currentServerProvider);
    const AccountsState accounts = m_scope.read(accountsControllerProvider);
    // A current entry without an address falls back to the base address from the settings.
    const QString address = current.baseUrl.isEmpty() ? m_scope.read(serverBaseUrlProvider) : current.baseUrl;
    m_info = serverPillInfo(address, current.label);
    m_action = (!accounts.active() && accounts.adding) ? QStringLiteral("Anderer Server") : QStringLiteral("Ändern");
    const DesignTokens &tokens = DesignTokens::of(this);
    const QColor tone = m_info.noteworthy ? tokens.severityText(Severity::Warning) : tokens.textSecondary();
    setText(QStringLiteral("●  ") + m_info.label + QStringLiteral(" · ") + m_action);
    setAccessibleName(QStringLiteral("Server: ") + m_info.label + QStringLiteral(". ") + m_action);
    // The border takes the warning tone too when the server is noteworthy, otherwise the normal
    // border colour.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 14px;"
                                 " padding: 4px 12px; background: %3; }")
                      .arg(tone.name(), (m_info.noteworthy ? tone : tokens.border()).name(), tokens.canvas().name()));
    applyShown();
}

void ServerPill::applyShown()
{
    // Screens make the pill before placing it: shown without a parent it
    // would open a window of its own for a moment (and take the activation).
    const bool shown = m_scope.read(serverPillShownProvider);
    if (parentWidget() || !shown)
        setVisible(shown);
}

// Catches up on a show that applyShown held back. A pill made without a parent stays hidden even
// if the rule says shown; placing it in a page sends ParentChange, and it appears.
bool ServerPill::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        applyShown();
    return QPushButton::event(event);
}

const Provider<bool> loginServerPillVisibleProvider(QStringLiteral("loginServerPillVisible"), [](Ref &ref) {
    if (serverPillInfo(ref.watch(serverBaseUrlProvider)).noteworthy)
        return true;
    // One known server is no reason to show the pill; the second one is.
    if (ref.watch(knownServersProvider).size() > 1)
        return true;
    const AccountsState accounts = ref.watch(accountsControllerProvider);
    return !accounts.active() && accounts.adding;
});

const ControllerProvider<SignInServerUnreachable> signInServerUnreachableProvider(
    QStringLiteral("signInServerUnreachable"));

const Provider<bool> serverPillShownProvider(QStringLiteral("serverPillShown"), [](Ref &ref) {
    if (ref.watch(loginServerPillVisibleProvider))
        return true;
    // The note counts only while its server is still the one in use, so switching to another
    // server ends this reason.
    const std::optional<QString> unreachable = ref.watch(signInServerUnreachableProvider);
    return unreachable && sameServer(*unreachable, ref.watch(serverBaseUrlProvider));
});
