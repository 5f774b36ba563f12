#pragma once

// The one write path of sick reports, cover requests, attachments and the
// station contacts. Every write but the contacts reloads what it may have
// changed (the sick lists, plans, own shifts, change logs, accounts and
// time-off requests) and asks for a new home-widget snapshot, before the
// caller sees the result; a refusal that shows the screen to be stale (404,
// 409, "INVALID_STATUS_TRANSITION") reloads them too before the same failure
// reaches the caller.
//
//   const auto commands = scope.read(sickCommandsProvider);
//   try { const SickReportResultDto answer = co_await commands->withdraw(report); }
//   catch (...) { showErrorMessage(this, describeError(std::current_exception(), sickErrorTexts)); }

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

struct CoverRequestDto;
struct SickAttachmentDto;
struct SickDayDto;
struct SickReportCreate;
struct SickReportDto;
struct SickReportResultDto;
struct StationContactUpsert;
struct StationContactsDto;

class SickCommands final {
public:
    // The repository is read at every call, so a write goes to the active account's server.
    explicit SickCommands(ProviderScope &scope) : m_scope(&scope) {}

    [[nodiscard]] QCoro::Task<SickReportResultDto> report(SickReportCreate body) const;
    [[nodiscard]] QCoro::Task<SickReportResultDto> reportFor(qint64 stationId, SickReportCreate body) const;
    // No day: an open end.
    [[nodiscard]] QCoro::Task<SickReportResultDto> extend(SickReportDto report, std::optional<QDate> until) const;
    [[nodiscard]] QCoro::Task<SickReportResultDto> end(SickReportDto report, QDate lastSickDay) const;
    [[nodiscard]] QCoro::Task<SickReportResultDto> withdraw(SickReportDto report) const;
    [[nodiscard]] QCoro::Task<SickReportDto> acknowledge(SickReportDto report) const;
    [[nodiscard]] QCoro::Task<SickReportDto> confirmationReceived(SickReportDto report) const;
    [[nodiscard]] QCoro::Task<void> deleteAttachment(SickAttachmentDto attachment) const;
    // The day's own date and station.
    [[nodiscard]] QCoro::Task<CoverRequestDto> requestCover(SickReportDto report, SickDayDto day, qint64 userId) const;
    [[nodiscard]] QCoro::Task<CoverRequestDto> acceptCover(CoverRequestDto request) const;
    [[nodiscard]] QCoro::Task<CoverRequestDto> declineCover(CoverRequestDto request, std::optional<QString> comment) const;
    // Reloads only the contact lists, and nothing after a failure.
    [[nodiscard]] QCoro::Task<StationContactsDto> saveContacts(qint64 stationId, QList<StationContactUpsert> contacts,
                                                               bool notifyOnSickReport) const;

    // The reload every write runs; the upload queue runs it after a stored file.
    void changed() const;

private:
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<SickCommands>> sickCommandsProvider;
