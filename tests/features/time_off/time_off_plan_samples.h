/*
 * Builds plan data and replies for tests from a few parameters, with no state beyond constants.
 * planWith() puts the month together, taking its two shift types from shiftType() and its single
 * optional entry from assignment(); the ids and times in those two have to agree, because an entry
 * refers to its type by id. accountsJson() and createdJson() turn model objects into the JSON a
 * test server can send.
 */
#pragma once

// A small month plan for the time-off sheets' tests: Anna (100) and Bernd
// (101), both at 40 hours a week, March 2025 of station 7, with one entry
// of the kind a case needs; and the JSON of balances and of a created day.

#include "core/models/account_models.h"
#include "core/models/plan_models.h"
#include "core/models/time_off_models.h"
#include "features/roster/plan_keys.h"
#include "time_off_samples.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QList>
#include <QString>

namespace time_off_plan_samples {

using namespace time_off_samples;

inline constexpr qint64 kColleague = 101;
inline const PlanKey kKey(kStation, YearMonth(2025, 3));
inline const QDate kMonday(2025, 3, 10);
// Spelled out for station 7 and March 2025, the station and month of kKey; they have to be changed
// together.
inline const QString kPlanPath = QStringLiteral("/api/stations/7/plans/2025/3");
inline const QString kCreatePath = QStringLiteral("/api/stations/7/time-off-requests");

enum class Entry { Day, LateCustom, Absence, None };

// The name follows from the code: F is called Frühdienst and any other code Urlaub, so a third
// type would need its own name. The id doubles as the sort order.
inline ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category, std::optional<LocalTime> start,
                              std::optional<LocalTime> end, qint64 pause)
{
    ShiftTypeDto t;
    t.id = id;
    t.stationId = kStation;
    t.code = code;
    t.name = code == QStringLiteral("F") ? QStringLiteral("Frühdienst") : QStringLiteral("Urlaub");
    t.category = category;
    t.startTime = start;
    t.endTime = end;
    t.breakMinutes = pause;
    t.color = QStringLiteral("#1E7FE6");
    t.sortOrder = id;
    return t;
}

// Makes one entry of the given kind. Fields a case doesn't mention keep the defaults of the DTO,
// which is how the custom entry goes without a shift type and the absence without times.
inline AssignmentDto assignment(Entry kind, qint64 userId, QDate date)
{
    AssignmentDto a;
    // Derived from the day alone, so 10 March gives 510. Two people on the same date would get the
    // same id; planWith() adds at most one entry.
    a.id = 500 + date.day();
    a.userId = userId;
    a.date = date;
    switch (kind) {
    case Entry::Day:
        a.shiftTypeId = 1;
        a.code = QStringLiteral("F");
        a.custom = false;
        a.startTime = LocalTime(7, 0);
        a.endTime = LocalTime(15, 30);
        a.breakMinutes = 30;
        // 07:00 to 15:30 is 510 minutes, less the 30 minute break.
        a.workMinutes = 480;
        a.category = ShiftCategory::Day;
        break;
    case Entry::LateCustom:
        a.startTime = LocalTime(17, 0);
        // Earlier than the start, so the shift ends on the next day: 17:00 to 01:00 is 480
        // minutes, less 30 for the break gives 450.
        a.endTime = LocalTime(1, 0);
        a.breakMinutes = 30;
        a.workMinutes = 450;
        break;
    case Entry::Absence:
        a.shiftTypeId = 2;
        a.code = QStringLiteral("U");
        a.custom = false;
        a.category = ShiftCategory::Absence;
        break;
    case Entry::None:
        break;
    }
    return a;
}

// Anna (100, 40 h a week) and Bernd (101); one entry for the cell under test.
inline MonthPlanDto planWith(Entry kind, qint64 userId, QDate date)
{
    MonthPlanDto::Fields f;
    f.id = 12;
    f.stationId = kStation;
    f.stationName = QStringLiteral("Chirurgie 2");
    f.year = 2025;
    f.month = 3;
    f.version = 3;
    PlanEmployeeDto me;
    me.userId = kMe;
    me.displayName = QStringLiteral("Anna Huber");
    me.weeklyMinutes = 2400;
    PlanEmployeeDto colleague;
    colleague.userId = kColleague;
    colleague.displayName = QStringLiteral("Bernd Koller");
    colleague.weeklyMinutes = 2400;
    f.employees = {me, colleague};
    for (int day = 1; day <= 31; ++day) {
        CalendarDayDto d;
        d.date = QDate(2025, 3, day);
        d.weekday = d.date.dayOfWeek();
        // Qt counts Monday as 1 and Sunday as 7, so 6 and 7 are the weekend. 1 March 2025 is a
        // Saturday and gets 6.
        d.weekend = d.weekday >= 6;
        f.days.append(d);
    }
    f.currentWriterUserIds = QList<qint64>{};
    f.shiftTypes = {shiftType(1, QStringLiteral("F"), ShiftCategory::Day, LocalTime(7, 0), LocalTime(15, 30), 30),
                    shiftType(2, QStringLiteral("U"), ShiftCategory::Absence, std::nullopt, std::nullopt, 0)};
    // With None the list of assignments stays as it is, and userId and date have no effect.
    if (kind != Entry::None)
        f.assignments = {assignment(kind, userId, date)};
    return MonthPlanDto(std::move(f));
}

inline Json accountsJson(const QList<AccountBalanceDto> &balances)
{
    Json list = Json::array();
    for (const AccountBalanceDto &b : balances)
        list.push_back(b.toJson());
    return list;
}

// The reply to a create with one granted or pending day. The id is fixed at 77 and the date at
// kMonday, whatever the test asked for.
inline Json createdJson(TimeOffStatus status, qint64 userId = kMe, TimeOffKind kind = TimeOffKind::FullDay)
{
    TimeOffResultDto result;
    result.requests = {day({.id = 77, .date = kMonday, .status = status, .kind = kind, .userId = userId})};
    return result.toJson();
}

} // namespace time_off_plan_samples
