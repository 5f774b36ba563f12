/*
 * Takes one save through its steps as a coroutine: check, question, busy, write, answer, idle,
 * then the work held back meanwhile. m_saving is set from just before the write until it has
 * answered, and run and afterSave both go by it. The editor may be destroyed during a wait, so
 * flow is static and tests its QPointer after each one.
 */
#include "core/widgets/draft_save.h"

#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <utility>

DraftSave::DraftSave(QWidget *editor, std::function<void()> changed)
    : QObject(editor), m_editor(editor), m_changed(std::move(changed))
{
}

void DraftSave::run(Steps steps)
{
    if (m_saving)
        return;
    runReported(m_editor, [self = QPointer<DraftSave>(this), steps = std::move(steps)] { return flow(self, steps); });
}

void DraftSave::afterSave(std::function<void()> work)
{
    if (m_saving)
        m_afterSave.append(std::move(work));
    else
        work();
}

// Both parameters are taken by value, so the coroutine keeps the steps alive across its waits.
QCoro::Task<void> DraftSave::flow(QPointer<DraftSave> self, Steps steps)
{
    if (!self || self->m_saving || (steps.check && !steps.check()))
        co_return;
    if (steps.ask) {
        QCoro::Task<bool> asking = steps.ask();
        const bool go = co_await std::move(asking);
        // A save that started while the question was open goes on alone.
        if (!self || !go || self->m_saving)
            co_return;
    }
    if (steps.begin)
        steps.begin();
    self->m_saving = true;
    self->m_changed();

    bool whole = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> work = steps.write();
        whole = co_await std::move(work);
    } catch (...) {
        // Held until the busy state is cleared, which has to happen whether the write answered or
        // threw.
        failure = std::current_exception();
    }
    if (!self)
        co_return;  // the editor went: nothing is taken over or shown
    self->m_saving = false;

    // The editor is drawn idle again even when taking the answer fails.
    QString text;
    std::exception_ptr unshown;
    try {
        if (failure && steps.failed)
            steps.failed(failure);
        else if (failure)
            unshown = failure;  // reported by runReported, once the editor is idle
        else if (whole && steps.saved)
            text = steps.saved();
    } catch (...) {
        unshown = std::current_exception();
    }
    if (!self)
        co_return;
    self->m_changed();
    if (!self)
        co_return;
    if (!text.isEmpty())
        showInfoSnackBar(self->m_editor, text);
    // Comes before the rethrow, so work held back still runs after a failed save.
    self->finish();
    if (unshown)
        std::rethrow_exception(unshown);
}

void DraftSave::finish()
{
    const QPointer<DraftSave> self(this);
    // The list is emptied before the first call, so work added by one of these calls goes into a
    // fresh list and not the one being walked.
    for (const std::function<void()> &waiting : std::exchange(m_afterSave, {})) {
        if (!self)
            return;
        waiting();
    }
}
