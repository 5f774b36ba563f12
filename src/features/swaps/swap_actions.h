#pragma once

// The answers to a swap request a user gives from a screen: the target
// accepts or declines, the requester withdraws, the station lead approves or
// rejects. Made for one press; each asks its dialog, calls busy(true) right
// before the server call (never after a cancel) and busy(false) right after
// it, before anything is shown, runs SwapCommands and reports the outcome: a
// snack bar, or showSwapError's dialog, awaited until it is closed. They
// answer true when the change was made and never throw. Once the calling
// widget or the scope is gone they stop and show nothing.
//
//   const SwapActions actions(this, scope);
//   if (co_await actions.approve(swap, SwapActions::busyMark(run)))   // a list card's tracker mark
//       ...

#include "core/widgets/card_action_tracker.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProviderScope;
class QWidget;
struct SwapRequestDto;

class SwapActions final {
public:
    using Busy = std::function<void(bool busy)>;

    SwapActions(QWidget *context, ProviderScope &scope);

    // The busy value of a list card's running mark, set for the call only.
    [[nodiscard]] static Busy busyMark(std::shared_ptr<CardActionTracker::Run> run);

    // The target's answer, with an optional message.
    [[nodiscard]] QCoro::Task<bool> accept(SwapRequestDto swap, Busy busy = {}) const;
    [[nodiscard]] QCoro::Task<bool> decline(SwapRequestDto swap, Busy busy = {}) const;
    // The requester takes the request back, after a confirmation.
    [[nodiscard]] QCoro::Task<bool> withdraw(SwapRequestDto swap, Busy busy = {}) const;
    // The lead's decision: approval with an optional comment, rejection with a reason.
    [[nodiscard]] QCoro::Task<bool> approve(SwapRequestDto swap, Busy busy = {}) const;
    [[nodiscard]] QCoro::Task<bool> reject(SwapRequestDto swap, Busy busy = {}) const;

private:
    enum class Answer { Accept, Decline, Withdraw, Approve, Reject };

    static QCoro::Task<bool> run(SwapActions self, Answer answer, SwapRequestDto swap, Busy busy);

    [[nodiscard]] bool alive() const;

    QPointer<QWidget> m_context;
    QPointer<ProviderScope> m_scope;
};

// The lead's approval: the comment (trimmed, possibly empty), none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QString>> askSwapApproval(QWidget *context, SwapRequestDto swap);
// The lead's rejection: the reason (trimmed, never empty), none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QString>> askSwapRejection(QWidget *context);
