/*
 * Turns a stored choice of organisation and station into the session that rights are decided by.
 * SessionController holds only the two chosen ids; the resolve functions match them against the
 * user's memberships and the loaded stations, and fall back when an id fits nothing. The providers
 * chain these steps: organisation, its id, its station list, the available stations, the current
 * station, and last the session. A change of selection therefore flows down the chain without any
 * step writing back to the preferences.
 */
#include "core/session/session_controller.h"

#include "core/models/json_utils.h"
#include "core/repositories/station_repository.h"
#include "core/settings/preference_keys.h"

bool Session::isOrgAdmin() const
{
    return organization && organization->status == MembershipStatus::Active && organization->role == OrgRole::OrgAdmin;
}

bool Session::isStationAdminAnywhere() const
{
    if (!organization)
        return false;
    for (const StationRoleRef &station : organization->stations) {
        if (station.role == StationRole::StationAdmin)
            return true;
    }
    return false;
}

// Judges by the resolved current station, so the answer can change when another station is
// selected.
bool Session::canAdministerStation() const
{
    return isOrgAdmin() || (station && station->role == StationRole::StationAdmin);
}

bool canSeePlanHistory(const std::optional<Session> &session, qint64 stationId)
{
    if (!session)
        return false;
    if (session->isOrgAdmin())
        return true;
    // For the selected station this answer is final: a choice without a role compares unequal and
    // gives false, and the membership entry below is not consulted.
    if (session->station && session->station->id == stationId)
        return session->station->role == StationRole::StationAdmin;
    const StationRoleRef *entry = session->organization ? session->organization->stationById(stationId) : nullptr;
    return entry && entry->role == StationRole::StationAdmin;
}

bool operator==(const Session &a, const Session &b)
{
    if (!(a.user == b.user) || !(a.station == b.station) || a.organization.has_value() != b.organization.has_value())
        return false;
    // The has_value() comparison above ensures that both sides have an organisation or neither
    // has, so testing a alone is enough before b is dereferenced. The records are compared by
    // their JSON form.
    return !a.organization || a.organization->toJson() == b.organization->toJson();
}

SessionSelection SessionController::build(Ref &ref)
{
    const std::optional<QString> accountId = ref.watch(activeAccountIdProvider);
    m_preferences = ref.watch(sharedPreferencesProvider);
    // The keys belong to the account whose selection is read here. The setters write under them,
    // so they must be renewed together with the selection when the account changes.
    m_organizationKey = PreferenceKeys::selectedOrganizationIdFor(accountId);
    m_stationKey = PreferenceKeys::selectedStationIdFor(accountId);
    return SessionSelection{m_preferences->getInt(m_organizationKey), m_preferences->getInt(m_stationKey)};
}

void SessionController::selectOrganization(qint64 organizationId)
{
    // Choosing the same organisation again returns early, which keeps the station choice that the
    // lines below would drop.
    if (state().organizationId == organizationId)
        return;
    setState(SessionSelection{organizationId, std::nullopt});
    m_preferences->setInt(m_organizationKey, organizationId);
    m_preferences->remove(m_stationKey);
}

void SessionController::selectStation(qint64 stationId)
{
    // The organisation id is carried over as it stands; it may be empty while the current
    // organisation comes from the fall-back.
    setState(SessionSelection{state().organizationId, stationId});
    m_preferences->setInt(m_stationKey, stationId);
}

void SessionController::clear()
{
    // With both ids empty, the organisation falls back to the first active one and the station to
    // the rules of resolveCurrentStation().
    setState(SessionSelection{});
    m_preferences->remove(m_organizationKey);
    m_preferences->remove(m_stationKey);
}

std::optional<MeOrganization> resolveCurrentOrganization(const std::optional<MeDto> &me, const SessionSelection &selection)
{
    if (!me)
        return std::nullopt;
    const QList<MeOrganization> active = me->activeOrganizations();
    if (active.isEmpty())
        return std::nullopt;
    for (const MeOrganization &organization : active) {
        // An empty selection equals no id, so it ends at the fall-back just like a stale one: with
        // 7 stored and 3 and 5 active, the result is 3.
        if (selection.organizationId == organization.organizationId)
            return organization;
    }
    return active.first();
}

QList<StationChoice> resolveAvailableStations(const std::optional<MeOrganization> &organization,
                                              const std::optional<QList<StationDto>> &stations)
{
    QList<StationChoice> out;
    if (!organization)
        return out;
    // A loaded but empty list is treated like a missing one, and the stations then come from the
    // membership.
    if (stations && !stations->isEmpty()) {
        for (const StationDto &station : *stations) {
            // The loaded list decides which stations appear, the membership only adds roles: with
            // 4 and 9 loaded and a role at 9 alone, 4 is offered without a role.
            const StationRoleRef *ref = organization->stationById(station.id);
            out.push_back(StationChoice{station.id, station.name, ref ? std::optional<StationRole>(ref->role) : std::nullopt});
        }
        return out;
    }
    for (const StationRoleRef &ref : organization->stations)
        out.push_back(StationChoice{ref.stationId, ref.stationName, ref.role});
    return out;
}

std::optional<StationChoice> resolveCurrentStation(const QList<StationChoice> &available, const SessionSelection &selection)
{
    if (available.isEmpty())
        return std::nullopt;
    for (const StationChoice &choice : available) {
        if (selection.stationId == choice.id)
            return choice;
    }
    // No stored station matched, so one where the user has a role goes before the first in the
    // list: with 4 (no role) and 9 (a role) available and 12 stored, 9 is taken.
    for (const StationChoice &choice : available) {
        if (choice.role)
            return choice;
    }
    return available.first();
}

// The Ref is taken by value because the coroutine frame then owns its copy; a reference could
// dangle once the task suspends.
QCoro::Task<QList<StationDto>> loadOrganizationStations(Ref ref)
{
    const std::optional<qint64> organizationId = ref.watch(currentOrganizationIdProvider);
    // Without an organisation the task ends with an empty list and sends no request.
    if (!organizationId)
        co_return QList<StationDto>{};
    const auto repository = ref.watch(stationRepositoryProvider);
    co_return co_await repository->getStations(*organizationId);
}

const ControllerProvider<SessionController> sessionControllerProvider(QStringLiteral("sessionController"));

const Provider<std::optional<MeOrganization>> currentOrganizationProvider(
    QStringLiteral("currentOrganization"), [](Ref &ref) {
        return resolveCurrentOrganization(ref.watch(meProvider), ref.watch(sessionControllerProvider));
    });

const Provider<std::optional<qint64>> currentOrganizationIdProvider(
    QStringLiteral("currentOrganizationId"), [](Ref &ref) {
        const auto organization = ref.watch(currentOrganizationProvider);
        return organization ? std::optional<qint64>(organization->organizationId) : std::nullopt;
    });

const FutureProvider<QList<StationDto>> organizationStationsProvider(QStringLiteral("organizationStations"),
                                                                     loadOrganizationStations);

const Provider<QList<StationChoice>> availableStationsProvider(QStringLiteral("availableStations"), [](Ref &ref) {
    // The latest successful list stays while a new load runs or after one failed.
    return resolveAvailableStations(ref.watch(currentOrganizationProvider),
                                    ref.watch(organizationStationsProvider).optionalValue());
});

const Provider<std::optional<StationChoice>> currentStationProvider(QStringLiteral("currentStation"), [](Ref &ref) {
    return resolveCurrentStation(ref.watch(availableStationsProvider), ref.watch(sessionControllerProvider));
});

const Provider<std::optional<qint64>> currentStationIdProvider(QStringLiteral("currentStationId"), [](Ref &ref) {
    const auto station = ref.watch(currentStationProvider);
    return station ? std::optional<qint64>(station->id) : std::nullopt;
});

// Only a missing user makes the session empty. Organisation and station may each be absent in a
// valid session, and the rights methods test for that.
const Provider<std::optional<Session>> sessionProvider(
    QStringLiteral("session"), [](Ref &ref) -> std::optional<Session> {
        const auto user = ref.watch(currentUserProvider);
        if (!user)
            return std::nullopt;
        return Session{*user, ref.watch(currentOrganizationProvider), ref.watch(currentStationProvider)};
    });
