// The own-shift rules: start and end of a duty, running and past, the
// highlighted duty and its caption, the colleagues' texts and the month's weeks.

#include "core/format/formatters.h"
#include "core/models/my_shift_rules.h"
#include "features/my_shifts/my_shift_texts.h"

#include "support/test_main.h"

#include <QTest>

namespace my_shift_rules_test {

using namespace Qt::StringLiterals;

namespace {

// Returns an optional, not a plain LocalTime, because QTest checks that the type of each value put
// into a row matches its column, and the time columns are std::optional<LocalTime>.
std::optional<LocalTime> at(int hour, int minute = 0)
{
    return LocalTime(hour, minute);
}

// The category is not derived from the times: a 22:00–06:00 duty is a Day shift unless the caller
// passes Night. Fields not set here, such as sick or workMinutes, keep the defaults of the DTO,
// and a test that needs them sets them afterwards.
MyShiftDto shiftOn(QDate date, std::optional<LocalTime> start, std::optional<LocalTime> end,
                   ShiftCategory category = ShiftCategory::Day)
{
    MyShiftDto shift;
    shift.date = date;
    shift.start = start;
    shift.end = end;
    shift.category = category;
    shift.custom = false;
    shift.code = u"T"_s;
    shift.name = u"Tagdienst"_s;
    return shift;
}

// Colleagues made without an id all share id 1. The summary rows rely on this being harmless: five
// colleagues with the same id must still count as five.
ColleagueDto colleague(QString name, qint64 id = 1)
{
    ColleagueDto c;
    c.userId = id;
    c.displayName = std::move(name);
    return c;
}

// Builds the moment in local time, the QDateTime default, so the expected ends below are
// wall-clock times.
QDateTime moment(QDate date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

// The weekday matters as well as the date: detailsLine expects it to read "Freitag", and rows that
// need a neighbouring day are built from it with addDays.
const QDate kFriday(2025, 3, 7);

} // namespace

// Each slot with a _data twin runs once per row of the table that twin fills. The class is
// declared in a .cpp file, so its moc output has to be included at the end of this file, or the
// meta-object code would be missing at link time.
class MyShiftRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void shiftEndsAt_data();
    void shiftEndsAt();
    void runningAndPast_data();
    void runningAndPast();
    void highlighted_data();
    void highlighted();
    void caption_data();
    void caption();
    void togetherWindow_data();
    void togetherWindow();
    void colleaguesSummary_data();
    void colleaguesSummary();
    void firstNameOf_data();
    void firstNameOf();
    void detailsLine();
    void calendarWeeks_data();
    void calendarWeeks();
    void swapOffer_data();
    void swapOffer();
};

// An end at or before the start belongs to the next day. 22:00–06:00 on 31 March ends on 1 April
// at 06:00, and equal times mean a full day, not an empty one. 07:00–15:00 ends on its own date.
void MyShiftRulesTest::shiftEndsAt_data()
{
    QTest::addColumn<MyShiftDto>("shift");
    QTest::addColumn<std::optional<QDateTime>>("end");
    QTest::newRow("night across the month end") << shiftOn(QDate(2025, 3, 31), at(22), at(6))
                                                << std::optional(moment(QDate(2025, 4, 1), 6));
    QTest::newRow("07:00-07:00 lasts 24 h") << shiftOn(kFriday, at(7), at(7))
                                            << std::optional(moment(kFriday.addDays(1), 7));
    QTest::newRow("day") << shiftOn(kFriday, at(7), at(15)) << std::optional(moment(kFriday, 15));
    // A known start is not enough: without an end time there is no end to report.
    QTest::newRow("no end") << shiftOn(kFriday, at(7), std::nullopt) << std::optional<QDateTime>();
}

void MyShiftRulesTest::shiftEndsAt()
{
    QFETCH(MyShiftDto, shift);
    QFETCH(std::optional<QDateTime>, end);
    // The leading :: reaches the free function. Without it the name would find this test slot,
    // which takes no argument, and the call would not compile.
    QCOMPARE(::shiftEndsAt(shift), end);
}

// A timed shift runs from its start, included, to its end, excluded. For 07:00–15:00, 07:00 is
// already running, while 15:00 is no longer running and already past. Before the start it is
// neither.
void MyShiftRulesTest::runningAndPast_data()
{
    QTest::addColumn<MyShiftDto>("shift");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("past");
    const MyShiftDto day = shiftOn(kFriday, at(7), at(15));
    QTest::newRow("a minute before the start") << day << moment(kFriday, 6, 59) << false << false;
    QTest::newRow("exactly at the start") << day << moment(kFriday, 7) << true << false;
    QTest::newRow("a minute before the end") << day << moment(kFriday, 14, 59) << true << false;
    QTest::newRow("exactly at the end") << day << moment(kFriday, 15) << false << true;
    const MyShiftDto night = shiftOn(kFriday, at(22), at(6), ShiftCategory::Night);
    // The shift carries Friday's date but is still running on Saturday at 05:00, so the check has
    // to use the computed end and not compare dates.
    QTest::newRow("night after midnight") << night << moment(kFriday.addDays(1), 5) << true << false;
    // Without times a shift cannot be running, and it is past once its calendar day is over: not
    // yet at 23:59, but at 00:00 of the next day.
    const MyShiftDto untimed = shiftOn(kFriday, std::nullopt, std::nullopt);
    QTest::newRow("no times, late that day") << untimed << moment(kFriday, 23, 59) << false << false;
    QTest::newRow("no times, the next day") << untimed << moment(kFriday.addDays(1), 0) << false << true;
}

void MyShiftRulesTest::runningAndPast()
{
    QFETCH(MyShiftDto, shift);
    QFETCH(QDateTime, now);
    QFETCH(bool, running);
    QFETCH(bool, past);
    QCOMPARE(isRunningShift(shift, now), running);
    QCOMPARE(isPastShift(shift, now), past);
}

// Each row gives the list, the month on display and the current time, then the index of the shift
// that should be picked and the caption it gets.
void MyShiftRulesTest::highlighted_data()
{
    QTest::addColumn<QList<MyShiftDto>>("shifts");
    QTest::addColumn<YearMonth>("month");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("expected");  // index into shifts, -1 for none
    QTest::addColumn<QString>("caption");
    const YearMonth march(2025, 3);
    // Both entries are night duties: Thursday 22:00 to Friday 06:00, then Friday 19:00 to Saturday
    // 07:00. One list can therefore show the pick moving on as the first duty ends.
    const QList<MyShiftDto> nightThenDay{shiftOn(kFriday.addDays(-1), at(22), at(6), ShiftCategory::Night),
                                         shiftOn(kFriday, at(19), at(7), ShiftCategory::Night)};
    // At 05:00 Thursday's duty is still on. Its caption says "heute" although the shift is dated
    // the day before.
    QTest::newRow("last night's shift still runs") << nightThenDay << march << moment(kFriday, 5) << 0
                                                   << u"Jetzt im Dienst · heute"_s;
    // 06:00 is the excluded end of the first duty, so it counts as past and Friday's 19:00 duty
    // takes over.
    QTest::newRow("after it ended, tonight's") << nightThenDay << march << moment(kFriday, 6) << 1
                                               << u"Nächster Dienst · heute"_s;
    // February lies before the month of the current time, so nothing is highlighted, even though
    // the list passed in holds a duty that is running. The empty caption is not compared in this
    // row.
    QTest::newRow("a month before now") << nightThenDay << YearMonth(2025, 2) << moment(kFriday, 5) << -1 << QString();
    // In a month after the current one the first duty is picked, and the caption names the month
    // instead of how far away the day is.
    const QList<MyShiftDto> april{shiftOn(QDate(2025, 4, 2), at(7), at(15)), shiftOn(QDate(2025, 4, 3), at(7), at(15))};
    QTest::newRow("a later month") << april << YearMonth(2025, 4) << moment(kFriday, 5) << 0
                                   << u"Erster Dienst im April"_s;
    // This duty has times and lies ahead, so the sick mark is the one thing that can rule it out.
    MyShiftDto sick = shiftOn(kFriday.addDays(1), at(7), at(15));
    sick.sick = SickMarkDto{3};
    // At 08:00 on Friday the two untimed entries are not past yet, so their categories must
    // exclude them. With the sick Saturday skipped too, index 3 remains: Tuesday, four days ahead
    // and too far for a day word in the caption.
    const QList<MyShiftDto> noDuties{shiftOn(kFriday, std::nullopt, std::nullopt, ShiftCategory::Free),
                                     shiftOn(kFriday, std::nullopt, std::nullopt, ShiftCategory::Absence), sick,
                                     shiftOn(kFriday.addDays(4), at(7), at(15))};
    QTest::newRow("free, absence and sick never") << noDuties << march << moment(kFriday, 8) << 3
                                                  << u"Nächster Dienst"_s;
}

void MyShiftRulesTest::highlighted()
{
    QFETCH(QList<MyShiftDto>, shifts);
    QFETCH(YearMonth, month);
    QFETCH(QDateTime, now);
    QFETCH(int, expected);
    QFETCH(QString, caption);
    const std::optional<MyShiftDto> shift = highlightedShift(shifts, month, now);
    QCOMPARE(shift.has_value(), expected >= 0);
    // QCOMPARE leaves the function on a mismatch, so after this return expected is at least 0 and
    // safe to use as an index below.
    if (!shift)
        return;
    // Date and start are enough to tell the shifts of every row's list apart wherever a pick is
    // expected.
    QCOMPARE(shift->date, shifts[expected].date);
    QCOMPARE(shift->start, shifts[expected].start);
    QCOMPARE(highlightedShiftCaption(*shift, month, now), caption);
}

// Day words reach two days ahead. From the third day on the caption stands without one.
void MyShiftRulesTest::caption_data()
{
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QString>("caption");
    QTest::newRow("today") << 0 << u"Nächster Dienst · heute"_s;
    QTest::newRow("tomorrow") << 1 << u"Nächster Dienst · morgen"_s;
    QTest::newRow("the day after") << 2 << u"Nächster Dienst · übermorgen"_s;
    QTest::newRow("three days") << 3 << u"Nächster Dienst"_s;
}

void MyShiftRulesTest::caption()
{
    QFETCH(int, daysAhead);
    QFETCH(QString, caption);
    // Late in the evening: calendar days count, not 24-hour spans.
    const QDateTime now = moment(QDate(2025, 3, 3), 23, 30);
    // 23:45 is a quarter of an hour after the current time, so with daysAhead 0 the duty is still
    // coming and not yet running. Three days ahead is 6 March, still inside the displayed month,
    // so the caption for a later month does not come into play.
    const MyShiftDto shift = shiftOn(now.date().addDays(daysAhead), at(23, 45), at(7));
    QCOMPARE(highlightedShiftCaption(shift, YearMonth(2025, 3), now), caption);
}

// The text names just the bounds that differ from the user's own shift: "bis" for an early end,
// "ab" for a late start, both times when both differ. A colleague who covers the whole shift gets
// no text.
void MyShiftRulesTest::togetherWindow_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<std::optional<LocalTime>>("start");
    QTest::addColumn<std::optional<LocalTime>>("end");
    QTest::addColumn<std::optional<QString>>("window");
    // The user works 07:00–15:00; overlap bounds are the server's.
    QTest::newRow("whole shift") << kFriday << at(6) << at(16) << std::optional<QString>();
    // Thursday 23:00 to Friday 09:00: the common time is 07:00–09:00. It begins with the user's
    // shift, so the end alone is shown.
    QTest::newRow("began the day before, leaves early") << kFriday.addDays(-1) << at(23) << at(9)
                                                        << std::optional(u"bis 09:00"_s);
    QTest::newRow("comes later, stays") << kFriday << at(10) << at(19) << std::optional(u"ab 10:00"_s);
    QTest::newRow("within the shift") << kFriday << at(9) << at(12) << std::optional(u"09:00–12:00"_s);
    // One missing time suppresses the text, even though the common time set in the test would be
    // 07:00–12:00.
    QTest::newRow("without times") << kFriday << std::optional<LocalTime>() << at(12) << std::optional<QString>();
}

void MyShiftRulesTest::togetherWindow()
{
    QFETCH(QDate, date);
    QFETCH(std::optional<LocalTime>, start);
    QFETCH(std::optional<LocalTime>, end);
    QFETCH(std::optional<QString>, window);
    const MyShiftDto shift = shiftOn(kFriday, at(7), at(15));
    ColleagueDto other = colleague(u"Ben Maier"_s);
    other.date = date;
    other.start = start;
    other.end = end;
    // The server's common time, which the texts show unchanged.
    const int fromMinutes = std::max(7 * 60, start ? (date < kFriday ? 0 : start->minutesSinceMidnight()) : 0);
    // The end needs no correction for the date as the start does, because every colleague end in
    // the table falls on the Friday. For 23:00–09:00 this gives min(900, 540) = 540, which is
    // 09:00.
    const int untilMinutes = std::min(15 * 60, end ? end->minutesSinceMidnight() : 15 * 60);
    other.overlapFrom = LocalTime::fromMinutes(fromMinutes);
    other.overlapUntil = LocalTime::fromMinutes(untilMinutes);
    other.relation = ColleagueRelation::Overlap;
    QCOMPARE(::togetherWindow(shift, other), window);
    QCOMPARE(colleagueChipNote(shift, other), window);
    // The same colleague and the same times, but a colleague of the same shift gets no note on the
    // chip, whatever window the times would give.
    other.relation = ColleagueRelation::SameShift;
    QCOMPARE(colleagueChipNote(shift, other), std::optional<QString>());
}

// At most two colleagues are named and the rest are counted: five colleagues give two first names
// and "+3". An empty list gives an empty text, without a leading "mit".
void MyShiftRulesTest::colleaguesSummary_data()
{
    QTest::addColumn<QList<ColleagueDto>>("colleagues");
    QTest::addColumn<QString>("summary");
    const QList<ColleagueDto> five{colleague(u"Anna Huber"_s), colleague(u"Ben Maier"_s), colleague(u"Cara Lind"_s),
                                   colleague(u"Dora Pichler"_s), colleague(u"Emil Wagner"_s)};
    QTest::newRow("none") << QList<ColleagueDto>{} << QString();
    QTest::newRow("one") << five.mid(0, 1) << u"mit Anna"_s;
    QTest::newRow("two") << five.mid(0, 2) << u"mit Anna, Ben"_s;
    QTest::newRow("five") << five << u"mit Anna, Ben +3"_s;
    // Written for a bug: "mit A, A +11" named nobody in particular.
    const QList<ColleagueDto> twoAnnas{colleague(u"Anna Huber"_s), colleague(u"Anna Maria Lind"_s),
                                       colleague(u"Anna Pichler"_s)};
    // The list holds three Annas. When the two shown share a first name, each gets the initial of
    // the last word of the name, so "Anna Maria Lind" becomes "Anna L." and not "Anna M.".
    QTest::newRow("alike first names") << twoAnnas << u"mit Anna H., Anna L. +1"_s;
    // The second Anna is hidden in "+1". Only the names that are shown have to differ, so the
    // first one needs no initial.
    QTest::newRow("alike beyond the two shown") << QList<ColleagueDto>{five[0], five[1], twoAnnas[1]}
                                                << u"mit Anna, Ben +1"_s;
}

void MyShiftRulesTest::colleaguesSummary()
{
    QFETCH(QList<ColleagueDto>, colleagues);
    QFETCH(QString, summary);
    QCOMPARE(::colleaguesSummary(colleagues), summary);
}

// Blanks before and between words are skipped. A name of blanks alone has no first word and comes
// back unchanged, not trimmed to an empty string.
void MyShiftRulesTest::firstNameOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::newRow("two words with blanks around") << u"  Anna   Huber "_s << u"Anna"_s;
    QTest::newRow("blank") << u"   "_s << u"   "_s;
    QTest::newRow("empty") << QString() << QString();
}

void MyShiftRulesTest::firstNameOf()
{
    QFETCH(QString, name);
    QFETCH(QString, first);
    QCOMPARE(::firstNameOf(name), first);
}

void MyShiftRulesTest::detailsLine()
{
    MyShiftDto shift = shiftOn(kFriday, std::nullopt, std::nullopt);
    // With no times, no minutes and no additional mark, the line is empty and has no stray
    // separators.
    QCOMPARE(shiftDetailsLine(shift), QString());
    shift.start = at(7);
    shift.end = at(15, 30);
    // The hours come from workMinutes and not from the clock times: 07:00–15:30 spans 8:30 h, but
    // 480 minutes print as 8:00 h.
    shift.workMinutes = 480;
    shift.additional = true;
    QCOMPARE(shiftDetailsLine(shift), u"07:00–15:30 · 8:00 h · Zusatzdienst"_s);
    QCOMPARE(formatLongDay(kFriday), u"Freitag, 7. März"_s);
}

// A month is padded to whole weeks from Monday to Sunday. 1 August 2021 is a Sunday: six days of
// July plus 31 make 37, which needs six weeks or 42 days, from 26 July to 5 September. February
// 2021 fits four weeks exactly and gets no neighbouring days.
void MyShiftRulesTest::calendarWeeks_data()
{
    QTest::addColumn<YearMonth>("month");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("February 2021, from a Monday") << YearMonth(2021, 2) << 4 << QDate(2021, 2, 1) << QDate(2021, 2, 28);
    QTest::newRow("August 2021, 31 days from a Sunday") << YearMonth(2021, 8) << 6 << QDate(2021, 7, 26)
                                                        << QDate(2021, 9, 5);
    // The clocks change on 30 March: weeks still step by calendar days.
    QTest::newRow("March 2025") << YearMonth(2025, 3) << 6 << QDate(2025, 2, 24) << QDate(2025, 4, 6);
}

void MyShiftRulesTest::calendarWeeks()
{
    QFETCH(YearMonth, month);
    QFETCH(int, weeks);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const QList<QList<QDate>> result = calendarWeeksOf(month);
    // Checked first, because a wrong count ends the test here, before first() and last() could be
    // called on an empty list.
    QCOMPARE(result.size(), weeks);
    QCOMPARE(result.first().first(), first);
    QCOMPARE(result.last().last(), last);
    // The first and last day alone would not reveal a gap or a shifted week in between.
    for (const QList<QDate> &week : result) {
        QCOMPARE(week.size(), 7);
        QCOMPARE(week.first().dayOfWeek(), 1);
    }
}

// A swap needs a duty that is not before today, in a plan that is not closed. Each refused row
// changes one of these conditions from the accepted row.
void MyShiftRulesTest::swapOffer_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<ShiftCategory>("category");
    QTest::addColumn<PlanStatus>("status");
    QTest::addColumn<bool>("offered");
    QTest::newRow("duty today, released") << kFriday << ShiftCategory::Day << PlanStatus::Released << true;
    QTest::newRow("duty in a closed plan") << kFriday << ShiftCategory::Day << PlanStatus::Closed << false;
    QTest::newRow("yesterday") << kFriday.addDays(-1) << ShiftCategory::Day << PlanStatus::Released << false;
    QTest::newRow("free day") << kFriday << ShiftCategory::Free << PlanStatus::Released << false;
}

void MyShiftRulesTest::swapOffer()
{
    QFETCH(QDate, date);
    QFETCH(ShiftCategory, category);
    QFETCH(PlanStatus, status);
    QFETCH(bool, offered);
    // The free day keeps the times 07:00–15:00, so its category alone must rule it out.
    MyShiftDto shift = shiftOn(date, at(7), at(15), category);
    shift.planStatus = status;
    // At 16:00 the 15:00 end has passed, yet today's duty is still expected to be offered: the
    // calendar day decides, not the hour.
    QCOMPARE(canOfferSwap(shift, moment(kFriday, 16)), offered);
}

VELMORANTHIX_TEST_GUILESS_MAIN(MyShiftRulesTest)

} // namespace my_shift_rules_test
#include "my_shift_rules_test.moc"
