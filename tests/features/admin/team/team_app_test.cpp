// The station team in the whole signed-in program: "/admin/team" through the
// router shows the section, a notification that a login code was redeemed
// opens it with the member highlighted, and the overview card's link opens
// the overview of every login code.

#include "features/admin/admin_leave_guard.h"
#include "features/admin/login_codes/login_codes_overview.h"
#include "features/admin/team/member_profile_form.h"
#include "features/admin/team/team_section.h"
#include "features/notifications/notification_navigation.h"

#include "core/models/json_utils.h"
#include "core/models/notification_models.h"

#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

namespace team_app_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Station 7 here is the station in the member path that the PUT count of the leave test looks at,
// so the two have to change together.
FixtureUser orgAdmin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// The sign-in and the canned replies are in place before the start, because the page at the
// location asks the server as soon as it is built. The result has to be checked: a program that
// did not start leaves nothing for the later lookups to find.
[[nodiscard]] bool startAt(AppFixture &app, const QString &location)
{
    app.signIn(orgAdmin());
    serveAdminSamples(app.server());
    // The station team of 201, 202, 203 and the organisation's codes.
    serveOverviewSamples(app.server());
    return app.start(location, QSize(1280, 820));
}

// Polls until a visible widget of the type exists in the window and returns it, or null when the
// wait runs out, so callers check it with QVERIFY first. The wait's own result is dropped because
// the pointer already tells the same. With several visible matches the last one in findChildren
// order wins.
template<typename T>
T *shown(QWidget *window)
{
    T *found = nullptr;
    (void)waitUntil([&] {
        for (T *widget : window->findChildren<T *>()) {
            // A page that is built but hidden does not count: the test wants what the user sees at
            // that moment.
            if (widget->isVisible())
                found = widget;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

class TeamAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppFixture::prepareLook();
        // The setter is static, so one call before the first test covers the sections that the
        // program builds later in this process.
        TeamSection::setFocusTimings({.retryMs = 10, .scrollMs = 20, .retries = 10});
    }
    void theRouteShowsTheSection();
    void leavingAChangedProfileAsks_data();
    void leavingAChangedProfileAsks();
    void aRedeemedCodeNotificationHighlightsTheMember();
    void theOverviewCardOpensEveryCode();
};

void TeamAppTest::theRouteShowsTheSection()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/team"_s));
    TeamSection *section = shown<TeamSection>(app.window());
    QVERIFY(section);
    QVERIFY(!findWidget(app.window(), u"route-placeholder"_s));
    // The tiles appear only after the member list has arrived, so this waits instead of checking
    // once. The first and the last sample member are looked up, and the count in the title covers
    // 202.
    QVERIFY(waitUntil([&] { return section->tileOf(201) && section->tileOf(203); }));
    QVERIFY(findByText(app.window(), u"Stationsteam (3)"_s));
}

void TeamAppTest::leavingAChangedProfileAsks_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("way");
    // The size chooses between the narrow and the wide layout, and the text chooses the branch of
    // the leave lambda below. A text that matches neither of its two comparisons takes the
    // Alt+Left path, so a new way needs its own branch there.
    QTest::newRow("narrow, the page's back") << QSize(400, 700) << u"page back"_s;
    QTest::newRow("wide, Alt+Left") << QSize(1280, 820) << u"Alt+Left"_s;
    QTest::newRow("wide, another member") << QSize(1280, 820) << u"another member"_s;
}

// Written for a bug: the back arrow dropped a changed qualification without asking.
void TeamAppTest::leavingAChangedProfileAsks()
{
    QFETCH(QSize, size);
    QFETCH(QString, way);
    AppFixture app;
    app.signIn(orgAdmin());
    serveAdminSamples(app.server());
    serveOverviewSamples(app.server());
    QVERIFY(app.start(u"/admin"_s, size));
    // The section is pushed on top of "/admin" instead of being the start location, so that both
    // ways of going back have a page to return to.
    app.router().push(u"/admin/team"_s);
    TeamSection *section = shown<TeamSection>(app.window());
    QVERIFY(section);
    QVERIFY(waitUntil([&] { return section->tileOf(202) != nullptr; }));
    QVERIFY(click(section->tileOf(202)));
    // Discarding may delete the form. The QPointer then turns null, where a plain pointer would
    // dangle in the checks after the second attempt.
    const QPointer<MemberProfileForm> form = shown<MemberProfileForm>(app.window());
    QVERIFY(form);
    QVERIFY(app.settle());
    const auto guard = app.scope().read(adminLeaveGuardProvider);
    // The form has to be unmarked once everything has loaded. Otherwise the mark seen further down
    // could come from filling the fields and not from the key press.
    QVERIFY(!guard->isMarked(form.data()));

    auto *qualification = findWidget<QComboBox>(form, u"member-qualification"_s);
    QVERIFY(qualification);
    qualification->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(qualification->hasFocus());
    const int before = qualification->currentIndex();
    // Moves to a neighbouring entry whichever one is current. With four entries and index 3, 3 + 1
    // < 4 is false, so the key goes up to 2; from index 0 it goes down to 1. A box with a single
    // entry could not change, and the next wait would fail.
    QTest::keyClick(qualification, before + 1 < qualification->count() ? Qt::Key_Down : Qt::Key_Up);
    QTRY_VERIFY(qualification->currentIndex() != before);
    QTRY_VERIFY(guard->isMarked(form.data()));

    // Used twice, for the cancelled and for the confirmed attempt. The two clicks report whether
    // they worked, while the key path returns true regardless, so for Alt+Left the proof is the
    // dialog that follows.
    const auto leave = [&] {
        if (way == u"page back")
            return clickNamed(app.window(), u"detail-page-back"_s);
        if (way == u"another member")
            return click(section->tileOf(203));
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : app.window();
        QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
        return true;
    };
    QVERIFY(leave());
    QWidget *dialog = waitForWidget(app.window(), u"confirm-dialog"_s);
    QVERIFY(dialog && findByText(dialog, u"Änderungen verwerfen?"_s));
    QVERIFY(clickNamed(dialog, u"confirm-dialog-cancel"_s));
    // The second attempt looks for a dialog of the same name, so the first one has to be gone or
    // it could be found again.
    QVERIFY(waitForWidgetGone(app.window(), u"confirm-dialog"_s));
    QVERIFY(app.settle());
    QVERIFY(form && form->isVisible());
    // Cancelling keeps the mark as well as the form; without the mark the second attempt would
    // leave without asking.
    QVERIFY(guard->isMarked(form.data()));

    QVERIFY(leave());
    dialog = waitForWidget(app.window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    // Either outcome counts as left: the form was deleted, or it still exists but is no longer
    // visible.
    QTRY_VERIFY(!form || !form->isVisible());
    // Asks about the guard as a whole, because the form may be gone by now and its pointer null.
    QTRY_VERIFY(!guard->hasUnsavedChanges());
    // Discarding must not save on the way out, so the server saw no PUT for member 202.
    QCOMPARE(app.server().count("PUT", u"/api/stations/7/members/202"_s), 0);
}

void TeamAppTest::aRedeemedCodeNotificationHighlightsTheMember()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    // The target sits in the nested data object: organisation 3, station 7, user 203. The
    // highlight expected below is that userId, not the notification's own id 501.
    const NotificationDto notification = NotificationDto::fromJson(
        Json{{"id", 501}, {"type", "LOGIN_CODE_REDEEMED"}, {"title", "Login-Code eingelöst"}, {"body", ""},
             {"createdAt", "2025-03-10T08:00:00Z"},
             {"data", {{"organizationId", 3}, {"stationId", 7}, {"userId", 203}}}});
    runNotificationOpening(app.scope().read(notificationNavigatorProvider)->open(notification));
    TeamSection *section = shown<TeamSection>(app.window());
    QVERIFY(section);
    QVERIFY(waitUntil([&] { return section->highlighted() == std::optional<qint64>(203); }));
    // The tile is looked up again on each poll and tested for null first, since it may not exist
    // yet when the highlight is already set.
    QVERIFY(waitUntil([&] { return section->tileOf(203) && section->tileOf(203)->isSelected(); }));
    QVERIFY(waitForWidget(app.window(), u"member-form-203"_s));
}

void TeamAppTest::theOverviewCardOpensEveryCode()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    // The link is waited for separately, because the overview screen can be there before the card
    // that holds it.
    QVERIFY(waitForWidget(app.window(), u"new-colleagues-all-codes"_s));
    QVERIFY(clickNamed(app.window(), u"new-colleagues-all-codes"_s));
    LoginCodesOverview *overview = shown<LoginCodesOverview>(app.window());
    QVERIFY(overview);
    QVERIFY(waitForWidget(app.window(), u"login-code-row-1"_s));
    QVERIFY(!findWidget(app.window(), u"route-placeholder"_s));
}

VELMORANTHIX_TEST_MAIN(TeamAppTest)

} // namespace team_app_test
#include "team_app_test.moc"
