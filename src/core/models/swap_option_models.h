#pragma once

// The swaps the server finds possible for a month plan, colleague by
// colleague, and its preview of one chosen swap before it is sent.

#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"

#include <QDate>
#include <QList>

#include <optional>

// Body asking for the possible swaps; only the given narrowings are sent.
struct SwapOptionsRequest {
    std::optional<QDate> myDate;
    std::optional<QDate> theirDate;
    std::optional<qint64> targetUserId;

    [[nodiscard]] Json toJson() const;
};

struct SwapOptionDto {
    QList<QDate> dates; // the days the swap request will carry
    QDate myDate;
    QDate theirDate;
    bool sameDay = false;
    std::optional<SwapShiftDto> myShift;
    std::optional<SwapShiftDto> theirShift;
    // Absent: the server gave no findings; empty: the option causes none.
    std::optional<QList<Finding>> findings;

    [[nodiscard]] static SwapOptionDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct SwapColleagueOptionsDto {
    UserRef user;
    QList<SwapOptionDto> options;
    std::optional<QString> reason; // why there is no swap with this colleague

    [[nodiscard]] static SwapColleagueOptionsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct SwapOptionsDto {
    std::optional<QDate> myDate;
    std::optional<QDate> theirDate;
    QList<SwapColleagueOptionsDto> colleagues;

    [[nodiscard]] static SwapOptionsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The first entry for the user; absent when the user is not listed.
    [[nodiscard]] std::optional<SwapColleagueOptionsDto> colleague(qint64 userId) const;
};

struct SwapPreviewDto {
    SwapType type = SwapType::Swap;
    bool requiresApproval = false;
    QList<SwapItemDto> items;
    QList<Finding> previewFindings;

    [[nodiscard]] static SwapPreviewDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
