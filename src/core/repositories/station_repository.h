#pragma once

// The stations of an organisation and their members: employment data, new
// employee accounts, contact data, phone numbers and the sign-in link mail.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/auth_models.h"
#include "core/models/station_models.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class StationRepository final {
public:
    explicit StationRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<StationDto>> getStations(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<StationDto> createStation(qint64 orgId, QString name, std::optional<QString> description) const;
    [[nodiscard]] QCoro::Task<StationDto> updateStation(qint64 stationId, QString name, std::optional<QString> description) const;
    [[nodiscard]] QCoro::Task<void> deleteStation(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<QList<StationMemberDto>> getStationMembers(qint64 stationId) const;
    // The upsert must name the person: without userId it fails with
    // std::invalid_argument before any request.
    [[nodiscard]] QCoro::Task<StationMemberDto> addStationMember(qint64 stationId, StationMemberUpsert member) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> updateStationMember(qint64 stationId, qint64 userId, StationMemberUpsert member) const;
    [[nodiscard]] QCoro::Task<void> removeStationMember(qint64 stationId, qint64 userId) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> createEmployee(qint64 stationId, EmployeeCreate employee) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> updateContact(qint64 stationId, qint64 userId, ContactUpdate contact) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> updateMemberPhone(qint64 stationId, qint64 userId, std::optional<QString> phone) const;
    // An empty reply gives an answer with an empty sentTo.
    [[nodiscard]] QCoro::Task<LoginLinkResponse> sendLoginLink(qint64 stationId, qint64 userId) const;

private:
    [[nodiscard]] static QString stationPath(qint64 stationId, const QString &rest = {});
    [[nodiscard]] static QString memberPath(qint64 stationId, qint64 userId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<StationRepository>> stationRepositoryProvider;
