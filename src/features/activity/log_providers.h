#pragma once

// The plan-change log's data: the two month lists (the user's own changes and
// a station's), the scope and the station filter the log keeps for the run,
// and the classification, filtering and counting of the station view.
//
//   const auto &changes = scope.read(myPlanChangesProvider(month));
//   scope.controller(logStationFilterProvider).setKind(LogKindFilter::Swapped);
//   const LogKindCounts counts = logKindCounts(list, scope.read(logStationFilterProvider));
//   counts.count(std::nullopt);                       // "Alle"
//
// A state library of its own below the plan's: the plan's writes invalidate
// the two lists, so nothing here may reach up to the plan.

#include "core/models/activity_models.h"
#include "core/models/calendar_types.h"
#include "core/models/plan_change_models.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>

// The two pages of the log: the own plan or, for a lead, the whole station.
enum class LogScope { Mine, Station };

// The seven classes the station view filters by.
class LogKindFilter final {
public:
    enum Value : quint8 { Entered, Extended, Shortened, Deleted, Changed, Swapped, Absence };

    constexpr LogKindFilter(Value value) : m_value(value) {} // NOLINT: implicit by design

    [[nodiscard]] constexpr Value value() const { return m_value; }
    // None for a release of the plan and for kinds the client does not know.
    [[nodiscard]] static std::optional<LogKindFilter> of(PlanChangeKind kind);
    // All seven, in the order the filter offers them.
    [[nodiscard]] static const QList<LogKindFilter> &values();
    [[nodiscard]] QString label() const;

    friend constexpr bool operator==(LogKindFilter, LogKindFilter) = default;
    friend constexpr auto operator<=>(LogKindFilter, LogKindFilter) = default;

private:
    Value m_value;
};

struct LogStationFilterChange;

// The station view's filter. Value equality over all three fields.
struct LogStationFilter {
    std::optional<qint64> personId{}; // the change's user
    std::optional<LogKindFilter> kind{};
    bool afterReleaseOnly = false;

    // No person, no kind, every change: the one shared empty filter.
    [[nodiscard]] static const LogStationFilter &empty();
    // Fields not named in the change stay; a producer that yields none clears.
    [[nodiscard]] LogStationFilter copyWith(const LogStationFilterChange &change) const;

    friend bool operator==(const LogStationFilter &, const LogStationFilter &) = default;
};

struct LogStationFilterChange {
    std::function<std::optional<qint64>()> personId{};
    std::function<std::optional<LogKindFilter>()> kind{};
    std::optional<bool> afterReleaseOnly{};
};

// Counts by class; the key none is the "Alle" figure.
class LogKindCounts final {
public:
    // 0 for a class without entry.
    [[nodiscard]] int count(std::optional<LogKindFilter> kind) const;
    void add(std::optional<LogKindFilter> kind) { ++m_counts[kind]; }
    [[nodiscard]] const std::map<std::optional<LogKindFilter>, int> &entries() const { return m_counts; }

private:
    std::map<std::optional<LogKindFilter>, int> m_counts{{std::nullopt, 0}};
};

// In the given order, the changes that pass all three conditions of the filter.
[[nodiscard]] QList<PlanChange> filterLogChanges(const QList<PlanChange> &changes, const LogStationFilter &filter);
// The counts ignore the filter's kind but keep its person and after-release
// condition, so a class's figure never depends on the selected class.
[[nodiscard]] LogKindCounts logKindCounts(const QList<PlanChange> &changes, const LogStationFilter &filter);
// The people of the changes with their number of changes, by name without
// regard to case; each with the record of the last change that named them.
[[nodiscard]] QList<std::pair<ActivityPerson, int>> logPeople(const QList<PlanChange> &changes);

struct StationPlanChangesKey {
    YearMonth month;
    qint64 stationId = 0;
    friend bool operator==(const StationPlanChangesKey &, const StationPlanChangesKey &) = default;
};

[[nodiscard]] inline size_t qHash(const StationPlanChangesKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.month, key.stationId);
}

[[nodiscard]] QCoro::Task<PlanChanges> loadMyPlanChanges(Ref ref, YearMonth month);
[[nodiscard]] QCoro::Task<PlanChanges> loadStationPlanChanges(Ref ref, StationPlanChangesKey key);

// The signed-in user's changes of a month. Fetched again on news, on a return
// to the program and on an account switch; the writes of the plan, swaps, the
// market, time off and sick reports invalidate it. Released when unwatched.
extern const FutureProviderFamily<PlanChanges, YearMonth> myPlanChangesProvider;
// One station's changes of a month, with the same triggers.
extern const FutureProviderFamily<PlanChanges, StationPlanChangesKey> stationPlanChangesProvider;

// The chosen page of the log; none until the user picks one, and again after
// an account switch.
class LogScopeController final : public Controller<std::optional<LogScope>> {
public:
    std::optional<LogScope> build(Ref &ref) override;
    LogScope select(LogScope scope);
};
extern const ControllerProvider<LogScopeController> logScopeProvider;

// Whether the session may administer the selected station; false without one.
[[nodiscard]] bool buildLogIsLead(Ref &ref);
extern const Provider<bool> logIsLeadProvider;

// The station view's filter; back to the empty filter when the account, the
// selected station or the log month changes.
class LogStationFilterController final : public Controller<LogStationFilter> {
public:
    LogStationFilter build(Ref &ref) override;
    LogStationFilter setPerson(std::optional<qint64> personId);
    LogStationFilter setKind(std::optional<LogKindFilter> kind);
    LogStationFilter setAfterReleaseOnly(bool value);
    LogStationFilter reset();

private:
    LogStationFilter apply(LogStationFilter filter);
};
extern const ControllerProvider<LogStationFilterController> logStationFilterProvider;
