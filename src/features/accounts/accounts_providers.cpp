/*
 * Derives two values from the session: the key under which the user's own accounts are loaded, and
 * a daily target in minutes. The target comes from the user's row in the member list of the
 * selected station. A small provider between the session and that loader narrows what the loader
 * depends on to two ids.
 */
#include "features/accounts/accounts_providers.h"

#include "core/repositories/station_repository.h"
#include "core/session/session_controller.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kWorkdaysPerWeek = 5.0;

std::optional<AccountOwner> ownerOf(Ref &ref)
{
    const std::optional<Session> session = ref.watch(sessionProvider);
    if (!session || !session->organization)
        return std::nullopt;
    return AccountOwner{session->organization->organizationId, session->user.id};
}

// The user and the selected station alone: another station name or role is no reason to ask again.
using MemberOnStation = std::pair<qint64, qint64>;

const Provider<std::optional<MemberOnStation>> memberOnStationProvider(
    QStringLiteral("accountsMemberOnStation"), [](Ref &ref) -> std::optional<MemberOnStation> {
        const std::optional<Session> session = ref.watch(sessionProvider);
        if (!session || !session->station)
            return std::nullopt;
        return MemberOnStation{session->user.id, session->station->id};
    });

QCoro::Task<std::optional<qint64>> loadDailyTarget(Ref ref)
{
    // Both dependencies are registered before the early return and the first suspension.
    const std::optional<MemberOnStation> member = ref.watch(memberOnStationProvider);
    const std::shared_ptr<StationRepository> repository = ref.watch(stationRepositoryProvider);
    if (!member)
        co_return std::nullopt;
    QList<StationMemberDto> members;
    try {
        members = co_await repository->getStationMembers(member->second);
    } catch (...) {
        // The daily target only adds a hint; without it the hint is left out.
        co_return std::nullopt;
    }
    for (const StationMemberDto &m : std::as_const(members)) {
        if (m.userId != member->first)
            continue;
        // The user's first row decides: a missing, zero or negative week ends the search with no
        // target.
        if (!m.weeklyMinutes || *m.weeklyMinutes <= 0)
            co_return std::nullopt;
        // Rounded to the nearest minute: a week of 2,310 gives 462, and 2,308 gives 461.6, so 462
        // as well.
        co_return qint64(std::llround(double(*m.weeklyMinutes) / kWorkdaysPerWeek));
    }
    co_return std::nullopt;
}

} // namespace

const Provider<std::optional<AccountOwner>> myAccountOwnerProvider(QStringLiteral("myAccountOwner"), ownerOf);

const FutureProvider<std::optional<qint64>> myDailyTargetMinutesProvider(
    QStringLiteral("myDailyTargetMinutes"), loadDailyTarget, ProviderBase::Lifetime::AutoDispose);
