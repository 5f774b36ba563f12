#include "app.h"

#include "core/auth/auth_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/platform/license_registry.h"
#include "core/platform/platform_registry.h"
#include "core/platform/secure_storage.h"
#include "core/router/app_router.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "core/shell/app_shell.h"
#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace testing_support;

namespace {

MeDto memberWithOrganization(bool admin)
{
    MeDto me;
    me.user.id = 4;
    me.user.displayName = QStringLiteral("Anna Huber");
    me.user.firstName = QStringLiteral("Anna");
    me.user.lastName = QStringLiteral("Huber");
    me.user.createdAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    MeOrganization membership;
    membership.organizationId = 3;
    membership.organizationName = QStringLiteral("Klinikum Nord");
    membership.role = admin ? OrgRole::OrgAdmin : OrgRole::Member;
    membership.status = MembershipStatus::Active;
    membership.stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee}};
    me.organizations = {membership};
    return me;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class AppTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<InMemorySecureStorage> m_storage;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ProviderScope> m_scope;
    VelmoranthixApp *m_root = nullptr;

    void storeSignedInAccount()
    {
        StoredAccount account;
        account.id = QStringLiteral("3f1c7a52-8f0e-4c1e-9a55-0d2b6c1f4e77");
        account.serverBaseUrl = m_server->url(QStringLiteral("/api"));
        account.userId = 4;
        account.email = QStringLiteral("anna@example.at");
        account.tokens = StoredTokens{QStringLiteral("access-1"), std::nullopt, std::nullopt, std::nullopt};
        account.lastUsedAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        StoredAccounts accounts;
        accounts.accounts = {account};
        accounts.activeId = account.id;
        SecureAccountStore store(m_storage);
        QCoro::waitFor(store.write(accounts));
    }

    void start(const QString &serverUrl, QSize size = QSize(1280, 820))
    {
        auto preferences = PreferencesStore::openAt(m_dir->filePath(QStringLiteral("prefs.ini")));
        preferences->setString(PreferenceKeys::serverBaseUrl(), serverUrl);
        m_scope = std::make_unique<ProviderScope>();
        configureAppScope(*m_scope, preferences, std::nullopt, m_registry.get());
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new VelmoranthixApp(*m_scope, m_window.get());
        layout->addWidget(m_root);
        m_window->resize(size);
        m_window->show();
    }

    [[nodiscard]] QString location() { return m_scope->read(appRouterProvider)->location(); }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<HttpTestServer>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_shared<InMemorySecureStorage>();
        m_registry = std::make_unique<PlatformRegistry>();
        m_registry->add<SecureStorage>(m_storage);
    }

    void cleanup()
    {
        m_window.reset();
        m_root = nullptr;
        m_scope.reset();
        m_server.reset();
    }

    void storedAccountLandsOnThePlanInsideTheShell()
    {
        m_server->on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(memberWithOrganization(false).toJson()));
        storeSignedInAccount();
        start(m_server->url(QStringLiteral("/api")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        AppShell *shell = m_root->frame()->shell();
        QVERIFY(shell);
        QVERIFY(shell->isVisible());
        QVERIFY(shell->rail()->isVisible());
        QCOMPARE(shell->visibleDestinations().size(), 7);
        const auto me = m_server->last("GET", QStringLiteral("/api/me"));
        QVERIFY(me);
        QCOMPARE(me->header("Authorization"), QByteArray("Bearer access-1"));
        // The plan's screen is not built yet: its branch shows the shared placeholder.
        QVERIFY(waitForText(m_window.get(), QStringLiteral("Dieser Bereich ist in Arbeit.")));
        QVERIFY(waitForText(m_window.get(), QStringLiteral("Dienstplan")));
    }

    void userBadgeOpensTheAccountSwitcher()
    {
        m_server->on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(memberWithOrganization(false).toJson()));
        storeSignedInAccount();
        start(m_server->url(QStringLiteral("/api")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        QVERIFY(waitForWidget(m_window.get(), QStringLiteral("user-badge")));
        QVERIFY(clickNamed(m_window.get(), QStringLiteral("user-badge")));
        QVERIFY(waitForWidget(m_window.get(), QStringLiteral("accountSwitcherPanel")));
    }

    void administratorSeesTheAdministration()
    {
        m_server->on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(memberWithOrganization(true).toJson()));
        storeSignedInAccount();
        start(m_server->url(QStringLiteral("/api")), QSize(600, 820));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        AppShell *shell = m_root->frame()->shell();
        QTRY_VERIFY(shell->bar()->isVisible());
        QCOMPARE(shell->bar()->items().size(), 6);
        m_scope->read(appRouterProvider)->go(QStringLiteral("/admin/overview"));
        QCOMPARE(location(), QStringLiteral("/admin"));
    }

    void refusedSessionLandsOnLoginWithTheExpiredMark()
    {
        m_server->on("GET", QStringLiteral("/api/me"),
                     HttpTestServer::Reply::json(401, {{"code", "UNAUTHORIZED"}, {"message", "Nicht angemeldet"}}));
        storeSignedInAccount();
        start(m_server->url(QStringLiteral("/api")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        QVERIFY(m_scope->read(authControllerProvider).sessionExpired);
        QVERIFY(!m_root->frame()->shell());
    }

    void noReplyLandsOffline()
    {
        HttpTestServer::Reply drop;
        drop.dropConnection = true;
        m_server->on("*", QStringLiteral("/api/*"), drop);
        storeSignedInAccount();
        start(m_server->url(QStringLiteral("/api")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/offline"), 15000);
        QCOMPARE(m_scope->read(authControllerProvider).status, AuthStatus::Unreachable);
    }

    void withoutAccountsTheLoginShows()
    {
        start(m_server->url(QStringLiteral("/api")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/me")), 0);
    }

    void automaticAddressOnlyWithoutStoredAddress_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("absent") << std::optional<QString>() << true;
        QTest::newRow("empty") << std::optional<QString>(QString()) << true;
        QTest::newRow("address") << std::optional<QString>(QStringLiteral("https://dienst.example.at/api")) << false;
    }

    void automaticAddressOnlyWithoutStoredAddress()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, automatic);
        auto preferences = PreferencesStore::openAt(m_dir->filePath(QStringLiteral("auto.ini")));
        if (stored)
            preferences->setString(PreferenceKeys::serverBaseUrl(), *stored);
        QCOMPARE(needsAutomaticServerBaseUrl(*preferences), automatic);
        // The automatic address is the built-in endpoint, an HTTPS address ending in "/api".
        const QString address = QCoro::waitFor(resolveAutomaticServerBaseUrl());
        QVERIFY(address.startsWith(QStringLiteral("https://")));
        QVERIFY(address.endsWith(QStringLiteral("/api")));
    }

    void fontLicenceIsListed()
    {
        addLicense(QStringLiteral("IBM Plex Sans"), [] { return QStringLiteral("Zeile 1\nZeile 2"); });
        bool found = false;
        for (const LicenseEntry &entry : registeredLicenses()) {
            if (entry.package() == QStringLiteral("IBM Plex Sans")) {
                found = true;
                QVERIFY(entry.text().contains(QLatin1Char('\n')));
            }
        }
        QVERIFY(found);
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
