#pragma once

// Jumps from the plan-change log to what an entry concerns: a change opens
// the plan at its day with the person's row focused (switching organisation
// and station first), an open request opens its swap or time-off screen.
//
//   const ActivityTarget target = activityTargetOf(change);
//   co_await scope.read(activityNavigatorProvider)->openTarget(target);
//
// openTarget catches nothing: the log page shows a failure in a snack bar.

#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "core/models/plan_change_models.h"
#include "core/state/provider.h"

#include <QDate>
#include <QHashFunctions>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// An in-app location such as "/my-shifts/swaps/17".
struct ActivityRouteTarget {
    QString route;

    // "ActivityRouteTarget(/my-shifts/swaps/17)"
    [[nodiscard]] QString toString() const;
    friend bool operator==(const ActivityRouteTarget &, const ActivityRouteTarget &) = default;
};

// A day of a station's plan with the row of one person.
struct ActivityPlanTarget {
    std::optional<qint64> stationId; // none: the station selected already
    QDate date;
    YearMonth month;
    qint64 userId = 0;

    // "ActivityPlanTarget(7, 2025-03-05, 2025-03, 12)"
    [[nodiscard]] QString toString() const;
    friend bool operator==(const ActivityPlanTarget &, const ActivityPlanTarget &) = default;
};

[[nodiscard]] inline size_t qHash(const ActivityRouteTarget &target, size_t seed = 0) noexcept
{
    return qHash(target.route, seed);
}

[[nodiscard]] inline size_t qHash(const ActivityPlanTarget &target, size_t seed = 0) noexcept
{
    return qHashMulti(seed, target.stationId.value_or(-1), target.stationId.has_value(), target.date.toJulianDay(),
                      target.month, target.userId);
}

using ActivityTarget = std::variant<ActivityRouteTarget, ActivityPlanTarget>;

// The plan at the change's day and month with its person.
[[nodiscard]] ActivityPlanTarget activityTargetOf(const PlanChange &change);
// The swap of a swap request, else the time-off request, else the lists.
[[nodiscard]] ActivityRouteTarget activityTargetOf(const PlanOpenRequest &request);

class ActivityNavigator final {
public:
    explicit ActivityNavigator(Ref ref) : m_ref(std::move(ref)) {}

    // A route target only moves the router. A plan target selects the
    // organisation and station, sets the plan's month and focus, and then
    // goes to "/plan" while the navigator is alive.
    [[nodiscard]] QCoro::Task<> openTarget(ActivityTarget target);

private:
    [[nodiscard]] static QCoro::Task<> selectStation(Ref ref, std::optional<qint64> stationId);
    // The first active organisation of the user that has the station.
    [[nodiscard]] static std::optional<MeOrganization> organizationOfStation(const Ref &ref, qint64 stationId);

    Ref m_ref;
};

// One navigator for the run.
[[nodiscard]] std::shared_ptr<ActivityNavigator> buildActivityNavigator(Ref &ref);
extern const Provider<std::shared_ptr<ActivityNavigator>> activityNavigatorProvider;
