// How the program ends, and what a second start does: the signals' road
// through the event loop with the settings written on the way out, the close
// of the window, and the real program started twice for one user.

#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "host/host_window.h"
#include "host/quit_on_signals.h"

#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>
#include <unistd.h>

namespace host_lifecycle_test {

namespace {

// Ends the event loop with 7 should nothing else end it.
class FailSafe final {
public:
    explicit FailSafe(int ms)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};

// A home of its own for the real program: runtime, settings and temporary folders.
class ProgramHome final {
public:
    ProgramHome()
    {
        for (const char *folder : {"run", "config", "cache", "data", "tmp"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    [[nodiscard]] QString runtime() const { return m_dir.filePath(QStringLiteral("run")); }
    [[nodiscard]] QString temporary() const { return m_dir.filePath(QStringLiteral("tmp")); }
    [[nodiscard]] QString socket() const { return QDir(runtime()).filePath(QStringLiteral(VELMORANTHIX_APP_ID ".socket")); }

    void prepare(QProcess &program) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;velmoranthix.host*.info=true"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TMPDIR"), temporary());
        env.insert(QStringLiteral("VELMORANTHIX_NO_SYSTEM_SERVICES"), QStringLiteral("1"));
        // No session bus: the keyring answers at once that there is none.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(VELMORANTHIX_APP_BINARY));
    }

    // What the runs left in the runtime and temporary folders.
    [[nodiscard]] QStringList leftOver() const
    {
        QStringList out;
        for (const QString &folder : {runtime(), temporary()}) {
            for (const QString &entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                out << entry;
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class HostLifecycleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalEndsTheLoopAndKeepsTheLastChange_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM (log-out, systemctl)") << int(SIGTERM);
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (terminal gone)") << int(SIGHUP);
    }

    void signalEndsTheLoopAndKeepsTheLastChange()
    {
        // The program died with 143, and the change of the last 300 ms was lost.
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velmoranthix.ini"));
        const auto store = PreferencesStore::openAt(path);
        const auto quit = QuitOnSignals::quittingApplication();
        QVERIFY(quit->isActive());
        // A server added, and the signal 100 ms later: well within the store's write interval.
        store->setString(PreferenceKeys::serverProfiles(),
                         QStringLiteral("{\"version\":1,\"servers\":[{\"baseUrl\":\"https://neu.example/api\"}]}"));
        QTimer::singleShot(100, [signalNumber] { ::kill(::getpid(), signalNumber); });
        FailSafe failSafe(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        const QSettings written(path, QSettings::IniFormat);
        QVERIFY(written.value(PreferenceKeys::serverProfiles()).toString().contains(QStringLiteral("https://neu.example/api")));
    }

    void closingTheWindowEndsTheProgram()
    {
        // A close stayed without effect once: whatever else is open or waiting
        // (another window, a keyring read), the main window's close ends the run.
        HostWindow window;
        window.layout()->addWidget(new QWidget(&window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.resize(200, 100);
        other.show();
        QTimer::singleShot(50, &window, &QWidget::close);
        FailSafe failSafe(5000);
        QElapsedTimer took;
        took.start();
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    }

    void secondStartHandsOverToTheRunningOne()
    {
        // Two copies wrote over each other's accounts and servers.
        ProgramHome home;
        QProcess first;
        home.prepare(first);
        first.start();
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.socket()), 20000);
        QByteArray firstLog;

        QProcess second;
        home.prepare(second);
        second.start();
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("Velmoranthix läuft bereits"));
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError()).contains("Zweiter Start: das Fenster kommt nach vorn."),
                                 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // A log-out's SIGTERM ends the running one cleanly: its lock, its
        // socket and the theme's drawn pictures go with it.
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(home.leftOver(), QStringList());
    }

    void killedCopyDoesNotHoldTheNextStart()
    {
        ProgramHome home;
        QProcess killed;
        home.prepare(killed);
        killed.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.socket()), 20000);
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        // Its lock and socket stay behind; the next start takes them over and runs.
        QProcess next;
        home.prepare(next);
        next.start();
        QVERIFY(next.waitForStarted());
        QVERIFY(!next.waitForFinished(3000));
        QCOMPARE(next.state(), QProcess::Running);
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(10000));
        QCOMPARE(next.exitCode(), 0);
    }
};

VELMORANTHIX_TEST_MAIN(HostLifecycleTest)

} // namespace host_lifecycle_test
#include "host_lifecycle_test.moc"
