// The station team in the whole signed-in program: "/admin/team" through the
// router shows the section, a notification that a login code was redeemed
// opens it with the member highlighted, and the overview card's link opens
// the overview of every login code.

#include "features/admin/login_codes/login_codes_overview.h"
#include "features/admin/team/team_section.h"
#include "features/notifications/notification_navigation.h"

#include "core/models/json_utils.h"
#include "core/models/notification_models.h"

#include "support/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QTest>

namespace team_app_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Drives the whole signed-in program from a start location to a visible widget and checks what the
// administrator ends up seeing. Each test builds its own AppFixture, lets startAt sign in, install
// the sample replies and open a location, and then polls, because screens and their data arrive
// asynchronously. initTestCase sets the look and the shortened focus timings once, before a
// section exists. The user below is organisation admin and also station admin of station 7, the
// station named in the notification's data.
FixtureUser orgAdmin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

[[nodiscard]] bool startAt(AppFixture &app, const QString &location)
{
    // User and replies are in place before start, so the opened location finds both when it loads.
    app.signIn(orgAdmin());
    serveAdminSamples(app.server());
    // The station team of 201, 202, 203 and the organisation's codes.
    serveOverviewSamples(app.server());
    return app.start(location, QSize(1280, 820));
}

// Null means the wait ran out, so callers check the result before using it. If several are
// visible, the last one in findChildren order is returned.
template<typename T>
T *shown(QWidget *window)
{
    T *found = nullptr;
    (void)waitUntil([&] {
        for (T *widget : window->findChildren<T *>()) {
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
        // Set on the class, not on an instance, since the sections are created later by the
        // router.
        TeamSection::setFocusTimings({.retryMs = 10, .scrollMs = 20, .retries = 10});
    }
    void theRouteShowsTheSection();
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
    // The tiles come with the server's answer; once they are there, the heading's count is read
    // without a further wait.
    QVERIFY(waitUntil([&] { return section->tileOf(201) && section->tileOf(203); }));
    QVERIFY(findByText(app.window(), u"Stationsteam (3)"_s));
}

void TeamAppTest::aRedeemedCodeNotificationHighlightsTheMember()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    const NotificationDto notification = NotificationDto::fromJson(
        Json{{"id", 501}, {"type", "LOGIN_CODE_REDEEMED"}, {"title", "Login-Code eingelöst"}, {"body", ""},
             {"createdAt", "2025-03-10T08:00:00Z"},
             {"data", {{"organizationId", 3}, {"stationId", 7}, {"userId", 203}}}});
    runNotificationOpening(app.scope().read(notificationNavigatorProvider)->open(notification));
    TeamSection *section = shown<TeamSection>(app.window());
    QVERIFY(section);
    // The userId 203 has to turn up three times: as the highlighted id, as the selected tile and
    // in the name of the opened form.
    QVERIFY(waitUntil([&] { return section->highlighted() == std::optional<qint64>(203); }));
    QVERIFY(waitUntil([&] { return section->tileOf(203) && section->tileOf(203)->isSelected(); }));
    QVERIFY(waitForWidget(app.window(), u"member-form-203"_s));
}

void TeamAppTest::theOverviewCardOpensEveryCode()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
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
