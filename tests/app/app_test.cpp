#include "app.h"

#include "core/auth/auth_controller.h"
#include "core/platform/license_registry.h"
#include "core/router/app_router.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "core/shell/app_shell.h"
#include "support/app_fixture.h"
#include "support/widget_helpers.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace testing_support;

Q_DECLARE_METATYPE(std::optional<QString>)

class AppTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> m_app;

    [[nodiscard]] QString location() const { return m_app->location(); }

private Q_SLOTS:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void storedAccountLandsOnThePlanInsideTheShell()
    {
        m_app->signIn();
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        AppShell *shell = m_app->root()->frame()->shell();
        QVERIFY(shell);
        QVERIFY(shell->isVisible());
        QVERIFY(shell->rail()->isVisible());
        QCOMPARE(shell->visibleDestinations().size(), 7);
        const auto me = m_app->server().last("GET", QStringLiteral("/api/me"));
        QVERIFY(me);
        QCOMPARE(me->header("Authorization"), QByteArray("Bearer access-1"));
        // The plan's screen is not built yet: its branch shows the shared placeholder.
        QVERIFY(waitForText(m_app->window(), QStringLiteral("Dieser Bereich ist in Arbeit.")));
        QVERIFY(waitForText(m_app->window(), QStringLiteral("Dienstplan")));
    }

    void userBadgeOpensTheAccountSwitcher()
    {
        m_app->signIn();
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("user-badge")));
        QVERIFY(clickNamed(m_app->window(), QStringLiteral("user-badge")));
        QVERIFY(m_app->waitForScreen(QStringLiteral("accountSwitcherPanel")));
    }

    void administratorSeesTheAdministration()
    {
        m_app->signIn({.role = OrgRole::OrgAdmin});
        QVERIFY(m_app->start({}, QSize(600, 820)));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        AppShell *shell = m_app->root()->frame()->shell();
        QTRY_VERIFY(shell->bar()->isVisible());
        QCOMPARE(shell->bar()->items().size(), 6);
        m_app->router().go(QStringLiteral("/admin/overview"));
        QCOMPARE(location(), QStringLiteral("/admin"));
    }

    void refusedSessionLandsOnLoginWithTheExpiredMark()
    {
        m_app->signIn();
        m_app->server().on("GET", QStringLiteral("/api/me"),
                           HttpTestServer::Reply::json(401, {{"code", "UNAUTHORIZED"}, {"message", "Nicht angemeldet"}}));
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        QVERIFY(m_app->scope().read(authControllerProvider).sessionExpired);
        QVERIFY(!m_app->root()->frame()->shell());
    }

    void noReplyLandsOffline()
    {
        HttpTestServer::Reply drop;
        drop.dropConnection = true;
        m_app->signIn();
        m_app->server().on("*", QStringLiteral("/api/*"), drop);
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/offline"), 15000);
        QCOMPARE(m_app->scope().read(authControllerProvider).status, AuthStatus::Unreachable);
    }

    void withoutAccountsTheLoginShows()
    {
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        QCOMPARE(m_app->server().count("GET", QStringLiteral("/api/me")), 0);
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
        QTemporaryDir dir;
        auto preferences = PreferencesStore::openAt(dir.filePath(QStringLiteral("auto.ini")));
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
