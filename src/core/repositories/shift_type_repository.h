/*
 * Declares the calls for a station's shift types and for its staffing, both the requirements and
 * the settings. Reads and writes go through one shared ApiClient, and nothing is cached, so a
 * caller that needs fresh values after a change uses the returned record or reads again.
 */
#pragma once

// A station's shift types, its staffing requirements and staffing settings.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/shift_type_models.h"
#include "core/state/provider.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

class ShiftTypeRepository final {
public:
    // The client must not be null; it is dereferenced unchecked by the methods.
    explicit ShiftTypeRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<ShiftTypeDto>> getShiftTypes(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<ShiftTypeDto> createShiftType(qint64 stationId, ShiftTypeUpsert upsert) const;
    // Takes the shift type's id, not the station's. Both are plain qint64, so the compiler does
    // not catch a mix-up.
    [[nodiscard]] QCoro::Task<ShiftTypeDto> updateShiftType(qint64 shiftTypeId, ShiftTypeUpsert upsert) const;
    [[nodiscard]] QCoro::Task<void> deleteShiftType(qint64 shiftTypeId) const;
    [[nodiscard]] QCoro::Task<QList<StaffingRequirementDto>> getStaffing(qint64 stationId) const;
    // Replaces the station's whole list; the reply is the new list.
    [[nodiscard]] QCoro::Task<QList<StaffingRequirementDto>> replaceStaffing(qint64 stationId,
                                                                             QList<StaffingRequirementDto> requirements) const;
    [[nodiscard]] QCoro::Task<StaffingSettingsDto> getStaffingSettings(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<StaffingSettingsDto> updateStaffingSettings(qint64 stationId, StaffingSettingsDto settings) const;

private:
    // The rest has no default, since the callers all address something below the station.
    [[nodiscard]] static QString stationPath(qint64 stationId, const QString &rest);

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<ShiftTypeRepository>> shiftTypeRepositoryProvider;
