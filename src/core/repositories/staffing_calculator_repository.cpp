/*
 * Reads, saves and previews a station's staffing calculator, with all paths derived from one base.
 * Saving and previewing send the same input and decode the same result type; they differ only in
 * the verb and the path. A reply that its reader refuses is logged and ends the task with a
 * ModelError.
 */
#include "core/repositories/staffing_calculator_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

QString StaffingCalculatorRepository::base(qint64 stationId)
{
    return QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/staffing-calculator");
}

QCoro::Task<StaffingCalculatorDto> StaffingCalculatorRepository::get(qint64 stationId) const
{
    // Held locally so that the client survives the await without the repository.
    const auto client = m_client;
    const Json reply = co_await client->get(base(stationId));
    co_return decodeObject<StaffingCalculatorDto>(reply);
}

QCoro::Task<StaffingCalculatorDto> StaffingCalculatorRepository::save(qint64 stationId, CalculatorInput input) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(base(stationId), input.toJson());
    co_return decodeObject<StaffingCalculatorDto>(reply);
}

QCoro::Task<StaffingCalculatorDto> StaffingCalculatorRepository::preview(qint64 stationId, CalculatorInput input) const
{
    const auto client = m_client;
    // Station 7 gives "/stations/7/staffing-calculator/preview", sent as a POST where save uses
    // PUT on the base itself.
    const Json reply = co_await client->post(base(stationId) + QStringLiteral("/preview"), input.toJson());
    co_return decodeObject<StaffingCalculatorDto>(reply);
}

const Provider<std::shared_ptr<StaffingCalculatorRepository>> staffingCalculatorRepositoryProvider(
    QStringLiteral("staffingCalculatorRepository"),
    [](Ref &ref) { return std::make_shared<StaffingCalculatorRepository>(ref.watch(apiClientProvider)); });
