#pragma once

// Requests for time off: the own ones, the lead's pending decisions, a
// station's requests by status and date, and the decisions on single
// requests and on the groups the server made from one range.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/absence_enums.h"
#include "core/models/time_off_models.h"
#include "core/state/provider.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class TimeOffRepository final {
public:
    explicit TimeOffRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<TimeOffRequestDto>> getMyRequests() const;
    [[nodiscard]] QCoro::Task<PendingApprovalsDto> getMyApprovals() const;
    // Statuses joined by ","; an empty list and an absent date are left out.
    [[nodiscard]] QCoro::Task<QList<TimeOffRequestDto>> getStationRequests(qint64 stationId, QList<TimeOffStatus> statuses,
                                                                           std::optional<QDate> from = std::nullopt) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> getRequest(qint64 stationId, qint64 requestId) const;
    [[nodiscard]] QCoro::Task<TimeOffResultDto> create(qint64 stationId, TimeOffCreate request) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> withdraw(qint64 stationId, qint64 requestId) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> approve(qint64 stationId, qint64 requestId) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> reject(qint64 stationId, qint64 requestId, QString comment) const;
    [[nodiscard]] QCoro::Task<TimeOffRequestDto> revoke(qint64 stationId, qint64 requestId, QString reason,
                                                        std::optional<qint64> replacementShiftTypeId = std::nullopt) const;
    [[nodiscard]] QCoro::Task<TimeOffResultDto> approveGroup(qint64 stationId, QString groupId) const;
    [[nodiscard]] QCoro::Task<TimeOffResultDto> rejectGroup(qint64 stationId, QString groupId, QString comment) const;

private:
    [[nodiscard]] static QString base(qint64 stationId);

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<TimeOffRepository>> timeOffRepositoryProvider;
