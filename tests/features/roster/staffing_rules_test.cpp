/*
 * Checks how staffing lines and gaps become counts, German texts, offer matches and the list of
 * people on a day. Small builder functions make the input DTOs, mostly deriving `ok` from the
 * numbers. Slots ending in `_data` stream these into table rows, and Qt Test then runs the slot of
 * the same name once per row, where QFETCH reads the columns by name and QCOMPARE holds them
 * against the result. Three slots without a table build their input in place. The test class has
 * no fields, so no slot depends on another having run first.
 */
#include "features/roster/staffing_rules.h"

#include "core/models/plan_models.h"
#include "core/models/validation_models.h"

#include "support/test_main.h"

#include <QTest>

namespace staffing_rules_test {

using namespace Qt::StringLiterals;

namespace {

// A requirement on a shift: `actual` of `required` people.
StaffingStatusDto shiftLine(const QString &code, qint64 required, qint64 actual)
{
    StaffingStatusDto s;
    // The required count becomes part of the label, as in "FD: 3". That is why describeStaffing is
    // expected to print "FD: 3: 3/3" for a line that is met, with the number showing up again
    // after the label.
    s.label = code + u": "_s + QString::number(required);
    s.shiftCode = code;
    s.required = required;
    s.actual = actual;
    // Without a qualification everybody counts as qualified. withQualification replaces this
    // number afterwards.
    s.qualifiedActual = actual;
    s.ok = actual >= required;
    return s;
}

// Recomputes `ok` from the head count alone, so it has to be applied before withQualification; the
// other way round the qualified check would be lost. With 4 required, 6 present and a maximum of
// 5, `ok` turns false because 6 > 5.
StaffingStatusDto withMaximum(StaffingStatusDto s, qint64 maximum)
{
    s.maximum = maximum;
    s.ok = s.actual >= s.required && s.actual <= maximum;
    return s;
}

StaffingStatusDto withQualification(StaffingStatusDto s, Qualification q, qint64 qualifiedActual)
{
    s.qualification = q;
    s.qualifiedActual = qualifiedActual;
    // Can only turn `ok` from true to false, so a maximum exceeded earlier or a window gap stays a
    // failure. With 2 required, 3 present and 1 qualified, a line that was met becomes unmet.
    s.ok = s.ok && qualifiedActual >= s.required;
    return s;
}

// The counts default to 0 for rows where only the time range matters, such as matching offers or
// formatting the range.
StaffingGapDto gap(LocalTime from, LocalTime to, qint64 actual = 0, qint64 qualifiedActual = 0)
{
    return StaffingGapDto{from, to, actual, qualifiedActual};
}

// A requirement on a time window with its gaps.
StaffingStatusDto windowReq(const QString &label, std::optional<LocalTime> start, std::optional<LocalTime> end,
                             qint64 required, qint64 actual, QList<StaffingGapDto> gaps = {})
{
    StaffingStatusDto s;
    s.label = label;
    s.required = required;
    s.actual = actual;
    s.qualifiedActual = actual;
    s.windowStart = start;
    s.windowEnd = end;
    // For a window the gaps decide, not the head count: 1 of 2 people without a gap in the list
    // still gives `ok` = true. Pass at least one gap to get a window that is short.
    s.ok = gaps.isEmpty();
    s.gaps = gaps;
    return s;
}

// A line without shift code and window, fixed at 1 of 2 people, so one is missing. The number
// inside the label text has no effect on `required`: "Alle Tagdienste: 5" still requires 2.
StaffingStatusDto labelLine(const QString &label, std::optional<ShiftCategory> category = std::nullopt)
{
    StaffingStatusDto s;
    s.label = label;
    s.required = 2;
    s.actual = 1;
    s.qualifiedActual = 1;
    s.ok = false;
    s.category = category;
    return s;
}

// An offer for a known shift type: it has a code and a category but no times, so it can only match
// by one of those two.
MarketOfferMarkerDto typedOffer(qint64 id, const QString &code, ShiftCategory category)
{
    MarketOfferMarkerDto o;
    o.id = id;
    o.code = code;
    o.custom = false;
    o.category = category;
    return o;
}

// The counterpart of typedOffer: times but no code or category. Both times are optional so that
// rows can leave one end open.
MarketOfferMarkerDto ownTimeOffer(qint64 id, std::optional<LocalTime> start, std::optional<LocalTime> end)
{
    MarketOfferMarkerDto o;
    o.id = id;
    o.custom = true;
    o.startTime = start;
    o.endTime = end;
    return o;
}

// Keeps the order of the offers, so comparing the ids also checks that filtering doesn't reorder
// them, and a failed comparison involves plain numbers instead of whole DTOs.
QList<qint64> idsOf(const QList<MarketOfferMarkerDto> &offers)
{
    QList<qint64> ids;
    for (const MarketOfferMarkerDto &o : offers)
        ids.append(o.id);
    return ids;
}

constexpr LocalTime at(int hour, int minute = 0)
{
    return LocalTime(hour, minute);
}

} // namespace

// Some slots share their name with the free function they test, for example describeStaffing and
// offersForGap. Inside the class the plain name finds the slot, so those calls need the leading
// `::`. The tests must stay private slots, since Qt Test finds them through the meta-object.
class StaffingRulesTest : public QObject {
    Q_OBJECT

private slots:
    void gapsAndCounts_data()
    {
        // The types streamed into a row must match the column types exactly. Hence `qint64(0)` in
        // the rows: a bare 0 is an int and would be rejected at run time.
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<bool>("understaffed");
        QTest::addColumn<qint64>("missing");
        QTest::addColumn<qint64>("excess");

        QTest::newRow("met") << shiftLine(u"FD"_s, 3, 3) << false << qint64(0) << qint64(0);
        QTest::newRow("short of two") << shiftLine(u"FD"_s, 3, 1) << true << qint64(2) << qint64(0);
        // Not `ok`, yet no gap: 6 people cover the 4 required and only the maximum of 5 is broken.
        // The missing count is still 1, the lowest value expected for a line that is not `ok`, so
        // it means something only once isUnderstaffed has returned true. The excess is 6 - 5 = 1.
        QTest::newRow("only too many is no gap") << withMaximum(shiftLine(u"FD"_s, 4, 6), 5) << false << qint64(1)
                                                 << qint64(1);
        QTest::newRow("too few under a maximum") << withMaximum(shiftLine(u"FD"_s, 4, 3), 5) << true << qint64(1)
                                                 << qint64(0);
        // Both numbers can be above zero at once because they count different people: 4 required -
        // 2 qualified = 2 missing, while 6 present - 5 allowed = 1 too many.
        QTest::newRow("too many, but too few qualified")
            << withQualification(withMaximum(shiftLine(u"FD"_s, 4, 6), 5), Qualification::Dgkp, 2) << true
            << qint64(2) << qint64(1);
        // The server may flag a line whose counted staff reaches the requirement.
        StaffingStatusDto flagged = shiftLine(u"FD"_s, 2, 2);
        flagged.ok = false;
        // 2 - 2 would give 0 missing, but a line flagged as short has to report at least 1.
        QTest::newRow("not ok at the requirement still misses one") << flagged << true << qint64(1) << qint64(0);
        // Three people are enough for 2 by head count, but only 1 has the qualification, so 2 - 1
        // = 1 is missing.
        QTest::newRow("the qualified count decides")
            << withQualification(shiftLine(u"ND"_s, 2, 3), Qualification::Dgkp, 1) << true << qint64(1)
            << qint64(0);
    }

    void gapsAndCounts()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(bool, understaffed);
        QFETCH(qint64, missing);
        QFETCH(qint64, excess);

        QCOMPARE(isUnderstaffed(status), understaffed);
        // Ties the list filter to the single check: a line passes staffingGaps exactly when
        // isUnderstaffed holds for it.
        QCOMPARE(staffingGaps({status}).size(), understaffed ? 1 : 0);
        QCOMPARE(missingStaff(status), missing);
        QCOMPARE(excessStaff(status), excess);
    }

    void gapsKeepTheServerOrder()
    {
        // ND and HD are short, FD is met, and SD is not `ok` only because 3 people exceed its
        // maximum of 2, so it must drop out. ND stands before HD on purpose for this check:
        // sorting by code would swap them and fail the test.
        const QList<StaffingStatusDto> day{shiftLine(u"ND"_s, 2, 1), shiftLine(u"FD"_s, 3, 3),
                                           withMaximum(shiftLine(u"SD"_s, 1, 3), 2), shiftLine(u"HD"_s, 1, 0)};
        const QList<StaffingStatusDto> gaps = staffingGaps(day);
        QCOMPARE(gaps.size(), 2);
        QCOMPARE(gaps[0].shiftCode, u"ND"_s);
        QCOMPARE(gaps[1].shiftCode, u"HD"_s);
    }

    void shortLabelAndCount_data()
    {
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<QString>("shortLabel");
        QTest::addColumn<QString>("count");

        QTest::newRow("met, exact") << shiftLine(u"FD"_s, 2, 2) << u"FD 2/2"_s << u"2/2"_s;
        StaffingStatusDto all = shiftLine(u"FD"_s, 2, 2);
        // Without a shift code the short label falls back to "Alle".
        all.shiftCode.reset();
        QTest::newRow("met without code") << all << u"Alle 2/2"_s << u"2/2"_s;
        StaffingStatusDto blank = all;
        blank.shiftCode = u"  "_s;
        QTest::newRow("a blank code is no code") << blank << u"Alle 2/2"_s << u"2/2"_s;
        // With nothing required there is no lower bound to show, so only the maximum appears, with
        // the ≤ sign (U+2264).
        QTest::newRow("bound up to a maximum") << withMaximum(shiftLine(u"FD"_s, 0, 1), 2) << u"FD 1/\u22642"_s
                                               << u"1/\u22642"_s;
        QTest::newRow("bound equal to the maximum") << withMaximum(shiftLine(u"FD"_s, 2, 2), 2) << u"FD 2/2"_s
                                                    << u"2/2"_s;
        QTest::newRow("bound as a range") << withMaximum(shiftLine(u"FD"_s, 1, 2), 3) << u"FD 2/1\u20133"_s
                                          << u"2/1\u20133"_s;
        // When short, the short label shows how many are missing, 2 - 1 = 1, behind a real minus
        // sign (U+2212), not a hyphen. The count keeps the "present/required" form.
        QTest::newRow("short with the minus sign") << shiftLine(u"ND"_s, 2, 1) << u"ND \u22121"_s << u"1/2"_s;
        QTest::newRow("over the maximum") << withMaximum(shiftLine(u"FD"_s, 4, 6), 5) << u"FD +1"_s
                                          << u"6/4\u20135"_s;
        // The two texts differ here: the short label uses the 3 qualified people, the count all 4
        // present.
        QTest::newRow("qualified count when met")
            << withQualification(shiftLine(u"FD"_s, 2, 4), Qualification::Dgkp, 3) << u"FD 3/2"_s << u"4/2"_s;
        // Over the maximum the short label counts everybody, like the "+" it shows.
        StaffingStatusDto overQualified = withMaximum(shiftLine(u"FD"_s, 2, 4), 3);
        // Set directly instead of through withQualification. `ok` stays false from the maximum (4
        // > 3), and 2 qualified reach the 2 required, so the line is over but not understaffed.
        overQualified.qualification = Qualification::Dgkp;
        overQualified.qualifiedActual = 2;
        QTest::newRow("everybody counted when over") << overQualified << u"FD +1"_s << u"4/2\u20133"_s;
        // A combination the builders don't produce: `ok` although 4 exceeds the maximum of 3. The
        // label then leaves out the "+1" but still counts all 4, not the 2 qualified.
        StaffingStatusDto metOver = overQualified;
        metOver.ok = true;
        QTest::newRow("everybody counted when over and ok") << metOver << u"FD 4/2\u20133"_s << u"4/2\u20133"_s;
        QTest::newRow("window") << windowReq(u"Abend"_s, at(16), at(20), 3, 2, {gap(at(18), at(20), 2)})
                                << u"2 von 3"_s << u"2 von 3"_s;
        // For a window both texts use the qualified number: 1 of 2, although 3 people are present.
        // A shift line keeps everybody in its count.
        QTest::newRow("window, qualified")
            << withQualification(windowReq(u"Abend"_s, at(16), std::nullopt, 2, 3), Qualification::Dgkp, 1)
            << u"1 von 2"_s << u"1 von 2"_s;
    }

    void shortLabelAndCount()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(QString, shortLabel);
        QFETCH(QString, count);

        QCOMPARE(staffingShortLabel(status), shortLabel);
        QCOMPARE(staffingCount(status), count);
    }

    void gapNoteAndCount_data()
    {
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<StaffingGapDto>("gap");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<QString>("count");

        // The window starts at 20:00 and runs into the next day, which gives the gap notes their
        // reference point. It has no gaps of its own because the gap under test is a separate
        // column.
        const StaffingStatusDto night = windowReq(u"Nacht"_s, at(20), at(6), 2, 1);
        // An end at exactly 00:00 doesn't count as crossing midnight for a gap, so there is no
        // note.
        QTest::newRow("ends at midnight") << night << gap(at(22), at(0), 1) << std::optional<QString>()
                                          << u"1 von 2"_s;
        QTest::newRow("across midnight") << night << gap(at(23), at(2), 0) << std::optional(u"über Mitternacht"_s)
                                         << u"0 von 2"_s;
        // 02:00 lies before the window start of 20:00, so the gap can only belong to the following
        // day.
        QTest::newRow("on the next day") << night << gap(at(2), at(4), 1) << std::optional(u"Folgetag"_s)
                                         << u"1 von 2"_s;
        // The same 02:00 gap gets no note here: without a window start nothing says that it falls
        // on the next day.
        QTest::newRow("early gap without a window start")
            << windowReq(u"Früh"_s, std::nullopt, at(12), 2, 1) << gap(at(2), at(4), 1) << std::optional<QString>()
            << u"1 von 2"_s;
        // The numbers come from the gap (1 qualified of 3 present), not from the status, whose
        // qualified count is 0. The total in brackets is added when a qualification is required.
        QTest::newRow("qualified") << withQualification(night, Qualification::Dgkp, 0) << gap(at(21), at(22), 3, 1)
                                   << std::optional<QString>() << u"1 von 2 DGKP (gesamt 3)"_s;
    }

    void gapNoteAndCount()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(StaffingGapDto, gap);
        QFETCH(std::optional<QString>, note);
        QFETCH(QString, count);

        QCOMPARE(staffingGapNote(status, gap), note);
        QCOMPARE(staffingGapCount(status, gap), count);
    }

    void windowLine_data()
    {
        // Start and end are minutes since midnight, so 15 * 60 + 30 stands for 15:30. The test
        // turns them into LocalTime.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("line");

        QTest::newRow("within the day") << 7 * 60 << 15 * 60 + 30 << u"07:00\u201315:30"_s;
        // Equal start and end mean a full 24 hours, not an empty window.
        QTest::newRow("whole day") << 7 * 60 << 7 * 60 << u"07:00\u201307:00 (24 h)"_s;
        QTest::newRow("across midnight") << 20 * 60 << 6 * 60 << u"20:00\u201306:00 (über Mitternacht)"_s;
        // Unlike a gap, a window that ends at 00:00 does carry the midnight note, because its end
        // is not later than its start.
        QTest::newRow("until midnight") << 20 * 60 << 0 << u"20:00\u201300:00 (über Mitternacht)"_s;
    }

    void windowLine()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, line);

        QCOMPARE(staffingWindowLine(LocalTime::fromMinutes(start), LocalTime::fromMinutes(end)), line);
    }

    void describeStaffing_data()
    {
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<QString>("text");

        QTest::newRow("met") << shiftLine(u"FD"_s, 3, 3) << u"FD: 3: 3/3 \u2713"_s;
        StaffingStatusDto over = withMaximum(shiftLine(u"FD"_s, 2, 4), 3);
        over.label = u"Frühdienst"_s;
        QTest::newRow("over the maximum") << over << u"Frühdienst: 4/2\u20133 \u2717 \u2013 überbesetzt"_s;
        // Everybody together reaches 2/2, but only 1 is qualified. The cross therefore stands
        // without "unterbesetzt", and the "davon" part explains it.
        StaffingStatusDto qualified = withQualification(shiftLine(u"ND"_s, 2, 2), Qualification::Dgkp, 1);
        qualified.label = u"Nacht"_s;
        QTest::newRow("with a qualification") << qualified << u"Nacht: 2/2, davon DGKP: 1 \u2717"_s;
        QTest::newRow("window, met") << windowReq(u"Mittag"_s, at(11), at(14), 2, 2)
                                     << u"Mittag: 2 von 2 \u2713"_s;
        // The head of the text uses the window's qualified count, 0, while the two gaps bring
        // their own numbers and notes. 23:00 to 02:00 crosses midnight; 03:00 lies before the
        // 20:00 start and so gets "Folgetag". The gaps are joined with "; ".
        StaffingStatusDto night = withQualification(
            windowReq(u"Nacht"_s, at(20), at(6), 2, 1, {gap(at(23), at(2), 2, 1), gap(at(3), at(5), 1, 0)}),
            Qualification::Dgkp, 0);
        QTest::newRow("window with gaps")
            << night
            << u"Nacht: 0 von 2 DGKP \u2717 \u2013 unterbesetzt 23:00\u201302:00 (über Mitternacht): 1 von 2 DGKP "
               u"(gesamt 2); 03:00\u201305:00 (Folgetag): 0 von 2 DGKP (gesamt 1)"_s;
    }

    void describeStaffing()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(QString, text);

        QCOMPARE(::describeStaffing(status), text);
    }

    void gapTarget_data()
    {
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<QString>("target");
        QTest::addColumn<std::optional<ShiftCategory>>("category");

        QTest::newRow("shift code") << shiftLine(u"ND"_s, 2, 1) << u"ND"_s << std::optional<ShiftCategory>();
        QTest::newRow("label with count") << labelLine(u"Frühdienst: 2"_s) << u"Frühdienst"_s
                                          << std::optional<ShiftCategory>();
        // Only the part after the last ": " is cut off as the count, so a name that contains the
        // separator itself survives.
        QTest::newRow("the last separator counts") << labelLine(u"Station: Früh: 2"_s) << u"Station: Früh"_s
                                                   << std::optional<ShiftCategory>();
        // Cutting at position 0 would leave an empty name, so the whole label is used instead.
        QTest::newRow("a leading separator is kept") << labelLine(u": 2"_s) << u": 2"_s
                                                     << std::optional<ShiftCategory>();
        QTest::newRow("label without count") << labelLine(u"Springer"_s) << u"Springer"_s
                                             << std::optional<ShiftCategory>();
        // With no category sent, it is derived from the label text: "Alle Tagdienste" gives Day
        // and "Alle Nachtdienste" gives Night. Other labels, such as "Springer", give none.
        QTest::newRow("all day shifts") << labelLine(u"Alle Tagdienste: 5"_s) << u"Alle Tagdienste"_s
                                        << std::optional(ShiftCategory::Day);
        QTest::newRow("all night shifts") << labelLine(u"Alle Nachtdienste: 2"_s) << u"Alle Nachtdienste"_s
                                          << std::optional(ShiftCategory::Night);
        QTest::newRow("the server's category wins")
            << labelLine(u"Alle Tagdienste: 5"_s, ShiftCategory::Training) << u"Alle Tagdienste"_s
            << std::optional(ShiftCategory::Training);
        // A shift code is more exact than a category, so the category is dropped even though both
        // the label and the field say Night.
        StaffingStatusDto coded = labelLine(u"Alle Nachtdienste: 2"_s, ShiftCategory::Night);
        coded.shiftCode = u"ND"_s;
        QTest::newRow("no category with a code") << coded << u"ND"_s << std::optional<ShiftCategory>();
        // One end of a window is enough to suppress the category; here only the end, 06:00, is
        // set.
        StaffingStatusDto windowed = windowReq(u"Alle Nachtdienste: 2"_s, std::nullopt, at(6), 2, 1);
        windowed.category = ShiftCategory::Night;
        QTest::newRow("no category with a window") << windowed << u"Alle Nachtdienste"_s
                                                   << std::optional<ShiftCategory>();
    }

    void gapTarget()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(QString, target);
        QFETCH(std::optional<ShiftCategory>, category);

        QCOMPARE(staffingGapTarget(status), target);
        QCOMPARE(staffingGapCategory(status), category);
    }

    void gapRange()
    {
        // Hours and minutes are padded to two digits. The range itself has no midnight note; that
        // comes from staffingGapNote.
        QCOMPARE(staffingGapRange(gap(at(6, 5), at(0))), u"06:05\u201300:00"_s);
    }

    void offersForGap_data()
    {
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<QList<MarketOfferMarkerDto>>("offers");
        QTest::addColumn<QList<qint64>>("matching");

        // Offer 4 covers night hours but has neither code nor category, so it must not turn up
        // when a line is matched by one of those.
        const QList<MarketOfferMarkerDto> typed{typedOffer(1, u" nd "_s, ShiftCategory::Night),
                                                typedOffer(2, u"FD"_s, ShiftCategory::Day),
                                                typedOffer(3, u"ND"_s, ShiftCategory::Night),
                                                ownTimeOffer(4, at(20), at(2))};
        QTest::newRow("by code, trimmed and ignoring case") << shiftLine(u"Nd"_s, 2, 0) << typed
                                                            << QList<qint64>{1, 3};
        QTest::newRow("by category") << labelLine(u"Alle Nachtdienste: 2"_s) << typed << QList<qint64>{1, 3};
        QTest::newRow("no category, no offers") << labelLine(u"Springer: 1"_s) << typed << QList<qint64>{};

        // Both ranges cross midnight. Counted on past 24:00, the gap runs from 23:00 to 25:00 and
        // the offer from 20:00 to 26:00, so they overlap.
        const StaffingStatusDto evening = windowReq(u"Abend"_s, at(19), at(3), 2, 1, {gap(at(23), at(1))});
        QTest::newRow("night offer meets a gap across midnight")
            << evening << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(20), at(2))} << QList<qint64>{1};
        // The gap at 01:00 comes before the window start of 22:00, so it belongs to the next day:
        // 25:00 to 29:00 counted from the plan day. An offer from 02:00 to 06:00 lies in the early
        // hours of the plan day itself and misses it, while 22:00 to 06:00 runs to 30:00 and
        // reaches it.
        const StaffingStatusDto lateNight = windowReq(u"Nacht"_s, at(22), at(6), 2, 1, {gap(at(1), at(5))});
        QTest::newRow("offer after midnight misses a next-day gap")
            << lateNight << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(2), at(6))} << QList<qint64>{};
        QTest::newRow("offer from the evening reaches a next-day gap")
            << lateNight << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(22), at(6))} << QList<qint64>{1};
        // The ends are exclusive: 08:00 to 12:00 and 14:00 to 18:00 only touch the gap from 12:00
        // to 14:00. Starting at 13:59 gives one shared minute, which is enough.
        QTest::newRow("touching ends do not overlap")
            << windowReq(u"Tag"_s, at(6), at(20), 2, 1, {gap(at(12), at(14))})
            << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(8), at(12)), ownTimeOffer(2, at(14), at(18)),
                                           ownTimeOffer(3, at(13, 59), at(18))}
            << QList<qint64>{3};
        // The gap from 07:00 to 07:00 spans 24 hours, up to 31:00. The offer from 05:00 to 06:00
        // is over before it starts; the one from 07:00 to 08:00 lies inside.
        QTest::newRow("a gap of no length is a whole day")
            << windowReq(u"Ganztag"_s, at(7), at(7), 1, 0, {gap(at(7), at(7))})
            << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(5), at(6)), ownTimeOffer(2, at(7), at(8))}
            << QList<qint64>{2};
        // Overlapping a single gap is enough. Offer 2, from 09:00 to 15:00, falls between the two
        // gaps although it lies within the window.
        QTest::newRow("any of the gaps")
            << windowReq(u"Tag"_s, at(6), at(20), 2, 1, {gap(at(7), at(8)), gap(at(16), at(18))})
            << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(17), at(19)), ownTimeOffer(2, at(9), at(15))}
            << QList<qint64>{1};
        QTest::newRow("only own-time offers with both times")
            << windowReq(u"Tag"_s, at(6), at(20), 2, 1, {gap(at(7), at(12))})
            << QList<MarketOfferMarkerDto>{typedOffer(1, u"FD"_s, ShiftCategory::Day),
                                           ownTimeOffer(2, at(8), std::nullopt), ownTimeOffer(3, std::nullopt, at(9)),
                                           ownTimeOffer(4, at(8), at(9))}
            << QList<qint64>{4};
        // The window's own hours are no fallback: without gaps there is nothing to fill, so even
        // an offer inside the window is left out.
        QTest::newRow("a window without gaps") << windowReq(u"Tag"_s, at(6), at(20), 2, 2)
                                               << QList<MarketOfferMarkerDto>{ownTimeOffer(1, at(8), at(9))}
                                               << QList<qint64>{};
    }

    void offersForGap()
    {
        QFETCH(StaffingStatusDto, status);
        QFETCH(QList<MarketOfferMarkerDto>, offers);
        QFETCH(QList<qint64>, matching);

        QCOMPARE(idsOf(::offersForGap(status, offers)), matching);
    }

    void gapFullyOffered_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("fully");

        QTest::newRow("none") << 0 << false;
        QTest::newRow("one of two") << 1 << false;
        QTest::newRow("two of two") << 2 << true;
        QTest::newRow("more than missing") << 3 << true;
    }

    void gapFullyOffered()
    {
        QFETCH(int, offered);
        QFETCH(bool, fully);

        // The FD offer doesn't match the ND line and must not be counted. In the row "one of two"
        // the list holds 2 offers in all but only 1 that fits, so a check on the plain list size
        // would fail there.
        QList<MarketOfferMarkerDto> offers{typedOffer(90, u"FD"_s, ShiftCategory::Day)};
        for (int i = 0; i < offered; ++i)
            offers.append(typedOffer(i, u"ND"_s, ShiftCategory::Night));
        // 3 required and 1 present leave 2 missing, the threshold the rows are built around.
        QCOMPARE(::gapFullyOffered(shiftLine(u"ND"_s, 3, 1), offers), fully);
    }

    void describeGapAction_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<StaffingStatusDto>("status");
        QTest::addColumn<QString>("text");

        // The action names the weekday and date without the year, then the target and the missing
        // number: 3 - 1 = 2.
        QTest::newRow("by code") << QDate(2026, 3, 2) << shiftLine(u"ND"_s, 3, 1)
                                 << u"Besetzung Mo 02.03.: ND fehlt 2 \u2013 Lücke füllen"_s;
        // Here the target is the label without its count, and the 1 missing comes from the fixed 1
        // of 2 in labelLine, not from the "2" in the text.
        QTest::newRow("by label") << QDate(2026, 3, 8) << labelLine(u"Frühdienst: 2"_s)
                                  << u"Besetzung So 08.03.: Frühdienst fehlt 1 \u2013 Lücke füllen"_s;
    }

    void describeGapAction()
    {
        QFETCH(QDate, date);
        QFETCH(StaffingStatusDto, status);
        QFETCH(QString, text);

        QCOMPARE(::describeGapAction(date, status), text);
    }

    void qualificationLine_data()
    {
        QTest::addColumn<PlanEmployeeDto>("person");
        QTest::addColumn<bool>("hours");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QString>("line");

        PlanEmployeeDto nurse;
        nurse.qualification = Qualification::Dgkp;
        // 2310 minutes are 38 * 60 + 30, shown as "38:30 h". The 2400 minutes below divide evenly,
        // so the minutes are left out: "40 h". Changing `nurse` between rows is fine because a row
        // stores a copy.
        nurse.weeklyMinutes = 2310;
        QTest::newRow("hours and minutes") << nurse << true << false << u"DGKP · 38:30 h"_s;
        nurse.weeklyMinutes = 2400;
        QTest::newRow("whole hours") << nurse << true << true << u"DGKP · 40 h · du"_s;
        QTest::newRow("without hours") << nurse << false << false << u"DGKP"_s;
        // The weekly minutes stay unset, so no hours appear although the row asks for them. Only a
        // female student gets the form "Auszubildende"; a missing gender is treated like male.
        PlanEmployeeDto student;
        student.qualification = Qualification::Student;
        student.gender = Gender::Female;
        QTest::newRow("female student") << student << true << false << u"Auszubildende"_s;
        student.gender = Gender::Male;
        QTest::newRow("male student") << student << true << false << u"Auszubildender"_s;
        student.gender.reset();
        QTest::newRow("student without gender") << student << true << false << u"Auszubildender"_s;
        PlanEmployeeDto bare;
        bare.weeklyMinutes = 1200;
        QTest::newRow("hours only") << bare << true << false << u"20 h"_s;
        // Parts that are absent leave no separator behind, so "du" stands alone, and with no part
        // at all the line is empty.
        QTest::newRow("self only") << PlanEmployeeDto{} << true << true << u"du"_s;
        QTest::newRow("nothing") << PlanEmployeeDto{} << true << false << QString();
    }

    void qualificationLine()
    {
        QFETCH(PlanEmployeeDto, person);
        QFETCH(bool, hours);
        QFETCH(bool, self);
        QFETCH(QString, line);

        QCOMPARE(employeeQualificationLine(person, hours, self), line);
    }

    // One day of each kind of entry, and one entry on the next day.
    void dayPeople()
    {
        const QDate day(2026, 3, 4);
        // The plan is collected in this plain field struct, which the two lambdas below fill by
        // reference. All entries have to be in it before the MonthPlanDto is built from it near
        // the end.
        MonthPlanDto::Fields f;
        f.year = 2026;
        f.month = 3;
        const auto person = [&f](qint64 id, const QString &name) {
            PlanEmployeeDto e;
            e.userId = id;
            e.displayName = name;
            f.employees.append(e);
        };
        person(1, u"Anna"_s);
        person(2, u"Berta"_s);
        person(3, u"Clara"_s);
        person(4, u"Dora"_s);
        person(5, u"Emil"_s);
        person(6, u"Franz"_s);
        person(7, u"Gerda"_s);
        person(8, u"Hans"_s);
        person(9, u"Ida"_s);

        ShiftTypeDto early;
        early.id = 10;
        early.code = u"FD"_s;
        early.color = u"#FFD54F"_s;
        early.category = ShiftCategory::Day;
        // Leave is a shift type with the category Absence. A person assigned to it is neither
        // listed in a group nor counted as free.
        ShiftTypeDto leave;
        leave.id = 11;
        leave.code = u"U"_s;
        leave.color = u"#90CAF9"_s;
        leave.category = ShiftCategory::Absence;
        f.shiftTypes = {early, leave};

        // Appends an assignment and returns its index, so the caller can set further fields on it;
        // an index stays valid when the list grows. Without a shift type the entry counts as
        // custom, meaning own times. The id joins user and day of month: user 3 on the 5th gets
        // 305.
        const auto assign = [&f](qint64 user, const QDate &date, std::optional<qint64> type,
                                 std::optional<ShiftCategory> category) {
            AssignmentDto a;
            a.id = user * 100 + date.day();
            a.userId = user;
            a.date = date;
            a.shiftTypeId = type;
            a.custom = !type;
            a.category = category;
            f.assignments.append(a);
            return qsizetype(f.assignments.size() - 1);
        };
        assign(1, day, 10, ShiftCategory::Day);                     // FD by its type's code
        assign(2, day, std::nullopt, std::nullopt);                 // own times
        // 3: nothing that day, but a duty the next day: free
        assign(3, day.addDays(1), 10, ShiftCategory::Day);
        f.sickDays.append(SickDayMarkDto{4, day, 40});              // 4: sick without a duty
        TimeOffMarkerDto timeOff;
        timeOff.requestId = 50;
        timeOff.userId = 5;
        timeOff.date = day;
        f.timeOffRequests.append(timeOff);                          // 5: time off
        f.assignments[assign(6, day, 10, ShiftCategory::Day)].sick = SickMarkDto{60}; // 6: sick on duty
        assign(7, day, 11, ShiftCategory::Absence);                 // 7: on leave
        // Has the type's code on the assignment itself, so Hans must land in the same group as
        // Anna instead of opening a second "FD".
        f.assignments[assign(8, day, 10, ShiftCategory::Day)].code = u"FD"_s; // 8: FD by its own code
        assign(9, day, std::nullopt, ShiftCategory::Night);         // 9: own times sent as night

        PoolDutyDto pool;
        pool.id = 70;
        pool.poolPersonId = 70;
        pool.displayName = u"Paula Pool"_s;
        pool.date = day;
        pool.shiftTypeId = 10;
        pool.custom = false;
        pool.category = ShiftCategory::Day;
        // Copied from the first pool duty, then pointed at type 99, which is not among the plan's
        // shift types. Its code can't be looked up, so the duty is expected under "?".
        PoolDutyDto unknownPool = pool;
        unknownPool.id = 71;
        unknownPool.displayName = u"Quirin"_s;
        unknownPool.shiftTypeId = 99;
        unknownPool.category = ShiftCategory::Night;
        f.poolDuties = {pool, unknownPool};

        const StaffingDayPeople people = StaffingDayPeople::of(MonthPlanDto(f), day);
        // Pool people join the group of their shift type, marked "(Pool)". Own times are gathered
        // under "Zeit" whether or not a category was sent. That group and "?" have no shift type
        // to take a color from and share the same grey.
        const QList<StaffingDayPeople::Group> expected{
            {u"FD"_s, u"#FFD54F"_s, {u"Anna"_s, u"Hans"_s, u"Paula Pool (Pool)"_s}},
            {u"Zeit"_s, u"#7C8FA3"_s, {u"Berta"_s, u"Ida"_s}},
            {u"?"_s, u"#7C8FA3"_s, {u"Quirin (Pool)"_s}},
        };
        QCOMPARE(people.groups, expected);
        // Dora, Emil, Franz and Gerda appear in neither list: being sick, having time off or being
        // on leave is not the same as being free. Clara's duty on the next day doesn't affect this
        // one.
        QCOMPARE(people.free, QStringList{u"Clara"_s});
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(StaffingRulesTest)

} // namespace staffing_rules_test
#include "staffing_rules_test.moc"
