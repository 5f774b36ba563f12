/*
 * Turns a link into a pending shortcut and later runs it. The link is matched against one segment
 * table, the controller keeps the kind with the time it was set, and the runner opens the matching
 * form through functions read from the targets provider. Vacation, time off and swap run inside a
 * helper that holds the month plan loaded while the form is open; the sick report needs no plan.
 * Widget and scope can vanish during a wait, so they are watched through guarded pointers.
 */
#include "features/quick_actions/quick_action.h"

#include "core/auth/accounts_controller.h"
#include "core/settings/program_clock.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/snack_bar.h"

#include <QPointer>

#include <array>

namespace {

// Read in both directions, kind to text and text to kind. A kind without a row here would get an
// empty segment and its link would not be recognised.
constexpr std::array<std::pair<QuickAction, const char *>, 4> kQuickActionSegments = {{
    {QuickAction::Sick, "sick"},
    {QuickAction::Vacation, "vacation"},
    {QuickAction::TimeOff, "time-off"},
    {QuickAction::Swap, "swap"},
}};

// The pointer turns null when the widget is destroyed. A hidden widget counts as gone too, so
// nothing opens over a screen the user has left.
bool stillShown(const QPointer<QWidget> &context)
{
    return context && context->isVisible();
}

// Keeps the plan loaded while the step runs; the handle is dropped in every case.
QCoro::Task<void> withPlanLoaded(QPointer<QWidget> context, ProviderScope &scope, QuickActionTargets targets,
                                 QuickActionPlanKey key, std::function<QCoro::Task<void>()> step)
{
    // Stays null when no holdPlan is set; the step then runs without a held plan.
    std::shared_ptr<void> hold;
    if (targets.holdPlan) {
        try {
            hold = co_await targets.holdPlan(scope, key);
        } catch (...) {
            // A failed load is reported here and goes no further, whereas a failure of the step
            // itself is rethrown to the caller.
            if (stillShown(context))
                showErrorSnackBar(context, std::current_exception());
            co_return;
        }
    }
    if (!stillShown(context))
        co_return;
    // Parking the exception lets success and failure pass through the same reset below, so the
    // plan is released before the caller learns of the error.
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    hold.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace


QString quickActionSegment(QuickAction action)
{
    for (const auto &[kind, segment] : kQuickActionSegments) {
        if (kind == action)
            return QString::fromLatin1(segment);
    }
    return {};
}

std::optional<QuickAction> quickActionFromUri(const QUrl &link)
{
    if (link.host() != QStringLiteral("action"))
        return std::nullopt;
    // Empty parts are skipped, so "/sick" and "/sick/" both give one segment, while "/sick/x"
    // gives two and is refused.
    const QStringList segments = link.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != 1)
        return std::nullopt;
    for (const auto &[kind, segment] : kQuickActionSegments) {
        if (segments.constFirst() == QLatin1String(segment))
            return kind;
    }
    return std::nullopt;
}

std::optional<QuickAction> PendingQuickAction::build(Ref &ref)
{
    m_scope = &ref.scope();
    m_setAt.reset();
    m_accountId = ref.scope().read(activeAccountIdProvider);
    // The id is remembered on every change, but the action is cleared only when an account was
    // known before: none to A keeps it, A to B and A to none clear it.
    m_accounts = ref.scope().listen(activeAccountIdProvider, [this](const std::optional<QString> &id) {
        const bool switchedAway = m_accountId.has_value() && id != m_accountId;
        m_accountId = id;
        if (switchedAway)
            set(std::nullopt);
    });
    return std::nullopt;
}

void PendingQuickAction::set(std::optional<QuickAction> action)
{
    // The stamp is written before the state, so whoever reacts to the new state already finds the
    // matching time. Clearing removes the stamp as well, and without a scope there is no clock to
    // take one from.
    m_setAt = action && m_scope ? std::optional<QDateTime>(programNow(*m_scope)) : std::nullopt;
    setState(action);
}

std::optional<QuickAction> PendingQuickAction::take()
{
    // Both values are copied first because the set() below wipes them. The action is used up even
    // when it turns out to be too old.
    const std::optional<QuickAction> action = state();
    const std::optional<QDateTime> setAt = m_setAt;
    set(std::nullopt);
    if (!action || !setAt || !m_scope)
        return std::nullopt;
    // Counted in whole seconds: an age of 900 still passes, 901 does not.
    const qint64 age = setAt->secsTo(programNow(*m_scope));
    if (age > kMaxAge.count())
        return std::nullopt;
    return action;
}

std::optional<qint64> quickActionStation(const QuickActionSessionView &session)
{
    // A selected station without a role does not end the search; the available ones are tried
    // next, in list order.
    if (session.selected && session.selected->hasRole)
        return session.selected->id;
    for (const QuickActionStationChoice &choice : session.available) {
        if (choice.hasRole)
            return choice.id;
    }
    return std::nullopt;
}

QDate quickActionLastDay(const QDate &today)
{
    // QDate accepts impossible dates and reports them as invalid: 29 February 2024 gives 29
    // February 2025, which fails isValid(), so the result is 1 March 2025.
    const QDate sameDay(today.year() + 1, today.month(), today.day());
    // 29 February has no twin in the next year: the day after 28 February.
    return sameDay.isValid() ? sameDay : QDate(today.year() + 1, 3, 1);
}

QCoro::Task<std::optional<QDate>> pickQuickActionDay(QWidget *context, QDate today, bool vacation)
{
    return pickDate(context, {.helpText = vacation ? QStringLiteral("Urlaub für welchen Tag?")
                                                   : QStringLiteral("NG für welchen Tag?"),
                              .first = today,
                              .last = quickActionLastDay(today),
                              .initial = today.addDays(1),
                              .confirmText = QStringLiteral("Weiter"),
                              .fieldLabel = QStringLiteral("Tag"),
                              .name = QStringLiteral("quick-action-day")});
}

QCoro::Task<void> runQuickAction(QWidget *context, ProviderScope &scope, QuickAction action)
{
    // Plain references cannot show that their object died during a wait; these pointers can, and
    // they are checked after the waits.
    QPointer<QWidget> guard(context);
    QPointer<ProviderScope> scopeGuard(&scope);
    // A copy held in this frame, so the functions stay alive while one of them is being awaited.
    const QuickActionTargets targets = scope.read(quickActionTargetsProvider);
    const std::optional<QuickActionSessionView> session = targets.session ? targets.session(scope) : std::nullopt;
    // Being signed out and having no role at any station both leave this empty and end in the same
    // message.
    const std::optional<qint64> stationId = session ? quickActionStation(*session) : std::nullopt;
    if (!session || !stationId) {
        showErrorMessage(context, QStringLiteral("Dafür musst du einer Station angehören."));
        co_return;
    }
    const QDate today = programNow(scope).date();
    const qint64 userId = session->userId;
    switch (action) {
    case QuickAction::Sick:
        if (targets.openSickReport)
            co_await targets.openSickReport(context, scope);
        co_return;
    case QuickAction::Vacation:
    case QuickAction::TimeOff: {
        const bool vacation = action == QuickAction::Vacation;
        // One co_await per statement: GCC 12 runs the wrong arm of a conditional holding one.
        std::optional<QDate> day;
        if (targets.pickDay)
            day = co_await targets.pickDay(context, today, vacation);
        else
            day = co_await pickQuickActionDay(context, today, vacation);
        if (!day || !stillShown(guard) || !scopeGuard)
            co_return;
        // The plan month follows the chosen day, not today: on 30 January a pick of 2 February
        // loads the February plan.
        const QuickActionPlanKey key{*stationId, YearMonth::fromDate(*day)};
        const auto open = vacation ? targets.openVacationRequest : targets.openTimeOffRequest;
        if (!open)
            co_return;
        const QDate chosen = *day;
        // A named std::function: no closure type may live in this frame across the wait.
        std::function<QCoro::Task<void>()> step = [open, guard, scopeGuard, key, userId, chosen]() -> QCoro::Task<void> {
            if (scopeGuard)
                co_await open(guard, *scopeGuard, key, userId, chosen);
        };
        co_await withPlanLoaded(guard, *scopeGuard, targets, key, std::move(step));
        co_return;
    }
    case QuickAction::Swap: {
        const YearMonth todayMonth = YearMonth::fromDate(today);
        const YearMonth shown = targets.myShiftsMonth ? targets.myShiftsMonth(scope) : todayMonth;
        // The later of the two months wins, so a past plan is never opened: with May as the
        // current month, a shown March gives May and a shown July stays July.
        const QuickActionPlanKey key{*stationId, shown > todayMonth ? shown : todayMonth};
        if (!targets.openSwapWizard)
            co_return;
        const auto open = targets.openSwapWizard;
        std::function<QCoro::Task<void>()> step = [open, guard, scopeGuard, key]() -> QCoro::Task<void> {
            if (scopeGuard)
                co_await open(guard, *scopeGuard, key);
        };
        co_await withPlanLoaded(guard, scope, targets, key, std::move(step));
        co_return;
    }
    }
}

const ControllerProvider<PendingQuickAction> pendingQuickActionProvider(QStringLiteral("pendingQuickAction"));

// The default has every function empty, so without a filled set runQuickAction finds no session
// and ends with the station message.
const Provider<QuickActionTargets> quickActionTargetsProvider(QStringLiteral("quickActionTargets"),
                                                              [](Ref &) { return QuickActionTargets{}; });
