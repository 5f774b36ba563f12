// The save step of editors that keep drafts: its order, its outcomes, an
// editor that goes while its write is on the way.

#include "core/api/api_exception.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/snack_bar.h"
#include "support/test_main.h"

#include <QPointer>
#include <QStringList>
#include <QTest>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace draft_save_test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// How the write ends.
enum class Outcome { Saved, Refused, PartRefusedItself };

// An editor that notes every step it is asked for.
struct Editor {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // The window owns this child, and the QPointer turns null once a test deletes it. Qt takes a
    // deleted child off its parent, so the window does not delete it a second time.
    QPointer<QWidget> widget = new QWidget(window.get());
    QStringList steps;
    // The callback reads save when it is called, not when it is made, so it notes the state at
    // that moment: "busy" once the write is about to start, "idle" once its answer has been
    // handled.
    DraftSave *save = new DraftSave(widget, [this] { steps << (save->isSaving() ? u"busy"_s : u"idle"_s); });
    int writes = 0;
    // A write still waiting when a test ends must not note into the editor that is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Clears the flag the waiting steps share. They hold their own shared_ptr to it, so it can
    // still be read after the editor is gone.
    ~Editor() { *alive = false; }

    // Builds steps that note their own names. checks is the answer of the check, outcome the end
    // of the write, and answers adds a question with that reply; without a value ask stays unset
    // and no question is put.
    DraftSave::Steps stepsFor(Outcome outcome, bool checks = true, std::optional<bool> answers = {})
    {
        DraftSave::Steps given{
            .check = [this, checks] {
                steps << u"check"_s;
                return checks;
            },
            .begin = [this] { steps << u"begin"_s; },
            .write = [this, outcome, alive = alive]() -> QCoro::Task<bool> {
                // Count and note come before the first co_await, so both are there as soon as
                // run() returns, provided no question was asked first.
                ++writes;
                steps << u"write"_s;
                co_await QCoro::sleepFor(20ms);
                // The flag has to be read before steps, which belongs to the editor. A lambda
                // coroutine reads its captures from the lambda object, so that object must live
                // until the coroutine has ended.
                if (!*alive)
                    co_return false;
                steps << u"answered"_s;
                // The three ends differ in kind: a throw leads to failed, true leads to saved, and
                // false means the refusal has been worded elsewhere, so neither of the two is
                // called.
                if (outcome == Outcome::Refused)
                    throw ApiException(409, u"CONFLICT"_s, u"Schon geändert."_s);
                co_return outcome == Outcome::Saved;
            },
            .saved = [this] {
                steps << u"saved"_s;
                // The returned text is what the snack bar shows after a successful save.
                return u"Gespeichert."_s;
            },
            .failed = [this](std::exception_ptr failure) {
                steps << u"failed"_s;
                // A failing QVERIFY returns from this lambda only; the test is marked as failed
                // but its method runs on.
                QVERIFY(asApiException(failure).has_value());
            },
        };
        if (answers) {
            // Notes "answered" just as the write does, so a save that was asked and confirmed
            // carries that entry twice.
            given.ask = [this, go = *answers, alive = alive]() -> QCoro::Task<bool> {
                steps << u"ask"_s;
                co_await QCoro::sleepFor(10ms);
                if (!*alive)
                    co_return false;
                steps << u"answered"_s;
                co_return go;
            };
        }
        return given;
    }

    // Gives an empty string when the window shows no snack bar, so a comparison with QString()
    // also covers that case.
    [[nodiscard]] QString snackText() const
    {
        const SnackBar *shown = SnackBar::current(window.get());
        return shown ? shown->text() : QString();
    }
};

} // namespace

class DraftSaveTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void aSaveRunsItsStepsInOrder_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("checks");
        // One int holds three cases: -1 becomes no value and leaves ask unset, 0 declines and 1
        // confirms.
        QTest::addColumn<int>("answers");  // -1: no question
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("snackBar");
        const int none = -1;
        // The shared start of the rows that write without a question. "busy" stands between
        // "begin" and "write": the editor is locked only after begin has succeeded.
        const QStringList sent{"check", "begin", "busy", "write", "answered"};
        QTest::newRow("saved") << int(Outcome::Saved) << true << none << sent + QStringList{"saved", "idle"}
                               << u"Gespeichert."_s;
        QTest::newRow("refused") << int(Outcome::Refused) << true << none << sent + QStringList{"failed", "idle"}
                                 << QString();
        // Neither "saved" nor "failed" appears, yet "idle" does: the editor must be released on
        // this way out too.
        QTest::newRow("a part worded its own refusal")
            << int(Outcome::PartRefusedItself) << true << none << sent + QStringList{"idle"} << QString();
        QTest::newRow("the drafts do not read") << int(Outcome::Saved) << false << none << QStringList{"check"}
                                                << QString();
        QTest::newRow("asked and confirmed")
            << int(Outcome::Saved) << true << 1
            << QStringList{"check", "ask", "answered", "begin", "busy", "write", "answered", "saved", "idle"}
            << u"Gespeichert."_s;
        // Declining ends the save before begin, so the editor never turns busy and no "idle"
        // follows.
        QTest::newRow("asked and declined") << int(Outcome::Saved) << true << 0
                                            << QStringList{"check", "ask", "answered"} << QString();
    }

    void aSaveRunsItsStepsInOrder()
    {
        QFETCH(int, outcome);
        QFETCH(bool, checks);
        QFETCH(int, answers);
        QFETCH(QStringList, steps);
        QFETCH(QString, snackBar);
        Editor editor;
        editor.window->show();
        editor.save->run(editor.stepsFor(Outcome(outcome), checks,
                                         answers < 0 ? std::nullopt : std::optional<bool>(answers == 1)));
        // Each row ends where the step stops: nothing may follow its last entry.
        QTRY_COMPARE(editor.steps, steps);
        QVERIFY(!editor.save->isSaving());
        QCOMPARE(editor.snackText(), snackBar);
    }

    void aSaveWhileOneIsSendingIsNone()
    {
        Editor editor;
        editor.save->run(editor.stepsFor(Outcome::Saved));
        QVERIFY(editor.save->isSaving());
        // This call comes while the first write sleeps. It must be dropped, not queued, or the
        // count would reach 2 once the first is done.
        editor.save->run(editor.stepsFor(Outcome::Saved));
        QTRY_VERIFY(!editor.save->isSaving());
        QCOMPARE(editor.writes, 1);
        // Once idle, the next save goes out.
        editor.save->run(editor.stepsFor(Outcome::Saved));
        // The count rises before the write sleeps, so the test can end with that write still
        // waiting; the alive flag covers this.
        QTRY_COMPARE(editor.writes, 2);
    }

    void aRefusalNobodyWordsIsReported()
    {
        Editor editor;
        editor.window->show();
        DraftSave::Steps steps = editor.stepsFor(Outcome::Refused);
        // With no failed step the save has to report the exception itself, here with the message
        // the ApiException carries.
        steps.failed = {};
        editor.save->run(std::move(steps));
        QTRY_COMPARE(editor.snackText(), u"Schon geändert."_s);
        QVERIFY(!editor.save->isSaving());
        QCOMPARE(editor.steps.constLast(), u"idle"_s);
    }

    void aFailureBeforeTheWriteLeavesTheEditorUsable()
    {
        // The commands cannot be had: reported, and the editor never turns busy.
        Editor editor;
        editor.window->show();
        DraftSave::Steps steps = editor.stepsFor(Outcome::Saved);
        // Thrown before the busy state is set and not an ApiException, so only the presence of a
        // text is checked, not its wording.
        steps.begin = [] { throw std::runtime_error("no commands"); };
        editor.save->run(std::move(steps));
        QTRY_VERIFY(!editor.snackText().isEmpty());
        QVERIFY(!editor.save->isSaving());
        QCOMPARE(editor.writes, 0);
        editor.save->run(editor.stepsFor(Outcome::Saved));
        QTRY_COMPARE(editor.snackText(), u"Gespeichert."_s);
    }

    void anEditorGoneMeanwhileTakesNothing()
    {
        Editor editor;
        editor.window->show();
        editor.save->run(editor.stepsFor(Outcome::Saved));
        QVERIFY(editor.save->isSaving());
        // Only the widget goes. The window, the step list and the alive flag stay, so the write
        // still notes "answered" and the test can see that neither "saved" nor "idle" comes after
        // it.
        delete editor.widget.data();
        const QStringList sent = editor.steps;
        // The write's answer comes and finds no editor: nothing is taken or drawn.
        QTRY_COMPARE(editor.steps, sent + QStringList{"answered"});
        QCOMPARE(editor.snackText(), QString());
    }

    void workAfterTheSaveFollowsItsAnswer()
    {
        Editor editor;
        // With no save under way the work runs inside the call itself.
        editor.save->afterSave([&editor] { editor.steps << u"at once"_s; });
        QCOMPARE(editor.steps, QStringList{"at once"});
        editor.steps.clear();
        editor.save->run(editor.stepsFor(Outcome::Refused));
        editor.save->afterSave([&editor] { editor.steps << u"regrouped"_s; });
        // The write is still waiting, so "regrouped" must not be there yet. It may come only after
        // "idle", and after a refused save as well.
        QCOMPARE(editor.steps.constLast(), u"write"_s);
        // The answer is taken and drawn first, so it cannot replace the later edit.
        QTRY_COMPARE(editor.steps,
                     (QStringList{"check", "begin", "busy", "write", "answered", "failed", "idle", "regrouped"}));
    }
};

VELMORANTHIX_TEST_MAIN(DraftSaveTest)

} // namespace draft_save_test
#include "draft_save_test.moc"
