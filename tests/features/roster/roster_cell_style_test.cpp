/*
 * Checks how RosterCellStyle turns plain input structs into a CellLook: a background, a list of
 * marks, a list of texts and, for some cells, an alternate background. Nothing is painted; the
 * tests compare colours, keys, rectangles and flags. The inputs point to shared records that are
 * built once, and a style is made from either the wide or the month metrics, which decide sizes
 * and what is left out. Slots ending in _data fill the rows that Qt Test then feeds to the slot of
 * the same name.
 */
#include "features/roster/roster_cell_style.h"

#include "core/models/highlight_models.h"
#include "core/models/plan_models.h"
#include "core/theme/design_tokens.h"

#include "support/test_main.h"

#include <QTest>

namespace roster_cell_style_test {

using namespace Qt::StringLiterals;

namespace {

// Expected colours come from the same design tokens as the style, so changing a token's value does
// not break these tests; picking the wrong token does, as long as the two colours differ.
const RosterColors &c()
{
    return DesignTokens::of().roster();
}

const QSizeF kMemberSize(40, 37);  // wide day column, row height 36 + its line

// Inputs keep pointers; the records they point to live as long as the test.
struct Records {
    ShiftTypeDto day;
    ShiftTypeDto onCall;
    ShiftTypeDto free;
    AssignmentDto dayDuty;
    AssignmentDto onCallDuty;
    AssignmentDto freeDuty;
    AssignmentDto notedDuty;
    AssignmentDto changedDuty;
    TimeOffMarkerDto requestedVacation;
    TimeOffMarkerDto requestedNg;
    TimeOffMarkerDto grantedFullDay;
    TimeOffMarkerDto grantedEarlyEnd;
    HighlightRules rules;
};

// The types share one colour, so the tests tell chips apart by their code and not by their paint.
ShiftTypeDto type(qint64 id, const QString &code, ShiftCategory category)
{
    ShiftTypeDto t;
    t.id = id;
    t.code = code;
    t.category = category;
    t.color = u"#1E7FE6"_s;
    return t;
}

// Id, code and category are copied from the type, so a duty and the shift type set beside it in an
// input agree. A custom duty is not covered by this helper.
AssignmentDto duty(const ShiftTypeDto &t)
{
    AssignmentDto a;
    a.userId = 7;
    a.date = QDate(2026, 3, 5);
    a.shiftTypeId = t.id;
    a.code = t.code;
    a.custom = false;
    a.category = t.category;
    return a;
}

// The label follows the account: URLAUB gives U, any other code gives NG. The 120 minutes are set
// for full-day markers too.
TimeOffMarkerDto marker(TimeOffKind kind, TimeOffStatus status, const QString &account)
{
    TimeOffMarkerDto m;
    m.kind = kind;
    m.status = status;
    m.minutes = 120;
    m.accountTypeCode = account;
    m.label = account == u"URLAUB"_s ? u"U"_s : u"NG"_s;
    return m;
}

// Ring and hatch get the same colour, so the colour found in a look tells which rule was applied,
// while the two styles can still differ.
HighlightRuleDto rule(HighlightKind kind, const QString &ring, LineStyle ringStyle, LineStyle hatchStyle, bool badge)
{
    HighlightRuleDto r;
    r.kind = kind;
    r.ringColor = ring;
    r.ringStyle = ringStyle;
    r.hatchColor = ring;
    r.hatchStyle = hatchStyle;
    r.badge = badge;
    return r;
}

// The static is built on the first call and lives until the program ends, so pointers into it stay
// valid in the rows that member_data() stores and member() reads later.
const Records &records()
{
    static const Records r = [] {
        Records out;
        out.day = type(1, u"T"_s, ShiftCategory::Day);
        out.onCall = type(2, u"RB"_s, ShiftCategory::OnCall);
        out.free = type(3, u"X"_s, ShiftCategory::Free);
        out.dayDuty = duty(out.day);
        out.onCallDuty = duty(out.onCall);
        out.freeDuty = duty(out.free);
        out.notedDuty = duty(out.day);
        out.notedDuty.note = u"bitte tauschen"_s;
        out.changedDuty = duty(out.day);
        // Differs from dayDuty in this flag alone, which is what brings out the after-release dot.
        out.changedDuty.changedAfterRelease = true;
        out.requestedVacation = marker(TimeOffKind::FullDay, TimeOffStatus::Requested, u"URLAUB"_s);
        out.requestedNg = marker(TimeOffKind::FullDay, TimeOffStatus::Requested, u"NG"_s);
        out.grantedFullDay = marker(TimeOffKind::FullDay, TimeOffStatus::Approved, u"NG"_s);
        out.grantedEarlyEnd = marker(TimeOffKind::EarlyEnd, TimeOffStatus::Approved, u"NG"_s);
        // Each rule has its own colour and its own mix of ring, hatch and badge, so a look built
        // from the wrong rule shows in at least one expected column.
        out.rules.rules = {
            rule(HighlightKind::SickDuty, u"#AA0000"_s, LineStyle::Solid, LineStyle::Solid, true),
            rule(HighlightKind::SickFree, u"#00AA00"_s, LineStyle::None, LineStyle::None, false),
            rule(HighlightKind::VacationRequested, u"#0000AA"_s, LineStyle::Dashed, LineStyle::None, true),
            rule(HighlightKind::TimeOffRequested, u"#AA00AA"_s, LineStyle::Solid, LineStyle::Dashed, false),
        };
        return out;
    }();
    return r;
}

// A tappable cell with the highlight rules and nothing else: the tests add duty, absence or
// severity themselves. The rows in member_data() either start again from here or change the
// previous input, so moving a row can change its meaning.
MemberCellInput base()
{
    MemberCellInput in;
    in.highlights = &records().rules;
    in.tappable = true;
    return in;
}

// Marks with a key appear under it, the others as the number of their kind in angle brackets: a
// shift chip without a key reads <1>, a note corner <4>. The numbers are enum values, so
// reordering CellMarkKind changes the expected strings. The order of the marks counts as well,
// because the lists are compared as a whole.
QStringList markKeys(const CellLook &look)
{
    QStringList keys;
    for (const CellMark &m : look.marks)
        keys << (m.key.isEmpty() ? u"<"_s + QString::number(int(m.kind)) + u">"_s : m.key);
    return keys;
}

// A mark of a temporary look would dangle at once.
const CellMark *findMark(const CellLook &&look, CellMarkKind kind) = delete;

// Gives the first mark of the kind, or nullptr if there is none. The pointer leads into
// look.marks, so the look must be kept in a variable for as long as the mark is used.
const CellMark *findMark(const CellLook &look, CellMarkKind kind)
{
    for (const CellMark &m : look.marks) {
        if (m.kind == kind)
            return &m;
    }
    return nullptr;
}

// An empty string stands for a look without a shift chip, which is what the rows without a duty
// and without sickness expect.
QString contentCode(const CellLook &look)
{
    if (const CellMark *chip = findMark(look, CellMarkKind::ShiftChip))
        return std::get<ShiftChipData>(chip->data).code;
    return {};
}

} // namespace

class RosterCellStyleTest : public QObject {
    Q_OBJECT

private slots:
    // Pairs a row kind and a column kind with the cell kind they must give. The neighbour flag
    // decides only in the footer, where a day appears with both values: Staffing for the own
    // month, NeighbourStaffing beside it. A heading row gives GroupHeading whatever the column.
    void cellTable_data()
    {
        QTest::addColumn<RosterRowKind>("row");
        QTest::addColumn<RosterColumnKind>("column");
        QTest::addColumn<bool>("neighbour");
        QTest::addColumn<RosterCellKind>("kind");
        using R = RosterRowKind;
        using C = RosterColumnKind;
        using K = RosterCellKind;
        QTest::newRow("corner") << R::Header << C::Name << false << K::Corner;
        QTest::newRow("difference header") << R::Header << C::Difference << false << K::DifferenceHeader;
        QTest::newRow("neighbour header") << R::Header << C::Day << true << K::DayHeader;
        QTest::newRow("heading band in the name column") << R::Heading << C::Name << false << K::GroupHeading;
        QTest::newRow("heading band in a day") << R::Heading << C::Day << false << K::GroupHeading;
        QTest::newRow("name") << R::Member << C::Name << false << K::EmployeeName;
        QTest::newRow("difference") << R::Member << C::Difference << false << K::Difference;
        QTest::newRow("member") << R::Member << C::Day << true << K::Member;
        QTest::newRow("pool name") << R::Pool << C::Name << false << K::PoolName;
        QTest::newRow("pool count") << R::Pool << C::Difference << false << K::PoolCount;
        QTest::newRow("pool duty") << R::Pool << C::Day << false << K::PoolDuty;
        QTest::newRow("add name") << R::AddPool << C::Name << false << K::PoolAddName;
        QTest::newRow("add filler") << R::AddPool << C::Difference << false << K::PoolAdd;
        QTest::newRow("add day") << R::AddPool << C::Day << true << K::PoolAdd;
        QTest::newRow("staffing label") << R::Footer << C::Name << false << K::StaffingLabel;
        QTest::newRow("staffing spacer") << R::Footer << C::Difference << false << K::StaffingSpacer;
        QTest::newRow("staffing") << R::Footer << C::Day << false << K::Staffing;
        QTest::newRow("neighbour staffing") << R::Footer << C::Day << true << K::NeighbourStaffing;
    }
    // cellKindOf is static, so no metrics are needed to classify a cell.
    void cellTable()
    {
        QFETCH(RosterRowKind, row);
        QFETCH(RosterColumnKind, column);
        QFETCH(bool, neighbour);
        QFETCH(RosterCellKind, kind);
        QCOMPARE(RosterCellStyle::cellKindOf(row, column, neighbour), kind);
    }

    // The member cell's background and marks for the cases that tell its rules apart.
    void member_data()
    {
        QTest::addColumn<MemberCellInput>("input");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<std::optional<QColor>>("outline");
        QTest::addColumn<bool>("dashed");
        QTest::addColumn<std::optional<QColor>>("stripes");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("marks");
        const Records &r = records();
        const DesignTokens &t = DesignTokens::of();
        // A row's values must have exactly the type of their column, which Qt Test checks at run
        // time; a bare nullopt would not match, so the empty case is a typed optional.
        const auto none = std::optional<QColor>();
        // Gives the hatch colour as expected in the background: the rule's colour at the given
        // opacity. The rows use 0.6, an alpha of 153 out of 255.
        const auto alpha = [](QColor color, qreal opacity) {
            color.setAlphaF(float(opacity));
            return std::optional<QColor>(color);
        };

        MemberCellInput in = base();
        // Sickness alone puts a K chip with its own key into the cell. None of the rules shows
        // here, neither as ring nor as hatch.
        in.sick = true;
        QTest::newRow("sick without duty: K, no corner")
            << in << c().plainFill << none << false << none << u"K"_s << QStringList{u"sick-day-chip"_s};

        in = base();
        in.sick = true;
        // Now a day duty is hit, so the SickDuty rule gives a solid ring and a hatch in #AA0000.
        // The chip keeps the duty's code T instead of K, and the corner badge carries the
        // sickness.
        in.assignment = &r.dayDuty;
        in.shiftType = &r.day;
        QTest::newRow("sick on a day duty: the sick rule's ring, hatch and corner")
            << in << c().plainFill << std::optional<QColor>(QColor(0xAA, 0, 0)) << false << alpha(QColor(0xAA, 0, 0), 0.6)
            << u"T"_s << QStringList{u"<1>"_s, u"sick-corner-badge"_s};

        // Sick stays set from the row before; only the duty is replaced. The ring and hatch of the
        // SickDuty rule must then disappear while the corner badge remains.
        in.assignment = &r.onCallDuty;
        in.shiftType = &r.onCall;
        QTest::newRow("sick on call: chip and corner, no ring or hatch")
            << in << c().plainFill << none << false << none << u"RB"_s
            << QStringList{u"<1>"_s, u"sick-corner-badge"_s};

        in = base();
        in.sick = true;
        in.assignment = &r.freeDuty;
        in.shiftType = &r.free;
        // The free duty's X takes the place of the K. The time-off badge comes before the sick
        // corner in the mark list, so both are expected and in that order.
        in.timeOff = &r.grantedEarlyEnd;
        QTest::newRow("sick on a free duty with a badge: the free chip, no K")
            << in << c().plainFill << none << false << none << u"X"_s
            << QStringList{u"<1>"_s, u"cell-time-off-badge"_s, u"sick-corner-badge"_s};

        in = base();
        in.assignment = &r.dayDuty;
        in.shiftType = &r.day;
        // A vacation request uses the VacationRequested rule: dashed ring in #0000AA, no hatch
        // because its hatch style is None, and a badge because the rule asks for one.
        in.timeOff = &r.requestedVacation;
        QTest::newRow("requested vacation: its rule, dashed")
            << in << c().plainFill << std::optional<QColor>(QColor(0, 0, 0xAA)) << true << none << u"T"_s
            << QStringList{u"<1>"_s, u"cell-time-off-badge"_s};

        // Same duty, other account, and so the TimeOffRequested rule. The dashed column speaks of
        // the outline only, so it is false here although the rule's hatch style is Dashed.
        in.timeOff = &r.requestedNg;
        QTest::newRow("requested NG: the time-off rule, dashed hatch, no badge")
            << in << c().plainFill << std::optional<QColor>(QColor(0xAA, 0, 0xAA)) << false
            << alpha(QColor(0xAA, 0, 0xAA), 0.6) << u"T"_s << QStringList{u"<1>"_s};

        in = base();
        in.assignment = &r.dayDuty;
        in.shiftType = &r.day;
        // The severity's fill has to win over both the weekend fill and the own-row fill, which is
        // why both flags are set along with it.
        in.worstSeverity = Severity::Unclear;
        in.nonWorkingDay = true;
        in.ownRow = true;
        QTest::newRow("unclear: dashed ring, white even on a weekend in the own row")
            << in << t.severityFill(Severity::Unclear) << t.cellRing(Severity::Unclear) << true << none << u"T"_s
            << QStringList{u"<1>"_s};

        in = base();
        in.assignment = &r.dayDuty;
        in.shiftType = &r.day;
        in.timeOff = &r.requestedVacation;
        // Two rings compete: the vacation rule's dashed one and the warning's solid one. The
        // severity supplies colour and line style, while the badge of the request stays.
        in.worstSeverity = Severity::Warning;
        QTest::newRow("warning ring solid over a dashed rule")
            << in << t.severityFill(Severity::Warning) << t.cellRing(Severity::Warning) << false << none << u"T"_s
            << QStringList{u"<1>"_s, u"cell-time-off-badge"_s};

        in = base();
        in.nonWorkingDay = true;
        // The lambda works on a copy, so ownRow is set for this row only and the input itself is
        // left as it was.
        QTest::newRow("weekend beats own row") << [&] {
            MemberCellInput own = in;
            own.ownRow = true;
            return own;
        }() << c().weekendFill << none << false << none << QString() << QStringList{};

        in = base();
        // The next three rows share this noted duty. The note corner, <4>, shows only in the
        // first; sickness and a time-off badge each push it out.
        in.assignment = &r.notedDuty;
        in.shiftType = &r.day;
        QTest::newRow("note corner") << in << c().plainFill << none << false << none << u"T"_s
                                     << QStringList{u"<1>"_s, u"<4>"_s};
        in.sick = true;
        QTest::newRow("no note corner when sick")
            << in << c().plainFill << std::optional<QColor>(QColor(0xAA, 0, 0)) << false << alpha(QColor(0xAA, 0, 0), 0.6)
            << u"T"_s << QStringList{u"<1>"_s, u"sick-corner-badge"_s};
        // Sickness is taken back before the marker is set, so the missing note corner can only be
        // due to the time-off badge.
        in.sick = false;
        in.timeOff = &r.grantedEarlyEnd;
        QTest::newRow("no note corner under a time-off badge")
            << in << c().plainFill << none << false << none << u"T"_s
            << QStringList{u"<1>"_s, u"cell-time-off-badge"_s};

        in = base();
        // A granted full day brings no chip of its own: the expected code is empty and the badge
        // is the only mark.
        in.timeOff = &r.grantedFullDay;
        QTest::newRow("granted full day without duty: the badge alone")
            << in << c().plainFill << none << false << none << QString() << QStringList{u"cell-time-off-badge"_s};

        in = base();
        in.edge = NeighbourEdge::Next;
        // A neighbour day whose month has no plan takes its stripes from missingHatch, not from a
        // highlight rule.
        in.missing = true;
        QTest::newRow("neighbour month without plan: hatched")
            << in << c().neighbourFill << none << false << std::optional<QColor>(c().missingHatch) << QString()
            << QStringList{};
    }
    void member()
    {
        QFETCH(MemberCellInput, input);
        QFETCH(QColor, fill);
        QFETCH(std::optional<QColor>, outline);
        QFETCH(bool, dashed);
        QFETCH(std::optional<QColor>, stripes);
        QFETCH(QString, chip);
        QFETCH(QStringList, marks);
        // The style is a temporary, but the look is a value of its own and stays usable after this
        // line.
        const CellLook look = RosterCellStyle(RosterMetrics::wide()).member(input, kMemberSize);
        QCOMPARE(look.background.fill, fill);
        QCOMPARE(look.background.outline.has_value(), outline.has_value());
        if (outline) {
            // A failed QCOMPARE returns from the slot, so the has_value check above guards the
            // dereference. Comparing rgba() works on 8 bits per channel and so ignores rounding in
            // the finer alpha that QColor stores.
            QCOMPARE(look.background.outline->rgba(), outline->rgba());
            QCOMPARE(look.background.dashedOutline, dashed);
        }
        QCOMPARE(look.background.stripes.has_value(), stripes.has_value());
        if (stripes)
            QCOMPARE(look.background.stripes->rgba(), stripes->rgba());
        QCOMPARE(contentCode(look), chip);
        QCOMPARE(markKeys(look), marks);
    }

    // The right edges are written as sums so that their origin stays visible: 40 - 3 = 37 and,
    // with the badge, 23 for wide; 34 - 2 = 32 and 20 for dense.
    void afterReleaseDotMovesLeftOfTheViolationBadge_data()
    {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<qreal>("plainRight");
        QTest::addColumn<qreal>("besideBadge");
        // Wide: 3 from the right; with the badge 3 + 14. Dense: 2, and 2 + 12.
        QTest::newRow("wide") << false << 40.0 - 3 << 40.0 - 3 - 14;
        QTest::newRow("dense") << true << 34.0 - 2 << 34.0 - 2 - 12;
    }
    void afterReleaseDotMovesLeftOfTheViolationBadge()
    {
        QFETCH(bool, dense);
        QFETCH(qreal, plainRight);
        QFETCH(qreal, besideBadge);
        const RosterCellStyle style(dense ? RosterMetrics::month() : RosterMetrics::wide());
        // The cell size has to suit the metrics, since the expected positions count back from its
        // right side: 34 wide for the month preset, 40 for the wide one.
        const QSizeF size(dense ? 34 : 40, dense ? 33 : 37);
        MemberCellInput in = base();
        in.assignment = &records().changedDuty;
        in.shiftType = &records().day;
        const CellLook alone = style.member(in, size);
        QCOMPARE(findMark(alone, CellMarkKind::AfterReleaseDot)->rect.right(), plainRight);
        // Only the severity changes between the two looks, so the shift of the dot comes from the
        // violation badge alone.
        in.worstSeverity = Severity::Violation;
        const CellLook withBadge = style.member(in, size);
        const QRectF dot = findMark(withBadge, CellMarkKind::AfterReleaseDot)->rect;
        const QRectF badge = findMark(withBadge, CellMarkKind::ViolationBadge)->rect;
        QCOMPARE(dot.right(), besideBadge);
        QVERIFY(dot.right() <= badge.left());
        // The mask keeps the two bits of interest, so other layers set for the chip or the
        // background do not disturb the comparison.
        QCOMPARE(withBadge.layers & (LayerViolationBadge | LayerAfterReleaseDot),
                 quint16(LayerViolationBadge | LayerAfterReleaseDot));
    }

    // Marks sit above the bottom line; the last row above the footer has none.
    void bottomInset()
    {
        const RosterCellStyle style(RosterMetrics::wide());
        MemberCellInput in = base();
        in.assignment = &records().dayDuty;
        in.shiftType = &records().day;
        // The info dot serves as the probe because its rectangle is placed from the bottom of the
        // cell.
        in.infoMark = true;
        in.bottomEdge = true;
        const CellLook lined = style.member(in, kMemberSize);
        in.bottomEdge = false;
        const CellLook last = style.member(in, kMemberSize);
        QVERIFY(lined.background.bottomEdge.has_value());
        QVERIFY(!last.background.bottomEdge.has_value());
        // From a height of 37 the line takes 1 and the margin 3, which puts the dot's bottom at
        // 33. Without the line it moves down to 34.
        QCOMPARE(findMark(lined, CellMarkKind::InfoDot)->rect.bottom(), 37.0 - 1 - 3);
        QCOMPARE(findMark(last, CellMarkKind::InfoDot)->rect.bottom(), 37.0 - 3);
    }

    // Neighbour days fade their marks and keep a pixel off the separator;
    // selection is a ring inset by 4 (3 dense).
    void neighbourAndSelection()
    {
        // A day of the next month carries the separator on its left side. It also gets a violation
        // here, so that there is an outline and a mark whose fading can be checked.
        const RosterCellStyle style(RosterMetrics::wide());
        MemberCellInput in = base();
        in.assignment = &records().dayDuty;
        in.shiftType = &records().day;
        in.edge = NeighbourEdge::Next;
        in.worstSeverity = Severity::Violation;
        const CellLook look = style.member(in, kMemberSize);
        QCOMPARE(look.background.leftEdgeWidth, 2.0);
        QCOMPARE(*look.background.leftEdge, c().separator);
        // The outline fades through the alpha of its colour, a float in Qt 6 and hence 0.6f; the
        // marks carry a separate opacity, a qreal.
        QCOMPARE(look.background.outline->alphaF(), 0.6f);
        for (const CellMark &m : look.marks)
            QCOMPARE(m.opacity, 0.6);
        // The violation still gives the outline, but it must not tint a neighbour day with its own
        // fill.
        QVERIFY(look.background.fill != DesignTokens::of().severityFill(Severity::Violation));
        // selected() takes a finished background and returns one with the ring added, so it works
        // on any look whatever metrics made it. The inset follows the style that is asked, 4 for
        // wide and 3 for month.
        const GridCellPainter selected = style.selected(look.background);
        QCOMPARE(selected.ring->rgba(), c().selection.rgba());
        QCOMPARE(selected.ringInset, 4.0);
        QCOMPARE(RosterCellStyle(RosterMetrics::month()).selected(look.background).ringInset, 3.0);
    }

    void loadingNeighbourTakesNoTaps()
    {
        // The same day passes through three states: not tappable at first, tappable once
        // missingPlan is set, and not tappable again when the context turns cellTaps off. The last
        // step shows that cellTaps wins over the day's own state.
        RosterDay day{CalendarDayDto{}, PlanKey{1, YearMonth(2026, 4)}, nullptr, NeighbourEdge::Next, false};
        day.day.date = QDate(2026, 4, 1);
        RosterCellContext context;
        QVERIFY(!MemberCellInput::of(nullptr, 7, day, context, true).tappable);
        day.missingPlan = true;
        QVERIFY(MemberCellInput::of(nullptr, 7, day, context, true).tappable);
        context.cellTaps = false;
        QVERIFY(!MemberCellInput::of(nullptr, 7, day, context, true).tappable);
    }

    // A day both today and a holiday: blue weekday and number, the red band
    // of 3; selected, the band turns blue.
    void dayHeader_data()
    {
        // Blue for today wins in the texts, but the holiday wins in the band, both in colour and
        // in its height of 3 against 2. A holiday alone turns the weekday red and leaves the
        // number in its usual colour. The height in the plain row is not compared, as there is no
        // band.
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<QColor>("weekday");
        QTest::addColumn<QColor>("number");
        QTest::addColumn<std::optional<QColor>>("band");
        QTest::addColumn<qreal>("bandHeight");
        QTest::newRow("today and holiday") << true << true << c().todayBlue << c().todayBlue
                                           << std::optional<QColor>(c().holidayBand) << 3.0;
        QTest::newRow("today") << true << false << c().todayBlue << c().todayBlue
                               << std::optional<QColor>(c().todayBlue) << 2.0;
        QTest::newRow("holiday") << false << true << c().holidayRed << c().dayNumber
                                 << std::optional<QColor>(c().holidayBand) << 3.0;
        QTest::newRow("plain") << false << false << c().headerText << c().dayNumber << std::optional<QColor>() << 3.0;
    }
    void dayHeader()
    {
        QFETCH(bool, today);
        QFETCH(bool, holiday);
        QFETCH(QColor, weekday);
        QFETCH(QColor, number);
        QFETCH(std::optional<QColor>, band);
        QFETCH(qreal, bandHeight);
        DayHeaderInput in;
        // 19 March 2026 is a Thursday, weekday 4 when Monday counts as 1, hence Do. The date
        // supplies the number and the weekday field is set to match it.
        in.day.date = QDate(2026, 3, 19);
        in.day.weekday = 4;
        if (holiday)
            in.day.holiday = u"Josefitag"_s;
        in.today = today;
        const CellLook look = RosterCellStyle(RosterMetrics::wide()).dayHeader(in, QSizeF(40, 45));
        // The size is checked first because the lines below index the list: the weekday at 0, the
        // day number at 1.
        QCOMPARE(look.texts.size(), 2);
        QCOMPARE(look.texts[0].text, u"Do"_s);
        QCOMPARE(look.texts[0].color, weekday);
        QCOMPARE(look.texts[1].text, u"19"_s);
        QCOMPARE(look.texts[1].color, number);
        QCOMPARE(look.background.band, band);
        if (band)
            QCOMPARE(look.background.bandHeight, bandHeight);
        // The fill depends on the holiday only; being today changes the texts and the band, not
        // the fill.
        QCOMPARE(look.background.fill, holiday ? c().holidayFill : c().plainFill);
        // Selected: blue fill, blue band of 3, blue number.
        QCOMPARE(look.alternate->band, std::optional<QColor>(c().todayBlue));
        // alternate holds the background for the selected state, which is the same in each row of
        // the table: a plain day gets a band there too, and the one for today grows from 2 to 3.
        QCOMPARE(look.alternate->bandHeight, 3.0);
        QCOMPARE(look.alternate->fill, c().selectedDayFill);
        QCOMPARE(*look.texts[1].alternateColor, c().todayBlue);
    }

    void neighbourHeader()
    {
        DayHeaderInput in;
        in.day.date = QDate(2026, 1, 31);
        in.day.weekday = 6;
        // A day of the previous month lies left of the own month, so its separator is the right
        // edge. The month hint comes first in the list and moves the weekday and the date one
        // place back.
        in.edge = NeighbourEdge::Previous;
        const CellLook look = RosterCellStyle(RosterMetrics::wide()).dayHeader(in, QSizeF(40, 45));
        QCOMPARE(look.texts.size(), 3);
        QCOMPARE(look.texts[0].text, u"Jän"_s);
        QCOMPARE(look.texts[0].key, u"neighbour-month-hint"_s);
        QCOMPARE(look.texts[1].text, u"Sa"_s);
        QCOMPARE(look.texts[2].text, u"31.01."_s);
        QCOMPARE(look.background.fill, c().neighbourFill);
        QCOMPARE(look.background.rightEdgeWidth, 2.0);
        QVERIFY(!look.background.band);
        // Inset 2 on the separator side (the edge), 1 on the other.
        QCOMPARE(look.texts[0].rect.left(), 1.0);
        // 40 wide less the separator's 2 gives a right end of 38.
        QCOMPARE(look.texts[0].rect.right(), 38.0);
    }

    // The month preset shows neither the position nor the tag; the wide one
    // both; a person without colour has no dot.
    void employeeName_data()
    {
        // The marks column counts the row tag and the colour dot: 2 in the wide preset, 1 there
        // without a colour. The month preset also gives 1, because it drops the tag and keeps the
        // dot. Its texts shorten the name to Anna B. and leave out the hours.
        QTest::addColumn<bool>("month");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("marks");
        QTest::newRow("wide") << false << true << QStringList{u"3"_s, u"Anna Maria Berger"_s, u"DGKP · 30 h · du"_s} << 2;
        QTest::newRow("wide without colour") << false << false
                                             << QStringList{u"3"_s, u"Anna Maria Berger"_s, u"DGKP · 30 h · du"_s} << 1;
        QTest::newRow("month") << true << true << QStringList{u"Anna B."_s, u"DGKP · du"_s} << 1;
    }
    void employeeName()
    {
        QFETCH(bool, month);
        QFETCH(bool, colour);
        QFETCH(QStringList, texts);
        QFETCH(int, marks);
        PlanEmployeeDto e;
        e.userId = 7;
        e.displayName = u"Anna Maria Berger"_s;
        e.qualification = Qualification::Dgkp;
        // 1800 minutes are the 30 h in the wide preset's second line.
        e.weeklyMinutes = 1800;
        if (colour)
            e.color = u"#1B6A3C"_s;
        EmployeeNameInput in;
        // The input only points to the employee, so e has to outlive the call that builds the
        // look.
        in.employee = &e;
        in.writingPosition = 3;
        in.tag = RowTag::Writing;
        in.ownRow = true;
        const CellLook look =
            RosterCellStyle(month ? RosterMetrics::month() : RosterMetrics::wide()).employeeName(in, QSizeF(214, 37));
        QStringList shown;
        for (const CellText &t : look.texts)
            shown << t.text;
        QCOMPARE(shown, texts);
        QCOMPARE(look.marks.size(), marks);
        QCOMPARE(findMark(look, CellMarkKind::RowTag) != nullptr, !month);
        QCOMPARE(findMark(look, CellMarkKind::ColourDot) != nullptr, colour);
        // The own-row fill is the same in both presets, so it is checked outside the table.
        QCOMPARE(look.background.fill, c().ownRowFill);
    }

    // Warning and violation bring a fill, an ink and bold type of their own. Pending changes the
    // ink alone and keeps the plain fill.
    void differenceTone_data()
    {
        QTest::addColumn<DifferenceTone>("tone");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("bold");
        QTest::newRow("plain") << DifferenceTone::Plain << c().plainFill << c().toneText << false;
        QTest::newRow("pending") << DifferenceTone::Pending << c().plainFill << c().pendingText << false;
        QTest::newRow("warning") << DifferenceTone::Warning << c().warningToneFill << c().warningToneText << true;
        QTest::newRow("violation") << DifferenceTone::Violation << c().violationToneFill << c().violationToneText
                                   << true;
    }
    void differenceTone()
    {
        QFETCH(DifferenceTone, tone);
        QFETCH(QColor, fill);
        QFETCH(QColor, ink);
        QFETCH(bool, bold);
        EmployeeSummaryDto summary;
        // -90 minutes read as one hour and thirty minutes, written with a real minus sign and not
        // with a hyphen.
        summary.differenceMinutes = -90;
        const CellLook look = RosterCellStyle(RosterMetrics::wide())
                                  .difference(DifferenceInput{7, &summary, tone, false, true, true}, QSizeF(64, 37));
        QCOMPARE(look.background.fill, fill);
        QCOMPARE(look.texts.size(), 1);
        QCOMPARE(look.texts[0].text, u"−1:30"_s);
        QCOMPARE(look.texts[0].color, ink);
        QCOMPARE(look.texts[0].font.bold(), bold);
        const CellLook empty = RosterCellStyle(RosterMetrics::wide())
                                   .difference(DifferenceInput{7, nullptr, tone, false, true, true}, QSizeF(64, 37));
        // Without a summary there is nothing to show, so the text list must be empty whatever the
        // tone is.
        QVERIFY(empty.texts.isEmpty());
    }

    // What a staffing cell shows: a dash, the check, the short label with
    // its button, "Markt" when the market offers everything missing.
    void staffing_data()
    {
        // With 3 required and 1 present, 2 people are missing. One offer still leaves the gap key;
        // two offers cover it and turn it into the market key. Five people against a maximum of 4
        // give a warning instead of a violation and no button. The dense gap keeps its fill but
        // has no mark, even though the input allows the action.
        QTest::addColumn<bool>("dense");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("offers");
        QTest::addColumn<std::optional<qint64>>("maximum");
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<std::optional<QColor>>("fill");
        const DesignTokens &t = DesignTokens::of();
        QTest::newRow("met") << false << 3 << 0 << std::optional<qint64>() << QStringList{u"<15>"_s}
                             << std::optional<QColor>(c().bandFill);
        QTest::newRow("gap") << false << 1 << 0 << std::optional<qint64>() << QStringList{u"staffing-gap-5"_s}
                             << std::optional<QColor>(t.severityFill(Severity::Violation));
        QTest::newRow("gap partly offered") << false << 1 << 1 << std::optional<qint64>()
                                            << QStringList{u"staffing-gap-5"_s}
                                            << std::optional<QColor>(t.severityFill(Severity::Violation));
        QTest::newRow("gap fully offered") << false << 1 << 2 << std::optional<qint64>()
                                           << QStringList{u"staffing-market-5"_s}
                                           << std::optional<QColor>(t.severityFill(Severity::Violation));
        QTest::newRow("dense gap without button") << true << 1 << 0 << std::optional<qint64>() << QStringList{}
                                                  << std::optional<QColor>(t.severityFill(Severity::Violation));
        QTest::newRow("over the maximum: warning, no button")
            << false << 5 << 0 << std::optional<qint64>(4) << QStringList{}
            << std::optional<QColor>(t.severityFill(Severity::Warning));
    }
    void staffing()
    {
        QFETCH(bool, dense);
        QFETCH(int, actual);
        QFETCH(int, offers);
        QFETCH(std::optional<qint64>, maximum);
        QFETCH(QStringList, elements);
        QFETCH(std::optional<QColor>, fill);
        StaffingStatusDto status;
        status.label = u"Tagdienst"_s;
        status.shiftCode = u"T"_s;
        status.required = 3;
        status.actual = actual;
        status.qualifiedActual = actual;
        status.maximum = maximum;
        // Works out by hand what the data object would carry: 3 present is fine, 1 is too few, 5
        // is fine without a maximum but not with one of 4.
        status.ok = actual >= 3 && (!maximum || actual <= *maximum);
        DaySummaryDto summary;
        summary.date = QDate(2026, 3, 5);
        summary.staffing = {status};
        StaffingCellInput in;
        in.day.date = summary.date;
        in.summary = &summary;
        in.gapAction = true;
        // The offers carry the date and code of the gap, so that they count towards it. With 0
        // offers the list stays empty.
        for (int i = 0; i < offers; ++i) {
            MarketOfferMarkerDto offer;
            offer.date = summary.date;
            offer.code = u"T"_s;
            offer.custom = false;
            in.offers.push_back(offer);
        }
        const RosterCellStyle style(dense ? RosterMetrics::month() : RosterMetrics::wide());
        const CellLook look = style.staffing(in, false, QSizeF(40, 50));
        QCOMPARE(markKeys(look), elements);
        QCOMPARE(look.background.fill, *fill);
        // The inner border marks exactly the cells that are not ok, so both a gap and too many
        // people have it.
        QCOMPARE(look.background.innerBorder.has_value(), !status.ok);

        StaffingCellInput empty;
        empty.day.date = summary.date;
        // An input without a summary shows just the dash. Here the second argument is true and a
        // top edge is expected, which fits the height of 51 instead of 50.
        const CellLook dash = style.staffing(empty, true, QSizeF(40, 51));
        QCOMPARE(dash.texts.size(), 1);
        QCOMPARE(dash.texts[0].text, u"–"_s);
        QVERIFY(dash.background.topEdge.has_value());
    }

    // One person takes the singular. As soon as the pool is not empty, the word for people gives
    // way to the sum, and the dense form drops the numbers altogether.
    void staffingLabelText_data()
    {
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("pool");
        QTest::addColumn<bool>("dense");
        QTest::addColumn<QString>("text");
        QTest::newRow("one person") << 1 << 0 << false << u"Besetzung (1 Person)"_s;
        QTest::newRow("people") << 12 << 0 << false << u"Besetzung (12 Personen)"_s;
        QTest::newRow("with pool") << 12 << 3 << false << u"Besetzung (12 + 3 Pool)"_s;
        QTest::newRow("dense") << 12 << 3 << true << u"Besetzung"_s;
    }
    void staffingLabelText()
    {
        QFETCH(int, people);
        QFETCH(int, pool);
        QFETCH(bool, dense);
        QFETCH(QString, text);
        QCOMPARE(RosterCellStyle::staffingLabelText(people, pool, dense), text);
    }

    // Pool neighbour days are grey and inert even with a duty; the first pool
    // row carries the lilac bar in every column; the dense add cell has no ghost.
    void poolCells()
    {
        const RosterCellStyle style(RosterMetrics::wide());
        PoolPersonRow person{40, u"Maria"_s, u"Huber"_s, u"Maria Huber"_s, Qualification::Dgkp, 3};
        // Inside this slot the name hides the helper duty(). Like person, it must live as long as
        // the looks are being built, because the input holds pointers to both.
        PoolDutyDto duty;
        duty.poolPersonId = 40;
        duty.code = u"T"_s;
        duty.custom = false;
        PoolCellInput in;
        in.person = &person;
        in.date = QDate(2026, 4, 1);
        in.duty = &duty;
        // Tappable and duty are set on purpose: the neighbour edge has to override them, so the
        // cell is grey, has no alternate background and shows no chip.
        in.edge = NeighbourEdge::Next;
        in.tappable = true;
        in.firstPoolRow = true;
        const QSizeF size(40, 37);
        const CellLook neighbour = style.poolDuty(in, size);
        QCOMPARE(neighbour.background.fill, c().neighbourFill);
        QVERIFY(!neighbour.tappable);
        QVERIFY(!neighbour.alternate);
        QVERIFY(!findMark(neighbour, CellMarkKind::PoolDutyChip));

        // Clearing the edge is the only change, so the tap, the hover fill and the chip return for
        // that reason alone.
        in.edge.reset();
        const CellLook own = style.poolDuty(in, size);
        QVERIFY(own.tappable);
        QCOMPARE(own.alternate->fill, c().poolHoverFill);
        QVERIFY(findMark(own, CellMarkKind::PoolDutyChip));

        // The list holds the looks themselves, so the reference to a mark taken in the loop stays
        // valid. widths follows the same order and must be changed together with it.
        const QList<CellLook> firstRow{style.poolName(in, QSizeF(214, 37)), style.poolCount(in, QSizeF(64, 37)), own,
                                       style.poolAddName(in, QSizeF(214, 37)), style.poolAdd(in, size)};
        const QList<qreal> widths{214, 64, 40, 214, 40};
        for (int i = 0; i < firstRow.size(); ++i) {
            // The bar must be the last mark in each look; it spans the full width of its own cell
            // and is 2 high, so the pieces join into one line across the row.
            const CellMark &bar = firstRow[i].marks.last();
            QCOMPARE(bar.kind, CellMarkKind::Bar);
            QCOMPARE(bar.rect, QRectF(0, 0, widths[i], 2));
            QCOMPARE(std::get<QColor>(bar.data), c().poolBar);
        }
        // The number comes from the last value of the pool person above, 3.
        QCOMPARE(firstRow[1].texts[0].text, u"3 Dienste"_s);

        // An add cell belongs to no person, so person and duty are cleared. The bar is switched
        // off as well.
        in.person = nullptr;
        in.duty = nullptr;
        in.firstPoolRow = false;
        const CellLook add = style.poolAdd(in, size);
        const CellMark *ghost = findMark(add, CellMarkKind::GhostPlus);
        QVERIFY(ghost);
        // The ghost plus is tied to the alternate state by its flag and is not part of the resting
        // look.
        QVERIFY(ghost->alternateOnly);
        const CellLook monthAdd = RosterCellStyle(RosterMetrics::month()).poolAdd(in, QSizeF(34, 33));
        QVERIFY(!findMark(monthAdd, CellMarkKind::GhostPlus));
        // tappable is still true in the input, so a cell without a date must refuse taps by
        // itself. The width of 64 is that of the difference column, which has no day.
        in.date.reset();
        QVERIFY(!style.poolAdd(in, QSizeF(64, 37)).tappable);
    }
};

VELMORANTHIX_TEST_MAIN(RosterCellStyleTest)

} // namespace roster_cell_style_test
#include "roster_cell_style_test.moc"
