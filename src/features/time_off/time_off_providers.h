#pragma once

// Time off as other features reach it: the request the leads' inbox opens
// next, and the request lists they refresh.
//
//   scope.controller(timeOffFocusProvider).set(std::make_shared<const TimeOffFocus>(TimeOffFocus{12, 7, TimeOffInboxTab::Open}));
//   scope.invalidateFamily(stationTimeOffRequestsProvider);

#include "core/models/time_off_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QList>

#include <memory>
#include <optional>

enum class TimeOffInboxTab { Open, Done };

struct TimeOffFocus {
    qint64 requestId = 0;
    std::optional<qint64> stationId;
    TimeOffInboxTab tab = TimeOffInboxTab::Open;
    friend bool operator==(const TimeOffFocus &, const TimeOffFocus &) = default;
};

// The request the inbox opens next; none by default.
class TimeOffFocusController final : public Controller<std::shared_ptr<const TimeOffFocus>> {
public:
    std::shared_ptr<const TimeOffFocus> build(Ref &) override { return nullptr; }
    void set(std::shared_ptr<const TimeOffFocus> focus) { setState(std::move(focus)); }
    void clear() { setState(nullptr); }
};

extern const ControllerProvider<TimeOffFocusController> timeOffFocusProvider;

struct TimeOffRequestKey {
    qint64 stationId = 0;
    qint64 requestId = 0;
    friend bool operator==(const TimeOffRequestKey &, const TimeOffRequestKey &) = default;
};

[[nodiscard]] inline size_t qHash(const TimeOffRequestKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.stationId, key.requestId);
}

[[nodiscard]] QCoro::Task<QList<TimeOffRequestDto>> loadStationTimeOffRequests(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<PendingApprovalsDto> loadTimeOffApprovals(Ref ref);
[[nodiscard]] QCoro::Task<QList<TimeOffRequestDto>> loadMyTimeOffRequests(Ref ref);
[[nodiscard]] QCoro::Task<TimeOffRequestDto> loadTimeOffRequest(Ref ref, TimeOffRequestKey key);

// A station's requests, by station id.
extern const FutureProviderFamily<QList<TimeOffRequestDto>, qint64> stationTimeOffRequestsProvider;
// The lead's pending decisions.
extern const FutureProvider<PendingApprovalsDto> timeOffApprovalsProvider;
extern const FutureProvider<QList<TimeOffRequestDto>> myTimeOffRequestsProvider;
// One request of a station.
extern const FutureProviderFamily<TimeOffRequestDto, TimeOffRequestKey> timeOffRequestProvider;
