// "/settings", its dialogs, the account deletion, "/settings/app" and
// "/server" end to end: the signed-in fixture on the loopback server, the
// pages reached through the router.

#include "core/auth/accounts_controller.h"
#include "core/models/json_utils.h"
#include "core/router/app_router.h"
#include "core/settings/settings_controller.h"
#include "core/state/provider.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/danger_zone.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/toggle_switch.h"
#include "features/settings/account_deletion.h"
#include "features/settings/settings_widgets_p.h"

#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/update_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace settings_pages_test {


using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Filters the server's request log by exact method and exact path and returns the matches in log
// order, so first() is the earliest. The tests use the size to prove that something was sent once
// or not at all. Calling first() on an empty list is not allowed, so callers first wait for an
// effect that can only follow the reply.
QList<HttpTestServer::Request> requestsTo(const HttpTestServer &server, const QByteArray &method, const QString &path)
{
    QList<HttpTestServer::Request> found;
    for (const auto &request : server.requests()) {
        if (request.method == method && request.path == path)
            found << request;
    }
    return found;
}

// Searches all descendants of root, not root itself, and keeps the visible ones. A widget inside a
// hidden parent counts as not visible in Qt, so parts of a page that is not shown are left out.
QList<QWidget *> findAllByName(QWidget *root, const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            found << widget;
    }
    return found;
}

QString subtitleOf(QWidget *root, const QString &name)
{
    auto *entry = findWidget<SettingsEntry>(root, name);
    return entry ? entry->subtitle() : QStringLiteral("<none>");
}

// A missing line and a line without a message both give an empty string. Comparing with an empty
// string therefore proves that no error is shown, not that the error line exists.
QString errorOf(QWidget *root, const QString &name)
{
    auto *line = findWidget<ErrorLine>(root, name);
    return line && line->message() ? *line->message() : QString();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. init() and cleanup() run around every row, so no row sees the accounts,
// replies or requests of another.
class SettingsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init();
    // Runs after each row, also after a failed check, and destroys the fixture before the next
    // init() builds a new one.
    void cleanup() { m_app.reset(); }

    void oneAccountOneServer();
    void aboutFollowsTheUpdateState();
    void twoServersFormGroups();
    void profileEntriesFollowTheUser_data();
    void profileEntriesFollowTheUser();
    void advancedOptionsChangeTheSubtitle();
    void profileDialog();
    void passwordRules_data();
    void passwordRules();
    void passwordWithoutOneSetsIt();
    void wrongCurrentPassword();
    void phoneSendsNullForNothing_data();
    void phoneSendsNullForNothing();
    void phoneFieldMessage();
    void deletionWord_data();
    void deletionWord();
    void deletionSendsTheWordAndSignsOut();
    void deletionRefusalOnTheField();
    void secondTapDuringTheCheckDoesNothing();
    void blockedDialog_data();
    void blockedDialog();
    void failedCheckIsReported();
    void serverCardSurvivesARestart();
    void connectionResults_data();
    void connectionResults();
    void organisationAndStationEntries_data();
    void organisationAndStationEntries();
    void serverPageOpenedDirectlyLeavesToLogin();
    void entriesShareOneColumnGrid_data();
    void entriesShareOneColumnGrid();

private:
    // Returns false when the start fails or the location is not reached in time. The result has to
    // be checked, because a test that went on would look for widgets on a page that never came.
    [[nodiscard]] bool open(const QString &location = QStringLiteral("/settings"), QSize size = QSize(1280, 820));
    // Waits for the named screen instead of only looking it up. The result is checked for null
    // before its children are used.
    [[nodiscard]] QWidget *screen(const QString &name = QStringLiteral("settings-screen")) const
    {
        return m_app->waitForScreen(name);
    }
    [[nodiscard]] HttpTestServer &server() { return m_app->server(); }
    void answerMe(const std::function<void(Json &user)> &change, const FixtureUser &fixture = {});
    [[nodiscard]] QWidget *openDialog(const QString &entry, const QString &dialog);

    // Exists only between init() and cleanup(). Replies, stored accounts and the scope setup
    // belong to it and are put in place before open() starts the app.
    std::unique_ptr<AppFixture> m_app;
};

// Every row begins with one signed-in account. A test that needs another role or other accounts
// replaces this state before it calls open().
void SettingsTest::init()
{
    m_app = std::make_unique<AppFixture>();
    m_app->signIn();
    // Registered for all tests, so the count of unread notifications is a fixed zero whatever page
    // a test opens.
    server().on("GET", QStringLiteral("/api/me/notifications/unread-count"), Reply::json({{"unreadCount", 0}}));
}

// Takes the complete "/api/me" body of the fixture user, lets the caller edit its "user" object in
// place and registers the result as the reply. A test thus names only the fields it cares about.
// It has to run before open(), so that the app already gets the changed user when it loads.
void SettingsTest::answerMe(const std::function<void(Json &user)> &change, const FixtureUser &fixture)
{
    Json me = fixture.me().toJson();
    change(me["user"]);
    server().on("GET", QStringLiteral("/api/me"), Reply::json(me));
}

// Starts the app and waits until the router stands on a settings location or on "/server". The
// prefix check also takes in "/settings/app". If the start fails, the wait is skipped. Reaching
// the location does not prove that the page is built, so the tests call screen() afterwards.
bool SettingsTest::open(const QString &location, QSize size)
{
    return m_app->start(location, size) && waitUntil([this] { return m_app->location() == QStringLiteral("/settings") || m_app->location().startsWith(QStringLiteral("/settings")) || m_app->location() == QStringLiteral("/server"); });
}

// Walks the whole way to a dialog: settings page, entry, click, dialog. Any step that fails gives
// a null pointer, which the caller checks. The entry is waited for before the click, because the
// page can be there before all its entries are.
QWidget *SettingsTest::openDialog(const QString &entry, const QString &dialog)
{
    QWidget *page = screen();
    if (!page || !waitUntil([&] { return findWidget(page, entry) != nullptr; }) || !clickNamed(page, entry))
        return nullptr;
    return m_app->waitForScreen(dialog);
}

// The same grid check runs on both pages, since both are built from SettingsEntry rows.
void SettingsTest::entriesShareOneColumnGrid_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("screenName");
    QTest::newRow("account") << QStringLiteral("/settings") << QStringLiteral("settings-screen");
    QTest::newRow("app") << QStringLiteral("/settings/app") << QStringLiteral("app-settings-screen");
}

// Written for a bug: the 22 px icons, the 28 px logo and the 40 px avatar each moved their row's text.
void SettingsTest::entriesShareOneColumnGrid()
{
    QFETCH(QString, location);
    QFETCH(QString, screenName);
    QVERIFY(open(location));
    QWidget *page = screen(screenName);
    QVERIFY(page);
    QList<SettingsEntry *> entries;
    // The list is cleared on every poll, otherwise an entry found twice would be counted twice. At
    // least three entries are demanded so that the comparison below has rows to compare; with a
    // single row it would hold whatever the layout did.
    QVERIFY(waitUntil([&] {
        entries.clear();
        for (SettingsEntry *entry : page->findChildren<SettingsEntry *>()) {
            if (entry->isVisible())
                entries << entry;
        }
        return entries.size() >= 3;
    }));
    // Equal positions collapse in a set, so one column means size 1. Titles at x 72, 72 and 76
    // would leave {72, 76}, size 2, and fail.
    QSet<int> textColumns;
    QSet<int> iconCentres;
    for (SettingsEntry *entry : std::as_const(entries)) {
        auto *title = entry->findChild<QLabel *>(QStringLiteral("settings-entry-title"));
        QVERIFY(title);
        // A label's own position is relative to its parent. Only after mapping to the page can the
        // titles of different rows be compared.
        textColumns << title->mapTo(page, QPoint()).x();
        // An entry without a leading slot is left out of the icon check only; its title still has
        // to stand in the common column.
        if (QWidget *slot = entry->findChild<QWidget *>(QStringLiteral("settings-entry-leading"))) {
            // value(0) gives null for an empty slot, which the next check reports, where first()
            // would not be allowed.
            QWidget *icon = slot->findChildren<QWidget *>().value(0);
            QVERIFY(icon);
            // Centres are compared because the icons differ in width. In a slot 40 px wide, a 22
            // px icon starts at 9 and has its centre at 9 + 10 = 19, a 28 px one at 6 + 13 = 19
            // and a 40 px one at 0 + 19 = 19, while their left edges differ.
            iconCentres << icon->mapTo(page, icon->rect().center()).x();
        }
    }
    QCOMPARE(textColumns.size(), 1);
    // Size 1 also demands that at least one row had an icon, since an empty set would have size 0.
    QCOMPARE(iconCentres.size(), 1);
}

// Covers the state that init() leaves: with a single account there are no server headings, no
// sign-out for all accounts and no account menu. twoServersFormGroups() checks the opposite.
void SettingsTest::oneAccountOneServer()
{
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(page);
    // This wait has to come before the negative checks, which would pass on a page that has not
    // been filled yet.
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("settings-account")) != nullptr; }));
    QVERIFY(!findWidget(page, QStringLiteral("server-group-header")));
    QVERIFY(!findWidget(page, QStringLiteral("settings-logout-all")));
    QVERIFY(!findWidget(page, QStringLiteral("account-menu")));
    QCOMPARE(subtitleOf(page, QStringLiteral("settings-add-account")), QStringLiteral("Die anderen Konten bleiben angemeldet"));
    // No installed version known: this build's; no update tiles.
    QCOMPARE(subtitleOf(page, QStringLiteral("settings-about")), QStringLiteral("Version 1.0.1"));
    QVERIFY(findWidget(page, QStringLiteral("delete-account-section")));
    QVERIFY(findWidget(page, QStringLiteral("section-profile")));
}

void SettingsTest::aboutFollowsTheUpdateState()
{
    // Read after the page was built: the version and the tiles still come.
    auto platform = std::make_shared<testing_support::FakeUpdatePlatform>();
    // The part after the plus sign is the build number: "2.3.0+41" is expected on the page as
    // "2.3.0 (41)".
    platform->installed = InstalledApp{AppVersion::tryParse(QStringLiteral("2.3.0+41")).value_or(AppVersion()), true};
    // Holds the installed version back until releaseInstalled(), so that the page is certainly
    // built without it first.
    platform->holdInstalled = true;
    // Has to be set before open(), because the scope is made when the app starts. The lambda and
    // the test share the platform object, which lets the test release the version later.
    m_app->setScopeSetup(
        [this, platform](ProviderScope &scope) { testing_support::useLoopbackUpdates(scope, m_app->server(), platform); });
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(page);
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("settings-about")) != nullptr; }));
    // While the version is held back, the entry shows the one of this build.
    QCOMPARE(subtitleOf(page, QStringLiteral("settings-about")), QStringLiteral("Version 1.0.1"));
    platform->releaseInstalled();
    // The page is looked up again on every poll instead of using the earlier pointer, so the check
    // does not depend on the page being the same widget after the update.
    QVERIFY(waitUntil(
        [&] { return subtitleOf(screen(), QStringLiteral("settings-about")) == QStringLiteral("Version 2.3.0 (41)"); }));
    QVERIFY(findWidget(screen(), QStringLiteral("update-auto-check-tile")));
}

void SettingsTest::twoServersFormGroups()
{
    // A second account on another server; the current server keeps the signed-in one.
    StoredAccounts accounts;
    // The account from init() is stored again beside the new one, because storeAccounts() is given
    // the full list and the active id together.
    StoredAccount own = m_app->signedInAccount();
    StoredAccount other;
    other.id = QStringLiteral("7a0b5c1e-8f6d-4c3b-9a2e-1d0f5e4c3b2a");
    other.serverBaseUrl = QStringLiteral("https://dienst.example.at/api");
    other.email = QStringLiteral("berta@example.at");
    other.displayName = QStringLiteral("Berta Gruber");
    // The expired session is what makes a new sign-in the first action of this account's menu, as
    // checked below.
    other.sessionExpired = true;
    other.tokens = StoredTokens{QStringLiteral("access-9"), std::nullopt, std::nullopt, std::nullopt};
    accounts.accounts = {own, other};
    accounts.activeId = own.id;
    // Stored before open(), so that the app starts with both accounts.
    m_app->storeAccounts(accounts);
    QVERIFY(open());
    QWidget *page = screen();
    // The two accounts have different server addresses, which gives one heading for each server.
    QVERIFY(waitUntil([&] { return findAllByName(page, QStringLiteral("server-group-header")).size() == 2; }));
    // Only the other server offers the switch; the active account has no menu.
    QCOMPARE(findAllByName(page, QStringLiteral("server-group-switch")).size(), 1);
    const QList<QWidget *> menus = findAllByName(page, QStringLiteral("account-menu"));
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->accessibleName(), QStringLiteral("Aktionen für Berta Gruber"));
    // The menu is never opened, so it is fetched with findChild(), which also finds hidden
    // objects; findAllByName() would skip it.
    auto *menu = menus.first()->findChild<QMenu *>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Neu anmelden"));
    QVERIFY(findWidget(page, QStringLiteral("settings-logout-all")));
    // With more than one server the subtitle starts with the place where the account would be
    // added. Only this start is compared, not the server's label after it.
    QVERIFY(subtitleOf(page, QStringLiteral("settings-add-account")).startsWith(QStringLiteral("Auf ")));
}

// The first row checks that the display form of the phone number wins over the stored one. The
// second checks that empty strings count as nothing stored and that a missing password changes the
// wording from changing to setting one.
void SettingsTest::profileEntriesFollowTheUser_data()
{
    QTest::addColumn<Json>("changes");
    QTest::addColumn<QString>("phoneSubtitle");
    QTest::addColumn<QString>("emailTitle");
    QTest::addColumn<QString>("passwordTitle");
    QTest::newRow("phone shown in its display form")
        << Json{{"phone", "+436641234567"}, {"phoneDisplay", "0664 123 45 67"}}
        << "0664 123 45 67 · nur für Leitungen sichtbar" << "E-Mail ändern" << "Passwort ändern";
    QTest::newRow("empty phone and e-mail, no password")
        << Json{{"phone", ""}, {"email", ""}, {"hasPassword", false}} << "Optional – nur für Leitungen sichtbar"
        << "E-Mail hinterlegen" << "Passwort festlegen";
}

void SettingsTest::profileEntriesFollowTheUser()
{
    QFETCH(Json, changes);
    answerMe([&](Json &user) {
        // Each key of the row overwrites the one in the fixture user; fields not named keep their
        // normal values.
        for (const auto &[key, value] : changes.items())
            user[key] = value;
    });
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("settings-phone")) != nullptr; }));
    // QTEST compares with the column of the current row named in its second argument, so these
    // columns need no QFETCH.
    QTEST(subtitleOf(page, QStringLiteral("settings-phone")), "phoneSubtitle");
    QTEST(findWidget<SettingsEntry>(page, QStringLiteral("settings-email"))->title(), "emailTitle");
    QTEST(findWidget<SettingsEntry>(page, QStringLiteral("settings-password"))->title(), "passwordTitle");
}

// The switch sits on one page and the subtitle on another, so the test goes there and back: the
// state has to be shared between them and not kept by the page that changed it.
void SettingsTest::advancedOptionsChangeTheSubtitle()
{
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("settings-app")) != nullptr; }));
    QCOMPARE(subtitleOf(page, QStringLiteral("settings-app")), QStringLiteral("Benachrichtigungen und Organisation"));
    QVERIFY(clickNamed(page, QStringLiteral("settings-app")));
    QWidget *app = screen(QStringLiteral("app-settings-screen"));
    QVERIFY(app);
    // The card must be absent first, otherwise finding it after the click would prove nothing.
    QVERIFY(!findWidget(app, QStringLiteral("server-settings-card")));
    auto *advanced = findWidget<SwitchRow>(app, QStringLiteral("advanced-options"));
    QVERIFY(advanced);
    QVERIFY(click(advanced->toggle()));
    QVERIFY(waitUntil([&] { return findWidget(app, QStringLiteral("server-settings-card")) != nullptr; }));
    QVERIFY(clickNamed(app, QStringLiteral("app-settings-back")));
    // Fetched again after going back, since the pointer from before the visit need not be the page
    // now shown.
    page = screen();
    QVERIFY(waitUntil([&] {
        return subtitleOf(page, QStringLiteral("settings-app")) == QStringLiteral("Benachrichtigungen, Organisation und Server");
    }));
}

void SettingsTest::profileDialog()
{
    int puts = 0;
    // Answers by the number of the call: the first save gets a field error, the second a general
    // failure, the third succeeds. The test takes the dialog through the three in this order
    // without closing it.
    server().on("PUT", QStringLiteral("/api/me"), [&puts](const HttpTestServer::Request &) {
        ++puts;
        if (puts == 1)
            return Reply::json(400, {{"error", "VALIDATION"}, {"message", "Ungültig."},
                                     {"fieldErrors", {{"lastName", "Zu lang."}}}});
        if (puts == 2)
            return Reply::json(500, {{"error", "INTERNAL"}, {"message", "Serverfehler."}});
        return Reply::json(FixtureUser{}.me().user.toJson());
    });
    QVERIFY(open());
    QWidget *dialog = openDialog(QStringLiteral("settings-profile"), QStringLiteral("edit-profile-dialog"));
    QVERIFY(dialog);
    // Blanks are refused before anything is sent.
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("profile-first-name"), QStringLiteral("   ")));
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    // Read without waiting: the dialog checks for blanks itself at the click, and the counter
    // below confirms that no request went out.
    QCOMPARE(errorOf(dialog, QStringLiteral("profile-first-name-error")), QStringLiteral("Bitte Vorname eingeben."));
    QCOMPARE(puts, 0);
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("profile-first-name"), QStringLiteral("  Anna ")));
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    QVERIFY(waitUntil([&] { return errorOf(dialog, QStringLiteral("profile-last-name-error")) == QStringLiteral("Zu lang."); }));
    // The wait above ends only when the text of the first reply is shown, so the request is
    // already in the log. Its body holds the trimmed name, while the field keeps the blanks as
    // typed, which is checked further down.
    const Json sent = requestsTo(server(), "PUT", QStringLiteral("/api/me")).first().json();
    QCOMPARE(sent.at("firstName").get<std::string>(), std::string("Anna"));
    // A failure without field messages leaves the earlier ones.
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    // The message of the second reply appears on the line for the whole form, because that reply
    // names no field.
    QVERIFY(waitUntil([&] {
        auto *error = findWidget<ErrorLine>(dialog, QStringLiteral("dialog-form-error"));
        return error && error->message() == QStringLiteral("Serverfehler.");
    }));
    QCOMPARE(errorOf(dialog, QStringLiteral("profile-last-name-error")), QStringLiteral("Zu lang."));
    QCOMPARE(findWidget<QLineEdit>(dialog, QStringLiteral("profile-first-name"))->text(), QStringLiteral("  Anna "));
    // Return in the last name saves; success closes and confirms.
    QVERIFY(pressKey(findWidget(dialog, QStringLiteral("profile-last-name")), Qt::Key_Return));
    QVERIFY(waitUntil([&] { return m_app->snackText() == QStringLiteral("Profil gespeichert."); }));
}

// The limit is 8 characters, and the rows stand on both sides of it. "  abcdef" has 2 blanks and 6
// letters, which makes 8 and passes; trimmed it would have 6 and be refused. The empty password
// has a message of its own.
void SettingsTest::passwordRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("7 characters") << "abcdefg" << "Mindestens 8 Zeichen.";
    QTest::newRow("8 characters") << "abcdefgh" << "";
    QTest::newRow("blanks count, nothing trimmed") << "  abcdef" << "";
    QTest::newRow("empty") << "" << "Bitte Passwort eingeben.";
}

void SettingsTest::passwordRules()
{
    QFETCH(QString, password);
    QFETCH(QString, error);
    // The reply is a failure on purpose: only the request matters here, and a success would sign
    // the user out, as passwordWithoutOneSetsIt() shows.
    server().on("POST", QStringLiteral("/api/me/password"), Reply::json(500, {{"error", "INTERNAL"}, {"message", "Nein."}}));
    QVERIFY(open());
    QWidget *dialog = openDialog(QStringLiteral("settings-password"), QStringLiteral("change-password-dialog"));
    QVERIFY(dialog);
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-current"), QStringLiteral("altes-passwort")));
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-new"), password));
    // Both fields get the same text, so the rule about differing passwords cannot hide the one
    // under test.
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-repeat"), password));
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    // Compared right after the click, since the length is checked in the dialog. For accepted
    // passwords the expected error is empty.
    QCOMPARE(errorOf(dialog, QStringLiteral("password-new-error")), error);
    if (error.isEmpty()) {
        QVERIFY(waitUntil([&] { return requestsTo(server(), "POST", QStringLiteral("/api/me/password")).size() == 1; }));
        const Json sent = requestsTo(server(), "POST", QStringLiteral("/api/me/password")).first().json();
        // The whole password is compared, so a blank lost on the way would be noticed.
        QCOMPARE(QString::fromStdString(sent.at("newPassword").get<std::string>()), password);
    } else {
        // The app has to come to rest first; without this, a request sent a little later would be
        // missed and the check would pass too early.
        QVERIFY(m_app->settle());
        QVERIFY(requestsTo(server(), "POST", QStringLiteral("/api/me/password")).isEmpty());
    }
}

void SettingsTest::passwordWithoutOneSetsIt()
{
    // A person without password and without e-mail: no current field, then signed out with the expired mark.
    answerMe([](Json &user) {
        user["hasPassword"] = false;
        user.erase("email");
    });
    server().on("POST", QStringLiteral("/api/me/password"), Reply::empty(204));
    QVERIFY(open());
    QWidget *dialog = openDialog(QStringLiteral("settings-password"), QStringLiteral("change-password-dialog"));
    QVERIFY(dialog);
    QVERIFY(!findWidget(dialog, QStringLiteral("password-current")));
    QCOMPARE(findWidget<BusyButton>(dialog, QStringLiteral("dialog-save"))->label(), QStringLiteral("Passwort festlegen"));
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-new"), QStringLiteral("geheim123")));
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-repeat"), QStringLiteral("geheim123")));
    QVERIFY(pressKey(findWidget(dialog, QStringLiteral("password-repeat")), Qt::Key_Return));
    // A password that was set ends the session, so arriving at the login page is the sign that the
    // reply was handled.
    QVERIFY(waitUntil([this] { return m_app->location().startsWith(QStringLiteral("/login")); }, 10000));
    const Json sent = requestsTo(server(), "POST", QStringLiteral("/api/me/password")).first().json();
    // The key has to be absent altogether; a null or an empty string under it would fail.
    QVERIFY(!sent.contains("currentPassword"));
    const AccountsState accounts = m_app->scope().read(accountsControllerProvider);
    // The account stays in the list and is only marked as expired. After a deletion the list is
    // empty instead, see deletionSendsTheWordAndSignsOut().
    QVERIFY(!accounts.accounts.isEmpty());
    QVERIFY(accounts.accounts.first().sessionExpired);
}

void SettingsTest::wrongCurrentPassword()
{
    server().on("POST", QStringLiteral("/api/me/password"),
                Reply::json(400, {{"error", "INVALID_CREDENTIALS"}, {"message", "Falsch."}}));
    QVERIFY(open());
    QWidget *dialog = openDialog(QStringLiteral("settings-password"), QStringLiteral("change-password-dialog"));
    QVERIFY(dialog);
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-current"), QStringLiteral("falsches")));
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-new"), QStringLiteral("geheim123")));
    // Differs in the last digit, so the first save is stopped by the comparison of the two fields.
    // The second save, with equal fields, reaches the server.
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-repeat"), QStringLiteral("geheim124")));
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    QCOMPARE(errorOf(dialog, QStringLiteral("password-repeat-error")), QStringLiteral("Die Passwörter stimmen nicht überein."));
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("password-repeat"), QStringLiteral("geheim123")));
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    // The text shown is not the "Falsch." of the reply: the dialog uses its own wording for the
    // code INVALID_CREDENTIALS.
    QVERIFY(waitUntil([&] {
        auto *error = findWidget<ErrorLine>(dialog, QStringLiteral("dialog-form-error"));
        return error && error->message() == QStringLiteral("Das aktuelle Passwort ist falsch.");
    }));
    // The reveal switch shows all fields at once.
    QVERIFY(clickNamed(dialog, QStringLiteral("password-reveal")));
    QCOMPARE(findWidget<QLineEdit>(dialog, QStringLiteral("password-repeat"))->echoMode(), QLineEdit::Normal);
    QCOMPARE(findWidget<QLineEdit>(dialog, QStringLiteral("password-current"))->echoMode(), QLineEdit::Normal);
}

// Removing the number with the button and saving a field of blanks are two ways to the same
// request.
void SettingsTest::phoneSendsNullForNothing_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("Entfernen") << true;
    QTest::newRow("only blanks") << false;
}

void SettingsTest::phoneSendsNullForNothing()
{
    QFETCH(bool, remove);
    // A stored number is needed for the remove button to be there; phoneFieldMessage() shows that
    // it is missing for the plain fixture user.
    answerMe([](Json &user) { user["phone"] = "+436641234567"; });
    server().on("PUT", QStringLiteral("/api/me/phone"), Reply::json(FixtureUser{}.me().user.toJson()));
    QVERIFY(open());
    QWidget *dialog = openDialog(QStringLiteral("settings-phone"), QStringLiteral("phone-dialog"));
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLineEdit>(dialog, QStringLiteral("phone-field"))->placeholderText(), QStringLiteral("z. B. 0664 123 45 67"));
    if (remove) {
        QVERIFY(clickNamed(dialog, QStringLiteral("phone-remove")));
    } else {
        QVERIFY(typeIntoNamed(dialog, QStringLiteral("phone-field"), QStringLiteral("   ")));
        QVERIFY(pressKey(findWidget(dialog, QStringLiteral("phone-field")), Qt::Key_Return));
    }
    QVERIFY(waitUntil([this] { return m_app->snackText() == QStringLiteral("Telefonnummer gespeichert."); }));
    const Json sent = requestsTo(server(), "PUT", QStringLiteral("/api/me/phone")).first().json();
    // The key has to be present with the value null: at() throws when it is missing, and an empty
    // string is not null.
    QVERIFY(sent.at("phone").is_null());
}

// The dialog sends "abc" without judging it and shows the server's message at the field. The typed
// text stays, so that it can be corrected.
void SettingsTest::phoneFieldMessage()
{
    server().on("PUT", QStringLiteral("/api/me/phone"),
                Reply::json(400, {{"error", "VALIDATION"}, {"message", "Ungültig."},
                                  {"fieldErrors", {{"phone", "Keine Nummer."}}}}));
    QVERIFY(open());
    QWidget *dialog = openDialog(QStringLiteral("settings-phone"), QStringLiteral("phone-dialog"));
    QVERIFY(dialog);
    QVERIFY(!findWidget(dialog, QStringLiteral("phone-remove")));
    QVERIFY(typeIntoNamed(dialog, QStringLiteral("phone-field"), QStringLiteral("abc")));
    QVERIFY(clickNamed(dialog, QStringLiteral("dialog-save")));
    QVERIFY(waitUntil([&] { return errorOf(dialog, QStringLiteral("phone-field-error")) == QStringLiteral("Keine Nummer."); }));
    QCOMPARE(findWidget<QLineEdit>(dialog, QStringLiteral("phone-field"))->text(), QStringLiteral("abc"));
}

// Case and outer blanks do not matter, but the letters do: "löschen " matches, while "LOSCHEN"
// without the umlaut and "LÖSCHEN!" with an extra character do not.
void SettingsTest::deletionWord_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("as asked") << "LÖSCHEN" << true;
    QTest::newRow("lower case with a blank") << "löschen " << true;
    QTest::newRow("plain O") << "LOSCHEN" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("longer") << "LÖSCHEN!" << false;
}

void SettingsTest::deletionWord()
{
    QFETCH(QString, typed);
    QTEST(deletionWordMatches(typed), "matches");
}

void SettingsTest::deletionSendsTheWordAndSignsOut()
{
    // An empty list means that no organisation stands in the way, so the tap leads to the sheet
    // and not to the dialog of blockedDialog().
    server().on("GET", QStringLiteral("/api/me/deletion-check"), Reply::json({{"blockingOrganizations", Json::array()}}));
    server().on("DELETE", QStringLiteral("/api/me"), Reply::empty(204));
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("delete-account-entry")) != nullptr; }));
    QVERIFY(clickNamed(page, QStringLiteral("delete-account-entry")));
    QWidget *sheet = m_app->waitForScreen(QStringLiteral("delete-account-sheet"));
    QVERIFY(sheet);
    auto *confirm = findWidget<BusyButton>(sheet, QStringLiteral("delete-account-confirm"));
    // The button has no action until the word matches, so a click before that could not start the
    // deletion.
    QVERIFY(!confirm->hasAction());
    QVERIFY(typeIntoNamed(sheet, QStringLiteral("delete-account-word"), QStringLiteral(" löschen ")));
    QVERIFY(confirm->hasAction());
    QVERIFY(click(confirm));
    QVERIFY(waitUntil([this] { return m_app->location().startsWith(QStringLiteral("/login")); }, 10000));
    QCOMPARE(m_app->snackText(), QStringLiteral("Dein Konto wurde gelöscht."));
    const Json sent = requestsTo(server(), "DELETE", QStringLiteral("/api/me")).first().json();
    // The typed text was lower case with blanks around it. The request carries the fixed word, and
    // the comparison of the whole object allows no other key.
    QCOMPARE(sent, Json({{"confirm", "LÖSCHEN"}}));
    // The account no longer exists on the server at this point, so the sign-out happens on the
    // device only.
    QVERIFY(requestsTo(server(), "POST", QStringLiteral("/api/auth/logout")).isEmpty());
    QVERIFY(m_app->scope().read(accountsControllerProvider).accounts.isEmpty());
}

void SettingsTest::deletionRefusalOnTheField()
{
    server().on("GET", QStringLiteral("/api/me/deletion-check"), Reply::json({{"blockingOrganizations", Json::array()}}));
    server().on("DELETE", QStringLiteral("/api/me"),
                Reply::json(400, {{"error", "VALIDATION"}, {"message", "Ungültig."},
                                  {"fieldErrors", {{"confirm", "Falsches Wort."}}}}));
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("delete-account-entry")) != nullptr; }));
    QVERIFY(clickNamed(page, QStringLiteral("delete-account-entry")));
    QWidget *sheet = m_app->waitForScreen(QStringLiteral("delete-account-sheet"));
    QVERIFY(sheet);
    QVERIFY(typeIntoNamed(sheet, QStringLiteral("delete-account-word"), QStringLiteral("LÖSCHEN")));
    QVERIFY(pressKey(findWidget(sheet, QStringLiteral("delete-account-word")), Qt::Key_Return));
    QVERIFY(waitUntil([&] { return errorOf(sheet, QStringLiteral("delete-account-word-error")) == QStringLiteral("Falsches Wort."); }));
    // The line for general errors has to exist and be empty: a message for the field must not
    // appear a second time there.
    QVERIFY(!findWidget<ErrorLine>(sheet, QStringLiteral("delete-account-error"))->message());
    // A refused deletion changes nothing on the device: the account is still there and the user
    // stays on the page.
    QCOMPARE(m_app->scope().read(accountsControllerProvider).accounts.size(), 1);
    QCOMPARE(m_app->location(), QStringLiteral("/settings"));
}

void SettingsTest::secondTapDuringTheCheckDoesNothing()
{
    // The delay keeps the check running long enough for the second click to fall into it.
    server().on("GET", QStringLiteral("/api/me/deletion-check"),
                Reply::json({{"blockingOrganizations", Json::array()}}).delayed(300));
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("delete-account-entry")) != nullptr; }));
    auto *entry = findWidget<DangerTile>(page, QStringLiteral("delete-account-entry"));
    QVERIFY(click(entry));
    // The tile is busy at once after the click, before any reply can have come; this is what turns
    // the second click into nothing.
    QVERIFY(entry->isBusy());
    QVERIFY(click(entry));
    QVERIFY(m_app->waitForScreen(QStringLiteral("delete-account-sheet")));
    // Gives a second request or a second sheet the time to appear before they are counted.
    QVERIFY(m_app->settle());
    QCOMPARE(requestsTo(server(), "GET", QStringLiteral("/api/me/deletion-check")).size(), 1);
    // Searched by type below the window, hidden ones included, so a second sheet behind the first
    // would be counted as well.
    QCOMPARE(m_app->window()->findChildren<DeleteAccountSheet *>().size(), 1);
}

void SettingsTest::blockedDialog_data()
{
    QTest::addColumn<Json>("blocking");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("firstText");
    // The fixture user is an active administrator of organisation 3 only.
    QTest::newRow("one organisation, members missing")
        << Json::array({{{"id", 3}, {"name", "Klinikum Nord"}}}) << QStringList{"Zur Organisation"}
        << "Du bist dort das einzige Mitglied. Lösche zuerst die Organisation.";
    // With 4 other members the advice is to appoint someone else first. Organisation 9 gets no
    // button, because the user does not administer it. As two organisations are listed, the button
    // names the one it opens.
    QTest::newRow("two, administrator of one")
        << Json::array({{{"id", 3}, {"name", "Klinikum Nord"}, {"otherMembers", 4}}, {{"id", 9}, {"name", "Heim Süd"}}})
        << QStringList{"Zu „Klinikum Nord“"}
        << "Du bist die einzige Verwaltung. Ernenne zuerst jemand anderen zur Verwaltung oder lösche die Organisation.";
}

void SettingsTest::blockedDialog()
{
    QFETCH(Json, blocking);
    QFETCH(QStringList, buttons);
    QFETCH(QString, firstText);
    // Replaces the sign-in from init() by one with the administrator role, before open(). The
    // buttons depend on this role.
    m_app->signIn({.role = OrgRole::OrgAdmin});
    server().on("GET", QStringLiteral("/api/me/deletion-check"), Reply::json({{"blockingOrganizations", blocking}}));
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("delete-account-entry")) != nullptr; }));
    QVERIFY(clickNamed(page, QStringLiteral("delete-account-entry")));
    QWidget *dialog = m_app->waitForScreen(QStringLiteral("deletion-blocked-dialog"));
    QVERIFY(dialog);
    QStringList shown;
    // The cast is unchecked, so this object name may only be given to buttons.
    for (QWidget *button : findAllByName(dialog, QStringLiteral("deletion-open-organization")))
        shown << static_cast<QAbstractButton *>(button)->text();
    QCOMPARE(shown, buttons);
    QCOMPARE(findWidget<NoticeBox>(dialog, QStringLiteral("deletion-blocking-organization"))->message(), firstText);
    QVERIFY(clickNamed(dialog, QStringLiteral("deletion-open-organization")));
    QVERIFY(waitUntil([this] { return m_app->location().startsWith(QStringLiteral("/admin/members")); }));
    // The members page has several tabs; the link has to lead to the one about the organisation,
    // where it can be deleted.
    QVERIFY(m_app->location().contains(QStringLiteral("tab=organization")));
}

void SettingsTest::failedCheckIsReported()
{
    server().on("GET", QStringLiteral("/api/me/deletion-check"), Reply::json(500, {{"error", "INTERNAL"}, {"message", "Kaputt."}}));
    QVERIFY(open());
    QWidget *page = screen();
    QVERIFY(waitUntil([&] { return findWidget(page, QStringLiteral("delete-account-entry")) != nullptr; }));
    auto *entry = findWidget<DangerTile>(page, QStringLiteral("delete-account-entry"));
    QVERIFY(click(entry));
    // Any text will do here: the point is that the failure is reported at all.
    QVERIFY(waitUntil([this] { return !m_app->snackText().isEmpty(); }));
    // The tile has to be free again after the failure, so that the check can be repeated, and no
    // sheet may open without an answer.
    QVERIFY(!entry->isBusy());
    QVERIFY(!m_app->window()->findChild<DeleteAccountSheet *>());
}

void SettingsTest::serverCardSurvivesARestart()
{
    QVERIFY(open(QStringLiteral("/settings/app")));
    QWidget *app = screen(QStringLiteral("app-settings-screen"));
    QVERIFY(app);
    auto *advanced = findWidget<SwitchRow>(app, QStringLiteral("advanced-options"));
    QVERIFY(click(advanced->toggle()));
    QVERIFY(waitUntil([&] { return findWidget(app, QStringLiteral("server-settings-card")) != nullptr; }));
    // The pointer from before the restart is not used again; the page is opened and looked up
    // anew.
    QVERIFY(m_app->restart());
    m_app->router().go(QStringLiteral("/settings/app"));
    app = screen(QStringLiteral("app-settings-screen"));
    QVERIFY(app);
    // The switch is not touched a second time, so the card can only be there because the choice
    // was stored.
    QVERIFY(waitUntil([&] { return findWidget(app, QStringLiteral("server-settings-card")) != nullptr; }));
}

// The version is added only when the status is "UP" and a version is given. A reply without a
// status is shown as "UNKNOWN" and is not taken for a connection.
void SettingsTest::connectionResults_data()
{
    QTest::addColumn<Json>("health");
    QTest::addColumn<QString>("text");
    QTest::newRow("up with version") << Json{{"status", "UP"}, {"version", "2.4.0"}} << "Verbunden – Server-Version 2.4.0.";
    QTest::newRow("up without version") << Json{{"status", "UP"}} << "Verbunden.";
    QTest::newRow("no status") << Json::object() << "Server meldet Status „UNKNOWN“.";
    QTest::newRow("down") << Json{{"status", "DOWN"}} << "Server meldet Status „DOWN“.";
}

void SettingsTest::connectionResults()
{
    QFETCH(Json, health);
    QFETCH(QString, text);
    server().on("GET", QStringLiteral("/api/health"), Reply::json(health));
    QVERIFY(open(QStringLiteral("/settings/app")));
    // Sets the option directly instead of through the switch, which serverCardSurvivesARestart()
    // already covers. The card with the test button appears only with it.
    m_app->scope().controller(advancedOptionsProvider).set(true);
    QWidget *app = screen(QStringLiteral("app-settings-screen"));
    QVERIFY(waitUntil([&] { return findWidget(app, QStringLiteral("server-card-test")) != nullptr; }));
    // Below the fold of the window: pressed as the keyboard would.
    auto *test = findWidget<QAbstractButton>(app, QStringLiteral("server-card-test"));
    // click() on a disabled button does nothing, so without this check the test would only run
    // into the wait below and not show the cause.
    QVERIFY(test && test->isEnabled());
    test->click();
    QVERIFY(waitUntil([&] {
        auto *label = findWidget<QLabel>(app, QStringLiteral("connection-result-text"));
        return label && label->text() == text;
    }));
}

// Only the gender changes between the rows; the role stays the same and its German word follows
// the gender.
void SettingsTest::organisationAndStationEntries_data()
{
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("stationRole");
    QTest::newRow("employee") << "MALE" << "Mitarbeiter";
    QTest::newRow("female employee") << "FEMALE" << "Mitarbeiterin";
}

void SettingsTest::organisationAndStationEntries()
{
    QFETCH(QString, gender);
    answerMe([&](Json &user) { user["gender"] = gender.toStdString(); });
    QVERIFY(open(QStringLiteral("/settings/app")));
    QWidget *app = screen(QStringLiteral("app-settings-screen"));
    // Waits for the title and not just for the entry, so the subtitle is read only after the
    // station's data has arrived.
    QVERIFY(waitUntil([&] {
        auto *station = findWidget<SettingsEntry>(app, QStringLiteral("app-settings-station"));
        return station && station->title() == QStringLiteral("Interne 3 – Kardiologie");
    }));
    QTEST(subtitleOf(app, QStringLiteral("app-settings-station")), "stationRole");
    QCOMPARE(findWidget<SettingsEntry>(app, QStringLiteral("app-settings-organization"))->title(), QStringLiteral("Klinikum Nord"));
}

void SettingsTest::serverPageOpenedDirectlyLeavesToLogin()
{
    // Removes the account that init() signed in, so that the page is opened by someone who is not
    // signed in.
    m_app->storeAccounts({});
    QVERIFY(m_app->start(QStringLiteral("/server")));
    QWidget *page = m_app->waitForScreen(QStringLiteral("serverSettingsScreen"));
    QVERIFY(page);
    // The page was opened directly, so there is no earlier page to return to, and going back has
    // to lead to the login page instead.
    QVERIFY(clickNamed(page, QStringLiteral("serverScreenBack")));
    QVERIFY(waitUntil([this] { return m_app->location().startsWith(QStringLiteral("/login")); }));
}

// Names the class whose slots are run. The moc file is included below because a class with
// Q_OBJECT that is defined in a .cpp file needs its generated code in the same translation unit.
VELMORANTHIX_TEST_MAIN(SettingsTest)

} // namespace settings_pages_test
#include "settings_pages_test.moc"
