#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/router/route_guards.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_destinations.h"
#include "core/shell/shell_pages.h"
#include "core/shell/shell_scaffold.h"
#include "core/shell/shell_services.h"
#include "core/shell/shell_session.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace testing_support;

namespace {

// What the test changes while the shell is shown.
struct ShellFixtureState {
    bool admin = false;
    int unread = 0;
    int market = 0;
    int swaps = 0;
    int approvals = 0;
    int timeOff = 0;
    bool unseen = false;
};

class FixtureStateHolder final : public Controller<ShellFixtureState> {
public:
    ShellFixtureState build(Ref &) override { return {}; }
    void update(const std::function<void(ShellFixtureState &)> &change)
    {
        ShellFixtureState next = state();
        change(next);
        setState(next);
    }
};

const ControllerProvider<FixtureStateHolder> fixtureStateProvider(QStringLiteral("shellFixtureState"));

MeDto employee(std::optional<Gender> gender = std::nullopt)
{
    MeDto me;
    me.user.id = 4;
    me.user.displayName = QStringLiteral("Anna Huber");
    me.user.gender = gender;
    MeOrganization membership;
    membership.organizationId = 3;
    membership.organizationName = QStringLiteral("Klinikum Nord");
    membership.status = MembershipStatus::Active;
    membership.stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee}};
    me.organizations = {membership};
    return me;
}

ShellScaffoldOptions titled(const QString &title)
{
    ShellScaffoldOptions options;
    options.title = title;
    return options;
}

} // namespace

class AppShellTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    AppFrame *m_frame = nullptr;
    MeDto m_me = employee();

    FixtureStateHolder &fixture() { return m_scope->controller(fixtureStateProvider); }

    void startShell(QSize size)
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_frame = new AppFrame(*m_scope, RoutePages(), m_window.get());
        layout->addWidget(m_frame);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    AppRouter &router() { return *m_scope->read(appRouterProvider); }

    QStringList itemLabels(const ShellNavigationBase *navigation)
    {
        QStringList labels;
        for (const ShellNavItem *item : navigation->items())
            labels << item->text();
        return labels;
    }

    ShellNavItem *item(const QString &path)
    {
        return findWidget<ShellNavItem>(m_window.get(), QStringLiteral("nav-") + path);
    }

private Q_SLOTS:
    void init()
    {
        m_scope = std::make_unique<ProviderScope>();
        m_scope->overrideWith(appRouterProvider, [](Ref &) { return std::make_shared<AppRouter>(); });
        m_scope->overrideWith(routerAdminFlagProvider, [](Ref &ref) { return ref.watch(fixtureStateProvider).admin; });
        m_scope->overrideWith(meProvider, [this](Ref &) { return std::optional<MeDto>(m_me); });
        m_scope->overrideWithValue(storedAccountCountProvider, 1);
        m_scope->overrideWith(shellServicesProvider, [](Ref &) {
            ShellServices services;
            services.unreadNotifications = [](Ref &ref) { return ref.watch(fixtureStateProvider).unread; };
            services.marketBadgeCount = [](Ref &ref) { return ref.watch(fixtureStateProvider).market; };
            services.incomingOpenSwapCount = [](Ref &ref) { return ref.watch(fixtureStateProvider).swaps; };
            services.pendingApprovalCount = [](Ref &ref) { return ref.watch(fixtureStateProvider).approvals; };
            services.openTimeOffApprovalCount = [](Ref &ref) { return ref.watch(fixtureStateProvider).timeOff; };
            services.activityUnseen = [](Ref &ref) { return ref.watch(fixtureStateProvider).unseen; };
            return services;
        });
    }

    void cleanup()
    {
        m_window.reset();
        m_frame = nullptr;
        m_scope.reset();
        m_me = employee();
    }

    void visibleDestinations_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QStringList>("labels");
        const QStringList bar{"Dienstplan", "Meine Dienste", "Forum", "Konten", "Log"};
        QTest::newRow("employee narrow") << false << false << bar;
        QTest::newRow("admin narrow") << true << false << (QStringList(bar) << "Verwaltung");
        QTest::newRow("employee wide") << false << true << (QStringList(bar) << "Mitteilungen" << "Einstellungen");
        QTest::newRow("admin wide") << true << true
                                    << (QStringList(bar) << "Verwaltung" << "Mitteilungen" << "Einstellungen");
    }

    void visibleDestinations()
    {
        QFETCH(bool, admin);
        QFETCH(bool, wide);
        QFETCH(QStringList, labels);
        QStringList shown;
        for (const ShellDestination &d : visibleShellDestinations(admin, wide, kShellBranchCount))
            shown << d.label;
        QCOMPARE(shown, labels);
        QCOMPARE(settingsInHeader(wide), !wide);
        // A branch count leaves out the branches beyond it.
        QVERIFY(visibleShellDestinations(admin, wide, 3).size() < labels.size());
    }

    void stationNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("with separator") << "Interne 3 – Kardiologie" << "Interne 3";
        QTest::newRow("separator first") << " – Kardiologie" << " – Kardiologie";
        QTest::newRow("hyphen is no separator") << "Interne 3 - Kardiologie" << "Interne 3 - Kardiologie";
        QTest::newRow("two separators") << "A – B – C" << "A";
    }

    void stationNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QCOMPARE(shortStationName(name), shortName);
    }

    void roleLabels_data()
    {
        QTest::addColumn<int>("stationRole"); // -1 none, 0 admin, 1 employee
        QTest::addColumn<bool>("orgAdmin");
        QTest::addColumn<int>("orgRole");     // -1 no organisation, 0 admin, 1 member
        QTest::addColumn<bool>("female");
        QTest::addColumn<QString>("label");
        QTest::newRow("station admin wins") << 0 << true << 0 << true << "Stationsadmin";
        QTest::newRow("org admin") << 1 << true << 0 << false << "Organisationsadmin";
        QTest::newRow("employee woman") << 1 << false << 1 << true << "Mitarbeiterin";
        QTest::newRow("employee man") << 1 << false << 1 << false << "Mitarbeiter";
        QTest::newRow("organisation role") << -1 << false << 1 << false << "Mitglied";
        QTest::newRow("nothing") << -1 << false << -1 << false << "Mitglied";
    }

    void roleLabels()
    {
        QFETCH(int, stationRole);
        QFETCH(bool, orgAdmin);
        QFETCH(int, orgRole);
        QFETCH(bool, female);
        QFETCH(QString, label);
        const auto station = stationRole < 0 ? std::nullopt
                                             : std::optional<StationRole>(stationRole == 0 ? StationRole::StationAdmin
                                                                                           : StationRole::Employee);
        const auto organization =
            orgRole < 0 ? std::nullopt : std::optional<OrgRole>(orgRole == 0 ? OrgRole::OrgAdmin : OrgRole::Member);
        QCOMPARE(sessionRoleLabel(station, orgAdmin, organization, female ? std::optional(Gender::Female) : std::nullopt),
                 label);
    }

    void countTexts()
    {
        QCOMPARE(CountBadge::countText(1), QStringLiteral("1"));
        QCOMPARE(CountBadge::countText(99), QStringLiteral("99"));
        QCOMPARE(CountBadge::countText(100), QStringLiteral("99+"));
        QCOMPARE(ShellNavItem::accessibleLabel(QStringLiteral("Forum"), 3, true), QStringLiteral("Forum, 3 neu"));
        QCOMPARE(ShellNavItem::accessibleLabel(QStringLiteral("Log"), 0, true), QStringLiteral("Log, neue Einträge"));
        QCOMPARE(ShellNavItem::accessibleLabel(QStringLiteral("Log"), 0, false), QStringLiteral("Log"));
    }

    void railFromEightHundredFortyPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("840 shows the rail") << 840 << true;
        QTest::newRow("839 shows the bar") << 839 << false;
    }

    void railFromEightHundredFortyPixels()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        startShell(QSize(width, 700));
        AppShell *shell = m_frame->shell();
        QVERIFY(shell);
        QTRY_COMPARE(shell->rail()->isVisible(), rail);
        QCOMPARE(shell->bar()->isVisible(), !rail);
        QCOMPARE(shell->isWideLayout(), rail);
        // The page frame follows the same rule.
        auto *page = new ShellScaffold(*m_scope, titled(QStringLiteral("Test")), new QLabel);
        page->setParent(m_window.get());
        page->resize(width, 200);
        page->show();
        QTRY_COMPARE(page->isWideLayout(), rail);
        QCOMPARE(page->header()->objectName(), rail ? QStringLiteral("page-header") : QStringLiteral("shell-app-bar"));
    }

    void destinationsFollowTheAdminFlag()
    {
        startShell(QSize(600, 800));
        AppShell *shell = m_frame->shell();
        QCOMPARE(itemLabels(shell->bar()), (QStringList{"Dienstplan", "Meine Dienste", "Forum", "Konten", "Log"}));
        QVERIFY(!shell->bar()->isCompact());
        fixture().update([](ShellFixtureState &s) { s.admin = true; });
        QTRY_COMPARE(shell->bar()->items().size(), 6);
        QVERIFY(shell->bar()->isCompact());
        QVERIFY(item(QStringLiteral("/admin")));
        fixture().update([](ShellFixtureState &s) { s.admin = false; });
        QTRY_COMPARE(shell->bar()->items().size(), 5);
        QVERIFY(!item(QStringLiteral("/admin")));
    }

    void badgesAndDot()
    {
        startShell(QSize(1280, 820));
        fixture().update([](ShellFixtureState &s) {
            s.unread = 120;
            s.market = 2;
            s.swaps = 1;
            s.unseen = true;
        });
        ShellNavItem *notifications = item(QStringLiteral("/notifications"));
        QVERIFY(notifications);
        QTRY_VERIFY(notifications->badgedIcon()->badge()->isVisible());
        QCOMPARE(notifications->badgedIcon()->badge()->text(), QStringLiteral("99+"));
        QCOMPARE(item(QStringLiteral("/market"))->badgedIcon()->badge()->text(), QStringLiteral("3"));
        QCOMPARE(item(QStringLiteral("/market"))->accessibleName(), QStringLiteral("Forum, 3 neu"));
        ShellNavItem *log = item(QStringLiteral("/log"));
        QVERIFY(log->badgedIcon()->dot()->isVisible());
        QVERIFY(!log->badgedIcon()->badge()->isVisible());
        QVERIFY(!item(QStringLiteral("/plan"))->badgedIcon()->dot()->isVisible());

        // The bell of a shell page shows the same count.
        auto *page = new ShellScaffold(*m_scope, titled(QStringLiteral("Test")), new QLabel);
        page->setParent(m_window.get());
        page->resize(1000, 300);
        page->show();
        auto *bell = findWidget<NotificationBell>(page, QStringLiteral("notification-bell"));
        QVERIFY(bell);
        QCOMPARE(bell->count(), 120);
        QCOMPARE(bell->accessibleName(), QStringLiteral("Benachrichtigungen, 120 ungelesen"));
        fixture().update([](ShellFixtureState &s) { s.unread = 0; });
        QTRY_COMPARE(bell->accessibleName(), QStringLiteral("Benachrichtigungen"));
        QVERIFY(!notifications->badgedIcon()->badge()->isVisible());
    }

    void selectingTheCurrentBranchReturnsToItsFirstPage()
    {
        startShell(QSize(1280, 820));
        router().push(QStringLiteral("/plan/7/2025/3/history"));
        QCOMPARE(m_frame->shell()->branchNavigator(0)->count(), 2);
        QVERIFY(click(item(QStringLiteral("/my-shifts"))));
        QCOMPARE(router().location(), QStringLiteral("/my-shifts"));
        QVERIFY(click(item(QStringLiteral("/plan"))));
        // The plan's stack was kept while my shifts were shown.
        QCOMPARE(router().location(), QStringLiteral("/plan/7/2025/3/history"));
        QVERIFY(click(item(QStringLiteral("/plan"))));
        QCOMPARE(router().location(), QStringLiteral("/plan"));
        QTRY_COMPARE(m_frame->shell()->branchNavigator(0)->count(), 1);
        QVERIFY(item(QStringLiteral("/plan"))->isSelected());
    }

    void returnToPreviousBranch_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("from the plan") << "/plan";
        QTest::newRow("from my shifts") << "/my-shifts";
    }

    void returnToPreviousBranch()
    {
        QFETCH(QString, from);
        startShell(QSize(600, 820));
        router().go(from);
        router().go(QStringLiteral("/settings"));
        // Settings are not in the bar: nothing is selected and nothing remembered.
        QCOMPARE(m_frame->shell()->bar()->selectedIndex(), -1);
        ::returnToPreviousBranch(m_window.get(), *m_scope);
        QCOMPARE(router().location(), from);
        // Outside the shell it goes to the branch's path.
        router().go(QStringLiteral("/login"));
        ::returnToPreviousBranch(m_window.get(), *m_scope);
        QCOMPARE(router().location(), from);
    }

    void switcher()
    {
        m_me = employee(Gender::Female);
        startShell(QSize(600, 820));
        OrgStationSwitcher compact(*m_scope, SwitcherStyle::Compact);
        OrgStationSwitcher outlined(*m_scope, SwitcherStyle::Outlined);
        QCOMPARE(compact.buttonText(), QStringLiteral("Interne 3"));
        QCOMPARE(outlined.buttonText(), QStringLiteral("Interne 3 – Kardiologie"));
        std::unique_ptr<QMenu> menu(outlined.buildMenu(nullptr));
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
                if (auto *label = qobject_cast<QLabel *>(widgetAction->defaultWidget()))
                    texts << label->text();
                else
                    texts << widgetAction->defaultWidget()->accessibleName();
            } else if (!action->isSeparator()) {
                texts << action->text();
            }
        }
        // One organisation: no organisation section; a woman reads "Mitarbeiterin".
        QCOMPARE(texts, (QStringList{"STATION", "Interne 3 – Kardiologie, Mitarbeiterin", "Neue Organisation gründen …"}));

        UserBadge badge(*m_scope, false);
        QCOMPARE(badge.toolTip(), QStringLiteral("Anna Huber · Mitarbeiterin"));
    }

    void routesWithoutScreenShowThePlaceholder_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("title");      // empty: no shell frame
        QTest::addColumn<bool>("stationSwitcher");
        QTest::addColumn<QString>("body");
        QTest::newRow("shell page with switcher") << "/log" << "Log" << true << "route-placeholder";
        QTest::newRow("shell page without switcher") << "/settings/app" << "App-Einstellungen" << false << "route-placeholder";
        QTest::newRow("child page") << "/my-shifts/swaps/5" << "Tausch" << false << "route-placeholder";
        QTest::newRow("outside the shell") << "/pending" << "" << false << "route-placeholder";
        QTest::newRow("malformed in a branch") << "/admin/unknown" << "Seite nicht gefunden" << false << "not-found";
        QTest::newRow("no route") << "/nowhere" << "" << false << "not-found-page";
    }

    void routesWithoutScreenShowThePlaceholder()
    {
        QFETCH(QString, location);
        QFETCH(QString, title);
        QFETCH(bool, stationSwitcher);
        QFETCH(QString, body);
        startShell(QSize(1280, 820));
        const RoutePages pages = shellRoutePages();
        std::unique_ptr<QWidget> page(pages.build(matchRoute(location), *m_scope));
        QVERIFY(page);
        page->resize(1280, 820);
        page->show();
        auto *scaffold = qobject_cast<ShellScaffold *>(page.get());
        QCOMPARE(scaffold != nullptr, !title.isEmpty());
        QVERIFY(findWidget(page.get(), body));
        if (scaffold) {
            auto *titleLabel = findWidget<QLabel>(page.get(), QStringLiteral("page-title"));
            QVERIFY(titleLabel);
            QCOMPARE(titleLabel->text(), title);
            QCOMPARE(findWidget(page.get(), QStringLiteral("station-switcher")) != nullptr, stationSwitcher);
        }
    }

    void aRegisteredScreenReplacesThePlaceholder()
    {
        startShell(QSize(1280, 820));
        RoutePages pages = shellRoutePages();
        pages.set(RouteId::Log, [](const RoutePage &, ProviderScope &) -> QWidget * {
            auto *screen = new QWidget;
            screen->setObjectName(QStringLiteral("log-screen"));
            return screen;
        });
        std::unique_ptr<QWidget> log(pages.build(matchRoute(QStringLiteral("/log")), *m_scope));
        QCOMPARE(log->objectName(), QStringLiteral("log-screen"));
        std::unique_ptr<QWidget> market(pages.build(matchRoute(QStringLiteral("/market")), *m_scope));
        QVERIFY(findWidget(market.get(), QStringLiteral("route-placeholder")));
        // Two features claiming one route is a mistake that must not pass silently.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 pages.set(RouteId::Log, [](const RoutePage &, ProviderScope &) { return new QWidget; }));
    }
};

QTEST_MAIN(AppShellTest)
#include "app_shell_test.moc"
