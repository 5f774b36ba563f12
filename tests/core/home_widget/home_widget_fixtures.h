/*
 * Turns a small spec with defaults into a complete MyShiftDto, so that a test names just the
 * fields it is about and gets a plain 07:00 to 15:00 day duty for the rest.
 */
#pragma once

// Entries of the member's own plan for the home-widget tests.

#include "core/models/custom_time.h"
#include "core/models/me_models.h"
#include "core/models/plan_models.h"

#include <QDate>
#include <QString>

#include <optional>

namespace home_widget_fixtures {

struct EntrySpec {
    QDate date;
    QString code = QStringLiteral("F");
    std::optional<LocalTime> start = LocalTime(7, 0);
    std::optional<LocalTime> end = LocalTime(15, 0);
    ShiftCategory category = ShiftCategory::Day;
    // Not derived from start and end: 450 minutes print as 7:30 h, although 07:00 to 15:00 spans
    // eight hours. Changing the times leaves it as it is.
    qint64 workMinutes = 450;
    QString color = QStringLiteral("#1E7FE6");
    QString station = QStringLiteral("Interne 3");
    bool custom = false;
    bool sick = false;
    bool additional = false;
};

[[nodiscard]] inline MyShiftDto entry(const EntrySpec &spec)
{
    MyShiftDto shift;
    shift.planId = 11;
    shift.stationId = 7;
    shift.stationName = spec.station;
    shift.date = spec.date;
    shift.custom = spec.custom;
    // A custom entry gets neither type id nor code; spec.code is ignored and the name comes from
    // the times.
    if (!spec.custom) {
        shift.shiftTypeId = 3;
        shift.code = spec.code;
        shift.name = spec.code + QStringLiteral("-Dienst");
    } else {
        shift.name = CustomTime::entryName(spec.start, spec.end);
    }
    shift.category = spec.category;
    shift.color = spec.color;
    shift.start = spec.start;
    shift.end = spec.end;
    shift.workMinutes = spec.workMinutes;
    shift.additional = spec.additional;
    if (spec.sick)
        shift.sick = SickMarkDto{91};
    return shift;
}

} // namespace home_widget_fixtures
