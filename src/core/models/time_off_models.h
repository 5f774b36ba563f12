#pragma once

// Time-off requests (an early end, a whole day or a range of days, paid from a
// time account), their decisions and the count of requests awaiting a lead.

#include "core/models/absence_enums.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct TimeOffStationRef {
    qint64 id = 0;
    QString name;

    [[nodiscard]] static TimeOffStationRef fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct TimeOffAccountRef {
    qint64 id = 0;
    QString code;
    QString label; // falls back to the code, then to "NG"
    QString name;

    [[nodiscard]] static TimeOffAccountRef fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The duty that was planned on the request's day.
struct TimeOffShiftDto {
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    QString label;
    std::optional<ShiftCategory> category;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    std::optional<qint64> workMinutes; // absent stays absent, not 0

    [[nodiscard]] static TimeOffShiftDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// What the server lets the current user do; an absent flag allows nothing.
struct TimeOffPermissionsDto {
    bool approve = false;
    bool reject = false;
    bool revoke = false;
    bool withdraw = false;

    // The shared set with every flag false.
    [[nodiscard]] static const TimeOffPermissionsDto &none();
    [[nodiscard]] static TimeOffPermissionsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct TimeOffRequestDto {
    qint64 id = 0;
    std::optional<QString> groupId; // shared by the requests of one range
    TimeOffKind kind = TimeOffKind::FullDay;
    QDate date;
    UserRef user;
    TimeOffStationRef station;
    TimeOffAccountRef accountType;
    qint64 minutes = 0;
    std::optional<TimeOffShiftDto> originalShift;
    std::optional<LocalTime> newEnd;
    TimeOffStatus status = TimeOffStatus::Withdrawn;
    std::optional<QString> comment;
    std::optional<QString> decisionComment;
    std::optional<UserRef> decidedBy;
    std::optional<QDateTime> decidedAt;
    bool selfApproved = false;
    std::optional<UserRef> revokedBy;
    std::optional<QDateTime> revokedAt;
    std::optional<QString> revokeReason;
    std::optional<UserRef> createdBy;
    QDateTime createdAt;
    std::optional<qint64> balanceBeforeMinutes;
    QList<Finding> findings;
    TimeOffPermissionsDto permissions;

    [[nodiscard]] static TimeOffRequestDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The account does not cover the request: a "P04" finding, or a known
    // balance below the request's minutes.
    [[nodiscard]] bool balanceInsufficient() const;
};

// Body of a new request; every key is always sent, unused ones as null.
struct TimeOffCreate {
    TimeOffKind kind = TimeOffKind::FullDay;
    std::optional<QDate> date;
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<LocalTime> newEnd;
    std::optional<QString> accountTypeCode;
    std::optional<QString> comment;
    std::optional<qint64> userId; // a lead entering the request for somebody else

    [[nodiscard]] Json toJson() const;
};

struct TimeOffSkippedDayDto {
    QDate date;
    QString reason;

    [[nodiscard]] static TimeOffSkippedDayDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct TimeOffResultDto {
    QList<TimeOffRequestDto> requests;
    QList<TimeOffSkippedDayDto> skipped;
    QList<Finding> findings;

    [[nodiscard]] static TimeOffResultDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] qint64 totalMinutes() const;
};

struct StationPendingTimeOffDto {
    qint64 stationId = 0;
    QString stationName;
    qint64 openTimeOffRequests = 0;

    [[nodiscard]] static StationPendingTimeOffDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct PendingApprovalsDto {
    qint64 openTimeOffRequests = 0;
    QList<StationPendingTimeOffDto> stations;

    [[nodiscard]] static PendingApprovalsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The count of the first entry for the station; 0 when it is not listed.
    [[nodiscard]] qint64 openFor(qint64 stationId) const;
};
