#include "features/swaps/swap_actions.h"

#include "core/models/swap_models.h"
#include "core/state/provider.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/swaps/swap_commands.h"

#include <QWidget>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

bool swapMakesViolation(const SwapRequestDto &swap)
{
    return std::any_of(swap.previewFindings.cbegin(), swap.previewFindings.cend(),
                       [](const Finding &finding) { return finding.severity == Severity::Violation; });
}

std::optional<QString> swapNoneWhenEmpty(const std::optional<QString> &comment)
{
    if (!comment || comment->trimmed().isEmpty())
        return std::nullopt;
    return comment->trimmed();
}

} // namespace

QCoro::Task<std::optional<QString>> askSwapApproval(QWidget *context, SwapRequestDto swap)
{
    const QString message = swapMakesViolation(swap)
        ? u"Der Tausch erzeugt neue Verstöße. Freigeben ist trotzdem möglich – die Markierung bleibt im Plan sichtbar."_s
        : u"Der Tausch wird in den Dienstplan übernommen und ist damit bestätigt (R49)."_s;
    co_return co_await awaitCommentDialog(context, u"Tausch freigeben?"_s, message, u"Freigeben"_s,
                                          u"Kommentar (optional)"_s, {.destructive = false, .requireComment = false});
}

QCoro::Task<std::optional<QString>> askSwapRejection(QWidget *context)
{
    std::optional<QString> reason =
        co_await awaitCommentDialog(context, u"Tausch ablehnen?"_s, u"Beide werden benachrichtigt. Bitte kurz begründen."_s,
                                    u"Ablehnen"_s, u"Begründung"_s, {.destructive = true, .requireComment = true});
    if (reason && reason->trimmed().isEmpty())
        co_return std::nullopt;
    co_return reason;
}

SwapActions::SwapActions(QWidget *context, ProviderScope &scope) : m_context(context), m_scope(&scope) {}

SwapActions::Busy SwapActions::busyMark(std::shared_ptr<CardActionTracker::Run> run)
{
    return [run = std::move(run)](bool busy) {
        if (busy)
            run->setBusy();
        else
            run->clearBusy();
    };
}

bool SwapActions::alive() const
{
    return m_context && m_scope;
}

QCoro::Task<bool> SwapActions::accept(SwapRequestDto swap, Busy busy) const
{
    return run(*this, Answer::Accept, std::move(swap), std::move(busy));
}

QCoro::Task<bool> SwapActions::decline(SwapRequestDto swap, Busy busy) const
{
    return run(*this, Answer::Decline, std::move(swap), std::move(busy));
}

QCoro::Task<bool> SwapActions::withdraw(SwapRequestDto swap, Busy busy) const
{
    return run(*this, Answer::Withdraw, std::move(swap), std::move(busy));
}

QCoro::Task<bool> SwapActions::approve(SwapRequestDto swap, Busy busy) const
{
    return run(*this, Answer::Approve, std::move(swap), std::move(busy));
}

QCoro::Task<bool> SwapActions::reject(SwapRequestDto swap, Busy busy) const
{
    return run(*this, Answer::Reject, std::move(swap), std::move(busy));
}

QCoro::Task<bool> SwapActions::run(SwapActions self, Answer answer, SwapRequestDto swap, Busy busy)
{
    if (!self.alive())
        co_return false;
    std::optional<QString> comment;
    switch (answer) {
    case Answer::Accept: {
        // Named first: GCC 12 gives a conditional's value in an awaited call back twice.
        const QString what = swap.requiresApproval
            ? u"Nach deiner Zustimmung ist der Tausch in Prüfung, bis die Stationsleitung ihn freigibt."_s
            : u"Der Tausch wird sofort in den Dienstplan übernommen."_s;
        comment = co_await awaitCommentDialog(self.m_context, u"Tausch annehmen?"_s, what, u"Annehmen"_s,
                                              u"Nachricht (optional)"_s, {.destructive = false, .requireComment = false});
        break;
    }
    case Answer::Decline:
        comment = co_await awaitCommentDialog(self.m_context, u"Tausch ablehnen?"_s,
                                              swap.requester.displayName + u" wird benachrichtigt."_s, u"Ablehnen"_s,
                                              u"Begründung (optional)"_s, {.destructive = true, .requireComment = false});
        break;
    case Answer::Withdraw:
        if (co_await awaitConfirmDialog(self.m_context, u"Anfrage zurückziehen?"_s,
                                        swap.target.displayName + u" wird benachrichtigt. Die Dienste bleiben unverändert."_s,
                                        u"Zurückziehen"_s, {.destructive = true}))
            comment = QString();
        break;
    case Answer::Approve:
        comment = co_await askSwapApproval(self.m_context, swap);
        break;
    case Answer::Reject:
        comment = co_await askSwapRejection(self.m_context);
        break;
    }
    if (!comment || !self.alive())
        co_return false;

    if (busy)
        busy(true);
    QString success;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SwapCommands> commands = self.m_scope->read(swapCommandsProvider);
        switch (answer) {
        case Answer::Accept: {
            const SwapRequestDto answered = co_await commands->accept(swap.id, swapNoneWhenEmpty(comment));
            success = answered.status == SwapStatus::AwaitingApproval
                ? u"Angenommen – in Prüfung: ohne Bestätigung der Stationsleitung wird der Tausch nicht übernommen."_s
                : u"Tausch bestätigt – der Dienstplan ist aktualisiert."_s;
            break;
        }
        case Answer::Decline:
            (void)co_await commands->decline(swap.id, swapNoneWhenEmpty(comment));
            success = u"Anfrage abgelehnt."_s;
            break;
        case Answer::Withdraw:
            (void)co_await commands->cancel(swap.id);
            success = u"Anfrage zurückgezogen."_s;
            break;
        case Answer::Approve:
            (void)co_await commands->approve(swap.id, swapNoneWhenEmpty(comment));
            success = u"Tausch bestätigt und im Plan eingetragen."_s;
            break;
        case Answer::Reject:
            (void)co_await commands->reject(swap.id, *comment);
            success = u"Tausch abgelehnt."_s;
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Before anything is shown: the stale dialog waits until it is closed.
    if (busy)
        busy(false);
    if (!self.m_context)
        co_return !failure;
    if (failure) {
        co_await showSwapError(self.m_context, failure);
        co_return false;
    }
    showInfoSnackBar(self.m_context, success);
    co_return true;
}
