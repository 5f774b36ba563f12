#pragma once

// Work that a widget starts but does not await, and the confirmation dialog
// as something to await.
//
//   runReported(this, [scope]() -> QCoro::Task<void> { co_await scope->controller(p).save(); });
//   runReported(this, runSave());   // a coroutine of its own, started here
//   if (co_await awaitConfirmDialog(page, u"Konto abmelden?"_s, message, u"Abmelden"_s, {.destructive = true}))
//       ...

#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/dialogs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class ModalOverlay;
class QDialog;
class QWidget;

using ReportedWork = std::function<QCoro::Task<void>()>;

// Runs work to its end by itself: a failure is shown as an error snack bar
// while context still exists, never dropped. done runs after the work,
// failed or not, only while context exists.
void runReported(QWidget *context, ReportedWork work, std::function<void()> done = {});

// The same for a task started already (a coroutine called for its work):
//   runReported(this, runSave());
// Its result, if any, is not needed.
template<typename T>
void runReported(QWidget *context, QCoro::Task<T> started, std::function<void()> done = {})
{
    auto held = std::make_shared<QCoro::Task<T>>(std::move(started));
    runReported(context, [held]() -> QCoro::Task<void> { (void)co_await std::move(*held); }, std::move(done));
}

// showConfirmDialog, awaited: true only for the confirm button. A dialog that
// goes away with its page answers false, so the waiting coroutine never hangs.
[[nodiscard]] QCoro::Task<bool> awaitConfirmDialog(QWidget *context, QString title, QString message,
                                                   QString confirmLabel, ConfirmDialogOptions options = {});

// showDiscardQuestion, awaited: true only for "Verwerfen".
[[nodiscard]] QCoro::Task<bool> awaitDiscardQuestion(QWidget *context);

// showCommentDialog, awaited: the trimmed comment, or none when cancelled or
// when the dialog went away with its page.
[[nodiscard]] QCoro::Task<std::optional<QString>> awaitCommentDialog(QWidget *context, QString title, QString message,
                                                                     QString confirmLabel, QString commentLabel,
                                                                     CommentDialogOptions options = {});

// showAdaptiveSheet, awaited: the value the panel closed with, empty when it
// was dismissed or went away with its screen.
[[nodiscard]] QCoro::Task<std::any> awaitAdaptiveSheet(QWidget *screen, SheetBuilder builder,
                                                       AdaptiveSheetOptions options = {});

// An opened overlay of one's own, awaited: the value it finished with, empty
// when it was dismissed or went away with its page.
[[nodiscard]] QCoro::Task<std::any> awaitModalOverlay(ModalOverlay *overlay);

// An opened QDialog, awaited: its result code; Rejected when it went away
// without finishing (its window was closed), so the waiting coroutine never hangs.
[[nodiscard]] QCoro::Task<int> awaitDialog(QDialog *dialog);
