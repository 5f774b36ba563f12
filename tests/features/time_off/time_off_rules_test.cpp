// The pure rules of time off: the early-end check, the daily target, the
// options of a cell, the balance on a day, and the grouping of request days.

#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_rules.h"

#include "core/models/calendar_models.h"
#include "core/models/plan_models.h"

#include "time_off_samples.h"

#include "support/test_main.h"

#include <QTest>

namespace time_off_rules_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;

namespace {

// The weekday comes from the date, with 1 for Monday and 7 for Sunday, but the weekend flag does
// not: a Saturday built without it has weekend == false. This lets the tests check the flag and
// the weekday separately.
CalendarDayDto calendarDay(QDate date, bool weekend = false, std::optional<QString> holiday = std::nullopt)
{
    CalendarDayDto d;
    d.date = date;
    d.weekday = date.dayOfWeek();
    d.weekend = weekend;
    d.holiday = std::move(holiday);
    return d;
}

// The ids of each group, in list order: "3,4|1|2".
QString shape(const QList<TimeOffGroup> &groups)
{
    // Commas join the ids inside a group and bars separate the groups, so one string shows both
    // membership and order. An empty list of groups gives an empty string.
    QStringList out;
    for (const TimeOffGroup &group : groups) {
        QStringList ids;
        for (const TimeOffRequestDto &request : group.requests())
            ids.append(QString::number(request.id));
        out.append(ids.join(u','));
    }
    return out.join(u'|');
}

// A real Monday, so addDays(4) is a Friday, addDays(5) a Saturday and addDays(6) a Sunday. The
// weekday cases below depend on these offsets.
const QDate kMonday(2025, 3, 10);

} // namespace

// Several slots share their name with the free function they test. Inside the class the member
// hides that function, so the calls need the leading :: to reach it.
class TimeOffRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void checkEarlyEnd_data();
    void checkEarlyEnd();
    void dailyTargetMinutes_data();
    void dailyTargetMinutes();
    void timeOffOptionsFor_data();
    void timeOffOptionsFor();
    void balanceOnDateCountsCreditsExpiringThatDay();
    void earlyEndSuggestion_data();
    void earlyEndSuggestion();
    void groupTimeOffRequests_data();
    void groupTimeOffRequests();
    void groupGettersComeFromItsDays();
};

void TimeOffRulesTest::checkEarlyEnd_data()
{
    // Numbers are streamed as qint64(...) because Qt Test requires the value to have the column's
    // exact type, and a plain literal would be an int. Rows with an error text fill the result
    // columns with zeros that are not read.
    QTest::addColumn<LocalTime>("start");
    QTest::addColumn<LocalTime>("end");
    QTest::addColumn<qint64>("breakMinutes");
    QTest::addColumn<qint64>("workMinutes");
    QTest::addColumn<LocalTime>("newEnd");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("credit");
    QTest::addColumn<qint64>("worked");
    QTest::addColumn<qint64>("breakLeft");
    QTest::addColumn<bool>("nextDay");

    const LocalTime n20(20, 0), n06(6, 0);
    const QString within = u"Das neue Ende muss innerhalb des Dienstes liegen (20:00–06:00)."_s;
    // From 20:00 to 02:00 are 360 minutes. At six hours the break is no longer deducted, so all
    // 360 count as worked and the credit is 570 - 360 = 210.
    QTest::newRow("night, six hours drop the break")
        << n20 << n06 << qint64(30) << qint64(570) << LocalTime(2, 0) << QString() << qint64(210) << qint64(360)
        << qint64(0) << true;
    // One minute past six hours brings the full break back: 361 - 30 = 331 worked, and 570 - 331 =
    // 239 credit. Leaving a minute later thus gives a larger credit than leaving at 02:00.
    QTest::newRow("night, one minute more keeps it")
        << n20 << n06 << qint64(30) << qint64(570) << LocalTime(2, 1) << QString() << qint64(239) << qint64(331)
        << qint64(30) << true;
    QTest::newRow("night, ten minutes before the end")
        << n20 << n06 << qint64(30) << qint64(570) << LocalTime(5, 50)
        << u"Bitte mindestens 15 Minuten vor dem geplanten Ende (06:00) gehen."_s << qint64(0) << qint64(0)
        << qint64(0) << false;
    // The planned end itself counts as outside the duty and gets the range message, not the
    // 15-minute one.
    QTest::newRow("night, the planned end") << n20 << n06 << qint64(30) << qint64(570) << n06 << within << qint64(0)
                                            << qint64(0) << qint64(0) << false;
    QTest::newRow("night, the start")
        << n20 << n06 << qint64(30) << qint64(570) << n20
        << u"Das neue Ende muss nach dem Dienstbeginn (20:00) liegen."_s << qint64(0) << qint64(0) << qint64(0)
        << false;
    // Because the duty crosses midnight, 19:00 can be read as 23 hours after the start, well past
    // the 10-hour duty, so it gets the range message too.
    QTest::newRow("night, before the start") << n20 << n06 << qint64(30) << qint64(570) << LocalTime(19, 0) << within
                                             << qint64(0) << qint64(0) << qint64(0) << false;
    // The limit is inclusive. 07:00 to 15:15 are 495 minutes, less the break of 30 gives 465
    // worked, and 480 - 465 = 15 credit. The next row goes one minute beyond it and is refused.
    QTest::newRow("day, exactly 15 minutes early")
        << LocalTime(7, 0) << LocalTime(15, 30) << qint64(30) << qint64(480) << LocalTime(15, 15) << QString()
        << qint64(15) << qint64(465) << qint64(30) << false;
    QTest::newRow("day, 14 minutes early")
        << LocalTime(7, 0) << LocalTime(15, 30) << qint64(30) << qint64(480) << LocalTime(15, 16)
        << u"Bitte mindestens 15 Minuten vor dem geplanten Ende (15:30) gehen."_s << qint64(0) << qint64(0)
        << qint64(0) << false;
    // The plan is 400 minutes less a break of 60, so 340 of work. Leaving at 13:50 gives 350
    // minutes, which is under six hours and drops the break. That would be 10 minutes more work
    // than planned, so there is no credit to give and the check refuses.
    QTest::newRow("only the break saved")
        << LocalTime(8, 0) << LocalTime(14, 40) << qint64(60) << qint64(340) << LocalTime(13, 50)
        << u"So früher zu gehen spart nur die Pause – bitte ein früheres Ende wählen."_s << qint64(0) << qint64(0)
        << qint64(0) << false;
    // A 24-hour duty: start equals end.
    const LocalTime d7(7, 0);
    // Equal start and end mean 1440 minutes, not zero: less the break of 60 that is the planned
    // 1380. After one minute of duty the credit is 1380 - 1 = 1379.
    QTest::newRow("24 h, one minute") << d7 << d7 << qint64(60) << qint64(1380) << LocalTime(7, 1) << QString()
                                      << qint64(1379) << qint64(1) << qint64(0) << false;
    // 06:45 lies 1425 minutes after 07:00 and so on the next day, although its clock time is
    // earlier than the start. Less the break, 1365 are worked, which leaves the smallest credit
    // allowed, 15. One minute later, in the next row, is too late.
    QTest::newRow("24 h, 1425 minutes") << d7 << d7 << qint64(60) << qint64(1380) << LocalTime(6, 45) << QString()
                                        << qint64(15) << qint64(1365) << qint64(60) << true;
    QTest::newRow("24 h, 1426 minutes")
        << d7 << d7 << qint64(60) << qint64(1380) << LocalTime(6, 46)
        << u"Bitte mindestens 15 Minuten vor dem geplanten Ende (07:00) gehen."_s << qint64(0) << qint64(0)
        << qint64(0) << false;
    // Here the new end equals both the start and the planned end. The message about the start
    // wins, so that comparison has to come before the one with the end.
    QTest::newRow("24 h, the start") << d7 << d7 << qint64(60) << qint64(1380) << d7
                                     << u"Das neue Ende muss nach dem Dienstbeginn (07:00) liegen."_s << qint64(0)
                                     << qint64(0) << qint64(0) << false;
}

void TimeOffRulesTest::checkEarlyEnd()
{
    QFETCH(LocalTime, start);
    QFETCH(LocalTime, end);
    QFETCH(qint64, breakMinutes);
    QFETCH(qint64, workMinutes);
    QFETCH(LocalTime, newEnd);
    QFETCH(QString, error);
    const EarlyEndCheck check = ::checkEarlyEnd(start, end, breakMinutes, workMinutes, newEnd);
    // Exactly one of error and preview is set, for each row. Checking this first also makes it
    // valid to read the preview once the error rows have returned.
    QCOMPARE(check.error.has_value(), !check.preview.has_value());
    if (!error.isEmpty()) {
        QCOMPARE(check.error.value_or(QString()), error);
        return;
    }
    QFETCH(qint64, credit);
    QFETCH(qint64, worked);
    QFETCH(qint64, breakLeft);
    QFETCH(bool, nextDay);
    // If a row that should pass is refused, the failure output shows the error text the check
    // gave.
    QVERIFY2(check.preview, qPrintable(check.error.value_or(QString())));
    QCOMPARE(check.preview->creditMinutes, credit);
    QCOMPARE(check.preview->workedMinutes, worked);
    QCOMPARE(check.preview->breakMinutes, breakLeft);
    QCOMPARE(check.preview->nextDay, nextDay);
}

void TimeOffRulesTest::dailyTargetMinutes_data()
{
    QTest::addColumn<CalendarDayDto>("day");
    QTest::addColumn<std::optional<qint64>>("weekly");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("a fifth, remainder dropped") << calendarDay(kMonday) << std::optional<qint64>(2310)
                                                << std::optional<qint64>(462);
    // 2400 minutes a week give 2400 / 5 = 480 a day; Friday is the last weekday that still has a
    // target.
    QTest::newRow("Friday") << calendarDay(kMonday.addDays(4)) << std::optional<qint64>(2400)
                            << std::optional<qint64>(480);
    // The date is a Monday, so here the flag alone must take the target away.
    QTest::newRow("weekday flagged as weekend") << calendarDay(kMonday, true) << std::optional<qint64>(2310)
                                                << std::optional<qint64>();
    QTest::newRow("holiday") << calendarDay(kMonday, false, u"Ostermontag"_s) << std::optional<qint64>(2310)
                             << std::optional<qint64>();
    // The opposite case: the flag is false, and the weekday alone must be enough to leave the day
    // without a target.
    QTest::newRow("Saturday") << calendarDay(kMonday.addDays(5)) << std::optional<qint64>(2310)
                              << std::optional<qint64>();
    // A weekly target of 0 gives no value rather than a daily target of 0, the same as having no
    // weekly target.
    QTest::newRow("target 0") << calendarDay(kMonday) << std::optional<qint64>(0) << std::optional<qint64>();
    QTest::newRow("no target") << calendarDay(kMonday) << std::optional<qint64>() << std::optional<qint64>();
}

void TimeOffRulesTest::dailyTargetMinutes()
{
    QFETCH(CalendarDayDto, day);
    QFETCH(std::optional<qint64>, weekly);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(::dailyTargetMinutes(day, weekly), expected);
}

void TimeOffRulesTest::timeOffOptionsFor_data()
{
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<std::optional<ShiftCategory>>("category");
    QTest::addColumn<CalendarDayDto>("day");
    QTest::addColumn<QList<TimeOffCellOption>>("expected");
    // The lists are compared element by element, so the order counts too: the early end is offered
    // before the full day.
    const QList<TimeOffCellOption> timedWork{TimeOffCellOption::EarlyEnd, TimeOffCellOption::FullDay};
    const QList<TimeOffCellOption> freeDay{TimeOffCellOption::FreeDay};
    QTest::newRow("timed day duty") << true << true << std::optional(ShiftCategory::Day) << calendarDay(kMonday)
                                    << timedWork;
    // The weekend does not matter once there is a timed work duty; both options stay. It matters
    // for days without a duty, as the empty Saturday below shows.
    QTest::newRow("timed night duty on a Sunday") << true << true << std::optional(ShiftCategory::Night)
                                                  << calendarDay(kMonday.addDays(6), true) << timedWork;
    // An entry of category Free is treated like a cell without an entry, so the following row
    // expects the same result.
    QTest::newRow("free entry on a Monday") << true << false << std::optional(ShiftCategory::Free)
                                            << calendarDay(kMonday) << freeDay;
    QTest::newRow("no entry on a Monday") << false << false << std::optional<ShiftCategory>() << calendarDay(kMonday)
                                          << freeDay;
    QTest::newRow("no entry on a Saturday") << false << false << std::optional<ShiftCategory>()
                                            << calendarDay(kMonday.addDays(5)) << QList<TimeOffCellOption>();
    // Without start and end there is no early end to work out, and the full day is not offered
    // either.
    QTest::newRow("day entry without times") << true << false << std::optional(ShiftCategory::Day)
                                             << calendarDay(kMonday) << QList<TimeOffCellOption>();
    // Having times is not enough: the category on its own rules out time off here.
    QTest::newRow("on-call duty") << true << true << std::optional(ShiftCategory::OnCall) << calendarDay(kMonday)
                                  << QList<TimeOffCellOption>();
}

void TimeOffRulesTest::timeOffOptionsFor()
{
    QFETCH(bool, hasEntry);
    QFETCH(bool, timed);
    QFETCH(std::optional<ShiftCategory>, category);
    QFETCH(CalendarDayDto, day);
    QFETCH(QList<TimeOffCellOption>, expected);
    AssignmentDto entry;
    if (timed) {
        entry.startTime = LocalTime(7, 0);
        entry.endTime = LocalTime(15, 0);
    }
    // A null pointer stands for an empty cell. Timed entries carry 07:00 to 15:00 in each row, the
    // night duty included, so what separates those rows is the category and the day. The weekly
    // target stays at 2400.
    QCOMPARE(::timeOffOptionsFor(hasEntry ? &entry : nullptr, category, day, qint64(2400)), expected);
}

void TimeOffRulesTest::balanceOnDateCountsCreditsExpiringThatDay()
{
    AccountBalanceDto b = balance(u"NACHT_GUT"_s, true, true, 600);
    // On the Monday just the 120 that ran out the day before are gone: 600 - 120 = 480, so a
    // credit can still be used on its last day. By Wednesday the 60 and the 30 have expired as
    // well, which leaves 390.
    b.expiring = {ExpiringCreditDto{120, kMonday.addDays(-1)}, ExpiringCreditDto{60, kMonday},
                  ExpiringCreditDto{30, kMonday.addDays(1)}};
    QCOMPARE(balanceOnDate(b, kMonday), qint64(480));
    QCOMPARE(balanceOnDate(b, kMonday.addDays(2)), qint64(390));
}

void TimeOffRulesTest::earlyEndSuggestion_data()
{
    QTest::addColumn<LocalTime>("end");
    QTest::addColumn<LocalTime>("expected");
    QTest::newRow("06:00") << LocalTime(6, 0) << LocalTime(4, 0);
    // One hour after midnight less two hours must wrap to 23:00 and not become a negative time.
    QTest::newRow("01:00 wraps into the day before") << LocalTime(1, 0) << LocalTime(23, 0);
}

void TimeOffRulesTest::earlyEndSuggestion()
{
    QFETCH(LocalTime, end);
    QFETCH(LocalTime, expected);
    // The second argument is the number of hours to go before the end: 06:00 less 2 gives 04:00.
    QCOMPARE(::earlyEndSuggestion(end, 2), expected);
}

void TimeOffRulesTest::groupTimeOffRequests_data()
{
    QTest::addColumn<QList<TimeOffRequestDto>>("days");
    QTest::addColumn<bool>("newestFirst");
    QTest::addColumn<QString>("expected");
    const QString g = u"g-1"_s;
    // Ids 1 and 3 share the Tuesday, so the smaller id goes first there. Id 2 leads because its
    // date is earlier, although its id is not the smallest.
    QTest::newRow("no group ids: by date, then id")
        << QList{day({.id = 3, .date = kMonday.addDays(1)}), day({.id = 2, .date = kMonday}),
                 day({.id = 1, .date = kMonday.addDays(1)})}
        << false << u"2|1|3"_s;
    // The days of the range arrive in the wrong order with another request between them. They must
    // still form one group, sorted inside by date and placed ahead of the later single day.
    QTest::newRow("a range is one group in date order")
        << QList{day({.id = 9, .date = kMonday.addDays(2), .groupId = g}), day({.id = 4, .date = kMonday.addDays(5)}),
                 day({.id = 8, .date = kMonday, .groupId = g})}
        << false << u"8,9|4"_s;
    QTest::newRow("two days of a group on one date keep id order")
        << QList{day({.id = 12, .date = kMonday, .groupId = g}), day({.id = 11, .date = kMonday, .groupId = g})}
        << false << u"11,12"_s;
    // The whole order is reversed, not just the dates: ids 5 and 6 share the Monday and come out
    // as 6, then 5.
    QTest::newRow("newest first reverses ties too")
        << QList{day({.id = 5, .date = kMonday}), day({.id = 6, .date = kMonday}),
                 day({.id = 7, .date = kMonday.addDays(1)})}
        << true << u"7|6|5"_s;
    QTest::newRow("empty") << QList<TimeOffRequestDto>() << false << QString();
}

void TimeOffRulesTest::groupTimeOffRequests()
{
    QFETCH(QList<TimeOffRequestDto>, days);
    QFETCH(bool, newestFirst);
    QFETCH(QString, expected);
    QCOMPARE(shape(::groupTimeOffRequests(days, {.newestFirst = newestFirst})), expected);
}

void TimeOffRulesTest::groupGettersComeFromItsDays()
{
    // Both days share date and group, and the one with the larger id is passed in first. They
    // differ in user and status, so the checks below show which day a getter reads from.
    TimeOffRequestDto later = day({.id = 21, .date = kMonday, .groupId = u"r-7"_s, .status = TimeOffStatus::Approved,
                                   .minutes = 300, .userId = 555});
    TimeOffRequestDto earlier = day({.id = 20, .date = kMonday, .groupId = u"r-7"_s,
                                     .status = TimeOffStatus::Rejected, .minutes = 180});
    const QList<TimeOffGroup> groups = ::groupTimeOffRequests({later, earlier, day({.id = 42})});
    QCOMPARE(groups.size(), 2);
    const TimeOffGroup &range = groups.at(0);
    QCOMPARE(range.key(), u"r-7"_s);
    QVERIFY(range.isRange());
    QCOMPARE(range.user().id, kMe); // the day with the smaller id
    QCOMPARE(range.groupId(), std::optional<QString>(u"r-7"_s));
    // Neither an approved nor a rejected day counts as open. Such days do count in the total,
    // which is 300 + 180 = 480.
    QVERIFY(range.open().isEmpty());
    QCOMPARE(range.totalMinutes(), qint64(480));
    QVERIFY(range.contains(21));
    QVERIFY(!range.contains(42));
    const TimeOffGroup &single = groups.at(1);
    // Without a group id the key is "#" followed by the request's own id, while a range uses its
    // group id as it stands.
    QCOMPARE(single.key(), u"#42"_s);
    QVERIFY(!single.isRange());
    QVERIFY(!single.groupId());
    QCOMPARE(single.open().size(), 1);
}

// As the class with Q_OBJECT lives in this .cpp file, the moc include below must stay, and it must
// stay outside the namespace.
VELMORANTHIX_TEST_MAIN(TimeOffRulesTest)

} // namespace time_off_rules_test
#include "time_off_rules_test.moc"
