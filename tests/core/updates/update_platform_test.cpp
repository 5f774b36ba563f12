/*
 * Exercises the platform side of updating: mapping a path below the local app data folder to its
 * packaged location, reading the package name, launching an installer, delayed exit, and the
 * private download folder. Table-driven slots take their rows from the slot of the same name
 * ending in _data. Windows behaviour is tested without Windows, because the package-name function,
 * the file check, the shell and the process start are all passed in as fakes. The Linux behaviour
 * runs against real temporary folders, permission bits and environment variables, which are
 * process-wide state shared by the tests.
 */
#include "core/platform/linux/private_update_folder.h"
#include "core/platform/package_identity.h"
#include "core/platform/system_notifications.h"
#include "core/updates/update_downloader.h"
#include "core/updates/update_platform.h"

#include "core/api/task_runner.h"

#include "support/test_main.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>

namespace update_platform_test {

using OptText = std::optional<QString>;

namespace {

// The fake package-name function: what the two calls answer.
struct NameScript {
    quint32 firstResult = kPackageNameBufferTooSmall;
    // Counts the terminator as well, so a successful row gives the text size plus one.
    quint32 firstLength = 0;
    quint32 secondResult = 0;
    std::u16string text;
    int calls = 0;
};
// Lives at namespace scope because scriptedName is passed as a bare function and has no other way
// to receive its script.
NameScript g_script;

// Answers in two steps: a null buffer is the length query and gets firstLength and firstResult, a
// real buffer gets the text and secondResult. The call counter lets a test tell whether the reader
// stopped after the query.
quint32 scriptedName(quint32 *length, char16_t *buffer)
{
    ++g_script.calls;
    if (!buffer) {
        *length = g_script.firstLength;
        return g_script.firstResult;
    }
    // Bounded by the caller's length, so a script whose text is longer than its announced length
    // cannot write past the buffer. No terminator is written and the length is left as it came in.
    for (size_t i = 0; i < g_script.text.size() && i < *length; ++i)
        buffer[i] = g_script.text[i];
    return g_script.secondResult;
}

// Turns the outcome into text: the exception's message, or an empty string when the folder was
// accepted. An empty result contains none of the expected fragments, so an unexpected success
// fails the test. The message is read as UTF-8 because the fragments contain umlauts.
QString storageDetail(const QString &folder)
{
    try {
        preparePrivateFolder(folder);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Being declared in a .cpp file with Q_OBJECT, the class needs the .moc include at the end of the
// file.
class UpdatePlatformTest final : public QObject {
    Q_OBJECT

private slots:
    void unvirtualizedPath_data();
    void unvirtualizedPath();
    void packageName_data();
    void packageName();
    void launchGoesToExplorerWhenTheShellRefuses_data();
    void launchGoesToExplorerWhenTheShellRefuses();
    void exitWaitsForItsDelay();
    void linuxInstallationIsNeverPackaged();
    void markerSwitchesUpdatesOff();
    void privateFolderIsMadeForTheUserAlone();
    void unsafeFolderFailsAsStorage_data();
    void unsafeFolderFailsAsStorage();
};

void UpdatePlatformTest::unvirtualizedPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<OptText>("family");
    QTest::addColumn<OptText>("localAppData");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    const QString local = QStringLiteral("C:\\Users\\anna\\AppData\\Local");
    const QString family = QStringLiteral("Velmoranthix_abc123");
    const QString mapped =
        QStringLiteral("C:\\Users\\anna\\AppData\\Local\\Packages\\Velmoranthix_abc123\\LocalCache\\Local\\Temp\\u\\p.msix");
    const QString inTemp = QStringLiteral("C:/Users/anna/AppData/Local/Temp/u/p.msix");
    // The input uses forward slashes and the folder ends in a backslash, yet the result must have
    // single backslashes throughout.
    QTest::newRow("below Temp, folder with trailing backslash")
        << inTemp << OptText(family) << OptText(local + QStringLiteral("\\")) << QStringList{mapped} << mapped;
    // With no file at the mapped place the input comes back untouched, forward slashes included.
    QTest::newRow("mapped only when the file is there")
        << inTemp << OptText(family) << OptText(local) << QStringList{} << inTemp;
    QTest::newRow("case of the folder ignored")
        << QStringLiteral("c:\\users\\ANNA\\appdata\\local\\Temp\\u\\p.msix") << OptText(family) << OptText(local)
        << QStringList{mapped} << mapped;
    QTest::newRow("already below Packages")
        << QStringLiteral("C:\\Users\\anna\\AppData\\Local\\Packages\\X\\p.msix") << OptText(family) << OptText(local)
        << QStringList{mapped} << QStringLiteral("C:\\Users\\anna\\AppData\\Local\\Packages\\X\\p.msix");
    QTest::newRow("another folder") << QStringLiteral("D:\\Downloads\\p.msix") << OptText(family) << OptText(local)
                                    << QStringList{mapped} << QStringLiteral("D:\\Downloads\\p.msix");
    // Here the folder is a plain string prefix of the path, since LocalLow begins with Local, but
    // the path lies outside it and must stay unchanged.
    QTest::newRow("a folder that only starts alike")
        << QStringLiteral("C:\\Users\\anna\\AppData\\LocalLow\\p.msix") << OptText(family) << OptText(local)
        << QStringList{mapped} << QStringLiteral("C:\\Users\\anna\\AppData\\LocalLow\\p.msix");
    QTest::newRow("no family name") << inTemp << OptText() << OptText(local) << QStringList{mapped} << inTemp;
    // An optional holding an empty string is a different input from one holding nothing; both must
    // leave the path alone.
    QTest::newRow("empty family name") << inTemp << OptText(QString()) << OptText(local) << QStringList{mapped} << inTemp;
    QTest::newRow("no LOCALAPPDATA") << inTemp << OptText(family) << OptText() << QStringList{mapped} << inTemp;
}

void UpdatePlatformTest::unvirtualizedPath()
{
    QFETCH(QString, path);
    QFETCH(OptText, family);
    QFETCH(OptText, localAppData);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // Compares exact strings, so a mapped path with other case or separators counts as not
    // existing.
    const auto exists = [&existing](const QString &candidate) { return existing.contains(candidate); };
    // The leading :: is needed because the slot of the same name hides the free function.
    QCOMPARE(::unvirtualizedPath(path, exists, family, localAppData), expected);
}

void UpdatePlatformTest::packageName_data()
{
    QTest::addColumn<quint32>("firstResult");
    QTest::addColumn<quint32>("firstLength");
    QTest::addColumn<quint32>("secondResult");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("calls");
    QTest::addColumn<OptText>("expected");

    const QString name = QStringLiteral("Velmoranthix.App_1.0.12.0_x64__abc");
    // The name has 34 characters, so the query announces 35 and the second call copies all 34.
    QTest::newRow("identity") << kPackageNameBufferTooSmall << quint32(name.size() + 1) << quint32(0) << name << 2
                              << OptText(name);
    QTest::newRow("no identity: 122 without a length")
        << kPackageNameBufferTooSmall << quint32(0) << quint32(0) << name << 1 << OptText();
    // A length of 40 is offered, but the first result is not the buffer-too-small code, so no
    // second call may follow.
    QTest::newRow("no identity: another result") << quint32(15700) << quint32(40) << quint32(0) << name << 1 << OptText();
    // The fake still fills the buffer here; the failing result must make the reader discard that
    // text.
    QTest::newRow("second call fails") << kPackageNameBufferTooSmall << quint32(name.size() + 1) << quint32(122) << name
                                       << 2 << OptText();
    // Both calls succeed but nothing is copied, which must read as no name rather than as an empty
    // one.
    QTest::newRow("empty text") << kPackageNameBufferTooSmall << quint32(4) << quint32(0) << QString() << 2 << OptText();
}

void UpdatePlatformTest::packageName()
{
    QFETCH(quint32, firstResult);
    QFETCH(quint32, firstLength);
    QFETCH(quint32, secondResult);
    QFETCH(QString, text);
    QFETCH(int, calls);
    QFETCH(OptText, expected);
    // Replacing the whole script also sets the call count back to zero for this row.
    g_script = NameScript{firstResult, firstLength, secondResult, text.toStdU16String(), 0};
    QCOMPARE(readPackageName(scriptedName), expected);
    QCOMPARE(g_script.calls, calls);
    // A null function stands for a system without the call, and must give no name instead of
    // crashing.
    QCOMPARE(readPackageName(nullptr), OptText());
}

void UpdatePlatformTest::launchGoesToExplorerWhenTheShellRefuses_data()
{
    QTest::addColumn<bool>("shellStarts");
    QTest::addColumn<bool>("explorerStarts");
    QTest::addColumn<bool>("explorerAsked");
    QTest::addColumn<bool>("fails");

    // The explorer would start in this row, which shows that it is left alone once the shell has
    // succeeded.
    QTest::newRow("shell opens it") << true << true << false << false;
    QTest::newRow("shell at 32 or below: explorer") << false << true << true << false;
    QTest::newRow("explorer does not start either") << false << false << true << true;
}

void UpdatePlatformTest::launchGoesToExplorerWhenTheShellRefuses()
{
    QFETCH(bool, shellStarts);
    QFETCH(bool, explorerStarts);
    QFETCH(bool, explorerAsked);
    QFETCH(bool, fails);

    // A POSIX absolute path, so that the absolute form stays as given here.
    const QString local = QStringLiteral("/home/anna/AppData/Local");
    const QString seen = local + QStringLiteral("/Temp/velmoranthix-updates/p.msix");
    // Mapping rewrites separators as backslashes, so /home/anna becomes \home\anna even on Linux.
    // Only this exact string exists for the fake.
    const QString mapped =
        QStringLiteral("\\home\\anna\\AppData\\Local\\Packages\\Fam_1\\LocalCache\\Local\\Temp\\velmoranthix-updates\\p.msix");
    QStringList opened;
    QList<std::pair<QString, QStringList>> started;
    InstallerLaunchSystem system{
        .packageFamilyName = QStringLiteral("Fam_1"),
        .localAppData = local,
        .exists = [&mapped](const QString &path) { return path == mapped; },
        .shellOpen = [&](const QString &path) { opened.append(path); return shellStarts; },
        .startDetached = [&](const QString &program, const QStringList &arguments) {
            started.append({program, arguments});
            return explorerStarts;
        },
    };
    bool threw = false;
    try {
        launchPackage(seen, system);
    } catch (const std::runtime_error &) {
        threw = true;
    }
    // The shell must be given the mapped path, and exactly once, also when it refuses.
    QCOMPARE(opened, QStringList{mapped});
    QCOMPARE(threw, fails);
    QCOMPARE(opened.size(), 1);
    if (explorerAsked) {
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first, QStringLiteral("explorer.exe"));
        // The explorer gets the very path the shell refused, as its sole argument.
        QCOMPARE(started.first().second, QStringList{opened.first()});
    } else {
        QVERIFY(started.isEmpty());
    }
}

void UpdatePlatformTest::exitWaitsForItsDelay()
{
    QElapsedTimer clock;
    clock.start();
    // Minus one means not yet fired, as a real elapsed time is zero or more.
    qint64 exitedAfter = -1;
    scheduleAppExit(kAppExitDelay, [&] { exitedAfter = clock.elapsed(); });
    // This wait is expected to time out: the callback must still be outstanding after 1300 ms. The
    // later wait lets it arrive, and the last check sets the lower bound at 1500 ms.
    QVERIFY(!testing_support::waitUntil([&] { return exitedAfter >= 0; }, 1300));
    QCOMPARE(exitedAfter, qint64(-1));
    QTRY_VERIFY_WITH_TIMEOUT(exitedAfter >= 0, 3000);
    QVERIFY2(exitedAfter >= 1500, qPrintable(QString::number(exitedAfter)));
}

void UpdatePlatformTest::linuxInstallationIsNeverPackaged()
{
    // The part after the plus sign is the build, so 1.0.1+22 is shown as 1.0.1 (22). Without a
    // plus, as in 2.0.0 below, there is no build.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.1+22"));
    SystemUpdatePlatform platform;
    const auto outcome = task_runner::run(platform.installedApp());
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.value->version.displayWithBuild(), QStringLiteral("1.0.1 (22)"));
    QVERIFY(!outcome.value->packaged);
    // The path rule alone would call this packaged; the Linux layer decides.
    QVERIFY(isPackagedExecutable(QStringLiteral("/opt/WindowsApps/velmoranthix"), std::nullopt));
    QCOMPARE(splitApplicationVersion(QStringLiteral("2.0.0")), std::make_pair(QStringLiteral("2.0.0"), OptText()));

    // The installer is never reached here; asked anyway, it fails.
    QVERIFY(task_runner::run(platform.launchInstaller(QStringLiteral("/tmp/p.msix"))).error);
}

void UpdatePlatformTest::markerSwitchesUpdatesOff()
{
    SystemUpdatePlatform platform;
    // Cleared first, since a value inherited from the environment would make the first check fail.
    // The same object then gives both answers, so the variable has to be read on each call.
    qunsetenv("VELMORANTHIX_NO_SYSTEM_SERVICES");
    QVERIFY(platform.supported());
    qputenv("VELMORANTHIX_NO_SYSTEM_SERVICES", "1");
    QVERIFY(!platform.supported());
    qunsetenv("VELMORANTHIX_NO_SYSTEM_SERVICES");
}

void UpdatePlatformTest::privateFolderIsMadeForTheUserAlone()
{
    QTemporaryDir dir;
    // None of the three levels exists yet, so the parents have to be created too.
    const QString folder = dir.filePath(QStringLiteral("cache/velmoranthix/updates"));
    preparePrivateFolder(folder);
    struct stat info {};
    // lstat does not follow links, so a link to a folder would fail the directory check below.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    // A second use finds it as it left it.
    preparePrivateFolder(folder);

    // The platform's folder is the user's cache, and a folder opened to
    // others afterwards fails as storage.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("xdg"))));
    SystemUpdatePlatform platform;
    const auto made = task_runner::run(platform.downloadDirectory());
    QVERIFY(!made.error);
    QVERIFY(made.value->startsWith(dir.filePath(QStringLiteral("xdg/"))));
    QVERIFY(made.value->endsWith(QStringLiteral("/updates")));
    // Access for the group alone is enough for a refusal, and the second request must report it,
    // not quietly reset the mode.
    QCOMPARE(::chmod(QFile::encodeName(*made.value).constData(), 0770), 0);
    const auto refused = task_runner::run(platform.downloadDirectory());
    try {
        std::rethrow_exception(refused.error);
    } catch (const UpdateDownloadException &e) {
        QCOMPARE(e.kind(), DownloadFailure::Storage);
    } catch (...) {
        QFAIL("not a storage failure");
    }
    qunsetenv("XDG_CACHE_HOME");
}

void UpdatePlatformTest::unsafeFolderFailsAsStorage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("detail");
    // The fragments are matched with contains, so the message may carry other text, such as the
    // path, around them.
    QTest::newRow("a link") << QStringLiteral("link") << QStringLiteral("ist ein Verweis");
    QTest::newRow("open to others") << QStringLiteral("open") << QStringLiteral("ist für andere Benutzer offen");
    QTest::newRow("a file") << QStringLiteral("file") << QStringLiteral("ist kein Ordner");
    QTest::newRow("another user's") << QStringLiteral("foreign") << QStringLiteral("gehört einem anderen Benutzer");
}

void UpdatePlatformTest::unsafeFolderFailsAsStorage()
{
    QFETCH(QString, kind);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("updates"));
    const QByteArray native = QFile::encodeName(folder);
    if (kind == QLatin1String("link")) {
        // The target is a real folder, so a check that followed the link would not notice it.
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::link(target, folder));
    } else if (kind == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(folder));
        // Set explicitly because the mode given by mkdir depends on the umask. Others can only
        // read and enter at 0755, and that already counts as open.
        QCOMPARE(::chmod(native.constData(), 0755), 0);
    } else if (kind == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        if (::geteuid() != 0)
            QSKIP("Only root can hand a folder to another user.");
        QVERIFY(QDir().mkdir(folder));
        // With the mode at 0700 the owner is the only thing left to object to.
        QCOMPARE(::chmod(native.constData(), 0700), 0);
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    }
    QVERIFY2(storageDetail(folder).contains(detail), qPrintable(storageDetail(folder)));

}

VELMORANTHIX_TEST_GUILESS_MAIN(UpdatePlatformTest)

} // namespace update_platform_test
#include "update_platform_test.moc"
