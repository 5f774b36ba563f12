#pragma once

// Pool people (outside staff shown as extra plan rows) and their duties.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/validation_models.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct PoolDutyDto {
    qint64 id = 0;
    qint64 poolPersonId = 0;
    QString firstName;
    QString lastName;
    QString displayName;
    Qualification qualification = Qualification::Unknown;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    bool custom = true;
    std::optional<QString> rawLabel; // the key "label" as read
    std::optional<ShiftCategory> category;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    qint64 workMinutes = 0;
    std::optional<QString> note;
    std::optional<UserRef> updatedBy;
    std::optional<QDateTime> updatedAt;

    [[nodiscard]] static PoolDutyDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // The chip text; also what toJson() writes under "label".
    [[nodiscard]] QString label() const;
};

struct PoolPersonDto {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString displayName;
    Qualification qualification = Qualification::Unknown;
    qint64 dutiesHere = 0;
    std::optional<QDate> lastUsedHere;
    bool active = true;
    std::optional<QDateTime> createdAt;
    std::optional<UserRef> createdBy;

    [[nodiscard]] static PoolPersonDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A pool person created together with a duty.
struct PoolPersonCreate {
    QString firstName;
    QString lastName;
    Qualification qualification = Qualification::Unknown;

    [[nodiscard]] Json toJson() const;
};

// Names either an existing person or a new one, and either a shift type or own times.
struct PoolDutyUpsert {
    std::optional<qint64> id;
    std::optional<qint64> poolPersonId;
    std::optional<PoolPersonCreate> newPerson;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<LocalTime> startTime;
    std::optional<LocalTime> endTime;
    std::optional<QString> note;

    [[nodiscard]] Json toJson() const;
};

// One row of the plan's pool section; names come from the person's first duty.
struct PoolPersonRow {
    qint64 poolPersonId = 0;
    QString firstName;
    QString lastName;
    QString displayName;
    Qualification qualification = Qualification::Unknown;
    qint64 dutyCount = 0;
};

struct PoolDutyChangeResponse {
    std::optional<PoolDutyDto> poolDuty; // none after a delete
    std::optional<PoolPersonDto> poolPerson;
    qint64 planVersion = 0;
    ValidationDto validation;

    [[nodiscard]] static PoolDutyChangeResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};
