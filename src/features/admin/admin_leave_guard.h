#pragma once

// The one record of administration editors with unsaved changes, and the one
// place that asks whether to discard them before a navigation leaves them.
// Owners are compared by address and never called; an editor removes itself
// when it goes (mark(this, false) in its destructor, or tieToLifetime).
//
//   guard->mark(this, m_dirty);
//   if (co_await guard->confirmLeave(this))            // every editor's changes
//       navigate();
//   if (co_await guard->confirmLeave(page, this))      // only this editor's

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <memory>

class QObject;
class QWidget;

class AdminLeaveGuard final : public std::enable_shared_from_this<AdminLeaveGuard> {
public:
    void mark(const void *owner, bool dirty);
    // Marks a QObject owner and removes the mark when the object is destroyed.
    void markObject(QObject *owner, bool dirty);
    [[nodiscard]] bool hasUnsavedChanges() const { return !m_owners.isEmpty(); }
    [[nodiscard]] bool isMarked(const void *owner) const { return m_owners.contains(owner); }

    // True when leaving may go ahead: at once when nothing that matters is
    // marked, else after "Verwerfen" (which removes the marks that mattered).
    // "Weiter bearbeiten" and a dismissed dialog keep every mark. Without an
    // owner every mark matters, with one only its own.
    [[nodiscard]] QCoro::Task<bool> confirmLeave(QWidget *context, const void *owner = nullptr);

private:
    QSet<const void *> m_owners;
};

// One guard for the whole run.
extern const Provider<std::shared_ptr<AdminLeaveGuard>> adminLeaveGuardProvider;
