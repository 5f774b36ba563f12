// The snapshot format of the home-screen widget: the ranges, the golden
// texts, which entries become shifts, coming duties and the month.

#include "core/home_widget/home_widget_snapshot.h"
#include "core/models/json_utils.h"

#include "home_widget_fixtures.h"

#include "support/test_main.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>

#include <cstdlib>

namespace home_widget_snapshot_test {

using namespace Qt::StringLiterals;
using home_widget_fixtures::entry;
using home_widget_fixtures::EntrySpec;

namespace {

// Local times are written in Vienna's zone: pinned before the application starts.
const bool kViennaTime = [] {
    qputenv("TZ", "Europe/Vienna");
    // Makes the C library read TZ again. The lambda runs during static initialisation, so the zone
    // is set before main creates anything that could cache another one.
    tzset();
    return true;
}();

// Gives local time, which the pinned zone makes Vienna's. The golden texts depend on it: 10:05 in
// March is written as 09:05 UTC.
QDateTime at(int year, int month, int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Shortens each shift to the day and its code, "2025-03-11" with code F becoming "11 F", so that
// one comparison covers selection, order and length of the list.
QStringList codesOf(const QList<HomeWidgetShift> &shifts)
{
    QStringList codes;
    for (const HomeWidgetShift &shift : shifts)
        codes << shift.date.mid(8) + u' ' + shift.code;
    return codes;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with a partner ending
// in _data runs once for each row of that partner, and QFETCH takes the row's columns by name.
class HomeWidgetSnapshotTest final : public QObject {
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void goldenSnapshot();
    void signedOutGolden();
    void windowShifts();
    void upcomingDuties();
    void monthFigures_data();
    void monthFigures();
    void monthWeeks();
    void colours_data();
    void colours();
    void ownTimes_data();
    void ownTimes();
};

// The rows follow three rules. The window is today and the six days after it. The month range runs
// from the first of the month to the month's end or the window's end, whichever is later. The load
// range starts at the first of the month or yesterday, whichever is earlier, and ends 31 days
// after today: 28 April gives 1 April to 29 May.
void HomeWidgetSnapshotTest::ranges_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("windowEnd");
    QTest::addColumn<QDate>("monthStart");
    QTest::addColumn<QDate>("monthEnd");
    QTest::addColumn<QDate>("loadStart");
    QTest::addColumn<QDate>("loadEnd");

    // The window reaches into May, so the month range does too.
    QTest::newRow("28th of a 30-day month") << at(2025, 4, 28) << QDate(2025, 5, 4) << QDate(2025, 4, 1)
                                            << QDate(2025, 5, 4) << QDate(2025, 4, 1) << QDate(2025, 5, 29);
    // Close to midnight the window still counts from the local date: 31 March plus six days is 6
    // April, and plus 31 days is 1 May.
    QTest::newRow("last day of a month") << at(2025, 3, 31, 23, 30) << QDate(2025, 4, 6) << QDate(2025, 3, 1)
                                         << QDate(2025, 4, 6) << QDate(2025, 3, 1) << QDate(2025, 5, 1);
    // Yesterday lies in the month before.
    QTest::newRow("first day of a month") << at(2025, 3, 1, 0, 5) << QDate(2025, 3, 7) << QDate(2025, 3, 1)
                                          << QDate(2025, 3, 31) << QDate(2025, 2, 28) << QDate(2025, 4, 1);
    // Calendar days, not 24-hour steps, across the change to summer time.
    QTest::newRow("summer time begins") << at(2025, 3, 30, 23, 30) << QDate(2025, 4, 5) << QDate(2025, 3, 1)
                                        << QDate(2025, 4, 5) << QDate(2025, 3, 1) << QDate(2025, 4, 30);
}

void HomeWidgetSnapshotTest::ranges()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, windowEnd);
    QFETCH(QDate, monthStart);
    QFETCH(QDate, monthEnd);
    QFETCH(QDate, loadStart);
    QFETCH(QDate, loadEnd);

    // The window's first day is today itself and needs no column of its own.
    QCOMPARE(homeWidgetWindow(now), HomeWidgetRange(now.date(), windowEnd));
    QCOMPARE(homeWidgetMonthRange(now), HomeWidgetRange(monthStart, monthEnd));
    QCOMPARE(homeWidgetLoadRange(now), HomeWidgetRange(loadStart, loadEnd));
}

void HomeWidgetSnapshotTest::goldenSnapshot()
{
    // The station name carries a non-ASCII letter for the encoding checks at the end. The duty is
    // tomorrow, seen from the 10 March passed below, so isToday is false while the window, the
    // month's week and the coming duties each contain it.
    MyShiftDto duty = entry({.date = QDate(2025, 3, 11), .station = QStringLiteral("Süd")});
    // The full name must come out shortened to "Maria H.": the first given name and the initial of
    // the last name.
    ColleagueDto colleague;
    colleague.userId = 8;
    colleague.displayName = QStringLiteral("Maria Theresia Huber");
    colleague.date = duty.date;
    colleague.relation = ColleagueRelation::SameShift;
    duty.colleagues = {colleague};
    // One finding of severity Violation is what turns hasViolation to true in the expected text.
    duty.findings = {Finding{QStringLiteral("R01"), Severity::Violation, 4, duty.date, {}, {}, {}}};

    // The figures are target first, then actual: 9600 minutes print as 160:00 h and 9000 as 150:00
    // h, which leaves -10:00 h. The open swap requests (2) and the unread count (3) differ on
    // purpose of the check, since equal numbers would hide a mix-up of the two arguments.
    const HomeWidgetSnapshot snapshot =
        buildHomeWidgetSnapshot(HomeWidgetMonthFigures{9600, 9000}, at(2025, 3, 10, 10, 5), 2, {duty}, 3, true,
                                QStringLiteral("Dienstplan April 2025 · Süd"));

    // The chip colours are taken from the snapshot under test, so this text does not pin the
    // palette; their form is checked separately at the end. The finished object is used twice
    // below, once in the window and once in the month's week.
    const QString shift = QStringLiteral(
        R"({"date":"2025-03-11","weekday":"Di","dateLabel":"11.03.","code":"F","label":"F","custom":false,)"
        R"("name":"F-Dienst","start":"07:00","end":"15:00","times":"07:00–15:00","color":"#1E7FE6",)"
        R"("chipFill":"%1","chipText":"%2","station":"Süd","hasViolation":true,"isToday":false,)"
        R"("link":"velmoranthix://my-shifts?date=2025-03-11","sick":false,"day":"11",)"
        R"("detail":"07:00–15:00 · 7:30 h"})")
                              .arg(snapshot.shifts.value(0).chipFill, snapshot.shifts.value(0).chipText);
    // Each piece fills its own placeholders before the pieces are joined, because %1 stands for
    // the whole shift in one piece and for the chip colour in another. Joining first would put the
    // wrong text into some of them. The millisecond values are 06:00 and 14:00 UTC, which is 07:00
    // and 15:00 in Vienna's winter time.
    const QString expected =
        QStringLiteral(R"({"version":1,"loggedIn":true,"updatedAt":"2025-03-10T09:05:00.000Z","updatedLabel":"10:05",)")
        + QStringLiteral(R"("shifts":[%1],"unreadNotifications":3,"openSwapRequests":2,"writingTurn":true,)").arg(shift)
        + QStringLiteral(R"("writingTurnLabel":"Dienstplan April 2025 · Süd",)")
        + QStringLiteral(R"("month":{"label":"März 2025","duties":1,"actual":"150:00 h","target":"160:00 h",)"
                         R"("difference":"-10:00 h","differenceTone":"negative","caption":"",)"
                         R"("weeks":[{"from":"2025-03-10","to":"2025-03-16","label":"KW 11 · 10.03.–16.03.",)"
                         R"("hours":"7:30 h","current":true,"shifts":[%1]}],"link":"velmoranthix://my-shifts"},)")
              .arg(shift)
        + QStringLiteral(R"("upcoming":[{"date":"2025-03-11","weekday":"Di","day":"11","code":"F",)"
                         R"("chipFill":"%1","chipText":"%2","times":"07:00–15:00",)"
                         R"("startMillis":1741672800000,"endMillis":1741701600000,"startLabel":"07:00",)"
                         R"("endLabel":"15:00","subtitle":"Süd · 7:30 h","monthName":"März","colleagues":"Maria H.",)"
                         R"("link":"velmoranthix://my-shifts?date=2025-03-11"}],)")
              .arg(snapshot.shifts.value(0).chipFill, snapshot.shifts.value(0).chipText)
        + QStringLiteral(R"("links":{"myShifts":"velmoranthix://my-shifts","notifications":"velmoranthix://notifications",)"
                         R"("swaps":"velmoranthix://my-shifts?tab=swaps","plan":"velmoranthix://plan"}})");

    const QString text = snapshot.encode();
    // Compares the text and not parsed JSON, so the order of the keys and the missing spaces are
    // part of the format. Reordering fields in the encoder fails here.
    QCOMPARE(text, expected);
    // "Süd" goes out as raw UTF-8, not as an escape.
    QVERIFY(text.toUtf8().contains("S\xc3\xbc" "d"));
    QVERIFY(!text.contains(QStringLiteral("\\u")));
    // The palette is a real colour text in both places.
    QCOMPARE(snapshot.shifts.value(0).chipFill.size(), 7);
    // Seven characters with a leading # leave room for exactly six digits, so a colour with alpha
    // would not pass.
    QVERIFY(snapshot.shifts.value(0).chipFill.startsWith(u'#'));
}

// Half past midnight on 2 July is 22:30 UTC on 1 July, as summer time is two hours ahead.
// updatedAt therefore shows the day before while updatedLabel stays local. Signed out, the month
// is null and not an empty object, but the links are still written.
void HomeWidgetSnapshotTest::signedOutGolden()
{
    const QString expected = QStringLiteral(
        R"({"version":1,"loggedIn":false,"updatedAt":"2025-07-01T22:30:00.000Z","updatedLabel":"00:30","shifts":[],)"
        R"("unreadNotifications":0,"openSwapRequests":0,"writingTurn":false,"writingTurnLabel":"","month":null,)"
        R"("upcoming":[],"links":{"myShifts":"velmoranthix://my-shifts","notifications":"velmoranthix://notifications",)"
        R"("swaps":"velmoranthix://my-shifts?tab=swaps","plan":"velmoranthix://plan"}})");
    QCOMPARE(HomeWidgetSnapshot::signedOut(at(2025, 7, 2, 0, 30)).encode(), expected);
}

void HomeWidgetSnapshotTest::windowShifts()
{
    // With 10 March as today the window ends on 16 March. The entries lie on both sides of it and
    // are added out of order on some days, so neither the filter nor the sorting can pass by
    // chance.
    QList<MyShiftDto> entries;
    entries << entry({.date = QDate(2025, 3, 9), .code = QStringLiteral("Y")});   // yesterday
    entries << entry({.date = QDate(2025, 3, 10), .code = QStringLiteral("A")});
    entries << entry({.date = QDate(2025, 3, 10), .code = QStringLiteral("U"), .start = std::nullopt,
                      .end = std::nullopt, .category = ShiftCategory::Absence});
    // A free day is dropped even though it lies inside the window and has times. The absence above
    // is kept.
    entries << entry({.date = QDate(2025, 3, 11), .code = QStringLiteral("X"), .category = ShiftCategory::Free});
    entries << entry({.date = QDate(2025, 3, 11), .code = QStringLiteral("K"), .start = LocalTime(8, 0), .sick = true});
    // Five days with two duties each bring the matching entries to 13, more than the list takes.
    for (int day = 12; day <= 16; ++day) {
        // The later one first: the order comes from the start times.
        entries << entry({.date = QDate(2025, 3, day), .code = QStringLiteral("S"), .start = LocalTime(14, 0),
                          .end = LocalTime(22, 0)});
        entries << entry({.date = QDate(2025, 3, day), .code = QStringLiteral("F"), .start = LocalTime(6, 0)});
    }
    entries << entry({.date = QDate(2025, 3, 17), .code = QStringLiteral("Z")}); // after the window

    const HomeWidgetSnapshot snapshot = buildHomeWidgetSnapshot(std::nullopt, at(2025, 3, 10), 0, entries, 0, false, {});

    // The list stops at ten: one each of U, A and K, then seven of the ten duties from 12 March
    // on, so the late duty of 15 March and both of 16 March are cut. U precedes A although it was
    // added later, because an entry without a start sorts before the timed ones of its day.
    QCOMPARE(codesOf(snapshot.shifts), QStringList({u"10 U"_s, u"10 A"_s, u"11 K"_s, u"12 F"_s, u"12 S"_s,
                                                    u"13 F"_s, u"13 S"_s, u"14 F"_s, u"14 S"_s, u"15 F"_s}));
    const HomeWidgetShift &sick = snapshot.shifts.at(2);
    QVERIFY(sick.sick);
    // The sick mark keeps the shift in the window and is added to its name; the code stays K.
    QCOMPARE(sick.name, u"K-Dienst · krank gemeldet"_s);
    QVERIFY(snapshot.shifts.at(1).isToday);
    QVERIFY(!snapshot.shifts.at(2).isToday);
    // The absence without times tells its name instead of times.
    QCOMPARE(snapshot.shifts.at(0).detail, u"7:30 h"_s);
    QCOMPARE(snapshot.shifts.at(0).times, QString());
    // A label without writing turn is never written.
    QCOMPARE(buildHomeWidgetSnapshot(std::nullopt, at(2025, 3, 10), -1, {}, -4, false, u"Dienstplan"_s).writingTurnLabel,
             QString());
    // A negative count is written as zero: -1 open swap requests become 0.
    QCOMPARE(buildHomeWidgetSnapshot(std::nullopt, at(2025, 3, 10), -1, {}, -4, false, {}).toJson().at("openSwapRequests"),
             Json(0));
}

void HomeWidgetSnapshotTest::upcomingDuties()
{
    // Two in the morning is chosen so that a duty of the day before is still running: 22:00 on 9
    // March to 06:00 on 10 March.
    const QDateTime now = at(2025, 3, 10, 2, 0);
    QList<MyShiftDto> entries;
    // Began yesterday and still runs.
    entries << entry({.date = QDate(2025, 3, 9), .code = QStringLiteral("N"), .start = LocalTime(22, 0),
                      .end = LocalTime(6, 0), .category = ShiftCategory::Night});
    // Ended yesterday.
    entries << entry({.date = QDate(2025, 3, 9), .code = QStringLiteral("P")});
    entries << entry({.date = QDate(2025, 4, 2), .code = QStringLiteral("L")});
    // Without a start and an end there is no point in time to place a duty at, so this one is left
    // out. The absence and the sick duty after it have times and are left out for what they are.
    entries << entry({.date = QDate(2025, 3, 12), .code = QStringLiteral("O"), .start = std::nullopt,
                      .end = std::nullopt});
    entries << entry({.date = QDate(2025, 3, 11), .code = QStringLiteral("U"), .category = ShiftCategory::Absence});
    entries << entry({.date = QDate(2025, 3, 11), .code = QStringLiteral("K"), .sick = true});
    // Zero minutes and no station leave nothing for the subtitle, which must then be empty and not
    // a lone separator.
    entries << entry({.date = QDate(2025, 3, 11), .code = QStringLiteral("F"), .start = LocalTime(6, 30),
                      .end = LocalTime(12, 0), .workMinutes = 0, .station = QString()});

    const QList<HomeWidgetUpcoming> upcoming = buildHomeWidgetUpcoming(now, entries);
    QStringList codes;
    for (const HomeWidgetUpcoming &duty : upcoming)
        codes << duty.date.mid(5) + u' ' + duty.code;
    // Ordered by start, not by input: 2 April was added before 11 March. It also shows that coming
    // duties reach past the seven days of the window.
    QCOMPARE(codes, QStringList({u"03-09 N"_s, u"03-11 F"_s, u"04-02 L"_s}));
    // The night ends on the next calendar day.
    QCOMPARE(upcoming.at(0).endMillis - upcoming.at(0).startMillis, qint64(8 * 3600 * 1000));
    QCOMPARE(upcoming.at(0).endLabel, u"06:00"_s);
    QCOMPARE(upcoming.at(0).monthName, u"März"_s);
    QCOMPARE(upcoming.at(1).subtitle, QString());
    QCOMPARE(upcoming.at(2).monthName, u"April"_s);

    // The running night is no shift of the window: its date lies before today.
    const HomeWidgetSnapshot snapshot = buildHomeWidgetSnapshot(std::nullopt, now, 0, entries, 0, false, {});
    QVERIFY(!codesOf(snapshot.shifts).contains(u"09 N"_s));
    // The same entries give the same three coming duties inside a full snapshot, the running night
    // included, although its shift list leaves that night out.
    QCOMPARE(snapshot.upcoming.size(), 3);
}

void HomeWidgetSnapshotTest::monthFigures_data()
{
    QTest::addColumn<std::optional<HomeWidgetMonthFigures>>("figures");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("tone");

    // Figures hold the target first and the actual minutes second, here 160 hours against 150.
    QTest::newRow("short of the target") << std::optional(HomeWidgetMonthFigures{9600, 9000}) << u"150:00 h"_s
                                         << u"160:00 h"_s << u"-10:00 h"_s << u"negative"_s;
    QTest::newRow("over the target") << std::optional(HomeWidgetMonthFigures{9600, 9690}) << u"161:30 h"_s
                                     << u"160:00 h"_s << u"+1:30 h"_s << u"positive"_s;
    // An exact match gets no sign and the neutral tone.
    QTest::newRow("on target") << std::optional(HomeWidgetMonthFigures{600, 600}) << u"10:00 h"_s << u"10:00 h"_s
                               << u"0:00 h"_s << u"neutral"_s;
    // The entries' own minutes of the month, free and absence days included.
    QTest::newRow("without figures") << std::optional<HomeWidgetMonthFigures>() << u"17:30 h"_s << QString()
                                     << QString() << u"neutral"_s;
}

void HomeWidgetSnapshotTest::monthFigures()
{
    QFETCH(std::optional<HomeWidgetMonthFigures>, figures);
    QFETCH(QString, actual);
    QFETCH(QString, target);
    QFETCH(QString, difference);
    QFETCH(QString, tone);

    // Without figures the three March entries add up: 450 + 120 + 480 = 1050 minutes, or 17:30 h.
    // The 999 minutes of 1 April must not show.
    const QList<MyShiftDto> entries{
        entry({.date = QDate(2025, 3, 3)}),
        entry({.date = QDate(2025, 3, 4), .category = ShiftCategory::Free, .workMinutes = 120}),
        entry({.date = QDate(2025, 3, 5), .category = ShiftCategory::Absence, .workMinutes = 480}),
        entry({.date = QDate(2025, 4, 1), .workMinutes = 999}), // another month
    };
    const HomeWidgetMonth month = buildHomeWidgetMonth(figures, at(2025, 3, 20), entries);
    QCOMPARE(month.actual, actual);
    QCOMPARE(month.target, target);
    QCOMPARE(month.difference, difference);
    QCOMPARE(month.differenceTone, tone);
    // Free and absence days give minutes but are no duties, so one of the three March entries
    // counts.
    QCOMPARE(month.duties, qint64(1));
    QCOMPARE(month.label, u"März 2025"_s);
    QCOMPARE(month.caption, QString());
}

void HomeWidgetSnapshotTest::monthWeeks()
{
    const QList<MyShiftDto> entries{
        // The week of 24 February reaches into March through its Saturday.
        entry({.date = QDate(2025, 3, 1), .workMinutes = 300}),
        entry({.date = QDate(2025, 2, 28)}), // another month, never in a week
        // Only free days: the week is left out.
        entry({.date = QDate(2025, 3, 4), .category = ShiftCategory::Free, .workMinutes = 60}),
        entry({.date = QDate(2025, 3, 6), .category = ShiftCategory::Free}),
        // Free minutes count towards the hours of a week that shows something.
        entry({.date = QDate(2025, 3, 17), .workMinutes = 480}),
        entry({.date = QDate(2025, 3, 18), .category = ShiftCategory::Free, .workMinutes = 30}),
        entry({.date = QDate(2025, 3, 31), .workMinutes = -45}),
    };
    // 19 March is a Wednesday in week 12, which makes that week the current one.
    const HomeWidgetMonth month = buildHomeWidgetMonth(std::nullopt, at(2025, 3, 19), entries);

    QStringList weeks;
    for (const HomeWidgetWeek &week : month.weeks)
        weeks << week.label + u" | "_s + week.hours + (week.current ? u" | jetzt"_s : QString())
                     + QStringLiteral(" | %1").arg(week.shifts.size());
    // Week 9 has 300 minutes and not 750, as 28 February belongs to another month. Week 12 adds
    // 480 and 30 free minutes to 8:30 h but shows one shift. Week 14 keeps its minus sign although
    // the hours part is zero. Weeks 11 and 13 have no entries and are missing, like the free-only
    // week 10.
    QCOMPARE(weeks, QStringList({u"KW 9 · 24.02.–02.03. | 5:00 h | 1"_s,
                                 u"KW 12 · 17.03.–23.03. | 8:30 h | jetzt | 1"_s,
                                 u"KW 14 · 31.03.–06.04. | -0:45 h | 1"_s}));
    // The bounds are those of the full week from Monday to Sunday, not cut at the first of the
    // month.
    QCOMPARE(month.weeks.at(0).from, u"2025-02-24"_s);
    QCOMPARE(month.weeks.at(0).to, u"2025-03-02"_s);
}

void HomeWidgetSnapshotTest::colours_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");

    QTest::newRow("six digits") << u"#1e7fe6"_s << u"#1E7FE6"_s;
    QTest::newRow("without #") << u"1E7FE6"_s << u"#1E7FE6"_s;
    // The alpha is the leading pair: 80 goes and 1E7FE6 stays.
    QTest::newRow("eight digits, alpha dropped") << u"801E7FE6"_s << u"#1E7FE6"_s;
    // A length that is neither six nor eight digits is not padded or cut; the whole value gives
    // way to the fallback colour, as do the two rows below.
    QTest::newRow("five digits") << u"#12345"_s << u"#7C8FA3"_s;
    QTest::newRow("not hexadecimal") << u"#zzzzzz"_s << u"#7C8FA3"_s;
    QTest::newRow("empty") << QString() << u"#7C8FA3"_s;
}

void HomeWidgetSnapshotTest::colours()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);
    QCOMPARE(home_widget_detail::widgetShift(entry({.date = QDate(2025, 3, 3), .color = stored}), QDate(2025, 3, 3)).color,
             written);
}

void HomeWidgetSnapshotTest::ownTimes_data()
{
    QTest::addColumn<std::optional<LocalTime>>("start");
    QTest::addColumn<std::optional<LocalTime>>("end");
    QTest::addColumn<ShiftCategory>("category");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chipFill");

    // The code drops minutes that are zero, so 07:00 to 13:30 becomes 7–13:30, while times and
    // name keep the full form. The stored colour is the same in each row, yet the night row gets
    // another chip fill than the two day rows.
    QTest::newRow("day") << std::optional(LocalTime(7, 0)) << std::optional(LocalTime(13, 30)) << ShiftCategory::Day
                         << u"7–13:30"_s << u"07:00–13:30"_s << u"07:00–13:30"_s << u"#E9EDF1"_s;
    QTest::newRow("night") << std::optional(LocalTime(22, 0)) << std::optional(LocalTime(6, 0))
                           << ShiftCategory::Night << u"22–6"_s << u"22:00–06:00"_s << u"22:00–06:00"_s
                           << u"#D3DBE4"_s;
    // One missing end is enough to leave code and times empty; the name falls back to a fixed
    // text.
    QTest::newRow("no end") << std::optional(LocalTime(7, 0)) << std::optional<LocalTime>() << ShiftCategory::Day
                            << QString() << QString() << u"Eigene Zeit"_s << u"#E9EDF1"_s;
}

void HomeWidgetSnapshotTest::ownTimes()
{
    QFETCH(std::optional<LocalTime>, start);
    QFETCH(std::optional<LocalTime>, end);
    QFETCH(ShiftCategory, category);
    QFETCH(QString, code);
    QFETCH(QString, times);
    QFETCH(QString, name);
    QFETCH(QString, chipFill);

    // With custom set, the fixture drops the default code F, so a code in the result can come from
    // the times alone.
    const MyShiftDto own =
        entry({.date = QDate(2025, 3, 3), .start = start, .end = end, .category = category, .custom = true});
    const HomeWidgetShift shift = home_widget_detail::widgetShift(own, QDate(2025, 3, 3));
    QCOMPARE(shift.code, code);
    QCOMPARE(shift.times, times);
    QCOMPARE(shift.name, name);
    QCOMPARE(shift.chipFill, chipFill);
    QVERIFY(shift.custom);
}

VELMORANTHIX_TEST_MAIN(HomeWidgetSnapshotTest)

} // namespace home_widget_snapshot_test
#include "home_widget_snapshot_test.moc"
