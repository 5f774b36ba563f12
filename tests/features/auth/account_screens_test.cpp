// The account chooser, the account switcher and its runner, the splash and
// unreachable pages and the server rename, driven headless against the
// loopback server and secure storage in memory.

#include "core/api/task_runner.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/auth/server_profiles.h"
#include "core/settings/preference_keys.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/account_chooser.h"
#include "features/auth/account_switcher.h"
#include "features/auth/loading_mark.h"
#include "features/auth/login_flow.h"
#include "features/auth/server_pill.h"
#include "features/auth/server_switcher.h"
#include "features/auth/splash_screen.h"
#include "features/auth/unreachable_screen.h"
#include "support/accessibility_probe.h"
#include "support/http_test_server.h"
#include "support/recording_http_client.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <algorithm>

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace account_screens_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Taken from the store's own constant, so the records that storeAccounts writes stay under the key
// the class names, even if that key changes.
const QString kStoredAccountsKey = QString::fromLatin1(SecureAccountStore::kAccountsKey);

// Builds the body of a profile reply, with address and display name derived from the id: meJson(1)
// gives "User 1" and an address starting with user1. Tests compare against these derived texts to
// tell a record refreshed by the server from the seeded one, so changing the pattern breaks the
// chooser and logout dialog checks.
Json meJson(qint64 id)
{
    return Json{{"user",
                 {{"id", id},
                  {"email", toStd(QStringLiteral("user%1@klinik.at").arg(id))},
                  {"firstName", "Anna"},
                  {"lastName", "Berger"},
                  {"displayName", toStd(QStringLiteral("User %1").arg(id))},
                  {"emailVerified", true},
                  {"createdAt", "2025-01-01T00:00:00Z"}}},
                {"organizations", Json::array()}};
}

// One stored account as a test describes it. Tests fill it by position (id, server, token, last
// used, email, name, expired), so a new field belongs at the end with a default; inserting one in
// the middle would shift the values of the longer seeds.
struct AccountSeed {
    QString id;
    QString server;
    std::optional<QString> token; // none: signed out
    QString lastUsed = QStringLiteral("2026-01-01T00:00:00Z");
    std::optional<QString> email = std::nullopt;
    std::optional<QString> name = std::nullopt;
    // Last in the list, so a test that sets it has to spell out everything before it, as the
    // second half of the splash test does.
    bool expired = false;
};

// Turns a seed into the stored JSON record. Optional values become an explicit JSON null instead
// of being left out, and userId is 1 for every seed, so tests must tell accounts apart by id and
// not by user.
Json accountJson(const AccountSeed &seed)
{
    // A signed-out account has null in place of the whole tokens object. A signed-in one has an
    // object with just the access token, whose expiry and refresh token are null. Both branches
    // have to be Json for the conditional to have one type, hence Json(nullptr).
    const Json tokens = seed.token ? Json{{"accessToken", toStd(*seed.token)}, {"accessExpiresAt", nullptr},
                                          {"refreshToken", nullptr}, {"refreshExpiresAt", nullptr}}
                                   : Json(nullptr);
    return Json{{"id", toStd(seed.id)},
                {"serverBaseUrl", toStd(seed.server)},
                {"userId", 1},
                {"email", seed.email ? Json(toStd(*seed.email)) : Json(nullptr)},
                {"displayName", seed.name ? Json(toStd(*seed.name)) : Json(nullptr)},
                {"organisationName", nullptr},
                {"stationLead", false},
                {"tokens", tokens},
                {"lastUsedAt", toStd(seed.lastUsed)},
                {"sessionExpired", seed.expired}};
}

// Builds an account directly in memory for tests of the pure rules, which take an AccountsState
// and need neither storage nor a server. The token is derived from the id, so a signed-in account
// "in" carries "t-in".
StoredAccount account(const QString &id, const QString &server, bool signedIn, const QString &lastUsed = {})
{
    StoredAccount stored;
    stored.id = id;
    stored.serverBaseUrl = server;
    if (signedIn)
        stored.tokens = StoredTokens{QStringLiteral("t-") + id, std::nullopt, std::nullopt, std::nullopt};
    // Without a date the field keeps the default of StoredAccount; parsing the empty text would
    // store an invalid date instead.
    if (!lastUsed.isEmpty())
        stored.lastUsedAt = QDateTime::fromString(lastUsed, Qt::ISODate);
    return stored;
}

// The confirmation dialog open in the window of widget, or nullptr.
ModalOverlay *openDialog(QWidget *widget)
{
    // With several overlays open the last of the list counts. A test that closes one dialog and
    // opens another therefore waits for nullptr in between, or it could go on working with the old
    // one.
    const QList<ModalOverlay *> overlays = ModalOverlay::openOverlays(widget);
    return overlays.isEmpty() ? nullptr : overlays.last();
}

// A missing label gives an empty text, so the caller's comparison fails with a readable message
// instead of reading through a null pointer.
QString dialogText(ModalOverlay *overlay, const QString &name)
{
    auto *label = findWidget<QLabel>(overlay, name);
    return label ? label->text() : QString();
}

// The labels of the account rows shown now, in their order.
QStringList tileLabels(QWidget *root)
{
    QStringList labels;
    // Rows are collected in the order findChildren meets them, so the expected lists in the tests
    // also check the sorting. Hidden rows are skipped relative to root, which keeps the result
    // independent of whether the window itself is on screen.
    for (AccountTile *tile : root->findChildren<AccountTile *>()) {
        if (tile->isVisibleTo(root))
            labels << tile->account().label();
    }
    return labels;
}

// A keyring that answers only when told (a locked one asks for its password first); it holds nothing.
class HeldKeyring final : public SecureStorage {
public:
    // Single shot, so one answer() gives exactly one timeout and the timer does not keep firing
    // after the waiting reads have resumed.
    HeldKeyring() { m_gate.setSingleShot(true); }
    // Starts a timer of 0 ms instead of resuming the reader directly, so the read goes on from the
    // event loop and not inside this call. Call it while a read is waiting: m_answered is set by
    // the resumed read, so a timeout that nobody awaits leaves the next read waiting.
    void answer() { m_gate.start(0); }

    QCoro::Task<std::optional<QString>> read(QString) override
    {
        // Reads that start before the answer all wait for the same timeout. Later ones must not
        // wait at all, since the timer has already fired and nothing starts it again.
        if (!m_answered)
            co_await qCoro(&m_gate, &QTimer::timeout);
        m_answered = true;
        co_return std::nullopt;
    }
    // Writes succeed and drop their value, which fits a store that reads as empty.
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }

private:
    QTimer m_gate;
    bool m_answered = false;
};

} // namespace

class AccountScreensTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chooserAvailable_data();
    void chooserAvailable();
    void chooserHiddenWhileSkippedOrVerifying();
    void orderedAccountsPutsActiveFirst();
    void chooserRemovesAccountAfterConfirmation();
    void removingLastAccountHidesChooser();
    void unnamedAccountIsLabelledKonto();
    void hintNamesServerWithoutAccounts();
    void pillShownWhileAddingWithoutActive();
    void pillMadeBeforeItsPageOpensNoWindow();
    void pillOffersServerChangeAfterUnansweredSignIn_data();
    void pillOffersServerChangeAfterUnansweredSignIn();

    void switcherSummaryForOneAccount();
    void logoutDialogNamesNextAccountAndServer();
    void removeOfActiveAccountAsksLikeLogout();
    void switchToSignedOutSkipsChooser();
    void pickingServerWithoutAccountsLeadsToSignIn();
    void renameToEmptyRestoresDefaultName();
    void knownServerRowsShowTheirContent_data();
    void knownServerRowsShowTheirContent();
    void addServerFormGrowsTheDialog_data();
    void addServerFormGrowsTheDialog();
    void remotePlainHttpServerGetsNothing();

    void splashShowsWhatFitsTheAccount();
    void splashHintAfterWaitAndRetry();
    void splashTellsOfAWaitingKeyring();
    void loadingMarkStandsCompleteWithReducedMotion();

    void unreachableWording_data();
    void unreachableWording();
    void unreachableCountsDownThroughSchedule();
    void unreachableManualRetryMovesOn();
    void unreadableProfileSaysTheServerAnswered();
    void unreachableServerVariantShowsDetail();

private:
    void storeAccounts(const QList<AccountSeed> &seeds, const std::optional<QString> &activeId);
    void startAuth();
    // Signed in on api(), with other() remembered as "Klinikum Süd"; the switcher open in window.
    ModalOverlay *openSwitcherWithTwoServers(QWidget &window, QSize size);
    // api() and other() lie on the same loopback server and differ only in their path, yet the
    // program is expected to treat them as two servers. They are computed at each call because the
    // address is known only once m_server exists.
    [[nodiscard]] QString api() const { return m_server->url(QStringLiteral("/api")); }
    [[nodiscard]] QString other() const { return m_server->url(QStringLiteral("/other/api")); }
    ProviderScope &scope() { return m_env->scope(); }

    // Declared before m_env, so it is also destroyed after it: members go in reverse order, the
    // same order that cleanup uses.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
};

void AccountScreensTest::init()
{
    // A fixed display time, set before each test, so that a value set elsewhere in the process
    // does not carry over.
    SnackBar::setDisplayTime(std::chrono::milliseconds(5000));
    // The server comes first because api(), used for the preference below, asks it for its
    // address. The preference is set before any provider is read, so that the scope starts out on
    // the loopback server.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), api());
    // Slow timers: the tests step the countdowns themselves.
    scope().overrideWithValue(authTimingsProvider, AuthTimings{.slowStartHint = std::chrono::hours(1),
                                                               .unreachableTick = std::chrono::hours(1),
                                                               .probeDebounce = std::chrono::milliseconds(10)});
    // Accepts one token only: "t-a" signs in as user 1, and any other or missing token gets a 401.
    // A test that needs an active signed-in account on api() must therefore seed the token "t-a";
    // tests of an unreachable server replace this handler before they start the restore.
    m_server->on("GET", QStringLiteral("/api/me"), [](const HttpTestServer::Request &request) {
        if (request.header("Authorization") == "Bearer t-a")
            return Reply::json(meJson(1));
        return Reply::json(401, {{"code", "UNAUTHORIZED"}, {"message", "Nicht angemeldet."}});
    });
    // Logout is answered on both servers, so a sign-out works whichever of the two the account
    // belongs to.
    m_server->on("POST", QStringLiteral("/api/auth/logout"), Reply::empty(204));
    m_server->on("POST", QStringLiteral("/other/api/auth/logout"), Reply::empty(204));
    m_server->on("GET", QStringLiteral("*/health"), Reply::json({{"status", "UP"}}));
}

void AccountScreensTest::cleanup()
{
    // The scope goes before the server, so that whatever in it still talks to the server is torn
    // down while the server exists.
    m_env.reset();
    m_server.reset();
}

// Writes the account list straight into secure storage, past the accounts controller, as if left
// there by an earlier run. It has to come before startAuth or the first ensureLoaded, because the
// tests rely on the list being picked up by that first load. An empty seed list writes a valid
// record without accounts.
void AccountScreensTest::storeAccounts(const QList<AccountSeed> &seeds, const std::optional<QString> &activeId)
{
    Json list = Json::array();
    for (const AccountSeed &seed : seeds)
        list.push_back(accountJson(seed));
    const Json body{{"version", 1}, {"activeId", activeId ? Json(toStd(*activeId)) : Json(nullptr)}, {"accounts", list}};
    QVERIFY(task_runner::run(m_env->secureStorage().write(kStoredAccountsKey, QString::fromStdString(body.dump()))).ok());
}

void AccountScreensTest::startAuth()
{
    (void)scope().controller(authControllerProvider);
    // Asking for the controller above sets the restore off; this waits until it has left
    // Initializing. It does not say where the restore ended: that may be signed in, signed out or
    // unreachable, so tests that need a particular status check for it themselves.
    QVERIFY(waitUntil([this] { return scope().read(authControllerProvider).status != AuthStatus::Initializing; }));
}

// --- the chooser's rules

void AccountScreensTest::chooserAvailable_data()
{
    // Each row is one state of the accounts as seen from server "here". The last column is the
    // expected answer, the others are copied into an AccountsState by the test below.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QList<StoredAccount>>("accounts");
    QTest::addColumn<QString>("activeId");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("available");
    // Written without a trailing slash, while the test asks about the same address with one. The
    // rows that expect true thus also prove that the comparison of servers ignores the slash.
    const QString here = QStringLiteral("https://a.klinik.at/api");
    const QString there = QStringLiteral("https://b.klinik.at/api");
    const auto in = account(QStringLiteral("in"), here, true);
    const auto out = account(QStringLiteral("out"), here, false);
    const auto second = account(QStringLiteral("second"), here, true);
    const auto elsewhere = account(QStringLiteral("elsewhere"), there, true);
    // The account alone would be reason enough for the chooser, as the row "no active" shows; what
    // forbids it here is that the list has not been loaded yet.
    QTest::newRow("still loading") << false << QList{in} << QString() << false << false;
    QTest::newRow("nothing stored") << true << QList<StoredAccount>{} << QString() << false << false;
    // The same accounts as in "no active", but the user is adding another one, which takes
    // precedence over choosing.
    QTest::newRow("adding without active") << true << QList{in} << QString() << true << false;
    QTest::newRow("only other servers") << true << QList{elsewhere} << QString() << false << false;
    QTest::newRow("no active") << true << QList{in} << QString() << false << true;
    // An active id that matches no stored account counts as no active account, so the chooser is
    // offered instead of being blocked by a stale id.
    QTest::newRow("active id unknown") << true << QList{in} << QStringLiteral("gone") << false << true;
    QTest::newRow("active signed in with others") << true << QList{in, second} << QStringLiteral("in") << false << false;
    // The signed-out active account is the only one on this server, and the one elsewhere does not
    // count, so there is nothing to choose between. In the next row a second account on the same
    // server turns the answer to true.
    QTest::newRow("signed-out active alone") << true << QList{out, elsewhere} << QStringLiteral("out") << false << false;
    QTest::newRow("signed-out active with second") << true << QList{out, second} << QStringLiteral("out") << false << true;
}

void AccountScreensTest::chooserAvailable()
{
    QFETCH(bool, loaded);
    QFETCH(QList<StoredAccount>, accounts);
    QFETCH(QString, activeId);
    QFETCH(bool, adding);
    QFETCH(bool, available);
    AccountsState state;
    state.loaded = loaded;
    state.accounts = accounts;
    // An empty column stands for no active account. The optional must then stay unset, because an
    // id that is set but empty would be a different case from none.
    if (!activeId.isEmpty())
        state.activeId = activeId;
    state.adding = adding;
    QCOMPARE(accountChooserAvailable(state, QStringLiteral("https://a.klinik.at/api/")), available);
}

void AccountScreensTest::chooserHiddenWhileSkippedOrVerifying()
{
    // Two signed-out accounts and no active one: the restore has nobody to sign in, which leaves
    // the chooser as the place to go.
    storeAccounts({{QStringLiteral("a"), api(), std::nullopt}, {QStringLiteral("b"), api(), std::nullopt}}, std::nullopt);
    startAuth();
    QTRY_VERIFY(scope().read(showAccountChooserProvider));
    // Skipping only hides the chooser: the accounts are still there, so the way back to them is
    // offered, and reset() brings the chooser back without a reload.
    scope().controller(accountChooserSkippedProvider).skip();
    QVERIFY(!scope().read(showAccountChooserProvider));
    QVERIFY(scope().read(backToAccountsAvailableProvider));
    scope().controller(accountChooserSkippedProvider).reset();
    QVERIFY(scope().read(showAccountChooserProvider));
    // A sign-in by link in progress hides the chooser too, independent of the skip flag, which was
    // reset just before.
    scope().controller(deepLinkLoginProvider).setBusy();
    QVERIFY(!scope().read(showAccountChooserProvider));
}

void AccountScreensTest::orderedAccountsPutsActiveFirst()
{
    AccountsState state;
    state.loaded = true;
    // The active account has the oldest date and the newest one lies on the other server. Sorting
    // by date alone would give far, new, mid, old; the expected old, far, new, mid shows that the
    // active account is moved to the front and the rest stay newest first.
    state.accounts = {account(QStringLiteral("old"), api(), true, QStringLiteral("2026-01-01T00:00:00Z")),
                      account(QStringLiteral("new"), api(), true, QStringLiteral("2026-03-01T00:00:00Z")),
                      account(QStringLiteral("far"), other(), true, QStringLiteral("2026-04-01T00:00:00Z")),
                      account(QStringLiteral("mid"), api(), true, QStringLiteral("2026-02-01T00:00:00Z"))};
    state.activeId = QStringLiteral("old");
    auto ids = [](const QList<StoredAccount> &list) {
        QStringList out;
        for (const StoredAccount &a : list)
            out << a.id;
        return out;
    };
    QCOMPARE(ids(orderedAccounts(state)), (QStringList{"old", "far", "new", "mid"}));
    QCOMPARE(ids(orderedAccounts(state, api())), (QStringList{"old", "new", "mid"}));
    // The active account on another server does not lead the list of this one.
    QCOMPARE(ids(orderedAccounts(state, other())), (QStringList{"far"}));
}

void AccountScreensTest::chooserRemovesAccountAfterConfirmation()
{
    // Both seeds have names of their own. The first account gets signed in and takes over "User 1"
    // from the server's reply, while the signed-out one is never asked about and keeps its stored
    // name; the labels expected below rest on this.
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a"), QStringLiteral("2026-02-01T00:00:00Z"),
                    QStringLiteral("anna@klinik.at"), QStringLiteral("Anna")},
                   {QStringLiteral("b"), api(), std::nullopt, QStringLiteral("2026-01-01T00:00:00Z"),
                    QStringLiteral("bert@klinik.at"), QStringLiteral("Bert")}},
                  QStringLiteral("a"));
    startAuth();
    // Anna is signed in (her record now comes from the server); looking at the
    // server's accounts leaves no account active, so the chooser is offered.
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    QVERIFY(task_runner::run(scope().controller(authControllerProvider).showServerAccounts()).ok());
    QTRY_VERIFY(scope().read(showAccountChooserProvider));
    QWidget window;
    window.resize(1280, 820);
    auto *view = new LoginAccountsView(scope(), &window);
    view->resize(window.size());
    window.show();
    QTRY_COMPARE(tileLabels(view), (QStringList{"User 1", "Bert"}));
    // The signed-out row reads "Anmelden", the signed-in one has a chevron.
    QCOMPARE(findAllByText(view, QStringLiteral("Anmelden")).size(), 1);
    QVERIFY(findByText(view, QStringLiteral("Anmeldung abgelaufen")));

    // Both rows use the same object name for their menu button, so the tooltip, which names the
    // account, is what tells them apart.
    auto menus = view->findChildren<QToolButton *>(QStringLiteral("removeAccountMenu"));
    QCOMPARE(menus.size(), 2);
    QToolButton *bertMenu = nullptr;
    for (QToolButton *menu : menus) {
        if (toolTipAsRead(menu->toolTip()) == QStringLiteral("Aktionen für Bert"))
            bertMenu = menu;
    }
    QVERIFY(bertMenu);
    bertMenu->menu()->actions().first()->trigger();
    // Checked without waiting: the dialog has to be open as soon as the menu entry has been
    // triggered.
    ModalOverlay *dialog = openDialog(view);
    QVERIFY(dialog);
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-title")), QStringLiteral("Konto entfernen?"));
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-message")),
             QStringLiteral("bert@klinik.at wird von diesem Gerät entfernt. Du kannst dich jederzeit wieder anmelden."));
    // Dismissing changes nothing.
    QVERIFY(clickText(dialog, QStringLiteral("Abbrechen")));
    // Closing takes turns of the event loop. The old dialog must be gone before the entry is
    // triggered again, or openDialog could return it instead of the new one.
    QTRY_VERIFY(!openDialog(view));
    QCOMPARE(scope().read(accountsControllerProvider).accounts.size(), 2);

    bertMenu->menu()->actions().first()->trigger();
    dialog = openDialog(view);
    QVERIFY(dialog);
    QVERIFY(clickText(dialog, QStringLiteral("Entfernen")));
    // The account leaves the state first and the row leaves the view after that, so each is waited
    // for on its own.
    QTRY_COMPARE(scope().read(accountsControllerProvider).accounts.size(), 1);
    QTRY_COMPARE(tileLabels(view), QStringList{"User 1"});
}

void AccountScreensTest::removingLastAccountHidesChooser()
{
    // A single signed-out account with none active is enough for the chooser to be offered, so
    // removing it is what takes the chooser away again.
    storeAccounts({{QStringLiteral("b"), api(), std::nullopt}}, std::nullopt);
    startAuth();
    QTRY_VERIFY(scope().read(showAccountChooserProvider));
    QWidget window;
    window.resize(400, 700);
    auto *view = new LoginAccountsView(scope(), &window);
    view->resize(window.size());
    window.show();
    auto *menu = findWidget<QToolButton>(view, QStringLiteral("removeAccountMenu"));
    QVERIFY(menu);
    menu->menu()->actions().first()->trigger();
    QVERIFY(clickText(openDialog(view), QStringLiteral("Entfernen")));
    QTRY_VERIFY(!scope().read(showAccountChooserProvider));
    QVERIFY(scope().read(accountsControllerProvider).accounts.isEmpty());
    // The view is still alive here although the provider already says that it should not be shown;
    // it has to drop its row by itself.
    QTRY_VERIFY(!findWidget(view, QStringLiteral("accountTile")));
}

void AccountScreensTest::unnamedAccountIsLabelledKonto()
{
    storeAccounts({{QStringLiteral("b"), api(), std::nullopt, QStringLiteral("2026-01-01T00:00:00Z"), std::nullopt,
                    QStringLiteral("")}},
                  std::nullopt);
    startAuth();
    QWidget window;
    window.resize(400, 700);
    auto *view = new LoginAccountsView(scope(), &window);
    view->resize(window.size());
    window.show();
    auto *name = findWidget<QLabel>(view, QStringLiteral("accountTileName"));
    QVERIFY(name);
    // The fallback "Konto" is checked in each place that speaks of the account: the row, the
    // tooltip of its menu and the sentence in the confirmation. All three have to fall back, or
    // one of them would show a gap where the name belongs.
    QCOMPARE(name->accessibleName(), QStringLiteral("Konto"));
    auto *menu = findWidget<QToolButton>(view, QStringLiteral("removeAccountMenu"));
    QCOMPARE(toolTipAsRead(menu->toolTip()), QStringLiteral("Aktionen für Konto"));
    menu->menu()->actions().first()->trigger();
    QCOMPARE(dialogText(openDialog(view), QStringLiteral("confirm-dialog-message")),
             QStringLiteral("Konto wird von diesem Gerät entfernt. Du kannst dich jederzeit wieder anmelden."));
}

void AccountScreensTest::hintNamesServerWithoutAccounts()
{
    // Another port is another server.
    storeAccounts({{QStringLiteral("far"), QStringLiteral("http://127.0.0.1:9/api"), std::nullopt}}, std::nullopt);
    startAuth();
    // Signing in moves to this server, where no account is stored.
    QVERIFY(task_runner::run(applyLoginServer(scope(), api())).ok());
    QWidget page;
    auto *hint = new NoAccountOnServerHint(scope(), &page);
    page.show();
    QTRY_VERIFY(hint->isVisible());
    // Read from the provider instead of written out, since the loopback server's address is not
    // known before the run.
    const QString name = scope().read(currentServerProvider).displayName;
    QCOMPARE(findWidget<QLabel>(hint, QStringLiteral("noAccountOnServerText"))->text(),
             QStringLiteral("Noch kein Konto auf ") + name);
    QVERIFY(findByText(hint, QStringLiteral("Anderen Server wählen")));
    // The stored account belongs to another server, so for this one there is nothing to choose and
    // the hint takes the chooser's place.
    QVERIFY(!scope().read(showAccountChooserProvider));
}

void AccountScreensTest::pillShownWhileAddingWithoutActive()
{
    // Production only, nothing else known: the pill shows just while adding.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), defaultServerBaseUrl());
    // The restart comes after the preference has been changed, so that the scope starts with the
    // built-in server. The timings are then set on the restarted scope, this time with their
    // default values.
    m_env->restart();
    scope().overrideWithValue(authTimingsProvider, AuthTimings{});
    storeAccounts({}, std::nullopt);
    startAuth();
    QWidget page;
    auto *pill = new ServerPill(scope(), &page);
    page.show();
    // The counterpart to the check after startAdding: with the same server and no accounts the
    // pill is hidden, so adding is the one thing that makes it appear.
    QVERIFY(!pill->isVisible());
    QVERIFY(task_runner::run(scope().controller(accountsControllerProvider).startAdding()).ok());
    QTRY_VERIFY(pill->isVisible());
    QCOMPARE(pill->info().label, QStringLiteral("Produktion"));
    QCOMPARE(pill->actionWord(), QStringLiteral("Anderer Server"));
    QVERIFY(!pill->info().noteworthy);
}

void AccountScreensTest::pillMadeBeforeItsPageOpensNoWindow()
{
    // Screens make the pill first and place it later; a shown pill without a
    // parent opened a window of its own and took the activation from the program's.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), defaultServerBaseUrl());
    m_env->restart();
    scope().overrideWithValue(authTimingsProvider, AuthTimings{});
    storeAccounts({}, std::nullopt);
    startAuth();
    QVERIFY(task_runner::run(scope().controller(accountsControllerProvider).startAdding()).ok());
    // Makes sure that the state already asks for the pill before one is made. Otherwise the pill
    // would be hidden for lack of a reason and the checks below would prove nothing.
    QVERIFY(scope().read(serverPillShownProvider));
    auto *pill = new ServerPill(scope());
    QVERIFY(!pill->isVisible());
    // Qt counts any widget without a parent as a window, so isWindow() alone says little. The
    // attribute is set once the widget has really been created as a window, and that must not have
    // happened.
    QVERIFY(!pill->isWindow() || !pill->testAttribute(Qt::WA_WState_Created));
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    // Adding it to the layout makes the page its parent, so the pill shows together with the page
    // and is deleted with it.
    layout->addWidget(pill);
    page.show();
    QVERIFY(pill->isVisible());
}

void AccountScreensTest::pillOffersServerChangeAfterUnansweredSignIn_data()
{
    // The failure: "" no answer, else the code of a refusal or of a security refusal.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("serverInUse");
    QTest::addColumn<bool>("shown");
    // Only this row expects the pill: the attempt got no answer at all, and it went to the server
    // that is in use. Each of the other rows changes one of these two conditions.
    QTest::newRow("no answer from the server in use") << QString() << true << true;
    QTest::newRow("a refusal from the server in use") << "UNAVAILABLE" << true << false;
    QTest::newRow("no answer from another server") << QString() << false << false;
    // Reached, but not verified: the server is not offline.
    QTest::newRow("a certificate failure of the server in use") << "TLS_ERROR" << true << false;
}

void AccountScreensTest::pillOffersServerChangeAfterUnansweredSignIn()
{
    // With only the built-in server known, an unreachable server left no way to change the address.
    QFETCH(QString, failure);
    QFETCH(bool, serverInUse);
    QFETCH(bool, shown);
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), defaultServerBaseUrl());
    m_env->restart();
    storeAccounts({}, std::nullopt);
    startAuth();
    QWidget page;
    page.resize(1280, 820);
    auto *pill = new ServerPill(scope(), &page);
    page.show();
    QVERIFY(!pill->isVisible());

    // Chooses the kind of error from the column: an empty text gives a network error without any
    // reply, "TLS_ERROR" a connection that could not be verified, and anything else a 503 reply
    // with the text as its code.
    const ApiException error = failure.isEmpty()
        ? ApiException::network(std::make_exception_ptr(NetworkFailure(QStringLiteral("Connection refused"))))
        : failure == u"TLS_ERROR"
        ? ApiException::insecureConnection(std::make_exception_ptr(NetworkFailure(QStringLiteral("SSL handshake failed"))))
        : ApiException(503, failure, QStringLiteral("Wartung."));
    // Reports the outcome of a sign-in directly, so no login form and no real connection to the
    // built-in server are needed. The address tells which server the attempt went to.
    noteSignInAttempt(scope(), serverInUse ? defaultServerBaseUrl() : other(), std::make_exception_ptr(error));
    // The provider notes an unanswered attempt whichever server it went to, so this depends on
    // failure alone. In the row "no answer from another server" it holds a value and the pill
    // still stays hidden, because that server is not the one in use.
    QCOMPARE(scope().read(signInServerUnreachableProvider).has_value(), failure.isEmpty());
    QTRY_COMPARE(pill->isVisible(), shown);
    QVERIFY(!loginServerPillVisible(scope())); // the pill's own rule is unchanged
    if (!shown)
        return;
    QCOMPARE(pill->info().label, QStringLiteral("Produktion"));
    QCOMPARE(pill->actionWord(), QStringLiteral("Ändern"));
    QVERIFY(click(pill));
    QTRY_VERIFY(openDialog(&page) && findWidget(openDialog(&page), QStringLiteral("serverSwitcherPanel")));
    openDialog(&page)->dismiss();

    // The next attempt that gets an answer hides it again.
    noteSignInAttempt(scope(), defaultServerBaseUrl(), nullptr);
    QTRY_VERIFY(!pill->isVisible());
}

// --- the account switcher and its runner

void AccountScreensTest::switcherSummaryForOneAccount()
{
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    startAuth();
    QWidget window;
    window.resize(1280, 820);
    auto *panel = new AccountSwitcherPanel(scope(), &window);
    window.show();
    QCOMPARE(findWidget<QLabel>(panel, QStringLiteral("accountSwitcherSummary"))->text(),
             QStringLiteral("Angemeldet auf diesem Gerät"));
    // Signing out of all accounts and naming the server make sense only with a second account or
    // server, so neither may appear for a single account.
    QVERIFY(!findByText(panel, QStringLiteral("Alle abmelden")));
    QVERIFY(!findWidget(panel, QStringLiteral("accountSwitcherServerChip")));
    QVERIFY(findWidget(panel, QStringLiteral("accountTileCheck")));

    // The panel does not act itself: it reports the chosen action through picked, and the
    // AccountActionRunner carries it out. The test takes the action out of the signal and hands it
    // over, as the owner of the panel has to do.
    QSignalSpy picked(panel, &AccountSwitcherPanel::picked);
    QVERIFY(clickText(panel, QStringLiteral("Abmelden")));
    QCOMPARE(picked.count(), 1);
    const auto action = picked.at(0).at(0).value<AccountAction>();
    QCOMPARE(action.kind, AccountActionKind::Logout);

    // The returned task stays open while the dialog waits for an answer. The dialog is already
    // there when run() returns, so it is looked up without waiting; cancelling it completes the
    // task and leaves the account active.
    auto run = AccountActionRunner::of(scope()).run(&window, action);
    ModalOverlay *dialog = openDialog(&window);
    QVERIFY(dialog);
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-title")), QStringLiteral("Abmelden?"));
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-message")),
             QStringLiteral("Du kannst dich jederzeit wieder anmelden."));
    QVERIFY(clickText(dialog, QStringLiteral("Abbrechen")));
    QTRY_VERIFY(run.isReady());
    QVERIFY(scope().read(accountsControllerProvider).active().has_value());
}

void AccountScreensTest::logoutDialogNamesNextAccountAndServer()
{
    // The account on the other server needs a profile reply as well, because signing out of the
    // first one moves on to it. This handler does not look at the token, so "t-far" is accepted
    // here.
    m_server->on("GET", QStringLiteral("/other/api/me"), Reply::json(meJson(2)));
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a"), QStringLiteral("2026-02-01T00:00:00Z"),
                    QStringLiteral("anna@klinik.at"), QStringLiteral("Anna")},
                   {QStringLiteral("far"), other(), QStringLiteral("t-far"), QStringLiteral("2026-01-01T00:00:00Z"),
                    std::nullopt, QStringLiteral("Franz")}},
                  QStringLiteral("a"));
    startAuth();
    QWidget window;
    window.resize(1280, 820);
    auto *panel = new AccountSwitcherPanel(scope(), &window);
    window.show();
    // Two servers hold accounts: grouped by server.
    QTRY_COMPARE(panel->findChildren<QWidget *>(QStringLiteral("accountSwitcherGroup")).size(), 2);
    QCOMPARE(findWidget<QLabel>(panel, QStringLiteral("accountSwitcherSummary"))->text(),
             QStringLiteral("2 Konten auf diesem Gerät"));
    QVERIFY(findByText(panel, QStringLiteral("Alle abmelden")));

    // The display name of the other server depends on its address, so it is looked up among the
    // known servers for the sentence expected below.
    QString farServer;
    for (const ServerEntry &entry : scope().read(knownServersProvider)) {
        if (entry.baseUrl == other())
            farServer = entry.displayName;
    }
    // No account id is given: a logout is about the active account.
    auto run = AccountActionRunner::of(scope()).run(&window, {.kind = AccountActionKind::Logout});
    ModalOverlay *dialog = openDialog(&window);
    QVERIFY(dialog);
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-title")), QStringLiteral("Von diesem Konto abmelden?"));
    // The address is the one from the server's profile of user 1, not the seeded one, because the
    // restore has refreshed that account. The other account has not been asked about yet and
    // appears under its stored name.
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-message")),
             QStringLiteral("user1@klinik.at wird von diesem Gerät entfernt. Danach geht es mit Franz auf ") + farServer
                 + QStringLiteral(" weiter."));
    QVERIFY(clickText(dialog, QStringLiteral("Abmelden")));
    QTRY_VERIFY(run.isReady());
    QTRY_VERIFY(!scope().read(accountsControllerProvider).byId(QStringLiteral("a")).has_value());
}

void AccountScreensTest::removeOfActiveAccountAsksLikeLogout()
{
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}, {QStringLiteral("b"), api(), std::nullopt}},
                  QStringLiteral("a"));
    startAuth();
    QWidget window;
    window.resize(1280, 820);
    window.show();
    // Removing the active account is asked in the same words as signing out of it, since the
    // program has to go on with another account afterwards. The inactive account below gets the
    // shorter question "Konto abmelden?".
    auto run = AccountActionRunner::of(scope()).run(&window, {.kind = AccountActionKind::Remove,
                                                               .accountId = QStringLiteral("a")});
    ModalOverlay *dialog = openDialog(&window);
    QVERIFY(dialog);
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-title")), QStringLiteral("Von diesem Konto abmelden?"));
    QVERIFY(clickText(dialog, QStringLiteral("Abbrechen")));
    QTRY_VERIFY(run.isReady());

    auto other = AccountActionRunner::of(scope()).run(&window, {.kind = AccountActionKind::Remove,
                                                                 .accountId = QStringLiteral("b")});
    dialog = openDialog(&window);
    QCOMPARE(dialogText(dialog, QStringLiteral("confirm-dialog-title")), QStringLiteral("Konto abmelden?"));
    QVERIFY(clickText(dialog, QStringLiteral("Abmelden")));
    QTRY_VERIFY(other.isReady());
    QTRY_VERIFY(!scope().read(accountsControllerProvider).byId(QStringLiteral("b")).has_value());
    // Removing the inactive account must leave the active one alone; it is still here because the
    // first dialog was cancelled.
    QVERIFY(scope().read(accountsControllerProvider).byId(QStringLiteral("a")).has_value());
}

void AccountScreensTest::switchToSignedOutSkipsChooser()
{
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}, {QStringLiteral("b"), api(), std::nullopt}},
                  QStringLiteral("a"));
    startAuth();
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    QWidget window;
    // Switching to the account that is already active and signed in leads to no sign-in page, so
    // the skip flag must stay off. This is the contrast to the signed-out account below.
    auto signedIn = AccountActionRunner::of(scope()).run(&window, {.kind = AccountActionKind::SwitchTo,
                                                                    .accountId = QStringLiteral("a")});
    QTRY_VERIFY(signedIn.isReady());
    QVERIFY(!scope().read(accountChooserSkippedProvider));
    auto signedOut = AccountActionRunner::of(scope()).run(&window, {.kind = AccountActionKind::SwitchTo,
                                                                     .accountId = QStringLiteral("b")});
    // Checked before the task is done: the flag has to be set before the switch completes.
    // Otherwise a signed-out active account beside a second one on the same server would bring up
    // the chooser, although the user has just chosen.
    QVERIFY(scope().read(accountChooserSkippedProvider));
    QTRY_VERIFY(signedOut.isReady());
    QCOMPARE(scope().read(accountsControllerProvider).activeId, std::optional(QStringLiteral("b")));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unauthenticated);
}

void AccountScreensTest::pickingServerWithoutAccountsLeadsToSignIn()
{
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    startAuth();
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    // Set on purpose, so that the check after the pick shows that picking a server clears it.
    // Without this line the flag might just never have been set.
    scope().controller(accountChooserSkippedProvider).skip();
    QVERIFY(task_runner::run(ServerPickRunner::of(scope()).run(ServerPick{other()})).ok());
    QVERIFY(!scope().read(accountChooserSkippedProvider));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unauthenticated);
    QCOMPARE(scope().read(serverBaseUrlProvider), other());
}

void AccountScreensTest::renameToEmptyRestoresDefaultName()
{
    startAuth();
    QWidget window;
    window.resize(1280, 820);
    auto *panel = new ServerSwitcherPanel(scope(), &window);
    panel->resize(460, 600);
    window.show();
    // Goes through one whole rename by way of the menu and the dialog. It needs the dialog of an
    // earlier rename to be gone, or openDialog could find the old field; that is why the first
    // call is followed by a wait for its closing.
    auto rename = [&](const QString &name) {
        auto *menu = findWidget<QToolButton>(panel, QStringLiteral("serverMenu"));
        QVERIFY(menu);
        const QList<QAction *> actions = menu->menu()->actions();
        // The second entry is removal. The server in use cannot be removed, so the entry is there
        // but disabled, with the reason in its text.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[1]->text(), QStringLiteral("Server entfernen – zuerst anderen Server wählen"));
        QVERIFY(!actions[1]->isEnabled());
        actions[0]->trigger();
        auto *field = findWidget<QLineEdit>(openDialog(panel), QStringLiteral("serverRenameField"));
        QVERIFY(field);
        QCOMPARE(field->maxLength(), 40);
        // The placeholder is the name that applies when the field is left empty, the same one that
        // the last step expects to come back.
        QCOMPARE(field->placeholderText(), serverDisplayName(api()));
        QVERIFY(typeInto(field, name));
        QVERIFY(pressKey(field, Qt::Key_Return));
    };
    // Spaces around the name are dropped: what is stored is "Haus", not the text as typed.
    rename(QStringLiteral("  Haus  "));
    QTRY_COMPARE(scope().read(currentServerProvider).displayName, QStringLiteral("Haus"));
    QTRY_VERIFY(!openDialog(panel));
    rename(QString());
    QTRY_COMPARE(scope().read(currentServerProvider).displayName, serverDisplayName(api()));
}


// An account and a server stored from before on plain http to another
// computer: the tokens, a password and a probe never leave, and the
// switcher shows the server with the reason, for the user to correct it.
void AccountScreensTest::remotePlainHttpServerGetsNothing()
{
    const QString remote = QStringLiteral("http://dienstplan.klinik.example/api");
    // Wraps the client that the provider gives at this moment and is then put in its place. It has
    // to be read before the override, and the override has to come before startAuth, so that
    // requests of the restore are recorded too.
    auto http = std::make_shared<RecordingHttpClient>(scope().read(httpClientProvider));
    scope().overrideWithValue(httpClientProvider, std::shared_ptr<HttpClient>(http));
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), remote);
    storeAccounts({{QStringLiteral("a"), remote, QStringLiteral("t-a")}}, QStringLiteral("a"));
    // Counts by host, so requests to the loopback or the built-in server do not disturb the
    // result.
    const auto remoteRequests = [&http] {
        return std::count_if(http->urls.cbegin(), http->urls.cend(),
                             [](const QUrl &url) { return url.host() == u"dienstplan.klinik.example"; });
    };
    startAuth();
    // The stored token would normally set off a profile request. Ending up signed out with no such
    // request shows that the restore has stopped at the address.
    QCOMPARE(scope().read(authControllerProvider).status, AuthStatus::Unauthenticated);
    const auto login
        = task_runner::run(scope().controller(authControllerProvider).login(QStringLiteral("anna@klinik.at"), QStringLiteral("geheim")));
    // Both halves matter: the login has to be finished, and finished with an error. A call that
    // merely hung would also not be ok.
    QVERIFY(login.done && !login.ok());
    const auto refused = login.apiError();
    QVERIFY(refused);
    QCOMPARE(refused->code(), QStringLiteral("INSECURE_SERVER"));
    QCOMPARE(refused->message(), httpsRequiredMessage());

    QWidget window;
    window.resize(1280, 820);
    window.show();
    showServerSwitcher(&window, scope());
    ModalOverlay *sheet = openDialog(&window);
    QVERIFY(sheet);
    QWidget *card = findWidget(sheet, QStringLiteral("knownServers"));
    QVERIFY(card);
    QPushButton *row = nullptr;
    // The list may still be filling, so the search is repeated until a row with the warning has
    // turned up; the lambda then leaves that row in the variable for the checks below.
    QTRY_VERIFY([&] {
        for (QPushButton *candidate : card->findChildren<QPushButton *>(QStringLiteral("serverRow"))) {
            if (findWidget(candidate, QStringLiteral("serverInsecure")))
                row = candidate;
        }
        return row != nullptr;
    }());
    QCOMPARE(findWidget<QLabel>(row, QStringLiteral("serverInsecure"))->text(), httpsRequiredMessage());
    QVERIFY(row->accessibleName().contains(httpsRequiredMessage()));
    // A reachability badge would mean that the server had been probed, which must not happen for
    // this address.
    QVERIFY(!findWidget(row, QStringLiteral("reachabilityBadge")));
    // Picking it uses nothing: the form opens with the address and the reason.
    QVERIFY(click(row));
    auto *field = findWidget<QLineEdit>(sheet, QStringLiteral("serverAddressField"));
    QTRY_VERIFY(field && field->isVisible());
    QCOMPARE(field->text(), remote);
    QCOMPARE(findWidget<QLabel>(sheet, QStringLiteral("serverAddressError"))->text(), httpsRequiredMessage());
    QVERIFY(openDialog(&window));
    // Lets pending work run out first. Without it a request that was still waiting to start would
    // escape the count below.
    QVERIFY(settle(scope()));
    QCOMPARE(remoteRequests(), 0);
    // The address is refused but not thrown away: it stays the chosen login server, so the user
    // can correct it.
    QCOMPARE(scope().read(loginServerBaseUrlProvider), remote);
}

ModalOverlay *AccountScreensTest::openSwitcherWithTwoServers(QWidget &window, QSize size)
{
    for (const QString &path : {QStringLiteral("/api/health"), QStringLiteral("/other/api/health")})
        m_server->on("GET", path, Reply::json({{"status", "UP"}}));
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    startAuth();
    // Naming a server is enough to make it known, even without an account on it. Together with the
    // server in use and the built-in one this gives the three rows that the tests count.
    scope().controller(serverProfilesProvider).rename(other(), QStringLiteral("Klinikum Süd"));
    window.resize(size);
    window.show();
    showServerSwitcher(&window, scope());
    ModalOverlay *sheet = openDialog(&window);
    // Reports failure through nullptr, because QVERIFY returns without a value and cannot be used
    // in a function that returns one. The callers check the result.
    if (!sheet || !findWidget(sheet, QStringLiteral("serverSwitcherPanel")))
        return nullptr;
    return sheet;
}

void AccountScreensTest::knownServerRowsShowTheirContent_data()
{
    // The window's size decides the form: the wide window gets a dialog, the narrow one a bottom
    // sheet, and the rows have to be right in both.
    QTest::addColumn<QSize>("size");
    QTest::newRow("dialog") << QSize(1280, 820);
    QTest::newRow("bottom sheet") << QSize(400, 700);
}

void AccountScreensTest::knownServerRowsShowTheirContent()
{
    // The rows once were thin tinted strips: a push button sizes itself to its own (empty) text and
    // ignores the layout of its children, and no test measured what was shown.
    QFETCH(QSize, size);
    QWidget window;
    ModalOverlay *sheet = openSwitcherWithTwoServers(window, size);
    QVERIFY(sheet);
    QWidget *card = findWidget(sheet, QStringLiteral("knownServers"));
    QVERIFY(card);
    QTRY_COMPARE(card->findChildren<QPushButton *>(QStringLiteral("serverRow")).size(), 3);
    // The two loopback servers answer; the built-in one may not be reachable from here.
    QTRY_COMPARE(findAllByText(card, QStringLiteral("erreichbar")).size(), 2);
    // Each probe's answer rebuilds the list, the built-in server's at any time: wait for the
    // last one, for its rows to show (one event-loop turn later, the old ones deleted) and
    // for their layout.
    QTRY_VERIFY_WITH_TIMEOUT(findAllByText(card, QStringLiteral("prüfe …")).isEmpty(), 15000);
    QTRY_VERIFY([card] {
        // Exactly three rows, all visible: while old rows are still waiting to be deleted there
        // are more, and fresh ones may not be shown yet.
        const auto rows = card->findChildren<QPushButton *>(QStringLiteral("serverRow"));
        return rows.size() == 3 && std::all_of(rows.cbegin(), rows.cend(), [](QWidget *row) { return row->isVisible(); });
    }());
    // Layout changes are posted as events. Delivering them now makes sure that the measurements
    // below see final geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    for (const ServerEntry &entry : scope().read(knownServersProvider)) {
        QPushButton *row = nullptr;
        for (QPushButton *candidate : card->findChildren<QPushButton *>(QStringLiteral("serverRow"))) {
            if (findByText(candidate, entry.displayName))
                row = candidate;
        }
        QVERIFY2(row, qPrintable(entry.displayName));
        QVERIFY(row->isVisible());
        QStringList texts{entry.displayName, accountCountLabel(int(entry.accounts.size()))};
        // A server without a name of its own shows its host as the name, and a second line would
        // only repeat it. So the host is expected only where the two differ.
        if (entry.hostLabel != entry.displayName)
            texts << entry.hostLabel;
        for (const QString &text : std::as_const(texts)) {
            // A long host may be cut with an ellipsis; its accessible name keeps it whole.
            bool shown = false;
            for (QLabel *label : row->findChildren<QLabel *>())
                shown = shown || (label->isVisible() && (label->text() == text || label->accessibleName() == text));
            QVERIFY2(shown, qPrintable(text));
        }
        auto *menu = findWidget<QToolButton>(row, QStringLiteral("serverMenu"));
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(toolTipAsRead(menu->toolTip()), QStringLiteral("Aktionen für ") + entry.displayName);
        QCOMPARE(accessibleName(menu), toolTipAsRead(menu->toolTip())); // not the dots it shows
        QVERIFY(findWidget(row, QStringLiteral("reachabilityBadge"))->isVisible());
        // Every part lies inside its row at no less than the height it needs.
        for (QWidget *part : row->findChildren<QWidget *>()) {
            if (!part->isVisibleTo(row))
                continue;
            const QRect box(part->mapTo(row, QPoint(0, 0)), part->size());
            // The height of a wrapping text depends on its width: the narrower it is, the more
            // lines it needs. Such parts are asked for the height at their actual width, the
            // others for their minimum size hint.
            const int needed = part->hasHeightForWidth() ? part->heightForWidth(part->width())
                                                          : part->minimumSizeHint().height();
            const QByteArray what = part->metaObject()->className() + QByteArray(" in ") + entry.displayName.toUtf8();
            QVERIFY2(row->rect().contains(box), what.constData());
            QVERIFY2(part->height() >= needed, what.constData());
            // No frame leaks in from the card's look: a text is drawn without border or padding.
            if (auto *label = qobject_cast<QLabel *>(part))
                QVERIFY2(label->contentsRect() == label->rect(), what.constData());
        }

        // For assistive technology: one selectable button that picks on press.
        QAccessibleInterface *iface = accessibleOf(row);
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(iface->text(QAccessible::Name).startsWith(entry.displayName + QStringLiteral(", ")));
        QVERIFY(iface->state().selectable);
        // The row in use is told apart by "selected" and not by "checked". A checkable button
        // would offer a toggle action, and pressing a row picks a server, it does not switch
        // something on and off. The cast is there because the state is a bit field.
        QCOMPARE(bool(iface->state().selected), entry.current);
        QVERIFY(!iface->state().checkable);
        const QStringList actions = iface->actionInterface()->actionNames();
        QVERIFY(actions.contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!actions.contains(QAccessibleActionInterface::toggleAction()));
    }

    // Its press action picks the server, as a tap does.
    QPushButton *south = nullptr;
    for (QPushButton *candidate : card->findChildren<QPushButton *>(QStringLiteral("serverRow"))) {
        if (findByText(candidate, QStringLiteral("Klinikum Süd")))
            south = candidate;
    }
    QVERIFY(south);
    // The name reads out everything the row shows, in order: name, host, number of accounts and
    // reachability. The last part is known because the probes have been waited for above.
    QCOMPARE(accessibleOf(south)->text(QAccessible::Name),
             QStringLiteral("Klinikum Süd, %1, 0 Konten, erreichbar").arg(serverLabel(other())));
    accessibleOf(south)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(scope().read(serverBaseUrlProvider), other());
    QTRY_VERIFY(!openDialog(&window));
}

void AccountScreensTest::addServerFormGrowsTheDialog_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("dialog with room") << QSize(1280, 820) << false;
    QTest::newRow("bottom sheet with room") << QSize(400, 700) << false;
    // Too low for the whole form: the panel may take 88 percent of 420, which is 369 pixels, so
    // here the content has to scroll.
    QTest::newRow("low dialog") << QSize(1280, 420) << true;
}

void AccountScreensTest::addServerFormGrowsTheDialog()
{
    // The dialog kept the height it opened with: the field was clipped and the button out of sight.
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);
    QWidget window;
    ModalOverlay *sheet = openSwitcherWithTwoServers(window, size);
    QVERIFY(sheet);
    auto *scroll = findWidget<QScrollArea>(sheet, QStringLiteral("overlay-scroll"));
    QVERIFY(scroll);
    // The largest height the panel may take: 88 percent of the window for a dialog, 92 for a
    // bottom sheet, rounded down. For the rows this gives 721 (of 820), 644 (of 700) and 369 (of
    // 420). The shares have to match those of the overlay.
    const int limit = int(size.height() * (sheet->form() == ModalOverlay::Form::Dialog ? 0.88 : 0.92));
    // Measured before the form is opened, as the height to compare the growth with.
    const int before = sheet->panel()->height();

    QVERIFY(clickText(sheet, QStringLiteral("Anderen Server hinzufügen")));
    auto *field = findWidget<QLineEdit>(sheet, QStringLiteral("serverAddressField"));
    QWidget *submit = findByText(sheet, QStringLiteral("Hinzufügen und wechseln"));
    QVERIFY(field && submit);
    QTRY_VERIFY(field->isVisible() && submit->isVisible());
    // Either it has grown, or there was no room to grow because it is at its limit, which can
    // already be so in the low window.
    QTRY_VERIFY(sheet->panel()->height() > before || sheet->panel()->height() >= limit);
    QVERIFY(sheet->panel()->height() <= limit);
    // Asks the window for its focus widget and not the application, so the result does not depend
    // on the window being the active one.
    QCOMPARE(window.focusWidget(), field);

    // Maps the widget into the viewport, the visible part of the scroll area. Being inside the
    // content is not enough, as that also includes what is scrolled away.
    auto inSight = [scroll](QWidget *widget) {
        const QRect box(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return scroll->viewport()->rect().contains(box);
    };
    if (!scrolls) {
        // Grown with its content: everything in sight without scrolling.
        QTRY_VERIFY(inSight(field) && inSight(submit));
        // A maximum of 0 means that there is nothing to scroll.
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        return;
    }
    // At its limit the rest scrolls into sight.
    QTRY_COMPARE(sheet->panel()->height(), limit);
    // The content is taller than the viewport. Scrolling to the button and then back to the field
    // shows that both ends of the form can be reached, even if they do not fit at the same time.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->ensureWidgetVisible(submit, 0, 0);
    QVERIFY(inSight(submit));
    scroll->ensureWidgetVisible(field, 0, 0);
    QVERIFY(inSight(field));
}

// --- splash

void AccountScreensTest::splashShowsWhatFitsTheAccount()
{
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    {
        // The inner block destroys both windows before the restart that follows, so no splash from
        // the first half is alive when the scope restarts.
        QWidget narrow;
        narrow.resize(400, 700);
        auto *splash = new SplashScreen(scope(), &narrow);
        splash->resize(narrow.size());
        // Until the accounts have been read the page cannot know what fits, so it stays blank
        // instead of showing something that it would have to replace.
        QCOMPARE(splash->shown(), SplashScreen::Shown::Blank);
        narrow.show();
        (void)scope().controller(accountsControllerProvider).ensureLoaded();
        QTRY_COMPARE(splash->shown(), SplashScreen::Shown::PlanSkeleton);
        QVERIFY(findByText(splash, QStringLiteral("Dienstplan")));
        QWidget wide;
        // Same account and same state as in the narrow window; only the width of 840 changes the
        // result from the plan's skeleton to the brand page.
        wide.resize(840, 700);
        auto *wideSplash = new SplashScreen(scope(), &wide);
        wideSplash->resize(wide.size());
        wide.show();
        QTRY_COMPARE(wideSplash->shown(), SplashScreen::Shown::Brand);
    }

    // An expired account: the brand page also on a narrow window.
    m_env->restart();
    // The last value marks the session as expired; the account otherwise equals the one above.
    // With a sign-in ahead, a skeleton of the plan would promise a page that does not come.
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a"), QStringLiteral("2026-01-01T00:00:00Z"),
                    std::nullopt, std::nullopt, true}},
                  QStringLiteral("a"));
    QWidget expired;
    expired.resize(400, 700);
    auto *expiredSplash = new SplashScreen(scope(), &expired);
    expiredSplash->resize(expired.size());
    expired.show();
    (void)scope().controller(accountsControllerProvider).ensureLoaded();
    QTRY_COMPARE(expiredSplash->shown(), SplashScreen::Shown::Brand);
}

void AccountScreensTest::splashHintAfterWaitAndRetry()
{
    // Replaces the hour set in init by 60 ms, so the real timer brings the hint up. It has to be
    // set before the splash is made.
    scope().overrideWithValue(authTimingsProvider, AuthTimings{.slowStartHint = std::chrono::milliseconds(60)});
    storeAccounts({}, std::nullopt);
    QWidget window;
    window.resize(1280, 820);
    auto *splash = new SplashScreen(scope(), &window);
    splash->resize(window.size());
    (void)scope().controller(accountsControllerProvider).ensureLoaded();
    window.show();
    QTRY_COMPARE(splash->shown(), SplashScreen::Shown::Brand);
    QVERIFY(!splash->isSlow());
    QVERIFY(!findWidget(splash, QStringLiteral("slowStartHint")));
    // A hint built into the shown page shows on the next turn.
    QTRY_VERIFY(findWidget(splash, QStringLiteral("slowStartRetry"))
                && findWidget(splash, QStringLiteral("slowStartRetry"))->isVisible());
    QVERIFY(splash->isSlow());
    QCOMPARE(findWidget<QLabel>(splash, QStringLiteral("slowStartServer"))->text(),
             QStringLiteral("Server: 127.0.0.1:%1").arg(m_server->port()));
    // The hint goes with the page it was built into; waiting for no hint at all would race
    // the next one, due after only 60 ms.
    const QPointer<QWidget> hint = findWidget(splash, QStringLiteral("slowStartHint"));
    QVERIFY(hint);
    QVERIFY(clickNamed(splash, QStringLiteral("slowStartRetry")));
    // The retry starts the wait over at once, without a turn of the event loop. The page of the
    // hint goes later, and the QPointer turns null when it is deleted.
    QVERIFY(!splash->isSlow());
    QTRY_VERIFY(!hint);
    // It returns after the wait while the page is still shown.
    QTRY_VERIFY(splash->isSlow());
}

void AccountScreensTest::splashTellsOfAWaitingKeyring()
{
    // While a locked keyring asked for its password, the page stayed empty.
    auto keyring = std::make_shared<HeldKeyring>();
    // Set before the load is asked for, so that the first read already waits at this keyring. The
    // cast gives the override the type that the provider holds.
    scope().overrideWithValue(secureStorageProvider, std::shared_ptr<SecureStorage>(keyring));
    scope().overrideWithValue(authTimingsProvider, AuthTimings{.keyringWaitHint = std::chrono::milliseconds(30)});
    QWidget window;
    window.resize(400, 700);
    auto *splash = new SplashScreen(scope(), &window);
    splash->resize(window.size());
    window.show();
    (void)scope().controller(accountsControllerProvider).ensureLoaded();
    // Not at once: a keyring that answers at once shows nothing of it.
    QCOMPARE(splash->shown(), SplashScreen::Shown::Blank);
    // The accounts are still not read, as nobody has called answer(); after 30 ms the blank page
    // gives way to the explanation.
    QTRY_COMPARE(splash->shown(), SplashScreen::Shown::KeyringWait);
    auto *title = findWidget<QLabel>(splash, QStringLiteral("keyringWaitTitle"));
    QVERIFY(title);
    QTRY_VERIFY(title->isVisible());
    QCOMPARE(title->text(), QStringLiteral("Warte auf den Schlüsselbund …"));
    auto *what = findWidget<QLabel>(splash, QStringLiteral("keyringWaitText"));
    QVERIFY(what && what->text().contains(QStringLiteral("Passwort")));
    QCOMPARE(what->textFormat(), Qt::PlainText);
    // Answered (here: nothing stored): on as before.
    keyring->answer();
    // With the answer the load completes with no accounts, which leads to the same brand page as
    // an ordinary empty start.
    QTRY_COMPARE(splash->shown(), SplashScreen::Shown::Brand);
    QVERIFY(!findWidget(splash, QStringLiteral("keyringWaitTitle")));
}

void AccountScreensTest::loadingMarkStandsCompleteWithReducedMotion()
{
    // The functions are checked at single points of the cycle, without a running animation. At 0.5
    // the first cell is full, and that is the value at which the mark stands still below, so a
    // motionless mark shows filled cells.
    QCOMPARE(LoadingMark::cellFill(0, 0.5), 1.0);
    QCOMPARE(LoadingMark::cellFill(0, 0.0), 0.0);
    QCOMPARE(LoadingMark::figurePop(0, 0.2), 0.0);
    QCOMPARE(LoadingMark::figurePop(2, 0.6), 1.0);
    // Set before the mark is made, so it must not start to move when shown.
    ReducedMotion::setRequested(true);
    LoadingMark mark;
    mark.show();
    QVERIFY(!mark.isAnimating());
    QCOMPARE(mark.value(), 0.5);
    // The setting is static and outlives this test, so it has to be switched back for the ones
    // that follow. Doing it while the mark is shown also checks that an existing mark begins to
    // move.
    ReducedMotion::setRequested(false);
    QVERIFY(mark.isAnimating());
    QCOMPARE(mark.accessibleName(), QStringLiteral("Velmoranthix lädt"));
}

// --- unreachable

void AccountScreensTest::unreachableWording_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    const QString noConnection = QStringLiteral("Keine Verbindung zum Server");
    // Only this text means that the device itself is offline. A refused connection in the next row
    // is a network error as well, but it proves that there is a network, so the wording blames the
    // server.
    QTest::newRow("network unreachable") << "Network is unreachable" << true << "Du bist offline" << QString();
    QTest::newRow("connection refused") << "Connection refused" << false << noConnection << QString();
    QTest::newRow("time-out") << "timeout" << false << noConnection << QString();
    // The server's own message becomes the detail. The refused connection and the time-out have no
    // text meant for the user, so their detail stays empty.
    QTest::newRow("503") << "503" << false << noConnection << "Wartung bis 6 Uhr.";
    QTest::newRow("certificate not verified") << "tls" << false << noConnection
                                              << "Die sichere Verbindung zum Server konnte nicht geprüft werden.";
    // The server answered with a record that cannot be read.
    QTest::newRow("unreadable reply") << "unreadable" << false << "Unerwartete Antwort vom Server." << QString();
}

void AccountScreensTest::unreachableWording()
{
    QFETCH(QString, failure);
    QFETCH(bool, offline);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    // The column holds a key word for the special cases; any other value is used as the text of a
    // network failure. A mistyped key word would thus be tested as a network failure without
    // notice.
    std::optional<ApiException> error;
    if (failure == QStringLiteral("unreadable"))
        error = ApiException::invalidResponse(200, QString());
    else if (failure == QStringLiteral("timeout"))
        error = ApiException::timeout(std::make_exception_ptr(TimeoutFailure(std::chrono::seconds(20))));
    else if (failure == QStringLiteral("tls"))
        error = ApiException::insecureConnection(std::make_exception_ptr(NetworkFailure(QStringLiteral("SSL handshake failed"))));
    else if (failure == QStringLiteral("503"))
        error = ApiException(503, QStringLiteral("SERVICE_UNAVAILABLE"), QStringLiteral("Wartung bis 6 Uhr."));
    else
        error = ApiException::network(std::make_exception_ptr(NetworkFailure(failure)));
    // The leading colons are needed: inside the class the plain name means the test function of
    // the same name.
    const UnreachableWording wording = ::unreachableWording(error);
    QCOMPARE(wording.offline, offline);
    QCOMPARE(wording.title, title);
    QCOMPARE(wording.detail, detail);
}

void AccountScreensTest::unreachableCountsDownThroughSchedule()
{
    // Replaces the reply from init before the restore starts, so the stored session can be neither
    // confirmed nor refused and the status becomes Unreachable.
    m_server->on("GET", QStringLiteral("/api/me"), Reply::json(503, {{"message", "Wartung."}}));
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    startAuth();
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unreachable);
    UnreachableScreen screen(scope());
    screen.resize(1280, 820);
    screen.show();
    QVERIFY(findByText(&screen, QStringLiteral("Keine Verbindung zum Server")));
    // The waits grow to 60 seconds and stay there; the second 60 checks that the schedule does not
    // run past its end.
    const QList<int> expected{15, 30, 60, 60};
    for (int attempt = 1; attempt <= expected.size(); ++attempt) {
        QCOMPARE(screen.attempt(), attempt);
        QCOMPARE(screen.remaining(), expected[attempt - 1]);
        QCOMPARE(findWidget<QLabel>(&screen, QStringLiteral("unreachableCountdown"))->text(),
                 QStringLiteral("Nächster Versuch in %1 s").arg(expected[attempt - 1]));
        const int before = m_server->count("GET", QStringLiteral("/api/me"));
        // Steps to one second before the end: for a wait of 15 that is 14 ticks. The screen's own
        // timer is set to an hour, so these calls are the only ones that count down.
        for (int second = expected[attempt - 1]; second > 1; --second)
            screen.tick();
        QCOMPARE(screen.remaining(), 1);
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/me")), before);
        screen.tick();
        QVERIFY(screen.isRetrying());
        // While the restore runs neither the tick nor the button starts another one.
        screen.tick();
        screen.retry();
        QVERIFY(!findWidget<QPushButton>(&screen, QStringLiteral("unreachableRetry"))->isEnabled());
        QTRY_VERIFY(!screen.isRetrying());
        // Exactly one more request, although tick() and retry() were both called again while the
        // restore was running.
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/me")), before + 1);
    }
}

void AccountScreensTest::unreachableManualRetryMovesOn()
{
    m_server->on("GET", QStringLiteral("/api/me"), Reply::json(503, {{"message", "Wartung."}}));
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    startAuth();
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unreachable);
    UnreachableScreen screen(scope());
    screen.show();
    for (int i = 0; i < 8; ++i)
        screen.tick();
    // 8 ticks off the first wait of 15 leave 7, so the button is pressed in the middle of a
    // countdown.
    QCOMPARE(screen.remaining(), 7);
    QVERIFY(clickNamed(&screen, QStringLiteral("unreachableRetry")));
    QVERIFY(screen.isRetrying());
    QCOMPARE(findWidget<QPushButton>(&screen, QStringLiteral("unreachableRetry"))->text(), QStringLiteral("Verbinde …"));
    QTRY_VERIFY(!screen.isRetrying());
    // A retry by hand counts like one by the timer: when it fails, the screen moves on to the
    // second step with its full 30 seconds. It neither goes on with the remaining 7 nor starts
    // again at 15.
    QCOMPARE(screen.attempt(), 2);
    QCOMPARE(screen.remaining(), 30);
}

void AccountScreensTest::unreachableServerVariantShowsDetail()
{
    m_server->on("GET", QStringLiteral("/api/me"), Reply::json(503, {{"message", "Wartung bis 6 Uhr."}}));
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a"), QStringLiteral("2026-01-01T00:00:00Z"),
                    std::nullopt, QStringLiteral("<b>Anna</b>")}},
                  QStringLiteral("a"));
    startAuth();
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unreachable);
    UnreachableScreen screen(scope());
    screen.resize(400, 700);
    screen.show();
    // A 503 is an answer, so the device is online, and the server's message is shown as the
    // detail.
    QVERIFY(!screen.isOffline());
    auto *detail = findWidget<QLabel>(&screen, QStringLiteral("unreachableDetail"));
    QVERIFY(detail->isVisible());
    QCOMPARE(detail->text(), QStringLiteral("Wartung bis 6 Uhr."));
    QVERIFY(findWidget(&screen, QStringLiteral("unreachableChecklist"))->isVisible());
    QCOMPARE(findWidget<QPushButton>(&screen, QStringLiteral("unreachableRetry"))->text(),
             QStringLiteral("Jetzt erneut versuchen"));
    // User text stays plain text in the footer.
    auto *name = findWidget<QLabel>(&screen, QStringLiteral("unreachableAccountName"));
    QVERIFY(name);
    // The stored name contains markup. A label left to detect the format by itself would render it
    // as rich text.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    // Signing out has to work from here too, or a user whose server is down could not leave the
    // account.
    QVERIFY(clickNamed(&screen, QStringLiteral("unreachableLogout")));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unauthenticated);
}

void AccountScreensTest::unreadableProfileSaysTheServerAnswered()
{
    // The own profile with a text where the id belongs.
    m_server->on("GET", QStringLiteral("/api/me"), Reply::json(Json{{"id", "vier"}}));
    storeAccounts({{QStringLiteral("a"), api(), QStringLiteral("t-a")}}, QStringLiteral("a"));
    startAuth();
    // The server did answer, but without a readable profile the session cannot be restored, so the
    // status is the same as for a server that is down. Only the wording tells the two apart.
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Unreachable);
    UnreachableScreen screen(scope());
    screen.resize(1280, 820);
    screen.show();
    QVERIFY(findByText(&screen, QStringLiteral("Unerwartete Antwort vom Server.")));
    QVERIFY(!findByText(&screen, QStringLiteral("Keine Verbindung zum Server")));
    // The detail label exists but stays hidden, since the title already says all there is to say.
    QVERIFY(!findWidget(&screen, QStringLiteral("unreachableDetail"))->isVisible());
}

VELMORANTHIX_TEST_MAIN(AccountScreensTest)

} // namespace account_screens_test
#include "account_screens_test.moc"
