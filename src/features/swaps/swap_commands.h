#pragma once

// The one write path of swap requests, and the German texts and dialog of
// their failures. Every write runs in the write frame (runWrite): it reloads
// the lists, plans, own shifts and change logs it may have changed; a
// refusal that shows the screen to be stale ("SWAP_STALE", "SICK_DAY",
// "INVALID_STATUS_TRANSITION", not a bare 404 or 409) reloads them too
// before the same failure reaches the caller. Screens answer through
// SwapActions (swap_actions.h).
//
//   const auto commands = scope.read(swapCommandsProvider);
//   try { co_await commands->accept(swap.id, comment); }
//   catch (...) { co_await showSwapError(QPointer<QWidget>(this), std::current_exception()); }

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

struct ErrorTexts;
struct SwapCreate;
struct SwapOptionsDto;
struct SwapOptionsRequest;
struct SwapPreviewDto;
struct SwapRequestDto;
class QWidget;

class SwapCommands final {
public:
    // The repository is read at every call, so a write goes to the active account's server.
    explicit SwapCommands(ProviderScope &scope) : m_scope(&scope) {}

    // Only read; their failures pass on as they are.
    [[nodiscard]] QCoro::Task<SwapOptionsDto> options(qint64 planId, SwapOptionsRequest request) const;
    [[nodiscard]] QCoro::Task<SwapPreviewDto> preview(qint64 planId, SwapCreate request) const;

    // Callers pass an empty comment as none.
    [[nodiscard]] QCoro::Task<SwapRequestDto> create(qint64 planId, SwapCreate request) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> accept(qint64 swapId, std::optional<QString> comment) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> decline(qint64 swapId, std::optional<QString> comment) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> cancel(qint64 swapId) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> approve(qint64 swapId, std::optional<QString> comment) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> reject(qint64 swapId, QString reason) const;

private:
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<SwapCommands>> swapCommandsProvider;

// The German texts of the failures of swap operations, for describeError.
extern const ErrorTexts swapErrorTexts;

// Shows the failure to the user of context: "SWAP_STALE" as the dialog "Plan
// hat sich geändert" (key "swap-stale-dialog"), completing when it is closed;
// the account-change refusal not at all (isAccountChanged); anything else as
// the red snack bar, completing at once. Shows nothing once context is gone. The dialog belongs to context's window, so a reload that
// replaces the asking card leaves it open.
QCoro::Task<void> showSwapError(QPointer<QWidget> context, std::exception_ptr error);
