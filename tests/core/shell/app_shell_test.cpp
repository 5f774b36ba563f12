/*
 * Tests the application shell as a running widget tree: a window holds an AppFrame built on a
 * ProviderScope whose providers are overridden with fixture values. init fills the scope,
 * startShell puts a window on it, and cleanup takes both down in dependency order. Badge counts
 * and the admin flag live in one fixture state that the overridden providers watch, so a test
 * changes that state and waits for the shell to follow. Navigation, key presses, grabbed pixels
 * and accessibility interfaces are then checked on the shown widgets, while labels, counts and
 * destination lists are checked by plain function calls without a window.
 */
#include "core/auth/auth_controller.h"
#include "core/router/navigator_stack.h"
#include "core/router/app_router.h"
#include "core/router/route_guards.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_destinations.h"
#include "core/shell/shell_pages.h"
#include "core/shell/shell_scaffold.h"
#include "core/shell/shell_services.h"
#include "core/session/session_controller.h"
#include "core/widgets/pill.h"
#include "core/settings/preferences_store.h"
#include "core/shell/shell_session.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/modal_overlay.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <memory>
#include <utility>

namespace app_shell_test {

using namespace testing_support;

namespace {

// What the test changes while the shell is shown.
struct ShellFixtureState {
    // Feeds the override of routerAdminFlagProvider, so flipping it while the shell is shown adds
    // or removes the /admin destination.
    bool admin = false;
    int unread = 0;
    // Shares one badge with swaps on the /market destination: 2 here and 1 there show as "3" in
    // badgesAndDot.
    int market = 0;
    int swaps = 0;
    int adminOpen = 0;
    // Carries no number, so /log shows it as a dot instead of a count badge.
    bool unseen = false;
};

class FixtureStateHolder final : public Controller<ShellFixtureState> {
public:
    ShellFixtureState build(Ref &) override { return {}; }
    // Changes a copy and hands it over through setState, because the overridden providers watch
    // this state and follow it from there. Fields the callback leaves alone keep their values.
    void update(const std::function<void(ShellFixtureState &)> &change)
    {
        ShellFixtureState next = state();
        change(next);
        setState(next);
    }
};

// The link between test and shell: fixture() writes this state, and the overrides in init watch
// it.
const ControllerProvider<FixtureStateHolder> fixtureStateProvider(QStringLiteral("shellFixtureState"));

// The signed-in user: one active membership with one station, held as an ordinary employee. The
// gender decides the wording of the role, so Female reads "Mitarbeiterin" and no value reads
// "Mitarbeiter".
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
    // The en dash between spaces is the separator that shortStationName cuts at, which is why the
    // compact switcher shows "Interne 3" for this station.
    membership.stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee}};
    me.organizations = {membership};
    return me;
}

// Whether column x of the row shows something other than the row's own background.
bool columnMarked(const QImage &image, const QRect &row, int x)
{
    // The background is sampled near the right end at mid height, so a row must paint nothing
    // there. Sampling it per row also lets rows with different backgrounds be measured.
    const QColor background = image.pixelColor(row.right() - 3, row.center().y());
    for (int y = row.top(); y <= row.bottom(); ++y) {
        const QColor c = image.pixelColor(x, y);
        // The differences of the three channels are summed and must exceed 60: 20 + 20 + 20 does
        // not count as a mark, 21 + 20 + 20 does. Faint tints are ignored this way.
        if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue())
            > 60)
            return true;
    }
    return false;
}

// The first column from the left (after the frame) in which the row shows
// something other than its own background.
int firstMarkedColumn(const QImage &image, const QRect &row)
{
    // Starts two pixels in to step over the frame and stops at the middle, so marks in the right
    // half are not found.
    for (int x = row.left() + 2; x < row.center().x(); ++x) {
        if (columnMarked(image, row, x))
            return x;
    }
    // An unmarked left half gives -1, which leadingMarkColumns passes on as the pair -1, -1.
    return -1;
}

// The columns of the leading mark of a menu row: from its first marked column
// to the last one before a gap of four unmarked columns (the gap before the text).
std::pair<int, int> leadingMarkColumns(const QImage &image, const QRect &row)
{
    const int first = firstMarkedColumn(image, row);
    if (first < 0)
        return {-1, -1};
    int last = first;
    // last moves along with each marked column, so the loop ends once x is more than four columns
    // past it. With a mark ending at column 20, a marked column 24 still belongs to it, but one at
    // 25 is taken for the text.
    for (int x = first + 1; x < row.center().x() && x - last <= 4; ++x) {
        if (columnMarked(image, row, x))
            last = x;
    }
    return {first, last};
}

ShellScaffoldOptions titled(const QString &title)
{
    ShellScaffoldOptions options;
    options.title = title;
    return options;
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each of its data rows, so no
// row sees the scope, router or window of another. A slot ending in _data supplies the rows for
// the slot it is named after.
class AppShellTest : public QObject {
    Q_OBJECT

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the scope its frame refers to, and the scope before the directory with
    // the preferences file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the Qt parent, so it is valid from startShell until cleanup resets
    // the window.
    AppFrame *m_frame = nullptr;
    // The override of meProvider copies this member but watches nothing, so a test that needs
    // another user must assign it before startShell, as switcher does.
    MeDto m_me = employee();

    FixtureStateHolder &fixture() { return m_scope->controller(fixtureStateProvider); }

    // Shows the frame at the given window size; the width decides the layout, with the rail from
    // 840 pixels and the bottom bar below that. The test must have made its own changes to m_me by
    // then.
    void startShell(QSize size)
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        // Without margins the frame is as wide as the window. Any margin would make the frame
        // narrower than 840 pixels in an 840 pixel window and break the boundary test.
        layout->setContentsMargins(0, 0, 0, 0);
        // The frame gets a default RoutePages; the tests that check the shell's pages build them
        // from shellRoutePages() themselves.
        m_frame = new AppFrame(*m_scope, RoutePages(), m_window.get());
        layout->addWidget(m_frame);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus and Tab tests depend on this activation.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // What a screen reader finds on the widget.
    static QAccessibleInterface *accessible(QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); }

    AppRouter &router() { return *m_scope->read(appRouterProvider); }

    QStringList itemLabels(const ShellNavigationBase *navigation)
    {
        QStringList labels;
        for (const ShellNavItem *item : navigation->items())
            labels << item->text();
        return labels;
    }

    // The object name is "nav-" followed by the path with its slash, as in "nav-/log". The result
    // is null when the destination is not there, which the admin test relies on.
    ShellNavItem *item(const QString &path)
    {
        return findWidget<ShellNavItem>(m_window.get(), QStringLiteral("nav-") + path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The program's fonts and style sheet: sizes and colours are those a user sees.
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Installed once for the whole run, while init makes the scope anew for each test.
        installAppTheme(buildAppTheme());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_scope = std::make_unique<ProviderScope>();
        // The preferences go to a file in the temporary directory, so a test neither reads nor
        // changes the user's own settings and starts without stored values.
        m_scope->overrideWithValue(sharedPreferencesProvider,
                                   PreferencesStore::openAt(m_dir->filePath(QStringLiteral("prefs.ini"))));
        // The membership's stations stand for the organisation's list.
        m_scope->overrideWith(organizationStationsProvider, [](Ref) -> QCoro::Task<QList<StationDto>> { co_return {}; });
        // A new router for each scope keeps the location where one test ends from becoming the
        // start of the next.
        m_scope->overrideWith(appRouterProvider, [](Ref &) { return std::make_shared<AppRouter>(); });
        // watch, not a single read: the flag has to be worked out again when the fixture state
        // changes under a shown shell.
        m_scope->overrideWith(routerAdminFlagProvider, [](Ref &ref) { return ref.watch(fixtureStateProvider).admin; });
        m_scope->overrideWith(meProvider, [this](Ref &) { return std::optional<MeDto>(m_me); });
        m_scope->overrideWithValue(storedAccountCountProvider, 1);
        // Each callback watches through the Ref it is handed, so the dependency on the fixture
        // state belongs to whoever reads the count. The services object itself does not depend on
        // it.
        m_scope->overrideWith(shellServicesProvider, [](Ref &) {
            ShellServices services;
            services.unreadNotifications = [](Ref &ref) { return ref.watch(fixtureStateProvider).unread; };
            services.marketBadgeCount = [](Ref &ref) { return ref.watch(fixtureStateProvider).market; };
            services.incomingOpenSwapCount = [](Ref &ref) { return ref.watch(fixtureStateProvider).swaps; };
            services.adminOpenTotal = [](Ref &ref) { return ref.watch(fixtureStateProvider).adminOpen; };
            services.activityUnseen = [](Ref &ref) { return ref.watch(fixtureStateProvider).unseen; };
            return services;
        });
    }

    // The widgets go first, because they use the scope. The frame dies with its window, so its
    // pointer is cleared, and the directory goes last, after the store that keeps its file there.
    void cleanup()
    {
        m_window.reset();
        m_frame = nullptr;
        m_scope.reset();
        m_dir.reset();
        // Puts the default user back after a test such as switcher has replaced it.
        m_me = employee();
    }

    void visibleDestinations_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QStringList>("labels");
        // Both the labels and their order are compared. The admin entry comes after these five and
        // before the two entries that a wide layout adds.
        const QStringList bar{"Dienstplan", "Meine Dienste", "Forum", "Konten", "Log"};
        QTest::newRow("employee narrow") << false << false << bar;
        // Appending needs a copy, since operator<< changes its left operand and bar serves the
        // other rows too.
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
        // Settings have one place per layout: a destination in the rail when wide, the page header
        // when narrow.
        QCOMPARE(settingsInHeader(wide), !wide);
        // A branch count leaves out the branches beyond it.
        QVERIFY(visibleShellDestinations(admin, wide, 3).size() < labels.size());
    }

    void stationNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("with separator") << "Interne 3 – Kardiologie" << "Interne 3";
        // Nothing stands before the separator here, so the whole name is kept instead of an empty
        // label.
        QTest::newRow("separator first") << " – Kardiologie" << " – Kardiologie";
        QTest::newRow("hyphen is no separator") << "Interne 3 - Kardiologie" << "Interne 3 - Kardiologie";
        // The first separator cuts, so the result is "A" and not "A – B".
        QTest::newRow("two separators") << "A – B – C" << "A";
    }

    void stationNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QCOMPARE(shortStationName(name), shortName);
    }

    // The rows fix the precedence: station admin beats organisation admin, which beats the
    // employee role of the station. Without a station role the organisation role counts, and with
    // neither the label is still "Mitglied".
    void roleLabels_data()
    {
        QTest::addColumn<int>("stationRole"); // -1 none, 0 admin, 1 employee
        QTest::addColumn<bool>("orgAdmin");
        QTest::addColumn<int>("orgRole");     // -1 no organisation, 0 admin, 1 member
        QTest::addColumn<bool>("female");
        QTest::addColumn<QString>("label");
        QTest::newRow("station admin wins") << 0 << true << 0 << true << "Stations-Admin";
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
        // The optional enums travel through the table as integers: a negative number becomes no
        // value, 0 the admin role and any other number the ordinary one.
        const auto station = stationRole < 0 ? std::nullopt
                                             : std::optional<StationRole>(stationRole == 0 ? StationRole::StationAdmin
                                                                                           : StationRole::Employee);
        const auto organization =
            orgRole < 0 ? std::nullopt : std::optional<OrgRole>(orgRole == 0 ? OrgRole::OrgAdmin : OrgRole::Member);
        // A row that is not female passes no gender at all, so "Mitarbeiter" is checked here as
        // the wording for an unknown gender.
        QCOMPARE(sessionRoleLabel(station, orgAdmin, organization, female ? std::optional(Gender::Female) : std::nullopt),
                 label);
    }

    void countTexts()
    {
        // The text is capped above 99: 99 is still written out, and 100 is the first count to
        // become "99+".
        QCOMPARE(countBadgeText(1), QStringLiteral("1"));
        QCOMPARE(countBadgeText(99), QStringLiteral("99"));
        QCOMPARE(countBadgeText(100), QStringLiteral("99+"));
        // One digit stays round; a longer count widens the badge, placed by hand, as it changes.
        const std::unique_ptr<Pill> badge(countBadge(3, false));
        // The caller owns the badge that countBadge returns. The second argument picks the smaller
        // size, 14 instead of 16 pixels.
        QCOMPARE(badge->size(), QSize(16, 16));
        setBadgeCount(badge.get(), 120);
        QCOMPARE(badge->text(), QStringLiteral("99+"));
        QCOMPARE(badge->height(), 16);
        QVERIFY(badge->width() > 16);
        const std::unique_ptr<Pill> small(countBadge(1, true));
        QCOMPARE(small->size(), QSize(14, 14));
        // A count wins over the unseen flag: with 3 and true the label names the number alone, and
        // "neue Einträge" appears when the count is 0.
        QCOMPARE(ShellNavItem::accessibleLabel(QStringLiteral("Forum"), 3, true), QStringLiteral("Forum, 3 neu"));
        QCOMPARE(ShellNavItem::accessibleLabel(QStringLiteral("Log"), 0, true), QStringLiteral("Log, neue Einträge"));
        QCOMPARE(ShellNavItem::accessibleLabel(QStringLiteral("Log"), 0, false), QStringLiteral("Log"));
    }

    // The two widths on either side of the limit, so that an off-by-one in the comparison shows
    // up.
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
        // Waits, because the layout may switch only once events are processed. After that, bar and
        // rail must already be opposites, so the next checks do not wait.
        QTRY_COMPARE(shell->rail()->isVisible(), rail);
        QCOMPARE(shell->bar()->isVisible(), !rail);
        QCOMPARE(shell->isWideLayout(), rail);
        // The page frame follows the same rule.
        auto *page = new ShellScaffold(*m_scope, titled(QStringLiteral("Test")), new QLabel);
        // As a child outside the window's layout the page keeps the size set below, so its own
        // width is tested and not the space left beside the rail. The window deletes it.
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
        // The change reaches the bar through the watched providers, hence the wait. The sixth item
        // is also what turns the bar compact; with five it is not.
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
        // One update sets all four fields, so the shell does not pass through states with half of
        // them changed.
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
        // 2 market entries and 1 incoming swap are added up to 3.
        QCOMPARE(item(QStringLiteral("/market"))->badgedIcon()->badge()->text(), QStringLiteral("3"));
        QCOMPARE(item(QStringLiteral("/market"))->accessibleName(), QStringLiteral("Forum, 3 neu"));
        ShellNavItem *log = item(QStringLiteral("/log"));
        // /log has something unseen but no count, so the dot is shown and the badge stays hidden.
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
        // Only the text of the badge is capped: the bell keeps the real count of 120 and names it
        // to a screen reader, while the badge reads "99+".
        QCOMPARE(bell->count(), 120);
        QCOMPARE(bell->accessibleName(), QStringLiteral("Benachrichtigungen, 120 ungelesen"));
        // The bell fills its icon while something is unread; the destination in the rail keeps the
        // plain icon for the same count.
        QCOMPARE(bell->badgedIcon()->icon(), Icon::NotificationsFilled);
        QCOMPARE(notifications->badgedIcon()->icon(), Icon::Notifications);
        fixture().update([](ShellFixtureState &s) { s.unread = 0; });
        // At zero the number leaves the name altogether, instead of reading "0 ungelesen".
        QTRY_COMPARE(bell->accessibleName(), QStringLiteral("Benachrichtigungen"));
        QCOMPARE(bell->badgedIcon()->icon(), Icon::Notifications);
        QVERIFY(!notifications->badgedIcon()->badge()->isVisible());
    }

    void selectingTheCurrentBranchReturnsToItsFirstPage()
    {
        startShell(QSize(1280, 820));
        // The pushed page lies above the plan's first page in branch 0, which makes two pages in
        // its stack.
        router().push(QStringLiteral("/plan/7/2025/3/history"));
        QCOMPARE(m_frame->shell()->branchNavigator(0)->count(), 2);
        QVERIFY(click(item(QStringLiteral("/my-shifts"))));
        QCOMPARE(router().location(), QStringLiteral("/my-shifts"));
        QVERIFY(click(item(QStringLiteral("/plan"))));
        // The plan's stack was kept while my shifts were shown.
        QCOMPARE(router().location(), QStringLiteral("/plan/7/2025/3/history"));
        // The first click came from another branch and restored the kept page. This second one
        // hits the branch already shown and therefore goes back to its first page.
        QVERIFY(click(item(QStringLiteral("/plan"))));
        QCOMPARE(router().location(), QStringLiteral("/plan"));
        // The location changes at once, but the widget of the upper page may leave the stack
        // later, so the count is waited for.
        QTRY_COMPARE(m_frame->shell()->branchNavigator(0)->count(), 1);
        QVERIFY(item(QStringLiteral("/plan"))->isSelected());
    }

    void returnToPreviousBranch_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("from the plan") << "/plan";
        QTest::newRow("from my shifts") << "/my-shifts";
    }

    // The slot has the name of the function it tests and would hide it, so the calls need the
    // leading :: to reach the global function.
    void returnToPreviousBranch()
    {
        QFETCH(QString, from);
        startShell(QSize(600, 820));
        // This visit makes the branch the remembered one. The following visit to /settings must
        // not overwrite it, or the return would not lead back here.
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

    // The back keys act only when nothing else takes them: a field keeps its
    // Escape and Backspace, an open sheet its Escape.
    void backKeysYieldToFieldsAndSheets()
    {
        // A bare window with a NavigatorStack and no shell: whatever raises backs must then come
        // from the stack's own key and mouse handling.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *stack = new NavigatorStack([](const RoutePage &) -> QWidget * {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            auto *field = new QLineEdit(page);
            field->setObjectName(QStringLiteral("field"));
            column->addWidget(field);
            auto *button = new QPushButton(QStringLiteral("Weiter"), page);
            button->setObjectName(QStringLiteral("next"));
            column->addWidget(button);
            return page;
        }, &window);
        layout->addWidget(stack);
        int backs = 0;
        // The first function says whether there is a way back, the second performs it. Counting
        // the calls shows exactly which key went through.
        stack->setBack({[] { return true; }, [&backs] { ++backs; }});
        stack->setLocations({QStringLiteral("/onboarding")});
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *field = findWidget<QLineEdit>(&window, QStringLiteral("field"));
        auto *next = findWidget<QPushButton>(&window, QStringLiteral("next"));
        // Typing leaves the focus in the field, so the next two keys meet a widget that wants
        // them.
        QVERIFY(typeInto(field, QStringLiteral("Abc")));
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(backs, 0);
        // Backspace took one letter from "Abc", and Escape changed nothing and did not go back.
        QCOMPARE(field->text(), QStringLiteral("Ab"));
        // Alt+Left goes back even from the field, unlike the two plain keys before it.
        QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(backs, 1);
        next->setFocus();
        // The button has no use for Escape, so the key reaches the stack and counts as a second
        // step back.
        QTest::keyClick(next, Qt::Key_Escape);
        QCOMPARE(backs, 2);
        // A button takes the arrow keys for itself, but not Alt+Left.
        QTest::keyClick(next, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(backs, 3);

        auto *sheet = new ModalOverlay(&window, ModalOverlay::Options{});
        sheet->setContent(new QPushButton(QStringLiteral("Im Blatt")));
        sheet->open();
        // The next keys are sent to the focused widget, so the focus must have moved into the
        // sheet first; otherwise they would go to the page.
        QTRY_VERIFY(sheet->isVisible() && sheet->isAncestorOf(QApplication::focusWidget()));
        // The sheet may be deleted when it closes. The guard then turns null, and the wait below
        // accepts either that or a hidden sheet.
        QPointer<ModalOverlay> guard(sheet);
        // Alt+Left must not move the page under an open sheet, and Escape closes the sheet and
        // nothing else, so backs stays at 3.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(backs, 3);
        // Without a way back the keys stay with the page.
        stack->setBack({[] { return false; }, [&backs] { ++backs; }});
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Escape);
        // The back button of the mouse asks the same function as the keys and must not go back
        // either.
        QTest::mouseClick(next, Qt::BackButton);
        QCOMPARE(backs, 3);
    }

    // Written for a bug: between the upper and the lower destinations the rail
    // showed the page background and no dividing line.
    void railIsOneColumnWithItsLine()
    {
        startShell(QSize(1280, 820));
        AppNavigationRail *rail = m_frame->shell()->rail();
        QTRY_VERIFY(rail->isVisible());
        // The image is read with widget coordinates, which match its pixels at a device pixel
        // ratio of 1.
        const QImage image = rail->grab().toImage();
        const DesignTokens &tokens = DesignTokens::of(rail);
        ShellNavItem *lastUpper = item(QStringLiteral("/log"));
        ShellNavItem *firstLower = item(QStringLiteral("/notifications"));
        const int gapTop = lastUpper->mapTo(rail, QPoint(0, lastUpper->height())).y();
        const int gapBottom = firstLower->mapTo(rail, QPoint(0, 0)).y();
        // Makes sure there is a real gap to look at: with little or no space between the two
        // groups the loop below would check next to nothing and still pass.
        QVERIFY(gapBottom - gapTop > 100);
        for (int y = gapTop; y < gapBottom; y += 10)
            QCOMPARE(image.pixelColor(rail->width() / 2, y), tokens.canvas());
        // The line is the rightmost pixel column and must run the full height, past the items as
        // well as the gap.
        for (int y = 0; y < rail->height(); y += 10)
            QCOMPARE(image.pixelColor(rail->width() - 1, y), tokens.border());
    }

    // Written for a bug: the icon of "Neue Organisation gründen …" sat on the menu's left border.
    void switcherMenuRowsLineUp()
    {
        startShell(QSize(1280, 820));
        OrgStationSwitcher switcher(*m_scope, SwitcherStyle::Outlined);
        // The menu gets no parent, so the pointer here owns it.
        std::unique_ptr<QMenu> menu(switcher.buildMenu(nullptr));
        // popup returns at once; exec would wait in its own event loop until the menu is closed.
        menu->popup(QPoint(200, 200));
        QTRY_VERIFY(menu->isVisible());
        QAction *current = nullptr;
        QAction *found = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Interne 3 – Kardiologie"))
                current = action;
            if (action->text() == QStringLiteral("Neue Organisation gründen …"))
                found = action;
        }
        QVERIFY(current && found);
        const QImage image = menu->grab().toImage();
        // actionGeometry is relative to the menu, as is the grabbed image, so the row rectangles
        // can be used on it directly.
        const auto [checkLeft, checkRight] = leadingMarkColumns(image, menu->actionGeometry(current));
        const auto [iconLeft, iconRight] = leadingMarkColumns(image, menu->actionGeometry(found));
        // Also rules out -1, the result for a row in which no mark was found.
        QVERIFY(checkLeft > 4);
        // The icon stands in the column of the check mark: the symbols share one
        // box, so their middles line up while their edges differ by design.
        const qreal check = (checkLeft + checkRight) / 2.0;
        // Dividing by 2.0 keeps half pixels. A check mark in columns 12 to 21 has its middle at
        // 16.5 and an icon in 10 to 25 at 17.5; they differ by 1 and pass, although their left
        // edges are 2 apart.
        const qreal icon = (iconLeft + iconRight) / 2.0;
        QVERIFY2(std::abs(icon - check) <= 2, qPrintable(QStringLiteral("icon at %1-%2, check at %3-%4")
                                                              .arg(iconLeft).arg(iconRight).arg(checkLeft).arg(checkRight)));
        QCOMPARE(menu->actionGeometry(found).height(), menu->actionGeometry(current).height());
    }

    // Written for a bug: the destinations were check boxes whose toggle action
    // checked an item without switching to it.
    void navigationItemsAreAccessibleTabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("rail") << QSize(1280, 820);
        QTest::newRow("bottom bar") << QSize(600, 820);
    }

    void navigationItemsAreAccessibleTabs()
    {
        QFETCH(QSize, size);
        // Set before the window exists, so the shell has to pick up a count that was there from
        // the start.
        fixture().update([](ShellFixtureState &s) { s.market = 2; });
        startShell(size);
        AppShell *shell = m_frame->shell();
        // Rail and bar are different classes, so one side is cast to the common base to give the
        // conditional expression a type.
        ShellNavigationBase *navigation = shell->isWideLayout() ? static_cast<ShellNavigationBase *>(shell->rail())
                                                                : shell->bar();
        QAccessibleInterface *group = accessible(navigation);
        QVERIFY(group);
        QCOMPARE(group->role(), QAccessible::PageTabList);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Hauptnavigation"));
        // Waits until the count has reached the name, because the loop below compares the names
        // without waiting.
        QTRY_COMPARE(item(QStringLiteral("/market"))->accessibleName(), QStringLiteral("Forum, 2 neu"));
        for (ShellNavItem *navItem : navigation->items()) {
            QAccessibleInterface *tab = accessible(navItem);
            QVERIFY(tab);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), navItem->accessibleName());
            QVERIFY(tab->state().selectable);
            // The state flags are bit fields; the cast gives QCOMPARE two values of the same type.
            QCOMPARE(bool(tab->state().selected), navItem->isSelected());
            QAccessibleActionInterface *actions = tab->actionInterface();
            QVERIFY(actions);
            // Press is the default action; nothing checks an item without switching.
            QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
            QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            QVERIFY(navItem->focusPolicy() & Qt::TabFocus);
        }
        // The press action switches, as a click and the keyboard do.
        ShellNavItem *market = item(QStringLiteral("/market"));
        // Goes through the accessibility interface, as a screen reader does, and must change the
        // router's location and not just the state of the item.
        accessible(market)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(router().location(), QStringLiteral("/market"));
        QTRY_VERIFY(accessible(market)->state().selected);
        QVERIFY(!accessible(item(QStringLiteral("/plan")))->state().selected);
        ShellNavItem *log = item(QStringLiteral("/log"));
        log->setFocus(Qt::TabFocusReason);
        QTest::keyClick(log, Qt::Key_Space);
        QCOMPARE(router().location(), QStringLiteral("/log"));
        QTRY_VERIFY(accessible(log)->state().selected);
    }

    // Written for a bug: the focused destination was filled like the selected one, so two looked selected.
    void focusIsARingNotTheSelectionFill()
    {
        startShell(QSize(1280, 820));
        ShellNavItem *market = item(QStringLiteral("/market"));
        QVERIFY(market);
        QVERIFY(!accessible(market)->state().selected);
        // Taken while the item is neither selected nor focused, so any difference in the second
        // image comes from the focus.
        const QImage plain = market->grab().toImage();
        market->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(market->hasFocus());
        const QImage focused = market->grab().toImage();
        const QColor selectedFill = DesignTokens::of().scheme().primaryContainer;
        // Just the height of this point is used, two thirds of the way down. The samples lie at
        // column 4, inside the ring, and column 0, on it.
        const QPoint centre(focused.width() / 2, 2 * focused.height() / 3);
        // The inside stays as it was; a ring of the focus colour runs along the edge.
        QCOMPARE(focused.pixelColor(4, centre.y()), plain.pixelColor(4, centre.y()));
        QVERIFY(focused.pixelColor(4, centre.y()) != selectedFill);
        const QColor edge = focused.pixelColor(0, centre.y());
        const QColor ring = DesignTokens::of().scheme().primary;
        // The outermost pixels may be blended with what lies behind them, so blue and red are
        // compared with some tolerance instead of exactly.
        QVERIFY2(qAbs(edge.blue() - ring.blue()) < 40 && qAbs(edge.red() - ring.red()) < 60,
                 qPrintable(edge.name()));
    }

    // Written for a bug: the rail's scroll area was the shell's first Tab stop and announced nothing.
    void tabStopsAreNamedControls_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(600, 820);
    }

    void tabStopsAreNamedControls()
    {
        QFETCH(QSize, size);
        startShell(size);
        // A shell page with its header controls.
        ShellScaffoldOptions options = titled(QStringLiteral("Dienstplan"));
        options.showStationSwitcher = true;
        // An extra control: on narrow windows it sits in a strip that scrolls.
        options.bottom = new QPushButton(QStringLiteral("Filter"));
        auto *page = new ShellScaffold(*m_scope, options, new QLabel);
        // The page is put into the shell's own stack, so its header controls join the same Tab
        // chain as the destinations.
        m_frame->shell()->branchNavigator(0)->addWidget(page);
        m_frame->shell()->branchNavigator(0)->setCurrentWidget(page);
        QTRY_VERIFY(page->isVisible());
        // From nothing focused, as after a click on the page's background.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QList<QWidget *> stops;
        QWidget *first = nullptr;
        // Tab is pressed until the focus returns to the first stop, so each round ends by itself;
        // 40 steps bound the loop in case it never does.
        for (int step = 0; step < 40; ++step) {
            // With nothing focused the key goes to the window, which then picks the first stop.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (focused == first)
                break;
            if (!first)
                first = focused;
            stops << focused;
        }
        QVERIFY(!stops.isEmpty());
        // Checked for all scroll areas in the window, including those the Tab round did not come
        // across.
        for (QAbstractScrollArea *area : m_window->findChildren<QAbstractScrollArea *>())
            QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        if (m_frame->shell()->isWideLayout())
            QCOMPARE(stops.constFirst()->objectName(), QStringLiteral("nav-/plan"));
        for (QWidget *stop : std::as_const(stops)) {
            const QString what = QString::fromLatin1(stop->metaObject()->className()) + u' ' + stop->objectName();
            // The parent is checked as well, because the viewport of a scroll area is a child
            // widget that could take the focus in its place.
            QVERIFY2(!qobject_cast<QAbstractScrollArea *>(stop) && !qobject_cast<QAbstractScrollArea *>(stop->parentWidget()),
                     qPrintable(what + QStringLiteral(" is a container")));
            QAccessibleInterface *iface = accessible(stop);
            QVERIFY2(iface && !iface->text(QAccessible::Name).isEmpty(), qPrintable(what + QStringLiteral(" has no name")));
        }
    }

    void switcher()
    {
        // Assigned before startShell, since a later change would not be noticed.
        m_me = employee(Gender::Female);
        startShell(QSize(600, 820));
        OrgStationSwitcher compact(*m_scope, SwitcherStyle::Compact);
        OrgStationSwitcher outlined(*m_scope, SwitcherStyle::Outlined);
        // The compact style shortens the station name at its separator; the outlined one shows it
        // in full.
        QCOMPARE(compact.buttonText(), QStringLiteral("Interne 3"));
        QCOMPARE(outlined.buttonText(), QStringLiteral("Interne 3 – Kardiologie"));
        std::unique_ptr<QMenu> menu(outlined.buildMenu(nullptr));
        QStringList texts;
        for (QAction *action : menu->actions()) {
            // Rows with a widget of their own carry no usable action text: a section heading is
            // read from its label, any other widget from its accessible name. Separators are left
            // out.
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
        QCOMPARE(toolTipAsRead(badge.toolTip()), QStringLiteral("Anna Huber · Mitarbeiterin"));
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
        // "vier" is not a number, so the entry is not found, but the path still belongs to a
        // branch and keeps the shell frame. A path that matches no route at all gets a page
        // without that frame.
        QTest::newRow("malformed in a branch") << "/accounts/entries/vier" << "Seite nicht gefunden" << false << "not-found";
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
        // The page has no parent and belongs to this pointer, which is released at the end of the
        // test, before cleanup destroys the scope it was built with.
        std::unique_ptr<QWidget> page(pages.build(matchRoute(location), *m_scope));
        QVERIFY(page);
        page->resize(1280, 820);
        page->show();
        auto *scaffold = qobject_cast<ShellScaffold *>(page.get());
        // An empty title in the table means that no shell frame is expected, so the two conditions
        // must agree in both directions.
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
        // Registers a builder for one route on a local copy of the pages; /market below must still
        // get the placeholder.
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

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// at the very end, where the class is complete.
VELMORANTHIX_TEST_MAIN(AppShellTest)

} // namespace app_shell_test
#include "app_shell_test.moc"
