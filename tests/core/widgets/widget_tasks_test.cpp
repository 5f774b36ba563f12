// Work started from widgets and the awaited confirmation dialog.

#include "core/api/api_exception.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace widget_tasks_test {

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Parameters are taken by value because the coroutine outlives the call that starts it. The answer
// stays empty until the dialog is answered, which lets a test tell an open dialog from a no.
// Shared ownership keeps that storage alive even if a failed check has already left the test
// function.
QCoro::Task<void> answerInto(QWidget *context, std::shared_ptr<std::optional<bool>> answer, ConfirmDialogOptions options)
{
    *answer = co_await awaitConfirmDialog(context, QStringLiteral("Konto abmelden?"),
                                          QStringLiteral("Anna Huber wird von diesem Gerät entfernt."),
                                          QStringLiteral("Abmelden"), options);
}

// Fails before its first wait: the task it returns has ended already.
QCoro::Task<int> failingAtOnce()
{
    throw ApiException(503, QStringLiteral("UNAVAILABLE"), QStringLiteral("Schon vergeben."));
    // Not reached, yet it is what makes this function a coroutine. Without it the exception would
    // leave the call itself instead of being stored in the returned task.
    co_return 1;
}

// Both outcomes pass through a real wait, so the caller gets back an unfinished task. The flag is
// set before the throw and so also marks a run that fails.
QCoro::Task<void> slowWork(bool fail, std::shared_ptr<bool> ended = {})
{
    co_await QCoro::sleepFor(20ms);
    if (ended)
        *ended = true;
    if (fail)
        throw ApiException(503, QStringLiteral("UNAVAILABLE"), QStringLiteral("Server gerade nicht erreichbar."));
}

} // namespace

class WidgetTasksTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    // Runs before every test function and every data row, so a snack bar or dialog left by one
    // cannot be found by the next.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void runReportedShowsOnlyFailures_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("snackBar");
        QTest::newRow("failure") << true << false << QStringLiteral("Server gerade nicht erreichbar.");
        QTest::newRow("success") << false << false << QString();
        // A coroutine called for its work, its task handed over.
        QTest::newRow("started task, failure") << true << true << QStringLiteral("Server gerade nicht erreichbar.");
        QTest::newRow("started task, success") << false << true << QString();
    }

    void runReportedShowsOnlyFailures()
    {
        QFETCH(bool, fail);
        QFETCH(bool, started);
        QFETCH(QString, snackBar);
        int done = 0;
        if (started)
            runReported(m_window.get(), slowWork(fail), [&done] { ++done; });
        else
            runReported(m_window.get(), [fail] { return slowWork(fail); }, [&done] { ++done; });
        QCOMPARE(done, 0); // it runs by itself, the caller does not wait
        // Processes events until the 20 ms timer has fired and the callback has run, which is
        // expected after a failure too. The snack bar is then read without another wait, so it has
        // to be up by now.
        QTRY_COMPARE(done, 1);
        SnackBar *shown = SnackBar::current(m_window.get());
        QCOMPARE(shown ? shown->text() : QString(), snackBar);
    }

    void runReportedShowsATaskThatFailedAtOnce()
    {
        bool done = false;
        runReported(m_window.get(), failingAtOnce(), [&done] { done = true; });
        // Checked without running the event loop: the task had ended before it was handed over, so
        // the callback and the snack bar must both come from within the call.
        QVERIFY(done);
        SnackBar *shown = SnackBar::current(m_window.get());
        QCOMPARE(shown ? shown->text() : QString(), QStringLiteral("Schon vergeben."));
    }

    void runReportedForgetsAGoneContext()
    {
        auto *page = new QWidget(m_window.get());
        page->show();
        bool done = false;
        auto ended = std::make_shared<bool>(false);
        runReported(page, [ended] { return slowWork(true, ended); }, [&done] { done = true; });
        // The work has started but is still in its 20 ms wait, as no events have been processed
        // since. The page therefore goes while the task is pending.
        delete page;
        // The runner goes on right after the work; nothing may touch the page then.
        QTRY_VERIFY(*ended);
        QVERIFY(!done);
        QVERIFY(!SnackBar::current(m_window.get()));
    }

    void awaitConfirmDialogAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << QStringLiteral("confirm") << true;
        QTest::newRow("cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
    }

    void awaitConfirmDialogAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        auto answer = std::make_shared<std::optional<bool>>();
        auto task = answerInto(m_window.get(), answer, {.destructive = true});
        QVERIFY(waitForText(m_window.get(), QStringLiteral("Anna Huber wird von diesem Gerät entfernt.")));
        QVERIFY(!answer->has_value());
        // Rows other than confirm and cancel end in the Escape branch, so a new way of answering
        // needs a branch of its own.
        if (how == QLatin1String("confirm"))
            QVERIFY(clickNamed(m_window.get(), QStringLiteral("confirm-dialog-confirm")));
        else if (how == QLatin1String("cancel"))
            QVERIFY(clickNamed(m_window.get(), QStringLiteral("confirm-dialog-cancel")));
        else
            QVERIFY(pressKey(Qt::Key_Escape));
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, expected);
    }

    void awaitConfirmDialogAnswersNoWhenItsPageGoes()
    {
        auto *page = new QWidget(m_window.get());
        auto *layout = new QVBoxLayout(m_window.get());
        layout->addWidget(page);
        page->show();
        auto answer = std::make_shared<std::optional<bool>>();
        auto task = answerInto(page, answer, {});
        QVERIFY(waitForWidget(m_window.get(), QStringLiteral("confirm-dialog")));
        // Only the context goes; the window that is searched for the dialog stays. This lets the
        // test check both the answer and that the dialog has left the window.
        delete page;
        // The waiting coroutine must end rather than hang with its dialog gone.
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, false);
        QVERIFY(waitForWidgetGone(m_window.get(), QStringLiteral("confirm-dialog")));
    }

    void awaitConfirmDialogWithoutWindowAnswersNo()
    {
        auto answer = std::make_shared<std::optional<bool>>();
        auto task = answerInto(nullptr, answer, {});
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, false);
    }

    // A dialog of its own name keeps the kit's parts and puts its own between message and buttons.
    void aConfirmDialogTakesPartsBelowItsMessage()
    {
        auto answer = std::make_shared<std::optional<bool>>();
        // The name replaces confirm-dialog as the dialog's object name and as the prefix of its
        // parts, so replace-code-confirm is the button to click here.
        ConfirmDialogOptions options{.name = QStringLiteral("replace-code")};
        // Gets the dialog as parent for the new widgets and returns them in the order they should
        // appear. Their names carry the dialog's prefix so that the lookups below find them like
        // the built-in parts.
        options.below = [](QWidget *dialog) {
            auto *warning = new QLabel(QStringLiteral("Der alte Code wird ungültig."), dialog);
            warning->setObjectName(QStringLiteral("replace-code-warning"));
            auto *details = new QPushButton(QStringLiteral("Details"), dialog);
            details->setObjectName(QStringLiteral("replace-code-details"));
            return QList<QWidget *>{warning, details};
        };
        auto task = answerInto(m_window.get(), answer, options);
        QVERIFY(waitForWidget(m_window.get(), QStringLiteral("replace-code")));
        QVERIFY(!findWidget(m_window.get(), QStringLiteral("confirm-dialog")));
        QWidget *dialog = findWidget(m_window.get(), QStringLiteral("replace-code"));
        // Gives a part's upper edge in dialog coordinates, so parts nested in different containers
        // can be compared, or -1 when it is missing.
        const auto top = [dialog](const QString &name) {
            QWidget *part = findWidget(dialog, QStringLiteral("replace-code-") + name);
            return part ? part->mapTo(dialog, QPoint(0, 0)).y() : -1;
        };
        // Anchors the chain of comparisons. With the title at 0 or more, each later part must lie
        // lower, and a missing one, at -1, would fail its comparison.
        QVERIFY(top(QStringLiteral("title")) >= 0);
        QTRY_VERIFY(top(QStringLiteral("title")) < top(QStringLiteral("message")));
        QVERIFY(top(QStringLiteral("message")) < top(QStringLiteral("warning")));
        QVERIFY(top(QStringLiteral("warning")) < top(QStringLiteral("details")));
        QVERIFY(top(QStringLiteral("details")) < top(QStringLiteral("confirm")));
        ModalOverlay *overlay = ModalOverlay::topmostOverlay(m_window.get());
        QVERIFY(overlay);
        const QList<QWidget *> stops = overlay->tabStops();
        // Gives the position in the tab order; indexOf() returns -1 for a part that is not a stop.
        // Hence the check for 0 or more on details first, or a missing stop would pass as smaller.
        const auto stop = [&](const QString &name) {
            return stops.indexOf(findWidget(dialog, QStringLiteral("replace-code-") + name));
        };
        QVERIFY(stop(QStringLiteral("details")) >= 0);
        QVERIFY(stop(QStringLiteral("details")) < stop(QStringLiteral("cancel")));
        QVERIFY(stop(QStringLiteral("cancel")) < stop(QStringLiteral("confirm")));
        QVERIFY(clickNamed(m_window.get(), QStringLiteral("replace-code-confirm")));
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, true);
    }

private:
    std::unique_ptr<QWidget> m_window;
};

VELMORANTHIX_TEST_MAIN(WidgetTasksTest)

} // namespace widget_tasks_test
#include "widget_tasks_test.moc"
