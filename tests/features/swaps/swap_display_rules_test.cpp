/*
 * Checks the plain functions that turn swap data into display texts, colours and yes-or-no
 * decisions, without building a widget. Qt Test runs the slot ending in _data first and then calls
 * the slot of the same stem once per row, so the rows hold inputs and expected results while the
 * bodies fetch and compare. In an item the requester's shift comes first and the target's second,
 * and the expected lists depend on that order. The lookup in a month plan is the one case that
 * needs a plan, assembled from the two small builders at the top.
 */
#include "features/swaps/swap_display_rules.h"

#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/theme/design_tokens.h"

#include "swap_samples.h"

#include "support/test_main.h"

#include <QTest>

namespace swap_display_rules_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;

namespace {

// 3 and 4 March 2025 are a Monday and a Tuesday. The expected texts spell this out as Mo and Di,
// so moving a date means changing those strings too.
const QDate kMon(2025, 3, 3);
const QDate kTue(2025, 3, 4);

// Flattens a list into one string so that a single comparison covers dates, labels and order: F on
// 3 March, then N on 4 March, becomes "03.F,04.N". An empty list gives an empty string, equal to
// the QString() in the rows.
QString givesText(const SwapGives &gives)
{
    QStringList parts;
    for (const SwapGive &give : gives)
        parts << give.date.toString(u"dd."_s) + give.shift.label();
    return parts.join(u","_s);
}

AssignmentDto entry(qint64 user, QDate date, std::optional<qint64> typeId, bool custom = false)
{
    AssignmentDto a;
    a.userId = user;
    a.date = date;
    a.shiftTypeId = typeId;
    a.custom = custom;
    // Fixed at 450 because planSwapShift expects the same number in the resulting shift for its
    // rows.
    a.workMinutes = 450;
    return a;
}

ShiftTypeDto type(qint64 id, const QString &code, const QString &color, ShiftCategory category)
{
    ShiftTypeDto t;
    t.id = id;
    t.code = code;
    // The name differs from the code, "Typ N" for N, so a row can tell a looked-up name from a
    // mere code.
    t.name = u"Typ "_s + code;
    t.color = color;
    t.category = category;
    return t;
}

} // namespace

class SwapDisplayRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void givesLists_data();
    void givesLists();
    void givesSummary_data();
    void givesSummary();
    void exchangeSummary_data();
    void exchangeSummary();
    void cellChanges_data();
    void cellChanges();
    void describeShift_data();
    void describeShift();
    void planSwapShift_data();
    void planSwapShift();
    void statusColors_data();
    void statusColors();
    void smallTexts();
};

void SwapDisplayRulesTest::givesLists_data()
{
    QTest::addColumn<QList<SwapItemDto>>("items");
    QTest::addColumn<QString>("requester");
    QTest::addColumn<QString>("target");
    QTest::addColumn<qint64>("requesterMinutes");
    // The requester gives F and N, hence 450 + 600 = 1050 minutes; the target gives the same
    // shifts with the days exchanged.
    QTest::newRow("a swap of two days")
        << QList<SwapItemDto>{item(kMon, typeShift(u"F"_s, 450), typeShift(u"N"_s, 600)),
                              item(kTue, typeShift(u"N"_s, 600), typeShift(u"F"_s, 450))}
        << u"03.F,04.N"_s << u"03.N,04.F"_s << qint64(1050);
    QTest::newRow("a handover: the target has no duty")
        << QList<SwapItemDto>{item(kMon, typeShift(u"F"_s, 450), std::nullopt)} << u"03.F"_s << QString() << qint64(450);
    // The category decides, not the length: the absence carries 462 minutes and still adds
    // nothing, so the requester's sum is 0.
    QTest::newRow("absence and free day give nothing")
        << QList<SwapItemDto>{item(kMon, typeShift(u"U"_s, 462, ShiftCategory::Absence), typeShift(u"F"_s, 450)),
                              item(kTue, typeShift(u"X"_s, 0, ShiftCategory::Free), typeShift(u"N"_s, 600))}
        << QString() << u"03.F,04.N"_s << qint64(0);
    QTest::newRow("no items") << QList<SwapItemDto>{} << QString() << QString() << qint64(0);
}

void SwapDisplayRulesTest::givesLists()
{
    QFETCH(QList<SwapItemDto>, items);
    QFETCH(QString, requester);
    QFETCH(QString, target);
    QFETCH(qint64, requesterMinutes);
    QCOMPARE(givesText(requesterGives(items)), requester);
    QCOMPARE(givesText(targetGives(items)), target);
    QCOMPARE(swapGiveMinutes(requesterGives(items)), requesterMinutes);
}

void SwapDisplayRulesTest::givesSummary_data()
{
    QTest::addColumn<SwapGives>("gives");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << SwapGives{} << u"nichts"_s;
    QTest::newRow("two days")
        << SwapGives{{kMon, typeShift(u"F"_s, 450)}, {kTue, ownTime(LocalTime(7, 0), LocalTime(13, 0))}}
        << u"Mo 03.03. F, Di 04.03. 07:00–13:00"_s;
}

void SwapDisplayRulesTest::givesSummary()
{
    QFETCH(SwapGives, gives);
    QFETCH(QString, expected);
    QCOMPARE(swapGivesSummary(gives), expected);
}

void SwapDisplayRulesTest::exchangeSummary_data()
{
    QTest::addColumn<SwapGives>("requester");
    QTest::addColumn<SwapGives>("target");
    QTest::addColumn<QString>("expected");
    const SwapGives early{{kMon, typeShift(u"F"_s, 450)}};
    QTest::newRow("one side gives nothing") << early << SwapGives{} << u"Übernahme ohne Gegendienst"_s;
    QTest::newRow("the other side gives nothing") << SwapGives{} << early << u"Übernahme ohne Gegendienst"_s;
    QTest::newRow("equal hours") << early << SwapGives{{kTue, typeShift(u"S"_s, 450)}}
                                 << u"1 : 1 getauscht · beide 7:30 h"_s;
    // Without minutes there are no hours to compare, so the part after the dot is dropped instead
    // of claiming 0:00 h.
    QTest::newRow("own times without minutes")
        << SwapGives{{kMon, ownTime(LocalTime(7, 0), LocalTime(13, 0))}}
        << SwapGives{{kTue, ownTime(LocalTime(8, 0), LocalTime(14, 0))}} << u"1 : 1 getauscht"_s;
    // 450 minutes are 7:30 h and 600 are 10:00 h. Unequal totals are listed per person, requester
    // first, with the surname cut to its initial.
    QTest::newRow("different hours") << early << SwapGives{{kTue, typeShift(u"N"_s, 600)}}
                                     << u"1 : 1 getauscht · Bernd M. 7:30 h, Anna H. 10:00 h"_s;
}

void SwapDisplayRulesTest::exchangeSummary()
{
    QFETCH(SwapGives, requester);
    QFETCH(SwapGives, target);
    QFETCH(QString, expected);
    QCOMPARE(swapExchangeSummary(u"Bernd Maier"_s, requester, u"Anna Huber"_s, target), expected);
}

void SwapDisplayRulesTest::cellChanges_data()
{
    QTest::addColumn<std::optional<SwapShiftDto>>("before");
    QTest::addColumn<std::optional<SwapShiftDto>>("after");
    QTest::addColumn<bool>("changes");
    // Declared as an optional because a value streamed into a row must have exactly the type of
    // its column. The empty and wrapped values below are spelled out for the same reason.
    const std::optional<SwapShiftDto> early = typeShift(u"F"_s, 450);
    QTest::newRow("handover: the duty goes") << early << std::optional<SwapShiftDto>() << true;
    QTest::newRow("takeover: a duty comes") << std::optional<SwapShiftDto>() << early << true;
    // 450 against 480 minutes under the same code: the code alone decides, so a different length
    // does not mark the cell.
    QTest::newRow("equal codes") << early << std::optional<SwapShiftDto>(typeShift(u"F"_s, 480)) << false;
    QTest::newRow("different codes") << early << std::optional<SwapShiftDto>(typeShift(u"N"_s, 600)) << true;
    QTest::newRow("both missing") << std::optional<SwapShiftDto>() << std::optional<SwapShiftDto>() << false;
}

void SwapDisplayRulesTest::cellChanges()
{
    QFETCH(std::optional<SwapShiftDto>, before);
    QFETCH(std::optional<SwapShiftDto>, after);
    QFETCH(bool, changes);
    QCOMPARE(swapCellChanges(before, after), changes);
}

void SwapDisplayRulesTest::describeShift_data()
{
    QTest::addColumn<SwapShiftDto>("shift");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shift type with times") << typeShift(u"F"_s, 450) << u"Frühdienst 07:00–14:30"_s;
    QTest::newRow("shift type without times")
        << typeShift(u"F"_s, 450, ShiftCategory::Day, std::nullopt, std::nullopt) << u"Frühdienst"_s;
    QTest::newRow("own time") << ownTime(LocalTime(7, 0), LocalTime(13, 0)) << u"07:00–13:00"_s;
    // A span needs both ends. With an end at 13:00 but no start, the generic text replaces half a
    // range.
    QTest::newRow("own time without times") << ownTime(std::nullopt, LocalTime(13, 0)) << u"Eigene Zeit"_s;
}

void SwapDisplayRulesTest::describeShift()
{
    QFETCH(SwapShiftDto, shift);
    QFETCH(QString, expected);
    QCOMPARE(describeSwapShift(shift), expected);
}

void SwapDisplayRulesTest::planSwapShift_data()
{
    QTest::addColumn<AssignmentDto>("assignment");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("category");
    AssignmentDto known = entry(kMe, kMon, 1);
    QTest::newRow("the shift type's name, colour and category")
        << known << u"Typ N"_s << u"#123456"_s << int(ShiftCategory::Night);
    AssignmentDto noColor = entry(kMe, kMon, 2);
    QTest::newRow("a type without colour") << noColor << u"Typ S"_s << u"#7C8FA3"_s << int(ShiftCategory::Day);
    // The plan built in planSwapShift has the types 1 and 2. Id 77 is neither, which forces the
    // fallback to the entry's own code and category.
    AssignmentDto unknownType = entry(kMe, kMon, 77);
    unknownType.code = u"Z"_s;
    unknownType.category = ShiftCategory::Training;
    QTest::newRow("a type the plan lacks: the entry's label and category")
        << unknownType << u"Z"_s << u"#7C8FA3"_s << int(ShiftCategory::Training);
    AssignmentDto bare = entry(kMe, kMon, 77);
    bare.code = u"Z"_s;
    QTest::newRow("nothing known of the category: day") << bare << u"Z"_s << u"#7C8FA3"_s << int(ShiftCategory::Day);
    // No category is set here, yet Night is expected, so it has to come from the times 22:00 to
    // 06:00. The next row has no times and ends up as Day.
    AssignmentDto own = entry(kMe, kMon, std::nullopt, true);
    own.startTime = LocalTime(22, 0);
    own.endTime = LocalTime(6, 0);
    QTest::newRow("own time") << own << u"22:00–06:00"_s << u"#9E9E9E"_s << int(ShiftCategory::Night);
    AssignmentDto ownNoTimes = entry(kMe, kMon, std::nullopt, true);
    QTest::newRow("own time without times") << ownNoTimes << u"Eigene Zeit"_s << u"#9E9E9E"_s << int(ShiftCategory::Day);
}

void SwapDisplayRulesTest::planSwapShift()
{
    QFETCH(AssignmentDto, assignment);
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(int, category);
    MonthPlanDto::Fields fields;
    fields.id = 901;
    fields.stationId = kStation;
    fields.year = 2025;
    fields.month = 3;
    // Type 2 has an empty colour on purpose; its row expects the neutral #7C8FA3 instead.
    fields.shiftTypes = {type(1, u"N"_s, u"#123456"_s, ShiftCategory::Night), type(2, u"S"_s, QString(), ShiftCategory::Day)};
    fields.assignments = {assignment};
    const MonthPlanDto plan(fields);
    // The leading :: reaches the free function; without it the name would resolve to this slot.
    const std::optional<SwapShiftDto> shift = ::planSwapShift(plan, kMe, kMon);
    QVERIFY(shift);
    QCOMPARE(shift->name, name);
    QCOMPARE(shift->color, color);
    QCOMPARE(int(shift->category), category);
    QCOMPARE(shift->workMinutes, qint64(450));
    QCOMPARE(shift->custom, assignment.custom);
    QCOMPARE(shift->shiftTypeId, assignment.shiftTypeId);
    // The plan holds one entry, for kMe on Monday, so neither another day nor another user may
    // find a shift.
    QVERIFY(!::planSwapShift(plan, kMe, kTue));
    QVERIFY(!::planSwapShift(plan, kColleague, kMon));
}

// Declined and rejected share the red pair, and cancelled, stale and expired share the grey one,
// so changing one of those colours touches several rows. The status travels as an int and is cast
// back in statusColors.
void SwapDisplayRulesTest::statusColors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QRgb>("accent");
    QTest::addColumn<QRgb>("text");
    QTest::newRow("pending") << int(SwapStatus::Pending) << QRgb(0xFF1E7FE6) << QRgb(0xFF0E4A86);
    QTest::newRow("awaiting approval") << int(SwapStatus::AwaitingApproval) << QRgb(0xFFF0A020) << QRgb(0xFF7A4D00);
    QTest::newRow("applied") << int(SwapStatus::Applied) << QRgb(0xFF34A65F) << QRgb(0xFF1B6A3C);
    QTest::newRow("declined") << int(SwapStatus::Declined) << QRgb(0xFFE8343A) << QRgb(0xFF9B1C1F);
    QTest::newRow("rejected") << int(SwapStatus::Rejected) << QRgb(0xFFE8343A) << QRgb(0xFF9B1C1F);
    QTest::newRow("cancelled") << int(SwapStatus::Cancelled) << QRgb(0xFF7C8FA3) << QRgb(0xFF3E4C5A);
    QTest::newRow("stale") << int(SwapStatus::Stale) << QRgb(0xFF7C8FA3) << QRgb(0xFF3E4C5A);
    QTest::newRow("expired") << int(SwapStatus::Expired) << QRgb(0xFF7C8FA3) << QRgb(0xFF3E4C5A);
}

void SwapDisplayRulesTest::statusColors()
{
    QFETCH(int, status);
    QFETCH(QRgb, accent);
    QFETCH(QRgb, text);
    const SwapStatusColors colors = swapStatusColors(DesignTokens::of(), SwapStatus(status));
    QCOMPARE(colors.accent.rgba(), accent);
    QCOMPARE(colors.text.rgba(), text);
}

void SwapDisplayRulesTest::smallTexts()
{
    QCOMPARE(swapPairTitle(swapRequest(1, SwapStatus::Pending)), u"Bernd Maier ⇄ Anna Huber"_s);
    // The sign is checked apart from the digits: -45 minutes have 0 full hours, so a sign taken
    // from the hours alone would be lost. Zero gets ± instead of a plus.
    QCOMPARE(swapHoursText(90), u"+1:30 h"_s);
    QCOMPARE(swapHoursText(-45), u"-0:45 h"_s);
    QCOMPARE(swapHoursText(0), u"±0:00 h"_s);
}

VELMORANTHIX_TEST_MAIN(SwapDisplayRulesTest)

} // namespace swap_display_rules_test
#include "swap_display_rules_test.moc"
