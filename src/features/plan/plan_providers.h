#pragma once

// The small shared pieces by which screens address, open and filter a plan:
// the plan focus, the key of the plan the plan screen shows, who is offered
// staffing and history, the history and pool providers, and the filters.
//
//   scope.controller(planFocusProvider).show(QDate(2026, 3, 5), qint64(7)); // moves planMonthProvider
//   const std::optional<PlanKey> key = scope.read(currentPlanKeyProvider);
//   visibleFindings(plan->validation(), scope.read(planShowsStaffingProvider));

#include "core/models/common_models.h"
#include "core/models/plan_models.h"
#include "core/models/pool_models.h"
#include "core/models/validation_models.h"
#include "core/state/provider.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The pending focus of the roster, a one-shot request: another screen calls
// show() and goes to the plan, which takes the focus and clears it. A focus is
// dropped when the plan month moves to another month or the account changes.
class PlanFocusController final : public Controller<PlanFocusPtr> {
public:
    PlanFocusPtr build(Ref &ref) override;

    // Moves the plan month first, so that only a focus of another month is dropped.
    void show(QDate day, std::optional<qint64> userId = std::nullopt);
    void clear() { setState(nullptr); }

private:
    ProviderScope *m_scope = nullptr;
    ProviderSubscription m_month;
};

extern const ControllerProvider<PlanFocusController> planFocusProvider;

// None without a selected station; follows only the station's id.
[[nodiscard]] std::optional<PlanKey> buildCurrentPlanKey(Ref &ref);
extern const Provider<std::optional<PlanKey>> currentPlanKeyProvider;

// Whether the current session may administer its station; false without one.
[[nodiscard]] bool buildPlanShowsStaffing(Ref &ref);
extern const Provider<bool> planShowsStaffingProvider;
extern const Provider<bool> planShowsHistoryProvider;

[[nodiscard]] QCoro::Task<QList<PlanHistoryEntryDto>> loadPlanHistory(Ref ref, qint64 planId);
// The whole history of a plan, by plan id.
extern const FutureProviderFamily<QList<PlanHistoryEntryDto>, qint64> planHistoryProvider;

// The version is no part of the request: it is in the key so that a new plan
// version fetches the cell's history again.
struct CellHistoryKey {
    QDate date;
    qint64 planId = 0;
    qint64 userId = 0;
    qint64 version = 0;
    friend bool operator==(const CellHistoryKey &, const CellHistoryKey &) = default;
};

[[nodiscard]] inline size_t qHash(const CellHistoryKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.date.toJulianDay(), key.planId, key.userId, key.version);
}

[[nodiscard]] QCoro::Task<QList<PlanHistoryEntryDto>> loadCellHistory(Ref ref, CellHistoryKey key);
extern const FutureProviderFamily<QList<PlanHistoryEntryDto>, CellHistoryKey> cellHistoryProvider;

[[nodiscard]] QCoro::Task<QList<PoolPersonDto>> loadPoolPeople(Ref ref, qint64 stationId);
// The people of a station's pool, by station id.
extern const FutureProviderFamily<QList<PoolPersonDto>, qint64> poolPeopleProvider;

// Staffing findings (rule "R07") are shown only to those who see the staffing.
[[nodiscard]] bool isStaffingFinding(const Finding &finding);
[[nodiscard]] QList<Finding> visibleFindings(const ValidationDto &validation, bool staffingShown);
// Without staffing, the counts less the staffing findings of each severity.
[[nodiscard]] ValidationSummaryDto visibleSummary(const ValidationDto &validation, bool staffingShown);

// An empty query (after trimming) gives the first four people; otherwise, in
// list order, those whose "first last" or display name contains it, ignoring case.
[[nodiscard]] QList<PoolPersonDto> filterPoolPeople(const QList<PoolPersonDto> &people, const QString &query);

struct PoolName {
    QString firstName;
    QString lastName;
    friend bool operator==(const PoolName &, const PoolName &) = default;
};

// The first word is the first name, the others joined by single blanks the last name.
[[nodiscard]] PoolName splitPoolName(const QString &text);
