// The administration menu and a section's body as widgets, on a session the
// test sets by hand: what the menu lists for whom, the search, the fold of
// "Dienstplan einrichten" (kept for the run), pinned groups, badges and
// tiles, disabled items; and the body, which builds its view anew only for
// another station or organisation.

#include "features/admin/admin_menu.h"
#include "features/admin/admin_section_body.h"
#include "features/admin/join_requests/join_request_actions.h"
#include "features/admin/overview/admin_todos.h"
#include "features/sick/sick_providers.h"
#include "features/swaps/swap_providers.h"
#include "features/time_off/time_off_providers.h"

#include "core/shell/shell_navigation.h"
#include "core/widgets/content_button.h"
#include "core/widgets/pill.h"
#include "core/widgets/state_views.h"

#include "support/samples/admin_todo_samples.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace admin_menu_test {

using namespace Qt::StringLiterals;
using namespace admin_todo_samples;
using namespace testing_support;

namespace {

// A count the test sets, standing for one of the features' waiting counts.
class TestCount final : public Controller<int> {
public:
    // Starts at 0, so a count that a test leaves alone reads as nothing waiting.
    int build(Ref &) override { return 0; }
    // Going through setState() tells the watchers, so the overrides of init() are computed again
    // and a menu that is already shown follows the new number.
    void set(int value) { setState(value); }
};

// Each count has a provider of its own, so a test can raise one and leave the others at 0. init()
// puts them behind the program's count providers.
const ControllerProvider<TestCount> testSwapCount(u"testSwapCount"_s);
const ControllerProvider<TestCount> testTimeOffCount(u"testTimeOffCount"_s);
const ControllerProvider<TestCount> testSickCount(u"testSickCount"_s);
const ControllerProvider<TestCount> testJoinCount(u"testJoinCount"_s);
const ControllerProvider<TestCount> testOpenTotal(u"testOpenTotal"_s);

// A rebuilt item is shown at once but laid out a moment later; a tap needs its place.
QWidget *placed(QWidget *root, const QString &name)
{
    // Lives outside the lambda, so the last look-up outlasts the wait, whose result is dropped.
    // After a timeout the caller gets nullptr if the last try found nothing, but a widget that was
    // found and is still hidden or without size is returned all the same.
    QWidget *found = nullptr;
    (void)waitUntil([&] {
        // Looked up anew at each try: a rebuild may delete the widget and put another one in its
        // place under the same name, and a pointer from an earlier try would then dangle.
        found = findWidget(root, name);
        return found && found->isVisible() && !found->geometry().isEmpty();
    });
    return found;
}

// False means either that no widget of this name turned up or that click() refused it, as it does
// for a disabled item.
bool tap(QWidget *root, const QString &name)
{
    QWidget *widget = placed(root, name);
    return widget && click(widget);
}

// Reads a label, a ContentButton or another button by the same call. qobject_cast gives null for
// null, so a missing widget falls through all three casts and ends in the empty string, just as a
// widget of another kind does. A comparison with an empty text would therefore not prove that the
// widget exists.
QString textOf(QWidget *root, const QString &name)
{
    QWidget *widget = findWidget(root, name);
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *content = qobject_cast<ContentButton *>(widget))
        return content->shownText();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

// The visible items of the menu, by the ids in their names, top to bottom.
QStringList shownItems(QWidget *menu)
{
    QList<QWidget *> items;
    // findChildren() searches all levels and returns the widgets in the order of the object tree,
    // which need not be the order on the screen; hence the sort below.
    for (QWidget *widget : menu->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        // The items share their prefix with other parts of the menu, so those are taken out by
        // name: "admin-menu-rules" stays, while "admin-menu-group-setup",
        // "admin-menu-search-clear" and "admin-menu-switch-station-7" go. The cast to a button
        // drops labels such as "admin-menu-item-subtitle". A new button in the menu that is no
        // item needs an exclusion here too.
        if (widget->isVisible() && name.startsWith(u"admin-menu-"_s) && qobject_cast<QAbstractButton *>(widget)
            && !name.startsWith(u"admin-menu-group"_s) && !name.startsWith(u"admin-menu-search"_s)
            && !name.startsWith(u"admin-menu-switch"_s))
            items.append(widget);
    }
    // y() counts from a widget's own parent, and items may sit in different groups, so both
    // positions are mapped to the menu before they are compared. The order is right only once the
    // layout has run, which is why callers mostly compare with QTRY_COMPARE or wait for an item
    // first.
    std::sort(items.begin(), items.end(), [menu](QWidget *a, QWidget *b) {
        return a->mapTo(menu, QPoint()).y() < b->mapTo(menu, QPoint()).y();
    });
    QStringList ids;
    // Cuts the 11 characters of the prefix: "admin-menu-shift-types" becomes "shift-types".
    for (QWidget *item : std::as_const(items))
        ids.append(item->objectName().mid(QStringLiteral("admin-menu-").size()));
    return ids;
}

} // namespace

// QtTest calls init() before and cleanup() after each test function, so each one works on a scope
// and a window of its own. As the class carries Q_OBJECT inside a .cpp, the .moc include at the
// end has to stay.
class AdminMenuTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aLeadWithoutStationSeesTheOrganisationOnly();
    void theSearchUnfoldsFiltersAndClears();
    void theFoldIsKeptForTheRun();
    void aPinnedGroupHasAPlainHeader();
    void badgesAndTilesFollowTheCounts();
    void openJoinRequestsAreListedWithTheirCount();
    void aStationTheUserDoesNotLead();
    void tappingAnItemOpensItsSection();

    void theBodyFollowsTheSession();
    void anOrganisationSectionFollowsTheOrganisation();

private:
    ProviderScope &scope() { return m_env->scope(); }
    // std::nullopt stands for nobody signed in. Since init() lets sessionProvider watch the test's
    // provider, a call in the middle of a test reaches the widgets already shown.
    void setSession(const std::optional<Session> &session) { scope().controller(testSessionProvider).set(session); }
    AdminMenu *showMenu(bool dense, std::optional<AdminSection> open = std::nullopt, int width = 300);

    std::unique_ptr<TestScope> m_env;
    // Declared after m_env and so destroyed before it: the widgets in the window were built on
    // that scope.
    std::unique_ptr<QWidget> m_window;
    // The sections passed to the menu's callback, in the order of the taps and with repetitions.
    QList<AdminSection> m_opened;
    // Can rise only with a dense menu, as showMenu() sets the callback for no other.
    int m_overviewOpened = 0;
};

void AdminMenuTest::init()
{
    // Comes first because scope() dereferences m_env.
    m_env = std::make_unique<TestScope>();
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // ref.watch() ties the program's count to the test's: a later set() on testSwapCount passes
    // through here to the menu. With a plain read the menu would keep the 0 it started with.
    scope().overrideWith(pendingApprovalCountProvider, [](Ref &ref) { return ref.watch(testSwapCount); });
    scope().overrideWith(openTimeOffApprovalCountProvider, [](Ref &ref) { return ref.watch(testTimeOffCount); });
    scope().overrideWith(unacknowledgedSickReportCountProvider, [](Ref &ref) { return ref.watch(testSickCount); });
    scope().overrideWith(openJoinRequestCountProvider, [](Ref &ref) { return ref.watch(testJoinCount); });
    // The total is set by itself and is not the sum of the four counts above. With
    // testTimeOffCount at 3 it still reads 0 until a test sets testOpenTotal.
    scope().overrideWith(adminOpenTotalProvider, [](Ref &ref) { return ref.watch(testOpenTotal); });
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    // Without margins the menu gets the whole width that showMenu() gives to the window.
    layout->setContentsMargins(0, 0, 0, 0);
    // QtTest runs the test functions on one and the same object, so the records of the previous
    // test have to be emptied by hand.
    m_opened.clear();
    m_overviewOpened = 0;
}

void AdminMenuTest::cleanup()
{
    // The window goes first and takes its menus and bodies with it; they hold on to providers of
    // the scope, which therefore has to outlive them.
    m_window.reset();
    m_env.reset();
}

// Builds a menu on the current scope and shows it in the test's window. A second call adds a
// second menu to the same layout, so tests that want another form delete the first menu before.
AdminMenu *AdminMenuTest::showMenu(bool dense, std::optional<AdminSection> open, int width)
{
    AdminMenuOptions options;
    options.openSection = open;
    options.dense = dense;
    options.open = [this](AdminSection section) { m_opened.append(section); };
    // The dense menu is the form that lists an "overview" entry, so it is the one that needs a way
    // to open it.
    if (dense)
        options.openOverview = [this] { ++m_overviewOpened; };
    auto *menu = new AdminMenu(scope(), std::move(options));
    // Adding the menu to the layout makes the window its parent, which then owns it; the returned
    // pointer is for looking only.
    m_window->layout()->addWidget(menu);
    m_window->resize(width, 1400);
    m_window->show();
    return menu;
}

void AdminMenuTest::aLeadWithoutStationSeesTheOrganisationOnly()
{
    setSession(viewer(Viewer::Lead, std::nullopt));
    AdminMenu *menu = showMenu(false);
    QTRY_COMPARE(shownItems(menu), QStringList{u"members"_s});
    QVERIFY(findWidget(menu, u"admin-menu-group-organization"_s)->isVisible());
    // findWidget() also finds hidden widgets, as the search's clear button shows in the next test.
    // A null result thus means that these groups were not built at all, which is more than not
    // being visible.
    for (const QString &group : {u"inbox"_s, u"team"_s, u"setup"_s})
        QVERIFY(!findWidget(menu, u"admin-menu-group-"_s + group));
    QCOMPARE(textOf(menu, u"admin-menu-station-hint-text"_s), u"Dir ist noch keine Station zugeordnet."_s);
    // The organisation's name stands in its heading, in capitals.
    QCOMPARE(textOf(findWidget(menu, u"admin-menu-group-organization"_s), u"admin-menu-group-label"_s),
             u"ORGANISATION · KLINIKUM NORD"_s);
    // Written for a bug: a long organisation name was cut with nothing to read it by.
    Session longName = viewer(Viewer::Lead, std::nullopt);
    longName.organization->organizationName = u"Landesklinikum Hochsteiermark Standort Bruck an der Mur"_s;
    // The same menu stays up; the changed session alone has to renew its heading and tool tip, and
    // that may take a moment, hence the waiting check.
    setSession(longName);
    QTRY_VERIFY(findWidget(menu, u"admin-menu-group-organization"_s)
                    ->toolTip()
                    .contains(u"ORGANISATION · LANDESKLINIKUM HOCHSTEIERMARK STANDORT BRUCK AN DER MUR"_s));

    // An organisation admin without station is told where stations are made; a query hides it.
    setSession(viewer(Viewer::OrgAdmin, std::nullopt));
    QTRY_COMPARE(textOf(menu, u"admin-menu-station-hint-text"_s),
                 u"Noch keine Station – lege unter „Stationen“ die erste an."_s);
    QVERIFY(typeInto(menu->searchField(), u"station"_s));
    // No waiting here: the menu has to have applied the query by the time typeInto() returns.
    QVERIFY(!findWidget(menu, u"admin-menu-station-hint"_s));
    QCOMPARE(shownItems(menu), QStringList{u"stations"_s});
}

void AdminMenuTest::theSearchUnfoldsFiltersAndClears()
{
    setSession(viewer(Viewer::OrgAdmin));
    AdminMenu *menu = showMenu(true);
    QVERIFY(waitForWidget(menu, u"admin-menu-group-summary-setup"_s));
    // The dense menu sums the folded group up by number. The four are shift types, staffing,
    // rotation and highlights, which the wide menu names one by one.
    QCOMPARE(textOf(menu, u"admin-menu-group-summary-setup"_s), u"4 Bereiche · selten gebraucht"_s);
    // The clear button exists from the start and is merely hidden while the field is empty. That
    // is why the pointer taken further down may still be asked after the search was cleared.
    QVERIFY(!findWidget(menu, u"admin-menu-search-clear"_s)->isVisible());

    // Typed in capitals to show that case does not matter. The search also reaches inside words
    // and into descriptions: "rules" carries "Nachtdienst" in its description. "rotation" has no
    // hit and is missing from the list, although its group is open.
    QVERIFY(typeInto(menu->searchField(), u"DIENST"_s));
    QTRY_COMPARE(shownItems(menu), (QStringList{u"overview"_s, u"shift-types"_s, u"staffing"_s, u"highlights"_s,
                                                u"account-types"_s, u"rules"_s}));
    QVERIFY(!findWidget(menu, u"admin-menu-group-summary-setup"_s));
    QVERIFY(!findWidget(menu, u"admin-menu-group-inbox"_s));
    QVERIFY(!findWidget(menu, u"admin-menu-group-team"_s));
    // A query shows the descriptions in the dense menu too.
    QCOMPARE(textOf(findWidget(menu, u"admin-menu-rules"_s), u"admin-menu-item-subtitle"_s),
             u"Prüfregeln und Gutschrift-Regeln, z. B. je Nachtdienst +2:00 h"_s);
    // The fold did not change: the query only opened the group.
    QCOMPARE(scope().read(adminSetupExpandedProvider), false);

    QVERIFY(typeInto(menu->searchField(), u"urlaubsplanung"_s));
    QTRY_VERIFY(waitForWidget(menu, u"admin-menu-no-hit"_s));
    QCOMPARE(textOf(menu, u"admin-menu-no-hit"_s), u"Kein Bereich gefunden."_s);
    // The overview entry stands outside the search: it remains even when the query finds no
    // section.
    QCOMPARE(shownItems(menu), QStringList{u"overview"_s});

    QWidget *clear = findWidget(menu, u"admin-menu-search-clear"_s);
    QVERIFY(clear && clear->isVisible());
    QCOMPARE(clear->toolTip(), u"Suche löschen"_s);
    QVERIFY(click(clear));
    QCOMPARE(menu->searchText(), QString());
    // With the query gone the fold counts again, and as it was never opened, the summary is back
    // in place of the four items.
    QTRY_VERIFY(waitForWidget(menu, u"admin-menu-group-summary-setup"_s));
    QVERIFY(!findWidget(menu, u"admin-menu-no-hit"_s));
    QVERIFY(!clear->isVisible());
}

void AdminMenuTest::theFoldIsKeptForTheRun()
{
    setSession(viewer(Viewer::Lead));
    AdminMenu *menu = showMenu(false);
    QVERIFY(waitForWidget(menu, u"admin-menu-group-summary-setup"_s));
    QCOMPARE(textOf(menu, u"admin-menu-group-summary-setup"_s),
             u"Dienstarten, Besetzung, Schreibreihenfolge, Hervorhebungen – selten gebraucht"_s);
    // The label names what a tap would do, not the present state: "Anzeigen" while folded,
    // "Weniger" while unfolded.
    QCOMPARE(textOf(menu, u"admin-menu-group-fold"_s), u"Anzeigen"_s);

    QVERIFY(tap(menu, u"admin-menu-group-setup"_s));
    QTRY_VERIFY(waitForWidget(menu, u"admin-menu-rotation"_s));
    // The fold lives in a provider of the scope and not in the menu. This is what lets it outlast
    // the menu deleted below.
    QCOMPARE(scope().read(adminSetupExpandedProvider), true);
    QCOMPARE(textOf(menu, u"admin-menu-group-fold"_s), u"Weniger"_s);

    // A menu built later (another navigation) finds the group unfolded.
    delete menu;
    // Built in the dense form on purpose of the check: both forms read the same fold, so what was
    // opened in one is open in the other.
    menu = showMenu(true);
    QVERIFY(waitForWidget(menu, u"admin-menu-rotation"_s));
    QVERIFY(!findWidget(menu, u"admin-menu-group-summary-setup"_s));
    // Folding it again in the dense menu, by the summary's way back: the header.
    QVERIFY(tap(menu, u"admin-menu-group-setup"_s));
    QTRY_VERIFY(waitForWidget(menu, u"admin-menu-group-summary-setup"_s));
    // The summary line unfolds the group as well, so there are two ways to open it, and the header
    // is the one that closes it.
    QVERIFY(tap(menu, u"admin-menu-group-summary-setup"_s));
    QTRY_VERIFY(waitForWidget(menu, u"admin-menu-rotation"_s));
}

void AdminMenuTest::aPinnedGroupHasAPlainHeader()
{
    setSession(viewer(Viewer::OrgAdmin));
    // Highlights belongs to the setup group. With it as the open section the group is shown
    // unfolded although adminSetupExpandedProvider is false, since the item of the open section
    // could not be seen otherwise.
    AdminMenu *menu = showMenu(true, AdminSection::Highlights);
    QVERIFY(waitForWidget(menu, u"admin-menu-highlights"_s));
    QVERIFY(findWidget(menu, u"admin-menu-highlights"_s)->property("selected").toBool());
    QVERIFY(!findWidget(menu, u"admin-menu-overview"_s)->property("selected").toBool());
    QVERIFY(!findWidget(menu, u"admin-menu-group-summary-setup"_s));
    auto *header = findWidget<QAbstractButton>(menu, u"admin-menu-group-setup"_s);
    QVERIFY(header);
    // Not offered as tappable; it takes the mouse only for its tool tip.
    QVERIFY(header->cursor().shape() != Qt::PointingHandCursor);
    QVERIFY(header->focusPolicy() == Qt::NoFocus);
    QVERIFY(click(header));
    // A refused fold leaves nothing to wait for. Settling gives a wrong change the time to show up
    // before the checks below.
    QVERIFY(settle());
    QCOMPARE(scope().read(adminSetupExpandedProvider), false);
    // The pinned group shows its other items too, not just the open one.
    QVERIFY(findWidget(menu, u"admin-menu-rotation"_s)->isVisible());
}

void AdminMenuTest::openJoinRequestsAreListedWithTheirCount()
{
    // Without their notification, open requests were out of reach: the
    // section was never listed and the search did not find it.
    setSession(viewer(Viewer::OrgAdmin));
    AdminMenu *menu = showMenu(false);
    QVERIFY(waitForWidget(menu, u"admin-menu-members"_s));
    QVERIFY(!findWidget(menu, u"admin-menu-requests"_s));

    scope().controller(testJoinCount).set(2);
    // Waits for the place and not merely for the item, because shownItems() on the next line sorts
    // by position.
    QVERIFY(placed(menu, u"admin-menu-requests"_s));
    // Takes two ids from "requests" on, which proves that it stands directly above "members"
    // without fixing the rest of the list.
    QCOMPARE(shownItems(menu).mid(shownItems(menu).indexOf(u"requests"_s), 2),
             (QStringList{u"requests"_s, u"members"_s}));
    auto *badge = findWidget<Pill>(menu, u"admin-menu-badge-requests"_s);
    QVERIFY(badge && badge->isVisible());
    QCOMPARE(badge->text(), u"2"_s);
    // Searched inside the item, since the tiles of all items go by the same two names:
    // "admin-menu-tile" when plain and "admin-menu-tile-attention" when something waits.
    QVERIFY(findWidget(findWidget(menu, u"admin-menu-requests"_s), u"admin-menu-tile-attention"_s));

    QVERIFY(typeInto(menu->searchField(), u"beitritt"_s));
    QTRY_COMPARE(shownItems(menu), QStringList{u"requests"_s});
    QVERIFY(tap(menu, u"admin-menu-requests"_s));
    QCOMPARE(m_opened, QList<AdminSection>{AdminSection::Requests});

    // Decided: the section leaves the menu and the search again.
    scope().controller(testJoinCount).set(0);
    // The query "beitritt" still stands in the field. With the count at 0 the one section it
    // matched is gone, so the message for no hit appears, without the query being typed again.
    QTRY_VERIFY(waitForWidget(menu, u"admin-menu-no-hit"_s));
    QVERIFY(!findWidget(menu, u"admin-menu-requests"_s));
}

void AdminMenuTest::badgesAndTilesFollowTheCounts()
{
    setSession(viewer(Viewer::Lead));
    // Set before the menu is built, so this checks the first reading; the changes below check that
    // a menu already shown follows.
    scope().controller(testTimeOffCount).set(3);
    AdminMenu *narrow = showMenu(false);
    QVERIFY(waitForWidget(narrow, u"admin-menu-time-off"_s));
    auto *badge = findWidget<Pill>(narrow, u"admin-menu-badge-time-off"_s);
    QVERIFY(badge && badge->isVisible());
    QCOMPARE(badge->text(), u"3"_s);
    // At a count of 0 there is no badge widget at all, not a hidden or an empty one.
    QVERIFY(!findWidget(narrow, u"admin-menu-badge-swaps"_s));
    QVERIFY(!findWidget(narrow, u"admin-menu-badge-sick-reports"_s));
    QVERIFY(findWidget(findWidget(narrow, u"admin-menu-time-off"_s), u"admin-menu-tile-attention"_s));
    QVERIFY(findWidget(findWidget(narrow, u"admin-menu-swaps"_s), u"admin-menu-tile"_s));

    // Above 99 the badge stops counting: 120 is shown as "99+". The second change takes the other
    // count back to 0, so one badge has to come and one has to go in the same menu.
    scope().controller(testSwapCount).set(120);
    scope().controller(testTimeOffCount).set(0);
    QTRY_VERIFY(findWidget(narrow, u"admin-menu-badge-swaps"_s));
    QCOMPARE(findWidget<Pill>(narrow, u"admin-menu-badge-swaps"_s)->text(), u"99+"_s);
    QTRY_VERIFY(!findWidget(narrow, u"admin-menu-badge-time-off"_s));
    QVERIFY(findWidget(findWidget(narrow, u"admin-menu-time-off"_s), u"admin-menu-tile"_s));
    QVERIFY(!findWidget(narrow, u"admin-menu-overview"_s));

    // The dense menu's overview entry carries the to-dos' total from 1.
    delete narrow;
    AdminMenu *dense = showMenu(true);
    QVERIFY(waitForWidget(dense, u"admin-menu-overview"_s));
    // Without an open section the dense menu marks the overview as the selected entry.
    QVERIFY(findWidget(dense, u"admin-menu-overview"_s)->property("selected").toBool());
    QVERIFY(!findWidget(dense, u"admin-menu-badge-overview"_s));
    scope().controller(testOpenTotal).set(7);
    QTRY_VERIFY(findWidget(dense, u"admin-menu-badge-overview"_s));
    QCOMPARE(findWidget<Pill>(dense, u"admin-menu-badge-overview"_s)->text(), u"7"_s);
    QVERIFY(tap(dense, u"admin-menu-overview"_s));
    QCOMPARE(m_overviewOpened, 1);
}

void AdminMenuTest::aStationTheUserDoesNotLead()
{
    // Leads 7, looks at 8; a waiting count there would not count, but stays off the tile.
    Session session = viewer(Viewer::Lead, kOtherStation);
    // The markup in the name is there to be shown letter by letter on the switch button.
    session.organization->stations.append({9, u"Geriatrie <b>1</b>"_s, StationRole::StationAdmin});
    setSession(session);
    scope().controller(testSickCount).set(2);
    AdminMenu *menu = showMenu(false, std::nullopt, 360);
    QVERIFY(waitForWidget(menu, u"admin-menu-swaps"_s));
    // Sections of a station the user does not lead stay listed but are disabled, and their
    // subtitle gives the reason instead of the description.
    for (const QString &id : {u"swaps"_s, u"team"_s, u"accounts"_s}) {
        QWidget *item = findWidget(menu, u"admin-menu-"_s + id);
        QVERIFY2(!item->isEnabled(), qPrintable(id));
        QCOMPARE(findWidget<QLabel>(item, u"admin-menu-item-subtitle"_s)->accessibleName(),
                 u"Keine Admin-Rechte für diese Station"_s);
    }
    QVERIFY(findWidget(findWidget(menu, u"admin-menu-sick-reports"_s), u"admin-menu-tile"_s));
    // Members belongs to the organisation, so the missing right for the station does not touch it.
    QVERIFY(findWidget(menu, u"admin-menu-members"_s)->isEnabled());
    // click() reports false for the disabled item, and the empty list proves that no callback ran
    // either.
    QVERIFY(!click(findWidget(menu, u"admin-menu-team"_s)));
    QVERIFY(m_opened.isEmpty());

    QCOMPARE(textOf(menu, u"admin-menu-station-hint-text"_s), u"Für „Chirurgie“ hast du keine Admin-Rechte."_s);
    // A QLabel guesses its format by default and would render tags in a station's name; plain text
    // shows them as typed.
    QCOMPARE(findWidget<QLabel>(menu, u"admin-menu-station-hint-text"_s)->textFormat(), Qt::PlainText);
    QCOMPARE(textOf(menu, u"admin-menu-switch-station-7"_s), u"Zu Interne 3 wechseln"_s);
    QCOMPARE(textOf(menu, u"admin-menu-switch-station-9"_s), u"Zu Geriatrie <b>1</b> wechseln"_s);
    // Buttons are offered for the stations the user leads, 7 and 9, and not for 8, the one being
    // looked at.
    QVERIFY(!findWidget(menu, u"admin-menu-switch-station-8"_s));
}

void AdminMenuTest::tappingAnItemOpensItsSection()
{
    setSession(viewer(Viewer::Lead));
    AdminMenu *menu = showMenu(true, AdminSection::Team);
    QVERIFY(waitForWidget(menu, u"admin-menu-contacts"_s));
    QVERIFY(tap(menu, u"admin-menu-contacts"_s));
    QVERIFY(tap(menu, u"admin-menu-team"_s));
    // The menu passes every tap on; the screen decides that the open one does nothing.
    QCOMPARE(m_opened, (QList<AdminSection>{AdminSection::Contacts, AdminSection::Team}));
    // The dense menu shows no descriptions without a query.
    QVERIFY(!findWidget(findWidget(menu, u"admin-menu-contacts"_s), u"admin-menu-item-subtitle"_s));
}

void AdminMenuTest::theBodyFollowsTheSession()
{
    // With true as the third argument the viewer leads the other station too. Without it the same
    // lead has no rights on station 8, which the end of this test uses.
    setSession(viewer(Viewer::Lead, kLedStation, true));
    auto *body = new AdminSectionBody(scope(), AdminSection::Rotation, std::nullopt);
    m_window->layout()->addWidget(body);
    m_window->resize(800, 600);
    m_window->show();
    // A QPointer turns null when its widget is deleted, so it can later prove that the old view is
    // really gone. A raw pointer could not be asked any more.
    const QPointer<QWidget> first = body->view();
    QVERIFY(first);
    // The key joins the section with the id it depends on, here station 7. As long as the key
    // stays the same, the body keeps its view.
    QCOMPARE(first->property("viewKey").toString(), u"rotation-7"_s);
    QCOMPARE(body->viewKey(), u"rotation-7"_s);

    // A new name of the same station is the same view.
    Session renamed = viewer(Viewer::Lead, kLedStation, true);
    renamed.station->name = u"Interne 3 – neu"_s;
    setSession(renamed);
    QCOMPARE(body->view(), first.data());

    // Another station: a new view, the old one goes.
    setSession(viewer(Viewer::Lead, kOtherStation, true));
    // The new view has to be there at once, while the old one may take a moment to be deleted;
    // hence the waiting check two lines below.
    QVERIFY(body->view() && body->view() != first.data());
    QCOMPARE(body->viewKey(), u"rotation-8"_s);
    QTRY_VERIFY(!first);

    // Losing the right shows the notice, with the station's name as plain text.
    Session elsewhere = viewer(Viewer::Lead, kOtherStation);
    elsewhere.station->name = u"<i>Chirurgie</i>"_s;
    setSession(elsewhere);
    QVERIFY(!body->view());
    auto *notice = findWidget<EmptyState>(body, u"empty-state"_s);
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->title(), u"Keine Admin-Rechte für <i>Chirurgie</i>"_s);
    QCOMPARE(findWidget<QLabel>(notice, u"empty-state-title"_s)->textFormat(), Qt::PlainText);
    // Without a session there is no station to name, so the title falls back to the general
    // wording.
    setSession(std::nullopt);
    QTRY_COMPARE(findWidget<EmptyState>(body, u"empty-state"_s)->title(), u"Keine Berechtigung"_s);
}

void AdminMenuTest::anOrganisationSectionFollowsTheOrganisation()
{
    setSession(viewer(Viewer::Lead, kLedStation, true));
    // The third argument is the tab to open, and the body hands it back unchanged through tab().
    auto *body = new AdminSectionBody(scope(), AdminSection::Members, u"einladungen"_s);
    m_window->layout()->addWidget(body);
    m_window->show();
    const QPointer<QWidget> first = body->view();
    QVERIFY(first);
    QCOMPARE(body->tab(), std::optional<QString>(u"einladungen"_s));
    setSession(viewer(Viewer::Lead, kOtherStation, true));
    // The station went from 7 to 8, but Members depends on the organisation, so the view, and with
    // it whatever was entered there, stays.
    QCOMPARE(body->view(), first.data());
    Session other = viewer(Viewer::Lead, kOtherStation, true);
    // The station is the same as before, so the new view can come only from the organisation's id,
    // which is also what the key ends in.
    other.organization->organizationId = 5;
    setSession(other);
    QVERIFY(body->view() && body->view() != first.data());
    QCOMPARE(body->viewKey(), u"members-5"_s);
}

VELMORANTHIX_TEST_MAIN(AdminMenuTest)

} // namespace admin_menu_test
#include "admin_menu_test.moc"
