#pragma once

// One day of a plan month as the server describes it.

#include "core/models/json_fwd.h"

#include <QDate>
#include <QString>

#include <optional>

struct CalendarDayDto {
    QDate date;
    qint64 weekday = 1; // 1 Monday … 7 Sunday
    bool weekend = false;
    std::optional<QString> holiday; // the public holiday's name

    [[nodiscard]] static CalendarDayDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool isNonWorkingDay() const { return weekend || holiday.has_value(); }

    friend bool operator==(const CalendarDayDto &, const CalendarDayDto &) = default;
};
