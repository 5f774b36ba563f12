#pragma once

// Sick reports: the report with its days on each station, the brief cover
// requests and the staffing of a sick day, the certificate attachments, what
// the server allows on a report, and the bodies and answers of its writes.

#include "core/models/absence_enums.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/validation_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A cover request as listed on a sick day.
struct CoverRequestBriefDto {
    qint64 id = 0;
    UserRef user;
    CoverRequestStatus status = CoverRequestStatus::Closed;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> respondedAt;
    std::optional<QString> responseComment;

    [[nodiscard]] static CoverRequestBriefDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The staffing of a station for the duty of a day.
struct StaffingInfoDto {
    bool ok = true;
    QString text;
    std::optional<qint64> required;
    std::optional<qint64> actual;
    QList<StaffingStatusDto> statuses;

    [[nodiscard]] static StaffingInfoDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// One calendar day of a report on one station, with the duty planned for it.
struct SickDayDto {
    qint64 id = 0;
    QDate date;
    qint64 stationId = 0;
    QString stationName;
    std::optional<qint64> planId;
    SickDayState state = SickDayState::Skipped;
    std::optional<qint64> originalShiftTypeId;
    std::optional<QString> originalCode;
    std::optional<QString> originalLabel;
    std::optional<QString> originalDescription;
    std::optional<QString> originalColor;
    std::optional<ShiftCategory> originalCategory;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    qint64 workMinutes = 0;
    std::optional<UserRef> coveredBy;
    std::optional<StaffingInfoDto> staffing;
    // Absent and empty stay apart, also when written and read again.
    std::optional<QList<CoverRequestBriefDto>> coverRequests;

    [[nodiscard]] static SickDayDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // Marked sick and nobody has taken the duty over.
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] QList<CoverRequestBriefDto> pendingRequests() const;
};

// A photo or PDF of the sick-leave certificate.
struct SickAttachmentDto {
    qint64 id = 0;
    qint64 sickReportId = 0;
    QString fileName;
    QString contentType = QStringLiteral("application/octet-stream");
    qint64 size = 0;
    std::optional<QDateTime> uploadedAt;
    std::optional<UserRef> uploadedBy;
    bool deletable = false;

    [[nodiscard]] static SickAttachmentDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // JPEG, PNG or WebP exactly; HEIC and types with parameters are not shown inline.
    [[nodiscard]] bool isDisplayableImage() const;
    [[nodiscard]] bool isPdf() const;
};

// What the server lets the current user do; an absent flag allows nothing.
struct SickPermissionsDto {
    bool extend = false;
    bool end = false;
    bool withdraw = false;
    bool acknowledge = false;
    bool confirmReceipt = false;
    bool uploadAttachment = false;
    bool requestCover = false;

    // The shared set with every flag false.
    [[nodiscard]] static const SickPermissionsDto &none();
    [[nodiscard]] static SickPermissionsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct SickStationRef {
    qint64 id = 0;
    QString name;

    [[nodiscard]] static SickStationRef fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct SickReportDto {
    qint64 id = 0;
    std::optional<qint64> organizationId;
    UserRef user;
    std::optional<QString> userPhone;
    std::optional<QString> userPhoneDisplay;
    QList<SickStationRef> stations;
    QDate from;
    std::optional<QDate> until; // absent for an open end
    bool openEnded = true;
    std::optional<QDate> markedUntil;
    std::optional<QDate> lastSickDay; // set once the report was ended
    SickReportStatus status = SickReportStatus::Ended;
    std::optional<QString> message;
    std::optional<QDateTime> createdAt;
    std::optional<UserRef> createdBy;
    bool reportedByAdmin = false;
    std::optional<QDateTime> acknowledgedAt;
    std::optional<UserRef> acknowledgedBy;
    std::optional<QDateTime> endedAt;
    std::optional<UserRef> endedBy;
    std::optional<QDateTime> confirmationReceivedAt;
    std::optional<UserRef> confirmationReceivedBy;
    qint64 attachmentCount = 0;
    qint64 affectedShifts = 0;
    qint64 openShifts = 0;
    qint64 understaffedShifts = 0;
    QList<SickDayDto> days;
    SickPermissionsDto permissions;

    [[nodiscard]] static SickReportDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    // The stored number when it holds more than blanks, as stored.
    [[nodiscard]] std::optional<QString> phoneToCall() const;
    // Marked or kept days, in the order of `days`.
    [[nodiscard]] QList<SickDayDto> affectedDays() const;
    // Marked days nobody has taken over, in the order of `days`.
    [[nodiscard]] QList<SickDayDto> openDays() const;
    // One marked or skipped day per date, a marked day winning over a skipped
    // one, sorted by date.
    [[nodiscard]] QList<SickDayDto> sickDays() const;
    // The server's flag, or else an ended report whose last sick day is today
    // or later (local calendar days). Screens hide the action unless the flag allows it.
    [[nodiscard]] bool canExtend(const QDateTime &now) const;
};

// Body of a new report.
struct SickReportCreate {
    QDate from;
    std::optional<QDate> until;
    QString message;
    std::optional<qint64> userId;         // a lead reporting somebody else
    std::optional<qint64> organizationId; // the selected organisation

    [[nodiscard]] Json toJson() const;
};

// The answer to creating, extending, ending and withdrawing a report.
struct SickReportResultDto {
    SickReportDto report;
    QList<SickDayDto> affected;
    QList<SickDayDto> freeDays;
    QList<SickDayDto> restored;
    QList<SickDayDto> kept;
    QList<Finding> findings;

    [[nodiscard]] static SickReportResultDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
