// The main window's visibility as the poller hears it: hidden, minimised and
// shown again, each reported once.

#include "core/platform/linux/window_app_lifecycle.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QTest>
#include <QWidget>

namespace window_app_lifecycle_test {

using testing_support::waitUntil;

class WindowAppLifecycleTest final : public QObject {
    Q_OBJECT

private slots:
    void reportsChangesOnly()
    {
        QWidget window;
        window.resize(400, 300);
        WindowAppLifecycle lifecycle(&window);
        QList<bool> heard;
        std::unique_ptr<QObject> listener = lifecycle.subscribe([&heard](bool shown) { heard.append(shown); });
        // Not yet shown counts as shown: nothing to report.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(heard, QList<bool>{});

        window.showMinimized();
        QVERIFY(waitUntil([&] { return heard == QList<bool>{false}; }));
        window.showNormal();
        QVERIFY(waitUntil([&] { return heard == (QList<bool>{false, true}); }));
        window.hide();
        QVERIFY(waitUntil([&] { return heard == (QList<bool>{false, true, false}); }));
        window.show();
        QVERIFY(waitUntil([&] { return heard == (QList<bool>{false, true, false, true}); }));

        // The registration ends with its object.
        listener.reset();
        window.hide();
        QVERIFY(testing_support::settle());
        QCOMPARE(heard.size(), 4);
    }
};

VELMORANTHIX_TEST_MAIN(WindowAppLifecycleTest)

} // namespace window_app_lifecycle_test
#include "window_app_lifecycle_test.moc"
