/*
 * Drives the update controller from start through check, download, snooze and install, against a
 * loopback HTTP server, a fake platform and a clock that stands still until a test moves it. The
 * steps build on one another: started() waits for the installed version, offer() brings in a
 * release, downloadReady() takes it to the Ready phase, and install() hands the package over.
 * Calls on the controller are tasks run through task_runner. Their failures are expected in the
 * controller's state and not as an error of the task, so the tests check both. The remaining
 * evidence comes from the stored preferences, the server's request count and the counters of the
 * fake platform.
 */
#include "core/updates/update_controller.h"

#include "core/api/task_runner.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/tls_test_server.h"
#include "support/update_fixture.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace update_controller_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;
using OptText = std::optional<QString>;

namespace {

// The first automatic check soon, the next ones not within a test.
const UpdateTimings kShortTimings{std::chrono::milliseconds(60), std::chrono::milliseconds(10'000)};
// Fixed and in UTC, so that expected times can be computed exactly: a snooze made at this moment
// ends on 17 December at 09:00.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);

// One run of the controller: scope, loopback server, fake platform, a clock the test moves.
class Harness {
public:
    // Automatic checks only where asked for: they would race the test's own.
    explicit Harness(bool packaged = true, bool autoCheck = false)
        : m_now(std::make_shared<QDateTime>(kNow)),
          env(TestScopeOptions{.clock = [now = m_now] { return *now; }})
    {
        // Switch and packaging are set before anything asks for the controller. Tests that change
        // what the start depends on, such as the installed version or a pending install, likewise
        // do so before their first state(), controller() or started() call.
        env.preferences()->setBool(PreferenceKeys::updatesAutoCheck(), autoCheck);
        platform->installed.packaged = packaged;
        platform->folder = m_folder.path();
        useLoopbackUpdates(env.scope(), server, platform, kShortTimings);
    }

    // A new run on the same preferences, folder and platform.
    void restart()
    {
        // The loopback setup has to be applied again after the restart. Server and platform stay
        // the same objects, so request counts and the fake's counters carry on from the first run.
        env.restart();
        useLoopbackUpdates(env.scope(), server, platform, kShortTimings);
    }

    // Looked up at each call and not kept as a member, so that it still gives the current
    // controller after restart().
    UpdateController &controller() { return env.scope().controller(updateControllerProvider); }
    // Gives a reference, not a snapshot: a test that compares with an earlier state has to copy it
    // first, as checkFailure() does.
    const UpdateState &state() { return env.scope().controller(updateControllerProvider).state(); }
    PreferencesStore &preferences() { return *env.preferences(); }
    // The installed version arrives some time after the start, so a test that needs a finished
    // start waits here first.
    [[nodiscard]] bool started() { return waitUntil([this] { return state().installed.has_value(); }); }
    // Counts what reached the server, so a check that was dropped or is still held back does not
    // show up.
    [[nodiscard]] int checks() const { return server.count("GET", kUpdateCheckPath); }
    // Writes through the shared pointer that the scope's clock reads at each call, so the next
    // reading already gives the new time.
    void advance(qint64 seconds) { *m_now = m_now->addSecs(seconds); }
    [[nodiscard]] QString folder() const { return m_folder.path(); }

    // Offers the release and waits for the manual check to settle.
    void offer(const UpdateOffer &offer)
    {
        // The answer must be in place before the check asks for it. An offer with default values
        // is release 1.2.0, the version handOverStoresThenLaunchesAndExits() later finds stored. A
        // failed QVERIFY leaves this helper by default and not the calling test, which then goes
        // on but is reported as failed.
        serveUpdate(server, offer);
        // The argument says that the user started the check. It decides whether a failure is
        // shown, see checkFailure().
        const auto done = task_runner::run(controller().check(true));
        QVERIFY(!done.error);
        QVERIFY(state().offeredRelease());
    }
    void downloadReady()
    {
        // Needs a release offered before. A failed download ends in another phase without a task
        // error, so the phase is compared as well.
        QVERIFY(!task_runner::run(controller().download()).error);
        QCOMPARE(state().phase, UpdatePhase::Ready);
    }

private:
    // Must stay declared before env: members are initialised in order of declaration, and the
    // clock passed to env copies this pointer.
    std::shared_ptr<QDateTime> m_now;
    // Outlives restart(), so downloads of the first run are still there for the second, and is
    // deleted together with the harness.
    QTemporaryDir m_folder;

public:
    HttpTestServer server;
    std::shared_ptr<FakeUpdatePlatform> platform = std::make_shared<FakeUpdatePlatform>();
    // Declared last and so destroyed first, while the server, the platform and the folder it was
    // set up with still exist.
    TestScope env;
};

// Replaces a file that is already there, which packageChangedAfterReadyIsNotHandedOver() needs.
// The default of one byte is enough where just the name matters. The file is closed on return, so
// the caller can read it at once.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Has no members of its own: what a test changes lives in its local Harness, so each data row
// starts with a new server, folder and set of preferences.
class UpdateControllerTest final : public QObject {
    Q_OBJECT

private slots:
    void markerLeavesEverythingOff();
    // Qt Test runs the function with the _data suffix first and then the test of the same name
    // once for each row.
    void timersFollowPackagingAndTheSwitch_data();
    void timersFollowPackagingAndTheSwitch();
    void switchingOnStartsTheFirstCheckLater();
    void checkBeforeTheVersionIsKnownWaits();
    void secondCheckWhileOneRunsIsDropped();
    void checkFailure_data();
    void checkFailure();
    void certificateFailure_data();
    void certificateFailure();
    void newResultAgainstARunningDownload_data();
    void newResultAgainstARunningDownload();
    void snoozeAndRestart();
    void pendingInstallAtStart_data();
    void pendingInstallAtStart();
    void cleanUpOldDownloads();
    void failingLaunchReturnsToReady();
    void handOverStoresThenLaunchesAndExits();
    void packageChangedAfterReadyIsNotHandedOver();
    void downloadFolderFailureIsStorage();
};

void UpdateControllerTest::markerLeavesEverythingOff()
{
    Harness h;
    // Set before the first state() call, which is where the start would otherwise ask for the
    // installed version.
    h.platform->isSupported = false;
    serveUpdate(h.server, {});
    QVERIFY(!h.state().supported);
    QVERIFY(!task_runner::run(h.controller().check(true)).error);
    // The wait is meant to run out: 200 ms without a request, counted from after the manual check
    // has ended.
    QVERIFY(!waitUntil([&] { return h.checks() != 0; }, 200));
    QCOMPARE(h.checks(), 0);
    // Not even the version is asked for. For that reason started() has no place in this test; it
    // would wait in vain.
    QCOMPARE(h.platform->installedCalls, 0);
    QVERIFY(!h.controller().timersRunning());
    // The manual check ends silently here, unlike the one with an unknown version in
    // checkBeforeTheVersionIsKnownWaits().
    QVERIFY(!h.state().checkError);
}

void UpdateControllerTest::timersFollowPackagingAndTheSwitch_data()
{
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<bool>("autoCheck");
    // Stands for two expectations: the number of checks, and by being above 0 that the timers run.
    QTest::addColumn<int>("automaticChecks");
    QTest::newRow("packaged, switch on") << true << true << 1;
    QTest::newRow("packaged, switch off") << true << false << 0;
    QTest::newRow("not packaged") << false << true << 0;
}

void UpdateControllerTest::timersFollowPackagingAndTheSwitch()
{
    QFETCH(bool, packaged);
    QFETCH(bool, autoCheck);
    QFETCH(int, automaticChecks);
    Harness h(packaged, autoCheck);
    // Registered before started(), because the first automatic check is due after 60 ms and may
    // come during that wait. The 204 stands for an answer without release information.
    h.server.on("GET", kUpdateCheckPath, Reply::empty(204));
    QVERIFY(h.started());
    QCOMPARE(h.controller().timersRunning(), automaticChecks > 0);
    // Where no check may come, the test watches for 400 ms, several times the 60 ms of the first
    // one. Where one is expected, it waits for it, and the exact comparison below then rules out a
    // second.
    if (automaticChecks > 0)
        QVERIFY(waitUntil([&] { return h.checks() >= automaticChecks; }));
    else
        QVERIFY(!waitUntil([&] { return h.checks() != 0; }, 400));
    QCOMPARE(h.checks(), automaticChecks);
    if (automaticChecks == 0) {
        // A check the user starts still runs, and may offer a release.
        h.offer({});
        QCOMPARE(h.state().outcome, UpdateCheckOutcome::Available);
    }
}

void UpdateControllerTest::switchingOnStartsTheFirstCheckLater()
{
    Harness h;
    h.preferences().setBool(PreferenceKeys::updatesAutoCheck(), false);
    h.server.on("GET", kUpdateCheckPath, Reply::empty(204));
    QVERIFY(h.started());
    // Goes through the switch's own controller and not through the preferences, since this is the
    // path that must both store the value and reach the running update controller.
    h.env.scope().controller(updateAutoCheckProvider).set(true);
    QCOMPARE(h.preferences().getBool(PreferenceKeys::updatesAutoCheck()), std::optional<bool>(true));
    QVERIFY(h.controller().timersRunning());
    // Storing and starting the timers happen within set(). The check follows after about 60 ms, so
    // the count is still 0 here and becomes 1 during the wait below.
    QCOMPARE(h.checks(), 0);
    QVERIFY(waitUntil([&] { return h.checks() == 1; }));
    h.env.scope().controller(updateAutoCheckProvider).set(false);
    QVERIFY(!h.controller().timersRunning());
}

void UpdateControllerTest::checkBeforeTheVersionIsKnownWaits()
{
    Harness h;
    // Keeps the question for the installed version open until releaseInstalled(), so the check
    // below is made while the version is still unknown.
    h.platform->holdInstalled = true;
    serveUpdate(h.server, {});
    QVERIFY(h.state().supported);
    // Started and not run: run() would wait for the end of a task that cannot end before
    // releaseInstalled() is called further down.
    const auto pending = task_runner::start(h.controller().check(true));
    QVERIFY(!waitUntil([&] { return h.checks() != 0; }, 100));
    QCOMPARE(h.checks(), 0);
    QVERIFY(!h.state().checkError);
    h.platform->releaseInstalled();
    QVERIFY(task_runner::waitDone(pending));
    // The held check goes out once, and its answer counts like that of any other check.
    QCOMPARE(h.checks(), 1);
    QVERIFY(h.state().offeredRelease());

    // Without a version at all, a manual check says so.
    Harness unknown;
    // A version query that fails ends the waiting too. The message lands in the state and the task
    // itself reports no error.
    unknown.platform->installedFails = true;
    QVERIFY(!task_runner::run(unknown.controller().check(true)).error);
    QCOMPARE(unknown.state().checkError,
             OptText(QStringLiteral("Die installierte Version ist nicht bekannt – bitte Velmoranthix neu starten.")));
    QVERIFY(!unknown.controller().timersRunning());
}

void UpdateControllerTest::secondCheckWhileOneRunsIsDropped()
{
    Harness h;
    QVERIFY(h.started());
    // The 200 ms delay keeps the first check open long enough for the second call to fall into it.
    h.server.on("GET", kUpdateCheckPath, Reply::json(updateAnswer(h.server, {})).delayed(200));
    const auto first = task_runner::start(h.controller().check(true));
    // Without this wait the second call could come before the first has begun, and the test would
    // show nothing about overlapping checks.
    QVERIFY(waitUntil([&] { return h.state().checking; }));
    QVERIFY(!task_runner::run(h.controller().check(true)).error);
    QVERIFY(task_runner::waitDone(first));
    // The second call returned without an error, yet just one request was made.
    QCOMPARE(h.checks(), 1);
    QVERIFY(!h.state().checking);
    // The time comes from the harness clock, which has not moved, so it can be compared exactly.
    // The preference holds the same moment as milliseconds since the epoch.
    QVERIFY(h.state().lastCheckedAt == kNow);
    QCOMPARE(h.preferences().getInt(PreferenceKeys::updatesLastCheckedAt()), std::optional<qint64>(kNow.toMSecsSinceEpoch()));
}

void UpdateControllerTest::checkFailure_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("noReply");
    // An empty value means that no error may appear in the state, which is what the automatic rows
    // expect.
    QTest::addColumn<OptText>("error");
    const QString network = QStringLiteral("Keine Verbindung zum Update-Server – bitte später erneut versuchen.");
    const QString general = QStringLiteral("Die Update-Prüfung ist fehlgeschlagen – bitte später erneut versuchen.");
    QTest::newRow("manual, no reply") << true << true << OptText(network);
    QTest::newRow("manual, server error") << true << false << OptText(general);
    QTest::newRow("automatic, no reply") << false << true << OptText();
    QTest::newRow("automatic, server error") << false << false << OptText();
}

void UpdateControllerTest::checkFailure()
{
    QFETCH(bool, manual);
    QFETCH(bool, noReply);
    QFETCH(OptText, error);
    Harness h;
    QVERIFY(h.started());
    // A successful check first, so that there are a result and a time which the failing one could
    // damage.
    h.offer({});
    const UpdateState before = h.state();
    // One hour later, a check time written by mistake would be kNow plus 3600 seconds and would
    // differ from the earlier one. With the clock standing still, both would look alike.
    h.advance(3600);
    if (noReply) {
        Reply dropped;
        dropped.dropConnection = true;
        h.server.on("GET", kUpdateCheckPath, dropped);
    } else
        h.server.on("GET", kUpdateCheckPath, Reply::json(500, Json::object()));
    QVERIFY(!task_runner::run(h.controller().check(manual)).error);
    QCOMPARE(h.state().checkError, error);
    QVERIFY(!h.state().checking);
    // The previous result and time stay.
    QVERIFY(h.state().result == before.result);
    QVERIFY(h.state().lastCheckedAt == before.lastCheckedAt);
}

void UpdateControllerTest::certificateFailure_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<OptText>("error");
    QTest::newRow("manual") << true
                            << OptText(QStringLiteral("Die sichere Verbindung zum Update-Server konnte nicht geprüft werden."));
    QTest::newRow("automatic") << false << OptText();
}

// The connection worked, the service's certificate did not pass: that is no
// missing connection.
void UpdateControllerTest::certificateFailure()
{
    QFETCH(bool, manual);
    QFETCH(OptText, error);
    TlsTestServer untrusted;
    Harness h;
    // Copied into the lambda below by value, as the provider runs it later.
    const QString base = untrusted.url(QString());
    // Replaces the loopback repository set up by the harness, and has to happen before started()
    // brings the controller to life.
    h.env.scope().overrideWith(updateRepositoryProvider, [base](Ref &ref) {
        return std::make_shared<UpdateRepository>(ref.watch(httpClientProvider), base,
                                                  UpdateRepository::Options{.timeout = std::chrono::milliseconds(3000)});
    });
    QVERIFY(h.started());
    QVERIFY(!task_runner::run(h.controller().check(manual)).error);
    // Proves that the connection got as far as the TLS handshake, so the message cannot stem from
    // an unreachable server.
    QVERIFY(untrusted.handshakesStarted() > 0);
    QCOMPARE(h.state().checkError, error);
    QVERIFY(!h.state().checking);
    // No check has succeeded in this run, so there is still no time of a last one.
    QVERIFY(!h.state().lastCheckedAt);
}

void UpdateControllerTest::newResultAgainstARunningDownload_data()
{
    // A word and not a finished reply: updateAnswer() needs the server, which exists once the test
    // has built its Harness.
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("keepsDownload");
    QTest::newRow("the same release") << QStringLiteral("same") << true;
    QTest::newRow("another release") << QStringLiteral("other") << false;
    QTest::newRow("no release information") << QStringLiteral("204") << false;
}

void UpdateControllerTest::newResultAgainstARunningDownload()
{
    QFETCH(QString, next);
    QFETCH(bool, keepsDownload);
    Harness h;
    QVERIFY(h.started());
    // Kept in a variable because the package reply and the row with the same release must describe
    // the same package.
    const UpdateOffer offer;
    h.offer(offer);
    // The package trickles in, so the download is still running at the next check.
    h.server.on("GET", kUpdatePackagePath,
                Reply::bytes(200, offer.package, "application/octet-stream").inPieces(256, 40));
    const auto download = task_runner::start(h.controller().download());
    // Waits for the first bytes, so that the check meets a download in the middle of its body.
    QVERIFY(waitUntil([&] { return h.state().progress && h.state().progress->received > 0; }));
    if (next == QLatin1String("same"))
        h.server.on("GET", kUpdateCheckPath, Reply::json(updateAnswer(h.server, offer)));
    else if (next == QLatin1String("other"))
        h.server.on("GET", kUpdateCheckPath, Reply::json(updateAnswer(h.server, {.version = QStringLiteral("1.3.0")})));
    else
        h.server.on("GET", kUpdateCheckPath, Reply::empty(204));
    QVERIFY(!task_runner::run(h.controller().check(false)).error);
    if (keepsDownload) {
        // The download goes on during the check and may have reached the verifying step by now, so
        // both phases are accepted.
        QVERIFY(h.state().phase == UpdatePhase::Downloading || h.state().phase == UpdatePhase::Verifying);
        QVERIFY(task_runner::waitDone(download));
        QCOMPARE(h.state().phase, UpdatePhase::Ready);
        QVERIFY(h.state().file);
    } else {
        // The check itself puts the phase back, before the download task has come to its end. That
        // end is awaited below and the state compared again, because a late result could still
        // overwrite it.
        QCOMPARE(h.state().phase, UpdatePhase::Idle);
        QVERIFY(!h.state().progress);
        QVERIFY(task_runner::waitDone(download));
        // The cancelled download's end changes nothing.
        QCOMPARE(h.state().phase, UpdatePhase::Idle);
        QVERIFY(!h.state().file);
    }
}

void UpdateControllerTest::snoozeAndRestart()
{
    Harness h;
    QVERIFY(h.started());
    const UpdateOffer offer;
    h.offer(offer);
    QVERIFY(h.state().showBanner(kNow));
    QVERIFY(!task_runner::run(h.controller().snooze()).error);
    // One day after the harness clock's time.
    const QDateTime until = kNow.addSecs(86'400);
    QVERIFY(h.state().snoozedUntil == until);
    // The end itself no longer counts as snoozed: after 86,399 seconds the banner is still hidden,
    // after 86,400 it is back.
    QVERIFY(!h.state().showBanner(kNow.addSecs(86'399)));
    QVERIFY(h.state().showBanner(until));
    // The release's key is stored next to the time, which lets the next run tell whether the
    // snooze belongs to the release it is offered.
    QCOMPARE(h.preferences().getString(PreferenceKeys::updatesSnoozedRelease()), OptText(h.state().offeredRelease()->key()));
    QCOMPARE(h.preferences().getInt(PreferenceKeys::updatesSnoozedUntil()), std::optional<qint64>(until.toMSecsSinceEpoch()));

    // A new run: the same release stays postponed, another one is not.
    h.restart();
    QVERIFY(h.started());
    h.offer(offer);
    QVERIFY(h.state().snoozedUntil == until);
    h.offer({.version = QStringLiteral("1.3.0")});
    QVERIFY(!h.state().snoozedUntil);

    // A mandatory release cannot be postponed, and a stored time does not hide it.
    h.offer({.mandatory = true});
    // Accepted without an error but without effect.
    QVERIFY(!task_runner::run(h.controller().snooze()).error);
    QVERIFY(!h.state().isSnoozed(kNow));
    QVERIFY(h.state().showBanner(kNow));
}

void UpdateControllerTest::pendingInstallAtStart_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<OptText>("notInstalled");
    // The preference says 2.0.0 was handed over, but 1.9.0 is running, so 2.0.0 is reported as not
    // installed. In the second row both match and nothing is reported.
    QTest::newRow("installation did not take effect") << QStringLiteral("1.9.0") << OptText(QStringLiteral("2.0.0"));
    QTest::newRow("installed") << QStringLiteral("2.0.0") << OptText();
}

void UpdateControllerTest::pendingInstallAtStart()
{
    QFETCH(QString, installed);
    QFETCH(OptText, notInstalled);
    Harness h;
    h.platform->installed.version = *AppVersion::tryParse(installed);
    // Leaves the note that install() writes before it launches the package, as if an earlier run
    // had got that far.
    h.preferences().setString(PreferenceKeys::updatesPendingInstall(), QStringLiteral("2.0.0"));
    QVERIFY(h.started());
    QCOMPARE(h.state().notInstalled ? OptText(h.state().notInstalled->toString()) : OptText(), notInstalled);
    // Cleared in both rows, so a later start does not report the same installation again.
    QVERIFY(!h.preferences().containsKey(PreferenceKeys::updatesPendingInstall()));
    if (notInstalled) {
        // The same release offered again: the screens say it failed before.
        h.offer({.version = QStringLiteral("2.0.0")});
        QVERIFY(h.state().lastInstallFailed());
    }
}

void UpdateControllerTest::cleanUpOldDownloads()
{
    Harness h;
    h.platform->installed.version = *AppVersion::tryParse(QStringLiteral("2.0.0"));
    const QDir folder(h.folder());
    // Not newer than the installed 2.0.0, finished or partial; a package of the very same version
    // goes as well.
    const QStringList gone{QStringLiteral("velmoranthix-1.9.0-0123456789ab.msix"),
                           QStringLiteral("velmoranthix-1.9.0-0123456789ab.msix.part"),
                           QStringLiteral("velmoranthix-2.0.0-abc.msix")};
    // The 2.1.0 files are newer and may still be needed, the partial one for resuming. The other
    // two do not carry the name of a package: notes.txt plainly, and XYZ is not a hex digest.
    const QStringList kept{QStringLiteral("velmoranthix-2.1.0-0123456789ab.msix"),
                           QStringLiteral("velmoranthix-2.1.0-0123456789ab.msix.part"),
                           QStringLiteral("notes.txt"), QStringLiteral("velmoranthix-1.0.0-XYZ.msix")};
    for (const QString &name : gone + kept)
        writeFile(folder.filePath(name));
    // A link named like an old package: the clean-up leaves it and what it points at.
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("precious.txt"));
    writeFile(target);
    QVERIFY(QFile::link(target, folder.filePath(QStringLiteral("velmoranthix-1.0.0-abcdef.msix"))));
    QVERIFY(h.started());
    // The clean-up has no task the test could wait for, so it waits for the first file to vanish
    // and then lets the rest settle.
    QVERIFY(waitUntil([&] { return !folder.exists(gone.first()); }));
    QVERIFY(settle());
    for (const QString &name : gone)
        QVERIFY2(!folder.exists(name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(folder.exists(name), qPrintable(name));
    // Asks about the link itself; a plain exists() would follow it to the target.
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("velmoranthix-1.0.0-abcdef.msix"))).isSymLink());
    QVERIFY(QFile::exists(target));
}

void UpdateControllerTest::failingLaunchReturnsToReady()
{
    // Automatic checks are on because the test ends by asking whether the timers still run.
    Harness h(true, true);
    QVERIFY(h.started());
    h.offer({});
    h.downloadReady();
    h.platform->launchFails = true;
    const QString file = *h.state().file;
    QVERIFY(!task_runner::run(h.controller().install()).error);
    QCOMPARE(h.platform->launches, QStringList{file});
    QCOMPARE(h.state().phase, UpdatePhase::Ready);
    QVERIFY(h.state().errorMessage && h.state().errorMessage->contains(QDir::toNativeSeparators(file)));
    QVERIFY(h.state().errorMessage->startsWith(QStringLiteral("Der App Installer von Windows konnte nicht geöffnet werden.")));
    // The note is stored before the launch, as the next test shows, so a failed launch has to take
    // it back. Otherwise the next start would report an installation that was not begun.
    QVERIFY(!h.preferences().containsKey(PreferenceKeys::updatesPendingInstall()));
    QCOMPARE(h.platform->exitRequests, 0);
    QVERIFY(h.controller().timersRunning());
}

void UpdateControllerTest::handOverStoresThenLaunchesAndExits()
{
    Harness h(true, true);
    QVERIFY(h.started());
    h.offer({});
    h.downloadReady();
    OptText storedAtLaunch;
    // Reads the preference in the middle of the launch, which proves the order: had the note been
    // stored afterwards, the value would be empty here.
    h.platform->onLaunch = [&](const QString &) {
        storedAtLaunch = h.preferences().getString(PreferenceKeys::updatesPendingInstall());
    };
    // Gives the check after install() its meaning: the timers did run and were stopped by the
    // hand-over.
    QVERIFY(h.controller().timersRunning());
    QVERIFY(!task_runner::run(h.controller().install()).error);
    QCOMPARE(storedAtLaunch, OptText(QStringLiteral("1.2.0")));
    QCOMPARE(h.state().phase, UpdatePhase::Installing);
    QVERIFY(!h.controller().timersRunning());
    QCOMPARE(h.platform->exitRequests, 1);
}

void UpdateControllerTest::packageChangedAfterReadyIsNotHandedOver()
{
    Harness h;
    QVERIFY(h.started());
    h.offer({});
    h.downloadReady();
    const QString file = *h.state().file;
    // Same size, other bytes: only the digest tells.
    QByteArray bytes = UpdateOffer{}.package;
    // An XOR with a value other than 0 changes the byte whatever it was.
    bytes[10] = char(bytes[10] ^ 0x5a);
    writeFile(file, bytes);
    // Ready is not taken as proof: install() looks at the file again before it launches anything.
    QVERIFY(!task_runner::run(h.controller().install()).error);
    QVERIFY(h.platform->launches.isEmpty());
    QCOMPARE(h.state().phase, UpdatePhase::Failed);
    QCOMPARE(h.state().errorMessage, OptText(QStringLiteral("Download beschädigt, bitte erneut versuchen.")));
    QVERIFY(!h.state().file);
    // The damaged file is removed, so the next download has to fetch the package anew and cannot
    // pick it up as finished.
    QVERIFY(!QFile::exists(file));
    QVERIFY(!h.preferences().containsKey(PreferenceKeys::updatesPendingInstall()));
    QCOMPARE(h.platform->exitRequests, 0);
    // "Erneut versuchen" loads it again.
    h.downloadReady();
}

void UpdateControllerTest::downloadFolderFailureIsStorage()
{
    Harness h;
    QVERIFY(h.started());
    h.offer({});
    // Set after the offer, because the folder matters to the download and not to the check.
    h.platform->folderFails = true;
    QVERIFY(!task_runner::run(h.controller().download()).error);
    QCOMPARE(h.state().phase, UpdatePhase::Failed);
    QCOMPARE(h.state().errorMessage,
             OptText(QStringLiteral("Die Datei konnte nicht gespeichert werden – ist genug Speicherplatz frei?")));
}

// The test class is declared in this source file, so its generated .moc has to be included at the
// end.
VELMORANTHIX_TEST_GUILESS_MAIN(UpdateControllerTest)

} // namespace update_controller_test
#include "update_controller_test.moc"
