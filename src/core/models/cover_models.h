#pragma once

// Cover for a duty whose holder reported sick: the suggestions a lead gets
// for one sick day, and the request sent to one colleague.

#include "core/models/absence_enums.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/sick_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The duty to be covered, as planned.
struct CoverShiftDto {
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    QString label;
    QString description; // falls back to the label
    std::optional<QString> color;
    std::optional<ShiftCategory> category;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    qint64 workMinutes = 0;

    [[nodiscard]] static CoverShiftDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct CoverRequestDto {
    qint64 id = 0;
    qint64 sickReportId = 0;
    qint64 stationId = 0;
    QString stationName;
    QDate date;
    CoverShiftDto shift;
    CoverRequestStatus status = CoverRequestStatus::Closed;
    UserRef user; // the colleague who is asked
    std::optional<UserRef> requestedBy;
    std::optional<UserRef> sickUser;
    std::optional<QString> message;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> respondedAt;
    std::optional<QString> responseComment;
    QList<Finding> findings;
    bool canRespond = false;

    [[nodiscard]] static CoverRequestDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The worst severity of the findings; absent without findings.
    [[nodiscard]] std::optional<Severity> worstSeverity() const;
};

struct CoverCandidateDto {
    UserRef user;
    std::optional<Qualification> qualification;
    bool qualificationOk = true;
    std::optional<QString> currentLabel;
    CoverResult result = CoverResult::Ok;
    QString summary;
    QList<Finding> findings;
    qint64 plannedMinutes = 0;
    qint64 targetMinutes = 0;
    qint64 differenceMinutes = 0;
    std::optional<qint64> pendingRequestId;
    bool declined = false;

    [[nodiscard]] static CoverCandidateDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct CoverSuggestionsDto {
    qint64 sickReportId = 0;
    QDate date;
    qint64 stationId = 0;
    CoverShiftDto shift;
    std::optional<Qualification> requiredQualification;
    std::optional<StaffingInfoDto> staffing;
    QList<CoverCandidateDto> candidates; // in the server's order

    [[nodiscard]] static CoverSuggestionsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
