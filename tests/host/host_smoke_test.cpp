#include "core/theme/design_tokens.h"
#include "host/host_window.h"
#include "host/run_host.h"

#include "support/test_main.h"

#include <QApplication>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace host_smoke_test {

// Starts the real program: the host loads the built application library from
// the data folder beside the program.
class HostSmokeTest : public QObject {
    Q_OBJECT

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
        // The theme's family resolves to the bundled files once they are registered.
        const auto fontsRegistered = [] {
            return QFont::substitutes(QString::fromLatin1(kUiFontFamily)).contains(QStringLiteral("IBM Plex Sans"),
                                                                             Qt::CaseInsensitive);
        };
        HostOptions options;
        options.dataDir = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
        options.onFirstFrame = [&](HostWindow &window) {
            title = window.windowTitle();
            size = window.size();
            origin = window.geometry().topLeft();
            minimum = window.minimumSize();
            visibleAtFirstFrame = window.isVisible();
            fontsAtFirstFrame = fontsRegistered();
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
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.1+22"));
        // The first frame (the splash's empty page) does not wait for the
        // font files or the window icon; both arrive right after it.
        QVERIFY(!fontsAtFirstFrame);
        QVERIFY(fontsRegistered());
        QVERIFY(!QApplication::windowIcon().isNull());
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
