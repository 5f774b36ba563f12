/*
 * Carries one status change of a month plan from the button press to the server's reply, and
 * builds the row of controls that starts it. A press asks for an optional comment and sends the
 * change through the plan controller; if the reply wants violations acknowledged, a second dialog
 * asks for a reason and the change is sent again. The row replaces its content whole when the
 * session, a display switch or the plan changes. The coroutines hold screen and scope as QPointer
 * and test them after a dialog, because either may be destroyed while the user decides.
 */
#include "features/plan/plan_status_flow.h"

#include "core/api/api_exception.h"
#include "core/models/common_enums.h"
#include "core/models/validation_models.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flow_layout.h"
#include "features/plan/widgets/editor_frame.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/plan_findings.h"
#include "features/plan/widgets/plan_header.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QPushButton>

#include <exception>
#include <utility>

namespace {

constexpr int kActionRowGap = 8;

// Decides whether a message may still be shown: a destroyed screen reads as null here, a hidden
// one fails the visibility test.
[[nodiscard]] bool shown(const QPointer<QWidget> &screen)
{
    return screen && screen->isVisible();
}

// The error's own count when it carries one, else the held plan's, else 0.
[[nodiscard]] qint64 violationCount(ProviderScope &scope, const PlanKey &key, const ApiException &error)
{
    if (error.summary())
        return error.summary()->violations;
    // Two tests are needed: the async value may hold nothing, and the plan pointer it holds may
    // itself be null.
    const AsyncValue<MonthPlanPtr> held = scope.read(planControllerProvider(key));
    if (held.hasValue() && held.value())
        return held.value()->validation().summary().violations;
    return 0;
}

// Second round of a change the server held back. The arguments are taken by value, since the
// coroutine needs its own copies while the dialog and the request are pending.
QCoro::Task<void> acknowledgeAndRelease(QPointer<QWidget> screen, QPointer<ProviderScope> scope, PlanKey key,
                                        PlanStatus target, qint64 violations)
{
    const std::optional<QString> reason = co_await awaitCommentDialog(
        screen, violationAckTitle(violations),
        QStringLiteral("Die Freigabe ist trotz Verstößen möglich. Sie wird mit deiner Begründung, Datum und Namen "
                       "protokolliert."),
        QStringLiteral("Trotzdem freigeben"), QStringLiteral("Begründung (Pflicht)"),
        {.destructive = true, .requireComment = true});
    // The dialog refuses a blank reason; a blank one here means no answer.
    if (!reason || reason->trimmed().isEmpty() || !screen || !scope)
        co_return;
    try {
        // The last argument marks this attempt as acknowledged; the first attempt in
        // runStatusTransition goes without it. The blank test above trims, but the reason is sent
        // as typed.
        MonthPlanPtr plan = co_await scope->controller(planControllerProvider(key)).changeStatus(target, *reason, true);
        Q_UNUSED(plan);
        if (shown(screen))
            showInfoSnackBar(screen, QStringLiteral("Plan freigegeben – Bestätigung wurde protokolliert."));
    } catch (...) {
        // current_exception yields the error only inside the handler, so the message has to be
        // shown here.
        if (shown(screen))
            showErrorSnackBar(screen, std::current_exception());
    }
}

} // namespace

QCoro::Task<void> runStatusTransition(QPointer<QWidget> screen, ProviderScope &scopeRef, PlanKey key,
                                      StatusTransition transition)
{
    // The reference may dangle once the coroutine has been suspended. A QCoro task starts running
    // at the call, so the guard is taken while the caller's scope is still alive.
    QPointer<ProviderScope> scope(&scopeRef);
    const std::optional<QString> comment = co_await awaitCommentDialog(
        screen, transition.label + u'?', transition.description, transition.label,
        QStringLiteral("Kommentar (optional)"), {.destructive = false, .requireComment = false});
    // No value means the dialog was cancelled and ends the move. An empty comment is an answer and
    // goes on.
    if (!comment || !screen || !scope)
        co_return;
    const QString trimmed = comment->trimmed();
    // Blank text is sent as no comment at all: "  " becomes nullopt, " ok " becomes "ok".
    const std::optional<QString> sent = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);

    // Carries the count out of the handler, because C++ does not allow co_await inside a catch
    // block. Success and the other failures return, so it is set whenever the last line is
    // reached.
    std::optional<qint64> acknowledgeFor;
    try {
        MonthPlanPtr plan = co_await scope->controller(planControllerProvider(key)).changeStatus(transition.status, sent);
        Q_UNUSED(plan);
        if (shown(screen))
            showInfoSnackBar(screen, QStringLiteral("Status geändert: ") + enumLabel(transition.status) + u'.');
        co_return;
    } catch (const ApiException &error) {
        // Must come before violationCount, which is given the scope by reference.
        if (!screen || !scope)
            co_return;
        if (!error.requiresViolationAck()) {
            if (shown(screen))
                showErrorSnackBar(screen, std::current_exception());
            co_return;
        }
        acknowledgeFor = violationCount(*scope, key, error);
    } catch (...) {
        if (shown(screen))
            showErrorSnackBar(screen, std::current_exception());
        co_return;
    }
    // Outside the handler: the second dialog waits for the user.
    co_await acknowledgeAndRelease(screen, scope, key, transition.status, *acknowledgeFor);
}

// --- PlanActionRow -------------------------------------------------------------

PlanActionRow::PlanActionRow(ProviderScope &scope, PlanKey key, MonthPlanPtr plan,
                             std::function<void(std::optional<Severity>)> openFindings, std::function<void()> openHistory,
                             QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_key(key), m_openFindings(std::move(openFindings)),
      m_openHistory(std::move(openHistory)), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("plan-action-row"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kActionRowGap);
    // The new value is ignored: rebuild reads the session and both switches again, so one handler
    // serves the three providers.
    const auto later = [this](const auto &) { rebuild(); };
    watchProvider(this, scope, sessionProvider, later, false);
    watchProvider(this, scope, planShowsStaffingProvider, later, false);
    watchProvider(this, scope, planShowsHistoryProvider, later, false);
    rebuild();
}

// Plans are compared by pointer, not by content, so a changed plan must arrive as a new object.
// Null is accepted and leaves a row without chips and status buttons.
void PlanActionRow::setPlan(MonthPlanPtr plan)
{
    if (plan == m_plan)
        return;
    m_plan = std::move(plan);
    rebuild();
}

void PlanActionRow::rebuild()
{
    if (!m_scope)
        return;
    ProviderScope &scope = *m_scope;
    auto *row = static_cast<QHBoxLayout *>(layout());
    // A press may still be running in a button of the old content.
    retireContent(m_content);
    m_content = new QWidget(this);
    auto *content = new QHBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(kActionRowGap);
    row->addWidget(m_content);

    const std::optional<Session> session = scope.read(sessionProvider);
    // Without a session this is false, which also guards the later use of session-> in the loop
    // over the moves.
    const bool admin = session && session->canAdministerStation();
    const bool staffingShown = scope.read(planShowsStaffingProvider);

    auto *marks = new QWidget(m_content);
    marks->setObjectName(QStringLiteral("plan-action-marks"));
    auto *flow = new FlowLayout(kActionRowGap, kActionRowGap, marks);
    flow->setContentsMargins(0, 0, 0, 0);
    if (m_plan) {
        // The chips get their own copy of the callback and so do not reach back into this row.
        auto onTap = [open = m_openFindings](std::optional<Severity> severity) {
            if (open)
                open(severity);
        };
        const ValidationSummaryDto summary = visibleSummary(m_plan->validation(), staffingShown);
        if (ValidationChips::hasAny(summary))
            flow->addWidget(new ValidationChips(summary, onTap, false, marks));
        if (admin && staffingShown) {
            if (const std::optional<StaffingBadge> badge = StaffingBadge::of(*m_plan))
                flow->addWidget(new StaffingBadgeView(*badge, marks));
        }
    }
    // The marks take all spare width and push the buttons to the right. They are added even when
    // empty, so the buttons keep their place without a plan.
    content->addWidget(marks, 1, Qt::AlignVCenter);

    if (scope.read(planShowsHistoryProvider)) {
        auto *history = new QPushButton(QStringLiteral("Verlauf"), m_content);
        history->setObjectName(QStringLiteral("open-history"));
        connect(history, &QPushButton::clicked, this, [this] {
            if (m_openHistory)
                m_openHistory();
        });
        content->addWidget(history, 0, Qt::AlignVCenter);
    }

    if (m_plan && admin) {
        for (const StatusTransition &move : availableTransitions(m_plan->status(), session->isOrgAdmin())) {
            auto *button = new QPushButton(move.label, m_content);
            button->setObjectName(QStringLiteral("status-") + wireValue(move.status));
            if (move.primary)
                setThemeVariant(button, ThemeVariant::FilledButton);
            // The move is copied, because the loop variable refers to a list that ends with the
            // loop. This row is passed as the screen, so the flow stops after its dialog if the
            // row is destroyed.
            connect(button, &QPushButton::clicked, this, [this, move] {
                if (m_scope) {
                    runReported(this, runStatusTransition(QPointer<QWidget>(this), *m_scope, m_key, move));
                }
            });
            content->addWidget(button, 0, Qt::AlignVCenter);
        }
    }

    // Added last to stand at the right end, and present whatever the session or plan.
    auto *menu = new PlanMenuButton(scope, false, m_content);
    menu->setPlan(m_key, m_plan);
    content->addWidget(menu, 0, Qt::AlignVCenter);
}
