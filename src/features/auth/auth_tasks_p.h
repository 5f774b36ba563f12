#pragma once
// Starting controller work from a widget without awaiting it: a failure is
// shown as an error snack bar while the widget still exists, never dropped.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

using AuthWork = std::function<QCoro::Task<void>()>;

// done runs after the work, failed or not, only while context exists.
void runReported(QWidget *context, AuthWork work, std::function<void()> done = {});

// The shared confirmation dialog in its destructive look, awaited: true only
// for the confirm button. A dialog that goes away with its page answers false,
// so the waiting coroutine never hangs.
[[nodiscard]] QCoro::Task<bool> confirmDestructive(QWidget *context, QString title, QString message, QString confirmLabel);
