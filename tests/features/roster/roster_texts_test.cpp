/*
 * Pins the wording, tags, tones and badges a roster shows by comparing them with exact expected
 * values. Small builders create plans, duties and findings, mostly for one user in March 2026, and
 * each test passes them to the free functions or static factories under test. Most checks are
 * tables: Qt Test runs a slot ending in _data first, then the slot of the same name once per row,
 * with QFETCH reading the columns by name and type. No state is shared between slots, so a row
 * depends only on its own values and the plan its slot builds.
 */
#include "features/roster/roster_texts.h"

#include "core/models/plan_models.h"
#include "core/widgets/icons.h"
#include "features/roster/roster_layout.h"

#include "support/test_main.h"

#include <QTest>

namespace roster_texts_test {

using namespace Qt::StringLiterals;

namespace {

// Findings and duties are built for this id. Turns and summaries take an id instead, so a row can
// give them to somebody else (id 1) and check that they are ignored for this user.
constexpr qint64 kUser = 7;

PlanEmployeeDto anna()
{
    PlanEmployeeDto e;
    e.userId = kUser;
    e.displayName = QStringLiteral("Anna Berger");
    return e;
}

// A duty without a code becomes a custom one. The work minutes are passed in and not derived from
// the times: 07:00 to 15:30 spans 510 minutes, but the row using it passes 480 and expects 8:00 h.
AssignmentDto duty(std::optional<QString> code, std::optional<LocalTime> start, std::optional<LocalTime> end,
                   qint64 workMinutes)
{
    AssignmentDto a;
    a.userId = kUser;
    a.date = QDate(2026, 3, 5);
    a.custom = !code;
    a.code = std::move(code);
    a.startTime = start;
    a.endTime = end;
    a.workMinutes = workMinutes;
    return a;
}

// Without a date the finding belongs to the employee's whole row; with one it belongs to that
// day's cell. The row tag tests depend on this difference.
Finding finding(const QString &ruleId, Severity severity, const QString &title = QString(),
                std::optional<QDate> date = std::nullopt)
{
    Finding f;
    f.ruleId = ruleId;
    f.severity = severity;
    f.userId = kUser;
    f.date = date;
    f.title = title;
    return f;
}

// Completion is expressed by completedAt holding a value, so an open turn leaves it untouched. The
// timestamp is fixed and in UTC, which keeps the rows independent of the clock and time zone of
// the machine.
WritingTurnDto turnOf(qint64 userId, bool completed, bool skipped = false)
{
    WritingTurnDto t;
    t.userId = userId;
    t.position = userId;
    if (completed)
        t.completedAt = QDateTime(QDate(2026, 2, 10), QTime(9, 0), Qt::UTC);
    t.skipped = skipped;
    return t;
}

// The difference is signed: negative minutes mean hours still missing, the case that can turn the
// tone to pending.
EmployeeSummaryDto summaryOf(qint64 userId, qint64 differenceMinutes)
{
    EmployeeSummaryDto s;
    s.userId = userId;
    s.differenceMinutes = differenceMinutes;
    return s;
}

// ok is taken as given and not computed from the counts, so a row has to pass a combination that
// fits its case. qualifiedActual starts equal to actual, which keeps the qualification from
// deciding unless a test lowers it afterwards.
StaffingStatusDto staffing(bool ok, qint64 required, qint64 actual, std::optional<qint64> maximum = std::nullopt)
{
    StaffingStatusDto s;
    s.label = QStringLiteral("Frühdienst");
    s.ok = ok;
    s.required = required;
    s.actual = actual;
    s.qualifiedActual = actual;
    s.maximum = maximum;
    return s;
}

// Despite the name, the status is free, so the same builder also serves plans in review and
// released ones. The findings and the employee summaries travel inside the validation part; a call
// that leaves out the summaries yields a plan with no difference for anyone.
MonthPlanDto writingPlan(PlanStatus status, QList<WritingTurnDto> order, QList<qint64> currentWriters,
                         QList<Finding> findings, QList<EmployeeSummaryDto> summaries = {})
{
    MonthPlanDto::Fields f;
    f.year = 2026;
    f.month = 3;
    f.status = status;
    f.employees = {anna()};
    f.writingOrder = std::move(order);
    f.currentWriterUserIds = std::move(currentWriters);
    f.validation = ValidationDto({}, std::move(findings), std::move(summaries), {});
    return MonthPlanDto(std::move(f));
}

// Follows the same rule as the roster duty: no code means custom, and the minutes are independent
// of the times.
PoolDutyDto poolDuty(std::optional<QString> code, std::optional<LocalTime> start, std::optional<LocalTime> end,
                     qint64 workMinutes)
{
    PoolDutyDto d;
    d.displayName = QStringLiteral("Maria Huber");
    d.custom = !code;
    d.code = std::move(code);
    d.startTime = start;
    d.endTime = end;
    d.workMinutes = workMinutes;
    return d;
}

// The display name is passed separately, so a row can make it differ from first and last name and
// thereby show which source the short name came from.
PoolPersonRow poolPerson(const QString &first, const QString &last, const QString &display)
{
    PoolPersonRow p;
    p.firstName = first;
    p.lastName = last;
    p.displayName = display;
    return p;
}

} // namespace

// Several slots carry the name of the free function they test. Inside the class the slot hides
// that function, so the calls need the leading :: to reach it. Since the class with Q_OBJECT lives
// in a .cpp file, the .moc include at the end has to stay.
class RosterTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describeCell_data()
    {
        // Optional columns stand in for the nullable pointers of the tested function, because a
        // row must own its values until the test slot runs.
        QTest::addColumn<std::optional<AssignmentDto>>("assignment");
        QTest::addColumn<std::optional<ShiftTypeDto>>("shiftType");
        QTest::addColumn<QList<Finding>>("findings");
        QTest::addColumn<bool>("sick");
        QTest::addColumn<std::optional<TimeOffMarkerDto>>("timeOff");
        QTest::addColumn<QString>("holiday");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("Anna Berger · Do, 05.03.2026");
        // Typed empty values are needed here: the row operator checks the type of each value
        // against its column, and a bare std::nullopt has a type of its own.
        const std::optional<AssignmentDto> none;
        const std::optional<ShiftTypeDto> noType;
        const std::optional<TimeOffMarkerDto> noTimeOff;

        QTest::newRow("empty") << none << noType << QList<Finding>{} << false << noTimeOff << QString()
                               << head + "\nKein Dienst";
        // The sick note joins the duty line after a separator instead of starting a line of its
        // own.
        QTest::newRow("empty, sick") << none << noType << QList<Finding>{} << true << noTimeOff << QString()
                                     << head + "\nKein Dienst · krank gemeldet";

        ShiftTypeDto early;
        early.name = QStringLiteral("Frühdienst");
        // The holiday goes in brackets behind the date, and the type's name follows the code. The
        // plain literals are turned into QString by the row operator's overload for const char
        // pointers, so they match the column.
        QTest::newRow("shift type on a holiday")
            << std::optional(duty(u"F"_s, LocalTime(7, 0), LocalTime(15, 30), 480)) << std::optional(early)
            << QList<Finding>{} << false << noTimeOff << "Josef"
            << "Anna Berger · Do, 05.03.2026 (Josef)\nF Frühdienst 07:00–15:30 · 8:00 h";
        // The end lies before the start, so it falls on the next day and gets (+1). 690 minutes
        // are 11 × 60 + 30, hence 11:30 h. With no shift type the code stands alone.
        QTest::newRow("night of an unknown type")
            << std::optional(duty(u"N"_s, LocalTime(19, 0), LocalTime(7, 0), 690)) << noType << QList<Finding>{}
            << false << noTimeOff << QString() << head + "\nN 19:00–07:00 (+1) · 11:30 h";
        // With neither code nor times a generic label takes their place, and zero minutes add no
        // hours.
        QTest::newRow("own time without times") << std::optional(duty(std::nullopt, std::nullopt, std::nullopt, 0))
                                                << noType << QList<Finding>{} << false << noTimeOff << QString()
                                                << head + "\nEigene Zeit";
        // Once there are times, they replace the generic label. The 360 minutes would read 6:00 h,
        // but the sick note takes the place of the hours.
        QTest::newRow("own time, sick: no hours")
            << std::optional(duty(std::nullopt, LocalTime(7, 0), LocalTime(13, 0), 360)) << noType
            << QList<Finding>{} << true << noTimeOff << QString() << head + "\n07:00–13:00 · krank gemeldet";

        // Sets three flags at once to pin their order in the text: additional duty, out of turn,
        // changed after release.
        AssignmentDto flagged = duty(u"F"_s, std::nullopt, std::nullopt, 0);
        flagged.additional = true;
        flagged.outOfTurn = true;
        flagged.changedAfterRelease = true;
        flagged.note = QString();
        QTest::newRow("flags in order, empty note left out")
            << std::optional(flagged) << noType << QList<Finding>{} << false << noTimeOff << QString()
            << head + "\nF · Zusatzdienst · außerhalb der Reihenfolge · nach der Freigabe geändert";

        // The note is the user's text: kept as typed, never read as markup.
        AssignmentDto noted = duty(u"F"_s, std::nullopt, std::nullopt, 0);
        noted.note = QStringLiteral("<b>Tausch</b> mit Eva & Co");
        QTest::newRow("noted") << std::optional(noted) << noType << QList<Finding>{} << false << noTimeOff
                               << QString() << head + "\nF\nNotiz: <b>Tausch</b> mit Eva & Co";

        // Fixes the order of the lines: duty, then time off, then one line per finding with
        // severity, rule and title. The 462 minutes are 7 × 60 + 42, hence 7:42 h.
        TimeOffMarkerDto request;
        request.status = TimeOffStatus::Requested;
        request.kind = TimeOffKind::FullDay;
        request.minutes = 462;
        QTest::newRow("time off and findings, info included")
            << none << noType
            << QList<Finding>{finding(u"R10"_s, Severity::Warning, u"Wochenhöchstarbeitszeit"_s),
                              finding(u"R49"_s, Severity::Info, u"Nach Freigabe"_s)}
            << false << std::optional(request) << QString()
            << head
                + "\nKein Dienst\nNG beantragt (ganzer Tag, 7:42 h) – wartet auf Stationsleitung"
                  "\nWarnung: R10 Wochenhöchstarbeitszeit\nHinweis: R49 Nach Freigabe";
    }
    void describeCell()
    {
        QFETCH(std::optional<AssignmentDto>, assignment);
        QFETCH(std::optional<ShiftTypeDto>, shiftType);
        QFETCH(QList<Finding>, findings);
        QFETCH(bool, sick);
        QFETCH(std::optional<TimeOffMarkerDto>, timeOff);
        QFETCH(QString, holiday);
        QFETCH(QString, expected);
        // The 4 is the weekday counted from Monday as 1, in step with the Thursday of the date.
        // The holiday stays unset unless the row names one.
        CalendarDayDto day{QDate(2026, 3, 5), 4, false, std::nullopt};
        if (!holiday.isEmpty())
            day.holiday = holiday;
        // Turns each optional into a pointer, null when empty. The pointers refer to locals of
        // this slot and so stay valid during the call.
        QCOMPARE(::describeCell(anna(), day, assignment ? &*assignment : nullptr, shiftType ? &*shiftType : nullptr,
                                findings, sick, timeOff ? &*timeOff : nullptr),
                 expected);
    }

    void describeNeighbourCell()
    {
        const PlanKey key(4, YearMonth(2026, 2));
        // The day belongs to the February plan while the roster shows March, so its cell text ends
        // with a line naming the other month.
        RosterDay day{CalendarDayDto{QDate(2026, 2, 28), 6, true, std::nullopt}, key, nullptr,
                      NeighbourEdge::Previous, false};
        const AssignmentDto early = duty(u"F"_s, std::nullopt, std::nullopt, 0);
        QCOMPARE(::describeNeighbourCell(anna(), day, &early, nullptr, {}, false, nullptr),
                 u"Anna Berger · Sa, 28.02.2026\nF\nFebruar 2026 – hier nur Ansicht"_s);
        // The same day is reused, so this change has to come after the first check. A month
        // without a plan is reported as such and not as a day without duty, since nothing is known
        // about its duties.
        day.missingPlan = true;
        QCOMPARE(::describeNeighbourCell(anna(), day, nullptr, nullptr, {}, false, nullptr),
                 u"Anna Berger · Sa, 28.02.2026\nKein Plan für Februar 2026"_s);
    }

    void rowTag_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<QList<WritingTurnDto>>("order");
        QTest::addColumn<QList<qint64>>("current");
        QTest::addColumn<QList<Finding>>("findings");
        QTest::addColumn<RowTag>("expected");
        // Has no date, so it applies to the row as a whole.
        const QList<Finding> unclear{finding(u"R30"_s, Severity::Unclear)};

        // Both tags would fit here: the user is writing now and has an unclear finding. Writing
        // wins.
        QTest::newRow("open turn, current: schreibt")
            << PlanStatus::Writing << QList{turnOf(kUser, false)} << QList<qint64>{kUser} << unclear
            << RowTag::Writing;
        // The list of current writers alone does not decide; a completed turn takes precedence
        // over still being listed.
        QTest::newRow("finished writer still listed: fertig")
            << PlanStatus::Writing << QList{turnOf(kUser, true)} << QList<qint64>{kUser} << QList<Finding>{}
            << RowTag::Done;
        QTest::newRow("skipped writer still listed: übersprungen")
            << PlanStatus::Writing << QList{turnOf(kUser, false, true)} << QList<qint64>{kUser}
            << QList<Finding>{} << RowTag::Skipped;
        // A finished turn in review gives no tag by itself, as a later row shows, so the tag here
        // comes from the finding alone.
        QTest::newRow("unclear row beats the status") << PlanStatus::InReview << QList{turnOf(kUser, true)}
                                                      << QList<qint64>{} << unclear << RowTag::Unclear;
        // The dated finding is left to its cell, and the row falls back to the state of the turn.
        QTest::newRow("an unclear cell finding is not the row's")
            << PlanStatus::Writing << QList{turnOf(kUser, true)} << QList<qint64>{}
            << QList<Finding>{finding(u"R30"_s, Severity::Unclear, QString(), QDate(2026, 3, 2))} << RowTag::Done;
        QTest::newRow("in review: no tag") << PlanStatus::InReview << QList{turnOf(kUser, true)} << QList<qint64>{}
                                           << QList<Finding>{} << RowTag::None;
        // The user's turn is open, but user 1 is the current writer, so there is nothing to show
        // yet.
        QTest::newRow("turn still to come") << PlanStatus::Writing << QList{turnOf(kUser, false)}
                                            << QList<qint64>{1} << QList<Finding>{} << RowTag::None;
        QTest::newRow("no turn") << PlanStatus::Writing << QList{turnOf(1, false)} << QList<qint64>{1}
                                 << QList<Finding>{} << RowTag::None;
    }
    void rowTag()
    {
        QFETCH(PlanStatus, status);
        QFETCH(QList<WritingTurnDto>, order);
        QFETCH(QList<qint64>, current);
        QFETCH(QList<Finding>, findings);
        QFETCH(RowTag, expected);
        // The plan carries no employee summaries, so the tag has to follow from status, turns and
        // findings.
        QCOMPARE(rowTagOf(writingPlan(status, order, current, findings), kUser), expected);
    }

    // The rows describe a precedence. While the plan is being written, missing hours are pending
    // as long as the user's turn is neither completed nor skipped. Otherwise the worst finding of
    // R10 and R66 sets the tone, and without one it is plain.
    void differenceTone_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<QList<WritingTurnDto>>("order");
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<QList<Finding>>("findings");
        QTest::addColumn<DifferenceTone>("expected");
        const QList<Finding> r10Violation{finding(u"R10"_s, Severity::Violation)};
        const QList<Finding> r66Warning{finding(u"R66"_s, Severity::Warning)};

        // The cast is required: a bare -60 is an int and would not match the qint64 column.
        QTest::newRow("open turn with minus hours: pending beats R66")
            << PlanStatus::Writing << QList{turnOf(kUser, false)} << qint64(-60)
            << QList<Finding>{finding(u"R66"_s, Severity::Violation)} << DifferenceTone::Pending;
        // Having no turn counts like an open one, and a single missing minute is enough.
        QTest::newRow("no turn with minus hours: pending beats R10")
            << PlanStatus::Writing << QList<WritingTurnDto>{} << qint64(-1) << r10Violation
            << DifferenceTone::Pending;
        QTest::newRow("finished turn: the R10 violation") << PlanStatus::Writing << QList{turnOf(kUser, true)}
                                                          << qint64(-60) << r10Violation
                                                          << DifferenceTone::Violation;
        QTest::newRow("skipped turn: the R66 warning") << PlanStatus::Writing << QList{turnOf(kUser, false, true)}
                                                       << qint64(-60) << r66Warning << DifferenceTone::Warning;
        // Same open turn and same -60 as in the first row; only the status differs, and the R66
        // warning comes through.
        QTest::newRow("in review nothing is pending") << PlanStatus::InReview << QList{turnOf(kUser, false)}
                                                      << qint64(-60) << r66Warning << DifferenceTone::Warning;
        // The warning is listed first, so taking the first match instead of the worst would fail
        // here.
        QTest::newRow("worst of R10 and R66")
            << PlanStatus::Released << QList<WritingTurnDto>{} << qint64(30)
            << QList<Finding>{finding(u"R66"_s, Severity::Warning), finding(u"R10"_s, Severity::Violation)}
            << DifferenceTone::Violation;
        // With +30 nothing is pending even though the user has no turn, so the row really tests
        // that R01 is ignored.
        QTest::newRow("other rules do not tint") << PlanStatus::Writing << QList<WritingTurnDto>{} << qint64(30)
                                                 << QList<Finding>{finding(u"R01"_s, Severity::Violation)}
                                                 << DifferenceTone::Plain;
        QTest::newRow("an unclear R10 is plain") << PlanStatus::Released << QList<WritingTurnDto>{} << qint64(0)
                                                 << QList<Finding>{finding(u"R10"_s, Severity::Unclear)}
                                                 << DifferenceTone::Plain;
    }
    void differenceTone()
    {
        QFETCH(PlanStatus, status);
        QFETCH(QList<WritingTurnDto>, order);
        QFETCH(qint64, difference);
        QFETCH(QList<Finding>, findings);
        QFETCH(DifferenceTone, expected);
        const auto plan = writingPlan(status, order, {}, findings, {summaryOf(kUser, difference)});
        QCOMPARE(differenceToneOf(plan, kUser), expected);
    }

    // Only user 1 has a summary. The open turn and the R10 violation would otherwise give a tone,
    // but without a difference of the user's own there is nothing to tint.
    void differenceToneWithoutSummaryIsPlain()
    {
        const auto plan = writingPlan(PlanStatus::Writing, {turnOf(kUser, false)}, {},
                                      {finding(u"R10"_s, Severity::Violation)}, {summaryOf(1, -60)});
        QCOMPARE(differenceToneOf(plan, kUser), DifferenceTone::Plain);
    }

    // The functions under test are called while the table is built; the test slot only compares.
    // That lets functions with different parameters share one table of strings.
    void shortTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // 90 minutes are 1 hour and 30 minutes. The sign is the typographic minus and not the
        // ASCII hyphen, which look alike in a failure message; zero carries no sign.
        QTest::newRow("difference -90 with U+2212") << formatDifference(-90) << u"\u22121:30"_s;
        QTest::newRow("difference 90") << formatDifference(90) << "+1:30";
        QTest::newRow("difference 0") << formatDifference(0) << "0:00";
        QTest::newRow("ack title 1") << violationAckTitle(1) << "Plan enthält 1 Verstoß – trotzdem freigeben?";
        QTest::newRow("ack title 3") << violationAckTitle(3) << "Plan enthält 3 Verstöße – trotzdem freigeben?";
        // The year appears in the first part only, and it comes from the day itself: 31 December
        // 2025 must not take on the year of the month that follows.
        QTest::newRow("neighbour note across the year")
            << neighbourDayNote(QDate(2025, 12, 31)) << "Dezember 2025 – hier nur Ansicht. Bearbeiten im Dezember.";
        // Expects the Austrian month name, so a change of locale or month table would show up
        // here.
        QTest::newRow("open month") << openMonthLabel(QDate(2026, 1, 31)) << "Im Jänner öffnen";
    }
    void shortTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void savedWithFindingsTitle_data()
    {
        QTest::addColumn<QList<Finding>>("findings");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("expected");
        // The findings are passed as info, warning, violation, warning, while the title sorts them
        // by severity and counts 1, 2 and 1. Severities that do not occur are left out.
        QTest::newRow("worst first, singular and plural")
            << QList<Finding>{finding(u"R49"_s, Severity::Info), finding(u"R10"_s, Severity::Warning),
                              finding(u"R01"_s, Severity::Violation), finding(u"R11"_s, Severity::Warning)}
            << false << "Gespeichert – 1 Verstoß, 2 Warnungen, 1 Hinweis";
        // The word for unclear findings stays the same for a count of two, unlike the others.
        QTest::newRow("deleted, unclear")
            << QList<Finding>{finding(u"R30"_s, Severity::Unclear), finding(u"R31"_s, Severity::Unclear)} << true
            << "Gelöscht – 2 Ungeklärt";
        QTest::newRow("three violations")
            << QList<Finding>{finding(u"R01"_s, Severity::Violation), finding(u"R02"_s, Severity::Violation),
                              finding(u"R03"_s, Severity::Violation)}
            << false << "Gespeichert – 3 Verstöße";
    }
    void savedWithFindingsTitle()
    {
        QFETCH(QList<Finding>, findings);
        QFETCH(bool, deleted);
        QFETCH(QString, expected);
        QCOMPARE(::savedWithFindingsTitle(findings, deleted), expected);
    }

    void deadlineTooltip()
    {
        MonthPlanDto::Fields f;
        // Passes the fields as a copy, because they are used again below. Without a deadline there
        // is no tooltip at all, which is different from an empty one; the expected value is
        // wrapped because QCOMPARE wants the same type on both sides.
        QCOMPARE(::deadlineTooltip(MonthPlanDto(f)), std::optional<QString>());
        f.deadline = QDate(2026, 2, 20);
        QCOMPARE(::deadlineTooltip(MonthPlanDto(f)),
                 std::optional<QString>(u"Planungsfrist (R09): Freigabe bis 20.02.2026"_s));
    }

    // Each move is packed into one string, so a single list comparison covers target, label,
    // emphasis and order.
    void availableTransitions_data()
    {
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<bool>("allowReopen");
        QTest::addColumn<QStringList>("expected");
        // Target wire value, label, "!" for a primary button.
        QTest::newRow("writing") << PlanStatus::Writing << false
                                 << QStringList{"IN_REVIEW Zur Prüfung übergeben !"};
        // The step back comes first and the step forward, the primary one, last.
        QTest::newRow("in review") << PlanStatus::InReview << true
                                   << QStringList{"WRITING Zurück in Schreibphase", "RELEASED Freigeben !"};
        QTest::newRow("released")
            << PlanStatus::Released << false
            << QStringList{"IN_REVIEW Freigabe zurücknehmen", "CLOSED Monat abschließen !"};
        // Together with the row before, this shows that the reopen permission changes nothing for
        // a released plan; it matters once the plan is closed.
        QTest::newRow("released, organisation administrator: the same moves")
            << PlanStatus::Released << true
            << QStringList{"IN_REVIEW Freigabe zurücknehmen", "CLOSED Monat abschließen !"};
        // Reopening is offered but never as the primary button. Without the permission the list is
        // empty, as the next row expects.
        QTest::newRow("closed, organisation administrator")
            << PlanStatus::Closed << true << QStringList{"RELEASED Abschluss zurücknehmen"};
        QTest::newRow("closed, station administrator") << PlanStatus::Closed << false << QStringList{};
    }
    void availableTransitions()
    {
        QFETCH(PlanStatus, status);
        QFETCH(bool, allowReopen);
        QFETCH(QStringList, expected);
        QStringList actual;
        for (const auto &move : ::availableTransitions(status, allowReopen)) {
            // The wording is not part of the packed string, so here it only has to exist; two of
            // the descriptions are compared in full in transitionDetails.
            QVERIFY(!move.description.isEmpty());
            actual << wireValue(move.status) + u' ' + move.label + (move.primary ? u" !"_s : QString());
        }
        QCOMPARE(actual, expected);
    }

    void transitionDetails()
    {
        const auto review = ::availableTransitions(PlanStatus::InReview, false);
        // Index 1 relies on the order pinned by the table above: 0 leads back to writing, 1
        // releases the plan.
        QCOMPARE(review[1].icon, Icon::Verified);
        QCOMPARE(review[1].description,
                 u"Der Plan wird freigegeben und damit bekanntgegeben. Spätere Änderungen bleiben möglich, werden "
                 "aber als „nach Freigabe“ protokolliert (R49)."_s);
        // The permission has to be true here, otherwise the list is empty and index 0 would be out
        // of range.
        const auto closed = ::availableTransitions(PlanStatus::Closed, true);
        QCOMPARE(closed[0].icon, Icon::LockOpen);
        QCOMPARE(closed[0].description, u"Die Abschlussbuchungen auf den Stundenkonten werden storniert."_s);
    }

    void describePoolDuty_data()
    {
        QTest::addColumn<PoolDutyDto>("duty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("shift code with times")
            << poolDuty(u"F"_s, LocalTime(7, 0), LocalTime(13, 0), 360) << "Maria Huber · F 07:00–13:00 · 6:00 h";
        QTest::newRow("shift code without times") << poolDuty(u"F"_s, std::nullopt, std::nullopt, 0)
                                                  << "Maria Huber · F";
        // A custom duty has no code to show, so its times follow the name directly. 330 minutes
        // are 5 × 60 + 30, hence 5:30 h.
        QTest::newRow("own times") << poolDuty(std::nullopt, LocalTime(6, 30), LocalTime(12, 0), 330)
                                   << "Maria Huber · 06:30–12:00 · 5:30 h";
        // A single end is not shown as half a range; only the name remains. Unlike in a roster
        // cell, no generic label fills the gap.
        QTest::newRow("own times with one end missing")
            << poolDuty(std::nullopt, LocalTime(6, 30), std::nullopt, 0) << "Maria Huber";
    }
    void describePoolDuty()
    {
        // This local hides the builder function of the same name within the slot.
        QFETCH(PoolDutyDto, duty);
        QFETCH(QString, expected);
        QCOMPARE(::describePoolDuty(duty), expected);
    }

    void poolDutyChip()
    {
        // A duty without a code shows its start time as the chip's text. The last member follows
        // the second argument, which is false when left out, as the comparison with the N duty
        // shows.
        const auto own = PoolDutyChip::of(poolDuty(std::nullopt, LocalTime(6, 30), LocalTime(12, 0), 330), true);
        // The extra parentheses keep the macro from splitting the braced value at its commas.
        QCOMPARE(own, (PoolDutyChip{u"06:30"_s, true, true}));
        // The start is what counts: a known end does not help, and a question mark stands in.
        QCOMPARE(PoolDutyChip::of(poolDuty(std::nullopt, std::nullopt, LocalTime(12, 0), 0)).text, u"?"_s);
        QCOMPARE(PoolDutyChip::of(poolDuty(u"N"_s, LocalTime(19, 0), LocalTime(7, 0), 690)),
                 (PoolDutyChip{u"N"_s, false, false}));
    }

    void poolShortName_data()
    {
        QTest::addColumn<PoolPersonRow>("person");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first and last name") << poolPerson(u"Maria"_s, u"Huber"_s, u"Maria Huber"_s)
                                             << "Huber M.";
        // Blanks are trimmed before the initial is taken, otherwise it would be a space.
        QTest::newRow("blanks around the names") << poolPerson(u"  Maria "_s, u" Huber  "_s, u"Maria Huber"_s)
                                                 << "Huber M.";
        // A last name made of blanks counts as missing. The fallback takes the first word of the
        // display name and the initial of its last word, skipping the one in between.
        QTest::newRow("no last name: the display name's short form")
            << poolPerson(u"Maria"_s, u" "_s, u"Maria Anna Huber"_s) << "Maria H.";
        QTest::newRow("no first name") << poolPerson(QString(), u"Huber"_s, u"Huber"_s) << "Huber";
        // E followed by a combining acute accent: one letter as the user sees it.
        QTest::newRow("combining accent stays whole")
            << poolPerson(u"E\u0301mile"_s, u"Huber"_s, u"Émile Huber"_s) << u"Huber E\u0301."_s;
    }
    void poolShortName()
    {
        QFETCH(PoolPersonRow, person);
        QFETCH(QString, expected);
        QCOMPARE(::poolShortName(person), expected);
    }

    // An absent badge and a badge of 0 mean different things: nothing was checked, or something
    // was checked and no gap was found.
    void staffingBadge_data()
    {
        QTest::addColumn<QList<DaySummaryDto>>("summaries");
        QTest::addColumn<std::optional<int>>("expected");
        const QDate d1(2026, 3, 1);
        const QDate d2(2026, 3, 2);
        QTest::newRow("no summaries: no badge") << QList<DaySummaryDto>{} << std::optional<int>();
        QTest::newRow("summaries without staffing lines: no badge")
            << QList<DaySummaryDto>{{d1, {}}, {d2, {}}} << std::optional<int>();
        // One day with a staffing line is enough for a badge; the other day has none and does not
        // suppress it.
        QTest::newRow("all staffed: a badge of 0")
            << QList<DaySummaryDto>{{d1, {staffing(true, 2, 2)}}, {d2, {}}} << std::optional(0);
        // The line is not ok because 4 exceed the maximum of 3, but the required 2 are there.
        // Counting lines that are not ok would therefore give 1 instead of 0.
        QTest::newRow("only over the maximum is no gap")
            << QList<DaySummaryDto>{{d1, {staffing(false, 2, 4, 3)}}} << std::optional(0);
        // The first day has two short lines and counts once. On the second, 2 of 2 are present and
        // the maximum of 3 is not exceeded, yet the line is not ok; since overstaffing does not
        // explain it, it counts as a gap. That makes 2 days.
        QTest::newRow("understaffed days counted once each")
            << QList<DaySummaryDto>{{d1, {staffing(false, 3, 2), staffing(false, 2, 1)}},
                                    {d2, {staffing(false, 2, 2, 3), staffing(true, 1, 1)}}}
            << std::optional(2);
        // The line is short by one, but its date is not among the plan's days, so it neither
        // counts nor produces a badge.
        QTest::newRow("a day outside the plan is not checked")
            << QList<DaySummaryDto>{{QDate(2026, 4, 1), {staffing(false, 3, 2)}}} << std::optional<int>();
    }
    void staffingBadge()
    {
        QFETCH(QList<DaySummaryDto>, summaries);
        QFETCH(std::optional<int>, expected);
        MonthPlanDto::Fields f;
        f.year = 2026;
        f.month = 3;
        // These dates have to match the ones used in the table, because a summary counts only for
        // a day of the plan.
        f.days = {{QDate(2026, 3, 1), 7, true, std::nullopt}, {QDate(2026, 3, 2), 1, false, std::nullopt}};
        f.validation = ValidationDto({}, {}, {}, summaries);
        const auto badge = StaffingBadge::of(MonthPlanDto(std::move(f)));
        // Reduces the badge to its number while keeping absent apart from 0.
        QCOMPARE(badge ? std::optional(badge->understaffedDays) : std::nullopt, expected);
    }

    void qualifiedCountDecidesAnOverfullLine()
    {
        // Over the maximum but too few of the required qualification: still a gap.
        StaffingStatusDto line = staffing(false, 2, 4, 3);
        // The same numbers gave 0 in the table above. Lowering the qualified count to 1 of the
        // required 2 turns the line into a gap, although 4 people are present in total.
        line.qualification = Qualification::Dgkp;
        line.qualifiedActual = 1;
        MonthPlanDto::Fields f;
        f.days = {{QDate(2026, 3, 1), 7, true, std::nullopt}};
        f.validation = ValidationDto({}, {}, {}, {{QDate(2026, 3, 1), {line}}});
        QCOMPARE(StaffingBadge::of(MonthPlanDto(std::move(f))), std::optional(StaffingBadge{1}));
    }
};

VELMORANTHIX_TEST_MAIN(RosterTextsTest)

} // namespace roster_texts_test
#include "roster_texts_test.moc"
