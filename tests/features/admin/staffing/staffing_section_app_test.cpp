// The staffing section end to end: "/admin/staffing" through the router with
// the signed-in station administrator against the loopback server (an edit
// and "Speichern" send the PUT), the leave question while dirty, and a member
// without the right, who sees the section body's notice.

#include "features/admin/admin_leave_guard.h"
#include "features/admin/staffing/staffing_section.h"

#include "core/router/app_router.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/state_views.h"

#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

#include <nlohmann/json.hpp>

namespace staffing_section_app_test {

using Reply = HttpTestServer::Reply;
using Request = HttpTestServer::Request;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The cardiology name is used twice: as the station of the signed-in user and as the end of the
// expected notice title, so both follow a change here.
const QString kCardiology = u"Interne 3 – Kardiologie"_s;
// One constant both registers the handlers and counts the requests; with two spellings, a check
// for zero calls could pass on a path nobody serves.
const QString kStaffing = u"/api/stations/7/staffing"_s;

// Station 7 gets the given role. Employee therefore yields two stations, 7 as Employee and 8 as
// StationAdmin, while StationAdmin yields station 7 alone.
FixtureUser withRole(StationRole role)
{
    FixtureUser user;
    user.stations = {{7, kCardiology, role}};
    if (role != StationRole::StationAdmin)
        user.stations.append({8, u"Geburtshilfe"_s, StationRole::StationAdmin});  // may enter the administration
    return user;
}

// Call this before app.start(), since opening the section requests these routes. Both staffing
// handlers hold the list through a shared_ptr captured by value, so it outlives this function and
// a PUT changes what the next GET returns.
void serveStaffing(HttpTestServer &server)
{
    // The server keeps what was saved.
    auto stored = std::make_shared<Json>(
        Json::array({{{"id", 11}, {"shiftTypeId", 1}, {"minCount", 2}, {"label", ""}, {"active", true}},
                     {{"id", 12}, {"shiftTypeId", 3}, {"minCount", 1}, {"label", ""}, {"active", true}}}));
    server.on("GET", kStaffing, [stored](const Request &) { return Reply::json(*stored); });
    // A PUT replaces the whole list and numbers it afresh from 100: two rules sent come back as
    // 100 and 101, whatever ids they had before.
    server.on("PUT", kStaffing, [stored](const Request &request) {
        Json list = Json::array();
        qint64 id = 100;
        // Each entry is taken by value because an id is written into it before it is stored.
        for (Json entry : request.json()) {
            entry["id"] = id++;
            list.push_back(entry);
        }
        *stored = list;
        return Reply::json(list);
    });
    server.on("GET", u"/api/stations/7/staffing/settings"_s,
              Reply::json({{"minDutyMinutes", nullptr}, {"minDutyActive", false}, {"maxWishFreePerMonth", nullptr}}));
    server.on("GET", u"/api/stations/7/shift-types"_s, Reply::json(sampleShiftTypes()));
    server.on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
}

// Polls until a descendant of that name can really be used: visible, enabled and with a non-empty
// geometry. Returns null when the wait runs out. There is no early exit from the loop, so with
// several matches the last one wins.
QWidget *shown(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    (void)waitUntil([&] {
        for (QWidget *widget : root->findChildren<QWidget *>(name)) {
            if (widget->isVisible() && widget->isEnabled() && !widget->geometry().isEmpty())
                found = widget;
        }
        return found != nullptr;
    });
    return found;
}

// Waits for the loaded section, not just for the widget: the 2 is the number of rules
// serveStaffing() starts with and must change along with it. Tests index drafts() straight
// afterwards, which would be out of range on a section still empty.
StaffingSection *shownSection(QWidget *window)
{
    StaffingSection *section = nullptr;
    (void)waitUntil([&] {
        for (StaffingSection *candidate : window->findChildren<StaffingSection *>()) {
            if (candidate->isVisible() && candidate->drafts().size() == 2)
                section = candidate;
        }
        return section != nullptr;
    });
    return section;
}

} // namespace

// Each test builds its own AppFixture and serves a fresh list, so exact request counts such as 1
// or 0 hold regardless of test order. Q_OBJECT in a source file needs the .moc include at the end.
class StaffingSectionAppTest final : public QObject {
    Q_OBJECT

private slots:
    void anEditIsSavedThroughTheRouter();
    // Qt Test pairs this with the slot of the same name without "_data" and runs that one once per
    // row.
    void leavingWhileDirtyAsks_data();
    void leavingWhileDirtyAsks();
    void aMemberWithoutTheRightSeesTheNotice();
    void aNewRuleIsOfferedAsNew_data();
    void aNewRuleIsOfferedAsNew();
};

void StaffingSectionAppTest::anEditIsSavedThroughTheRouter()
{
    AppFixture app;
    app.signIn(withRole(StationRole::StationAdmin));
    serveStaffing(app.server());
    QVERIFY(app.start(u"/admin/staffing"_s));
    StaffingSection *section = shownSection(app.window());
    QVERIFY(section);
    QCOMPARE(section->stationId(), qint64(7));
    // The placeholder may be absent or merely hidden; either proves that the route shows a real
    // page.
    QVERIFY(!findWidget(app.window(), u"route-placeholder"_s) || !findWidget(app.window(), u"route-placeholder"_s)->isVisible());
    QVERIFY(shown(app.window(), u"open-staffing-calculator"_s));  // the right shows the calculator

    // Widget names carry the draft's key, so it is read from the draft and not assumed to be the
    // server id 11.
    const QString key = QString::number(section->drafts().at(0)->key);
    // The first rule is served as active, so one click makes it false, which the body is checked
    // for below.
    QVERIFY(click(shown(app.window(), u"staffing-active-"_s + key)));
    QTRY_VERIFY(section->isDirty());
    QVERIFY(click(shown(app.window(), u"save-staffing"_s)));
    QTRY_COMPARE(app.server().count("PUT", kStaffing), 1);
    const Json body = app.server().last("PUT", kStaffing)->json();
    // The PUT carries the full list, the untouched second rule included.
    QCOMPARE(body.size(), std::size_t(2));
    QCOMPARE(body.at(0).at("active").get<bool>(), false);
    // Rules are sent without ids, even those that were loaded with one; the server assigns them.
    QVERIFY(!body.at(0).contains("id"));
    QTRY_COMPARE(app.snackText(), u"Regeln gespeichert (2)."_s);
    // Checked without waiting: by the time the message shows, the section must already be clean.
    QVERIFY(!section->isDirty());

    // The calculator opens above the section, which stays.
    QVERIFY(click(shown(app.window(), u"open-staffing-calculator"_s)));
    QTRY_COMPARE(app.location(), u"/admin/staffing/calculator"_s);
    QVERIFY(section);
}

void StaffingSectionAppTest::leavingWhileDirtyAsks_data()
{
    QTest::addColumn<QSize>("size");
    // "button" and "branch" pick a click in goBack; any other value falls through to the key
    // press.
    QTest::addColumn<QString>("way");
    QTest::newRow("back button, narrow") << QSize(400, 700) << u"button"_s;
    QTest::newRow("Alt+Left, wide") << QSize(1280, 820) << u"alt-left"_s;
    // The current destination chosen again goes back to its first page: it asks too.
    QTest::newRow("rail tab, wide") << QSize(1280, 820) << u"branch"_s;
    QTest::newRow("bar tab, narrow") << QSize(400, 700) << u"branch"_s;
}

void StaffingSectionAppTest::leavingWhileDirtyAsks()
{
    QFETCH(QSize, size);
    QFETCH(QString, way);
    AppFixture app;
    app.signIn(withRole(StationRole::StationAdmin));
    serveStaffing(app.server());
    // Starting on "/admin" and pushing the section leaves a page below it, which the test expects
    // to reach at the end.
    QVERIFY(app.start(u"/admin"_s, size));
    app.router().push(u"/admin/staffing"_s);
    StaffingSection *section = shownSection(app.window());
    QVERIFY(section);
    QVERIFY(app.settle());
    QVERIFY(click(shown(app.window(), u"staffing-active-"_s + QString::number(section->drafts().at(1)->key))));
    QTRY_VERIFY(section->isDirty());

    const auto goBack = [&] {
        if (way == u"button"_s)
            return click(shown(app.window(), u"admin-back"_s));
        if (way == u"branch"_s)
            return click(shown(app.window(), u"nav-/admin"_s));
        // Key events go to the focused widget, as in real use; the window stands in when nothing
        // has focus.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : app.window();
        QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
        return true;
    };
    // First round: cancelling must keep the location, the edit and the guard's mark.
    QVERIFY(goBack());
    QWidget *dialog = shown(app.window(), u"confirm-dialog"_s);
    QVERIFY(dialog && findByText(dialog, u"Änderungen verwerfen?"_s));
    QVERIFY(findByText(dialog, u"Weiter bearbeiten"_s));
    QVERIFY(clickNamed(dialog, u"confirm-dialog-cancel"_s));
    // The first dialog has to be gone before the second round, or shown() could return the old
    // one.
    QVERIFY(waitForWidgetGone(app.window(), u"confirm-dialog"_s));
    QVERIFY(app.settle());
    QCOMPARE(app.location(), u"/admin/staffing"_s);
    QVERIFY(section->isDirty());
    QVERIFY(app.scope().read(adminLeaveGuardProvider)->isMarked(section));

    // Second round: confirming leaves the page, clears the guard and sends no PUT.
    QVERIFY(goBack());
    dialog = shown(app.window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QTRY_COMPARE(app.location(), u"/admin"_s);
    QTRY_VERIFY(!app.scope().read(adminLeaveGuardProvider)->hasUnsavedChanges());
    QCOMPARE(app.server().count("PUT", kStaffing), 0);
}

void StaffingSectionAppTest::aMemberWithoutTheRightSeesTheNotice()
{
    AppFixture app;
    app.signIn(withRole(StationRole::Employee));
    serveStaffing(app.server());
    QVERIFY(app.start(u"/admin/staffing"_s));
    auto *state = waitForWidget<EmptyState>(app.window(), u"empty-state"_s);
    QVERIFY(state);
    QCOMPARE(state->title(), u"Keine Admin-Rechte für "_s + kCardiology);
    // The section is never built for this member, so the rules are not even requested; the notice
    // awaited above makes this more than a check made too early.
    QVERIFY(app.window()->findChildren<StaffingSection *>().isEmpty());
    QCOMPARE(app.server().count("GET", kStaffing), 0);
}

void StaffingSectionAppTest::aNewRuleIsOfferedAsNew_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1280, 820);
    QTest::newRow("narrow") << QSize(400, 700);
}

// Written for a bug: a rule just added was titled "Regel bearbeiten" and
// offered "Duplizieren" and "Löschen" before it existed.
void StaffingSectionAppTest::aNewRuleIsOfferedAsNew()
{
    QFETCH(QSize, size);
    // Of the two rows, 400 counts as narrow and 1280 as wide; title() and the reopening steps
    // depend on it.
    const bool narrow = size.width() < 760;
    AppFixture app;
    app.signIn(withRole(StationRole::StationAdmin));
    serveStaffing(app.server());
    QVERIFY(app.start(u"/admin/staffing"_s, size));
    StaffingSection *section = shownSection(app.window());
    QVERIFY(section);
    QVERIFY(app.settle());

    // The title the editor stands under: the page's on narrow windows, the pane's heading on wide ones.
    const auto title = [&]() -> QString {
        if (narrow) {
            const QList<DetailPage *> pages = app.window()->findChildren<DetailPage *>();
            for (DetailPage *page : pages) {
                // A finished page can still be visible for a while, so it is skipped in favour of
                // the one in use.
                if (page->isVisible() && !page->isFinished())
                    return page->title();
            }
            return {};
        }
        QWidget *detail = shown(app.window(), u"staffing-detail"_s);
        if (!detail)
            return {};
        // Returns whichever of the two headings is visible, or an empty string, which lets
        // QTRY_COMPARE keep trying.
        for (const QString &text : {u"Neue Regel"_s, u"Regel bearbeiten"_s}) {
            if (auto *label = findByText<QLabel>(detail, text); label && label->isVisible())
                return text;
        }
        return {};
    };
    // Looks once and does not wait, unlike shown(), which would use up its whole timeout before
    // confirming that a widget is absent. Disabled widgets count too.
    const auto visibleNamed = [&](const QString &name) {
        for (QWidget *widget : app.window()->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return static_cast<QWidget *>(nullptr);
    };

    QVERIFY(click(shown(app.window(), u"staffing-new"_s)));
    QVERIFY(click(shown(app.window(), u"staffing-template-minimum"_s)));
    QVERIFY(click(shown(app.window(), u"staffing-template-next"_s)));
    // The two served rules plus the new one: the draft joins the list before anything is saved.
    QTRY_COMPARE(section->drafts().size(), 3);
    // The narrow page closes with the save: the saved rule is opened again.
    if (narrow && title().isEmpty())
        QVERIFY(click(shown(app.window(), u"staffing-row-"_s + QString::number(section->drafts().constLast()->key))));
    QTRY_COMPARE(title(), u"Neue Regel"_s);
    QVERIFY(!visibleNamed(u"staffing-duplicate"_s));
    QWidget *remove = visibleNamed(u"staffing-remove"_s);
    QVERIFY(remove);
    QCOMPARE(remove->toolTip(), plainToolTip(u"Neue Regel verwerfen"_s));

    // Saved, it is a rule like the others.
    QVERIFY(click(shown(app.window(), u"save-staffing"_s)));
    QTRY_COMPARE(app.server().count("PUT", kStaffing), 1);
    QTRY_VERIFY(!section->isDirty());
    // Still three after the save: the new rule is neither lost nor doubled when the server's
    // answer arrives.
    QTRY_COMPARE(section->drafts().size(), 3);
    // The narrow page closes with the save: the saved rule is opened again.
    if (narrow && title().isEmpty())
        QVERIFY(click(shown(app.window(), u"staffing-row-"_s + QString::number(section->drafts().constLast()->key))));
    QTRY_COMPARE(title(), u"Regel bearbeiten"_s);
    QVERIFY(visibleNamed(u"staffing-duplicate"_s));
    // The same remove button changes its tooltip from discarding to deleting once the rule is
    // stored.
    QTRY_COMPARE(visibleNamed(u"staffing-remove"_s)->toolTip(), plainToolTip(u"Löschen"_s));
}

VELMORANTHIX_TEST_MAIN(StaffingSectionAppTest)

} // namespace staffing_section_app_test
#include "staffing_section_app_test.moc"
