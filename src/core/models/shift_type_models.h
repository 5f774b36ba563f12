#pragma once

// Shift types of a station and its staffing requirements and settings.
// Enumeration fields that are sent back keep the raw text they were read from
// (the `...Wire` fields), so that a value this client does not know returns
// to the server unchanged.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/json_fwd.h"
#include "core/models/shift_type_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ShiftTypeDto {
    qint64 id = 0;
    qint64 stationId = 0;
    QString code;
    QString name;
    ShiftCategory category = ShiftCategory::Unknown;
    std::optional<QString> categoryWire;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    qint64 breakMinutes = 0;
    QString color;
    std::optional<AbsenceKind> absenceKind;
    std::optional<QString> absenceKindWire;
    std::optional<qint64> accountTypeId;
    CreditMode creditMode = CreditMode::None;
    std::optional<QString> creditModeWire;
    std::optional<Qualification> requiredQualification;
    std::optional<QString> requiredQualificationWire;
    qint64 sortOrder = 0;
    bool active = true;
    qint64 durationMinutes = 0;
    qint64 workMinutes = 0;
    QStringList catalogWarnings;
    bool breakEntry = true;
    bool noteEntry = false;
    bool freeTimes = false;

    [[nodiscard]] static ShiftTypeDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// Body of creating or changing a shift type; the server computes durations.
// The form copies the `...Wire` texts of the edited type and drops one when
// the person picks another member.
struct ShiftTypeUpsert {
    QString code;
    QString name;
    ShiftCategory category = ShiftCategory::Day;
    std::optional<QString> categoryWire;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    qint64 breakMinutes = 0;
    QString color;
    std::optional<AbsenceKind> absenceKind;
    std::optional<QString> absenceKindWire;
    std::optional<qint64> accountTypeId;
    CreditMode creditMode = CreditMode::None;
    std::optional<QString> creditModeWire;
    std::optional<Qualification> requiredQualification;
    std::optional<QString> requiredQualificationWire;
    qint64 sortOrder = 0;
    bool active = true;
    bool breakEntry = true;
    bool noteEntry = false;
    bool freeTimes = false;

    [[nodiscard]] Json toJson() const;
};

// A requirement targets a shift type, a shift category or a time window, on
// the days given by `dayType` or by the finer day filter.
struct StaffingRequirementDto {
    std::optional<qint64> id;
    std::optional<qint64> shiftTypeId;
    std::optional<QString> shiftCode;
    std::optional<DayType> dayType;
    qint64 minCount = 0;
    std::optional<Qualification> qualification;
    std::optional<QString> qualificationWire;
    QString label;
    std::optional<LocalTime> windowStart;
    std::optional<LocalTime> windowEnd;
    std::optional<QStringList> weekdays;
    std::optional<QString> monthDays;
    std::optional<QString> holidays;
    std::optional<ShiftCategory> countCategory;
    std::optional<QString> countCategoryWire;
    std::optional<qint64> maxCount;
    std::optional<qint64> whenShiftTypeId;
    std::optional<QString> whenShiftCode;
    std::optional<qint64> whenCount;
    bool active = true;
    bool blocking = false;

    [[nodiscard]] static StaffingRequirementDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // One element of the array that replaces the station's whole list.
    [[nodiscard]] Json toUpsertJson() const;
    // A category requirement without a time window.
    [[nodiscard]] bool isCategory() const;
};

struct StaffingSettingsDto {
    std::optional<qint64> minDutyMinutes;
    bool minDutyActive = false;
    std::optional<qint64> maxWishFreePerMonth; // none: no limit

    [[nodiscard]] static StaffingSettingsDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const StaffingSettingsDto &, const StaffingSettingsDto &) = default;
};
