#pragma once

// The whole application root against the loopback server, for end-to-end
// tests and the screenshot tool: a stored account (signed in or not), the
// user the server answers with, a window of a given size, and a location to
// go to once the start has settled.
//
//   AppFixture app;
//   app.signIn({.role = OrgRole::OrgAdmin});
//   app.server().on("GET", u"/api/stations/7/plans/2025/3"_s, HttpTestServer::Reply::json(plan));
//   QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
//   QVERIFY(app.waitForScreen(u"roster-grid"_s));
//   app.router().push(AppRoutes::planHistory(7, 2025, 3));
//
// The run uses the program's own scope set-up (configureAppScope) with
// in-memory secure storage, temporary preferences and fakes of the link
// launcher and the PDF documents. It links the whole application: a test
// that only needs a few areas is cheaper with TestScope.

#include "core/auth/stored_accounts.h"
#include "core/models/me_models.h"
#include "core/models/organization_enums.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <optional>

class AppRouter;
class PlatformRegistry;
class ProviderScope;
class QWidget;
class VelmoranthixApp;

namespace testing_support {

// Anna Huber (user 4) of "Klinikum Nord" (organisation 3), by default an
// employee of station 7.
struct FixtureUser {
    qint64 id = 4;  // another id puts the user into a row of the roster fixture
    OrgRole role = OrgRole::Member;
    MembershipStatus status = MembershipStatus::Active;
    QList<StationRoleRef> stations{{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee}};
    QString displayName = QStringLiteral("Anna Huber");
    std::optional<QString> email = QStringLiteral("anna@example.at");
    // False: a user of no organisation at all (onboarding).
    bool withOrganization = true;

    // The answer of GET /me for this user.
    [[nodiscard]] MeDto me() const;
};

class AppFixture final {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    [[nodiscard]] HttpTestServer &server() { return *m_server; }
    // The server's API address, as the stored account and the preferences name it.
    [[nodiscard]] QString apiUrl() const;

    // The account that signIn() stores: Anna Huber on the loopback server
    // with the access token "access-1".
    [[nodiscard]] StoredAccount signedInAccount() const;
    // Stores the signed-in account as the active one and lets GET /api/me
    // answer with the user and the organisation's station list with the
    // user's stations.
    void signIn(const FixtureUser &user = {});
    // Stores exactly these accounts (for chooser and expired states); the
    // routes are up to the test.
    void storeAccounts(const StoredAccounts &accounts);

    // Builds the root in a shown window of that size (logical pixels). With a
    // location, waits until the start has left the splash page and goes
    // there; false when the start did not settle in time (then it stays).
    [[nodiscard]] bool start(const QString &location = {}, QSize size = QSize(1280, 820));
    // A new run of the program on the same preferences and keyring; waits
    // until it has started.
    [[nodiscard]] bool restart(QSize size = QSize(1280, 820));
    // The preferences file the runs share.
    [[nodiscard]] QString preferencesPath() const;
    // Waits for a visible widget of that object name in the window.
    [[nodiscard]] QWidget *waitForScreen(const QString &objectName, int timeoutMs = 10000) const;
    // Waits until the start has left the splash page.
    [[nodiscard]] bool waitUntilStarted(int timeoutMs = 20000) const;

    // The program's theme, and short messages that stay until replaced: once per test program.
    static void prepareLook();
    // The text of the short message shown now; empty without one.
    [[nodiscard]] QString snackText() const;
    // settle() with the run's HTTP client: every request started by now has
    // reached the server and been answered.
    [[nodiscard]] bool settle() const;

    // Valid after start().
    [[nodiscard]] ProviderScope &scope() const { return *m_scope; }
    [[nodiscard]] AppRouter &router() const;
    [[nodiscard]] QString location() const;
    [[nodiscard]] VelmoranthixApp *root() const { return m_root; }
    [[nodiscard]] QWidget *window() const { return m_window.get(); }

    // The program clock of the next start(); the system's without it.
    void setNow(QDateTime now) { m_now = std::move(now); }
    // Overrides of the next start()'s scope (short timers), after the program's own set-up.
    void setScopeSetup(std::function<void(ProviderScope &)> setup) { m_scopeSetup = std::move(setup); }

    [[nodiscard]] InMemorySecureStorage &secureStorage() { return *m_storage; }
    [[nodiscard]] FakeLinkLauncher &linkLauncher() { return *m_links; }
    [[nodiscard]] FakePdfDocuments &pdfDocuments() { return *m_pdf; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<InMemorySecureStorage> m_storage;
    std::shared_ptr<FakeLinkLauncher> m_links;
    std::shared_ptr<FakePdfDocuments> m_pdf;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    VelmoranthixApp *m_root = nullptr;
    std::optional<QDateTime> m_now;
    std::function<void(ProviderScope &)> m_scopeSetup;

    void stop();
};

} // namespace testing_support
