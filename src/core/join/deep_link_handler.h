#pragma once

// Incoming links: the program's own scheme ("velmoranthix://auth",
// "notifications", "my-shifts", "plan", "action", "login") and web links
// that carry a login code. Targets that need a signed-in user wait in the
// pending holders until the sign-in is complete.
//
// The desktop build wires the empty source to deepLinkStreamProvider, so no
// link arrives; tests override it with a source they drive.
//
//   scope.overrideWithValue(deepLinkStreamProvider, std::shared_ptr<IncomingLinkSource>(source));
//   scope.read(deepLinkHandlerProvider);   // subscribes
//   emit source->linkReceived(QUrl("velmoranthix://plan"));

#include "core/join/login_code.h"
#include "core/platform/incoming_links.h"
#include "core/state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

struct ErrorTexts;

struct ExternalLoginCode {
    LoginCodeLink link;
    bool addsAccount = false; // redeem as a further account
    // "ExternalLoginCode(" + link + ")"; the link's text form hides the code.
    [[nodiscard]] QString toString() const;
    friend bool operator==(const ExternalLoginCode &, const ExternalLoginCode &) = default;
};

struct DeepLinkLoginState {
    bool busy = false;
    std::optional<QString> error;
    friend bool operator==(const DeepLinkLoginState &, const DeepLinkLoginState &) = default;
};

// Where the handler sends its targets: the router, the notification
// navigator and the quick actions plug in here.
class DeepLinkNavigator {
public:
    virtual ~DeepLinkNavigator() = default;
    virtual void go(const QString &location) = 0;
    virtual void openNotificationById(qint64 notificationId) = 0;
    // Stores the quick action the link names (stamped with the current
    // time); false when it names none.
    [[nodiscard]] virtual bool storeQuickAction(const QUrl &link) = 0;
};

// What the features add to the application's navigator (the router goes to
// locations): the notifications open one by its id, the quick actions store
// the action a link names. An empty slot ignores such links.
struct DeepLinkTargets {
    std::function<void(Ref ref, qint64 notificationId)> openNotificationById;
    std::function<bool(ProviderScope &scope, const QUrl &link)> storeQuickAction;
};

// Goes nowhere until the application replaces it.
class IdleDeepLinkNavigator final : public DeepLinkNavigator {
public:
    void go(const QString &) override {}
    void openNotificationById(qint64) override {}
    [[nodiscard]] bool storeQuickAction(const QUrl &) override { return false; }
};

extern const Provider<std::shared_ptr<IncomingLinkSource>> deepLinkStreamProvider;

extern const Provider<std::shared_ptr<DeepLinkNavigator>> deepLinkNavigatorProvider;

// A value that waits to be taken once.
template<typename T>
class PendingHolder : public Controller<std::optional<T>> {
public:
    std::optional<T> build(Ref &) override { return std::nullopt; }
    void set(std::optional<T> value) { this->setState(std::move(value)); }
    std::optional<T> take()
    {
        std::optional<T> held = this->state();
        this->setState(std::nullopt);
        return held;
    }
};

class PendingDeepLinkLocation final : public PendingHolder<QString> {};
class PendingDeepLinkNotification final : public PendingHolder<qint64> {};
class PendingLoginCode final : public PendingHolder<ExternalLoginCode> {};

extern const ControllerProvider<PendingDeepLinkLocation> pendingDeepLinkLocationProvider;
extern const ControllerProvider<PendingDeepLinkNotification> pendingDeepLinkNotificationProvider;
// For the login-code form.
extern const ControllerProvider<PendingLoginCode> pendingLoginCodeProvider;
// Arrived while the sign-in state was still initialising.
extern const ControllerProvider<PendingLoginCode> deferredLoginCodeProvider;

class DeepLinkLoginController final : public Controller<DeepLinkLoginState> {
public:
    DeepLinkLoginState build(Ref &) override { return {}; }
    void clear() { setState({}); }
    void setBusy() { setState(DeepLinkLoginState{true, std::nullopt}); }
    void setError(QString error) { setState(DeepLinkLoginState{false, std::move(error)}); }
};

extern const ControllerProvider<DeepLinkLoginController> deepLinkLoginProvider;

class EmailConfirmationController final : public Controller<std::optional<QString>> {
public:
    std::optional<QString> build(Ref &) override { return std::nullopt; }
    void clear() { setState(std::nullopt); }
    void setError(QString error) { setState(std::move(error)); }
};

extern const ControllerProvider<EmailConfirmationController> emailConfirmationProvider;

// The German texts of a failed link or code sign-in, for describeError.
extern const ErrorTexts magicLinkErrorTexts;

// "/my-shifts?date=YYYY-MM-DD" for a valid date, else the swaps or shifts tab.
[[nodiscard]] QString myShiftsLinkTarget(const QUrl &link);

class DeepLinkHandler final : public QObject {
    Q_OBJECT
public:
    explicit DeepLinkHandler(ProviderScope &scope);
    ~DeepLinkHandler() override;

    void start();
    void handleDeepLink(const QUrl &link);
    void openLoginCode(const LoginCodeLink &link);

private:
    [[nodiscard]] bool signedIn() const;
    void openWhenSignedIn(const QString &location);
    void openNotificationWhenSignedIn(qint64 notificationId);
    void handleAuthLink(const QUrl &link);
    [[nodiscard]] DeepLinkNavigator &navigator() const;
    static QCoro::Task<void> signInWithToken(QPointer<DeepLinkHandler> self, QString token);
    static QCoro::Task<void> confirmToken(QPointer<DeepLinkHandler> self, QString token);
    static QCoro::Task<void> addAccount(QPointer<DeepLinkHandler> self);

    QPointer<ProviderScope> m_scope;
    std::shared_ptr<IncomingLinkSource> m_source;
    ProviderSubscription m_status;
    ProviderSubscription m_signedIn;
    std::optional<int> m_lastStatus;
    bool m_wasSignedIn = false;
};

[[nodiscard]] std::shared_ptr<DeepLinkHandler> buildDeepLinkHandler(Ref &ref);

// Kept alive for the whole run by the root of the user interface.
extern const Provider<std::shared_ptr<DeepLinkHandler>> deepLinkHandlerProvider;
