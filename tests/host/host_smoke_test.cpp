#include "core/theme/design_tokens.h"
#include "host/host_window.h"
#include "host/run_host.h"

#include "support/test_main.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>

namespace host_smoke_test {

// Whether this process has a file whose name contains part mapped.
bool mapped(const char *part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

// What the first frame does not need: the module and the libraries behind it.
constexpr std::array kLateLibraries{"libapp_stacks.so", "libQt6Network.so", "libQt6Pdf.so", "libQt6PrintSupport.so",
                                    "libQt6Svg.so", "libqt6keychain.so", "libZXing.so"};

// Starts the real program: the host loads the built application library from
// the data folder beside the program.
class HostSmokeTest : public QObject {
    Q_OBJECT

public:
    // Before the application: a screen that holds the first window as asked
    // (on a smaller one it is fitted, host_window_test).
    static void initMain()
    {
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("screens.json"));
        QFile config(path);
        if (config.open(QIODevice::WriteOnly))
            config.write("{\"screens\": [{\"name\": \"large\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1080}]}");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    }

private Q_SLOTS:
    void opensTheMainWindowAndEndsWithZero()
    {
        auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
        QVERIFY(application);
        QString title;
        QSize size;
        QPoint origin;
        QSize minimum;
        bool visibleAtFirstFrame = false;
        bool fontsAtFirstFrame = true;
        QStringList lateAtFirstFrame;
        QColor firstFrameCentre;
        // The theme's family resolves to the bundled files once they are registered.
        const auto fontsRegistered = [] {
            return QFont::substitutes(QString::fromLatin1(kUiFontFamily)).contains(QStringLiteral("IBM Plex Sans"),
                                                                             Qt::CaseInsensitive);
        };
        HostOptions options;
        // A lock of its own: another run of this test beside it is no second start.
        QTemporaryDir instance;
        options.instanceDir = instance.path();
        // The build's data folder; without one, the program's own search, as
        // for a copy of this test beside an installed program.
        const QString built = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
        options.folders = built.isEmpty() ? defaultDataFolders() : DataFolders{built, built};
        options.onFirstFrame = [&](HostWindow &window) {
            title = window.windowTitle();
            size = window.size();
            origin = window.geometry().topLeft();
            minimum = window.minimumSize();
            visibleAtFirstFrame = window.isVisible();
            fontsAtFirstFrame = fontsRegistered();
            // The splash's empty page in the page colour, though the style sheet comes after it.
            const QImage frame = window.grab().toImage();
            firstFrameCentre = frame.pixelColor(frame.rect().center());
            for (const char *library : kLateLibraries) {
                if (mapped(library))
                    lateAtFirstFrame << QString::fromLatin1(library);
            }
            QTimer::singleShot(0, &window, &QWidget::close);
        };
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, application, &QCoreApplication::quit);
        failSafe.start(20000);
        const int exitCode = runHost(*application, options);
        QVERIFY2(failSafe.isActive(), "the window never drew its first frame");
        QCOMPARE(exitCode, 0);
        QCOMPARE(title, QStringLiteral("Velmoranthix"));
        QCOMPARE(size, QSize(1280, 820));
        QCOMPARE(origin, QPoint(10, 10));
        QCOMPARE(minimum, QSize(400, 600));
        QVERIFY(visibleAtFirstFrame);
        QCOMPARE(firstFrameCentre, DesignTokens::of().pageBackground());
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.1+22"));
        // The desktop groups the window under its launcher by these: the
        // desktop file's name (the Wayland app id) and its StartupWMClass (on
        // X11 the class of WM_CLASS, which Qt takes from the application name).
        const QSettings desktopFile(QStringLiteral(VELMORANTHIX_DESKTOP_FILE), QSettings::IniFormat);
        QCOMPARE(QFileInfo(desktopFile.fileName()).completeBaseName(), QGuiApplication::desktopFileName());
        QCOMPARE(desktopFile.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString(),
                 QCoreApplication::applicationName());
        QCOMPARE(desktopFile.value(QStringLiteral("Desktop Entry/Icon")).toString(), QGuiApplication::desktopFileName());
        // The first frame (the splash's empty page) does not wait for the
        // font files or the window icon; both arrive right after it.
        QVERIFY(!fontsAtFirstFrame);
        QVERIFY(fontsRegistered());
        QVERIFY(!QApplication::windowIcon().isNull());
        // Nor for the HTTP, keyring, PDF, QR and SVG libraries: the
        // session's restore, which asks the keyring, loads them right after it.
        QCOMPARE(lateAtFirstFrame, QStringList());
        QVERIFY(mapped("libapp_stacks.so"));
    }

    void missingApplicationLibraryEndsWithOne()
    {
        QTemporaryDir empty;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        // A copy of the program without its data folder.
        const QString copy = empty.filePath(QStringLiteral("velmoranthix_app"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORANTHIX_APP_BINARY), copy));
        program.start(copy, {});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
    }
};

VELMORANTHIX_TEST_MAIN(HostSmokeTest)

} // namespace host_smoke_test
#include "host_smoke_test.moc"
