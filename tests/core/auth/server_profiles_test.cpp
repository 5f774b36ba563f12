// Typed server addresses, display names, the remembered servers and the
// list of known servers.

#include "core/api/task_runner.h"
#include "core/auth/server_profiles.h"
#include "core/models/json_utils.h"
#include "core/settings/preference_keys.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace server_profiles_test {

using testing_support::TestScope;

namespace {
// Makes an account whose token is derived from its id, so "a" gets "t-a". With signedIn false the
// tokens stay unset, which stands for an account that is remembered but signed out.
StoredAccount account(const QString &id, const QString &server, const QDateTime &used, bool signedIn = true)
{
    StoredAccount out;
    out.id = id;
    out.serverBaseUrl = server;
    out.lastUsedAt = used;
    if (signedIn)
        out.tokens = StoredTokens{QStringLiteral("t-") + id, std::nullopt, std::nullopt, std::nullopt};
    return out;
}

// Nine o'clock UTC on a day in March 2026. Tests compare times only by their order or for
// equality, so a larger day simply means used later; the day must lie between 1 and 31.
QDateTime at(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(9, 0), Qt::UTC);
}
} // namespace

// Some tests call plain functions with values built on the spot: address check, display name,
// account label and buildKnownServers. The others go through a TestScope, whose controller changes
// the state and writes it to the preferences, so what they store can be read back as text or after
// a restart.
class ServerProfilesTest final : public QObject {
    Q_OBJECT

private slots:
    void validatesTypedAddresses_data();
    void validatesTypedAddresses();
    void namesServers_data();
    void namesServers();
    void countsAccounts();
    void renamesAndRecordsUse();
    void secondCopyKeepsTheOthersServers();
    void readsUnreadableProfilesAsStoredEmpty();
    void syncGroupsAccountsByServer();
    void syncAddsSavedSignInServerOnce();
    void listsKnownServers();
    void joinsSpellingsOfOneServerAtOnce();
    void readsOnlyTheFirstOfManyProfiles();
};

void ServerProfilesTest::validatesTypedAddresses_data()
{
    // Both columns are optional: a missing text is a case of its own beside a blank one, and a
    // missing error means the address is accepted. The values are wrapped explicitly because a
    // row's data must have exactly the column's type.
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("error");
    const auto invalid = std::optional<QString>(QStringLiteral("Ungültige Adresse – Beispiel: http://localhost:8080/api"));
    const auto blank = std::optional<QString>(QStringLiteral("Bitte die Server-Adresse eingeben."));
    QTest::newRow("missing") << std::optional<QString>() << blank;
    QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   ")) << blank;
    QTest::newRow("ftp") << std::optional<QString>(QStringLiteral("ftp://h.at/api")) << invalid;
    // Without a scheme there is nothing to judge as http or https, so a bare word gets the general
    // message with the example, as ftp does. The demand for https is kept for addresses that are
    // otherwise well formed.
    QTest::newRow("single word") << std::optional<QString>(QStringLiteral("planserver")) << invalid;
    QTest::newRow("no host") << std::optional<QString>(QStringLiteral("https:///api")) << invalid;
    QTest::newRow("capitals, port, slash") << std::optional<QString>(QStringLiteral("HTTPS://H:8/")) << std::optional<QString>();
    // Plain http only to this computer: elsewhere the password and the tokens would travel in the clear.
    const auto https = std::optional<QString>(
        QStringLiteral("Die Adresse muss mit https:// beginnen (http:// nur für einen Server auf diesem Computer)."));
    const auto ok = std::optional<QString>();
    // Shortens the rows that have an address. The missing text needs its own row above, since a
    // const char * always becomes a present optional here.
    const auto row = [](const char *name, const char *address, const std::optional<QString> &expected) {
        QTest::newRow(name) << std::optional<QString>(QString::fromUtf8(address)) << expected;
    };
    row("http localhost", "http://localhost:8080/api", ok);
    // Blanks around the address are ignored, and scheme and host are compared without regard to
    // case.
    row("http LOCALHOST, capital scheme", " HTTP://LOCALHOST/api ", ok);
    row("http 127.0.0.1", "http://127.0.0.1:8080/api", ok);
    row("http 127.255.3.4", "http://127.255.3.4/api", ok);
    row("http [::1]", "http://[::1]:8080/api", ok);
    row("http [0:0:0:0:0:0:0:1]", "http://[0:0:0:0:0:0:0:1]/api", ok);
    // Private networks get no exception: the request still leaves this computer, so these rows
    // expect the same refusal as a public name.
    row("http private 192.168", " http://192.168.0.5:8080/api ", https);
    row("http private 10", "http://10.0.0.8/api", https);
    row("http emulator alias 10.0.2.2", "http://10.0.2.2:8080/api", https);
    row("http public name", "http://dienstplan.klinik.example/api", https);
    row("HTTP public, capital scheme", "HTTP://dienstplan.klinik.example/api", https);
    row("http public IPv4", "http://93.184.216.34/api", https);
    row("http IPv6 public", "http://[2001:db8::1]/api", https);
    row("http IPv6 mapped loopback", "http://[::ffff:127.0.0.1]/api", https);
    row("http localhost as a subdomain", "http://localhost.klinik.example/api", https);
    row("http 127 as a subdomain", "http://127.0.0.1.klinik.example/api", https);
    row("http loopback in the user part", "http://localhost@klinik.example/api", https);
    row("http 0.0.0.0", "http://0.0.0.0:8080/api", https);
    row("http 127 short form", "http://127.1/api", https);
    row("https public", "https://dienstplan.klinik.example/api", ok);
    row("https IPv6", "https://[2001:db8::1]:8443/api", ok);
}

void ServerProfilesTest::validatesTypedAddresses()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, error);
    QCOMPARE(validateServerBaseUrl(text), error);
}

// The rows follow the order in which a name is chosen: a label that is not blank, then the
// production address, then a loopback host, and last the host itself. A blank label must fall
// through to the later steps instead of giving an empty name.
void ServerProfilesTest::namesServers_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<QString>>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("label trimmed") << "https://h.at/api" << std::optional<QString>(QStringLiteral("  Haus A ")) << "Haus A";
    QTest::newRow("blank label ignored") << defaultServerBaseUrl() << std::optional<QString>(QStringLiteral("  ")) << "Produktion";
    // The added slash shows that the address is normalised before it is compared with the default
    // one.
    QTest::newRow("production") << defaultServerBaseUrl() + QStringLiteral("/") << std::optional<QString>() << "Produktion";
    // Port 9000 is not the usual development port, so it is the host that makes a server local.
    QTest::newRow("local 127.0.0.1") << "http://127.0.0.1:9000/api" << std::optional<QString>() << "Lokal";
    QTest::newRow("local dev address") << "http://localhost:8080/api" << std::optional<QString>() << "Lokal";
    QTest::newRow("host") << "https://plan.example.at/api" << std::optional<QString>() << "plan.example.at";
    // The port stays in the name, because two servers on one host would otherwise look the same.
    QTest::newRow("host and port") << "https://plan.example.at:8443/api" << std::optional<QString>() << "plan.example.at:8443";
}

void ServerProfilesTest::namesServers()
{
    QFETCH(QString, address);
    QFETCH(std::optional<QString>, label);
    QFETCH(QString, name);
    QCOMPARE(serverDisplayName(address, label), name);
}

void ServerProfilesTest::countsAccounts()
{
    // German uses the singular for exactly one; zero takes the plural.
    QCOMPARE(accountCountLabel(0), QStringLiteral("0 Konten"));
    QCOMPARE(accountCountLabel(1), QStringLiteral("1 Konto"));
    QCOMPARE(accountCountLabel(2), QStringLiteral("2 Konten"));
}

void ServerProfilesTest::renamesAndRecordsUse()
{
    // The fixed clock lets the time that recordUse stores be compared exactly.
    TestScope env({.clock = [] { return at(5); }});
    auto &profiles = env.scope().controller(serverProfilesProvider);
    // No profile exists yet, so rename has to create one. The closing slash of the address and the
    // blanks around the label are dropped before storing.
    profiles.rename(QStringLiteral("https://h.at/api/"), QStringLiteral("  Haus A  "));
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.size(), 1);
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.first().baseUrl, QStringLiteral("https://h.at/api"));
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.first().label, std::optional<QString>(QStringLiteral("Haus A")));
    // "H.AT" must find the existing profile and not add a second. The next call names no account,
    // and acc-1 has to survive it: a use without an account updates the time only.
    profiles.recordUse(QStringLiteral("https://H.AT/api"), QStringLiteral("acc-1"));
    profiles.recordUse(QStringLiteral("https://h.at/api"));
    const ServerProfile profile = env.scope().read(serverProfilesProvider).servers.first();
    QCOMPARE(profile.lastActiveAccountId, std::optional<QString>(QStringLiteral("acc-1")));
    QCOMPARE(profile.lastUsedAt, std::optional<QDateTime>(at(5)));
    // A blank label removes the label, so the display name falls back to the one derived from the
    // address. The profile itself stays.
    profiles.rename(QStringLiteral("https://h.at/api"), QStringLiteral("   "));
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.first().label, std::nullopt);
    profiles.rename(QStringLiteral("https://second.at"), QStringLiteral("Zwei"));
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.last().baseUrl, QStringLiteral("https://second.at"));

    // After the restart the state has to come from the preferences, so this part proves that the
    // changes were written and not just held in memory.
    env.restart();
    const ServerProfiles reread = env.scope().read(serverProfilesProvider);
    QVERIFY(reread.stored);
    QCOMPARE(reread.servers.size(), 2);
    QCOMPARE(reread.servers.first().lastActiveAccountId, std::optional<QString>(QStringLiteral("acc-1")));
    const Json stored = Json::parse(env.preferences()->getString(PreferenceKeys::serverProfiles())->toStdString());
    // Missing values are written as null instead of being left out. The comparison is on the text,
    // so the order of the keys counts as well.
    const QString expected = QStringLiteral("{\"baseUrl\":\"https://second.at\",\"label\":\"Zwei\","
                                            "\"lastActiveAccountId\":null,\"lastUsedAt\":null}");
    QCOMPARE(QString::fromStdString(stored.at("servers").at(1).dump()), expected);
    env.scope().controller(serverProfilesProvider).remove(QStringLiteral("https://second.at/"));
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.size(), 1);
}

void ServerProfilesTest::secondCopyKeepsTheOthersServers()
{
    // The servers are one value in one file: the last copy to write won.
    TestScope env({.clock = [] { return at(5); }});
    // Plays a second running copy: its own scope with its own store, opened on the same file. The
    // two share nothing in memory and can learn of each other's changes only through that file.
    ProviderScope other;
    const auto otherPreferences = PreferencesStore::openAt(env.preferencesPath());
    other.overrideWithValue(sharedPreferencesProvider, otherPreferences);
    auto &mine = env.scope().controller(serverProfilesProvider);
    auto &theirs = other.controller(serverProfilesProvider);
    mine.rename(QStringLiteral("https://a.at/api"), QStringLiteral("Haus A"));
    theirs.rename(QStringLiteral("https://b.at/api"), QStringLiteral("Haus B"));
    // At this point the other copy has added b.at. Writing c.at from a list read earlier would
    // drop it, so each change has to be applied to what is stored now.
    mine.rename(QStringLiteral("https://c.at/api"), QStringLiteral("Haus C"));
    // Changed there meanwhile; removed here: the one and the other stay so.
    theirs.rename(QStringLiteral("https://a.at/api"), QStringLiteral("Haus A, neu"));
    mine.remove(QStringLiteral("https://c.at/api"));
    // Both stores are flushed before the file is read again. The other copy writes last, and c.at,
    // removed by this one, must not come back with that write.
    env.preferences()->writeNow();
    otherPreferences->writeNow();

    // A third store reads the file afresh, so the check does not depend on what either copy holds
    // in memory.
    const auto reread = PreferencesStore::openAt(env.preferencesPath());
    const Json stored = Json::parse(reread->getString(PreferenceKeys::serverProfiles())->toStdString());
    QStringList labels;
    for (const Json &server : stored.at("servers"))
        labels << QString::fromStdString(server.at("baseUrl").get<std::string>()) + u'=' + QString::fromStdString(server.at("label").get<std::string>());
    QCOMPARE(labels, QStringList({QStringLiteral("https://a.at/api=Haus A, neu"), QStringLiteral("https://b.at/api=Haus B")}));
    // This copy never named b.at itself. Counting two servers shows that it took over the other
    // copy's entry into its own state.
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.size(), 2);
}

// The only entry has no baseUrl and cannot be used. The result still counts as stored: the flag
// tells that a value was there, not that it could be read. syncWith treats a stored list
// differently from a first run, so the two must not be mixed up.
void ServerProfilesTest::readsUnreadableProfilesAsStoredEmpty()
{
    TestScope env;
    env.preferences()->setString(PreferenceKeys::serverProfiles(), QStringLiteral(R"({"servers":[{"label":"x"}]})"));
    const ServerProfiles profiles = env.scope().read(serverProfilesProvider);
    QVERIFY(profiles.stored);
    QVERIFY(profiles.servers.isEmpty());
}

void ServerProfilesTest::syncGroupsAccountsByServer()
{
    TestScope env;
    AccountsState accounts;
    // Accounts a and b belong to one server, spelled with and without the closing slash, so three
    // accounts make two profiles.
    accounts.accounts = {account(QStringLiteral("a"), QStringLiteral("https://h.at/api"), at(1)),
                         account(QStringLiteral("b"), QStringLiteral("https://h.at/api/"), at(3)),
                         account(QStringLiteral("c"), QStringLiteral("https://other.at"), at(2))};
    accounts.activeId = QStringLiteral("a");
    auto &profiles = env.scope().controller(serverProfilesProvider);
    profiles.syncWith(accounts);
    const ServerProfiles synced = env.scope().read(serverProfilesProvider);
    QCOMPARE(synced.servers.size(), 2);
    QCOMPARE(synced.servers.at(0).baseUrl, QStringLiteral("https://h.at/api"));
    // The active account wins although b was used later, while the time is the latest of the
    // group: a on day 1 and b on day 3 give account "a" with day 3. The other server has no active
    // account, so c, its only one, is taken.
    QCOMPARE(synced.servers.at(0).lastActiveAccountId, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(synced.servers.at(0).lastUsedAt, std::optional<QDateTime>(at(3)));
    QCOMPARE(synced.servers.at(1).lastActiveAccountId, std::optional<QString>(QStringLiteral("c")));
    // Once stored, only servers without a profile are added.
    accounts.accounts.push_back(account(QStringLiteral("d"), QStringLiteral("https://third.at"), at(4)));
    profiles.syncWith(accounts);
    QCOMPARE(env.scope().read(serverProfilesProvider).servers.size(), 3);
}

void ServerProfilesTest::syncAddsSavedSignInServerOnce()
{
    TestScope env;
    // With no accounts at all, the address saved at sign-in is the only source, and it alone has
    // to yield a profile.
    env.preferences()->setString(PreferenceKeys::serverBaseUrl(), QStringLiteral("https://saved.at/api"));
    env.scope().controller(serverProfilesProvider).syncWith(AccountsState{});
    const ServerProfiles profiles = env.scope().read(serverProfilesProvider);
    QCOMPARE(profiles.servers.size(), 1);
    QCOMPARE(profiles.servers.first().baseUrl, QStringLiteral("https://saved.at/api"));
}

void ServerProfilesTest::listsKnownServers()
{
    ServerProfiles profiles;
    profiles.stored = true;
    // The order expected below comes from these days: c.at leads because it is the current server,
    // although it was used on day 1. Then follow a.at with day 4, taken from its account since its
    // profile has no time, b.at with day 2, and the production server, which was never used.
    profiles.servers = {ServerProfile{QStringLiteral("https://b.at"), QStringLiteral("Beta"), std::nullopt, at(2)},
                        ServerProfile{QStringLiteral("https://a.at"), std::nullopt, std::nullopt, std::nullopt}};
    AccountsState accounts;
    accounts.accounts = {account(QStringLiteral("x"), QStringLiteral("https://a.at/"), at(4)),
                         account(QStringLiteral("y"), QStringLiteral("https://c.at"), at(1), false)};
    // c.at has no profile and a.at is spelled differently in its account, so the list has to join
    // profiles, accounts, the current address and the production server by normalised address.
    const QList<ServerEntry> entries = buildKnownServers(profiles, accounts, QStringLiteral("https://c.at/"));
    QStringList order;
    for (const ServerEntry &entry : entries)
        order << entry.baseUrl;
    QCOMPARE(order, (QStringList{QStringLiteral("https://c.at"), QStringLiteral("https://a.at"), QStringLiteral("https://b.at"),
                                 defaultServerBaseUrl()}));
    QVERIFY(entries.at(0).current);
    QVERIFY(!entries.at(0).removable()); // current
    QVERIFY(!entries.at(1).removable()); // has an account
    // Only b.at can be removed: it is neither current nor the production server, and no account
    // depends on it.
    QVERIFY(entries.at(2).removable());
    QCOMPARE(entries.at(2).displayName, QStringLiteral("Beta"));
    QVERIFY(entries.at(3).production());
    QVERIFY(!entries.at(3).removable());
    QCOMPARE(entries.at(3).displayName, QStringLiteral("Produktion"));
    QCOMPARE(entries.at(1).accounts.size(), 1);
    QCOMPARE(entries.at(1).lastUsedAt, std::optional<QDateTime>(at(4)));
    // The account on c.at is signed out and is counted all the same.
    QCOMPARE(entries.at(0).toString(), QStringLiteral("ServerEntry(c.at, 1 Konten, aktuell)"));
}

void ServerProfilesTest::joinsSpellingsOfOneServerAtOnce()
{
    // 5,000 servers, each remembered twice in other spellings, and accounts
    // on some: comparing every pair took half a minute.
    constexpr int kServers = 5000;
    ServerProfiles profiles;
    profiles.stored = true;
    AccountsState accounts;
    for (int i = 0; i < kServers; ++i) {
        profiles.servers.push_back(ServerProfile{QStringLiteral("https://s%1.example.at/api").arg(i),
                                                 QStringLiteral("Haus %1").arg(i), std::nullopt, std::nullopt});
        // Differs from the first spelling in case, in the explicit 443, which is the default port
        // for https, and in the closing slash. Its label and time differ too, so the checks below
        // can tell which of the two supplied a value.
        profiles.servers.push_back(ServerProfile{QStringLiteral("HTTPS://S%1.EXAMPLE.AT:443/api/").arg(i),
                                                 QStringLiteral("zweite Schreibung"), std::nullopt, at(1)});
        // Gives 100 accounts, on servers 0, 50, 100 and so on up to 4950. Server 50 therefore has
        // an account, while server 7, the current one, has none.
        if (i % 50 == 0)
            accounts.accounts.push_back(account(QStringLiteral("acc-%1").arg(i), QStringLiteral("https://s%1.example.at/api/").arg(i), at(2)));
    }
    // Started only after the input is built, so the bound covers buildKnownServers alone.
    QElapsedTimer clock;
    clock.start();
    const QList<ServerEntry> entries = buildKnownServers(profiles, accounts, QStringLiteral("https://S7.example.at/api"));
    // A tenth of a second unloaded; the bound leaves room for a busy machine.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(entries.size(), kServers + 1);  // and the production server
    QCOMPARE(entries.first().baseUrl, QStringLiteral("https://s7.example.at/api"));
    QVERIFY(entries.first().current);
    // The first spelling names the entry; the accounts of any spelling join it.
    QCOMPARE(entries.first().label, std::optional<QString>(QStringLiteral("Haus 7")));
    const auto fifty = std::find_if(entries.cbegin(), entries.cend(), [](const ServerEntry &entry) {
        return entry.baseUrl == QStringLiteral("https://s50.example.at/api");
    });
    QVERIFY(fifty != entries.cend());
    QCOMPARE(fifty->accounts.size(), 1);
    // The second spelling brings day 1 and the account day 2; the later one wins.
    QCOMPARE(fifty->lastUsedAt, std::optional<QDateTime>(at(2)));
    // Had any spelling of s7 stayed a separate entry, more than one would be marked as current.
    QCOMPARE(std::count_if(entries.cbegin(), entries.cend(), [](const ServerEntry &entry) { return entry.current; }), 1);
}

void ServerProfilesTest::readsOnlyTheFirstOfManyProfiles()
{
    constexpr int kStored = 50000;
    Json servers = Json::array();
    // The text is put together directly and stored in one go; adding 50,000 servers through the
    // controller would rewrite the list each time.
    for (int i = 0; i < kStored; ++i)
        servers.push_back(ServerProfile{QStringLiteral("https://s%1.example.at").arg(i), std::nullopt, std::nullopt, std::nullopt}.toJson());
    TestScope env;
    env.preferences()->setString(PreferenceKeys::serverProfiles(),
                                 QString::fromStdString(Json{{"version", 1}, {"servers", servers}}.dump()));
    // Has to be announced before the read that causes the warning. Qt Test also fails the test if
    // the message does not appear, so this line checks that cutting the list is reported.
    QTest::ignoreMessage(QtWarningMsg, "Gespeicherte Server: nur die ersten 500 von 50000 gelesen");
    QElapsedTimer clock;
    clock.start();
    // Reading the known servers pulls in the stored profiles as well, so the time covers parsing,
    // cutting the list and joining the entries.
    const QList<ServerEntry> known = env.scope().read(knownServersProvider);
    // Most of it is parsing the 5 MB text, here with the tests' unoptimised
    // JSON code, on a machine that may be busy; comparing every pair took minutes.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    const ServerProfiles read = env.scope().read(serverProfilesProvider);
    // The limit keeps the front of the list: s0 to s499 remain, and s500 is the first one dropped.
    QCOMPARE(read.servers.size(), 500);
    QCOMPARE(read.servers.first().baseUrl, QStringLiteral("https://s0.example.at"));
    QCOMPARE(read.servers.last().baseUrl, QStringLiteral("https://s499.example.at"));
    // The known servers also include the production server, so the entries are filtered by the
    // test's own domain before counting.
    QCOMPARE(std::count_if(known.cbegin(), known.cend(),
                           [](const ServerEntry &entry) { return entry.baseUrl.endsWith(QStringLiteral(".example.at")); }),
             500);
}

VELMORANTHIX_TEST_GUILESS_MAIN(ServerProfilesTest)

} // namespace server_profiles_test
#include "server_profiles_test.moc"
