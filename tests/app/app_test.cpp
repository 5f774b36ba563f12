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
#include "core/session/session_controller.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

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

// Employee of one station and administrator of another, as in the header
// "Station 3A – Innere Medizin ▾".
MeDto memberOfTwoStations()
{
    MeDto me = memberWithOrganization(false);
    me.organizations[0].stations = {{7, QStringLiteral("Station 3A – Innere Medizin"), StationRole::Employee},
                                    {9, QStringLiteral("Station 5B – Chirurgie"), StationRole::StationAdmin}};
    return me;
}

Json stationsOf(const MeDto &me)
{
    Json list = Json::array();
    for (const StationRoleRef &ref : me.organizations.constFirst().stations) {
        StationDto station;
        station.id = ref.stationId;
        station.organizationId = me.organizations.constFirst().organizationId;
        station.name = ref.stationName;
        list.push_back(station.toJson());
    }
    return list;
}

constexpr char kAccountId[] = "3f1c7a52-8f0e-4c1e-9a55-0d2b6c1f4e77";

// The entry of the open switcher menu with that accessible name.
QWidget *menuEntry(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        auto *widgetAction = qobject_cast<QWidgetAction *>(action);
        if (widgetAction && widgetAction->defaultWidget() && widgetAction->defaultWidget()->accessibleName() == name)
            return widgetAction->defaultWidget();
    }
    return nullptr;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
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
        account.id = QString::fromLatin1(kAccountId);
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
        // The window has the keyboard, as the program's window has after its start.
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
    }

    // Signed in with that user record, the stations of its first organisation
    // on the server, and the plan shown.
    void signIn(const MeDto &me, QSize size = QSize(1280, 820))
    {
        m_server->on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
        m_server->on("GET", QStringLiteral("/api/organizations/3/stations"), HttpTestServer::Reply::json(stationsOf(me)));
        storeSignedInAccount();
        start(m_server->url(QStringLiteral("/api")), size);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
    }

    // A new run of the program on the same preferences and keyring.
    void restart(QSize size = QSize(1280, 820))
    {
        m_window.reset();
        m_root = nullptr;
        m_scope.reset();
        start(m_server->url(QStringLiteral("/api")), size);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
    }

    [[nodiscard]] QString location() { return m_scope->read(appRouterProvider)->location(); }

    // Opens the station switcher's menu in the page header.
    QMenu *openSwitcherMenu()
    {
        auto *switcher = waitForWidget<OrgStationSwitcher>(m_window.get(), QStringLiteral("station-switcher"));
        if (!switcher || !click(switcher))
            return nullptr;
        QMenu *menu = nullptr;
        (void)waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        });
        return menu;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The program's look: without its style sheet the widgets are measured
        // with other fonts than the user sees.
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        installAppTheme(buildAppTheme());
    }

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

    // Written for a bug: the menu closed, but label, role and stored choice stayed.
    void stationPickerSelectsTheStation_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }

    void stationPickerSelectsTheStation()
    {
        QFETCH(bool, keyboard);
        signIn(memberOfTwoStations());
        auto *switcher = waitForWidget<OrgStationSwitcher>(m_window.get(), QStringLiteral("station-switcher"));
        QVERIFY(switcher);
        auto *badge = waitForWidget<UserBadge>(m_window.get(), QStringLiteral("user-badge"));
        QVERIFY(badge);
        QCOMPARE(switcher->buttonText(), QStringLiteral("Station 3A – Innere Medizin"));
        QCOMPARE(badge->toolTip(), QStringLiteral("Anna Huber · Mitarbeiter"));

        QMenu *menu = openSwitcherMenu();
        QVERIFY(menu);
        const QString target = QStringLiteral("Station 5B – Chirurgie");
        if (keyboard) {
            for (int step = 0; step < menu->actions().size() && !(menu->activeAction() && menu->activeAction()->text() == target);
                 ++step)
                QTest::keyClick(menu, Qt::Key_Down);
            QVERIFY(menu->activeAction());
            QCOMPARE(menu->activeAction()->text(), target);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QWidget *entry = menuEntry(menu, target + QStringLiteral(", Stations-Admin"));
            QVERIFY(entry);
            QVERIFY(click(entry));
        }
        QTRY_VERIFY(!menu || !menu->isVisible());

        // The header follows the session, and the session the choice.
        QTRY_COMPARE(switcher->buttonText(), target);
        QTRY_COMPARE(badge->toolTip(), QStringLiteral("Anna Huber · Stationsadmin"));
        const auto session = m_scope->read(sessionProvider);
        QVERIFY(session && session->station);
        QCOMPARE(session->station->id, 9);
        QVERIFY(session->canAdministerStation());
        // Kept for the account, and so still chosen at the next start.
        const QString key = QStringLiteral("session.") + QString::fromLatin1(kAccountId) + QStringLiteral(".stationId");
        QCOMPARE(PreferencesStore::openAt(m_dir->filePath(QStringLiteral("prefs.ini")))->getInt(key),
                 std::optional<qint64>(9));
        restart();
        switcher = waitForWidget<OrgStationSwitcher>(m_window.get(), QStringLiteral("station-switcher"));
        QVERIFY(switcher);
        QTRY_COMPARE(switcher->buttonText(), target);
    }

    // Written for a bug: "Neue Organisation gründen …" led to a page without any way back.
    void pagesOutsideTheShellLeadBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("back button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+Left") << "alt-left";
        QTest::newRow("Backspace") << "backspace";
        QTest::newRow("Back key") << "back-key";
        QTest::newRow("mouse back button") << "mouse";
    }

    void pagesOutsideTheShellLeadBack()
    {
        QFETCH(QString, way);
        signIn(memberOfTwoStations());
        QMenu *menu = openSwitcherMenu();
        QVERIFY(menu);
        QAction *found = menuAction(menu, QStringLiteral("Neue Organisation gründen …"));
        QVERIFY(found);
        // Chosen as a user does, so that the menu closes.
        for (int step = 0; step < menu->actions().size() && menu->activeAction() != found; ++step)
            QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), found);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(location(), QStringLiteral("/onboarding"));
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
        QWidget *page = m_root->frame()->currentPage();
        QVERIFY(page);
        QVERIFY(waitForText(page, QStringLiteral("Dieser Bereich ist in Arbeit.")));
        QVERIFY(!m_root->frame()->shell()->isVisible());
        QWidget *back = waitForWidget(page, QStringLiteral("navigator-back"));
        QVERIFY2(back, "the page offers no back button");

        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        if (way == QStringLiteral("button"))
            QVERIFY(click(back));
        else if (way == QStringLiteral("escape"))
            QTest::keyClick(keys, Qt::Key_Escape);
        else if (way == QStringLiteral("alt-left"))
            QTest::keyClick(keys, Qt::Key_Left, Qt::AltModifier);
        else if (way == QStringLiteral("backspace"))
            QTest::keyClick(keys, Qt::Key_Backspace);
        else if (way == QStringLiteral("back-key"))
            QTest::keyClick(keys, Qt::Key_Back);
        else
            QTest::mouseClick(findByText(page, QStringLiteral("Dieser Bereich ist in Arbeit.")), Qt::BackButton);
        QTRY_COMPARE(location(), QStringLiteral("/plan"));
        QTRY_VERIFY(m_root->frame()->shell()->isVisible());
        // On the first page outside the shell there is nowhere to go back to.
        m_scope->read(appRouterProvider)->go(QStringLiteral("/onboarding"));
        page = m_root->frame()->currentPage();
        QVERIFY(waitForText(page, QStringLiteral("Dieser Bereich ist in Arbeit.")));
        QVERIFY(!findWidget(page, QStringLiteral("navigator-back"))->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(location(), QStringLiteral("/onboarding"));
    }

    // Written for a bug: "Anna Berg…" with room to spare (measured before the style sheet set the font).
    void userBadgeShowsTheWholeName()
    {
        MeDto me = memberOfTwoStations();
        me.user.displayName = QStringLiteral("Anna Bergmann-Wolkenstein");
        signIn(me);
        auto *badge = waitForWidget<UserBadge>(m_window.get(), QStringLiteral("user-badge"));
        QVERIFY(badge);
        QTRY_COMPARE(badge->shownName(), QStringLiteral("Anna Bergmann-Wolkenstein"));
    }

    // Written for a bug: the rows of the account panel had no room around their text.
    void accountPanelRowsHaveRoom()
    {
        signIn(memberOfTwoStations());
        QVERIFY(clickNamed(m_window.get(), QStringLiteral("user-badge")));
        QWidget *panel = waitForWidget(m_window.get(), QStringLiteral("accountSwitcherPanel"));
        QVERIFY(panel);
        for (const QString &text : {QStringLiteral("Konto hinzufügen"), QStringLiteral("Einstellungen"), QStringLiteral("Abmelden")}) {
            auto *row = findByText<QPushButton>(panel, text);
            QVERIFY2(row, qPrintable(text));
            QTRY_VERIFY2(row->isVisible() && row->height() >= 44, qPrintable(text + QStringLiteral(": ") + QString::number(row->height())));
        }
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

    // Written for a bug: every start on the sign-in page warned twice of a font without a size.
    void signInPageFontsHaveSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(420, 700);
    }

    void signInPageFontsHaveSizes()
    {
        QFETCH(QSize, size);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^QFont::")));
        start(m_server->url(QStringLiteral("/api")), size);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        QVERIFY(waitForWidget(m_window.get(), QStringLiteral("loginEmailField")));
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
