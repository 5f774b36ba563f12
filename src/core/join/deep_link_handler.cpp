#include "core/join/deep_link_handler.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/join/link_server.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDeepLinks, "velmoranthix.session.links")

namespace {

bool isSignedIn(const AuthState &state)
{
    return state.status == AuthStatus::Authenticated && state.me.has_value();
}

std::optional<QString> queryItem(const QUrl &link, const QString &key)
{
    const QUrlQuery query(link);
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

QString ExternalLoginCode::toString() const
{
    return QStringLiteral("ExternalLoginCode(") + link.toString() + u')';
}

namespace {

constexpr ErrorText kMagicLinkErrorRows[] = {
    {.code = u"LINK_EXPIRED", .text = u"Der Link ist abgelaufen. Bitte fordere einen neuen Anmeldelink an."},
    {.code = u"LINK_USED", .text = u"Dieser Link wurde bereits verwendet. Bitte fordere einen neuen Anmeldelink an."},
    {.code = u"INVALID_CODE", .text = u"Der Code stimmt nicht. Bitte prüfe die sechs Ziffern aus der E-Mail."},
    {.code = u"EMAIL_TAKEN",
     .text = u"Diese E-Mail-Adresse gehört inzwischen zu einem anderen Konto. Bitte hinterlege eine andere Adresse."},
    {.code = u"NOT_FOUND", .text = u"Dieser Link ist ungültig. Bitte fordere einen neuen Anmeldelink an."},
};

} // namespace

const ErrorTexts magicLinkErrorTexts{kMagicLinkErrorRows};

QString myShiftsLinkTarget(const QUrl &link)
{
    static const QRegularExpression kLinkDatePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (const auto date = queryItem(link, QStringLiteral("date")); date && kLinkDatePattern.match(*date).hasMatch()) {
        const QDate day = QDate::fromString(*date, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return QStringLiteral("/my-shifts?date=") + day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (queryItem(link, QStringLiteral("tab")) == QStringLiteral("swaps"))
        return QStringLiteral("/my-shifts?tab=swaps");
    return QStringLiteral("/my-shifts?tab=shifts");
}

DeepLinkHandler::DeepLinkHandler(ProviderScope &scope) : m_scope(&scope) {}
DeepLinkHandler::~DeepLinkHandler() = default;

void DeepLinkHandler::start()
{
    m_source = m_scope->read(deepLinkStreamProvider);
    if (m_source)
        connect(m_source.get(), &IncomingLinkSource::linkReceived, this, &DeepLinkHandler::handleDeepLink);

    const AuthState initial = m_scope->read(authControllerProvider);
    m_lastStatus = int(initial.status);
    m_wasSignedIn = isSignedIn(initial);
    m_status = m_scope->listen(authControllerProvider, [this](const AuthState &state) {
        const int status = int(state.status);
        const bool statusChanged = m_lastStatus != status;
        m_lastStatus = status;
        if (statusChanged && state.status != AuthStatus::Initializing) {
            if (const auto deferred = m_scope->controller(deferredLoginCodeProvider).take())
                openLoginCode(deferred->link);
        }
        const bool signedInNow = isSignedIn(state);
        const bool becameSignedIn = signedInNow && !m_wasSignedIn;
        m_wasSignedIn = signedInNow;
        if (!becameSignedIn)
            return;
        if (const auto notification = m_scope->controller(pendingDeepLinkNotificationProvider).take())
            navigator().openNotificationById(*notification);
        if (const auto location = m_scope->controller(pendingDeepLinkLocationProvider).take())
            navigator().go(*location);
    });

    if (m_source && !m_source->initialLink().isEmpty())
        handleDeepLink(m_source->initialLink());
}

DeepLinkNavigator &DeepLinkHandler::navigator() const
{
    return *m_scope->read(deepLinkNavigatorProvider);
}

bool DeepLinkHandler::signedIn() const
{
    return isSignedIn(m_scope->read(authControllerProvider));
}

void DeepLinkHandler::handleDeepLink(const QUrl &link)
{
    if (!m_scope)
        return;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        if (const auto code = parseLoginCodePayload(link.toString(QUrl::FullyEncoded)))
            openLoginCode(*code);
        return;
    }
    if (scheme != QLatin1String("velmoranthix"))
        return;
    const QString host = link.host().toLower();
    if (host == QLatin1String("auth")) {
        handleAuthLink(link);
    } else if (host == QLatin1String("notifications")) {
        bool ok = false;
        const qint64 id = queryItem(link, QStringLiteral("id")).value_or(QString()).toLongLong(&ok);
        if (!ok || id < 1)
            openWhenSignedIn(QStringLiteral("/notifications"));
        else
            openNotificationWhenSignedIn(id);
    } else if (host == QLatin1String("my-shifts")) {
        openWhenSignedIn(myShiftsLinkTarget(link));
    } else if (host == QLatin1String("plan")) {
        openWhenSignedIn(QStringLiteral("/plan"));
    } else if (host == QLatin1String("action")) {
        if (navigator().storeQuickAction(link))
            openWhenSignedIn(QStringLiteral("/my-shifts?tab=shifts"));
    } else if (host == QLatin1String("login")) {
        if (const auto code = parseLoginCodePayload(link.toString(QUrl::FullyEncoded)))
            openLoginCode(*code);
    }
}

void DeepLinkHandler::handleAuthLink(const QUrl &link)
{
    const QString token = queryItem(link, QStringLiteral("token")).value_or(QString());
    if (token.isEmpty())
        return;
    if (!signedIn()) {
        m_scope->controller(deepLinkLoginProvider).setBusy();
        (void)signInWithToken(QPointer<DeepLinkHandler>(this), token);
    } else {
        m_scope->controller(emailConfirmationProvider).clear();
        (void)confirmToken(QPointer<DeepLinkHandler>(this), token);
    }
}

QCoro::Task<void> DeepLinkHandler::signInWithToken(QPointer<DeepLinkHandler> self, QString token)
{
    try {
        co_await self->m_scope->controller(authControllerProvider).loginWithMagicToken(token);
        if (self && self->m_scope)
            self->m_scope->controller(deepLinkLoginProvider).clear();
    } catch (...) {
        if (self && self->m_scope)
            self->m_scope->controller(deepLinkLoginProvider).setError(describeError(std::current_exception(), magicLinkErrorTexts));
    }
}

QCoro::Task<void> DeepLinkHandler::confirmToken(QPointer<DeepLinkHandler> self, QString token)
{
    try {
        (void)co_await self->m_scope->controller(authControllerProvider).confirmWithMagicToken(token);
    } catch (...) {
        if (self && self->m_scope)
            self->m_scope->controller(emailConfirmationProvider).setError(describeError(std::current_exception(), magicLinkErrorTexts));
    }
}

QCoro::Task<void> DeepLinkHandler::addAccount(QPointer<DeepLinkHandler> self)
{
    try {
        co_await self->m_scope->controller(authControllerProvider).addAccount();
    } catch (...) {
        qCDebug(lcDeepLinks).noquote() << QStringLiteral("Weiteres Konto konnte nicht begonnen werden:")
                                       << describeError(std::current_exception());
    }
    if (self && self->m_scope)
        self->navigator().go(QStringLiteral("/login?tab=code"));
}

void DeepLinkHandler::openWhenSignedIn(const QString &location)
{
    if (signedIn())
        navigator().go(location);
    else
        m_scope->controller(pendingDeepLinkLocationProvider).set(location);
}

void DeepLinkHandler::openNotificationWhenSignedIn(qint64 notificationId)
{
    if (signedIn())
        navigator().openNotificationById(notificationId);
    else
        m_scope->controller(pendingDeepLinkNotificationProvider).set(notificationId);
}

void DeepLinkHandler::openLoginCode(const LoginCodeLink &link)
{
    if (!m_scope)
        return;
    // A server inside a link is trusted only as far as a typed one would be:
    // plain http only for the current server or one on this computer.
    if (link.server) {
        QStringList known;
        for (const ServerEntry &entry : m_scope->read(knownServersProvider))
            known.push_back(entry.baseUrl);
        if (classifyLinkServer(*link.server, m_scope->read(serverBaseUrlProvider), known) == LinkServerTrust::Insecure) {
            qCDebug(lcDeepLinks).noquote() << insecureServerMessage(*link.server);
            return;
        }
    }
    const AuthStatus status = m_scope->read(authControllerProvider).status;
    if (status == AuthStatus::Initializing) {
        m_scope->controller(deferredLoginCodeProvider).set(ExternalLoginCode{link, false});
        return;
    }
    const bool addsAccount = status == AuthStatus::Authenticated || status == AuthStatus::Unreachable;
    m_scope->controller(pendingLoginCodeProvider).set(ExternalLoginCode{link, addsAccount});
    if (addsAccount) {
        (void)addAccount(QPointer<DeepLinkHandler>(this));
        return;
    }
    navigator().go(QStringLiteral("/login?tab=code"));
}

std::shared_ptr<DeepLinkHandler> buildDeepLinkHandler(Ref &ref)
{
    auto handler = std::make_shared<DeepLinkHandler>(ref.scope());
    handler->start();
    return handler;
}

const Provider<std::shared_ptr<IncomingLinkSource>> deepLinkStreamProvider(
    QStringLiteral("deepLinkStream"),
    [](Ref &) -> std::shared_ptr<IncomingLinkSource> { return std::make_shared<EmptyIncomingLinkSource>(); });

const Provider<std::shared_ptr<DeepLinkNavigator>> deepLinkNavigatorProvider(
    QStringLiteral("deepLinkNavigator"),
    [](Ref &) -> std::shared_ptr<DeepLinkNavigator> { return std::make_shared<IdleDeepLinkNavigator>(); });

const ControllerProvider<PendingDeepLinkLocation> pendingDeepLinkLocationProvider(
    QStringLiteral("pendingDeepLinkLocation"));

const ControllerProvider<PendingDeepLinkNotification> pendingDeepLinkNotificationProvider(
    QStringLiteral("pendingDeepLinkNotification"));

const ControllerProvider<PendingLoginCode> pendingLoginCodeProvider(QStringLiteral("pendingLoginCode"));

const ControllerProvider<PendingLoginCode> deferredLoginCodeProvider(QStringLiteral("deferredLoginCode"));

const ControllerProvider<DeepLinkLoginController> deepLinkLoginProvider(QStringLiteral("deepLinkLogin"));

const ControllerProvider<EmailConfirmationController> emailConfirmationProvider(QStringLiteral("emailConfirmation"));

const Provider<std::shared_ptr<DeepLinkHandler>> deepLinkHandlerProvider(QStringLiteral("deepLinkHandler"),
                                                                         buildDeepLinkHandler);
