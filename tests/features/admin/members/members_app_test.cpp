// The members section in the whole signed-in program, through the router and
// against the loopback server: its routes and first tabs, a self-demotion
// that reloads the own profile, the organisation tab for administrators and
// other viewers, the deletion with its confirmation, refusals and a sheet
// closed meanwhile, and the export links that may reach the browser.

#include "features/admin/members/members_section.h"

#include "core/api/api_exception.h"
#include "core/repositories/organization_repository.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/modal_overlay.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <nlohmann/json.hpp>

namespace members_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

const QString kCardiology = u"Interne 3 – Kardiologie"_s;
// Base of every stubbed path and request count below; its id matches the "id" in the organisation
// body that serveMembers() hands out.
const QString kOrganization = u"/api/organizations/3"_s;

FixtureUser orgAdmin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, kCardiology, StationRole::StationAdmin}};
    return user;
}

// Leaves the organisation role at the fixture's default and is administrator of station 7 only,
// which must not be enough for the organisation's actions.
FixtureUser stationLead()
{
    FixtureUser user;
    user.stations = {{7, kCardiology, StationRole::StationAdmin}};
    return user;
}

// One row of the member list as the server sends it. The membership id is derived as 100 + id, so
// user 4 has membership 104 and neither id can pass for the other; email, dates and station are
// the same for each row.
Json member(qint64 id, const char *name, const char *role)
{
    return {{"membershipId", 100 + id}, {"userId", id},     {"email", "x@example.at"},
            {"displayName", name},      {"role", role},     {"status", "ACTIVE"},
            {"joinedAt", "2024-02-01T08:00:00Z"},
            {"stations", Json::array({{{"stationId", 7}, {"stationName", "Interne 3 – Kardiologie"}, {"role", "EMPLOYEE"}}})}};
}

// Answers the reads of both tabs. The list holds two members, which gives the label "Mitglieder
// (2)", while the organisation's own memberCount is 1234: the two figures come from separate
// replies and need not agree.
void serveMembers(HttpTestServer &server)
{
    server.on("GET", kOrganization + u"/members"_s,
              Reply::json(Json::array({member(4, "Anna Huber", "ORG_ADMIN"), member(20, "Eva Berger", "MEMBER")})));
    server.on("GET", kOrganization + u"/invitations"_s, Reply::json(Json::array()));
    server.on("GET", kOrganization,
              Reply::json({{"id", 3}, {"name", "Klinikum Nord"}, {"memberCount", 1234}, {"stationCount", 12},
                           {"createdAt", "2024-02-01T08:00:00Z"}}));
}

// Stubs are in place before the program starts, so the first requests of the opened screen already
// find their replies. Tests add stubs for PUT, DELETE or POST afterwards, because those requests
// go out only after a tap or a key.
[[nodiscard]] bool startAt(AppFixture &app, const QString &location, const FixtureUser &user = orgAdmin(),
                           QSize size = QSize(1280, 820))
{
    app.signIn(user);
    serveMembers(app.server());
    return app.start(location, size);
}

// A control is laid out a moment after it shows; a tap needs its place.
[[nodiscard]] bool tap(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    // The widget is looked up again on each round, so one that is created or replaced during the
    // wait is still found. A control that stays hidden or disabled makes the wait fail, and the
    // short circuit in the return then skips the click.
    const bool placed = waitUntil([&] {
        found = findWidget(root, name);
        return found && found->isVisible() && found->isEnabled() && !found->geometry().isEmpty();
    });
    return placed && click(found);
}

// Counts all matching requests since the fixture's server began recording. The path must be equal,
// not just a prefix: a GET of /api/organizations/3/members does not count for
// /api/organizations/3. The cast is there only to reach server(); nothing is changed.
qsizetype count(const AppFixture &app, const QByteArray &method, const QString &path)
{
    qsizetype n = 0;
    for (const HttpTestServer::Request &request : const_cast<AppFixture &>(app).server().requests())
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

// findChildren() also returns hidden sections, so the visible one is picked. It does not wait and
// gives null when none is visible; callers wait for the screen first and check the result.
MembersSection *shownSection(QWidget *window)
{
    for (auto *section : window->findChildren<MembersSection *>()) {
        if (section->isVisible())
            return section;
    }
    return nullptr;
}

} // namespace

// Every test builds its own AppFixture, so stubs and recorded requests do not carry over and exact
// counts such as 0 or 1 hold whatever the order of the tests.
class MembersAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }

    void theRoutesOpenTheirTab_data();
    void theRoutesOpenTheirTab();
    void aSelfDemotionReloadsTheProfile();
    void aViewerWhoIsNoAdministratorSeesTheFactsOnly();
    void renamingChecksTheNameAndSaysSo();
    void theNameInAnotherCaseConfirmsTheDeletion();
    void aNameRefusalStandsUnderTheField();
    void aSheetClosedDuringTheDeletionStillLeadsToThePlan();
    void exportLinks_data();
    void exportLinks();
};

// Each row names a location, the tab it must select and a widget that appears only with that tab's
// content.
void MembersAppTest::theRoutesOpenTheirTab_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<MembersTab>("tab");
    QTest::addColumn<QString>("content");
    QTest::newRow("members") << u"/admin/members"_s << MembersTab::Members << u"member-list"_s;
    QTest::newRow("organization") << u"/admin/members?tab=organization"_s << MembersTab::Organization
                                  << u"organization-facts"_s;
}

void MembersAppTest::theRoutesOpenTheirTab()
{
    QFETCH(QString, location);
    QFETCH(MembersTab, tab);
    QFETCH(QString, content);
    AppFixture app;
    QVERIFY(startAt(app, location));
    QVERIFY(app.waitForScreen(u"members-section"_s));
    MembersSection *section = shownSection(app.window());
    QVERIFY(section);
    QCOMPARE(section->currentTab(), tab);
    QVERIFY(app.waitForScreen(content));
    // The number is known only once the list has been answered, hence the retry. The organisation
    // row expects it too, so the members must be loaded even when their tab is not the first one
    // shown.
    QTRY_COMPARE(section->tabLabel(MembersTab::Members), u"Mitglieder (2)"_s);
}

void MembersAppTest::aSelfDemotionReloadsTheProfile()
{
    AppFixture app;
    app.signIn(orgAdmin());
    serveMembers(app.server());
    app.server().on("PUT", kOrganization + u"/members/4"_s, Reply::json(member(4, "Anna Huber", "MEMBER")));
    QVERIFY(app.start(u"/admin/members"_s));
    QWidget *window = app.window();
    auto *list = qobject_cast<MemberListView *>(app.waitForScreen(u"member-list"_s));
    QVERIFY(list);
    // The rows are reached through the list's own geometry, not as child widgets. The rectangle
    // for user 4 stays empty until the row exists, and its centre is then clicked in viewport
    // coordinates.
    QVERIFY(waitUntil([&] { return !list->rectForUser(4).isEmpty(); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rectForUser(4).center());
    QVERIFY(tap(window, u"member-org-role-MEMBER"_s));
    QVERIFY(app.waitForScreen(u"confirm-dialog-message"_s));
    QCOMPARE(findWidget<QLabel>(window, u"confirm-dialog-message"_s)->text(),
             u"Du entziehst dir selbst die Rechte als Organisations-Admin. Das kann nur ein anderer Admin rückgängig "
             "machen."_s);
    // Taken before confirming, because the start may already have read the profile. Only a count
    // above this baseline shows that the demotion caused another read.
    const qsizetype meBefore = count(app, "GET", u"/api/me"_s);
    QVERIFY(tap(window, u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return count(app, "PUT", kOrganization + u"/members/4"_s) == 1; }));
    QVERIFY(waitUntil([&] { return count(app, "GET", u"/api/me"_s) > meBefore; }));
    QTRY_COMPARE(app.snackText(), u"Anna Huber: Mitglied."_s);
}

void MembersAppTest::aViewerWhoIsNoAdministratorSeesTheFactsOnly()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/members?tab=organization"_s, stationLead()));
    // Waiting for the facts first gives the missing buttons below their meaning: the tab is filled
    // by then, not still loading. The expected text has 1234 grouped with a no-break space, and
    // 08:00 UTC on 2024-02-01 is the same day in Austria.
    auto *facts = qobject_cast<QLabel *>(app.waitForScreen(u"organization-facts"_s));
    QVERIFY(facts);
    // Austrian grouping.
    QCOMPARE(facts->text(), u"1\u00A0234 Mitglieder · 12 Stationen · seit 01.02.2024"_s);
    QCOMPARE(findWidget<QLabel>(app.window(), u"organization-title"_s)->text(), u"Klinikum Nord"_s);
    QVERIFY(!findWidget(app.window(), u"rename-organization"_s));
    QVERIFY(!findWidget(app.window(), u"organization-export"_s));
    QVERIFY(!findWidget(app.window(), u"organization-delete"_s));
}

void MembersAppTest::renamingChecksTheNameAndSaysSo()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/members?tab=organization"_s));
    app.server().on("PUT", kOrganization,
                    Reply::json({{"id", 3}, {"name", "Klinikum Süd"}, {"memberCount", 1234}, {"stationCount", 12},
                                 {"createdAt", "2024-02-01T08:00:00Z"}}));
    QWidget *window = app.window();
    QVERIFY(tap(window, u"rename-organization"_s));
    auto *name = qobject_cast<QLineEdit *>(app.waitForScreen(u"organization-name"_s));
    QVERIFY(name);
    QCOMPARE(name->text(), u"Klinikum Nord"_s);
    QTRY_VERIFY(name->hasFocus());
    // Three spaces are not an empty text but trim to nothing, so the name is refused in the
    // dialog. The count is read after the message has appeared and must still be 0.
    QVERIFY(typeInto(name, u"   "_s));
    QVERIFY(tap(window, u"rename-organization-save"_s));
    QVERIFY(waitForText(window, u"Bitte einen Namen eingeben."_s));
    QCOMPARE(count(app, "PUT", kOrganization), 0);
    QVERIFY(typeInto(name, u" Klinikum Süd "_s));
    QVERIFY(pressKey(name, Qt::Key_Return));
    QTRY_COMPARE(app.snackText(), u"Organisation umbenannt."_s);
    QVERIFY(waitForWidgetGone(window, u"rename-organization-dialog"_s));
    // The snack has already shown that the rename was answered, so the PUT is among the requests;
    // its name must have lost the spaces typed around it.
    for (const HttpTestServer::Request &request : app.server().requests()) {
        if (request.method == "PUT")
            QCOMPARE(request.json()["name"], Json("Klinikum Süd"));
    }
}

void MembersAppTest::theNameInAnotherCaseConfirmsTheDeletion()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/members?tab=organization"_s));
    QWidget *window = app.window();
    QVERIFY(tap(window, u"organization-delete"_s));
    QVERIFY(app.waitForScreen(u"delete-organization-sheet"_s));
    QCOMPARE(findWidget<QLabel>(window, u"delete-organization-title"_s)->text(),
             u"Organisation „Klinikum Nord“ löschen?"_s);
    // Disabled while the field is empty and also for "Klinikum", since part of the name is not
    // enough. "  klinikum NORD " passes because outer spaces and case are ignored.
    auto *submit = findWidget<BusyButton>(window, u"delete-organization-submit"_s);
    QVERIFY(!submit->isEnabled());
    QVERIFY(typeIntoNamed(window, u"delete-organization-name"_s, u"Klinikum"_s));
    QVERIFY(!submit->isEnabled());
    QVERIFY(typeIntoNamed(window, u"delete-organization-name"_s, u"  klinikum NORD "_s));
    QVERIFY(submit->isEnabled());
    // Cancel closes the sheet and sends nothing.
    QVERIFY(tap(window, u"delete-organization-cancel"_s));
    QVERIFY(waitForWidgetGone(window, u"delete-organization-sheet"_s));
    QCOMPARE(count(app, "DELETE", kOrganization), 0);
}

void MembersAppTest::aNameRefusalStandsUnderTheField()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/members?tab=organization"_s));
    // The typed name passes the check in the sheet, so the request goes out and the refusal comes
    // from the server, tied to the field "name".
    app.server().on("DELETE", kOrganization,
                    Reply::json(422, {{"code", "VALIDATION_ERROR"},
                                      {"message", "Eingaben prüfen."},
                                      {"fieldErrors", {{"name", "Der Name stimmt nicht."}}}}));
    QWidget *window = app.window();
    QVERIFY(tap(window, u"organization-delete"_s));
    QVERIFY(app.waitForScreen(u"delete-organization-sheet"_s));
    QVERIFY(typeIntoNamed(window, u"delete-organization-name"_s, u" Klinikum Nord"_s));
    QVERIFY(pressKey(findWidget(window, u"delete-organization-name"_s), Qt::Key_Return));
    QVERIFY(waitUntil([&] { return count(app, "DELETE", kOrganization) == 1; }));
    // Returned by value, so the request can be examined apart from the server's list. The wait
    // above ensures that a DELETE is found before the empty fallback is reached.
    const HttpTestServer::Request sent = [&] {
        for (const HttpTestServer::Request &request : app.server().requests()) {
            if (request.method == "DELETE")
                return request;
        }
        return HttpTestServer::Request{};
    }();
    // Sent trimmed by the facade.
    QCOMPARE(sent.json()["name"], Json("Klinikum Nord"));
    auto *sheet = findWidget(window, u"delete-organization-sheet"_s);
    // The request is counted before its reply has been handled, so the error needs its own wait.
    // The optional keeps "no error" apart from an error text.
    QVERIFY(waitUntil([&] {
        auto *frame = sheet->findChild<FieldFrame *>();
        return frame && frame->error() == std::optional(u"Der Name stimmt nicht."_s);
    }));
    // The refusal must stand at the field alone. A form line may exist in the sheet without a
    // message, so only one that has a message counts as shown.
    bool formShown = false;
    for (auto *line : sheet->findChildren<ErrorLine *>())
        formShown |= line->look() == ErrorLine::Look::Form && line->message().has_value();
    QVERIFY(!formShown);
    // Typing clears it; the sheet stays for another try.
    QVERIFY(typeIntoNamed(window, u"delete-organization-name"_s, u"Klinikum Nord"_s));
    QCOMPARE(sheet->findChild<FieldFrame *>()->error(), std::optional<QString>());
    QVERIFY(findWidget<BusyButton>(window, u"delete-organization-submit"_s)->isEnabled());
}

void MembersAppTest::aSheetClosedDuringTheDeletionStillLeadsToThePlan()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/members?tab=organization"_s));
    // The delay keeps the deletion running long enough to check the disabled controls and close
    // the sheet before the reply arrives.
    app.server().on("DELETE", kOrganization, Reply::empty().delayed(500));
    QWidget *window = app.window();
    QVERIFY(tap(window, u"organization-delete"_s));
    QVERIFY(app.waitForScreen(u"delete-organization-sheet"_s));
    QVERIFY(typeIntoNamed(window, u"delete-organization-name"_s, u"Klinikum Nord"_s));
    QVERIFY(tap(window, u"delete-organization-submit"_s));
    // While it runs: the export and the field wait.
    QVERIFY(!findWidget(window, u"delete-organization-export"_s)->isEnabled());
    QVERIFY(!findWidget(window, u"delete-organization-name"_s)->isEnabled());
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(window))
        overlay->dismiss();
    QVERIFY(waitForWidgetGone(window, u"delete-organization-sheet"_s));
    QVERIFY(waitUntil([&] { return count(app, "DELETE", kOrganization) == 1; }));
    QTRY_COMPARE(app.snackText(), u"Organisation „Klinikum Nord“ wurde gelöscht."_s);
    // The snack and the way out of /admin must come although the sheet that sent the request is
    // gone, so neither may depend on its lifetime. Only leaving /admin is checked, not the exact
    // destination.
    QVERIFY(waitUntil([&] { return !app.location().startsWith(u"/admin"_s); }));
}

void MembersAppTest::exportLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << u"https://files.example.at/export/3.zip?t=1"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("custom scheme") << u"velmoranthix://export/3"_s << false;
}

void MembersAppTest::exportLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/members?tab=organization"_s));
    app.server().on("POST", kOrganization + u"/export-link"_s, Reply::json({{"url", url.toStdString()}}));
    // The export holds the repository while it runs and lets go of it once.
    QVERIFY(app.settle());
    // Read after settling, so that work from the start no longer holds a reference. The count
    // taken next includes this variable, which lives until the end of the test and so does not
    // disturb the comparison.
    const std::shared_ptr<OrganizationRepository> repository = app.scope().read(organizationRepositoryProvider);
    const long holders = repository.use_count();
    QVERIFY(tap(app.window(), u"organization-export"_s));
    QVERIFY(waitUntil([&] { return count(app, "POST", kOrganization + u"/export-link"_s) == 1; }));
    if (opens) {
        QVERIFY(waitUntil([&] { return app.linkLauncher().opened.size() == 1; }));
        QCOMPARE(app.linkLauncher().opened.first(), QUrl(url));
        QTRY_COMPARE(app.snackText(), u"Der Export (ZIP) wird im Browser heruntergeladen."_s);
    } else {
        // The server answered with 200 but with a link that is not accepted, so the user sees the
        // text for an invalid response. It is built with describeError() and not spelled out, so
        // it follows changes in the wording.
        const QString invalid = describeError(std::make_exception_ptr(ApiException::invalidResponse(200, {})));
        QTRY_COMPARE(app.snackText(), invalid);
        // Checked after the snack, when the link has already been turned down, so an empty list is
        // not just an early look.
        QVERIFY(app.linkLauncher().opened.isEmpty());
    }
    QTRY_VERIFY(findWidget(app.window(), u"organization-export"_s)->isEnabled());
    // Settling lets the finished export drop what it still holds. A count above the first one
    // would mean a reference was kept, one below it that too many were released.
    QVERIFY(app.settle());
    QCOMPARE(repository.use_count(), holders);
}


VELMORANTHIX_TEST_MAIN(MembersAppTest)

} // namespace members_app_test
#include "members_app_test.moc"
