// The main window's first size on the screen it opens on.

#include "host/host_window.h"

#include "support/test_main.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace host_window_test {

// Checks that the main window opens inside the usable part of its screen. The table-driven test
// calls the static HostWindow::fitted() with invented work areas, so it covers panels and second
// screens that the simulated screen lacks. The other test builds a real window on that screen,
// which initMain() has to describe before the application object reads the platform setting.
class HostWindowTest : public QObject {
    Q_OBJECT

public:
    // Before the application: one screen of 1366 × 768, common on ward computers.
    static void initMain()
    {
        // Static, because the file must still exist when the platform plugin reads it, after this
        // function has returned.
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("screens.json"));
        QFile config(path);
        if (config.open(QIODevice::WriteOnly)) {
            config.write("{\"screens\": [{\"name\": \"ward\", \"x\": 0, \"y\": 0, \"width\": 1366, \"height\": 768,"
                         " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
        }
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    }

private Q_SLOTS:
    // The expected sizes leave 16 px of width and 48 px of height for the frame: 728 − 48 = 680.
    // An origin stays where the framed window still fits (10 + 1280 + 16 = 1306 of 1366) and
    // otherwise moves to the area's edge (10 + 680 + 48 = 738 exceeds 728, so y becomes 0).
    void fitsTheWorkArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("fitted");
        const QRect first(10, 10, 1280, 820);
        QTest::newRow("large screen: as asked") << QRect(0, 0, 1920, 1040) << first << first;
        // 768 high with a 40 px panel: the bottom 150 px were off the work area.
        QTest::newRow("1366 × 768, panel below") << QRect(0, 0, 1366, 728) << first << QRect(10, 0, 1280, 680);
        QTest::newRow("1366 × 768, panel above") << QRect(0, 32, 1366, 736) << first << QRect(10, 32, 1280, 688);
        QTest::newRow("narrow: width too") << QRect(0, 0, 1024, 728) << first << QRect(0, 0, 1008, 680);
        QTest::newRow("second screen on the right") << QRect(1920, 0, 1366, 728) << QRect(1930, 10, 1280, 820)
                                                   << QRect(1930, 0, 1280, 680);
        // 500 − 48 = 452 is below the minimum height, so 600 wins although the window then
        // overhangs the area.
        QTest::newRow("smaller than the minimum: the minimum") << QRect(0, 0, 800, 500) << first << QRect(0, 0, 784, 600);
        QTest::newRow("unknown work area: as asked") << QRect() << first << first;
    }

    void fitsTheWorkArea()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, wanted);
        QFETCH(QRect, fitted);
        QCOMPARE(HostWindow::fitted(wanted, available, QSize(HostWindow::kMinimumWidth, HostWindow::kMinimumHeight)), fitted);
    }

    void firstWindowFitsTheScreen()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        // Fails here, not at the window's size below, if the screen file was not applied.
        QCOMPARE(screen->availableGeometry(), QRect(0, 0, 1366, 768));
        HostWindow window;
        const QRect area = screen->availableGeometry();
        QCOMPARE(window.geometry(), QRect(10, 0, 1280, 768 - HostWindow::kFrameAllowanceHeight));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(area.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                                        .arg(window.frameGeometry().x())
                                                                        .arg(window.frameGeometry().y())
                                                                        .arg(window.frameGeometry().width())
                                                                        .arg(window.frameGeometry().height())));
        // Literal numbers, so a changed minimum in HostWindow has to be confirmed here.
        QCOMPARE(window.minimumSize(), QSize(400, 600));
    }
};

VELMORANTHIX_TEST_MAIN(HostWindowTest)

} // namespace host_window_test
#include "host_window_test.moc"
