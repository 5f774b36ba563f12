/*
 * Declares access to a station's rotation: reading it, previewing a run of months and updating it.
 * The calls are coroutines that share one ApiClient and keep no other state, so a rotation read
 * earlier is not cached here and each call asks the server again.
 */
#pragma once

// A station's rotation of the writing order with its preview.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/rotation_models.h"
#include "core/state/provider.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class RotationRepository final {
public:
    // The client must not be null, as the methods dereference it without a check.
    explicit RotationRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<RotationDto> getRotation(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<QList<RotationMonthDto>> getRotationPreview(qint64 stationId, int fromYear, int fromMonth,
                                                                          int months) const;
    // Groups and the first month of application are left out when absent.
    [[nodiscard]] QCoro::Task<RotationDto> updateRotation(qint64 stationId, int anchorYear, int anchorMonth, QList<qint64> userIds,
                                                          bool groupsEnabled,
                                                          std::optional<QList<QList<Qualification>>> groups = std::nullopt,
                                                          std::optional<YearMonth> applyFrom = std::nullopt) const;

private:
    // Static, since the path depends on the arguments alone; the default rest is empty.
    [[nodiscard]] static QString rotationPath(qint64 stationId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<RotationRepository>> rotationRepositoryProvider;
