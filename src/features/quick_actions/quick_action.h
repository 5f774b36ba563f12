#pragma once

// One-step shortcuts into four everyday requests, started by a link
// "velmoranthix://action/<segment>". The link is parked as the pending
// quick action and carried out by the my-shifts screen once a user is
// signed in. The desktop build has no source of such links, so nothing
// sets one there; the flow is complete for when a source exists.
//
//   if (const auto action = quickActionFromUri(link))
//       scope.controller(pendingQuickActionProvider).set(*action);
//   ...
//   if (const auto action = scope.controller(pendingQuickActionProvider).take())
//       co_await runQuickAction(this, scope, *action);

#include "core/models/calendar_types.h"
#include "core/state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

enum class QuickAction { Sick, Vacation, TimeOff, Swap };

// The text by which a link names the kind: "sick", "vacation", "time-off", "swap".
[[nodiscard]] QString quickActionSegment(QuickAction action);
// Host "action" and exactly one non-empty path segment naming a kind; otherwise none.
[[nodiscard]] std::optional<QuickAction> quickActionFromUri(const QUrl &link);

// The pending kind; set() stamps it with the clock, take() empties it and
// gives it only while it is at most 15 minutes old. Switching from one
// account to another (or to none) clears it; the first sign-in does not.
class PendingQuickAction final : public Controller<std::optional<QuickAction>> {
public:
    static constexpr std::chrono::seconds kMaxAge{900};

    std::optional<QuickAction> build(Ref &ref) override;
    void set(std::optional<QuickAction> action);
    [[nodiscard]] std::optional<QuickAction> take();

private:
    ProviderScope *m_scope = nullptr;
    std::optional<QDateTime> m_setAt;
    std::optional<QString> m_accountId;
    ProviderSubscription m_accounts;
};

extern const ControllerProvider<PendingQuickAction> pendingQuickActionProvider;

// What the runner needs of the session and the feature screens that open the
// forms. Later subsystems fill it in; a missing step ends the run quietly.
struct QuickActionStationChoice {
    qint64 id = 0;
    bool hasRole = false;
};

struct QuickActionSessionView {
    qint64 userId = 0;
    std::optional<QuickActionStationChoice> selected;
    QList<QuickActionStationChoice> available;
};

// The selected station when the user has a role there, else the first available one with a role.
[[nodiscard]] std::optional<qint64> quickActionStation(const QuickActionSessionView &session);

struct QuickActionPlanKey {
    qint64 stationId = 0;
    YearMonth month{2000, 1};
    friend bool operator==(const QuickActionPlanKey &, const QuickActionPlanKey &) = default;
};

struct QuickActionTargets {
    std::function<std::optional<QuickActionSessionView>(ProviderScope &)> session;
    std::function<YearMonth(ProviderScope &)> myShiftsMonth;
    // Loads the plan and keeps it loaded while the returned handle lives; throws when loading fails.
    std::function<QCoro::Task<std::shared_ptr<void>>(ProviderScope &, QuickActionPlanKey)> holdPlan;
    std::function<QCoro::Task<void>(QWidget *, ProviderScope &)> openSickReport;
    std::function<QCoro::Task<void>(QWidget *, ProviderScope &, QuickActionPlanKey, qint64 userId, QDate day)>
        openVacationRequest;
    std::function<QCoro::Task<void>(QWidget *, ProviderScope &, QuickActionPlanKey, qint64 userId, QDate day)>
        openTimeOffRequest;
    std::function<QCoro::Task<void>(QWidget *, ProviderScope &, QuickActionPlanKey)> openSwapWizard;
    // The day picker; pickQuickActionDay when empty.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate today, bool vacation)> pickDay;
};

extern const Provider<QuickActionTargets> quickActionTargetsProvider;

// Completes when the opened form was closed or the run was abandoned.
[[nodiscard]] QCoro::Task<void> runQuickAction(QWidget *context, ProviderScope &scope, QuickAction action);

// The last day the picker offers: the same day a year later (29 February gives 1 March).
[[nodiscard]] QDate quickActionLastDay(const QDate &today);
// The date picker in Austrian German; none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QDate>> pickQuickActionDay(QWidget *context, QDate today, bool vacation);
