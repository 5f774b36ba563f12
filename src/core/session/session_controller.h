#pragma once

// The user's choice of organisation and station, kept per account in the
// preferences, resolved against what the server reports, and offered as
// Session with the rights screens decide by.
//
//   scope.controller(sessionControllerProvider).selectStation(4);
//   const auto session = scope.read(sessionProvider);
//   if (session && session->canAdministerStation()) ...
//
// The fall-backs never rewrite what is stored: a stale id stays until the
// next explicit choice.

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/models/me_models.h"
#include "core/models/organization_enums.h"
#include "core/models/station_models.h"
#include "core/settings/preferences_store.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct SessionSelection {
    std::optional<qint64> organizationId;
    std::optional<qint64> stationId;
    friend bool operator==(const SessionSelection &, const SessionSelection &) = default;
};

struct StationChoice {
    qint64 id = 0;
    QString name;
    std::optional<StationRole> role; // none: the user has no role there
    friend bool operator==(const StationChoice &, const StationChoice &) = default;
};

struct Session {
    UserDto user;
    std::optional<MeOrganization> organization;
    std::optional<StationChoice> station;

    [[nodiscard]] bool isOrgAdmin() const;
    [[nodiscard]] bool isStationAdminAnywhere() const;
    [[nodiscard]] bool canAccessAdministration() const { return isOrgAdmin() || isStationAdminAnywhere(); }
    [[nodiscard]] bool canAdministerStation() const;
    [[nodiscard]] bool canEditRow(qint64 userId) const { return canAdministerStation() || userId == user.id; }

    // By value: a recomputation from unchanged records is no change.
    friend bool operator==(const Session &a, const Session &b);
};

// Who may open a station's plan history: an organisation administrator, or
// the station's administrator. For the selected station its resolved role
// counts, for any other the membership's entry of that station.
[[nodiscard]] bool canSeePlanHistory(const std::optional<Session> &session, qint64 stationId);

class SessionController final : public Controller<SessionSelection> {
public:
    SessionSelection build(Ref &ref) override;

    // Another organisation drops the station; the same one changes nothing.
    void selectOrganization(qint64 organizationId);
    void selectStation(qint64 stationId);
    // After the selected organisation was deleted.
    void clear();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    QString m_organizationKey;
    QString m_stationKey;
};

extern const ControllerProvider<SessionController> sessionControllerProvider;

[[nodiscard]] std::optional<MeOrganization> resolveCurrentOrganization(const std::optional<MeDto> &me,
                                                                       const SessionSelection &selection);
// stations: the organisation's loaded list, or none while there is none.
[[nodiscard]] QList<StationChoice> resolveAvailableStations(const std::optional<MeOrganization> &organization,
                                                            const std::optional<QList<StationDto>> &stations);
[[nodiscard]] std::optional<StationChoice> resolveCurrentStation(const QList<StationChoice> &available,
                                                                 const SessionSelection &selection);

extern const Provider<std::optional<MeOrganization>> currentOrganizationProvider;

// The current organisation's id alone, so that its station list is fetched
// again only when the organisation changes.
extern const Provider<std::optional<qint64>> currentOrganizationIdProvider;

[[nodiscard]] QCoro::Task<QList<StationDto>> loadOrganizationStations(Ref ref);

extern const FutureProvider<QList<StationDto>> organizationStationsProvider;

extern const Provider<QList<StationChoice>> availableStationsProvider;

extern const Provider<std::optional<StationChoice>> currentStationProvider;

// The selected station's id alone: a new name or role of the same station is no change.
extern const Provider<std::optional<qint64>> currentStationIdProvider;

extern const Provider<std::optional<Session>> sessionProvider;
