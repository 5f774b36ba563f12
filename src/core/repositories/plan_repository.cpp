/*
 * Carries out the plan's requests: reads by station, and changes, history and exports by plan id.
 * Calls that yield a full month plan pass their reply through sharedPlan, so a status or writing
 * step hands back the plan as the server now sees it and needs no second read. Optional values
 * travel either as query entries or as explicit JSON nulls. Each request method keeps its own
 * client reference across the await and uses no member afterwards.
 */
#include "core/repositories/plan_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

namespace {

// Decodes once and shares the result as const, so holders can pass a large plan around without
// copying it, and none can change it under the others.
std::shared_ptr<const MonthPlanDto> sharedPlan(const Json &reply)
{
    return std::make_shared<const MonthPlanDto>(decodeObject<MonthPlanDto>(reply));
}

} // namespace

QString PlanRepository::planPath(qint64 planId, const QString &rest)
{
    return QStringLiteral("/plans/") + seg(planId) + rest;
}

QCoro::Task<std::shared_ptr<const MonthPlanDto>> PlanRepository::getMonthPlan(qint64 stationId, int year, int month) const
{
    const auto client = m_client;
    // The numbers are not zero-padded: March 2025 ends in /2025/3, not /2025/03. The
    // three-argument arg fills all places in one pass, so inserted text is not searched for
    // further markers.
    const QString path = QStringLiteral("/stations/%1/plans/%2/%3").arg(seg(stationId), QString::number(year), QString::number(month));
    const Json reply = co_await client->get(path);
    co_return sharedPlan(reply);
}

QCoro::Task<QList<PlanSummaryDto>> PlanRepository::getPlans(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/plans"));
    co_return decodeRecords<PlanSummaryDto>(reply);
}

// The two filters combine: neither gives the whole plan, userId alone one person, date alone one
// day, and both together one cell.
QCoro::Task<QList<PlanHistoryEntryDto>> PlanRepository::getHistory(qint64 planId, std::optional<qint64> userId,
                                                                   std::optional<QDate> date) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("userId"), userId});
    // An unset date is pushed as an empty QueryValue; the wrapping also gives both branches the
    // same type.
    query.push_back({QStringLiteral("date"), date ? QueryValue(dateToJson(*date)) : QueryValue(std::nullopt)});
    const Json reply = co_await client->get(planPath(planId, QStringLiteral("/history")), std::move(query));
    co_return decodeRecords<PlanHistoryEntryDto>(reply);
}

QCoro::Task<AssignmentChangeResponse> PlanRepository::upsertAssignment(qint64 planId, AssignmentUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(planPath(planId, QStringLiteral("/assignments")), upsert.toJson());
    co_return decodeObject<AssignmentChangeResponse>(reply);
}

QCoro::Task<AssignmentChangeResponse> PlanRepository::deleteAssignment(qint64 planId, QDate date, qint64 userId) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("userId"), userId});
    query.push_back({QStringLiteral("date"), dateToJson(date)});
    // The second parameter of del is the body. nullopt fills it so that the query lands in the
    // third, and the cell is named by the query alone.
    const Json reply = co_await client->del(planPath(planId, QStringLiteral("/assignments")), std::nullopt, std::move(query));
    co_return decodeObject<AssignmentChangeResponse>(reply);
}

QCoro::Task<std::shared_ptr<const MonthPlanDto>> PlanRepository::changeStatus(qint64 planId, PlanStatus status,
                                                                              std::optional<QString> comment,
                                                                              std::optional<bool> acknowledgeViolations) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["status"] = enumToJson(status);
    body["comment"] = toJsonValue(comment);
    // Three states stay distinct here: true, false and not answered. Testing the value instead of
    // the optional would turn an explicit false into null.
    body["acknowledgeViolations"] = acknowledgeViolations ? Json(*acknowledgeViolations) : Json(nullptr);
    const Json reply = co_await client->post(planPath(planId, QStringLiteral("/status")), std::move(body));
    co_return sharedPlan(reply);
}

QCoro::Task<std::shared_ptr<const MonthPlanDto>> PlanRepository::completeWriting(qint64 planId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(planPath(planId, QStringLiteral("/writing/complete")));
    co_return sharedPlan(reply);
}

// userId goes into the query, not the body, hence the nullopt in the body's place; without a user
// the entry is pushed empty.
QCoro::Task<std::shared_ptr<const MonthPlanDto>> PlanRepository::skipWriting(qint64 planId, std::optional<qint64> userId) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("userId"), userId});
    const Json reply = co_await client->post(planPath(planId, QStringLiteral("/writing/skip")), std::nullopt, std::move(query));
    co_return sharedPlan(reply);
}

QCoro::Task<QUrl> PlanRepository::exportLink(qint64 planId) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["format"] = "CSV";
    const Json reply = co_await client->post(planPath(planId, QStringLiteral("/export-link")), std::move(body));
    // Uses the base URL of the client that made the request, which the local reference kept alive
    // over the await.
    co_return readDownloadLink(reply, client->baseUrl());
}

QCoro::Task<QByteArray> PlanRepository::exportPdf(qint64 planId, bool landscape) const
{
    const auto client = m_client;
    const QString format = landscape ? QStringLiteral("PDF_LANDSCAPE") : QStringLiteral("PDF_PORTRAIT");
    // The format is part of the path string here, not an ApiQuery entry: landscape true ends it in
    // ?format=PDF_LANDSCAPE. getBytes is used because the answer is a PDF and not JSON.
    const ByteReply reply = co_await client->getBytes(planPath(planId, QStringLiteral("/export?format=") + format));
    co_return reply.bytes;
}

const Provider<std::shared_ptr<PlanRepository>> planRepositoryProvider(
    QStringLiteral("planRepository"),
    [](Ref &ref) { return std::make_shared<PlanRepository>(ref.watch(apiClientProvider)); });
