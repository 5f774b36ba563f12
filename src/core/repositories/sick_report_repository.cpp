/*
 * Performs the requests around sick reports, from filing one to finding cover, and reads the id of
 * an existing report out of a refusal. The paths have several roots: "/me" for the signed-in
 * person, "/stations" for a station's view, and "/sick-reports", "/cover-requests" or
 * "/sick-report-attachments" for a single record. Methods await one request on a local copy of the
 * client and then decode the reply, except for the attachment download, which passes raw bytes on,
 * and the attachment deletion. A reply that its reader refuses ends the task with a ModelError.
 */
#include "core/repositories/sick_report_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// Report 12 with the rest "/extend" gives "/sick-reports/12/extend"; without a rest the report
// itself is addressed.
QString SickReportRepository::reportPath(qint64 reportId, const QString &rest)
{
    return QStringLiteral("/sick-reports/") + seg(reportId) + rest;
}

QCoro::Task<SickReportDto> SickReportRepository::getReport(qint64 reportId) const
{
    // Copied before the first await, so that the client outlives the suspension even if the
    // repository does not. After this line no member is touched.
    const auto client = m_client;
    const Json reply = co_await client->get(reportPath(reportId));
    // decodeObject is a plain function without an await, so on one thread no other coroutine can
    // run between clearing the last-read field and logging it.
    co_return decodeObject<SickReportDto>(reply);
}

QCoro::Task<QList<SickReportDto>> SickReportRepository::getStationReports(qint64 stationId) const
{
    const auto client = m_client;
    // Written out here, since reportPath starts at "/sick-reports" and not at a station.
    const Json reply = co_await client->get(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/sick-reports"));
    co_return decodeRecords<SickReportDto>(reply);
}

QCoro::Task<QList<SickReportDto>> SickReportRepository::getMine() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/sick-reports"));
    co_return decodeRecords<SickReportDto>(reply);
}

QCoro::Task<QList<CoverRequestDto>> SickReportRepository::getMyCoverRequests() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/cover-requests"));
    co_return decodeRecords<CoverRequestDto>(reply);
}

QCoro::Task<SickReportResultDto> SickReportRepository::report(SickReportCreate report) const
{
    const auto client = m_client;
    // No person is passed separately: the "/me" path stands for the account that makes the
    // request. reportFor sends the same kind of body to a station's path instead.
    const Json reply = co_await client->post(QStringLiteral("/me/sick-reports"), report.toJson());
    co_return decodeObject<SickReportResultDto>(reply);
}

QCoro::Task<SickReportResultDto> SickReportRepository::reportFor(qint64 stationId, SickReportCreate report) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/sick-reports"),
                                             report.toJson());
    co_return decodeObject<SickReportResultDto>(reply);
}

QCoro::Task<SickReportResultDto> SickReportRepository::extend(qint64 reportId, std::optional<QDate> until) const
{
    const auto client = m_client;
    Json body = Json::object();
    // The key is always sent. With no date it holds null, which stands for an open end, so leaving
    // it out would be a different request.
    body["until"] = dateToJsonOrNull(until);
    const Json reply = co_await client->post(reportPath(reportId, QStringLiteral("/extend")), std::move(body));
    co_return decodeObject<SickReportResultDto>(reply);
}

QCoro::Task<SickReportResultDto> SickReportRepository::end(qint64 reportId, QDate lastSickDay) const
{
    const auto client = m_client;
    Json body = Json::object();
    // dateToJson yields a Qt string here, which the JSON library does not store by itself, hence
    // the conversion to a standard string. The query in getCoverSuggestions takes the Qt string as
    // it is.
    body["lastSickDay"] = toStd(dateToJson(lastSickDay));
    const Json reply = co_await client->post(reportPath(reportId, QStringLiteral("/end")), std::move(body));
    co_return decodeObject<SickReportResultDto>(reply);
}

QCoro::Task<SickReportResultDto> SickReportRepository::withdraw(qint64 reportId) const
{
    const auto client = m_client;
    // The action lies in the path alone; no body is sent. Like extend and end, it answers with a
    // SickReportResultDto.
    const Json reply = co_await client->post(reportPath(reportId, QStringLiteral("/withdraw")));
    co_return decodeObject<SickReportResultDto>(reply);
}

QCoro::Task<SickReportDto> SickReportRepository::acknowledge(qint64 reportId) const
{
    const auto client = m_client;
    // Answers with the plain report, not with the result type that withdraw, end and extend
    // return.
    const Json reply = co_await client->post(reportPath(reportId, QStringLiteral("/acknowledge")));
    co_return decodeObject<SickReportDto>(reply);
}

QCoro::Task<SickReportDto> SickReportRepository::confirmationReceived(qint64 reportId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(reportPath(reportId, QStringLiteral("/confirmation-received")));
    co_return decodeObject<SickReportDto>(reply);
}

QCoro::Task<QList<SickAttachmentDto>> SickReportRepository::getAttachments(qint64 reportId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(reportPath(reportId, QStringLiteral("/attachments")));
    co_return decodeRecords<SickAttachmentDto>(reply);
}

QCoro::Task<SickAttachmentDto> SickReportRepository::uploadAttachment(qint64 reportId, QByteArray bytes, QString fileName,
                                                                      ApiClient::Progress progress) const
{
    const auto client = m_client;
    // The upload lies under /me/, unlike the other operations on a report.
    const QString path = QStringLiteral("/me/sick-reports/") + seg(reportId) + QStringLiteral("/attachments");
    // Bytes, file name and progress callback are moved into the call and must not be used after
    // this line.
    const Json reply = co_await client->postMultipart(path, std::move(bytes), std::move(fileName), std::move(progress));
    co_return decodeObject<SickAttachmentDto>(reply);
}

QCoro::Task<QByteArray> SickReportRepository::downloadAttachment(qint64 attachmentId) const
{
    const auto client = m_client;
    // The content is no JSON, so it comes through getBytes and skips the decoders. Only the bytes
    // of the reply are handed on.
    const ByteReply reply =
        co_await client->getBytes(QStringLiteral("/sick-report-attachments/") + seg(attachmentId) + QStringLiteral("/content"));
    co_return reply.bytes;
}

QCoro::Task<void> SickReportRepository::deleteAttachment(qint64 attachmentId) const
{
    // Addressed by the attachment's own id; the report it belongs to is not needed.
    const auto client = m_client;
    (void)co_await client->del(QStringLiteral("/sick-report-attachments/") + seg(attachmentId));
}

QCoro::Task<CoverSuggestionsDto> SickReportRepository::getCoverSuggestions(qint64 reportId, QDate day, qint64 stationId) const
{
    const auto client = m_client;
    ApiQuery query;
    // The day and the station narrow the suggestions and go into the query, as a GET carries no
    // body here.
    query.push_back({QStringLiteral("date"), dateToJson(day)});
    query.push_back({QStringLiteral("stationId"), stationId});
    const Json reply = co_await client->get(reportPath(reportId, QStringLiteral("/cover-suggestions")), std::move(query));
    co_return decodeObject<CoverSuggestionsDto>(reply);
}

QCoro::Task<CoverRequestDto> SickReportRepository::requestCover(qint64 reportId, QDate day, qint64 stationId,
                                                                qint64 userId) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["date"] = toStd(dateToJson(day));
    body["stationId"] = stationId;
    body["userId"] = userId;
    // The key is sent as an explicit null, since this method has no parameter for a message.
    body["message"] = nullptr;
    const Json reply = co_await client->post(reportPath(reportId, QStringLiteral("/cover-requests")), std::move(body));
    co_return decodeObject<CoverRequestDto>(reply);
}

QCoro::Task<CoverRequestDto> SickReportRepository::acceptCover(qint64 coverRequestId) const
{
    const auto client = m_client;
    // An acceptance carries no comment, yet the body is still sent, as {"comment": null}.
    // declineCover uses the same form and fills in the text when there is one.
    const Json reply = co_await client->post(QStringLiteral("/cover-requests/") + seg(coverRequestId) + QStringLiteral("/accept"),
                                             commentBody(std::nullopt));
    co_return decodeObject<CoverRequestDto>(reply);
}

QCoro::Task<CoverRequestDto> SickReportRepository::declineCover(qint64 coverRequestId, std::optional<QString> comment) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(QStringLiteral("/cover-requests/") + seg(coverRequestId) + QStringLiteral("/decline"),
                                             commentBody(comment));
    co_return decodeObject<CoverRequestDto>(reply);
}

QCoro::Task<StationContactsDto> SickReportRepository::getContacts(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/contacts"));
    co_return decodeObject<StationContactsDto>(reply);
}

QCoro::Task<StationContactsDto> SickReportRepository::saveContacts(qint64 stationId, QList<StationContactUpsert> contacts,
                                                                   bool notifyOnSickReport) const
{
    const auto client = m_client;
    // Starts as an array, so that an empty contact list is sent as [] and not as null.
    Json list = Json::array();
    for (const StationContactUpsert &contact : contacts)
        list.push_back(contact.toJson());
    Json body = Json::object();
    body["contacts"] = std::move(list);
    // The flag shares the request with the contacts, so a caller who changes only one of them must
    // still pass the current value of the other.
    body["notifyOnSickReport"] = notifyOnSickReport;
    const Json reply = co_await client->put(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/contacts"),
                                            std::move(body));
    co_return decodeObject<StationContactsDto>(reply);
}

// Works through the refusal step by step and gives up with no id as soon as something does not
// fit. For example, a body of {"summary": {"sickReportId": 42}} under the code SICK_REPORT_EXISTS
// gives 42.
std::optional<qint64> existingSickReportId(std::exception_ptr error)
{
    // Unwrapped first, because the ApiException may sit inside another error.
    const auto api = asApiException(unwrapError(error));
    if (!api || api->code() != QLatin1String("SICK_REPORT_EXISTS"))
        return std::nullopt;
    const std::string text = api->body().value_or(QString()).toStdString();
    // The false switches off parse exceptions: broken or missing text gives a discarded value,
    // which the next check catches.
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    const auto summary = parsed.find("summary");
    // The end check must come first, since the iterator may not be dereferenced when the key is
    // absent.
    if (summary == parsed.end() || !summary->is_object())
        return std::nullopt;
    const auto id = summary->find("sickReportId");
    // Being a number does not make it a whole one: fractions pass this check as well.
    if (id == summary->end() || !id->is_number())
        return std::nullopt;
    try {
        return readIntOrNull(*id);
    } catch (const ModelError &) {
        // A number that the reader refuses counts as no id, so the ModelError does not reach the
        // caller, who is already handling an error.
        return std::nullopt;
    }
}

const Provider<std::shared_ptr<SickReportRepository>> sickReportRepositoryProvider(
    QStringLiteral("sickReportRepository"),
    [](Ref &ref) { return std::make_shared<SickReportRepository>(ref.watch(apiClientProvider)); });
