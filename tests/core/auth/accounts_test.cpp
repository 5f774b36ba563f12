// The stored account list in secure storage, its one-time takeover of the
// legacy keys, and AccountsController with its write chain.

#include "core/api/task_runner.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/server_profiles.h"
#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/stacks/keychain_secure_storage.h"
#include "core/settings/preference_keys.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>

namespace accounts_test {

using testing_support::TestScope;

namespace {
// Tests the stored account list from the raw JSON text in secure storage up to the state the
// controller publishes. Most tests seed the storage, let the controller load it, change something
// through the controller, and then compare both the published state and the stored text. The
// seeding has to come before the first load, since that load decides between reading the list and
// taking over legacy keys. Other helpers capture the log, slow down writes, or run a second copy
// of the program on the same storage.
const QString kAccountsKey = QString::fromLatin1(SecureAccountStore::kAccountsKey);
// This key and the next are the legacy ones. The takeover reads them once and then deletes them.
const QString kSessionKey = QString::fromLatin1(SecureTokenStore::kSessionKey);
const QString kAccessTokenKey = QString::fromLatin1(SecureTokenStore::kAccessTokenKey);

// The refresh token is derived from the access token: "tok-a" gives "r-tok-a". A search for the
// access token in a log line therefore finds the refresh token too. Neither token has an expiry.
Json tokensJson(const QString &access)
{
    return Json{{"accessToken", toStd(access)}, {"accessExpiresAt", nullptr}, {"refreshToken", "r-" + toStd(access)},
                {"refreshExpiresAt", nullptr}};
}

// Without an access token the account is stored as signed out, with "tokens" null. The expired
// flag is independent of that, so a test that wants an expired session passes both nullopt and
// true.
Json accountJson(const QString &id, const QString &server, std::optional<qint64> userId, const QString &lastUsed,
                 std::optional<QString> access, bool expired = false)
{
    return Json{{"id", toStd(id)},
                {"serverBaseUrl", toStd(server)},
                {"userId", userId ? Json(*userId) : Json(nullptr)},
                {"email", toStd(id) + "@example.at"},
                {"displayName", nullptr},
                {"organisationName", nullptr},
                {"stationLead", false},
                {"tokens", access ? tokensJson(*access) : Json(nullptr)},
                {"lastUsedAt", toStd(lastUsed)},
                {"sessionExpired", expired}};
}

void store(InMemorySecureStorage &storage, const QString &key, const QString &value)
{
    // A failing QVERIFY returns from this helper alone. The test is marked as failed, but its slot
    // goes on with the next line.
    QVERIFY(task_runner::run(storage.write(key, value)).ok());
}

// Takes activeId as Json so that a caller can pass an id or nullptr, the latter for a list with no
// active account. The id is not checked against the accounts, which lets a test store one that
// matches none.
void storeList(InMemorySecureStorage &storage, const Json &accounts, const Json &activeId)
{
    store(storage, kAccountsKey, QString::fromStdString(Json{{"version", 1}, {"activeId", activeId}, {"accounts", accounts}}.dump()));
}

// Reads the stored text directly, past the controller, so it shows what the next start would find.
// A text that is not JSON makes the parser throw.
Json storedJson(InMemorySecureStorage &storage)
{
    return Json::parse(storage.values().value(kAccountsKey).toStdString());
}

// Waits for the controller's load and returns its state. A load that fails or runs out of time
// gives a default state instead of stopping the test, so tests have to check the content they
// expect.
AccountsState loaded(TestScope &env)
{
    auto result = task_runner::run(env.scope().controller(accountsControllerProvider).ensureLoaded());
    return result.value.value_or(AccountsState{});
}

AuthResponse answerFor(qint64 userId, const QString &token)
{
    AuthResponse answer;
    answer.accessToken = token;
    answer.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    answer.refreshToken = QStringLiteral("refresh-") + token;
    answer.user.id = userId;
    answer.user.email = QStringLiteral("user%1@example.at").arg(userId);
    answer.user.displayName = QStringLiteral("User %1").arg(userId);
    return answer;
}

// Collects every message while alive.
class LogCapture final {
public:
    // The lines are static and shared by all captures, so a new one starts by clearing them. Two
    // captures alive at the same time would mix their lines.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    // Restores the handler found at construction, so captures must end in the reverse order of
    // their start. As locals in a scope they do.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] const QStringList &lines() const { return s_lines; }
    [[nodiscard]] bool mentions(const QString &text) const
    {
        return std::any_of(s_lines.cbegin(), s_lines.cend(), [&](const QString &line) { return line.contains(text); });
    }

private:
    // Qt takes a plain function pointer as message handler, so this has to be static, and so do
    // the lines it fills. Captured messages are not passed on to the earlier handler.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Secure storage whose writes take the given times, in order, and are logged.
class SlowSecureStorage final : public SecureStorage {
public:
    // One delay in milliseconds is used up per write, taken when the write begins. Once the list
    // is empty, writes wait 0 ms.
    QList<int> writeDelays;
    // Holds the values in the order in which the writes ended, which is not the order of their
    // start if writes overlap.
    QStringList written;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        // Taken before the first suspension, so overlapping writes would each get the delay that
        // belongs to their place in the order of calls.
        const int delay = writeDelays.isEmpty() ? 0 : writeDelays.takeFirst();
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        // Even a delay of 0 goes through the event loop, so no write ends within the call that
        // started it.
        co_await qCoro(&timer, &QTimer::timeout);
        // The value becomes visible after the wait. A slow write that overlapped a later one would
        // thus replace the newer value with the older.
        m_values.insert(key, value);
        written << value;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};
} // namespace

// Qt Test runs the slots in the order of their declaration. Tests that use TestScope or TwoCopies
// build their own, so they pass on no accounts or preferences to each other.
class AccountsTest final : public QObject {
    Q_OBJECT

private slots:
    void readsAccountDefaults();
    void writesEveryKeyInOrder();
    void skipsOnlyTheMalformedAccount();
    void unreadableListReadsEmptyAndStays();
    void takeover_data();
    void takeover();
    void takeoverMovesLegacySelection();
    void makesVersionFourIds();
    void expiredActiveAccountStaysActive();
    void staleActiveIdFallsBackAndIsWrittenBack();
    void withoutSignedInAccountServerMovesToRecentAccount();
    void signInReusesTheSameAccount_data();
    void signInReusesTheSameAccount();
    void tokenStoreMarksExpiredAndKeepsAccount();
    void unchangedProfileWritesNothing();
    void removeForgetsPreferences();
    void startAddingKeepsEarlierReturnAccount();
    void writesOneAtATimeInOrder();
    void failedReadThenChangeWritesNothing();
    void lastingStoreFailureIsLoggedOnce();
    void lateReadKeepsStoredAccounts();
    void secondCopyKeepsWhatTheOtherWrote();
    void bothRenewedKeepsTheLongerSignIn();
    void serverInUseFollowsActiveAccount();
    void activeIdIsRepublishedOnlyOnChange();
    void neverLogsTokens();
    void storageSaysWhetherSignInsLast_data();
    void storageSaysWhetherSignInsLast();
};

// Covers lenient reading: a user id written as 12.0 is taken as 12, tokens of the wrong type count
// as none, and the missing flags and date get defaults instead of making the account unreadable.
void AccountsTest::readsAccountDefaults()
{
    const Json json = {{"id", "a"}, {"serverBaseUrl", "https://h/api"}, {"userId", 12.0}, {"tokens", "not-an-object"}};
    const StoredAccount account = StoredAccount::fromJson(json);
    QCOMPARE(account.userId, std::optional<qint64>(12));
    QVERIFY(!account.tokens);
    QVERIFY(!account.stationLead);
    QVERIFY(!account.sessionExpired);
    // A missing date becomes the start of 1970 in UTC, so such an account sorts as the one used
    // longest ago.
    QCOMPARE(account.lastUsedAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    QCOMPARE(account.label(), QStringLiteral("Konto"));
    QCOMPARE(account.toString(), QStringLiteral("StoredAccount(a, Konto @ https://h/api, abgemeldet)"));
    // copyWith changes the fields named in its argument and keeps the others. The label is trimmed
    // for display.
    const StoredAccount named = account.copyWith({.email = QStringLiteral("  anna@x.at ")});
    QCOMPARE(named.label(), QStringLiteral("anna@x.at"));
    // This copy has both an email and a display name, and the display name wins. The order is
    // display name, email, then the fallback "Konto".
    QCOMPARE(named.copyWith({.displayName = QStringLiteral(" Anna ")}).label(), QStringLiteral("Anna"));
}

void AccountsTest::writesEveryKeyInOrder()
{
    StoredAccount account;
    account.id = QStringLiteral("a");
    account.serverBaseUrl = QStringLiteral("https://h/api");
    account.lastUsedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    const Json json = StoredAccounts{{account}, std::nullopt}.toJson();
    // The whole text is compared, which pins the order of the keys, the nulls written for unset
    // fields, and the date in UTC with milliseconds. Renaming or leaving out a key would change
    // the stored format.
    QCOMPARE(QString::fromStdString(json.dump()),
             QStringLiteral(R"({"version":1,"activeId":null,"accounts":[{"id":"a","serverBaseUrl":"https://h/api","userId":null,)"
                            R"("email":null,"displayName":null,"organisationName":null,"stationLead":false,"tokens":null,)"
                            R"("lastUsedAt":"2026-03-01T08:00:00.000Z","sessionExpired":false}]})"));
    // Reading back what was written must give an equal account, with nothing lost on the way.
    QCOMPARE(StoredAccount::fromJson(account.toJson()), account);
}

void AccountsTest::skipsOnlyTheMalformedAccount()
{
    // Once one bad entry emptied the whole list, and the next write made that final.
    TestScope env;
    Json broken = accountJson(QStringLiteral("b"), QStringLiteral("https://h/api"), 2, QStringLiteral("2026-01-02T00:00:00Z"),
                              QStringLiteral("tok-b"));
    // Of the two accounts just this one loses its server address, so the first must still load and
    // stay active.
    broken.erase("serverBaseUrl");
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1,
                                       QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a")),
                           broken}),
              "a");
    LogCapture log;
    const AccountsState state = loaded(env);
    QCOMPARE(state.accounts.size(), 1);
    QCOMPARE(state.accounts.first().id, QStringLiteral("a"));
    QCOMPARE(state.activeId, std::optional<QString>(QStringLiteral("a")));
    QVERIFY(log.mentions(QStringLiteral("Gespeicherte Konten unlesbar: ")));
    // The log may say that an account was unreadable but must not quote it, since the entry
    // contains tokens.
    QVERIFY(!log.mentions(QStringLiteral("tok-b")));
}

void AccountsTest::unreadableListReadsEmptyAndStays()
{
    TestScope env;
    // The text breaks off in the middle of an account, as a damaged entry would, and includes a
    // token that the log must not repeat.
    const QString text = QStringLiteral(R"({"accounts": [ {"id": "a", "tokens": {"accessToken": "secret-123")");
    store(env.secureStorage(), kAccountsKey, text);
    store(env.secureStorage(), kAccessTokenKey, QStringLiteral("legacy"));
    LogCapture log;
    const AccountsState state = loaded(env);
    // Loading counts as finished even though nothing could be read; the state is loaded and empty.
    QVERIFY(state.loaded);
    QVERIFY(state.accounts.isEmpty());
    // No takeover: the legacy key stays, and so does the unreadable text.
    QCOMPARE(env.secureStorage().values().value(kAccountsKey), text);
    QVERIFY(env.secureStorage().values().contains(kAccessTokenKey));
    QVERIFY(log.mentions(QStringLiteral("Gespeicherte Konten unlesbar: kein gültiges JSON")));
    QVERIFY(!log.mentions(QStringLiteral("secret-123")));
}

// The first three columns are what the storage holds before the start, where an empty optional
// means that the key is not written at all. The last two are the tokens of the account taken over,
// with no expectedAccess meaning no account.
void AccountsTest::takeover_data()
{
    QTest::addColumn<std::optional<QString>>("accounts");
    QTest::addColumn<std::optional<QString>>("session");
    QTest::addColumn<std::optional<QString>>("accessToken");
    QTest::addColumn<std::optional<QString>>("expectedAccess");
    QTest::addColumn<std::optional<QString>>("expectedRefresh");
    const std::optional<QString> none;
    const QString session = QString::fromStdString(
        Json{{"accessToken", "acc-1"}, {"accessExpiresAt", "2026-05-01T10:00:00+02:00"}, {"refreshToken", "ref-1"},
             {"refreshExpiresAt", nullptr}}.dump());
    QTest::newRow("nothing stored") << none << none << none << none << none;
    QTest::newRow("empty text is nothing") << std::optional<QString>(QString()) << none << none << none << none;
    // A readable session gives both tokens, so this is the one row with a refresh token to carry
    // over.
    QTest::newRow("legacy session") << none << std::optional<QString>(session) << none
                                    << std::optional<QString>(QStringLiteral("acc-1")) << std::optional<QString>(QStringLiteral("ref-1"));
    // When the session text cannot be parsed, the takeover goes on to the bare access token. That
    // token comes without a refresh token.
    QTest::newRow("broken session, bare token") << none << std::optional<QString>(QStringLiteral("{broken"))
                                                << std::optional<QString>(QStringLiteral("bare-token"))
                                                << std::optional<QString>(QStringLiteral("bare-token")) << none;
    QTest::newRow("bare token only") << none << none << std::optional<QString>(QStringLiteral("bare-token"))
                                     << std::optional<QString>(QStringLiteral("bare-token")) << none;
}

void AccountsTest::takeover()
{
    QFETCH(std::optional<QString>, accounts);
    QFETCH(std::optional<QString>, session);
    QFETCH(std::optional<QString>, accessToken);
    QFETCH(std::optional<QString>, expectedAccess);
    QFETCH(std::optional<QString>, expectedRefresh);
    TestScope env;
    // The legacy keys hold tokens but no server, so the account taken over gets its address from
    // this preference.
    env.preferences()->setString(PreferenceKeys::serverBaseUrl(), QStringLiteral("https://legacy.example/api"));
    if (accounts)
        store(env.secureStorage(), kAccountsKey, *accounts);
    if (session)
        store(env.secureStorage(), kSessionKey, *session);
    if (accessToken)
        store(env.secureStorage(), kAccessTokenKey, *accessToken);

    const AccountsState state = loaded(env);
    // The legacy keys are gone in all rows, also where the session was broken or nothing was there
    // to take over.
    QVERIFY(!env.secureStorage().values().contains(kSessionKey));
    QVERIFY(!env.secureStorage().values().contains(kAccessTokenKey));
    // A list is written even if no account was found. Its presence is what tells the next start
    // that the takeover is done.
    const Json stored = storedJson(env.secureStorage());
    QCOMPARE(stored.at("version"), Json(1));
    if (!expectedAccess) {
        QVERIFY(state.accounts.isEmpty());
        QCOMPARE(QString::fromStdString(stored.dump()), QStringLiteral(R"({"version":1,"activeId":null,"accounts":[]})"));
    } else {
        QCOMPARE(state.accounts.size(), 1);
        const StoredAccount account = state.accounts.first();
        QCOMPARE(state.activeId, std::optional<QString>(account.id));
        QCOMPARE(account.serverBaseUrl, QStringLiteral("https://legacy.example/api"));
        QVERIFY(account.tokens);
        QCOMPARE(account.tokens->accessToken, *expectedAccess);
        QCOMPARE(account.tokens->refreshToken, expectedRefresh);
        // The legacy data does not say whose tokens these are, so the account has no user id at
        // first.
        QVERIFY(!account.userId);
        QVERIFY(!account.sessionExpired);
        QCOMPARE(stored.at("accounts").size(), std::size_t(1));
    }
    // The next start reads the stored list and takes nothing over again.
    env.restart();
    store(env.secureStorage(), kAccessTokenKey, QStringLiteral("late-token"));
    // Had the takeover run again, the late token would have become an account and its key would be
    // gone. Both the count and the key show that it did not.
    QCOMPARE(loaded(env).accounts.size(), state.accounts.size());
    QVERIFY(env.secureStorage().values().contains(kAccessTokenKey));
}

void AccountsTest::takeoverMovesLegacySelection()
{
    TestScope env;
    // Only the organisation was chosen in the legacy preferences. It moves to a key that contains
    // the new account's id.
    env.preferences()->setInt(PreferenceKeys::legacyOrganizationId(), 5);
    store(env.secureStorage(), kAccessTokenKey, QStringLiteral("bare-token"));
    const AccountsState state = loaded(env);
    QCOMPARE(state.accounts.size(), 1);
    const QString id = state.accounts.first().id;
    QCOMPARE(env.preferences()->getInt(PreferenceKeys::selectedOrganizationIdFor(id)), std::optional<qint64>(5));
    // There was no legacy station, so no station key may appear for the account either.
    QVERIFY(!env.preferences()->containsKey(PreferenceKeys::selectedStationIdFor(id)));
    QVERIFY(!env.preferences()->containsKey(PreferenceKeys::legacyOrganizationId()));
    QVERIFY(!env.preferences()->containsKey(PreferenceKeys::legacyStationId()));
}

// Checks the fixed digits of a random UUID in the 8-4-4-4-12 form. Counting the hyphens, position
// 14 starts the third group and holds the version, 4. Position 19 starts the fourth and holds the
// variant, whose leading bits 10 leave 8, 9, a or b.
void AccountsTest::makesVersionFourIds()
{
    QSet<QString> seen;
    static const QRegularExpression kUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int i = 0; i < 200; ++i) {
        const QString id = newAccountId();
        QCOMPARE(id.size(), 36);
        QCOMPARE(id.at(14), QChar(u'4'));
        QVERIFY(QStringLiteral("89ab").contains(id.at(19)));
        QVERIFY2(kUuid.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // A set drops duplicates, so 200 entries mean that all 200 ids were different.
    QCOMPARE(seen.size(), 200);
}

// An expired session is no reason to switch: "old" stays active although "other" is signed in and
// was used later. The user can then sign in again to the same account.
void AccountsTest::expiredActiveAccountStaysActive()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("old"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       std::nullopt, true),
                           accountJson(QStringLiteral("other"), QStringLiteral("https://h/api"), 2,
                                       QStringLiteral("2026-02-01T00:00:00Z"), QStringLiteral("tok"))}),
              "old");
    const QString before = env.secureStorage().values().value(kAccountsKey);
    QCOMPARE(loaded(env).activeId, std::optional<QString>(QStringLiteral("old")));
    // Loading had nothing to correct, so the stored text is the same as before.
    QCOMPARE(env.secureStorage().values().value(kAccountsKey), before);
}

// The stored active id matches no account. "c" was used last but is signed out, so the choice
// falls on "b" of March before "a" of January, both of which have tokens.
void AccountsTest::staleActiveIdFallsBackAndIsWrittenBack()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://a/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a")),
                           accountJson(QStringLiteral("b"), QStringLiteral("https://b/api"), 2, QStringLiteral("2026-03-01T00:00:00Z"),
                                       QStringLiteral("tok-b")),
                           accountJson(QStringLiteral("c"), QStringLiteral("https://c/api"), 3, QStringLiteral("2026-04-01T00:00:00Z"),
                                       std::nullopt, true)}),
              "gone");
    QCOMPARE(loaded(env).activeId, std::optional<QString>(QStringLiteral("b")));
    // The replacement is saved at once, so the next start does not have to choose again.
    QCOMPARE(storedJson(env.secureStorage()).at("activeId"), Json("b"));
}

void AccountsTest::withoutSignedInAccountServerMovesToRecentAccount()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://a/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       std::nullopt, true),
                           accountJson(QStringLiteral("b"), QStringLiteral("https://b/api"), 2, QStringLiteral("2026-03-01T00:00:00Z"),
                                       std::nullopt, true)}),
              nullptr);
    // Neither account has tokens, so no account becomes active. The login page still gets a useful
    // server, that of "b", which was used later than "a".
    QCOMPARE(loaded(env).activeId, std::nullopt);
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), QStringLiteral("https://b/api"));
    // The servers of the accounts became remembered servers.
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.size(), 2);
}

// An account is the same if both the server and the user id match. The server is compared as an
// address, not as text, so a trailing slash or another case of the host makes no second account.
void AccountsTest::signInReusesTheSameAccount_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<bool>("reused");
    QTest::newRow("same address") << "https://plan.example.at/api" << qint64(7) << true;
    QTest::newRow("trailing slash") << "https://plan.example.at/api/" << qint64(7) << true;
    QTest::newRow("host case") << "https://PLAN.example.at/api" << qint64(7) << true;
    QTest::newRow("other user") << "https://plan.example.at/api" << qint64(8) << false;
    QTest::newRow("other server") << "https://other.example.at/api" << qint64(7) << false;
}

void AccountsTest::signInReusesTheSameAccount()
{
    QFETCH(QString, server);
    QFETCH(qint64, userId);
    QFETCH(bool, reused);
    TestScope env;
    // The stored account is signed out with an expired session, so the reused rows also show that
    // signing in again revives it.
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://plan.example.at/api"), 7,
                                       QStringLiteral("2026-01-01T00:00:00Z"), std::nullopt, true)}),
              "a");
    (void)loaded(env);
    auto &accounts = env.scope().controller(accountsControllerProvider);
    auto result = task_runner::run(accounts.signIn(answerFor(userId, QStringLiteral("new-token")), server));
    QVERIFY(result.ok());
    const AccountsState state = env.scope().read(accountsControllerProvider);
    QCOMPARE(state.accounts.size(), reused ? 1 : 2);
    // The account returned must be "a" exactly in the rows that reuse it; a new account gets an id
    // of its own.
    QCOMPARE(result.value->id == QStringLiteral("a"), reused);
    // Signing in makes the account active, whether it was reused or added.
    QCOMPARE(state.activeId, std::optional<QString>(result.value->id));
    QVERIFY(result.value->isSignedIn());
    QCOMPARE(result.value->tokens->accessToken, QStringLiteral("new-token"));
    QCOMPARE(storedJson(env.secureStorage()).at("accounts").size(), std::size_t(state.accounts.size()));
}

void AccountsTest::tokenStoreMarksExpiredAndKeepsAccount()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a"))}),
              "a");
    // The token store is bound to one account id and reaches the list through the controller of
    // this scope.
    AccountTokenStore tokens(QStringLiteral("a"), &env.scope());
    // No load comes before this call, so the read itself has to wait until the accounts are
    // loaded.
    auto read = task_runner::run(tokens.read());
    // The outer optional is the runner's result, the inner one says whether the account has
    // tokens.
    QCOMPARE((*read.value)->accessToken, QStringLiteral("tok-a"));
    // Clearing drops the tokens but not the account: it stays in the list, marked as expired, so
    // the user can sign in to it again.
    QVERIFY(task_runner::run(tokens.clear()).ok());
    const auto account = env.scope().read(accountsControllerProvider).byId(QStringLiteral("a"));
    QVERIFY(account);
    QVERIFY(!account->tokens);
    QVERIFY(account->sessionExpired);
    QCOMPARE(storedJson(env.secureStorage()).at("accounts").at(0).at("tokens"), Json(nullptr));
    QVERIFY(task_runner::run(tokens.write(StoredTokens{QStringLiteral("tok-2"), std::nullopt, std::nullopt, std::nullopt})).ok());
    // Writing new tokens makes the cleared account signed in again.
    QVERIFY(env.scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->isSignedIn());
}

void AccountsTest::unchangedProfileWritesNothing()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a"))}),
              "a");
    (void)loaded(env);
    MeDto me;
    me.user.id = 1;
    me.user.email = QStringLiteral("a@example.at");
    me.user.displayName = QStringLiteral("Anna");
    auto &accounts = env.scope().controller(accountsControllerProvider);
    // The first update changes the stored display name from null to "Anna", so it has to be
    // written.
    QVERIFY(task_runner::run(accounts.updateProfile(QStringLiteral("a"), me)).ok());
    const QString afterFirst = env.secureStorage().values().value(kAccountsKey);
    QVERIFY(afterFirst.contains(QStringLiteral("Anna")));
    env.secureStorage().setFailing(true); // any further write would fail loudly
    LogCapture log;
    // The same profile again changes nothing. The call would succeed even if a write failed, so
    // the missing log line is the proof that none was tried.
    QVERIFY(task_runner::run(accounts.updateProfile(QStringLiteral("a"), me)).ok());
    QVERIFY(!log.mentions(QStringLiteral("Konten konnten nicht gespeichert werden")));
}

void AccountsTest::removeForgetsPreferences()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a"))}),
              "a");
    // These preferences carry the account id in their key. Left behind, they would stay for good,
    // since no other account uses the same id.
    const QStringList keys{PreferenceKeys::selectedOrganizationIdFor(QStringLiteral("a")),
                           PreferenceKeys::selectedStationIdFor(QStringLiteral("a")),
                           PreferenceKeys::lastSeenNotificationIdForAccount(QStringLiteral("a")),
                           PreferenceKeys::emailPromptDismissedFor(QStringLiteral("a"))};
    for (const QString &key : keys)
        env.preferences()->setInt(key, 1);
    auto removed = task_runner::run(env.scope().controller(accountsControllerProvider).remove(QStringLiteral("a")));
    // The removed account is handed back to the caller, who can still use its data after it has
    // left the list.
    QCOMPARE((*removed.value)->id, QStringLiteral("a"));
    for (const QString &key : keys)
        QVERIFY2(!env.preferences()->containsKey(key), qPrintable(key));
    const AccountsState state = env.scope().read(accountsControllerProvider);
    QVERIFY(state.accounts.isEmpty());
    // The active account was the one removed and no other is left, so there is no active id.
    QCOMPARE(state.activeId, std::nullopt);
    auto missing = task_runner::run(env.scope().controller(accountsControllerProvider).remove(QStringLiteral("a")));
    // Removing an id that is no longer there is not an error. The call succeeds and returns
    // nothing.
    QCOMPARE(*missing.value, std::nullopt);
}

void AccountsTest::startAddingKeepsEarlierReturnAccount()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a")),
                           accountJson(QStringLiteral("b"), QStringLiteral("https://h/api"), 2, QStringLiteral("2026-02-01T00:00:00Z"),
                                       QStringLiteral("tok-b"))}),
              "a");
    auto &accounts = env.scope().controller(accountsControllerProvider);
    // Adding an account clears the active id and remembers "a" as the one to return to.
    QVERIFY(task_runner::run(accounts.startAdding()).ok());
    QCOMPARE(env.scope().read(accountsControllerProvider).returnToId, std::optional<QString>(QStringLiteral("a")));
    // While adding, the earlier return account stays even when B is newer.
    QVERIFY(task_runner::run(accounts.startAdding()).ok());
    const AccountsState state = env.scope().read(accountsControllerProvider);
    QCOMPARE(state.returnToId, std::optional<QString>(QStringLiteral("a")));
    QVERIFY(state.adding);
    // The second call found no active account, and the newest signed-in account would be "b".
    // Choosing anew at that point would return the user to the wrong account if they cancel.
    QCOMPARE(state.activeId, std::nullopt);
    QCOMPARE(storedJson(env.secureStorage()).at("activeId"), Json(nullptr));
}

void AccountsTest::writesOneAtATimeInOrder()
{
    TestScope env;
    auto slow = std::make_shared<SlowSecureStorage>();
    // The override has to come before the controller is first used, so that its load and its
    // writes go to the slow storage.
    env.scope().overrideWithValue(secureStorageProvider, std::shared_ptr<SecureStorage>(slow));
    (void)loaded(env); // the takeover's write of the empty list
    slow->written.clear();
    // The first write takes 60 ms and the other two 1 ms. Without a queue they would finish first,
    // and the list with one account would land last and replace the list with three.
    slow->writeDelays = {60, 1, 1};
    auto &accounts = env.scope().controller(accountsControllerProvider);
    // The three sign-ins are started without waiting in between, so the second and third come
    // while the first is still being written.
    auto first = task_runner::start(accounts.signIn(answerFor(1, QStringLiteral("t1")), QStringLiteral("https://h/api")));
    auto second = task_runner::start(accounts.signIn(answerFor(2, QStringLiteral("t2")), QStringLiteral("https://h/api")));
    auto third = task_runner::start(accounts.signIn(answerFor(3, QStringLiteral("t3")), QStringLiteral("https://h/api")));
    QVERIFY(task_runner::waitDone(third));
    // Waiting for the third is enough, because the chain lets it finish only after the other two.
    QVERIFY(first->done && second->done);
    QCOMPARE(slow->written.size(), 3);
    // The slow first write did not land after the later ones.
    const Json last = Json::parse(slow->written.last().toStdString());
    QCOMPARE(last.at("accounts").size(), std::size_t(3));
    // The last sign-in is the one that stays active, so the stored order matches the order of the
    // calls.
    QCOMPARE(last.at("activeId"), Json(toStd(third->value->id)));
    // The number of accounts must not shrink from one write to the next, as it would if an older
    // list came after a newer one.
    for (int i = 1; i < slow->written.size(); ++i)
        QVERIFY(Json::parse(slow->written.at(i).toStdString()).at("accounts").size()
                >= Json::parse(slow->written.at(i - 1).toStdString()).at("accounts").size());
}

void AccountsTest::failedReadThenChangeWritesNothing()
{
    // A locked keyring at start once made the next change write an empty list over every account.
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a"))}),
              "a");
    const QString before = env.secureStorage().values().value(kAccountsKey);
    // Makes the storage fail, like a locked keyring, while the stored list stays as it is
    // underneath.
    env.secureStorage().setFailing(true);
    LogCapture log;
    QVERIFY(loaded(env).accounts.isEmpty());
    auto &accounts = env.scope().controller(accountsControllerProvider);
    // The sign-in succeeds for the user although it cannot be stored; it lasts for this run.
    QVERIFY(task_runner::run(accounts.signIn(answerFor(9, QStringLiteral("t9")), QStringLiteral("https://h/api"))).ok());
    QVERIFY(task_runner::run(accounts.startAdding()).ok());
    env.secureStorage().setFailing(false);
    // After a failed read the controller does not know what is stored, so it must not write its
    // own list over it.
    QCOMPARE(env.secureStorage().values().value(kAccountsKey), before);
    QVERIFY(log.mentions(QStringLiteral("Konten konnten nicht gelesen werden: ")));
    // Two messages tell the cases apart: one for the failed read, and this one for a change that
    // was therefore not stored.
    QVERIFY(log.mentions(QStringLiteral("Konten nicht gespeichert")));
}

// Written for a bug: every change of a run with a locked keyring logged the same line again.
void AccountsTest::lastingStoreFailureIsLoggedOnce()
{
    TestScope env;
    env.secureStorage().setFailing(true);
    LogCapture log;
    // Counts lines, not occurrences. Neither of the two texts counted below contains the other,
    // because of the extra "konnten" in one, so their counts do not mix.
    const auto count = [&log](const QString &text) {
        return std::count_if(log.lines().cbegin(), log.lines().cend(),
                             [&text](const QString &line) { return line.contains(text); });
    };
    QVERIFY(loaded(env).accounts.isEmpty());
    auto &accounts = env.scope().controller(accountsControllerProvider);
    // Three changes in a row fail to be stored for the same reason.
    for (int user = 1; user <= 3; ++user)
        QVERIFY(task_runner::run(accounts.signIn(answerFor(user, QStringLiteral("t%1").arg(user)),
                                                 QStringLiteral("https://h/api"))).ok());
    QCOMPARE(count(QStringLiteral("Konten nicht gespeichert")), 1);

    // Working again: stored, nothing logged; failing anew: told once more.
    env.secureStorage().setFailing(false);
    // The first change after the storage works again reads the list late and then writes it.
    QVERIFY(task_runner::run(accounts.startAdding()).ok());
    QVERIFY(env.secureStorage().values().contains(kAccountsKey));
    QCOMPARE(count(QStringLiteral("Konten konnten nicht gespeichert werden")), 0);
    env.secureStorage().setFailing(true);
    // Now the list has been read, so it is the write itself that fails, under its own message. Two
    // failures in a row again give one line.
    for (int user = 4; user <= 5; ++user)
        QVERIFY(task_runner::run(accounts.signIn(answerFor(user, QStringLiteral("t%1").arg(user)),
                                                 QStringLiteral("https://h/api"))).ok());
    QCOMPARE(count(QStringLiteral("Konten konnten nicht gespeichert werden")), 1);
    // The earlier message is still at 1, so the new failure did not bring it back.
    QCOMPARE(count(QStringLiteral("Konten nicht gespeichert")), 1);
}

void AccountsTest::lateReadKeepsStoredAccounts()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a"))}),
              "a");
    // The first load fails, so the controller starts with an empty list although "a" is stored.
    env.secureStorage().setFailing(true);
    (void)loaded(env);
    env.secureStorage().setFailing(false); // the keyring was unlocked meanwhile
    auto &accounts = env.scope().controller(accountsControllerProvider);
    // Before this change is stored, the list is read again and the new account is added to it.
    // Writing just the list in memory would lose "a".
    auto signedIn = task_runner::run(accounts.signIn(answerFor(9, QStringLiteral("t9")), QStringLiteral("https://h/api")));
    QVERIFY(signedIn.ok());
    const Json stored = storedJson(env.secureStorage());
    QCOMPARE(stored.at("accounts").size(), std::size_t(2));
    QCOMPARE(stored.at("accounts").at(0).at("id"), Json("a"));
    QCOMPARE(stored.at("activeId"), Json(toStd(signedIn.value->id)));
    // The account found by the late read shows up in the published state as well, not just in
    // storage.
    QCOMPARE(env.scope().read(accountsControllerProvider).accounts.size(), 2);
}

namespace {
// A second running copy of the program: its own run and preferences, the same keyring.
struct SecondCopy {
    // Declared before the scope, so the directory is removed after the scope, and with it the open
    // preferences, is gone.
    QTemporaryDir dir;
    ProviderScope scope;

    explicit SecondCopy(TestScope &first)
    {
        // A shared_ptr with an empty owner points at the first copy's storage without owning it.
        // The storage is not deleted through it, so the first copy must outlive this one.
        scope.overrideWithValue(secureStorageProvider,
                                std::shared_ptr<SecureStorage>(std::shared_ptr<void>(), &first.secureStorage()));
        scope.overrideWithValue(sharedPreferencesProvider, PreferencesStore::openAt(dir.filePath(QStringLiteral("p.ini"))));
    }
    AccountsController &accounts() { return scope.controller(accountsControllerProvider); }
};

// Both copies running, both having read the list of one account "a".
struct TwoCopies {
    // The order of the members matters. The environment is built first and destroyed last, because
    // the second copy uses its storage through a pointer that does not own it.
    TestScope env;
    std::optional<SecondCopy> otherCopy;
    // Refers to the object inside otherCopy, so that must not be reset or filled again while this
    // is in use.
    SecondCopy &other;

    // Initialising the reference runs seeded(), which stores the list before either copy reads it.
    // Both then load, so each starts out knowing "a" with "tok-a".
    TwoCopies() : other(seeded())
    {
        (void)loaded(env);
        QVERIFY(task_runner::run(other.accounts().ensureLoaded()).ok());
    }
    AccountsController &mine() { return env.scope().controller(accountsControllerProvider); }

private:
    SecondCopy &seeded()
    {
        storeList(env.secureStorage(),
                  Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1,
                                           QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
        return otherCopy.emplace(env);
    }
};

// Tokens whose access part ends at the given time and whose refresh part ends 30 days later. A
// later time here thus means a longer sign-in by both dates.
StoredTokens tokensUntil(const QString &access, const QDateTime &expires)
{
    return StoredTokens{access, expires, QStringLiteral("r-") + access, expires.addDays(30)};
}

// Returns the access token stored for an account, or one of two marker texts: "(keine)" if it is
// listed without tokens, "(fehlt)" if it is not listed. A failed comparison then shows which of
// the two it was.
QString storedAccess(InMemorySecureStorage &storage, const QString &id)
{
    const Json stored = storedJson(storage);
    for (const Json &account : stored.at("accounts")) {
        if (account.at("id") == Json(toStd(id)))
            return account.at("tokens").is_object() ? QString::fromStdString(account.at("tokens").at("accessToken").get<std::string>())
                                                    : QStringLiteral("(keine)");
    }
    return QStringLiteral("(fehlt)");
}
} // namespace

void AccountsTest::secondCopyKeepsWhatTheOtherWrote()
{
    // Each copy wrote its own list: an account added in one vanished at the
    // other's next write, and a renewed token was replaced by the older one.
    TwoCopies copies;
    TestScope &env = copies.env;
    SecondCopy &other = copies.other;
    AccountsController &mine = copies.mine();

    // Here a new sign-in; there a renewal of "a".
    auto signedIn = task_runner::run(mine.signIn(answerFor(9, QStringLiteral("t9")), QStringLiteral("https://h/api")));
    QVERIFY(signedIn.ok());
    const QString added = signedIn.value->id;
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    // The other copy has not seen the new account yet. Its write must take that account over from
    // the storage and change just the tokens of "a".
    QVERIFY(task_runner::run(other.accounts().writeTokens(QStringLiteral("a"), tokensUntil(QStringLiteral("tok-a2"), later))).ok());
    QCOMPARE(storedAccess(env.secureStorage(), added), QStringLiteral("t9"));
    QCOMPARE(storedAccess(env.secureStorage(), QStringLiteral("a")), QStringLiteral("tok-a2"));
    // After its write the other copy also publishes the account it found there.
    QVERIFY(other.scope.read(accountsControllerProvider).byId(added));

    // Back here: "a" was not touched, so its renewed token stays, here too.
    QVERIFY(task_runner::run(mine.activateLoaded(QStringLiteral("a"))).ok());
    QCOMPARE(storedAccess(env.secureStorage(), QStringLiteral("a")), QStringLiteral("tok-a2"));
    QCOMPARE(mine.tokensOf(QStringLiteral("a"))->accessToken, QStringLiteral("tok-a2"));
    QCOMPARE(storedJson(env.secureStorage()).at("activeId"), Json("a"));

    // Removed there while not in use here: it stays removed.
    QVERIFY(task_runner::run(other.accounts().remove(added)).ok());
    QCOMPARE(storedAccess(env.secureStorage(), added), QStringLiteral("(fehlt)"));
    // This copy still lists the removed account when it writes. Having made no change to it, it
    // must accept the removal and not store it again.
    QVERIFY(task_runner::run(mine.writeTokens(QStringLiteral("a"), tokensUntil(QStringLiteral("tok-a3"), later.addSecs(60)))).ok());
    QCOMPARE(storedAccess(env.secureStorage(), added), QStringLiteral("(fehlt)"));
    QCOMPARE(storedAccess(env.secureStorage(), QStringLiteral("a")), QStringLiteral("tok-a3"));
    // The removal reaches the published state of this copy too.
    QVERIFY(!env.scope().read(accountsControllerProvider).byId(added));
}

// Both copies changed the tokens of "a", so the rule that the untouched side gives way does not
// help. The later expiry decides, not the later write: two hours from now beats one hour.
void AccountsTest::bothRenewedKeepsTheLongerSignIn()
{
    TwoCopies copies;
    TestScope &env = copies.env;
    SecondCopy &other = copies.other;
    AccountsController &mine = copies.mine();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // There the newer renewal is written first; here an older one comes after it.
    QVERIFY(task_runner::run(other.accounts().writeTokens(QStringLiteral("a"), tokensUntil(QStringLiteral("newer"), now.addSecs(7200)))).ok());
    QVERIFY(task_runner::run(mine.writeTokens(QStringLiteral("a"), tokensUntil(QStringLiteral("older"), now.addSecs(3600)))).ok());
    QCOMPARE(storedAccess(env.secureStorage(), QStringLiteral("a")), QStringLiteral("newer"));
    // The copy that wrote last also takes over the tokens that won, so it goes on with those and
    // not with its own.
    QCOMPARE(mine.tokensOf(QStringLiteral("a"))->accessToken, QStringLiteral("newer"));
}

// With an active account its server is in use, whatever the preference says. Adding an account
// leaves none active, and the preferred server counts again.
void AccountsTest::serverInUseFollowsActiveAccount()
{
    TestScope env;
    env.preferences()->setString(PreferenceKeys::serverBaseUrl(), QStringLiteral("https://b.example/api"));
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://a.example/api"), 1,
                                       QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
              "a");
    (void)loaded(env);
    QCOMPARE(env.scope().read(serverBaseUrlProvider), QStringLiteral("https://a.example/api"));
    QVERIFY(task_runner::run(env.scope().controller(accountsControllerProvider).startAdding()).ok());
    QCOMPARE(env.scope().read(serverBaseUrlProvider), QStringLiteral("https://b.example/api"));
}

void AccountsTest::activeIdIsRepublishedOnlyOnChange()
{
    TestScope env;
    storeList(env.secureStorage(),
              Json::array({accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                                       QStringLiteral("tok-a"))}),
              "a");
    QList<std::optional<QString>> seen;
    // Listening starts before the load, so the change from no account to "a" is recorded too.
    auto subscription = env.scope().listen(activeAccountIdProvider, [&](const std::optional<QString> &id) { seen << id; });
    (void)loaded(env);
    auto &accounts = env.scope().controller(accountsControllerProvider);
    QVERIFY(task_runner::run(accounts.writeTokens(QStringLiteral("a"), StoredTokens{QStringLiteral("t2"), {}, {}, {}})).ok());
    QVERIFY(task_runner::run(accounts.markExpired(QStringLiteral("a"))).ok());
    // Renewing the tokens and marking the session as expired both change the account but not which
    // one is active, so listeners hear of "a" once.
    QCOMPARE(seen, (QList<std::optional<QString>>{QStringLiteral("a")}));
}

void AccountsTest::neverLogsTokens()
{
    TestScope env;
    Json bad = accountJson(QStringLiteral("a"), QStringLiteral("https://h/api"), 1, QStringLiteral("2026-01-01T00:00:00Z"),
                           QStringLiteral("tok-a"));
    // The date is unreadable and looks like a token, so a message that quotes the bad value would
    // give it away.
    bad["tokens"]["accessExpiresAt"] = "secret-token-as-date";
    storeList(env.secureStorage(), Json::array({bad}), "a");
    // The legacy session has a number in place of its access token, with a refresh token next to
    // it that must not show up in the log either.
    store(env.secureStorage(), kSessionKey, QStringLiteral(R"({"accessToken": 42, "refreshToken": "secret-refresh"})"));
    LogCapture log;
    (void)loaded(env);
    // Without this check the loop below would pass on an empty log and prove nothing.
    QVERIFY(!log.lines().isEmpty());
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("tok-a")), qPrintable(line));
    }
}

void AccountsTest::storageSaysWhetherSignInsLast_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<bool>("persistent");
    QTest::newRow("keyring stand-in") << "memory" << true;
    QTest::newRow("no keyring registered") << "fallback" << false;
    QTest::newRow("keyring without a session bus") << "keyring" << false;
}

void AccountsTest::storageSaysWhetherSignInsLast()
{
    // Without a keyring, sign-ins were kept in memory with nothing but a debug line to say so.
    QFETCH(QString, storage);
    QFETCH(bool, persistent);
    std::shared_ptr<SecureStorage> chosen;
    if (storage == QLatin1String("memory")) {
        chosen = std::make_shared<InMemorySecureStorage>();
    } else if (storage == QLatin1String("fallback")) {
        LogCapture log;
        // With no storage registered a fallback is returned and the log says so. The capture ends
        // with this block, while the storage is used further down.
        chosen = registeredSecureStorage(nullptr);
        QVERIFY(log.mentions(QStringLiteral("Kein sicherer Speicher verfügbar")));
    } else {
        // No Secret Service can answer on a bus that is not there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmoranthix-test-bus");
        chosen = std::make_shared<KeychainSecureStorage>(QStringLiteral("Velmoranthix-Test"));
    }
    ProviderScope scope;
    scope.overrideWithValue(secureStorageProvider, chosen);
    // The answer arrives asynchronously, so the provider is read again and again until it has a
    // value, for up to ten seconds instead of the runner's five.
    QVERIFY(testing_support::waitUntil([&] { return scope.read(secureStoragePersistentProvider).hasValue(); }, 10000));
    QCOMPARE(scope.read(secureStoragePersistentProvider).value(), persistent);
    if (storage == QLatin1String("keyring")) {
        // Its reads fail too, which the accounts controller survives with an empty list.
        const auto read = task_runner::run(chosen->read(kAccountsKey));
        QVERIFY(!read.ok());
    }
}

VELMORANTHIX_TEST_GUILESS_MAIN(AccountsTest)

} // namespace accounts_test
#include "accounts_test.moc"
