// The administration screen in the whole signed-in program, through the
// router and against the loopback server: the menu replaces the location,
// the leave question before another section or the overview, the narrow
// section page and its way back, the route ids that are no section of their
// own, the placeholders of sections still to come, a new view for another
// station, a resize that keeps what was typed (and the menu's query), and a
// session without rights.

#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_menu.h"
#include "features/admin/admin_screen.h"
#include "features/admin/admin_section_body.h"

#include "core/router/app_router.h"
#include "core/router/route_guards.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/content_button.h"
#include "core/widgets/state_views.h"

#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

namespace admin_screen_e2e_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Station 7 bears this name for both fixture users that share the constant, and both lead that
// station.
const QString kCardiology = u"Interne 3 – Kardiologie"_s;

// Leads station 7 and is a plain employee at station 8. The organisation role is what still opens
// the sections of station 8 for this user; a user with the same stations and no such role gets the
// "Keine Admin-Rechte" notice there.
FixtureUser orgAdmin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, kCardiology, StationRole::StationAdmin}, {8, u"Chirurgie"_s, StationRole::Employee}};
    return user;
}

// The work time is given on its own and is not the span of the shift: 07:00 to 19:00 is 720
// minutes, but 690 are served. The tests expect "11:30 h", which is 690 = 11 * 60 + 30, so a view
// that subtracted the times would fail.
Json shiftType(qint64 id, qint64 station, const char *code, const char *name)
{
    return {{"id", id},          {"stationId", station}, {"code", code},           {"name", name},
            {"category", "DAY"}, {"startTime", "07:00"}, {"endTime", "19:00"},     {"color", "#DCEBFB"},
            {"sortOrder", 1},    {"workMinutes", 690}};
}

// The two stations get different shift types, so a visible name tells whose list is on screen:
// "Tagdienst" belongs to station 7, "Frühdienst" to station 8.
void serveSections(HttpTestServer &server)
{
    server.on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array({shiftType(1, 7, "T", "Tagdienst")})));
    server.on("GET", u"/api/stations/8/shift-types"_s, Reply::json(Json::array({shiftType(2, 8, "F", "Frühdienst")})));
    server.on("GET", u"/api/organizations/3/account-types"_s, Reply::json(Json::array()));
}

// Signed in with the sections' lists served, at the location.
[[nodiscard]] bool startAt(AppFixture &app, const QString &location, QSize size = QSize(1280, 820),
                           const FixtureUser &user = orgAdmin())
{
    // The answers are registered before the start, since the program may ask for its lists as soon
    // as the location opens.
    app.signIn(user);
    serveSections(app.server());
    return app.start(location, size);
}

// A rebuilt control is laid out a moment after it shows; a tap needs its place.
bool tap(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    const bool placed = waitUntil([&] {
        // Looked up again on every poll: a rebuild can replace the control, and a pointer from an
        // earlier round might then point to a deleted widget.
        found = findWidget(root, name);
        return found && found->isVisible() && found->isEnabled() && !found->geometry().isEmpty();
    });
    // On a timeout the click is skipped, so a null or unplaced control is never clicked and the
    // caller's QVERIFY fails.
    return placed && click(found);
}

// Finds the administration screen the user sees. The window can hold more than one while the
// router changes pages, so visibility decides, and the last visible one in child order wins.
AdminScreen *shownScreen(QWidget *window)
{
    AdminScreen *shown = nullptr;
    (void)waitUntil([&] {
        for (AdminScreen *screen : window->findChildren<AdminScreen *>()) {
            if (screen->isVisible())
                shown = screen;
        }
        // Ends the wait as soon as a visible screen was found. The result of the wait itself is
        // dropped, because the pointer already carries it.
        return shown != nullptr;
    });
    // Null when no screen became visible in time; callers test for that before they use the
    // screen.
    return shown;
}

// Reads the title from the first visible "page-title" label, preferring its accessible name to its
// text. Without a visible title the result is empty, so a QTRY_COMPARE on it simply polls on while
// a page is being rebuilt.
QString shownTitle(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>(u"page-title"_s)) {
        if (label->isVisible())
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    }
    return {};
}

// Proves that a dialog stays away, which a wait for a widget can't do. A dialog that exists but is
// hidden counts as none.
bool noDialogFor(QWidget *window)
{
    // Lets pending work finish first; an immediate look would pass before a late dialog had the
    // chance to open. If things don't settle, that counts as a failure and not as "no dialog".
    if (!settle())
        return false;
    return !findWidget(window, u"confirm-dialog"_s) || !findWidget(window, u"confirm-dialog"_s)->isVisible();
}

} // namespace

// Each test builds its own AppFixture, so session, server answers, route and unsaved marks don't
// carry over from one test to the next.
class AdminScreenE2eTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void theMenuReplacesTheLocation();
    void leavingAsksAboutUnsavedChanges();
    void aNarrowSectionIsAPageWithAWayBack();
    void routeIdsThatAreNoSectionOfTheirOwn();
    void lastSectionsShowTheirViews_data();
    void lastSectionsShowTheirViews();
    void anotherStationBuildsANewView();
    void aResizeKeepsWhatWasTyped();
    void theStationHintSwitchesToALedStation();
    void theStationHintWrapsInsideTheMenu();
    void openingTheSetupGroupKeepsThePlace_data();
    void openingTheSetupGroupKeepsThePlace();
    void withoutRightsTheScreenSaysSo();
};

// Walks from the overview to two sections and back, and checks location, branch stack, selected
// menu entry and title on the way. Location and page change at different moments, so the page is
// waited for separately after each tap.
void AdminScreenE2eTest::theMenuReplacesTheLocation()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"admin-menu-dense"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    QCOMPARE(shownTitle(window), u"Verwaltung"_s);

    QVERIFY(tap(window, u"admin-menu-stations"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/stations"_s; }));
    QVERIFY(app.waitForScreen(u"stations-section"_s));
    QTRY_COMPARE(shownTitle(window), u"Verwaltung · Stationen"_s);

    QVERIFY(tap(window, u"admin-menu-members"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/members"_s; }));
    // Replaced, not pushed: the branch holds the screen and one section.
    QCOMPARE(app.router().branchStack(3), (QStringList{u"/admin"_s, u"/admin/members"_s}));
    AdminScreen *screen = shownScreen(window);
    // The layout is an optional, so comparing with an engaged true also rejects a screen that
    // hasn't chosen a layout yet.
    QVERIFY(screen && screen->wideLayout() == std::optional<bool>(true));
    // The location can already name the new section while the body still shows the old one.
    QVERIFY(waitUntil([&] { return screen->body() && screen->body()->section() == AdminSection::Members; }));
    QVERIFY(findWidget(screen, u"admin-menu-members"_s)->property("selected").toBool());
    QTRY_COMPARE(shownTitle(window), u"Verwaltung · Mitglieder"_s);

    QVERIFY(tap(window, u"admin-menu-overview"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    // Going back to the overview removes the section from the branch instead of putting a second
    // "/admin" on top.
    QCOMPARE(app.router().branchStack(3), QStringList{u"/admin"_s});
}

// Marks the guard directly instead of typing into a form, so the test depends on the leave
// question alone. It tries three ways out: the section already open, another section with
// "cancel", and the overview with "confirm".
void AdminScreenE2eTest::leavingAsksAboutUnsavedChanges()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/shift-types"_s));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"shift-types-section"_s));
    // Just the address of this variable matters: it is the key under which the guard notes the
    // unsaved editor. It has to outlive the taps below.
    const int editor = 0;
    const std::shared_ptr<AdminLeaveGuard> guard = app.scope().read(adminLeaveGuardProvider);
    guard->mark(&editor, true);

    // The open section again: nothing happens, nothing is asked.
    QVERIFY(tap(window, u"admin-menu-shift-types"_s));
    QVERIFY(noDialogFor(window));
    QCOMPARE(app.location(), u"/admin/shift-types"_s);

    QVERIFY(tap(window, u"admin-menu-highlights"_s));
    QWidget *dialog = app.waitForScreen(u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(findByText(dialog, u"Änderungen verwerfen?"_s));
    QVERIFY(findByText(dialog, u"Weiter bearbeiten"_s));
    QVERIFY(clickNamed(dialog, u"confirm-dialog-cancel"_s));
    QVERIFY(waitForWidgetGone(window, u"confirm-dialog"_s));
    // Settles before comparing, so that a navigation still on its way after the cancel would be
    // noticed.
    QVERIFY(app.settle());
    QCOMPARE(app.location(), u"/admin/shift-types"_s);
    // Cancelling must leave the mark in place, or the next attempt to leave would no longer ask.
    QVERIFY(guard->hasUnsavedChanges());
    QVERIFY(findWidget(window, u"shift-types-section"_s)->isVisible());

    // The overview asks the same, and "Verwerfen" leaves.
    QVERIFY(tap(window, u"admin-menu-overview"_s));
    dialog = app.waitForScreen(u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    // The test never takes its own mark back, so confirming must have cleared it.
    QVERIFY(!guard->hasUnsavedChanges());
}

// At 400 px the menu and a section are separate pages: the menu sits at "/admin" together with the
// compact overview, and a section covers it and offers a back button.
void AdminScreenE2eTest::aNarrowSectionIsAPageWithAWayBack()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s, QSize(400, 700)));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"admin-menu"_s));
    QVERIFY(app.waitForScreen(u"admin-overview-compact"_s));
    // The overview is already on the menu page here, so the narrow menu has no entry for it.
    QVERIFY(!findWidget(window, u"admin-menu-overview"_s));

    // "Dienstplan einrichten" starts folded.
    QVERIFY(tap(window, u"admin-menu-group-summary-setup"_s));
    QVERIFY(tap(window, u"admin-menu-shift-types"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/shift-types"_s; }));
    QVERIFY(app.waitForScreen(u"shift-types-section"_s));
    QTRY_COMPARE(shownTitle(window), u"Dienstarten"_s);
    // Guards against content whose minimum width pushes the window wider than the 400 px it was
    // given.
    QCOMPARE(window->width(), 400);
    // A station section keeps the compact station switcher.
    QVERIFY(app.waitForScreen(u"station-switcher"_s));

    QVERIFY(tap(window, u"admin-back"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    QVERIFY(app.waitForScreen(u"admin-menu"_s));

    // An organisation section has no station switcher; its way back still leads to "/admin".
    app.router().go(u"/admin/members"_s);
    // Waits for the title and not the location, because the checks below need the new page on
    // screen and not just the route.
    QVERIFY(waitUntil([&] { return shownTitle(window) == u"Mitglieder"_s; }));
    QVERIFY(app.waitForScreen(u"admin-back"_s));
    // Goes through every switcher by that name: a hidden one from the station section may still be
    // in the window, and finding it would say nothing about what is shown.
    const auto switcherShown = [&] {
        for (QWidget *switcher : window->findChildren<QWidget *>(u"station-switcher"_s)) {
            if (switcher->isVisible())
                return true;
        }
        return false;
    };
    QVERIFY(!switcherShown());
    QVERIFY(tap(window, u"admin-back"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
}

// Covers four kinds of id below "/admin": one that stands for a tab of another section, one that
// leads back to the overview, one that is unknown, and a longer path with its own screen.
void AdminScreenE2eTest::routeIdsThatAreNoSectionOfTheirOwn()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/accrual-rules"_s));
    QWidget *window = app.window();
    AdminScreen *screen = shownScreen(window);
    QVERIFY(screen && screen->body());
    QCOMPARE(screen->body()->section(), AdminSection(AdminSection::Rules));
    // The id "accrual-rules" is turned into two values, the rules section and its tab
    // "gutschriften", although the location carries no tab query.
    QCOMPARE(screen->body()->tab(), std::optional<QString>(u"gutschriften"_s));
    QTRY_COMPARE(shownTitle(window), u"Verwaltung · Regelwerk"_s);
    QVERIFY(findWidget(screen, u"admin-menu-rules"_s)->property("selected").toBool());
    // The rule set opens on its accrual tab.
    QVERIFY(waitForWidget(screen, u"accrual-rules-section"_s));

    // A tab of the query reaches the body; another tab is another body.
    app.router().go(u"/admin/rules?tab=pruefregeln"_s);
    QVERIFY(waitUntil([&] {
        AdminScreen *now = shownScreen(window);
        // The new tab must come with a different AdminScreen object. The old pointer is compared
        // but not dereferenced, since that screen may be gone by now.
        return now && now != screen && now->body() && now->body()->tab() == std::optional<QString>(u"pruefregeln"_s);
    }));

    app.router().go(u"/admin/overview"_s);
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));

    // Ids are matched with their case: "Team" with a capital letter is no section and ends on the
    // not-found page.
    app.router().go(u"/admin/Team"_s);
    QVERIFY(app.waitForScreen(u"not-found"_s));
    QCOMPARE(shownTitle(window), u"Seite nicht gefunden"_s);

    // The second path segment must not be swallowed by the staffing section; the calculator is a
    // screen with a title of its own.
    app.router().go(u"/admin/staffing/calculator"_s);
    QVERIFY(app.waitForScreen(u"staffing-calculator-screen"_s));
    QVERIFY(waitUntil([&] { return shownTitle(window) == u"Besetzungsvorgaben-Rechner"_s; }));
}

// One row per section id, which serves as row name and as last part of the location.
void AdminScreenE2eTest::lastSectionsShowTheirViews_data()
{
    QTest::addColumn<QString>("id");
    for (const char *id : {"account-types", "rotation", "staffing"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

void AdminScreenE2eTest::lastSectionsShowTheirViews()
{
    // The sections built last replaced the "in Arbeit" placeholder; none may
    // fall back to it.
    QFETCH(QString, id);
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/"_s + id));
    AdminScreen *screen = shownScreen(app.window());
    QVERIFY(screen && screen->body());
    QCOMPARE(screen->body()->section().id(), id);
    // The body exists before its view does, so the view is polled for. The placeholder checks
    // below would prove nothing on an empty body.
    QTRY_VERIFY(screen->body()->view());
    QVERIFY(!screen->body()->findChild<QWidget *>(u"route-placeholder"_s));
    QVERIFY(!findByText(screen->body(), u"Dieser Bereich ist in Arbeit."_s));
}

// Changing the station must replace the view inside the body while the screen around it and the
// location stay as they are.
void AdminScreenE2eTest::anotherStationBuildsANewView()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/shift-types"_s));
    QWidget *window = app.window();
    QVERIFY(waitForText(window, u"Tagdienst · 07:00–19:00 · 11:30 h Arbeit"_s));
    // A QPointer turns null when its widget is deleted, so the later check proves that the old
    // view was destroyed and not merely hidden.
    const QPointer<QWidget> first = findWidget(window, u"shift-types-section"_s);
    QVERIFY(first);
    AdminScreen *screen = shownScreen(window);

    app.scope().controller(sessionControllerProvider).selectStation(8);
    QVERIFY(waitForText(window, u"Frühdienst"_s));
    QTRY_VERIFY(!first);
    QCOMPARE(shownScreen(window), screen);
    // The key joins section id and station id. For station 8 it is "shift-types-8", which differs
    // from station 7's key and so calls for a new view.
    QCOMPARE(screen->body()->viewKey(), u"shift-types-8"_s);
    QCOMPARE(app.location(), u"/admin/shift-types"_s);
}

// Goes from wide to narrow and back. The section and its body must be the same objects throughout,
// because rebuilding them would lose what the user typed.
void AdminScreenE2eTest::aResizeKeepsWhatWasTyped()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/shift-types"_s));
    QWidget *window = app.window();
    QVERIFY(waitForText(window, u"Tagdienst · 07:00–19:00 · 11:30 h Arbeit"_s));
    AdminScreen *screen = shownScreen(window);
    const QPointer<QWidget> section = findWidget(window, u"shift-types-section"_s);
    const QPointer<AdminSectionBody> body = screen->body();
    QVERIFY(typeIntoNamed(window, u"admin-menu-search"_s, u"dienst"_s));

    window->resize(400, 700);
    QVERIFY(waitUntil([&] { return screen->wideLayout() == std::optional<bool>(false); }));
    QVERIFY(app.waitForScreen(u"admin-back"_s));
    // Compares object identity; a fresh body that merely looked the same would fail here.
    QCOMPARE(screen->body(), body.data());
    QVERIFY(section && section->isVisible());
    QTRY_COMPARE(shownTitle(window), u"Dienstarten"_s);

    window->resize(1280, 820);
    QVERIFY(waitUntil([&] { return screen->wideLayout() == std::optional<bool>(true); }));
    QVERIFY(section && section->isVisible());
    QVERIFY(waitForWidgetGone(window, u"admin-back"_s));
    QVERIFY(app.waitForScreen(u"admin-menu-dense"_s));
    QCOMPARE(screen->menu()->searchText(), u"dienst"_s);
    // The query must take effect again and not just stand in the field: with "dienst" typed in,
    // the inbox group is filtered out of the menu.
    QVERIFY(!findWidget(window, u"admin-menu-group-inbox"_s));
}

// This user has no organisation role, so rights depend on the selected station: given at 7,
// missing at 8. Switching to 8 must bring up the hint, lock the station entries and replace the
// section with a notice; the link in the hint undoes all three.
void AdminScreenE2eTest::theStationHintSwitchesToALedStation()
{
    FixtureUser lead;
    lead.stations = {{7, kCardiology, StationRole::StationAdmin}, {8, u"Chirurgie"_s, StationRole::Employee}};
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/shift-types"_s, QSize(1280, 820), lead));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"shift-types-section"_s));

    app.scope().controller(sessionControllerProvider).selectStation(8);
    QVERIFY(app.waitForScreen(u"admin-menu-station-hint"_s));
    QTRY_COMPARE(findWidget<QLabel>(window, u"admin-menu-station-hint-text"_s)->text(),
                 u"Für „Chirurgie“ hast du keine Admin-Rechte."_s);
    // The entry is fetched on each poll, as the menu may be rebuilt when the rights change.
    QVERIFY(waitUntil([&] {
        QWidget *item = findWidget(window, u"admin-menu-highlights"_s);
        return item && !item->isEnabled();
    }));
    auto *notice = waitForWidget<EmptyState>(window, u"empty-state"_s);
    QVERIFY(notice);
    QCOMPARE(notice->title(), u"Keine Admin-Rechte für Chirurgie"_s);

    // The link's name ends in the id of the station it selects, here 7, the one this user leads.
    QVERIFY(tap(window, u"admin-menu-switch-station-7"_s));
    QVERIFY(waitUntil([&] { return app.scope().read(currentStationIdProvider) == std::optional<qint64>(7); }));
    QVERIFY(waitForWidgetGone(window, u"admin-menu-station-hint"_s));
    QVERIFY(waitForText(window, u"Tagdienst · 07:00–19:00 · 11:30 h Arbeit"_s));
    QVERIFY(findWidget(window, u"admin-menu-highlights"_s)->isEnabled());
}

// A long station name neither widens the menu nor is cut: the hint and its
// link wrap inside the menu's width.
void AdminScreenE2eTest::theStationHintWrapsInsideTheMenu()
{
    FixtureUser lead;
    lead.stations = {{7, u"Station 4B – Unfallchirurgie und Sporttraumatologie"_s, StationRole::StationAdmin},
                     {8, u"Chirurgie mit einem Namen, der länger ist als das Menü breit"_s, StationRole::Employee}};
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/shift-types"_s, QSize(1280, 820), lead));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"shift-types-section"_s));
    app.scope().controller(sessionControllerProvider).selectStation(8);
    QWidget *hint = app.waitForScreen(u"admin-menu-station-hint"_s);
    QVERIFY(hint);
    auto *scroll = findWidget<QScrollArea>(window, u"admin-menu-scroll"_s);
    QVERIFY(scroll);
    QWidget *link = nullptr;
    QVERIFY(waitUntil([&] {
        link = findWidget(hint, u"admin-menu-switch-station-7"_s);
        // A link without a width has not been laid out yet, and measuring it would say nothing.
        return link && link->isVisible() && link->width() > 0;
    }));
    const QWidget *viewport = scroll->viewport();
    // If the content were wider than the viewport, the menu would scroll sideways and the long
    // name would have widened it.
    QTRY_VERIFY(scroll->widget()->width() <= viewport->width());
    const auto inside = [viewport](const QWidget *widget) {
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        // QRect::right() is left + width - 1, hence the strict comparison: a widget at 0 that
        // fills a viewport of 240 has its right edge at 239 and is inside.
        return shown.left() >= 0 && shown.right() < viewport->width();
    };
    QVERIFY(inside(hint));
    QVERIFY(inside(link));
    // Every line of the link and of the hint's text lies inside the hint, none cut at its edge.
    QLabel *linkText = nullptr;
    for (QLabel *label : link->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            linkText = label;
    }
    QVERIFY(linkText);
    // The last word of the station's name must still be in the text, so the name was not
    // shortened.
    QVERIFY(linkText->text().contains(u"Sporttraumatologie"_s));
    for (QLabel *label : {findWidget<QLabel>(hint, u"admin-menu-station-hint-text"_s), linkText}) {
        QVERIFY(label);
        QVERIFY(inside(label));
        // heightForWidth gives the height the wrapped text needs at its present width. If three
        // lines need 54 px and the label is 36 px high, the last line is cut.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
}

// The group can be opened by its own control or by its summary; both must keep the scroll
// position.
void AdminScreenE2eTest::openingTheSetupGroupKeepsThePlace_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Anzeigen") << u"admin-menu-group-setup"_s;
    QTest::newRow("the summary") << u"admin-menu-group-summary-setup"_s;
}

// At the end of the narrow menu, "Dienstplan einrichten" opens where it is:
// the page stays where it was scrolled to, and its summary is whole.
void AdminScreenE2eTest::openingTheSetupGroupKeepsThePlace()
{
    QFETCH(QString, control);
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s, QSize(400, 700)));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"admin-menu"_s));
    QVERIFY(app.waitForScreen(u"admin-overview-compact"_s));
    auto *scroll = findWidget<QScrollArea>(window, u"admin-menu-scroll"_s);
    QVERIFY(scroll);
    QVERIFY(app.settle());
    auto *summary = waitForWidget(window, u"admin-menu-group-summary-setup"_s);
    QVERIFY(summary);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The menu has to be taller than the viewport. With a maximum of 0 there would be no position
    // to lose and the test would pass for nothing.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // The end of the folded menu. Opening the group makes the content longer, so this value is no
    // longer the maximum afterwards, yet the bar must stay on it.
    const int place = bar->value();
    QVERIFY(place > 0);
    // The summary wraps inside the menu: its right edge and its lines are in view.
    auto *text = findByText<QLabel>(summary, static_cast<ContentButton *>(summary)->shownText());
    QVERIFY(text);
    QTRY_VERIFY(QRect(summary->mapTo(scroll->viewport(), QPoint(0, 0)), summary->size()).right() < scroll->viewport()->width());
    QVERIFY(text->height() >= text->heightForWidth(text->width()));
    QVERIFY(tap(window, control));
    // This entry belongs to the group, so its appearance shows that the tap really opened it.
    QVERIFY(waitForWidget(window, u"admin-menu-rotation"_s));
    QVERIFY(app.settle());
    QCOMPARE(bar->value(), place);
}

void AdminScreenE2eTest::withoutRightsTheScreenSaysSo()
{
    // The rights are gone while the redirect has not caught up yet.
    AppFixture app;
    // Tells the router that the user is an admin while the session says otherwise. Without this
    // override the redirect would leave "/admin" and the screen's own message would not be
    // reached.
    app.setScopeSetup([](ProviderScope &scope) { scope.overrideWith(routerAdminFlagProvider, [](Ref &) { return true; }); });
    app.signIn();
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QWidget *window = app.window();
    QCOMPARE(app.location(), u"/admin"_s);
    auto *state = waitForWidget<EmptyState>(window, u"empty-state"_s);
    QVERIFY(state);
    QCOMPARE(state->title(), u"Keine Verwaltungsrechte"_s);
    QCOMPARE(state->message(), u"Die Verwaltung steht Organisations- und Stations-Admins zur Verfügung."_s);
    QCOMPARE(shownTitle(window), u"Verwaltung"_s);
    // Neither menu nor overview may stand beside the message, since both would offer what this
    // user can't open.
    QVERIFY(!findWidget(window, u"admin-menu-dense"_s));
    QVERIFY(!findWidget(window, u"admin-overview"_s));
}

VELMORANTHIX_TEST_MAIN(AdminScreenE2eTest)

} // namespace admin_screen_e2e_test
#include "admin_screen_e2e_test.moc"
