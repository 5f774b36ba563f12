// The typed preferences store, the sign-in server setting with its
// connection test, and the advanced-options switch.

#include "core/api/task_runner.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace settings_test {

using testing_support::TestScope;

// The tests of the store open it on a file in a temporary folder; those of the settings go through
// TestScope and its providers. Expected warnings are matched by their German wording, so a change
// of that wording has to be followed here.
class SettingsTest final : public QObject {
    Q_OBJECT

private slots:
    void keepsValueTypesAcrossReopening();
    void readsHandWrittenValues_data();
    void readsHandWrittenValues();
    void refusesWritesItCannotStore();
    void keepsWhatADamagedFileStillHolds_data();
    void keepsWhatADamagedFileStillHolds();
    void writesLaterAndOnce();
    void reportsLaterDamageOnce();
    void buildsPerAccountKeys();
    void withoutOverrideTheStoreFails();
    void serverSetting_data();
    void serverSetting();
    void handWrittenServerIsUsed();
    void storesNormalisedServerAndResets();
    void automaticAddressOverride();
    void testsConnections_data();
    void testsConnections();
    void advancedOptionsPersist();
};

void SettingsTest::keepsValueTypesAcrossReopening()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    {
        // The store lives in its own block because writes are deferred: what is pending reaches
        // the file at the latest when the store is destroyed, which must happen before the file is
        // opened again.
        auto prefs = PreferencesStore::openAt(path);
        prefs->setString(QStringLiteral("text"), QStringLiteral("12"));
        // Does not fit into 32 bits, so a narrower type on the way would change it.
        prefs->setInt(QStringLiteral("big"), Q_INT64_C(1765800000123));
        prefs->setInt(QStringLiteral("negative"), -5);
        prefs->setBool(QStringLiteral("flag"), false);
        // The text itself looks like a tagged flag. It is stored behind a tag of its own, as
        // s:b:true, and only that first tag is taken off when reading.
        prefs->setString(QStringLiteral("odd text"), QStringLiteral("b:true"));
        prefs->setString(QStringLiteral("empty"), QString());
    }
    auto prefs = PreferencesStore::openAt(path);
    QCOMPARE(prefs->getString(QStringLiteral("text")), std::optional<QString>(QStringLiteral("12")));
    // A text that looks like a number stays a text, and the other way round.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Die Einstellung „text“ wird nicht beachtet")));
    // The getter of another type returns nothing and warns. ignoreMessage() has to stand before
    // the call that warns, and it fails the test if the warning does not come.
    QCOMPARE(prefs->getInt(QStringLiteral("text")), std::nullopt);
    QCOMPARE(prefs->getInt(QStringLiteral("big")), std::optional<qint64>(Q_INT64_C(1765800000123)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Die Einstellung „big“ wird nicht beachtet")));
    QCOMPARE(prefs->getString(QStringLiteral("big")), std::nullopt);
    QCOMPARE(prefs->getInt(QStringLiteral("negative")), std::optional<qint64>(-5));
    QCOMPARE(prefs->getBool(QStringLiteral("flag")), std::optional<bool>(false));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Die Einstellung „flag“ wird nicht beachtet")));
    QCOMPARE(prefs->getInt(QStringLiteral("flag")), std::nullopt);
    QCOMPARE(prefs->getString(QStringLiteral("odd text")), std::optional<QString>(QStringLiteral("b:true")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Die Einstellung „odd text“ wird nicht beachtet")));
    QCOMPARE(prefs->getBool(QStringLiteral("odd text")), std::nullopt);
    // A stored empty text comes back as a present, empty value, unlike the key in the next line,
    // which was never written.
    QCOMPARE(prefs->getString(QStringLiteral("empty")), std::optional<QString>(QString()));
    QCOMPARE(prefs->getString(QStringLiteral("never written")), std::nullopt);
    prefs->remove(QStringLiteral("big"));
    // Removing a key that does not exist is allowed and does nothing.
    prefs->remove(QStringLiteral("never written"));
    // Another store on the same path no longer sees the removed key, even while the first store is
    // still open.
    QVERIFY(!PreferencesStore::openAt(path)->containsKey(QStringLiteral("big")));
}

// A line written into the file by hand, read back through each typed getter.
// Written for a bug: a hand-written server address was ignored without a word.
void SettingsTest::readsHandWrittenValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<qint64>>("number");
    QTest::addColumn<std::optional<bool>>("flag");
    // Which getters must say why they ignore the value.
    QTest::addColumn<QStringList>("ignoredBy");
    using Text = std::optional<QString>;
    using Number = std::optional<qint64>;
    using Flag = std::optional<bool>;
    // A value without a tag is a text and nothing else, so the getters for int and bool both have
    // to say why they ignore it.
    QTest::newRow("address without tag")
        << QByteArray("value=http://localhost:8080/api") << Text(QStringLiteral("http://localhost:8080/api")) << Number()
        << Flag() << QStringList{"int", "bool"};
    // Digits alone do not make a number: without the tag i: the value 12 is only readable as text.
    QTest::newRow("number without tag") << QByteArray("value=12") << Text(QStringLiteral("12")) << Number() << Flag()
                                        << QStringList{"int", "bool"};
    QTest::newRow("tagged number") << QByteArray("value=i:12") << Text() << Number(12) << Flag()
                                   << QStringList{"text", "bool"};
    // The tag decides the type even if the rest does not fit it. The text getter does not fall
    // back to the raw value, so all three getters warn.
    QTest::newRow("tagged number that is none") << QByteArray("value=i:zwölf") << Text() << Number() << Flag()
                                                << QStringList{"text", "int", "bool"};
    QTest::newRow("tagged flag") << QByteArray("value=b:true") << Text() << Number() << Flag(true)
                                 << QStringList{"text", "int"};
    QTest::newRow("tagged flag that is none") << QByteArray("value=b:ja") << Text() << Number() << Flag()
                                              << QStringList{"text", "int", "bool"};
    // Only the first tag is cut off: s:b:true gives the text b:true and no flag.
    QTest::newRow("tagged text") << QByteArray("value=s:b:true") << Text(QStringLiteral("b:true")) << Number() << Flag()
                                 << QStringList{"int", "bool"};
    // An unknown letter before the colon is no tag: the whole value is the text.
    QTest::newRow("other letter") << QByteArray("value=x:1") << Text(QStringLiteral("x:1")) << Number() << Flag()
                                  << QStringList{"int", "bool"};
    // The key is there with an empty value, so the text getter returns an empty text, and the
    // other two warn as they do for any text.
    QTest::newRow("empty without tag") << QByteArray("value=") << Text(QString()) << Number() << Flag()
                                       << QStringList{"int", "bool"};
}

void SettingsTest::readsHandWrittenValues()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<qint64>, number);
    QFETCH(std::optional<bool>, flag);
    QFETCH(QStringList, ignoredBy);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as raw bytes and not through QSettings, so the line reaches the store exactly as
    // typed. Keys in the section [General] are read without a section prefix.
    file.write("[General]\n" + line + "\n");
    // Closing flushes the line to disk before the store opens the file.
    file.close();
    auto prefs = PreferencesStore::openAt(path);
    // The .+ after the colon insists on a reason being given, whatever it says.
    const QRegularExpression why(QStringLiteral("^Die Einstellung „value“ wird nicht beachtet: .+"));
    // Each announcement covers one message, so it is made anew before each getter that is to warn.
    if (ignoredBy.contains(QStringLiteral("text")))
        QTest::ignoreMessage(QtWarningMsg, why);
    QCOMPARE(prefs->getString(QStringLiteral("value")), text);
    if (ignoredBy.contains(QStringLiteral("int")))
        QTest::ignoreMessage(QtWarningMsg, why);
    QCOMPARE(prefs->getInt(QStringLiteral("value")), number);
    if (ignoredBy.contains(QStringLiteral("bool")))
        QTest::ignoreMessage(QtWarningMsg, why);
    QCOMPARE(prefs->getBool(QStringLiteral("value")), flag);
    // An absent key is no fault: nothing is reported.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // From here on any warning at all fails the test. This is only switched on now because the
    // reads above are meant to warn.
    QCOMPARE(prefs->getString(QStringLiteral("absent")), std::nullopt);
    QCOMPARE(prefs->getInt(QStringLiteral("absent")), std::nullopt);
}

void SettingsTest::refusesWritesItCannotStore()
{
    // A file where the settings' folder would be: no rights let that write
    // through, so the refusal is the same for every user.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path leads below a plain file, so its folder cannot be created.
    auto prefs = PreferencesStore::openAt(QDir(blocker.fileName()).filePath(QStringLiteral("p.ini")));
    // Opening succeeds all the same, and a file that is not there does not count as damaged.
    QVERIFY(!prefs->brokenFileCopy());
    // The refusal comes out of the call itself, although a successful write reaches the disk only
    // later; see writesLaterAndOnce().
    QVERIFY_THROWS_EXCEPTION(PreferencesError, prefs->setString(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY_THROWS_EXCEPTION(PreferencesError, prefs->remove(QStringLiteral("k")));
}

void SettingsTest::keepsWhatADamagedFileStillHolds_data()
{
    // A fixed formula gives the same bytes on each run. As 131 is odd, every 256 bytes in a row
    // contain each byte value once, so zero bytes, line ends and brackets are all among them: it
    // starts 7, 138, 13.
    QByteArray garbage;
    garbage.reserve(65536);
    for (int i = 0; i < 65536; ++i)
        garbage.append(char((i * 131 + 7) % 256));
    // The intact entry that has to survive in the rows below wherever it stands in a readable
    // place.
    const QByteArray server = "settings.serverBaseUrl=s:https://klinikum.example.at/api\n";
    // A value over many short lines, each ending in a backslash: QSettings joins them.
    QByteArray continued = "servers.profiles=s:";
    // 3072 lines of 1023 characters join to 3,142,656, about three times the limit for a value. In
    // the file each line takes only 1025 bytes, and the total stays below the 4 MB for the whole
    // file, so the value limit alone is tested.
    for (int i = 0; i < 3 * 1024; ++i)
        continued += QByteArray(1023, 'x') + "\\\n";
    // Without a backslash this line ends the value, so the entry that follows it in the row below
    // is a key of its own again.
    continued += "end\n";
    // Many values, none too long, past the file's limit.
    QByteArray many;
    // Runs until the text exceeds kMaxFileSize, so it follows a change of that constant. The first
    // line is 1013 bytes long, far below the limit for a single value.
    for (int i = 0; many.size() <= PreferencesStore::kMaxFileSize; ++i)
        many += "filler.n" + QByteArray::number(i) + "=s:" + QByteArray(1000, 'y') + "\n";
    QTest::addColumn<QByteArray>("content");
    // Write these in sorted order: the test sorts the keys it reads before comparing them with
    // this list.
    QTest::addColumn<QStringList>("keys");
    // What the notice names as the damage; empty: any.
    QTest::addColumn<QString>("damage");
    QTest::newRow("garbage") << garbage << QStringList() << QString();
    // The line break before [General] puts the section header at the start of a line; from there
    // on the entries are readable again.
    QTest::newRow("garbage before a valid section")
        << garbage + "\n[General]\n" + server + "settings.advancedOptions=b:true\n"
        << QStringList{QStringLiteral("settings.advancedOptions"), QStringLiteral("settings.serverBaseUrl")} << QString();
    // Read whole, such a value held up the start for seconds and every write rewrote it (app_test: 50 MB).
    QTest::newRow("a value eight times the limit")
        << "[General]\n" + server + "servers.profiles=s:{\"servers\":[" + QByteArray(8 * PreferencesStore::kMaxValueSize, ' ') + "]}\n"
        << QStringList{QStringLiteral("settings.serverBaseUrl")} << QStringLiteral("die Datei war größer als 4 MB");
    // The text alone is kMaxValueSize long, and its tag s: adds two more characters. The expected
    // notice names the key here, while for the continued lines below it speaks only of a value.
    QTest::newRow("a value just over the limit")
        << "[General]\n" + server + "servers.profiles=s:" + QByteArray(PreferencesStore::kMaxValueSize, 'x') + "\n"
        << QStringList{QStringLiteral("settings.serverBaseUrl")} << QStringLiteral("„servers.profiles“ war zu lang");
    // Measured as QSettings reads it: left out before it is read, not after.
    QTest::newRow("a value three times the limit in continued lines")
        << "[General]\n" + server + continued + "settings.advancedOptions=b:true\n"
        << QStringList{QStringLiteral("settings.advancedOptions"), QStringLiteral("settings.serverBaseUrl")}
        << QStringLiteral("ein Wert war länger als 1 MB");
    // Keys: none listed, the ones before the limit are checked.
    QTest::newRow("a file over its limit")
        << "[General]\n" + server + many << QStringList() << QStringLiteral("die Datei war größer als 4 MB");
}

void SettingsTest::keepsWhatADamagedFileStillHolds()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Announced before openAt(), because the damage is reported while opening. %1 takes the
    // expected cause, escaped so that a dot as in servers.profiles stands for itself, or .+ where
    // any cause will do. The name of the copy ends in eight and six digits.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^Die Einstellungen waren beschädigt \\(%1\\); eine Kopie liegt unter „.*/p\\.ini\\.defekt-\\d{8}-\\d{6}“, es gilt, "
        "was lesbar war \\(\\d+ Werte\\)\\.$").arg(damage.isEmpty() ? QStringLiteral(".+") : QRegularExpression::escape(damage))));
    auto prefs = PreferencesStore::openAt(path);
    QVERIFY(prefs->brokenFileCopy());
    QFile copy(*prefs->brokenFileCopy());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy is the damaged file byte for byte, including the parts that could not be kept.
    QVERIFY(copy.readAll() == content);
    QStringList read = prefs->keys();
    read.sort();
    // Met only by the row for a file over its limit. The value of eight times the limit has the
    // same message, but lists a key.
    if (damage.startsWith(QLatin1String("die Datei")) && keys.isEmpty()) {
        // What stands before the limit is kept, the rest is gone.
        QVERIFY(read.contains(PreferenceKeys::serverBaseUrl()));
        QVERIFY(read.contains(QStringLiteral("filler.n0")));
        QVERIFY(read.size() > 1000);
        // With room for the next changes: a change does not put it over the limit again.
        QVERIFY(QFileInfo(path).size() <= PreferencesStore::kMaxFileSize - PreferencesStore::kMaxValueSize + 64);
        // How many fillers fit is not fixed in the row, so what was read becomes the expectation
        // for the checks that follow.
        keys = read;
    }
    QCOMPARE(read, keys);
    if (keys.contains(PreferenceKeys::serverBaseUrl()))
        QCOMPARE(prefs->getString(PreferenceKeys::serverBaseUrl()), std::optional<QString>(QStringLiteral("https://klinikum.example.at/api")));
    // The notice for the user has to tell where the copy lies.
    QVERIFY(brokenPreferencesNotice(*prefs->brokenFileCopy()).contains(*prefs->brokenFileCopy()));

    // The file holds what was kept; writes work on, and say nothing about a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The oversized value is gone from the file itself and not merely skipped while reading: what
    // is left is under 4 KB, except in the row that keeps more than 1000 fillers.
    QVERIFY(QFileInfo(path).size() < 4096 || keys.size() > 1000);
    prefs->setString(QStringLiteral("updates.snoozedRelease"), QStringLiteral("1.2.0"));
    // Destroying the store writes the pending change, so the next store reads it from disk.
    prefs.reset();
    auto reopened = PreferencesStore::openAt(path);
    // The rescued file opens without a new copy: the damage is dealt with once and not at each
    // start.
    QVERIFY(!reopened->brokenFileCopy());
    QCOMPARE(reopened->getString(QStringLiteral("updates.snoozedRelease")), std::optional<QString>(QStringLiteral("1.2.0")));
    // Exactly one key more than was kept: the rescue loses nothing further, and the new value is
    // added to it.
    QCOMPARE(reopened->keys().size(), keys.size() + 1);
}

void SettingsTest::writesLaterAndOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    // Looks at the raw file on each call, past the store. It is also false while the file does not
    // exist yet.
    const auto onDisk = [&path](const QByteArray &part) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(part);
    };
    auto prefs = PreferencesStore::openAt(path);
    // Not inside the change: the file is written from the event loop, once for a burst.
    for (int i = 0; i <= 50; ++i)
        prefs->setInt(QStringLiteral("session.stationId"), i);
    // The store itself knows the last of the 51 values at once; only the file lags behind.
    QCOMPARE(prefs->getInt(QStringLiteral("session.stationId")), std::optional<qint64>(50));
    // No event loop has run since the changes, so nothing can have been written. The next line
    // lets it run until the value appears.
    QVERIFY(!onDisk("i:50"));
    QTRY_VERIFY(onDisk("i:50"));
    // The file holds the final value and no trace of the one before it.
    QVERIFY(!onDisk("i:49"));
    // What is pending when the store goes is written then.
    prefs->setBool(PreferenceKeys::advancedOptions(), true);
    // A removal is deferred like a change, so both must be in the file once the store is gone.
    prefs->remove(QStringLiteral("session.stationId"));
    prefs.reset();
    QVERIFY(onDisk("b:true"));
    QVERIFY(!onDisk("stationId"));
}

void SettingsTest::reportsLaterDamageOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    // The temporary store is destroyed at the end of this statement, which writes the value. The
    // JSON breaks off inside an address: the entry is damaged, while the file around it is well
    // formed.
    PreferencesStore::openAt(path)->setString(PreferenceKeys::serverProfiles(),
                                              QStringLiteral("{\"version\":1,\"servers\":[{\"baseUrl\":\"https://a"));
    auto prefs = PreferencesStore::openAt(path);
    // Opening finds no damage, since the store does not look into the JSON. Whoever reads the
    // value has to report it through reportDamage().
    QVERIFY(!prefs->brokenFileCopy());
    QStringList heard;
    prefs->setDamageListener([&heard](const QString &copy) { heard << copy; });
    // Setting a listener calls nothing as long as there is no copy.
    QVERIFY(heard.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Einstellungen beschädigt: die Server")));
    // The first report makes the copy, logs the warning and calls the listener. The second one,
    // for the same matter, leaves it at that one copy.
    prefs->reportDamage(QStringLiteral("die Server"));
    prefs->reportDamage(QStringLiteral("die Server"));
    QCOMPARE(heard.size(), 1);
    QCOMPARE(prefs->brokenFileCopy(), std::optional<QString>(heard.first()));
    // The copy holds the damaged value as it was stored.
    QSettings copy(heard.first(), QSettings::IniFormat);
    // Read with plain QSettings, which knows no tags and returns the value as it stands in the
    // file; hence the comparison of its end only.
    QVERIFY(copy.value(PreferenceKeys::serverProfiles()).toString().endsWith(QStringLiteral("https://a")));
    // A listener set later hears of the copy at once.
    QStringList late;
    // Takes the place of the first listener and gets the same path without a further report.
    prefs->setDamageListener([&late](const QString &copyPath) { late << copyPath; });
    QCOMPARE(late, heard);
}

void SettingsTest::buildsPerAccountKeys()
{
    const QString id = QStringLiteral("0f8e2c1a-3b4d-4e5f-8a9b-0c1d2e3f4a5b");
    // The keys are spelled out because they stand in users' files: under another name, a stored
    // value would no longer be found.
    QCOMPARE(PreferenceKeys::selectedOrganizationIdFor(id), "session." + id + ".organizationId");
    QCOMPARE(PreferenceKeys::selectedStationIdFor(id), "session." + id + ".stationId");
    // Without an account the id and its dot drop out, which gives the legacy keys.
    QCOMPARE(PreferenceKeys::selectedOrganizationIdFor(std::nullopt), QStringLiteral("session.organizationId"));
    QCOMPARE(PreferenceKeys::selectedStationIdFor(std::nullopt), QStringLiteral("session.stationId"));
    // Here the id stands at the end, after the word account, and not in the middle as in the other
    // keys.
    QCOMPARE(PreferenceKeys::lastSeenNotificationIdForAccount(id), "notifications.lastSeenId.account." + id);
    QCOMPARE(PreferenceKeys::emailPromptDismissedFor(id), "profile." + id + ".emailPromptDismissed");
}

void SettingsTest::withoutOverrideTheStoreFails()
{
    // A bare scope, without the store that TestScope puts in.
    ProviderScope scope;
    try {
        (void)scope.read(sharedPreferencesProvider);
        // Reached only if the read throws nothing. The exception is caught by hand so that its
        // text can be checked too.
        QFAIL("read without the opened store");
    } catch (const std::logic_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("sharedPreferencesProvider must be overridden with the loaded instance."));
    }
}

void SettingsTest::serverSetting_data()
{
    // An empty optional means the key is never written, which differs from an empty text stored
    // under it.
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing stored") << std::optional<QString>() << defaultServerBaseUrl() << false;
    // The key exists here, but an empty address counts neither as the server to use nor as a saved
    // one.
    QTest::newRow("empty text counts as absent") << std::optional<QString>(QString()) << defaultServerBaseUrl() << false;
    QTest::newRow("saved address") << std::optional<QString>(QStringLiteral("https://plan.example.at/api"))
                                   << "https://plan.example.at/api" << true;
}

void SettingsTest::serverSetting()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, expected);
    QFETCH(bool, saved);
    TestScope env;
    // Stored before the first read, so the providers find the value when they are built.
    if (stored)
        env.preferences()->setString(PreferenceKeys::serverBaseUrl(), *stored);
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), expected);
    QCOMPARE(env.scope().controller(settingsControllerProvider).hasSavedServer(), saved);
}

void SettingsTest::handWrittenServerIsUsed()
{
    TestScope env;
    {
        // Written past the store and without a tag, as a user would enter it. The block ends the
        // QSettings object, which flushes the line to the file.
        QSettings file(env.preferencesPath(), QSettings::IniFormat);
        file.setValue(PreferenceKeys::serverBaseUrl(), QStringLiteral("http://localhost:8080/api"));
    }
    // The store already had the file open, so it takes a restart to pick up the entry.
    env.restart();
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), QStringLiteral("http://localhost:8080/api"));
    QVERIFY(env.scope().controller(settingsControllerProvider).hasSavedServer());
}

void SettingsTest::storesNormalisedServerAndResets()
{
    TestScope env;
    QStringList seen;
    // The subscription has to be held to the end, because the list of changes is compared only
    // there.
    auto subscription = env.scope().listen(loginServerBaseUrlProvider, [&](const QString &url) { seen << url; });
    auto &settings = env.scope().controller(settingsControllerProvider);
    settings.setServerBaseUrl(QStringLiteral("  https://plan.example.at/api//  "));
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), QStringLiteral("https://plan.example.at/api"));
    // What is stored is the normalised address, not the text as entered.
    QCOMPARE(env.preferences()->getString(PreferenceKeys::serverBaseUrl()),
             std::optional<QString>(QStringLiteral("https://plan.example.at/api")));
    settings.resetServerBaseUrl();
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), defaultServerBaseUrl());
    QVERIFY(!settings.hasSavedServer());
    // One entry for each change. The value in force when listening began is not among them.
    QCOMPARE(seen, (QStringList{QStringLiteral("https://plan.example.at/api"), defaultServerBaseUrl()}));
    QVERIFY(defaultServerBaseUrl().startsWith(QStringLiteral("https://")));
    QVERIFY(defaultServerBaseUrl().endsWith(QStringLiteral("/api")));
}

void SettingsTest::automaticAddressOverride()
{
    TestScope env;
    // Overridden before the first read. With nothing saved, this address comes before the built-in
    // default.
    env.scope().overrideWithValue(automaticServerBaseUrlProvider, std::optional<QString>(QStringLiteral("https://auto.example/api")));
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), QStringLiteral("https://auto.example/api"));
    // Resetting leads back to the automatic address and not to the default, as that is what
    // applies without a saved one.
    env.scope().controller(settingsControllerProvider).resetServerBaseUrl();
    QCOMPARE(env.scope().read(loginServerBaseUrlProvider), QStringLiteral("https://auto.example/api"));
    // The function that looks the address up is not touched by the override and gives the default
    // here.
    auto resolved = task_runner::run(resolveAutomaticServerBaseUrl());
    QCOMPARE(*resolved.value, defaultServerBaseUrl());
}

void SettingsTest::testsConnections_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("up") << 200 << QByteArray(R"({"status":"UP","version":"1.2"})") << true;
    // Valid JSON with status 200 is not enough: without the word UP the server does not count as
    // reachable.
    QTest::newRow("no status reads UNKNOWN") << 200 << QByteArray("{}") << false;
    QTest::newRow("down") << 200 << QByteArray(R"({"status":"DOWN"})") << false;
    QTest::newRow("server error") << 503 << QByteArray("{}") << false;
    // A body that cannot be parsed gives a plain no and not an error.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false;
}

void SettingsTest::testsConnections()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, reachable);
    HttpTestServer server;
    // The content type is the same in each row, even for the HTML body, so the status code and the
    // body decide.
    server.on("GET", "/api/health", HttpTestServer::Reply::bytes(status, body, "application/json"));
    TestScope env;
    auto &settings = env.scope().controller(settingsControllerProvider);
    // The slash and the blank at the end have to be removed before /health is appended, or the
    // request would miss the route above.
    auto result = task_runner::run(settings.isReachable(server.url("/api") + QStringLiteral("/ ")));
    // The call succeeds in each row; a server that is down or answers nonsense is a result of
    // false, not a failure.
    QVERIFY(result.ok());
    QCOMPARE(*result.value, reachable);
    const auto request = server.last("GET", "/api/health");
    QVERIFY(request);
    // The check goes out without sign-in data.
    QVERIFY(!request->hasHeader("Authorization"));
}

void SettingsTest::advancedOptionsPersist()
{
    TestScope env;
    QCOMPARE(env.scope().read(advancedOptionsProvider), false);
    env.scope().controller(advancedOptionsProvider).set(true);
    QCOMPARE(env.scope().read(advancedOptionsProvider), true);
    // Builds the scope anew on the same preferences file, so the value read next comes from disk
    // and not from the old controller.
    env.restart();
    QCOMPARE(env.scope().read(advancedOptionsProvider), true);
}

// No test here needs a GUI application. Deferred writes and HTTP requests still depend on an event
// loop.
VELMORANTHIX_TEST_GUILESS_MAIN(SettingsTest)

} // namespace settings_test
#include "settings_test.moc"
