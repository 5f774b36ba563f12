#pragma once

// The month plan of one station and one month, and the only road by which
// the client changes a plan. Every write is one request; nothing changes
// before the reply, which is merged into the held plan (cells, pool duties)
// or replaces it (status, writing turns). After every accepted write the
// providers whose data it changed are invalidated, also when the controller
// was released or rebuilt meanwhile and its own state is left alone.
//
//   auto &plan = scope.controller(planControllerProvider(PlanKey(4, YearMonth(2026, 3))));
//   const AssignmentChangeResponse reply = co_await plan.saveAssignment(upsert);
//
// Replies may arrive out of order. Each cell remembers the plan version of
// the reply that last wrote it, the last full load's version being the floor:
// an older reply leaves the cell as it is. A reply older than the held plan
// keeps the held validation and version. A reload older than the held plan
// is dropped.

#include "core/api/api_exception.h"
#include "core/models/calendar_types.h"
#include "core/models/cell_key.h"
#include "core/models/plan_enums.h"
#include "core/models/plan_models.h"
#include "core/models/pool_models.h"
#include "core/state/provider.h"
#include "features/roster/plan_keys.h"
#include "features/roster/plan_neighbours.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PlanRepository;

// A write while no plan is held: "Der Plan ist noch nicht geladen."
class PlanNotLoadedError final : public UserFacingError {
public:
    PlanNotLoadedError();
};

class PlanController final : public AsyncController<MonthPlanPtr> {
public:
    explicit PlanController(PlanKey key) : m_key(key) {}

    QCoro::Task<MonthPlanPtr> build(Ref ref) override;
    [[nodiscard]] const PlanKey &key() const { return m_key; }

    // Each fails with PlanNotLoadedError, sending nothing, while no plan is
    // held; a failed request passes unchanged and changes nothing.
    [[nodiscard]] QCoro::Task<AssignmentChangeResponse> saveAssignment(AssignmentUpsert upsert);
    [[nodiscard]] QCoro::Task<AssignmentChangeResponse> clearAssignment(qint64 userId, QDate date);
    [[nodiscard]] QCoro::Task<MonthPlanPtr> changeStatus(PlanStatus target, std::optional<QString> comment,
                                                         bool acknowledgeViolations = false);
    [[nodiscard]] QCoro::Task<MonthPlanPtr> completeWriting();
    [[nodiscard]] QCoro::Task<MonthPlanPtr> skipWriting(std::optional<qint64> userId);
    [[nodiscard]] QCoro::Task<PoolDutyChangeResponse> savePoolDuty(PoolDutyUpsert upsert);
    [[nodiscard]] QCoro::Task<PoolDutyChangeResponse> deletePoolDuty(qint64 dutyId);
    // Fetches the plan again while a plan is held; failures keep the old one.
    [[nodiscard]] QCoro::Task<void> reload();

private:
    using NewestActivity = AsyncValue<std::optional<QDateTime>>;

    [[nodiscard]] MonthPlanPtr heldPlan() const;
    [[nodiscard]] MonthPlanPtr plan() const;
    void applyCellChange(qint64 userId, const QDate &date, const AssignmentChangeResponse &reply);
    // The held plan with the reply's pool duty in place of the one of removedId.
    void applyPoolChange(const PoolDutyChangeResponse &reply, std::optional<qint64> removedId);
    void replacePlan(MonthPlanPtr plan);
    void onNewestActivity(const NewestActivity &next);
    [[nodiscard]] QCoro::Task<AssignmentChangeResponse> writeCell(qint64 userId, QDate date,
                                                                  std::optional<AssignmentUpsert> upsert);
    using SendPlanWrite = std::function<QCoro::Task<MonthPlanPtr>(const PlanRepository &, qint64 planId)>;
    [[nodiscard]] QCoro::Task<MonthPlanPtr> writeWholePlan(SendPlanWrite send, std::optional<PlanStatus> target);
    [[nodiscard]] QCoro::Task<PoolDutyChangeResponse> writePoolDuty(std::optional<PoolDutyUpsert> upsert,
                                                                    std::optional<qint64> dutyId);

    PlanKey m_key;
    // The version of the last full load, and per cell the version of the reply that wrote it last.
    qint64 m_floorVersion = 0;
    QHash<CellKey, qint64> m_cellVersions;
    std::optional<NewestActivity> m_lastActivity;
    ProviderSubscription m_activity;
};

extern const ControllerProviderFamily<PlanController, PlanKey> planControllerProvider;

[[nodiscard]] QCoro::Task<QList<PlanSummaryDto>> loadStationPlanList(Ref ref, qint64 stationId);
// The plan list of a station, kept across month switches until invalidated
// (the plan menu's reload).
extern const FutureProviderFamily<QList<PlanSummaryDto>, qint64> stationPlanListProvider;

[[nodiscard]] QCoro::Task<PlanNeighbours> loadPlanNeighbours(Ref ref, PlanKey key);
// The plans of the months before and after, "unknown" when the station's plan list cannot be read.
extern const FutureProviderFamily<PlanNeighbours, PlanKey> planNeighboursProvider;

// Loads the plan and keeps it loaded while the returned handle lives; throws
// when the load fails.
[[nodiscard]] QCoro::Task<std::shared_ptr<void>> holdPlanLoaded(ProviderScope &scope, PlanKey key);
