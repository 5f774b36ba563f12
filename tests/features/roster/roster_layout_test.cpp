/*
 * Checks how a month plan becomes the rows, day columns and pixel positions of a duty roster.
 * Small builders make plans with chosen people, turns and pool duties; rosterLayout and
 * rosterDaysOf turn them into rows and days, and RosterMetrics supplies the heights from which
 * rosterRowOffset locates a person. A test function with a _data partner runs once per row added
 * there and fetches its columns by name, so column types and streamed values must agree. The last
 * test drives a real scroll bar. The class has no fields, so no test relies on another having run.
 */
#include "features/roster/roster_layout.h"

#include "core/widgets/grid_axis.h"

#include "support/test_main.h"

#include <QScrollBar>
#include <QTest>

namespace roster_layout_test {

using namespace Qt::StringLiterals;

namespace {

// Sets just the id and a name derived from it; the remaining fields keep their defaults, which is
// enough because the layout tests identify people by id.
PlanEmployeeDto person(qint64 id)
{
    PlanEmployeeDto e;
    e.userId = id;
    e.displayName = QStringLiteral("Person %1").arg(id);
    return e;
}

// Position is independent of where the turn stands in a list, so a case can pass turns out of
// order. A group may come without a name, as in turn(99, 2, 2), which is user 99 at position 2 in
// group 2.
WritingTurnDto turn(qint64 userId, qint64 position, std::optional<qint64> group = std::nullopt,
                    std::optional<QString> groupName = std::nullopt)
{
    WritingTurnDto t;
    t.userId = userId;
    t.position = position;
    t.group = group;
    t.groupName = std::move(groupName);
    return t;
}

// The id stays unique per person and day because a day is below 100: person 7 on day 2 gets 702,
// person 5 on day 3 gets 503. Duties always fall in March 2026, so they fit only plans of that
// month.
PoolDutyDto poolDuty(qint64 personId, const QString &lastName, int day)
{
    PoolDutyDto d;
    d.id = personId * 100 + day;
    d.poolPersonId = personId;
    d.firstName = QStringLiteral("Pia");
    d.lastName = lastName;
    d.displayName = QStringLiteral("Pia ") + lastName;
    d.date = QDate(2026, 3, day);
    return d;
}

// Lists the month from first to last day inclusive, so the entry for day n sits at index n - 1.
// QDate counts weekdays from Monday as 1 to Sunday as 7, which makes 6 and above the weekend. No
// day starts as a holiday; tests set one where they need it.
QList<CalendarDayDto> daysOf(YearMonth month)
{
    QList<CalendarDayDto> days;
    for (QDate d = month.firstDay(); d <= month.lastDay(); d = d.addDays(1))
        days.push_back({d, d.dayOfWeek(), d.dayOfWeek() >= 6, std::nullopt});
    return days;
}

// Keeps the employees in the order given, since that order is what an ungrouped roster is expected
// to show. Station 4 matches the PlanKey values used by the tests below.
MonthPlanPtr planOf(YearMonth month, QList<qint64> employeeIds, QList<WritingTurnDto> order = {},
                    QList<PoolDutyDto> poolDuties = {})
{
    MonthPlanDto::Fields f;
    f.id = 9;
    f.stationId = 4;
    f.year = month.year();
    f.month = month.month();
    f.days = daysOf(month);
    for (const qint64 id : employeeIds)
        f.employees.push_back(person(id));
    f.writingOrder = std::move(order);
    f.poolDuties = std::move(poolDuties);
    return std::make_shared<const MonthPlanDto>(std::move(f));
}

// "H:<heading>", "E<user id>", "P<pool person id>" or "+" per row.
QStringList rowCodes(const QList<RosterRow> &rows)
{
    QStringList out;
    // A row that carries none of the four kinds still yields a code, "?", so an unexpected row
    // breaks the comparison instead of vanishing from the list.
    for (const auto &row : rows) {
        if (row.heading)
            out << QStringLiteral("H:") + *row.heading;
        else if (row.employee)
            out << QStringLiteral("E%1").arg(row.employee->userId);
        else if (row.pool)
            out << QStringLiteral("P%1").arg(row.pool->poolPersonId);
        else if (row.addPool)
            out << QStringLiteral("+");
        else
            out << QStringLiteral("?");
    }
    return out;
}

} // namespace

class RosterLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rosterLayout_data()
    {
        QTest::addColumn<QList<qint64>>("employees");
        QTest::addColumn<QList<WritingTurnDto>>("order");
        QTest::addColumn<bool>("withPool");
        QTest::addColumn<QStringList>("expected");

        // The turns have positions but no group, so they neither create headings nor sort anybody:
        // the people stay 3, 1, 2 although the positions would give 1, 2, 3.
        QTest::newRow("without groups: plan order, no headings")
            << QList<qint64>{3, 1, 2} << QList<WritingTurnDto>{turn(1, 1), turn(2, 2), turn(3, 3)} << false
            << QStringList{"E3", "E1", "E2"};
        // Person 1 is listed first but has position 2, so person 3 with position 1 leads the
        // group. Person 4 has no turn and falls to the closing heading.
        QTest::newRow("groups by position, the rest under Ohne Reihenfolge")
            << QList<qint64>{1, 2, 3, 4}
            << QList<WritingTurnDto>{turn(1, 2, 1, u"DGKP"_s), turn(3, 1, 1, u"DGKP"_s), turn(2, 3, 2, u"PFA"_s)}
            << false << QStringList{"H:DGKP", "E3", "E1", "H:PFA", "E2", "H:Ohne Reihenfolge", "E4"};
        QTest::newRow("everybody in a group: no Ohne Reihenfolge")
            << QList<qint64>{1, 2} << QList<WritingTurnDto>{turn(2, 1, 1, u"DGKP"_s), turn(1, 2, 2, u"PFA"_s)}
            << false << QStringList{"H:DGKP", "E2", "H:PFA", "E1"};
        // User 99 has a turn but is not among the employees, which leaves DGKP without a row.
        // Person 2 is in the plan without a turn and so goes to the end.
        QTest::newRow("a group that names nobody of the plan has no heading")
            << QList<qint64>{1, 2} << QList<WritingTurnDto>{turn(99, 1, 1, u"DGKP"_s), turn(1, 2, 2, u"PFA"_s)}
            << false << QStringList{"H:PFA", "E1", "H:Ohne Reihenfolge", "E2"};
        // Unlike the case without groups, the writing order does contain groups here, so the
        // closing heading appears even though it is the sole one.
        QTest::newRow("no group yields anybody: all under Ohne Reihenfolge")
            << QList<qint64>{1, 2} << QList<WritingTurnDto>{turn(98, 1, 1, u"DGKP"_s), turn(99, 2, 2)} << false
            << QStringList{"H:Ohne Reihenfolge", "E1", "E2"};
        QTest::newRow("pool without pool people: the add row alone")
            << QList<qint64>{1} << QList<WritingTurnDto>{} << true << QStringList{"E1", "+"};
    }
    void rosterLayout()
    {
        QFETCH(QList<qint64>, employees);
        QFETCH(QList<WritingTurnDto>, order);
        QFETCH(bool, withPool);
        QFETCH(QStringList, expected);
        const auto plan = planOf(YearMonth(2026, 3), employees, order);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it inside the class.
        QCOMPARE(rowCodes(::rosterLayout(*plan, withPool)), expected);
    }

    // The duties arrive for persons 7, 5 and 7 again. The layout gives each person one row, places
    // 5 (Auer) before 7 (Zach) whatever the order of arrival, and adds the repeated duties up.
    void poolRowsFollowThePeopleInPoolOrder()
    {
        const auto plan = planOf(YearMonth(2026, 3), {1}, {},
                                 {poolDuty(7, u"Zach"_s, 2), poolDuty(5, u"Auer"_s, 3), poolDuty(7, u"Zach"_s, 4)});
        const auto rows = ::rosterLayout(*plan, true);
        QCOMPARE(rowCodes(rows), (QStringList{"E1", "P5", "P7", "+"}));
        // Index 2 is P7, after E1 and P5; its duties on the 2nd and the 4th make the count 2.
        QCOMPARE(rows[2].pool->dutyCount, 2);
        QCOMPARE(rowCodes(::rosterLayout(*plan, false)), QStringList{"E1"});
    }

    void rosterDaysOfAMonth()
    {
        const PlanKey key(4, YearMonth(2026, 3));
        const auto plan = planOf(key.month, {1});
        const auto days = rosterDaysOf(key, plan, std::nullopt);
        // March has 31 days, and one day of each neighbouring month is added: 1 + 31 + 1 = 33.
        QCOMPARE(days.size(), 33);

        const RosterDay &before = days.first();
        QCOMPARE(before.day.date, QDate(2026, 2, 28));
        QCOMPARE(before.edge, std::optional(NeighbourEdge::Previous));
        QCOMPARE(before.key, PlanKey(4, YearMonth(2026, 2)));
        // With no neighbour information passed, the day has no plan but is not reported as missing
        // either. Missing is reserved for a month known to have no plan.
        QVERIFY(!before.plan);
        QVERIFY(!before.missingPlan);
        QCOMPARE(before.day.weekday, 6);
        QVERIFY(before.day.weekend);

        const RosterDay &after = days.last();
        QCOMPARE(after.day.date, QDate(2026, 4, 1));
        QCOMPARE(after.edge, std::optional(NeighbourEdge::Next));
        QCOMPARE(after.key, PlanKey(4, YearMonth(2026, 4)));

        // Index 0 is the day before the month, so the month's own days run from 1 to 31 and
        // days[i] pairs with plan day i - 1. These days share the shown plan and key and carry no
        // edge.
        for (qsizetype i = 1; i <= 31; ++i) {
            QCOMPARE(days[i].day, plan->days()[i - 1]);
            QCOMPARE(days[i].key, key);
            QCOMPARE(days[i].plan, plan);
            QVERIFY(!days[i].edge);
            QVERIFY(!days[i].missingPlan);
        }
    }

    // Stepping back from January has to change the year as well as the month, both in the date and
    // in the key of the neighbour day: 2026-01 leads to 2025-12.
    void neighbourDaysAcrossTheYear()
    {
        const PlanKey key(4, YearMonth(2026, 1));
        const auto days = rosterDaysOf(key, planOf(key.month, {}), std::nullopt);
        QCOMPARE(days.first().day.date, QDate(2025, 12, 31));
        QCOMPARE(days.first().key.month, YearMonth(2025, 12));
        QCOMPARE(days.last().day.date, QDate(2026, 2, 1));
    }

    void neighbourPlans_data()
    {
        QTest::addColumn<std::optional<PlanNeighbours>>("neighbours");
        QTest::addColumn<bool>("previousHasPlan");
        QTest::addColumn<bool>("previousMissing");
        QTest::addColumn<bool>("nextHasPlan");
        QTest::addColumn<bool>("nextMissing");

        QTest::newRow("not loaded yet") << std::optional<PlanNeighbours>() << false << false << false << false;
        // An unreadable list must look the same as one not loaded yet: nothing is claimed about
        // either neighbour.
        QTest::newRow("plan list unreadable") << std::optional(PlanNeighbours::unknown()) << false << false << false
                                              << false;
        // A null next plan counts as missing only because nextExists is explicitly false. The
        // previous side has a plan, so it is not missing.
        PlanNeighbours known;
        known.previous = planOf(YearMonth(2026, 2), {1});
        known.next = nullptr;
        known.nextExists = false;
        QTest::newRow("previous loaded, no next plan") << std::optional(known) << true << false << false << true;
        // Only the previous side is marked as nonexistent. The next side keeps its defaults, which
        // must read as still open, not as missing.
        PlanNeighbours loading;
        loading.previousExists = false;
        QTest::newRow("previous missing, next still loading") << std::optional(loading) << false << true << false
                                                              << false;
    }
    void neighbourPlans()
    {
        QFETCH(std::optional<PlanNeighbours>, neighbours);
        QFETCH(bool, previousHasPlan);
        QFETCH(bool, previousMissing);
        QFETCH(bool, nextHasPlan);
        QFETCH(bool, nextMissing);
        const PlanKey key(4, YearMonth(2026, 3));
        const auto days = rosterDaysOf(key, planOf(key.month, {1}), neighbours);
        QCOMPARE(bool(days.first().plan), previousHasPlan);
        QCOMPARE(days.first().missingPlan, previousMissing);
        QCOMPARE(bool(days.last().plan), nextHasPlan);
        QCOMPARE(days.last().missingPlan, nextMissing);
    }

    // The holiday of 31 December can come only from the December plan, since daysOf marks none. It
    // shows that a loaded neighbour supplies the whole calendar day, not just its date.
    void neighbourDayTakesTheNeighbourPlansCalendar()
    {
        MonthPlanDto::Fields f;
        f.year = 2025;
        f.month = 12;
        f.days = daysOf(YearMonth(2025, 12));
        f.days.last().holiday = QStringLiteral("Silvester");
        PlanNeighbours neighbours;
        neighbours.previous = std::make_shared<const MonthPlanDto>(std::move(f));
        const PlanKey key(4, YearMonth(2026, 1));
        const auto days = rosterDaysOf(key, planOf(key.month, {}), neighbours);
        QCOMPARE(days.first().day.holiday, std::optional<QString>(QStringLiteral("Silvester")));
        // Shared pointers compare by address, so the day must refer to the very plan passed in,
        // not to an equal one.
        QCOMPARE(days.first().plan, neighbours.previous);
    }

    void planDay_data()
    {
        QTest::addColumn<bool>("withPlan");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<QString>("holiday");

        // The other three dates are not in the plan's calendar or have no plan at all, so weekday
        // and weekend have to be worked out from the date and the holiday stays empty.
        QTest::newRow("listed holiday") << true << QDate(2026, 3, 19) << 4 << false << "Josef";
        QTest::newRow("unlisted Sunday") << true << QDate(2026, 4, 5) << 7 << true << QString();
        QTest::newRow("unlisted Wednesday") << true << QDate(2026, 4, 1) << 3 << false << QString();
        QTest::newRow("no plan, Saturday") << false << QDate(2026, 2, 28) << 6 << true << QString();
    }
    void planDay()
    {
        QFETCH(bool, withPlan);
        QFETCH(QDate, date);
        QFETCH(int, weekday);
        QFETCH(bool, weekend);
        QFETCH(QString, holiday);
        MonthPlanDto::Fields f;
        f.year = 2026;
        f.month = 3;
        f.days = daysOf(YearMonth(2026, 3));
        // Index 18 is the 19th, because the list starts with day 1 at index 0.
        f.days[18].holiday = QStringLiteral("Josef");
        const MonthPlanDto plan(std::move(f));
        // A null plan is a valid argument and takes the same path as a date the plan does not
        // list.
        const CalendarDayDto day = ::planDay(withPlan ? &plan : nullptr, date);
        QCOMPARE(day.date, date);
        QCOMPARE(day.weekday, weekday);
        QCOMPARE(day.weekend, weekend);
        QCOMPARE(day.holiday.value_or(QString()), holiday);
    }

    void extents_data()
    {
        QTest::addColumn<RosterMetrics>("metrics");
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("other");

        QTest::newRow("month") << RosterMetrics::month() << 19 << 33;
        QTest::newRow("wide") << RosterMetrics::wide() << 23 << 37;
        // Dropping the footer must leave the row heights alone, hence the same numbers as for the
        // plain wide preset.
        QTest::newRow("wide without footer") << RosterMetrics::wide().withoutFooter() << 23 << 37;
    }
    void extents()
    {
        QFETCH(RosterMetrics, metrics);
        QFETCH(int, heading);
        QFETCH(int, other);
        PoolPersonRow pool;
        QCOMPARE(metrics.extentOf(RosterRow::forHeading(u"DGKP"_s)), heading);
        QCOMPARE(metrics.extentOf(RosterRow::forEmployee(person(1))), other);
        QCOMPARE(metrics.extentOf(RosterRow::forPool(pool)), other);
        QCOMPARE(metrics.extentOf(RosterRow::addPoolRow()), other);
    }

    void presetsAndContentHeight()
    {
        const RosterMetrics wide = RosterMetrics::wide();
        // Ten rows and two headings are counted separately: 10 × 37 + 2 × 23 = 416, which leaves
        // 95 for header and footer together. In the month preset 10 × 33 + 2 × 19 = 368 leaves 39
        // once the footer is gone.
        QCOMPARE(wide.contentHeight(10, 2), 511);
        QCOMPARE(RosterMetrics::month().withoutFooter().contentHeight(10, 2), 407);
        // Ties the wide column widths to a total of 1600: the two leading columns, 33 day columns
        // (31 days plus both neighbours) and 2 extra pixels.
        QCOMPARE(wide.nameWidth + wide.diffWidth + 33 * wide.dayWidth + 2, 1600);

        RosterMetrics expected = wide;
        expected.footerHeight = 0;
        QCOMPARE(wide.withoutFooter(), expected);
        QCOMPARE(RosterMetrics::of(GridMode::Month), RosterMetrics::month());
        QVERIFY(RosterMetrics::month().compact && RosterMetrics::month().dense);
        QVERIFY(!wide.compact && !wide.dense);
        QCOMPARE(toString(GridMode::Month), u"GridMode.month"_s);
        QCOMPARE(toString(NeighbourEdge::Previous), u"NeighbourEdge.previous"_s);
    }

    void rowOffset_data()
    {
        QTest::addColumn<RosterMetrics>("metrics");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<std::optional<int>>("expected");

        // Rows: H:DGKP, E3, E1, H:Ohne Reihenfolge, E2.
        QTest::newRow("first person after a heading") << RosterMetrics::wide() << qint64(3) << std::optional(23);
        // Offsets start below the header, at the first row. One heading and one person lie above
        // this row: 23 + 37 = 60.
        QTest::newRow("second person") << RosterMetrics::wide() << qint64(1) << std::optional(23 + 37);
        QTest::newRow("after a second heading, month")
            << RosterMetrics::month() << qint64(2) << std::optional(19 + 33 + 33 + 19);
        QTest::newRow("nobody") << RosterMetrics::wide() << qint64(42) << std::optional<int>();
    }
    void rowOffset()
    {
        QFETCH(RosterMetrics, metrics);
        QFETCH(qint64, userId);
        QFETCH(std::optional<int>, expected);
        const auto plan = planOf(YearMonth(2026, 3), {1, 2, 3},
                                 {turn(3, 1, 1, u"DGKP"_s), turn(1, 2, 1, u"DGKP"_s)});
        // The add row for pools is part of the layout but comes after the people, so it does not
        // shift any expected offset.
        QCOMPARE(rosterRowOffset(::rosterLayout(*plan, true), metrics, userId), expected);
    }

    void scrollSpan_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<int>("expected");

        // Visible length 300 − 50 = 250 unless told otherwise.
        QTest::newRow("visible span stays") << 1000 << 300 << 100 << 150 << 37 << 50 << 100;
        // The view covers 100 to 350 and the span ends at 313 + 37 = 350, so touching the edge
        // still counts as visible.
        QTest::newRow("span ending exactly at the edge stays") << 1000 << 300 << 100 << 313 << 37 << 50 << 100;
        QTest::newRow("before the view: start at the top") << 1000 << 300 << 200 << 150 << 37 << 50 << 150;
        // The end decides: 400 + 37 - 250 = 187.
        QTest::newRow("below the view: end at the bottom") << 1000 << 300 << 0 << 400 << 37 << 50 << 187;
        // A span of 400 cannot fit into 250. Its end at 550 wins over its start, giving 550 - 250
        // = 300.
        QTest::newRow("too long, start visible: end shown") << 1000 << 300 << 100 << 150 << 400 << 50 << 300;
        // 990 + 100 - 250 would be 840, beyond the range, so the bar stops at 500.
        QTest::newRow("clamped to the maximum") << 500 << 300 << 0 << 990 << 100 << 50 << 500;
        QTest::newRow("clamped to the minimum") << 1000 << 300 << 100 << -20 << 37 << 50 << 0;
        // The visible length is 300 - 400, which counts as 0 and not as -100; the result is
        // therefore the span's end, 100 + 10 = 110.
        QTest::newRow("pinned bands taller than the page") << 1000 << 300 << 0 << 100 << 10 << 400 << 110;
        QTest::newRow("no page yet: nothing moves") << 1000 << 0 << 100 << 900 << 37 << 50 << 100;
    }
    void scrollSpan()
    {
        QFETCH(int, maximum);
        QFETCH(int, page);
        QFETCH(int, value);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, fixed);
        QFETCH(int, expected);
        QScrollBar bar(Qt::Vertical);
        // The range has to come before the value: a scroll bar clamps its value to the current
        // range, and the default maximum of 99 would cut a start value of 200.
        bar.setRange(0, maximum);
        bar.setPageStep(page);
        bar.setValue(value);
        scrollSpanIntoView(bar, start, length, fixed);
        QCOMPARE(bar.value(), expected);
    }
};

VELMORANTHIX_TEST_MAIN(RosterLayoutTest)

} // namespace roster_layout_test
#include "roster_layout_test.moc"
