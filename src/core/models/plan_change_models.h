#pragma once

// The plan-change log of a month: single cell changes with the swap, time off
// or sick report behind them, the month's plans, its open requests and
// counts. Unlike every other record these are read leniently: a value of the
// wrong kind gives absent or a default, and an entry that lacks what it needs
// (an id, a date, a timestamp) is dropped. Reading a log never fails on its content.

#include "core/models/absence_enums.h"
#include "core/models/activity_models.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/json_fwd.h"
#include "core/models/plan_enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class PlanChangeKind {
    Entered,
    Extended,
    Shortened,
    Deleted,
    Changed,
    Swapped,
    TimeOff,
    Vacation,
    TimeOffRevoked,
    Sick,
    Cover,
    SickEnded,
    PlanReleased,
    Unknown,
};

template<>
struct WireEnumTraits<PlanChangeKind> {
    using T = PlanChangeKind;
    static constexpr std::string_view kTypeName = "PlanChangeKind";
    static constexpr std::array kMembers{
        WireMember<T>{T::Entered, "ENTERED", u"Eingetragen"},
        WireMember<T>{T::Extended, "EXTENDED", u"Verlängert"},
        WireMember<T>{T::Shortened, "SHORTENED", u"Verkürzt"},
        WireMember<T>{T::Deleted, "DELETED", u"Gelöscht"},
        WireMember<T>{T::Changed, "CHANGED", u"Geändert"},
        WireMember<T>{T::Swapped, "SWAPPED", u"Getauscht"},
        WireMember<T>{T::TimeOff, "TIME_OFF", u"NG"},
        WireMember<T>{T::Vacation, "VACATION", u"Urlaub"},
        WireMember<T>{T::TimeOffRevoked, "TIME_OFF_REVOKED", u"Widerrufen"},
        WireMember<T>{T::Sick, "SICK", u"Krank"},
        WireMember<T>{T::Cover, "COVER", u"Eingesprungen"},
        WireMember<T>{T::SickEnded, "SICK_ENDED", u"Gesund gemeldet"},
        WireMember<T>{T::PlanReleased, "PLAN_RELEASED", u"Plan freigegeben"},
        WireMember<T>{T::Unknown, "UNKNOWN", u"Geändert"},
    };
    static constexpr T kFallback = T::Unknown;
};

// A cell's content before or after a change: a shift type or an own time.
struct PlanCellValue {
    std::optional<QString> label;
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<ShiftCategory> category;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    std::optional<qint64> breakMinutes;
    qint64 workMinutes = 0;
    bool duty = false;
    bool additional = false;

    // Absent for anything but a JSON object.
    [[nodiscard]] static std::optional<PlanCellValue> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanCellValue &, const PlanCellValue &) = default;
};

struct PlanChangeTimeOff {
    std::optional<qint64> requestId;
    std::optional<QString> groupId;
    TimeOffKind kind = TimeOffKind::FullDay;
    std::optional<QString> accountCode;
    QString accountLabel;
    bool vacation = false;
    std::optional<QDate> from;
    std::optional<QDate> to;
    qint64 days = 1;
    qint64 minutes = 0;
    std::optional<LocalTime> newEnd;

    [[nodiscard]] static std::optional<PlanChangeTimeOff> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanChangeTimeOff &, const PlanChangeTimeOff &) = default;
};

struct PlanChangeSwap {
    std::optional<qint64> swapId;
    std::optional<ActivityPerson> counterpart;
    std::optional<QDate> otherDate;
    std::optional<PlanCellValue> otherBefore;
    std::optional<PlanCellValue> otherAfter;
    bool requiresApproval = false;

    [[nodiscard]] static std::optional<PlanChangeSwap> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanChangeSwap &, const PlanChangeSwap &) = default;
};

struct PlanChangeSick {
    std::optional<qint64> reportId;
    std::optional<QDate> from;
    std::optional<QDate> to;
    qint64 days = 1;

    [[nodiscard]] static std::optional<PlanChangeSick> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanChangeSick &, const PlanChangeSick &) = default;
};

struct PlanChangeRefs : PlanRecordRefs {
    // Never absent: a non-object gives the empty references.
    [[nodiscard]] static PlanChangeRefs fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanChangeRefs &, const PlanChangeRefs &) = default;
};

// One earlier change of the same cell.
struct PlanDayHistoryEntry {
    QDateTime at;
    PlanChangeKind kind = PlanChangeKind::Unknown;
    std::optional<QString> kindWire; // written back instead of the member's wire
    std::optional<PlanCellValue> before;
    std::optional<PlanCellValue> after;
    qint64 deltaMinutes = 0;
    ActivityActor actor;
    std::optional<PlanStatus> phase;
    bool afterRelease = false;
    std::optional<QString> comment;
    std::optional<ActivityPerson> commentBy;
    std::optional<QString> changeId;

    // Absent without a timestamp "at".
    [[nodiscard]] static std::optional<PlanDayHistoryEntry> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanDayHistoryEntry &, const PlanDayHistoryEntry &) = default;
};

struct PlanChange {
    QString id;
    QDate date;
    std::optional<ActivityStation> station;
    ActivityPerson user; // id 0 when the server names nobody
    PlanChangeKind kind = PlanChangeKind::Unknown;
    PlanChangeStatus status = PlanChangeStatus::Applied;
    QString title;
    std::optional<PlanCellValue> before;
    std::optional<PlanCellValue> after;
    qint64 deltaMinutes = 0;
    ActivityActor actor;
    QDateTime at;
    bool afterRelease = false;
    std::optional<QString> comment;
    std::optional<ActivityPerson> commentBy;
    std::optional<QString> note;
    std::optional<PlanChangeSwap> swap;
    std::optional<PlanChangeTimeOff> timeOff;
    std::optional<PlanChangeSick> sick;
    PlanChangeRefs refs;
    QList<PlanDayHistoryEntry> history; // earliest first

    // Absent without an id, a valid date or a timestamp "at".
    [[nodiscard]] static std::optional<PlanChange> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanChange &, const PlanChange &) = default;
};

struct PlanChangeStats {
    qint64 changes = 0;
    qint64 people = 0;
    qint64 afterRelease = 0;
    qint64 deltaMinutes = 0;

    // The server's counts when "stats" is an object, else of(changes).
    [[nodiscard]] static PlanChangeStats fromJson(const Json &stats, const QList<PlanChange> &changes);
    // Minutes only of applied changes; people by distinct user id.
    [[nodiscard]] static PlanChangeStats of(const QList<PlanChange> &changes);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanChangeStats &, const PlanChangeStats &) = default;
};

struct PlanRef {
    qint64 planId = 0;
    std::optional<ActivityStation> station;
    std::optional<PlanStatus> status;
    std::optional<QDateTime> releasedAt;

    [[nodiscard]] static std::optional<PlanRef> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanRef &, const PlanRef &) = default;
};

struct PlanOpenSwapDay {
    QDate date;
    std::optional<PlanCellValue> before;
    std::optional<PlanCellValue> after;

    [[nodiscard]] static std::optional<PlanOpenSwapDay> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanOpenSwapDay &, const PlanOpenSwapDay &) = default;
};

// An open swap as the person of the log sees it.
struct PlanOpenSwap {
    std::optional<qint64> swapId;
    std::optional<ActivityPerson> counterpart;
    bool sentByMe = false;
    QList<PlanOpenSwapDay> days; // earliest first

    [[nodiscard]] static std::optional<PlanOpenSwap> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    // Days on which the person receives a duty.
    [[nodiscard]] QList<PlanOpenSwapDay> gets() const;
    // Days on which the person gives a duty away.
    [[nodiscard]] QList<PlanOpenSwapDay> gives() const;
    friend bool operator==(const PlanOpenSwap &, const PlanOpenSwap &) = default;
};

struct PlanOpenRequest {
    QString id;
    PlanOpenRequestType type = PlanOpenRequestType::Unknown;
    PlanOpenRequestStatus status = PlanOpenRequestStatus::Unknown;
    std::optional<ActivityStation> station;
    QDate date;
    std::optional<QDateTime> createdAt;
    std::optional<PlanOpenSwap> swap;
    std::optional<PlanChangeTimeOff> timeOff;

    [[nodiscard]] static std::optional<PlanOpenRequest> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const PlanOpenRequest &, const PlanOpenRequest &) = default;
};

struct PlanChanges {
    YearMonth month{1970, 1};
    QList<PlanRef> plans;
    QList<PlanOpenRequest> openRequests;
    QList<PlanChange> changes; // by date, then by time
    PlanChangeStats stats;

    // `requested` stands unless the document names a valid month of its own.
    [[nodiscard]] static PlanChanges fromJson(const Json &json, const YearMonth &requested);
    [[nodiscard]] Json toJson() const;
};
