/*
 * Carries out the requests for shift types, staffing requirements and staffing settings. Lists and
 * new shift types are addressed through their station, while an existing shift type is changed or
 * deleted by its own id alone. Each method first copies the shared client into its coroutine,
 * awaits one request and then decodes the reply, except for the deletion, which ignores it.
 * Updates return what the server answered, not the values that were sent.
 */
#include "core/repositories/shift_type_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// Only the station prefix is common here, so the rest names the resource: station 7 with
// "/staffing" gives "/stations/7/staffing".
QString ShiftTypeRepository::stationPath(qint64 stationId, const QString &rest)
{
    return QStringLiteral("/stations/") + seg(stationId) + rest;
}

QCoro::Task<QList<ShiftTypeDto>> ShiftTypeRepository::getShiftTypes(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(stationPath(stationId, QStringLiteral("/shift-types")));
    co_return decodeRecords<ShiftTypeDto>(reply);
}

QCoro::Task<ShiftTypeDto> ShiftTypeRepository::createShiftType(qint64 stationId, ShiftTypeUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(stationPath(stationId, QStringLiteral("/shift-types")), upsert.toJson());
    co_return decodeObject<ShiftTypeDto>(reply);
}

// No station id is needed: shift type 5 is addressed as "/shift-types/5".
QCoro::Task<ShiftTypeDto> ShiftTypeRepository::updateShiftType(qint64 shiftTypeId, ShiftTypeUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(QStringLiteral("/shift-types/") + seg(shiftTypeId), upsert.toJson());
    co_return decodeObject<ShiftTypeDto>(reply);
}

QCoro::Task<void> ShiftTypeRepository::deleteShiftType(qint64 shiftTypeId) const
{
    const auto client = m_client;
    (void)co_await client->del(QStringLiteral("/shift-types/") + seg(shiftTypeId));
}

QCoro::Task<QList<StaffingRequirementDto>> ShiftTypeRepository::getStaffing(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(stationPath(stationId, QStringLiteral("/staffing")));
    co_return decodeRecords<StaffingRequirementDto>(reply);
}

QCoro::Task<QList<StaffingRequirementDto>> ShiftTypeRepository::replaceStaffing(qint64 stationId,
                                                                               QList<StaffingRequirementDto> requirements) const
{
    // A local copy, because the repository may be gone by the time the awaited reply arrives.
    const auto client = m_client;
    // The body is a bare array without an enclosing object. Created explicitly, it stays [] for an
    // empty list, where a default Json would be sent as null.
    Json body = Json::array();
    for (const StaffingRequirementDto &requirement : requirements)
        body.push_back(requirement.toUpsertJson());
    const Json reply = co_await client->put(stationPath(stationId, QStringLiteral("/staffing")), std::move(body));
    co_return decodeRecords<StaffingRequirementDto>(reply);
}

QCoro::Task<StaffingSettingsDto> ShiftTypeRepository::getStaffingSettings(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(stationPath(stationId, QStringLiteral("/staffing/settings")));
    co_return decodeObject<StaffingSettingsDto>(reply);
}

QCoro::Task<StaffingSettingsDto> ShiftTypeRepository::updateStaffingSettings(qint64 stationId, StaffingSettingsDto settings) const
{
    const auto client = m_client;
    // Settings have a path of their own below "/staffing", so saving them does not send the
    // requirements along.
    const Json reply = co_await client->put(stationPath(stationId, QStringLiteral("/staffing/settings")), settings.toJson());
    co_return decodeObject<StaffingSettingsDto>(reply);
}

const Provider<std::shared_ptr<ShiftTypeRepository>> shiftTypeRepositoryProvider(
    QStringLiteral("shiftTypeRepository"),
    [](Ref &ref) { return std::make_shared<ShiftTypeRepository>(ref.watch(apiClientProvider)); });
