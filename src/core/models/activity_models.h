#pragma once

// The user's own activity feed (GET /me/activity). Type and category stay the
// texts the server sent, so unlisted ones are written back unchanged. The
// small person, station and actor records are shared with the plan-change
// log, which reads them leniently.

#include "core/models/activity_enums.h"
#include "core/models/calendar_types.h"
#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

struct ActivityPerson {
    qint64 id = 0;
    QString displayName;

    [[nodiscard]] static ActivityPerson fromJson(const Json &json);
    // Lenient: absent without a whole-number id, a name of the wrong kind is empty.
    [[nodiscard]] static std::optional<ActivityPerson> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivityPerson &, const ActivityPerson &) = default;
};

struct ActivityStation {
    qint64 id = 0;
    QString name;

    [[nodiscard]] static ActivityStation fromJson(const Json &json);
    // Lenient: absent without a whole-number id, a name of the wrong kind is empty.
    [[nodiscard]] static std::optional<ActivityStation> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivityStation &, const ActivityStation &) = default;
};

struct ActivityActor {
    std::optional<qint64> id;
    QString displayName;
    ActivityActorRole role = ActivityActorRole::Employee;

    [[nodiscard]] static ActivityActor fromJson(const Json &json);
    // Never fails: anything but an object is the system, an unknown role an employee.
    [[nodiscard]] static ActivityActor fromJsonLenient(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivityActor &, const ActivityActor &) = default;
};

// The plan, swap, time-off request and sick report an entry points to; the
// activity log and the plan's change log both carry them.
struct PlanRecordRefs {
    std::optional<qint64> planId;
    std::optional<qint64> year;
    std::optional<qint64> month;
    std::optional<qint64> swapId;
    std::optional<qint64> timeOffRequestId;
    std::optional<qint64> sickReportId;

    // Each id as intAt reads it: strictly for the log, leniently for a plan's changes.
    [[nodiscard]] static PlanRecordRefs read(const std::function<std::optional<qint64>(std::string_view)> &intAt);
    // The six ids, in this order, null where absent.
    void writeTo(Json &out) const;
    friend bool operator==(const PlanRecordRefs &, const PlanRecordRefs &) = default;
};

struct ActivityRefs : PlanRecordRefs {
    std::optional<qint64> coverRequestId;
    std::optional<QString> accountTypeCode;
    std::optional<qint64> accountTypeId; // written only when present

    [[nodiscard]] static ActivityRefs fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivityRefs &, const ActivityRefs &) = default;
};

// A cell's content before or after a change: a shift, or a plain text. The
// server sends either a JSON text, a number or an object.
struct ActivityValue {
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    std::optional<QString> text;

    // Absent for null, a blank text or an object with no code, text or name;
    // a boolean or an array fails as asJsonMap() fails.
    [[nodiscard]] static std::optional<ActivityValue> fromJsonOrNull(const Json &json);
    // A plain JSON text when only `text` is set, else an object.
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivityValue &, const ActivityValue &) = default;
};

struct ActivitySwapDay {
    QDate date;
    std::optional<ActivityValue> before;
    std::optional<ActivityValue> after;
    std::optional<bool> beforeDuty;
    std::optional<bool> afterDuty;

    // Absent for a non-object or a missing or malformed "date".
    [[nodiscard]] static std::optional<ActivitySwapDay> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivitySwapDay &, const ActivitySwapDay &) = default;
};

struct ActivitySwapInfo {
    std::optional<ActivityPerson> counterpart;
    std::optional<QString> status;
    bool requiresApproval = false;
    bool sentByMe = false;
    QList<ActivitySwapDay> days; // earliest first
    std::optional<QString> comment;

    [[nodiscard]] static std::optional<ActivitySwapInfo> fromJsonOrNull(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ActivitySwapInfo &, const ActivitySwapInfo &) = default;
};

struct ActivityItem {
    QString id;
    QDateTime at;
    QString categoryWire;
    QString typeWire;
    QString title;
    std::optional<QString> detail;
    std::optional<ActivityActor> actor;
    std::optional<ActivityPerson> subject;
    std::optional<ActivityStation> station;
    std::optional<QDate> date;
    std::optional<ActivityValue> before;
    std::optional<ActivityValue> after;
    std::optional<qint64> amountMinutes;
    ActivityRefs refs;
    std::optional<ActivitySwapInfo> swap;

    [[nodiscard]] static ActivityItem fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] ActivityType type() const;
    // The listed category, else the category of the type.
    [[nodiscard]] ActivityCategory category() const;
};

struct ActivityPage {
    QList<ActivityItem> items;
    std::optional<QString> nextCursor;

    [[nodiscard]] static ActivityPage fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
