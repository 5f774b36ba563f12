#pragma once

// Work that a widget starts but does not await, and the confirmation dialog
// as something to await.
//
//   runReported(this, [scope]() -> QCoro::Task<void> { co_await scope->controller(p).save(); });
//   if (co_await awaitConfirmDialog(page, u"Konto abmelden?"_s, message, u"Abmelden"_s, {.destructive = true}))
//       ...

#include "core/widgets/dialogs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

using ReportedWork = std::function<QCoro::Task<void>()>;

// Runs work to its end by itself: a failure is shown as an error snack bar
// while context still exists, never dropped. done runs after the work,
// failed or not, only while context exists.
void runReported(QWidget *context, ReportedWork work, std::function<void()> done = {});

// showConfirmDialog, awaited: true only for the confirm button. A dialog that
// goes away with its page answers false, so the waiting coroutine never hangs.
[[nodiscard]] QCoro::Task<bool> awaitConfirmDialog(QWidget *context, QString title, QString message,
                                                   QString confirmLabel, ConfirmDialogOptions options = {});
