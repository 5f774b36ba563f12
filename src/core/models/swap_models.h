#pragma once

// Swap requests between two members of a station, and the short form the
// month plan carries.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/swap_enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// An open or applied swap as the month plan lists it.
struct OpenSwapDto {
    qint64 id = 0;
    SwapStatus status = SwapStatus::Stale;
    qint64 requesterId = 0;
    qint64 targetId = 0;
    QList<QDate> dates;

    [[nodiscard]] static OpenSwapDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The person is a party of the swap and one of its dates is that day.
    [[nodiscard]] bool touches(qint64 userId, const QDate &day) const;
};

// One side's duty on one day of a swap.
struct SwapShiftDto {
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    bool custom = true;
    QString name;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    QString color = QStringLiteral("#7C8FA3");
    ShiftCategory category = ShiftCategory::Unknown;
    qint64 workMinutes = 0;

    [[nodiscard]] static SwapShiftDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString label() const;
};

struct SwapItemDto {
    QDate date;
    std::optional<SwapShiftDto> requesterShift;
    std::optional<SwapShiftDto> targetShift;

    [[nodiscard]] static SwapItemDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// What the signed-in user may do with a swap; anything not granted is false.
struct SwapPermissionsDto {
    bool accept = false;
    bool decline = false;
    bool cancel = false;
    bool approve = false;
    bool reject = false;

    [[nodiscard]] static SwapPermissionsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct SwapRequestDto {
    qint64 id = 0;
    qint64 planId = 0;
    qint64 stationId = 0;
    QString stationName;
    qint64 year = 0;
    qint64 month = 0;
    SwapType type = SwapType::Swap;
    SwapStatus status = SwapStatus::Stale;
    UserRef requester;
    UserRef target;
    QList<SwapItemDto> items;
    std::optional<QString> message;
    bool requiresApproval = false;
    QList<Finding> previewFindings;
    QDateTime createdAt;
    std::optional<QDateTime> respondedAt;
    std::optional<QString> responseComment;
    std::optional<UserRef> decidedBy;
    std::optional<QDateTime> decidedAt;
    std::optional<QString> decisionComment;
    std::optional<QDateTime> appliedAt;
    SwapPermissionsDto permissions;

    [[nodiscard]] static SwapRequestDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] YearMonth yearMonth() const { return YearMonth(int(year), int(month)); }
};

// Body of proposing a swap, and of asking for its preview (without a message).
struct SwapCreate {
    qint64 targetUserId = 0;
    QList<QDate> dates;
    std::optional<QString> message;

    [[nodiscard]] Json toJson() const;
};
