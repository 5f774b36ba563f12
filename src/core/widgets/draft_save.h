#pragma once

// The save step of an editor that keeps drafts and sends them only on
// "Speichern" (the one beside its AdminSaveBar): the drafts are checked,
// questions are asked, the editor turns busy, the write goes out (through the
// feature's commands, so in the one write frame), and only while the editor
// still exists is the answer taken: a snack bar after a success, the editor's
// own wording of a failure (field messages, an error line) after a refusal.
// The step holds whether a save runs; the editor gives only what differs.
//
//   m_save = new DraftSave(this, [this] { redraw(); });
//   m_save->run({
//       .check = [this] { return m_anchor.has_value(); },
//       // Read before the editor turns busy: a failure here is reported and leaves it usable.
//       .begin = [this, pending] { pending->commands = m_scope.read(adminCommandsProvider); },
//       .write = [pending]() -> QCoro::Task<bool> {
//           pending->saved = co_await pending->commands->saveRotation(…);   // throws on a refusal
//           co_return true;
//       },
//       .saved = [this, pending] { sync(*pending->saved); return u"Schreibreihenfolge gespeichert."_s; },
//       .failed = [this](std::exception_ptr failure) { m_error = describeError(failure, texts); },
//   });
//
// Every step runs with the editor alive, except the write's own continuation:
// after its waits the write checks a QPointer of its own before it touches
// the editor (it may return anything then; nothing follows).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

class DraftSave final : public QObject {
public:
    struct Steps {
        // Before anything else: false stops the save (the editor shows why, or has nothing to send).
        std::function<bool()> check{};
        // Questions before anything goes out (a reason, a month): false when the user stopped or
        // the drafts no longer read after the wait (the question checks them again itself).
        std::function<QCoro::Task<bool>()> ask{};
        // Just before the editor turns busy: clears the last save's messages.
        std::function<void()> begin{};
        // The write: a refusal throws (failed words it); false when a part of it failed and the
        // editor has worded that itself.
        std::function<QCoro::Task<bool>()> write{};
        // After a success, the editor idle: takes over the answer; the text of the snack bar
        // shown once the editor is drawn again (none for an empty text).
        std::function<QString()> saved{};
        // After a refusal, the editor idle: words the failure.
        std::function<void(std::exception_ptr)> failed{};
    };

    // changed draws the editor's state again; it runs when the editor turns busy and when it
    // turns idle (after saved or failed).
    DraftSave(QWidget *editor, std::function<void()> changed);

    [[nodiscard]] bool isSaving() const { return m_saving; }
    // Starts a save, unless one is sending. A failure outside the write (a question that
    // throws) is reported as an error snack bar.
    void run(Steps steps);
    // Runs work now while nothing is sending, else once the save has answered and the editor
    // was drawn again (an edit that came while the answer was awaited would be replaced by it).
    void afterSave(std::function<void()> work);

private:
    static QCoro::Task<void> flow(QPointer<DraftSave> self, Steps steps);
    void finish();

    QWidget *m_editor;
    std::function<void()> m_changed;
    bool m_saving = false;
    QList<std::function<void()>> m_afterSave;
};
