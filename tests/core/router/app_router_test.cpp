/*
 * Tests navigation from its pure rules up to the router object. Three functions are checked
 * through tables: resolveRedirect chooses a target from the sign-in state, resolveRouteRedirect
 * from the page itself, and matchRoute turns a location into a page with its branch and
 * parameters. Path builders and routeStack are checked directly. The last tests drive an AppRouter
 * through pushes, branch changes and refreshes, first without a redirect and at the end with both
 * redirect functions chained as its callback. No server or real sign-in is involved.
 */
#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/router/route_redirect.h"

#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace app_router_test {

namespace {

// The membership a test user has. None means an empty list of organizations, not a third
// membership status.
enum class Org { None, Pending, Active };

// Builds a user with at most one organization. For Org::None it returns early and leaves the list
// of organizations as the DTO creates it.
MeDto makeMe(Org org)
{
    MeDto me;
    me.user.id = 1;
    me.user.displayName = QStringLiteral("Anna Huber");
    if (org == Org::None)
        return me;
    MeOrganization membership;
    membership.organizationId = 3;
    membership.organizationName = QStringLiteral("Klinikum");
    membership.status = org == Org::Active ? MembershipStatus::Active : MembershipStatus::Pending;
    me.organizations = {membership};
    return me;
}

// Turns the columns of a row into an AuthState. Without userLoaded the org argument has no effect,
// so rows with no user carry Org::None as a mere filler. The account id is set for Authenticated
// alone, so an unreachable state can have a user but no account id from here.
AuthState stateFor(AuthStatus status, bool userLoaded, Org org)
{
    AuthState state;
    state.status = status;
    if (userLoaded)
        state.me = makeMe(org);
    if (status == AuthStatus::Authenticated)
        state.accountId = QStringLiteral("a1");
    return state;
}

} // namespace

class AppRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows are grouped by status, then by what is known of the user. Together they show the
    // order of precedence: the status comes before the user, the user before the membership, and
    // the admin flag counts only for an active member.
    void redirectRules_data()
    {
        QTest::addColumn<AuthStatus>("status");
        QTest::addColumn<bool>("userLoaded");
        QTest::addColumn<Org>("org");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // empty: stays

        const auto init = AuthStatus::Initializing;
        const auto out = AuthStatus::Unauthenticated;
        const auto in = AuthStatus::Authenticated;
        const auto off = AuthStatus::Unreachable;
        // While the state is still open, /splash and /server may stay; the two rows after these
        // show other paths sent to /splash.
        QTest::newRow("initializing keeps splash") << init << false << Org::None << false << "/splash" << "";
        QTest::newRow("initializing keeps server") << init << false << Org::None << false << "/server" << "";
        QTest::newRow("initializing sends plan to splash") << init << false << Org::None << false << "/plan" << "/splash";
        QTest::newRow("initializing sends login to splash") << init << false << Org::None << false << "/login" << "/splash";
        // addRow formats the path into the row's name, which keeps the names in this loop
        // distinct.
        for (const char *path : {"/login", "/password-login", "/register", "/verify", "/server", "/login-code/welcome"})
            QTest::addRow("signed out keeps %s", path) << out << false << Org::None << false << path << "";
        QTest::newRow("signed out sends plan to login") << out << false << Org::None << false << "/plan" << "/login";
        QTest::newRow("signed out sends splash to login") << out << false << Org::None << false << "/splash" << "/login";
        QTest::newRow("signed out sends offline to login") << out << false << Org::None << false << "/offline" << "/login";
        QTest::newRow("signed out sends onboarding to login") << out << false << Org::None << false << "/onboarding" << "/login";
        // Signed in but with the user not loaded yet, the rules are stricter than while
        // initializing: /server, which may stay there, is now sent to /splash.
        QTest::newRow("no user yet keeps splash") << in << false << Org::None << false << "/splash" << "";
        QTest::newRow("no user yet sends server to splash") << in << false << Org::None << false << "/server" << "/splash";
        // The admin flag is set here and still changes nothing, as no user is loaded.
        QTest::newRow("no user yet sends plan to splash") << in << false << Org::None << true << "/plan" << "/splash";
        // The pages for signing in and waiting have no use for an active member, so each of them
        // leads to /plan.
        for (const char *path : {"/splash", "/offline", "/login", "/password-login", "/register", "/verify", "/pending",
                                 "/login-code/welcome"})
            QTest::addRow("member leaves %s for plan", path) << in << true << Org::Active << false << path << "/plan";
        QTest::newRow("member keeps plan") << in << true << Org::Active << false << "/plan" << "";
        QTest::newRow("member keeps server") << in << true << Org::Active << false << "/server" << "";
        QTest::newRow("member keeps onboarding") << in << true << Org::Active << false << "/onboarding" << "";
        // An unknown path is no matter for these rules. It stays, and finding no page for it is
        // left to matchRoute.
        QTest::newRow("member keeps unknown path") << in << true << Org::Active << false << "/" << "";
        QTest::newRow("member sent away from admin") << in << true << Org::Active << false << "/admin" << "/plan";
        QTest::newRow("member sent away from admin section") << in << true << Org::Active << false << "/admin/members" << "/plan";
        QTest::newRow("admin keeps admin section") << in << true << Org::Active << true << "/admin/members" << "";
        // Being an admin opens /admin but does not lift the other rules: /login still leads to
        // /plan.
        QTest::newRow("admin still leaves login") << in << true << Org::Active << true << "/login" << "/plan";
        QTest::newRow("pending keeps pending") << in << true << Org::Pending << false << "/pending" << "";
        QTest::newRow("pending sends plan to pending") << in << true << Org::Pending << false << "/plan" << "/pending";
        QTest::newRow("pending keeps onboarding") << in << true << Org::Pending << false << "/onboarding" << "";
        QTest::newRow("pending keeps server") << in << true << Org::Pending << false << "/server" << "";
        // The flag says admin, yet the membership is pending, so /admin leads to /pending as any
        // page for members would.
        QTest::newRow("pending admin flag ignored") << in << true << Org::Pending << true << "/admin" << "/pending";
        QTest::newRow("no org keeps onboarding") << in << true << Org::None << false << "/onboarding" << "";
        // /pending is for someone with a membership that waits; without any membership the way
        // leads to /onboarding.
        QTest::newRow("no org sends pending to onboarding") << in << true << Org::None << false << "/pending" << "/onboarding";
        QTest::newRow("no org sends plan to onboarding") << in << true << Org::None << false << "/plan" << "/onboarding";
        QTest::newRow("no org sends login to onboarding") << in << true << Org::None << false << "/login" << "/onboarding";
        QTest::newRow("unreachable keeps offline") << off << false << Org::None << false << "/offline" << "";
        QTest::newRow("unreachable keeps server") << off << false << Org::None << false << "/server" << "";
        // A loaded user, an active membership and the admin flag together do not outweigh the
        // unreachable server.
        QTest::newRow("unreachable sends plan to offline") << off << true << Org::Active << true << "/plan" << "/offline";
        QTest::newRow("unreachable sends login to offline") << off << false << Org::None << false << "/login" << "/offline";
    }

    void redirectRules()
    {
        QFETCH(AuthStatus, status);
        QFETCH(bool, userLoaded);
        QFETCH(Org, org);
        QFETCH(bool, admin);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const auto target = resolveRedirect(stateFor(status, userLoaded, org), admin, path);
        // No redirect gives an empty QString, which equals the empty expected column, so "stays"
        // and a target are checked by one comparison.
        QCOMPARE(target.value_or(QString()), expected);
        // Every target stays where it is: the rules cannot loop.
        if (target)
            QVERIFY(!resolveRedirect(stateFor(status, userLoaded, org), admin, *target));
    }

    // These redirects depend on the page and on one permission. mayOpenHistory is what the
    // callback will answer; it matters for the history rows, and the remaining rows just set it to
    // true.
    void routeRedirects_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("mayOpenHistory");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password login") << "/password-login" << true << "/login?tab=password";
        QTest::newRow("history allowed") << "/plan/7/2025/1/history" << true << "";
        QTest::newRow("history refused") << "/plan/7/2025/1/history" << false << "/plan";
        // Month 13 makes matchRoute return NotFound, as the parameters table shows, but the
        // redirect still asks about station 7 and leaves for /plan when refused.
        QTest::newRow("history refused, month malformed") << "/plan/7/2025/13/history" << false << "/plan";
        // The permission is refused here as well, but "abc" gives no station to ask about, so the
        // location stays.
        QTest::newRow("history with a non-numeric station is not redirected") << "/plan/abc/2025/1/history" << false << "";
        QTest::newRow("overview section") << "/admin/overview" << true << "/admin";
        // The query is dropped on the way: the target is plain /admin, not /admin?tab=x.
        QTest::newRow("overview with query") << "/admin/overview?tab=x" << true << "/admin";
        QTest::newRow("other section") << "/admin/team" << true << "";
        QTest::newRow("overview calculator is no section") << "/admin/overview/calculator" << true << "";
    }

    void routeRedirects()
    {
        QFETCH(QString, location);
        QFETCH(bool, mayOpenHistory);
        QFETCH(QString, expected);
        // Starts at -1 so that a callback that was never called can't pass for station 7. The
        // check at the end covers the rows that begin with /plan/7, the one with the bad month
        // included.
        qint64 askedFor = -1;
        const auto target = resolveRouteRedirect(matchRoute(location), [&](qint64 stationId) {
            askedFor = stationId;
            return mayOpenHistory;
        });
        QCOMPARE(target.value_or(QString()), expected);
        if (location.startsWith(QStringLiteral("/plan/7")))
            QCOMPARE(askedFor, 7);
    }

    // Expected page and branch per location. The branch is -1 for locations that belong to none,
    // such as /login or an unknown path. A known path with a bad parameter loses its page but
    // keeps its branch: history with month 13 is NotFound in branch 0.
    void parameters_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<RouteId>("id");
        QTest::addColumn<int>("branch");

        QTest::newRow("plan") << "/plan" << RouteId::Plan << 0;
        QTest::newRow("plan trailing slash") << "/plan/" << RouteId::Plan << 0;
        QTest::newRow("root has no page") << "/" << RouteId::NotFound << -1;
        QTest::newRow("unknown path") << "/nowhere" << RouteId::NotFound << -1;
        // The double slash is not folded into one, so the empty segment matches nothing and not
        // even the plan's branch is kept.
        QTest::newRow("empty segment") << "/plan//history" << RouteId::NotFound << -1;
        QTest::newRow("history") << "/plan/7/2025/3/history" << RouteId::PlanHistory << 0;
        QTest::newRow("history month 13") << "/plan/7/2025/13/history" << RouteId::NotFound << 0;
        QTest::newRow("history month 0") << "/plan/7/2025/0/history" << RouteId::NotFound << 0;
        QTest::newRow("history station abc") << "/plan/abc/2025/1/history" << RouteId::NotFound << 0;
        QTest::newRow("history year 1.5") << "/plan/7/1.5/1/history" << RouteId::NotFound << 0;
        // The year has to be a whole number but has no lower bound here: -4 is accepted, while 1.5
        // above is not. The month, in contrast, is limited, with 0 and 13 both refused.
        QTest::newRow("history negative year") << "/plan/7/-4/1/history" << RouteId::PlanHistory << 0;
        QTest::newRow("swap") << "/my-shifts/swaps/12" << RouteId::SwapDetail << 1;
        QTest::newRow("swap id x") << "/my-shifts/swaps/x" << RouteId::NotFound << 1;
        // Ids are read as decimal digits; the prefix 0x is not understood as hex.
        QTest::newRow("swap id hex") << "/my-shifts/swaps/0x1F" << RouteId::NotFound << 1;
        QTest::newRow("day") << "/my-shifts/day/2025-03-01" << RouteId::MyShiftDay << 1;
        QTest::newRow("day short month") << "/my-shifts/day/2025-3-01" << RouteId::NotFound << 1;
        // The text has the right shape, four, two and two digits, but 30 February is no date, so
        // the shape alone is not enough.
        QTest::newRow("day impossible") << "/my-shifts/day/2025-02-30" << RouteId::NotFound << 1;
        QTest::newRow("account entries") << "/accounts/entries/4" << RouteId::AccountEntries << 2;
        QTest::newRow("account entries bad") << "/accounts/entries/vier" << RouteId::NotFound << 2;
        // A bad value in the query does no harm to the page, unlike a bad value in the path.
        // parameterValues shows that requestId is then simply missing.
        QTest::newRow("time off") << "/accounts/time-off?request=abc" << RouteId::MyTimeOff << 2;
        QTest::newRow("admin") << "/admin" << RouteId::Admin << 3;
        QTest::newRow("admin section") << "/admin/members" << RouteId::AdminSection << 3;
        // The administration's page tells a section id from none.
        QTest::newRow("admin any section") << "/admin/nothing" << RouteId::AdminSection << 3;
        QTest::newRow("calculator of staffing") << "/admin/staffing/calculator" << RouteId::StaffingCalculator << 3;
        // The calculator belongs to staffing: the same last segment under team finds no page,
        // though the branch is still the administration's.
        QTest::newRow("calculator of team") << "/admin/team/calculator" << RouteId::NotFound << 3;
        QTest::newRow("settings") << "/settings" << RouteId::Settings << 4;
        QTest::newRow("settings app") << "/settings/app" << RouteId::AppSettings << 4;
        QTest::newRow("notifications") << "/notifications" << RouteId::Notifications << 5;
        QTest::newRow("log") << "/log" << RouteId::Log << 6;
        QTest::newRow("market") << "/market" << RouteId::Market << 7;
        QTest::newRow("login") << "/login?tab=code" << RouteId::Login << -1;
        QTest::newRow("welcome") << "/login-code/welcome" << RouteId::LoginCodeWelcome << -1;
    }

    void parameters()
    {
        QFETCH(QString, location);
        QFETCH(RouteId, id);
        QFETCH(int, branch);
        const RoutePage page = matchRoute(location);
        QCOMPARE(page.id, id);
        QCOMPARE(page.branch, branch);
        // The page keeps the location as it was given, query and trailing slash included, so
        // "/plan/" is not shortened to "/plan".
        QCOMPARE(page.location, location);
    }

    // Checks the values inside a page, where the table before looks at page and branch. A value
    // that is missing or unusable comes out as nullopt, except for the login tab, which has a
    // default.
    void parameterValues()
    {
        const RoutePage history = matchRoute(QStringLiteral("/plan/7/2025/3/history"));
        QCOMPARE(history.stationId, std::optional<qint64>(7));
        QCOMPARE(history.year, std::optional<int>(2025));
        QCOMPARE(history.month, std::optional<int>(3));

        // The month needs two digits in the query too. A bad date leaves the field empty.
        QCOMPARE(matchRoute(QStringLiteral("/my-shifts?date=2025-3-01")).date, std::nullopt);
        QCOMPARE(matchRoute(QStringLiteral("/my-shifts?date=2025-03-05&tab=swaps")).date, QDate(2025, 3, 5));
        QCOMPARE(matchRoute(QStringLiteral("/my-shifts?tab=swaps")).myShiftsTab, MyShiftsTab::Swaps);
        QCOMPARE(matchRoute(QStringLiteral("/my-shifts?tab=x")).myShiftsTab, std::nullopt);
        QCOMPARE(matchRoute(QStringLiteral("/my-shifts/day/2025-03-01")).date, QDate(2025, 3, 1));

        QCOMPARE(matchRoute(QStringLiteral("/accounts/time-off?request=17")).requestId, std::optional<qint64>(17));
        QCOMPARE(matchRoute(QStringLiteral("/accounts/time-off?request=abc")).requestId, std::nullopt);
        QCOMPARE(matchRoute(QStringLiteral("/accounts/time-off")).requestId, std::nullopt);
        QCOMPARE(matchRoute(QStringLiteral("/accounts/time-off?request=")).requestId, std::nullopt);
        // The number is 2 to the power of 64 plus 1. A parser that let it wrap around would return
        // 1, a valid id of some other request, so the overflow has to give no id.
        QCOMPARE(matchRoute(QStringLiteral("/accounts/time-off?request=18446744073709551617")).requestId, std::nullopt);

        QCOMPARE(matchRoute(QStringLiteral("/login")).loginTab, LoginTab::Link);
        QCOMPARE(matchRoute(QStringLiteral("/login?tab=password")).loginTab, LoginTab::Password);
        QCOMPARE(matchRoute(QStringLiteral("/login?tab=code")).loginTab, LoginTab::Code);
        // Tab names are case-sensitive. PASSWORD is unknown, and an unknown tab falls back to
        // Link, just as a missing one does.
        QCOMPARE(matchRoute(QStringLiteral("/login?tab=PASSWORD")).loginTab, LoginTab::Link);

        // The section accrual-rules brings its own tab: the value is gutschriften whatever the
        // query says, and tab=x is ignored. For the section rules, checked next, the tab comes
        // from the query and is absent without one.
        const RoutePage accrual = matchRoute(QStringLiteral("/admin/accrual-rules?tab=x"));
        QCOMPARE(accrual.id, RouteId::AdminSection);
        QCOMPARE(accrual.tab, std::optional<QString>(QStringLiteral("gutschriften")));
        QCOMPARE(matchRoute(QStringLiteral("/admin/rules?tab=legal")).tab, std::optional<QString>(QStringLiteral("legal")));
        QCOMPARE(matchRoute(QStringLiteral("/admin/rules")).tab, std::nullopt);
    }

    // The builders must write what matchRoute accepts. That is why the dates are padded: a month
    // written as 3 would be refused when the path is read back.
    void pathBuilders()
    {
        QCOMPARE(AppRoutes::planHistory(7, 2025, 3), QStringLiteral("/plan/7/2025/3/history"));
        QCOMPARE(AppRoutes::myShiftsDay(QDate(2025, 3, 5)), QStringLiteral("/my-shifts?date=2025-03-05"));
        // A year below 1000 is filled up to four digits, 987 to 0987.
        QCOMPARE(AppRoutes::myShiftDay(QDate(987, 1, 9)), QStringLiteral("/my-shifts/day/0987-01-09"));
        QCOMPARE(AppRoutes::swapDetail(12), QStringLiteral("/my-shifts/swaps/12"));
        QCOMPARE(AppRoutes::accountEntries(4), QStringLiteral("/accounts/entries/4"));
        QCOMPARE(AppRoutes::myTimeOffRequest(17), QStringLiteral("/accounts/time-off?request=17"));
        QCOMPARE(AppRoutes::adminSection(QStringLiteral("time-off")), QStringLiteral("/admin/time-off"));
        // Built paths open the pages they name.
        QCOMPARE(matchRoute(AppRoutes::myShiftDay(QDate(2025, 12, 31))).date, QDate(2025, 12, 31));
        QCOMPARE(matchRoute(AppRoutes::planHistory(7, 2025, 3)).id, RouteId::PlanHistory);
    }

    // routeStack lists the pages that lie below a location, from the first page of the branch up
    // to the location itself.
    void stacks()
    {
        QCOMPARE(routeStack(QStringLiteral("/plan")), QStringList{QStringLiteral("/plan")});
        // Only the top entry keeps the query; the pages below it are plain paths. The extra
        // parentheses around the list are needed because the preprocessor would otherwise take the
        // commas inside the braces for separators of macro arguments.
        QCOMPARE(routeStack(QStringLiteral("/admin/staffing/calculator?x=1")),
                 (QStringList{QStringLiteral("/admin"), QStringLiteral("/admin/staffing"),
                              QStringLiteral("/admin/staffing/calculator?x=1")}));
        // There is no entry for /my-shifts/swaps: the stack goes straight from the branch's first
        // page to the swap.
        QCOMPARE(routeStack(QStringLiteral("/my-shifts/swaps/5")),
                 (QStringList{QStringLiteral("/my-shifts"), QStringLiteral("/my-shifts/swaps/5")}));
    }

    // Walks one router through pushes, branch changes and a page outside the shell. Each step
    // builds on the state the step before left behind, so the order can't be changed.
    void navigation()
    {
        AppRouter router;
        QCOMPARE(router.location(), QStringLiteral("/plan"));
        QVERIFY(router.isShellShown());
        // Attached after construction, so the starting location is not part of the count at the
        // end.
        QSignalSpy changed(&router, &AppRouter::changed);

        router.push(QStringLiteral("/plan/7/2025/3/history"));
        QCOMPARE(router.branchStack(0).size(), 2);
        QVERIFY(router.canPop());

        // Another branch keeps the plan's stack.
        router.goBranch(1);
        // A branch that is entered for the first time opens its own first page, /my-shifts for
        // branch 1. Branch 2 has not been visited, so its stack is still empty.
        QCOMPARE(router.location(), QStringLiteral("/my-shifts"));
        QCOMPARE(router.branchStack(0).size(), 2);
        QVERIFY(router.branchStack(2).isEmpty());
        router.goBranch(0);
        QCOMPARE(router.location(), QStringLiteral("/plan/7/2025/3/history"));
        // Selecting the current branch again takes it to its first page.
        router.goBranch(0, true);
        QCOMPARE(router.location(), QStringLiteral("/plan"));

        // A page outside the shell lies above it and pops back to it.
        router.push(QStringLiteral("/onboarding"));
        QVERIFY(!router.isShellShown());
        // Shown and base are different questions: /onboarding covers the shell, but the shell is
        // still underneath, which is why pop can return to it.
        QVERIFY(router.isShellBase());
        router.pop();
        QVERIFY(router.isShellShown());
        QCOMPARE(router.location(), QStringLiteral("/plan"));

        // go replaces where push adds. After it no shell lies below /login, and there is nothing
        // to pop back to.
        router.go(QStringLiteral("/login"));
        QVERIFY(!router.isShellBase());
        QVERIFY(!router.canPop());
        // Seven calls above navigate: three to push or pop, three to goBranch and one to go. The
        // check is a lower bound, so a router may signal more than once per call without failing
        // here.
        QVERIFY(changed.count() >= 6);
    }

    void initialRootIsThePlan()
    {
        // matchRoute finds no page for "/", so the router turns that start into /plan. Another
        // start, such as /log, is kept. The empty first argument means that no redirect is set.
        AppRouter router({}, QStringLiteral("/"));
        QCOMPARE(router.location(), QStringLiteral("/plan"));
        AppRouter other({}, QStringLiteral("/log"));
        QCOMPARE(other.location(), QStringLiteral("/log"));
    }

    // Runs the router with both redirect functions and changes the state under it. The cases are
    // joined into one story, from starting up to signing out, because each one starts from the
    // location reached before.
    void redirectRunsOnNavigationAndRefresh()
    {
        AuthState auth = stateFor(AuthStatus::Initializing, false, Org::None);
        bool admin = false;
        // Captures auth and admin by reference, so a later assignment is seen the next time the
        // router asks. Both are declared before the router and therefore outlive it. The sign-in
        // rules go first; the page's own redirect gets its turn when they let the path stay.
        AppRouter router([&](const RoutePage &page) -> std::optional<QString> {
            if (auto target = resolveRedirect(auth, admin, page.path))
                return target;
            return resolveRouteRedirect(page, [](qint64) { return true; });
        });
        // The constructor already asks the callback: the default start is /plan, but the state is
        // initializing, so the router comes up on /splash.
        QCOMPARE(router.location(), QStringLiteral("/splash"));

        auth = stateFor(AuthStatus::Authenticated, true, Org::Active);
        // Assigning auth alone tells the router nothing; refresh() makes it check the current
        // location again, and /splash is no place for an active member.
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/plan"));
        QVERIFY(router.isShellShown());

        router.go(QStringLiteral("/admin/members"));
        QCOMPARE(router.location(), QStringLiteral("/plan"));
        admin = true;
        // With admin now set, the sign-in rules let the path stay, and resolveRouteRedirect then
        // shortens the overview to /admin.
        router.go(QStringLiteral("/admin/overview"));
        QCOMPARE(router.location(), QStringLiteral("/admin"));
        router.push(QStringLiteral("/admin/members"));
        QCOMPARE(router.location(), QStringLiteral("/admin/members"));
        // Losing the rights while the page is open.
        admin = false;
        router.refresh();
        // The page was open when the right went away. refresh() applies the same rule as a new
        // navigation, so the router leaves /admin/members for /plan.
        QCOMPARE(router.location(), QStringLiteral("/plan"));

        // For a member the sign-in rules answer first and send this to /plan. The redirect to the
        // password tab is never reached.
        router.push(QStringLiteral("/password-login"));
        QCOMPARE(router.location(), QStringLiteral("/plan"));

        auth = stateFor(AuthStatus::Unauthenticated, false, Org::None);
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // The same path as above, now signed out: the sign-in rules keep it, so the second
        // function turns it into /login?tab=password. That target is let through in turn, since
        // /login may stay while signed out.
        router.go(QStringLiteral("/password-login"));
        QCOMPARE(router.location(), QStringLiteral("/login?tab=password"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(AppRouterTest)

} // namespace app_router_test
#include "app_router_test.moc"
