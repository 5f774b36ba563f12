/*
 * Builds a complete synthetic month plan in memory, reproducible from a seed, so that tests have a
 * populated roster to work on. Calendar, shift types and people come first, because the later
 * steps index into the shift types and address people as first user plus offset. Cells, findings,
 * time off and swaps draw from one shared random generator, while pool duties and staffing follow
 * fixed patterns of the day index. Findings and summaries gather in local lists and join the plan
 * at the end, which is then handed out as a shared constant object.
 */
#include "support/roster_fixture.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Break, duration and work minutes are the same for every type, whatever its start and end: 480
// minus the 30 minute break gives 450. The id doubles as the sort order.
ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category, std::optional<LocalTime> start,
                       std::optional<LocalTime> end,
                       const QString &color)
{
    ShiftTypeDto t;
    t.id = id;
    t.stationId = kRosterFixtureStation;
    t.code = code;
    t.name = u"Dienst "_s + code;
    t.category = category;
    t.startTime = start;
    t.endTime = end;
    t.breakMinutes = 30;
    t.color = color;
    t.sortOrder = id;
    t.durationMinutes = 480;
    t.workMinutes = 450;
    return t;
}

// Without a user or a date the finding is not tied to a single cell; the monthly target findings
// below pass no date. The message repeats the title.
Finding finding(const QString &ruleId, Severity severity, std::optional<qint64> userId, std::optional<QDate> date,
                const QString &title)
{
    Finding f;
    f.ruleId = ruleId;
    f.severity = severity;
    f.userId = userId;
    f.date = date;
    f.title = title;
    f.message = title;
    return f;
}

// The ok flag looks at the lower bound alone: 2 of 4 gives false, 3 of 2 gives true. A caller that
// also sets a maximum has to correct the flag itself.
StaffingStatusDto status(const QString &label, const QString &code, qint64 required, qint64 actual)
{
    StaffingStatusDto s;
    s.label = label;
    s.shiftCode = code;
    s.required = required;
    s.actual = actual;
    s.qualifiedActual = actual;
    s.ok = actual >= required;
    return s;
}

} // namespace

// The first day has to be the first of a month: the day count is that month's length and is added
// on from this date, so a later start would run into the next month. Zero people is allowed and
// gives a plan without employees, cells or a current writer.
MonthPlanPtr rosterFixturePlan(const RosterFixtureOptions &options)
{
    // The order of draws is part of the result: adding, removing or moving one changes everything
    // drawn after it for the same seed. The engine's sequence is fixed by the C++ standard but the
    // real distribution's is not, so plans may differ between standard libraries.
    std::mt19937 rng(options.seed);
    const auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // Gives 0 to n - 1; the lower bound of 1 avoids a division by zero when n is 0.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(qMax(1, n))); };

    MonthPlanDto::Fields f;
    f.id = options.planId;
    f.stationId = kRosterFixtureStation;
    f.stationName = u"Station 3B – Innere Medizin"_s;
    f.year = options.firstDay.year();
    f.month = options.firstDay.month();
    f.status = options.status;
    f.version = 57;
    f.deadline = options.firstDay.addDays(-9);

    const int dayCount = options.firstDay.daysInMonth();
    for (int d = 0; d < dayCount; ++d) {
        const QDate date = options.firstDay.addDays(d);
        CalendarDayDto day;
        day.date = date;
        day.weekday = date.dayOfWeek();
        // Qt counts weekdays from Monday as 1, so 6 and 7 are Saturday and Sunday.
        day.weekend = date.dayOfWeek() >= 6;
        f.days.push_back(day);
    }
    // A fixed number, not counted from the days above.
    f.workingDays = 21;

    // Position and id both matter here. Assignments pick from the first five entries by index, and
    // pool duties and market offers refer to id 1 with code T, so a new type belongs at the end.
    f.shiftTypes = {shiftType(1, u"T"_s, ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), u"#1E7FE6"_s),
                    shiftType(2, u"ND"_s, ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), u"#2F4253"_s),
                    shiftType(3, u"F"_s, ShiftCategory::Day, LocalTime(7, 0), LocalTime(13, 0), u"#5AA9F0"_s),
                    shiftType(4, u"RB"_s, ShiftCategory::OnCall, LocalTime(19, 0), LocalTime(7, 0), u"#F0A020"_s),
                    shiftType(5, u"X"_s, ShiftCategory::Free, std::nullopt, std::nullopt, u"#7C8FA3"_s)};

    const QStringList groupNames{u"Gruppe A"_s, u"Gruppe B"_s, u"Gruppe C"_s, u"Gruppe D"_s};
    const QStringList colors{u"#1666C2"_s, u"#1B6A3C"_s, u"#8A3B0E"_s, u"#5A3E8C"_s};
    QList<EmployeeSummaryDto> summaries;
    QList<Finding> findings;
    for (int p = 0; p < options.people; ++p) {
        const qint64 userId = options.firstUser + p;
        PlanEmployeeDto e;
        e.userId = userId;
        // 16 first names (women at even places, as the genders below) by 20
        // last names: 80 different people, short names that differ too.
        static const QStringList firstNames{
            u"Anna"_s,  u"Lukas"_s,  u"Sophie"_s, u"David"_s,   u"Lena"_s,      u"Florian"_s, u"Marie"_s, u"Stefan"_s,
            u"Julia"_s, u"Tobias"_s, u"Katharina"_s, u"Michael"_s, u"Sarah"_s, u"Matthias"_s, u"Elisabeth"_s, u"Jakob"_s};
        static const QStringList lastNames{u"Gruber"_s,  u"Huber"_s,   u"Bauer"_s,  u"Wagner"_s, u"Müller"_s,
                                           u"Pichler"_s, u"Steiner"_s, u"Moser"_s,  u"Mayer"_s,  u"Hofer"_s,
                                           u"Leitner"_s, u"Berger"_s,  u"Fuchs"_s,  u"Eder"_s,   u"Fischer"_s,
                                           u"Schmid"_s,  u"Winkler"_s, u"Weber"_s,  u"Schwarz"_s, u"Maier"_s};
        // The two lists wrap at different lengths, so person 16 is Anna Winkler rather than a
        // second Anna Gruber; the first repeat comes at person 80.
        e.displayName = firstNames[p % firstNames.size()] + u' ' + lastNames[p % lastNames.size()];
        e.qualification = p % 3 ? Qualification::Pfa : Qualification::Dgkp;
        e.gender = p % 2 ? Gender::Male : Gender::Female;
        e.weeklyMinutes = p % 4 ? 2400 : 1800;
        e.targetMinutes = 9600;
        e.writingPosition = p + 1;
        if (p % 5 == 0)
            e.color = colors[p % colors.size()];
        f.employees.push_back(e);

        WritingTurnDto turn;
        turn.userId = userId;
        turn.displayName = e.displayName;
        turn.position = p + 1;
        if (p < options.people / 4)
            turn.completedAt = QDateTime(options.firstDay.addDays(-26), QTime(10, 0), Qt::UTC);
        // The first quarter has finished writing, the next person is skipped and the one after
        // that is the current writer. With 20 people, 0 to 4 are done, 5 is skipped and 6 writes.
        turn.skipped = p == options.people / 4;
        if (options.groups > 0) {
            // People are dealt out to the groups in turn. Group numbers start at 1, and the names
            // repeat from the fifth group on.
            const int group = p % options.groups;
            turn.group = group + 1;
            turn.groupName = groupNames[group % groupNames.size()];
        }
        f.writingOrder.push_back(turn);

        EmployeeSummaryDto summary;
        summary.userId = userId;
        summary.targetMinutes = 9600;
        // The draw gives -6 to 6 whole hours around the target, so planned minutes run from 9240
        // to 9960.
        summary.plannedWorkMinutes = 9600 + (pick(13) - 6) * 60;
        summary.differenceMinutes = summary.plannedWorkMinutes - summary.targetMinutes;
        summaries.push_back(summary);
        if (p % 9 == 4)
            findings.push_back(finding(u"R10"_s, p % 2 ? Severity::Violation : Severity::Warning, userId, std::nullopt,
                                       u"Monatssoll überschritten"_s));
    }
    if (options.people > 0) {
        // The upper limit keeps the index inside the list for very small teams: a single person
        // gets index 0, not 1.
        const int writer = qMin(options.people - 1, options.people / 4 + 1);
        f.currentWriterUserId = options.firstUser + writer;
        f.currentWriterUserIds = QList<qint64>{options.firstUser + writer};
    }

    // Counts cells, not assignments: it moves on for empty cells too. An assignment's id is
    // therefore 1 + person * days + day, for example 65 for person 2 on day index 4 of a 30 day
    // month, however densely the plan is filled.
    qint64 id = 1;
    for (int p = 0; p < options.people; ++p) {
        const qint64 userId = options.firstUser + p;
        for (int d = 0; d < dayCount; ++d) {
            const QDate date = options.firstDay.addDays(d);
            // Drawn before the cell is known to be filled, because sickness is recorded either
            // way: as a separate sick day on an empty cell, as a mark on the assignment otherwise.
            const bool sick = chance(0.02);
            if (!chance(options.filled)) {
                if (sick)
                    f.sickDays.push_back(SickDayMarkDto{userId, date, 6000 + id});
                ++id;
                continue;
            }
            AssignmentDto a;
            a.id = id++;
            a.userId = userId;
            a.date = date;
            const int kind = pick(10);
            if (kind < 8) {
                // Values 0 to 7 wrap over five types, so T, ND and F come up twice as often as RB
                // and X. The remaining values 8 and 9 make a custom duty without a shift type.
                const ShiftTypeDto &type = f.shiftTypes[kind % 5];
                a.shiftTypeId = type.id;
                a.code = type.code;
                a.custom = false;
                a.category = type.category;
                a.startTime = type.startTime;
                a.endTime = type.endTime;
            } else {
                a.custom = true;
                a.startTime = LocalTime(8, 0);
                a.endTime = LocalTime(16, 30);
            }
            a.breakMinutes = 30;
            a.workMinutes = a.category == ShiftCategory::Free ? 0 : 450;
            a.additional = chance(0.03);
            if (chance(0.1))
                a.note = u"Tausch mit Kollegin"_s;
            a.outOfTurn = chance(0.02);
            a.changedAfterRelease = chance(0.03);
            if (sick)
                a.sick = SickMarkDto{5000 + a.id};
            f.assignments.push_back(a);
        }
    }

    // Findings on cells, of every severity.
    for (int i = 0; i < options.people * 2; ++i) {
        const qint64 userId = options.firstUser + pick(options.people);
        const QDate date = options.firstDay.addDays(pick(dayCount));
        // One draw sets both severity and rule, so they stay paired: 0 gives a violation of R03, 4
        // a warning of R07, 7 an info of R10. Several findings may land on the same cell.
        const int kind = pick(8);
        const Severity severity = kind < 2   ? Severity::Violation
                                  : kind < 5 ? Severity::Warning
                                  : kind < 7 ? Severity::Unclear
                                             : Severity::Info;
        findings.push_back(finding(u"R%1"_s.arg(3 + kind, 2, 10, QChar(u'0')), severity, userId, date,
                                   u"Ruhezeit unterschritten"_s));
    }

    // Time off: requested and decided, full days and early ends.
    for (int t = 0; t < options.people; ++t) {
        // Person and day are drawn, so someone may have several markers or none. Kind, status and
        // account follow the index with periods 3, 2 and 5, which mixes their combinations.
        TimeOffMarkerDto marker;
        marker.requestId = 700 + t;
        marker.userId = options.firstUser + pick(options.people);
        marker.date = options.firstDay.addDays(pick(dayCount));
        marker.kind = t % 3 == 0 ? TimeOffKind::EarlyEnd : TimeOffKind::FullDay;
        marker.status = t % 2 ? TimeOffStatus::Approved : TimeOffStatus::Requested;
        marker.minutes = marker.kind == TimeOffKind::EarlyEnd ? 120 : 480;
        marker.stationId = kRosterFixtureStation;
        marker.accountTypeCode = t % 5 == 0 ? u"URLAUB"_s : u"NG"_s;
        marker.label = t % 5 == 0 ? u"U"_s : u"NG"_s;
        f.timeOffRequests.push_back(marker);
    }

    // Swaps: open and applied.
    for (int w = 0; w < qMax(1, options.people / 10) && options.people >= 2; ++w) {
        OpenSwapDto swap;
        swap.id = 1 + w;
        swap.status = SwapStatus::Pending;
        swap.requesterId = options.firstUser + pick(options.people);
        swap.targetId = options.firstUser + pick(options.people);
        swap.dates = {options.firstDay.addDays(pick(dayCount))};
        f.openSwaps.push_back(swap);
        // Copies the open swap, so both concern the same two people; the id and the day are its
        // own.
        OpenSwapDto applied = swap;
        applied.id = 100 + w;
        applied.status = SwapStatus::Applied;
        applied.dates = {options.firstDay.addDays(pick(dayCount))};
        f.appliedSwaps.push_back(applied);
    }

    // Pool people with a few duties each.
    for (int q = 0; q < options.poolPeople; ++q) {
        // Each pool person starts one day later than the one before and then works every fourth
        // day: 0, 4, 8 for the first, 1, 5, 9 for the second.
        for (int d = q; d < dayCount; d += 4) {
            PoolDutyDto duty;
            // Day indexes stay below 100, so the ids of different pool people cannot overlap.
            duty.id = 300 + q * 100 + d;
            duty.poolPersonId = 40 + q;
            static const QStringList poolFirst{u"Sabine"_s, u"Karl"_s, u"Ines"_s, u"Georg"_s};
            static const QStringList poolLast{u"Wurm"_s, u"Lechner"_s, u"Koller"_s, u"Haas"_s};
            duty.firstName = poolFirst[q % poolFirst.size()];
            duty.lastName = poolLast[q % poolLast.size()];
            duty.displayName = duty.firstName + u' ' + duty.lastName;
            duty.qualification = Qualification::Dgkp;
            duty.date = options.firstDay.addDays(d);
            if (d % 3 == 0) {
                duty.custom = true;
                duty.startTime = LocalTime(6, 30);
                duty.endTime = LocalTime(12, 0);
            } else {
                duty.shiftTypeId = 1;
                duty.code = u"T"_s;
                duty.custom = false;
                duty.category = ShiftCategory::Day;
                duty.startTime = LocalTime(7, 0);
                duty.endTime = LocalTime(19, 0);
            }
            duty.workMinutes = 450;
            f.poolDuties.push_back(duty);
        }
    }
    f.includesPoolAndMarket = options.poolPeople > 0;

    // Staffing: every day one requirement short; every fifth day the market
    // offers what is missing; every third day a night over its maximum.
    QList<DaySummaryDto> daySummaries;
    // These figures come from the day index and are not counted from the assignments. Nothing is
    // drawn here, so switching staffing on or off leaves the random parts unchanged.
    if (options.staffing) {
        for (int d = 0; d < dayCount; ++d) {
            const QDate date = options.firstDay.addDays(d);
            DaySummaryDto day;
            day.date = date;
            day.staffing.push_back(status(u"Tagdienst"_s, u"T"_s, 4, 2 + d % 2));
            StaffingStatusDto night = status(u"Nachtdienst"_s, u"ND"_s, 2, d % 3 == 0 ? 3 : 2);
            if (d % 3 == 0) {
                night.maximum = 2;
                // Three of two required passes the lower bound, so the flag is overridden to show
                // the exceeded maximum.
                night.ok = false;
            }
            day.staffing.push_back(night);
            daySummaries.push_back(day);
            if (d % 5 == 0) {
                // Has to match the day shift's figures above: day 0 lacks 2 and gets two offers,
                // day 5 lacks 1 and gets one.
                const qint64 missing = 4 - (2 + d % 2);
                for (qint64 o = 0; o < missing; ++o) {
                    MarketOfferMarkerDto offer;
                    offer.id = 900 + d * 10 + o;
                    offer.date = date;
                    offer.shiftTypeId = 1;
                    offer.code = u"T"_s;
                    offer.custom = false;
                    offer.category = ShiftCategory::Day;
                    f.openMarketOffers.push_back(offer);
                }
            }
        }
    }
    ValidationSummaryDto counts;
    for (const Finding &finding : findings) {
        // Each comparison adds 0 or 1. Counting from the finished list keeps the totals in step
        // with the findings handed over with them.
        counts.violations += finding.severity == Severity::Violation;
        counts.warnings += finding.severity == Severity::Warning;
        counts.unclear += finding.severity == Severity::Unclear;
        counts.infos += finding.severity == Severity::Info;
    }
    f.validation = ValidationDto(counts, findings, summaries, daySummaries);
    return std::make_shared<const MonthPlanDto>(MonthPlanDto(std::move(f)));
}
