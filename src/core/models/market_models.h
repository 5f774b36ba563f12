#pragma once

// The market of a station: duties a lead offers, members' applications, and
// the server's check of whether a person may take a duty.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/swap_enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct MarketCheckDto {
    MarketCheckResult result = MarketCheckResult::Warning;
    QString summary;
    QStringList blockers;
    QList<Finding> findings;
    bool qualificationOk = true;
    qint64 plannedMinutes = 0;
    qint64 targetMinutes = 0;
    qint64 differenceMinutes = 0;

    [[nodiscard]] static MarketCheckDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The offered duty: of a shift type, or an own time.
struct MarketShiftDto {
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    QString name;
    QString label;
    QString description;
    std::optional<QString> color;
    std::optional<ShiftCategory> category;
    bool custom = false;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    qint64 breakMinutes = 0;
    qint64 workMinutes = 0;
    std::optional<Qualification> requiredQualification;

    [[nodiscard]] static MarketShiftDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// One application, as the lead sees it.
struct MarketApplicantDto {
    qint64 applicationId = 0;
    UserRef user;
    MarketApplicationStatus status = MarketApplicationStatus::Closed;
    std::optional<QDateTime> appliedAt;
    std::optional<QString> comment;
    std::optional<Qualification> qualification;
    std::optional<MarketCheckDto> check;

    [[nodiscard]] static MarketApplicantDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The signed-in user's own part in an offer.
struct MarketMineDto {
    std::optional<MarketApplicationStatus> status; // absent: no application
    std::optional<QDateTime> appliedAt;
    std::optional<QString> comment;
    bool canApply = false;
    std::optional<QString> reason; // why the user may not apply
    std::optional<MarketCheckDto> check;

    [[nodiscard]] static MarketMineDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct MarketOfferDto {
    qint64 id = 0;
    qint64 stationId = 0;
    QString stationName;
    QDate date;
    MarketOfferStatus status = MarketOfferStatus::Cancelled;
    MarketShiftDto shift;
    std::optional<QString> note;
    std::optional<UserRef> createdBy;
    std::optional<QDateTime> createdAt;
    std::optional<UserRef> assignedTo;
    std::optional<UserRef> decidedBy;
    std::optional<QDateTime> decidedAt;
    QList<MarketApplicantDto> applicants;
    bool canManage = false;
    std::optional<MarketMineDto> mine;

    [[nodiscard]] static MarketOfferDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] bool isOpen() const;
    // Open, the server lets the user apply, and no application of theirs waits.
    [[nodiscard]] bool canApplyNow() const;
    [[nodiscard]] QList<MarketApplicantDto> pendingApplicants() const;
};

// Body with which a lead offers a duty: a shift type, or both times of an own time.
struct MarketOfferCreate {
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    std::optional<qint64> breakMinutes;
    std::optional<QString> note;

    [[nodiscard]] Json toJson() const;
};
