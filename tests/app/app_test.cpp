#include "app.h"

#include "core/api/task_runner.h"
#include "core/auth/auth_controller.h"
#include "core/models/json_utils.h"
#include "core/platform/license_registry.h"
#include "core/router/app_router.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "core/session/session_controller.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "support/app_fixture.h"
#include "support/log_capture.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFloat16>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidgetAction>

#include <QCoro/QCoroTask>

namespace app_test {

using namespace testing_support;

namespace {

// Employee of one station and administrator of another, as in the header
// "Station 3A – Innere Medizin ▾".
FixtureUser memberOfTwoStations()
{
    FixtureUser user;
    user.stations = {{7, QStringLiteral("Station 3A – Innere Medizin"), StationRole::Employee},
                     {9, QStringLiteral("Station 5B – Chirurgie"), StationRole::StationAdmin}};
    return user;
}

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

class AppTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> m_app;

    [[nodiscard]] QString location() const { return m_app->location(); }

    // "Abmelden" in the account panel, confirmed, until the sign-in page shows.
    [[nodiscard]] bool signOutThroughBadge()
    {
        if (!clickNamed(m_app->window(), QStringLiteral("user-badge")))
            return false;
        QWidget *panel = waitForWidget(m_app->window(), QStringLiteral("accountSwitcherPanel"));
        if (!panel || !clickText(panel, QStringLiteral("Abmelden")))
            return false;
        ModalOverlay *dialog = nullptr;
        const bool asked = waitUntil([&] {
            const QList<ModalOverlay *> open = ModalOverlay::openOverlays(m_app->window());
            dialog = open.isEmpty() ? nullptr : open.last();
            return dialog && findByText(dialog, QStringLiteral("Abmelden?"));
        });
        return asked && clickText(dialog, QStringLiteral("Abmelden"))
               && waitUntil([this] { return location() == QStringLiteral("/login"); }, 10000);
    }

    // Signed in as that user, on a shell page whose header has the station
    // switcher (the log shows it to every station admin, the plan to leads
    // only, my shifts and the accounts to nobody).
    [[nodiscard]] bool signIn(const FixtureUser &user)
    {
        m_app->signIn(user);
        if (!m_app->start() || !waitUntil([this] { return location() == QStringLiteral("/plan"); }, 10000))
            return false;
        m_app->router().go(QStringLiteral("/log"));
        return location() == QStringLiteral("/log");
    }

    // Opens the station switcher's menu in the page header.
    QMenu *openSwitcherMenu()
    {
        auto *switcher = waitForWidget<OrgStationSwitcher>(m_app->window(), QStringLiteral("station-switcher"));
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
        // The roster is the main screen.
        QVERIFY(m_app->waitForScreen(QStringLiteral("plan-screen")));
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
        QVERIFY(signIn(memberOfTwoStations()));
        auto *switcher = waitForWidget<OrgStationSwitcher>(m_app->window(), QStringLiteral("station-switcher"));
        QVERIFY(switcher);
        auto *badge = waitForWidget<UserBadge>(m_app->window(), QStringLiteral("user-badge"));
        QVERIFY(badge);
        QCOMPARE(switcher->buttonText(), QStringLiteral("Station 3A – Innere Medizin"));
        QCOMPARE(toolTipAsRead(badge->toolTip()), QStringLiteral("Anna Huber · Mitarbeiterin"));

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
        QTRY_COMPARE(toolTipAsRead(badge->toolTip()), QStringLiteral("Anna Huber · Stations-Admin"));
        const auto session = m_app->scope().read(sessionProvider);
        QVERIFY(session && session->station);
        QCOMPARE(session->station->id, 9);
        QVERIFY(session->canAdministerStation());
        // Kept for the account, and so still chosen at the next start.
        const QString key = QStringLiteral("session.") + m_app->signedInAccount().id + QStringLiteral(".stationId");
        QCOMPARE(PreferencesStore::openAt(m_app->preferencesPath())->getInt(key),
                 std::optional<qint64>(9));
        QVERIFY(m_app->restart());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        m_app->router().go(QStringLiteral("/log"));
        switcher = waitForWidget<OrgStationSwitcher>(m_app->window(), QStringLiteral("station-switcher"));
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
        QVERIFY(signIn(memberOfTwoStations()));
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
        QTRY_VERIFY(QApplication::activeWindow() == m_app->window());
        QWidget *page = m_app->root()->frame()->currentPage();
        QVERIFY(page);
        QVERIFY(waitForWidget(page, QStringLiteral("onboarding-title")));
        QVERIFY(!m_app->root()->frame()->shell()->isVisible());
        // The onboarding page brings its own back control.
        QWidget *back = waitForWidget(page, QStringLiteral("onboarding-back"));
        QVERIFY2(back, "the page offers no back button");

        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : m_app->window();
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
            QTest::mouseClick(waitForWidget(page, QStringLiteral("onboarding-title")), Qt::BackButton);
        QTRY_COMPARE(location(), QStringLiteral("/log"));
        QTRY_VERIFY(m_app->root()->frame()->shell()->isVisible());
        // On the first page outside the shell there is nowhere to go back to.
        m_app->router().go(QStringLiteral("/onboarding"));
        page = m_app->root()->frame()->currentPage();
        QVERIFY(waitForWidget(page, QStringLiteral("onboarding-title")));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QCOMPARE(location(), QStringLiteral("/onboarding"));
    }

    // Written for a bug: "Anna Berg…" with room to spare (measured before the style sheet set the font).
    void userBadgeShowsTheWholeName()
    {
        FixtureUser user = memberOfTwoStations();
        user.displayName = QStringLiteral("Anna Bergmann-Wolkenstein");
        QVERIFY(signIn(user));
        auto *badge = waitForWidget<UserBadge>(m_app->window(), QStringLiteral("user-badge"));
        QVERIFY(badge);
        QTRY_COMPARE(badge->shownName(), QStringLiteral("Anna Bergmann-Wolkenstein"));
    }

    // Written for a bug: the rows of the account panel had no room around their text.
    void accountPanelRowsHaveRoom()
    {
        QVERIFY(signIn(memberOfTwoStations()));
        // The badge of the page shown (the plan's header keeps its own).
        QWidget *badge = waitForWidget(m_app->window(), QStringLiteral("user-badge"));
        QVERIFY(badge && click(badge));
        QWidget *panel = waitForWidget(m_app->window(), QStringLiteral("accountSwitcherPanel"));
        QVERIFY(panel);
        for (const QString &text : {QStringLiteral("Konto hinzufügen"), QStringLiteral("Einstellungen"), QStringLiteral("Abmelden")}) {
            auto *row = findByText<QPushButton>(panel, text);
            QVERIFY2(row, qPrintable(text));
            QTRY_VERIFY2(row->isVisible() && row->height() >= 44, qPrintable(text + QStringLiteral(": ") + QString::number(row->height())));
        }
    }

    // Written for a bug: signing out refetched the plan's month, plans and
    // highlights without a token, each refused with "Bitte erneut anmelden.".
    void signOutStartsNoRequestOfTheOldAccount()
    {
        m_app->signIn({.role = OrgRole::OrgAdmin, .stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::StationAdmin}}});
        // A lead on a loaded plan: the month, the station's plans and its highlights are held.
        m_app->setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        const MonthPlanPtr plan = rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0});
        m_app->server().on("GET", QStringLiteral("/api/stations/7/plans/2025/3"), HttpTestServer::Reply::json(plan->toJson()));
        m_app->server().on("GET", QStringLiteral("/api/stations/7/plans"), HttpTestServer::Reply::json(Json::array()));
        m_app->server().on("GET", QStringLiteral("/api/stations/7/highlights"), HttpTestServer::Reply::json({{"rules", Json::array()}}));
        QVERIFY(m_app->start(QStringLiteral("/plan")));
        QVERIFY(m_app->waitForScreen(QStringLiteral("roster-grid")));
        QVERIFY(m_app->settle());
        LogCapture log(LogCapture::Level::WithDebug);
        const qsizetype before = m_app->server().requests().size();

        QVERIFY(signOutThroughBadge());
        QVERIFY(m_app->settle());

        // The stored account holds no refresh token: nothing at all goes out.
        QStringList after;
        const QList<HttpTestServer::Request> requests = m_app->server().requests();
        for (qsizetype i = before; i < requests.size(); ++i)
            after << QString::fromLatin1(requests[i].method) + u' ' + requests[i].path;
        QCOMPARE(after, QStringList());
        QCOMPARE(log.countContaining(QStringLiteral("Bitte erneut anmelden")), 0);
        QCOMPARE(log.countContaining(QStringLiteral("Konto wurde gewechselt")), 0);
        QCOMPARE(m_app->snackText(), QString());
    }

    // Written for a bug: after signing out and in, "Meine Dienste" reopened
    // the last session's swap page instead of its calendar.
    void newSignInStartsEachAreaAtItsRoot()
    {
        const FixtureUser user;
        m_app->signIn(user);
        m_app->server().on("POST", QStringLiteral("/api/auth/login"),
                           HttpTestServer::Reply::json(Json{{"accessToken", "access-2"},
                                                            {"expiresAt", "2099-01-01T00:00:00Z"},
                                                            {"refreshToken", "refresh-2"},
                                                            {"user", user.me().user.toJson()}}));
        QVERIFY(m_app->start(QStringLiteral("/plan")));
        AppRouter &router = m_app->router();
        const int myShifts = matchRoute(QStringLiteral("/my-shifts")).branch;
        router.go(QStringLiteral("/my-shifts"));
        router.push(QStringLiteral("/my-shifts/swaps/17"));
        QCOMPARE(router.branchStack(myShifts).size(), 2);
        router.goBranch(0);
        QTRY_COMPARE(location(), QStringLiteral("/plan"));

        QVERIFY(signOutThroughBadge());

        const auto outcome = task_runner::run(
            m_app->scope().controller(authControllerProvider).login(QStringLiteral("anna@example.at"), QStringLiteral("pw")));
        QVERIFY(outcome.ok());
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/plan"), 10000);
        router.goBranch(myShifts);
        QCOMPARE(location(), QStringLiteral("/my-shifts"));
        QCOMPARE(router.branchStack(myShifts), QStringList{QStringLiteral("/my-shifts")});
    }

    // Written for bugs: each sign-in logged the log's and the notifications'
    // requests dropped for the account change, and the plan's fallback to the
    // built-in highlights was logged without a category.
    void signInLogsNoDroppedRequestAndNoLineWithoutCategory()
    {
        LogCapture log(LogCapture::Level::WithDebug);
        m_app->signIn({.role = OrgRole::OrgAdmin, .stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::StationAdmin}}});
        QVERIFY(m_app->start(QStringLiteral("/plan")));
        QVERIFY(m_app->waitForScreen(QStringLiteral("plan-screen")));
        QVERIFY(m_app->settle());
        m_app->router().go(QStringLiteral("/log"));
        QVERIFY(m_app->settle());
        QStringList dropped;
        for (const LoggedLine &line : log.lines()) {
            if (line.message.contains(QLatin1String("ACCOUNT_CHANGED")) || line.message.contains(QLatin1String("Konto wurde gewechselt")))
                dropped << line.message;
        }
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped.join(u'\n')));
        QVERIFY2(log.uncategorised().isEmpty(), qPrintable(log.uncategorised().join(u'\n')));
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

    // A damaged settings file costs no more than the damage: the start draws
    // the sign-in page within a second, with what could be read, the copy of
    // the file and one notice naming it.
    void damagedSettingsStartOnTheSignInPage_data()
    {
        QByteArray garbage;
        for (int i = 0; i < 2048; ++i)
            garbage.append(char((i * 131 + 7) % 256));
        const QByteArray kept = "settings.serverBaseUrl=s:@API@\nsettings.advancedOptions=b:true\n";
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("profiles"); // the server list as the copy holds it
        QTest::newRow("garbage before a valid section") << garbage + "\n[General]\n" + kept << QString();
        // The file itself reads: the list is found damaged when the servers are first looked at.
        QTest::newRow("a cut server list")
            << "[General]\n" + kept + "servers.profiles=\"s:{\\\"version\\\":1,\\\"servers\\\":[{\\\"baseUrl\\\":\\\"https://a.example.at/api\\\"},{\\\"baseU\"\n"
            << QStringLiteral("s:{\"version\":1,\"servers\":[{\"baseUrl\":\"https://a.example.at/api\"},{\"baseU");
        QTest::newRow("a 50 MB value") << "[General]\n" + kept + "servers.profiles=s:" + QByteArray(50 * 1024 * 1024, 'x') + "\n"
                                       << QStringLiteral("s:") + QString(50 * 1024 * 1024, u'x');
    }

    void damagedSettingsStartOnTheSignInPage()
    {
        QFETCH(QByteArray, content);
        content.replace("@API@", m_app->apiUrl().toUtf8());
        {
            QFile file(m_app->preferencesPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QTest::failOnWarning(QRegularExpression(QStringLiteral("nicht geschrieben")));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_app->start());
        QWidget *email = m_app->waitForScreen(QStringLiteral("loginEmailField"), 5000);
        QVERIFY(email);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QCOMPARE(location(), QStringLiteral("/login"));
        // What was readable holds.
        QVERIFY(m_app->scope().read(advancedOptionsProvider));
        const QFileInfoList copies = QFileInfo(m_app->preferencesPath())
                                         .dir()
                                         .entryInfoList({QStringLiteral("preferences.ini.defekt-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // The copy holds the damaged value (a file that reads may have been written again in Qt's own form).
        QSettings copy(copies.first().filePath(), QSettings::IniFormat);
        QFETCH(QString, profiles);
        QVERIFY(copy.value(PreferenceKeys::serverProfiles()).toString() == profiles);
        QCOMPARE(copy.value(PreferenceKeys::advancedOptions()).toString(), QStringLiteral("b:true"));
        // One notice, naming the copy, that stays until it is read.
        QVERIFY(waitUntil([this] { return m_app->snackText().startsWith(QStringLiteral("Die Einstellungen waren beschädigt")); }));
        QCOMPARE(m_app->snackText(), brokenPreferencesNotice(copies.first().filePath()));
        QVERIFY(SnackBar::current(m_app->window())->message().persistent);
        // The file is small again and keeps the server.
        QVERIFY(QFileInfo(m_app->preferencesPath()).size() < 4096);
        QSettings written(m_app->preferencesPath(), QSettings::IniFormat);
        QCOMPARE(written.value(PreferenceKeys::serverBaseUrl()).toString(), QStringLiteral("s:") + m_app->apiUrl());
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
        QVERIFY(m_app->start({}, size));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 10000);
        QVERIFY(waitForWidget(m_app->window(), QStringLiteral("loginEmailField")));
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

VELMORANTHIX_TEST_MAIN(AppTest)

} // namespace app_test
#include "app_test.moc"
