#pragma once

// The time-off lists and counts: the user's own requests, one request, a
// station's requests by inbox tab, the lead's pending summary and its
// badge count, a person's time-off balance, and the request the lead's
// inbox opens next. Every list fetches again on news and, except the single
// request, on a return to the program.
//
//   scope.controller(timeOffFocusProvider).set(std::make_shared<const TimeOffFocus>(TimeOffFocus{12, 7, TimeOffInboxTab::Open}));
//   scope.read(stationTimeOffRequestsProvider(StationTimeOffKey{7, TimeOffInboxTab::Done}));

#include "core/models/account_models.h"
#include "core/models/time_off_models.h"
#include "core/repositories/account_providers.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QList>

#include <memory>
#include <optional>

struct Session;

// The tabs of the lead's inbox: waiting, approved from today on, decided in the last 90 days.
enum class TimeOffInboxTab { Open, Approved, Done };

struct TimeOffFocus {
    qint64 requestId = 0;
    std::optional<qint64> stationId;
    TimeOffInboxTab tab = TimeOffInboxTab::Open;
};

// The request the inbox opens next; none by default. Its writers set a new
// focus before they navigate; the inbox applies it and clears it. Compared
// by pointer: the same values set twice are two focuses.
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

struct StationTimeOffKey {
    qint64 stationId = 0;
    TimeOffInboxTab tab = TimeOffInboxTab::Open;
    friend bool operator==(const StationTimeOffKey &, const StationTimeOffKey &) = default;
};

[[nodiscard]] inline size_t qHash(const StationTimeOffKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.stationId, int(key.tab));
}

// The signed-in user's requests in the server's order; empty without a user, nothing asked.
extern const FutureProvider<QList<TimeOffRequestDto>> myTimeOffRequestsProvider;
// One request of a station; kept for the run.
extern const FutureProviderFamily<TimeOffRequestDto, TimeOffRequestKey> timeOffRequestProvider;
// The requests awaiting the signed-in lead; a zero summary, nothing asked,
// for someone who may not administer.
extern const FutureProvider<PendingApprovalsDto> timeOffApprovalsProvider;
// A station's requests of one inbox tab; kept for the run.
extern const FutureProviderFamily<QList<TimeOffRequestDto>, StationTimeOffKey> stationTimeOffRequestsProvider;
// The administration badge: the latest loaded summary's count, 0 before one is loaded.
extern const Provider<int> openTimeOffApprovalCountProvider;
// The balance that pays for time off; none while the owner's accounts load.
extern const ProviderFamily<std::optional<AccountBalanceDto>, AccountOwner> timeOffBalanceProvider;
// Whose balance pays for a person's time off: the person in the active organisation; none without one.
[[nodiscard]] std::optional<AccountOwner> timeOffOwnerOf(const std::optional<Session> &session, qint64 userId);
