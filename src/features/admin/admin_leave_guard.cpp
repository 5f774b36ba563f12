/*
 * Holds a set of owner addresses with unsaved changes and asks before they are left. Editors mark
 * and unmark themselves, and confirmLeave passes at once when no relevant mark is set, else waits
 * for the answer and drops those marks on a yes.
 */
#include "features/admin/admin_leave_guard.h"

#include "core/widgets/widget_tasks.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

void AdminLeaveGuard::mark(const void *owner, bool dirty)
{
    if (!owner)
        return;
    if (dirty)
        m_owners.insert(owner);
    else
        m_owners.remove(owner);
}

void AdminLeaveGuard::markObject(QObject *owner, bool dirty)
{
    if (!owner)
        return;
    // Only the step from unmarked to marked connects, so repeated dirty calls add no further
    // connections.
    const bool wasMarked = isMarked(owner);
    mark(owner, dirty);
    if (dirty && !wasMarked) {
        // Only the address is kept; the guard lives for the run, the owner not.
        const void *key = owner;
        // Held weakly, so the connection does not keep the guard alive.
        QObject::connect(owner, &QObject::destroyed, [guard = weak_from_this(), key] {
            if (const auto self = guard.lock())
                self->m_owners.remove(key);
        });
    }
}

QCoro::Task<bool> AdminLeaveGuard::confirmLeave(QWidget *context, const void *owner)
{
    if (owner ? !isMarked(owner) : !hasUnsavedChanges())
        co_return true;
    // Held over the wait: the scope may end while the dialog is open.
    const std::shared_ptr<AdminLeaveGuard> self = shared_from_this();
    const bool discard = co_await awaitDiscardQuestion(context);
    if (!discard)
        co_return false;
    if (owner)
        self->m_owners.remove(owner);
    else
        self->m_owners.clear();
    co_return true;
}

const Provider<std::shared_ptr<AdminLeaveGuard>> adminLeaveGuardProvider(
    QStringLiteral("adminLeaveGuard"), [](Ref &) { return std::make_shared<AdminLeaveGuard>(); });
