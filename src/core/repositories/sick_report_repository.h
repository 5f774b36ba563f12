/*
 * Declares the operations on sick reports and what hangs on them: attachments, cover and station
 * contacts. The calls are coroutines on one shared ApiClient, and no reports are cached between
 * them. A caller typically files a report, takes its id from the reply and passes that id to the
 * later steps. If filing is refused because a report exists, existingSickReportId gets the id from
 * the caught exception instead.
 */
#pragma once

// Sick reports: reading and reporting, extending, ending and withdrawing,
// the lead's acknowledgement, attachments (upload, download, deletion),
// cover suggestions and requests, and the station's contacts.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/cover_models.h"
#include "core/models/sick_models.h"
#include "core/models/station_contact_models.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class SickReportRepository final {
public:
    // The client must not be null, as it is used without a check.
    explicit SickReportRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<SickReportDto> getReport(qint64 reportId) const;
    [[nodiscard]] QCoro::Task<QList<SickReportDto>> getStationReports(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<QList<SickReportDto>> getMine() const;
    [[nodiscard]] QCoro::Task<QList<CoverRequestDto>> getMyCoverRequests() const;
    // Files for the signed-in person, while reportFor files through a station; both take the same
    // SickReportCreate.
    [[nodiscard]] QCoro::Task<SickReportResultDto> report(SickReportCreate report) const;
    [[nodiscard]] QCoro::Task<SickReportResultDto> reportFor(qint64 stationId, SickReportCreate report) const;
    // No last day: an open end.
    [[nodiscard]] QCoro::Task<SickReportResultDto> extend(qint64 reportId, std::optional<QDate> until) const;
    // Unlike in extend, the date is required here: an end without a last day cannot be expressed.
    [[nodiscard]] QCoro::Task<SickReportResultDto> end(qint64 reportId, QDate lastSickDay) const;
    [[nodiscard]] QCoro::Task<SickReportResultDto> withdraw(qint64 reportId) const;
    [[nodiscard]] QCoro::Task<SickReportDto> acknowledge(qint64 reportId) const;
    [[nodiscard]] QCoro::Task<SickReportDto> confirmationReceived(qint64 reportId) const;
    [[nodiscard]] QCoro::Task<QList<SickAttachmentDto>> getAttachments(qint64 reportId) const;
    // One multipart file part; progress runs from 0 to 1.
    [[nodiscard]] QCoro::Task<SickAttachmentDto> uploadAttachment(qint64 reportId, QByteArray bytes, QString fileName,
                                                                  ApiClient::Progress progress = {}) const;
    // Takes the attachment's id, not the report's; both are plain qint64, so a mix-up compiles.
    // The whole content is returned in memory at once.
    [[nodiscard]] QCoro::Task<QByteArray> downloadAttachment(qint64 attachmentId) const;
    [[nodiscard]] QCoro::Task<void> deleteAttachment(qint64 attachmentId) const;
    // Suggestions are for one day and one station. requestCover takes the same three values plus
    // the chosen person.
    [[nodiscard]] QCoro::Task<CoverSuggestionsDto> getCoverSuggestions(qint64 reportId, QDate day, qint64 stationId) const;
    [[nodiscard]] QCoro::Task<CoverRequestDto> requestCover(qint64 reportId, QDate day, qint64 stationId, qint64 userId) const;
    [[nodiscard]] QCoro::Task<CoverRequestDto> acceptCover(qint64 coverRequestId) const;
    // The comment is optional; without one, null is sent in its place.
    [[nodiscard]] QCoro::Task<CoverRequestDto> declineCover(qint64 coverRequestId, std::optional<QString> comment) const;
    [[nodiscard]] QCoro::Task<StationContactsDto> getContacts(qint64 stationId) const;
    // Contacts and the notification flag are saved together in one request.
    [[nodiscard]] QCoro::Task<StationContactsDto> saveContacts(qint64 stationId, QList<StationContactUpsert> contacts,
                                                               bool notifyOnSickReport) const;

private:
    // For paths below a single report only; station, "/me", attachment and cover request paths are
    // built separately.
    [[nodiscard]] static QString reportPath(qint64 reportId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

// The id of the existing report that a "SICK_REPORT_EXISTS" refusal names
// (also when the refusal comes wrapped); none for anything else. Never fails.
[[nodiscard]] std::optional<qint64> existingSickReportId(std::exception_ptr error);

extern const Provider<std::shared_ptr<SickReportRepository>> sickReportRepositoryProvider;
