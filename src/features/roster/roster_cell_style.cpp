/*
 * Turns plan data into the finished look of roster cells. The two builders named of collect what
 * one name or day cell needs from the plan, and the RosterCellStyle methods then turn such inputs
 * and a cell size into a background, marks and texts in cell coordinates. Painting comes later and
 * separately: CellMark::cacheKey describes a mark's picture and CellMark::paint draws it. The
 * metrics given to the style pick between wide, compact and dense sizes, and measured chip sizes
 * are remembered inside the style object.
 */
#include "features/roster/roster_cell_style.h"

#include "features/roster/roster_cell_parts.h"

#include "core/format/formatters.h"
#include "core/models/highlight_models.h"
#include "core/models/plan_models.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/sick_marks.h"
#include "features/roster/staffing_rules.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>

using namespace Qt::StringLiterals;

namespace {

QString boolText(bool value)
{
    return value ? u"1"_s : u"0"_s;
}

// What a custom-time chip's text and size depend on, in numbers: cheaper than its lines.
QString customChipText(const CustomTimeChipData &chip)
{
    // Times become minutes since midnight, and a missing one becomes a question mark: 07:30 to
    // 16:00 reads 450-960, and 07:30 with an open end reads 450-?.
    const auto minutes = [](const std::optional<LocalTime> &time) {
        return time ? QString::number(time->hour() * 60 + time->minute()) : u"?"_s;
    };
    return minutes(chip.start) + u'-' + minutes(chip.end) + u'|' + boolText(chip.additional) +
           QString::number(int(chip.layout)) + (chip.fontSize ? u'|' + QString::number(*chip.fontSize) : QString());
}

} // namespace


// -- Marks ---------------------------------------------------------------------

ChipCacheKey CellMark::cacheKey() const
{
    // The text lists the values the picture varies with, and the returned key adds the kind and
    // the size. The kind keeps marks of different sorts apart even when their texts are equal.
    // Position and opacity stay out, so the same chip in two cells shares one key. A new field
    // that changes how a mark is drawn has to be added here too, or two different pictures would
    // get equal keys. For kinds read with std::get, data must hold the matching type; otherwise it
    // throws.
    QString inputs;
    switch (kind) {
    case CellMarkKind::ShiftChip: {
        const auto &chip = std::get<ShiftChipData>(data);
        // The colour is written with its alpha in hexadecimal. An unset bold is written as a dash,
        // so it stays distinct from an explicit true or false.
        inputs = chip.code + u'|' + QString::number(chip.color.rgba(), 16) + u'|' + boolText(chip.free) +
                 boolText(chip.additional) + boolText(chip.strikethrough) + QString::number(int(chip.size)) +
                 (chip.bold ? boolText(*chip.bold) : u"-"_s);
        break;
    }
    case CellMarkKind::CustomTimeChip: {
        const auto &chip = std::get<CustomTimeChipData>(data);
        // Night is added here and not in customChipText, because that text is also the key for
        // measured sizes and night changes only the picture.
        inputs = customChipText(chip) + u'|' + boolText(chip.night);
        break;
    }
    case CellMarkKind::TimeOffBadge: {
        const auto &badge = std::get<TimeOffCellBadge>(data);
        inputs = badge.text + u'|' + boolText(badge.requested) + boolText(badge.compact);
        break;
    }
    case CellMarkKind::SwapMark: {
        const auto &swap = std::get<SwapMark>(data);
        inputs = boolText(swap.open) + QString::number(swap.iconSize);
        break;
    }
    case CellMarkKind::RowTag: inputs = QString::number(int(std::get<RowTagLabel>(data).tag)); break;
    case CellMarkKind::PoolDutyChip: {
        const auto &chip = std::get<PoolDutyChip>(data);
        inputs = chip.text + u'|' + boolText(chip.ownTime) + boolText(chip.dense);
        break;
    }
    case CellMarkKind::GapButton: {
        const auto &gap = std::get<GapButton>(data);
        inputs = boolText(gap.fullyOffered) + boolText(gap.focused);
        break;
    }
    case CellMarkKind::Icon:
        inputs = QString::number(int(icon)) + u'|' + QString::number(std::get<QColor>(data).rgba(), 16);
        break;
    case CellMarkKind::ColourDot:
    case CellMarkKind::SickCorner:
    case CellMarkKind::Bar:
        // A mark without a colour gets an empty text here instead of an exception; paint is
        // stricter and needs the colour to be present.
        if (const auto *color = std::get_if<QColor>(&data))
            inputs = QString::number(color->rgba(), 16);
        break;
    // These marks carry no data of their own, so kind and size alone make up their key.
    case CellMarkKind::NoteCorner:
    case CellMarkKind::ViolationBadge:
    case CellMarkKind::AfterReleaseDot:
    case CellMarkKind::InfoDot:
    case CellMarkKind::GhostPlus: break;
    }
    return ChipCacheKey{quint16(kind), inputs, rect.size()};
}

// Draws into the box it is handed and reads neither rect nor opacity, so placing and fading the
// mark are up to the caller. The kind decides which type is taken from data, and a mismatch throws
// std::bad_variant_access. Keep this switch and the one in cacheKey in step when a kind is added.
void CellMark::paint(QPainter &painter, const QRectF &box) const
{
    switch (kind) {
    case CellMarkKind::ShiftChip: std::get<ShiftChipData>(data).paint(painter, box); break;
    case CellMarkKind::CustomTimeChip: std::get<CustomTimeChipData>(data).paint(painter, box); break;
    case CellMarkKind::TimeOffBadge: std::get<TimeOffCellBadge>(data).paint(painter, box); break;
    case CellMarkKind::NoteCorner: NoteCorner::paint(painter, box); break;
    case CellMarkKind::SickCorner: SickCornerBadge::paint(painter, box, std::get<QColor>(data)); break;
    case CellMarkKind::ViolationBadge: ViolationBadge::paint(painter, box); break;
    case CellMarkKind::AfterReleaseDot: AfterReleaseDot::paint(painter, box); break;
    case CellMarkKind::InfoDot: InfoDot::paint(painter, box); break;
    case CellMarkKind::SwapMark: std::get<SwapMark>(data).paint(painter, box); break;
    case CellMarkKind::ColourDot: ColourDot::paint(painter, box, std::get<QColor>(data)); break;
    case CellMarkKind::RowTag: std::get<RowTagLabel>(data).paint(painter, box); break;
    case CellMarkKind::PoolDutyChip: std::get<PoolDutyChip>(data).paint(painter, box); break;
    case CellMarkKind::GhostPlus: GhostPlus::paint(painter, box); break;
    case CellMarkKind::GapButton: std::get<GapButton>(data).paint(painter, box); break;
    case CellMarkKind::Icon: paintIcon(painter, box, icon, std::get<QColor>(data)); break;
    case CellMarkKind::Bar: painter.fillRect(box, std::get<QColor>(data)); break;
    }
}

// -- Inputs from the plan --------------------------------------------------------

EmployeeNameInput EmployeeNameInput::of(const MonthPlanDto &plan, const PlanEmployeeDto &employee,
                                        const RosterCellContext &context, bool bottomEdge)
{
    EmployeeNameInput input;
    // Only the address is kept, so the employee has to outlive this input and the employeeName
    // call that reads it.
    input.employee = &employee;
    // One turn with a group is enough to drop the positions for the whole plan.
    const bool grouped = std::any_of(plan.writingOrder().cbegin(), plan.writingOrder().cend(),
                                     [](const WritingTurnDto &turn) { return turn.group.has_value(); });
    if (!grouped) {
        if (employee.writingPosition) {
            input.writingPosition = int(*employee.writingPosition);
        } else {
            // Without a stored position the place in the plan's employee list counts, starting at
            // 1: the third person gets 3. Someone who is not in the list keeps no position.
            const auto &people = plan.employees();
            for (qsizetype i = 0; i < people.size(); ++i) {
                if (people[i].userId == employee.userId) {
                    input.writingPosition = int(i) + 1;
                    break;
                }
            }
        }
    }
    input.tag = rowTagOf(plan, employee.userId);
    input.ownRow = employee.userId == context.currentUserId;
    input.bottomEdge = bottomEdge;
    input.tappable = context.rowTaps;
    return input;
}

MemberCellInput MemberCellInput::of(const MonthPlanDto *dayPlan, qint64 userId, const RosterDay &day,
                                    const RosterCellContext &context, bool bottomEdge)
{
    // The values that need only the day and the context are filled first, so that a cell without a
    // plan still gets its background, edge and highlight rules. The pointers stored here own
    // nothing; what they point at must live as long as the input is used.
    MemberCellInput input;
    input.highlights = context.highlights;
    input.nonWorkingDay = day.day.isNonWorkingDay();
    input.ownRow = userId == context.currentUserId;
    input.bottomEdge = bottomEdge;
    input.edge = day.edge;
    input.missing = day.missingPlan;
    // A neighbour month still loading takes no taps; one without a plan does.
    input.tappable = context.cellTaps && (dayPlan || day.missingPlan);
    // From here on the plan is read. Without one, assignment, time off, findings and swaps keep
    // their empty defaults.
    if (!dayPlan)
        return input;
    const QDate date = day.day.date;
    input.assignment = dayPlan->assignmentFor(userId, date);
    // The shift type is looked up through the assignment, so a day without a duty has neither.
    if (input.assignment)
        input.shiftType = dayPlan->shiftTypeById(input.assignment->shiftTypeId);
    input.timeOff = dayPlan->timeOffFor(userId, date);
    input.sick = dayPlan->isSick(userId, date);
    const QList<Finding> &findings = dayPlan->validation().findingsForCell(userId, date);
    std::optional<Severity> worst;
    // Info findings set only the info mark and never enter the worst severity. A day with nothing
    // but info findings therefore has infoMark set and worstSeverity empty, while one info and one
    // more serious finding set both.
    for (const Finding &f : findings) {
        if (f.severity == Severity::Info) {
            input.infoMark = true;
            continue;
        }
        // The first finding that is not info starts the comparison, and each later one is weighed
        // against the worst so far.
        worst = worst ? worstOf({*worst, f.severity}) : std::optional<Severity>(f.severity);
    }
    input.worstSeverity = worst;
    // A second source for the same mark: a duty out of turn sets it even when the day has no
    // findings.
    if (input.assignment && input.assignment->outOfTurn)
        input.infoMark = true;
    // One test serves both swap lists, and each result goes into its own flag, so a day can have
    // an open and an applied swap at once.
    const auto touches = [&](const QList<OpenSwapDto> &swaps) {
        return std::any_of(swaps.cbegin(), swaps.cend(),
                           [&](const OpenSwapDto &swap) { return swap.touches(userId, date); });
    };
    input.openSwap = touches(dayPlan->openSwaps());
    input.appliedSwap = touches(dayPlan->appliedSwaps());
    return input;
}

// -- The style -----------------------------------------------------------------

RosterCellStyle::RosterCellStyle(RosterMetrics metrics)
    : m_metrics(metrics)
{
}

// Maps a row kind and a column kind to the cell that stands where they cross. Heading rows give
// the same kind in every column, and the add row treats the difference column like a day.
// neighbourDay matters only for day columns of the footer; elsewhere a neighbour day keeps the
// ordinary kind and is told apart by its edge.
RosterCellKind RosterCellStyle::cellKindOf(RosterRowKind row, RosterColumnKind column, bool neighbourDay)
{
    switch (row) {
    case RosterRowKind::Header:
        return column == RosterColumnKind::Name         ? RosterCellKind::Corner
               : column == RosterColumnKind::Difference ? RosterCellKind::DifferenceHeader
                                                        : RosterCellKind::DayHeader;
    case RosterRowKind::Heading: return RosterCellKind::GroupHeading;
    case RosterRowKind::Member:
        return column == RosterColumnKind::Name         ? RosterCellKind::EmployeeName
               : column == RosterColumnKind::Difference ? RosterCellKind::Difference
                                                        : RosterCellKind::Member;
    case RosterRowKind::Pool:
        return column == RosterColumnKind::Name         ? RosterCellKind::PoolName
               : column == RosterColumnKind::Difference ? RosterCellKind::PoolCount
                                                        : RosterCellKind::PoolDuty;
    case RosterRowKind::AddPool:
        return column == RosterColumnKind::Name ? RosterCellKind::PoolAddName : RosterCellKind::PoolAdd;
    case RosterRowKind::Footer:
        if (column == RosterColumnKind::Name)
            return RosterCellKind::StaffingLabel;
        if (column == RosterColumnKind::Difference)
            return RosterCellKind::StaffingSpacer;
        return neighbourDay ? RosterCellKind::NeighbourStaffing : RosterCellKind::Staffing;
    }
    // Reached only for a value outside the enumerators, as each row kind above returns.
    return RosterCellKind::Member;
}

QString RosterCellStyle::monthAbbreviation(int month)
{
    static const std::array<QString, 12> names = {u"Jän"_s, u"Feb"_s, u"Mär"_s, u"Apr"_s, u"Mai"_s, u"Jun"_s,
                                                  u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Okt"_s, u"Nov"_s, u"Dez"_s};
    // Months count from 1 and the array from 0, so 3 reads names[2], "Mär". Anything outside 1 to
    // 12 gives an empty string, including the 0 that QDate::month returns for an invalid date.
    return month >= 1 && month <= 12 ? names[size_t(month - 1)] : QString();
}

QString RosterCellStyle::staffingLabelText(int people, int poolPeople, bool dense)
{
    if (dense)
        return u"Besetzung"_s;
    // With pool people the word for persons is left out, so singular and plural matter only in the
    // last line: 1 and 3 give "Besetzung (1 + 3 Pool)", 0 and 0 give "Besetzung (0 Personen)".
    if (poolPeople > 0)
        return u"Besetzung ("_s + QString::number(people) + u" + "_s + QString::number(poolPeople) + u" Pool)"_s;
    return u"Besetzung ("_s + QString::number(people) + (people == 1 ? u" Person)"_s : u" Personen)"_s);
}

QString RosterCellStyle::poolCountText(qint64 duties)
{
    return duties == 1 ? u"1 Dienst"_s : QString::number(duties) + u" Dienste"_s;
}

// Measures a chip once per key and answers later requests from the map. The method is const but
// writes to a mutable map without a lock, so one style object must not be used from two threads at
// once. customChipSize works the same way with its own map.
QSizeF RosterCellStyle::chipSize(const ShiftChipData &chip) const
{
    const QString key = chip.code + u'|' + QString::number(int(chip.size)) + boolText(chip.free) +
                        boolText(chip.additional);
    if (const auto found = m_chipSizes.constFind(key); found != m_chipSizes.constEnd())
        return *found;
    const QSizeF size = chip.measure();
    m_chipSizes.insert(key, size);
    return size;
}

QSizeF RosterCellStyle::customChipSize(const CustomTimeChipData &chip) const
{
    const QString key = customChipText(chip);
    if (const auto found = m_customChipSizes.constFind(key); found != m_customChipSizes.constEnd())
        return *found;
    const QSizeF size = chip.measure();
    m_customChipSizes.insert(key, size);
    return size;
}

namespace {

// The two constant cells of the header row: a grey label at the bottom.
CellLook headerLabelCell(const QSizeF &size, const QString &label, Qt::Alignment side)
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    look.background.fill = c.plainFill;
    look.background.rightEdge = c.frame;
    look.background.bottomEdge = c.frame;
    // Padding comes off both sides, and 1 px for the border plus a gap of 6 come off the bottom. A
    // cell of 180 by 40 leaves a label area 164 wide and 33 high starting at x 8; the text is
    // aligned to the bottom of that area.
    const QRectF area(cell_parts::kTextPadding, 0, size.width() - 2 * cell_parts::kTextPadding, size.height() - 1 - 6);
    look.texts.push_back(cell_parts::text(label, area, cell_parts::font(11), c.headerText, side | Qt::AlignBottom));
    return look;
}

} // namespace

CellLook RosterCellStyle::corner(const QSizeF &size) const
{
    return headerLabelCell(size, m_metrics.compact ? u"Team"_s : u"Reihenfolge · Name"_s, Qt::AlignLeft);
}

CellLook RosterCellStyle::differenceHeader(const QSizeF &size) const
{
    return headerLabelCell(size, u"Soll ±"_s, Qt::AlignRight);
}

// Builds one of two layouts. A day with an edge belongs to a neighbour month and shows month,
// weekday and date in three grey lines; any other day shows weekday and day number in two lines,
// with a coloured band for holidays and today. Both also fill the alternate background for the
// selected day.
CellLook RosterCellStyle::dayHeader(const DayHeaderInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    const bool compact = m_metrics.compact;
    const bool dense = m_metrics.dense;
    CellLook look;
    look.tappable = input.tappable;
    GridCellPainter &p = look.background;
    p.bottomEdge = c.frame;
    const QDate date = input.day.date;

    if (input.edge) {
        p.fill = c.neighbourFill;
        // The edges have to be set before the copy below and before innerRect: the selected state
        // takes its separator from the copy, and the text area is worked out from these edges.
        cell_parts::dayEdges(p, input.edge);
        GridCellPainter selected = p;
        selected.fill = c.selectedDayFill;
        look.alternate = selected;
        const QRectF inner = p.innerRect(QRectF(QPointF(0, 0), size));
        // The inner rectangle leaves out the separator; one more pixel stays
        // free on the side away from it (the next month has its line there).
        const QRectF content = *input.edge == NeighbourEdge::Previous ? inner.adjusted(1, 0, 0, 0) : inner;
        const QFont small = cell_parts::font(dense ? 9 : 10);
        const QFont bold = cell_parts::font(dense ? 9 : 10, QFont::DemiBold);
        const qreal h1 = cell_parts::lineHeight(small);
        const qreal h3 = cell_parts::lineHeight(bold);
        // Centres the block of two small lines and one bold line. With a content height of 50 and
        // line heights of 12 and 13 the block is 37 high and starts 6.5 px down. If the block is
        // taller than the content, the offset turns negative and the text runs over equally at top
        // and bottom.
        const qreal top = content.top() + (content.height() - (2 * h1 + h3)) / 2;
        const QRectF line1(content.left(), top, content.width(), h1);
        look.texts.push_back(cell_parts::text(monthAbbreviation(date.month()), line1, small, c.neighbourText, Qt::AlignCenter,
                                  u"neighbour-month-hint"_s));
        look.texts.push_back(cell_parts::text(weekdayShortName(int(input.day.weekday)), line1.translated(0, h1), small,
                                  c.neighbourText, Qt::AlignCenter));
        look.texts.push_back(cell_parts::text(formatDayMonth(date), QRectF(content.left(), top + 2 * h1, content.width(), h3),
                                  bold, c.neighbourText, Qt::AlignCenter));
        return look;
    }

    const bool nonWorking = input.day.isNonWorkingDay();
    p.fill = nonWorking ? c.holidayFill : c.plainFill;
    p.rightEdge = c.line;
    // The holiday band wins over today's band. The text colours further down are chosen the other
    // way round, so a holiday that is today has a holiday band with blue text.
    if (nonWorking) {
        p.band = c.holidayBand;
        p.bandHeight = 3;
    } else if (input.today) {
        p.band = c.todayBlue;
        p.bandHeight = 2;
    }
    // Copied after fill, edge and band are set, so only the differences are written. The band is
    // always set, which gives a selected ordinary day a band it otherwise lacks.
    GridCellPainter selected = p;
    selected.fill = c.selectedDayFill;
    selected.band = c.todayBlue;
    selected.bandHeight = 3;
    look.alternate = selected;

    const QFont weekdayFont = cell_parts::font(compact ? 10 : 11, input.today ? QFont::DemiBold : QFont::Medium);
    const QFont dayFont = cell_parts::font(dense ? 12 : compact ? 13 : 14, QFont::DemiBold);
    const qreal h1 = cell_parts::lineHeight(weekdayFont);
    const qreal h2 = cell_parts::lineHeight(dayFont);
    // Three pixels are kept free at the bottom, so the two lines sit 1.5 px above the middle of
    // the inner area.
    const QRectF inner = p.innerRect(QRectF(QPointF(0, 0), size)).adjusted(0, 0, 0, -3);
    const qreal top = inner.top() + (inner.height() - h1 - h2) / 2;
    const QColor weekdayColor = input.today ? c.todayBlue : nonWorking ? c.holidayRed : c.headerText;
    look.texts.push_back(cell_parts::text(weekdayShortName(int(input.day.weekday)), QRectF(inner.left(), top, inner.width(), h1),
                              weekdayFont, weekdayColor, Qt::AlignCenter));
    CellText day = cell_parts::text(QString::number(date.day()), QRectF(inner.left(), top + h1, inner.width(), h2), dayFont,
                        input.today ? c.todayBlue : c.dayNumber, Qt::AlignCenter);
    // Only the number changes colour when the day is selected; the weekday above it keeps its own.
    day.alternateColor = c.todayBlue;
    look.texts.push_back(day);
    return look;
}

CellLook RosterCellStyle::groupHeading(bool bottomEdge, const QSizeF &) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    look.background.fill = c.bandFill;
    if (bottomEdge)
        look.background.bottomEdge = c.line;
    return look;
}

CellText RosterCellStyle::groupHeadingLabel(const QString &label, int rowExtent, qreal width) const
{
    // The width is held at zero or more: a width of 10 less two paddings of 8 would be -6. The
    // height leaves out the last pixel, where the heading's bottom line runs. The key contains the
    // label, so headings with equal text get equal keys.
    return cell_parts::text(label, QRectF(cell_parts::kTextPadding, 0, qMax<qreal>(0, width - 2 * cell_parts::kTextPadding), rowExtent - 1),
                cell_parts::font(m_metrics.dense ? 10 : 11, QFont::Bold), cell_parts::styleColors().headingText, Qt::AlignLeft | Qt::AlignVCenter,
                u"group-heading-"_s + label);
}

CellLook RosterCellStyle::employeeName(const EmployeeNameInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    const PlanEmployeeDto &e = *input.employee;
    const bool compact = m_metrics.compact;
    CellLook look;
    look.tappable = input.tappable;
    look.background.fill = input.ownRow ? c.ownRowFill : c.plainFill;
    look.background.rightEdge = c.frame;
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    const QRectF inner = look.background.innerRect(QRectF(QPointF(0, 0), size));

    const QString name = compact ? shortNameOf(e.displayName) : e.displayName;
    const QString subtitle = employeeQualificationLine(e, !compact, input.ownRow);
    const QFont nameFont = cell_parts::font(compact ? 12 : 13, QFont::DemiBold);
    const QFont subtitleFont = cell_parts::font(compact ? 10 : 11);
    const qreal dot = compact ? 7 : 8;
    qreal left = inner.left() + (compact ? 6 : cell_parts::kTextPadding);
    qreal right = inner.right() - (compact ? 4 : cell_parts::kTextPadding);

    // Compact rows have no room for the position. The number gets a fixed 18 px, so the names of
    // numbered rows line up whatever the digits.
    if (!compact && input.writingPosition) {
        look.texts.push_back(cell_parts::text(QString::number(*input.writingPosition), QRectF(left, inner.top(), 18, inner.height()),
                                  cell_parts::font(11), c.positionText));
        left += 18;
    }
    if (e.color) {
        // In a compact cell with a subtitle the dot is raised by 6 px to sit beside the name
        // instead of between the two lines: with the middle at 20 and a 7 px dot its top is 20 -
        // 3.5 - 6 = 10.5.
        look.marks.push_back(cell_parts::mark(CellMarkKind::ColourDot,
                                  QRectF(left, inner.center().y() - dot / 2 - (compact && !subtitle.isEmpty() ? 6 : 0),
                                         dot, dot),
                                  parseHexColor(e.color), u"employee-color-"_s + QString::number(e.userId)));
        left += dot + 6;
    }
    if (!compact && input.tag != RowTag::None) {
        const RowTagLabel tag{input.tag};
        const QSizeF tagSize = tag.measure();
        // The tag is placed against the right end, and the text then stops 6 px before it.
        const QRectF rect(right - tagSize.width(), inner.center().y() - tagSize.height() / 2, tagSize.width(),
                          tagSize.height());
        look.marks.push_back(cell_parts::mark(CellMarkKind::RowTag, rect, tag));
        right = rect.left() - 6;
    }
    const qreal h1 = cell_parts::lineHeight(nameFont);
    // An empty subtitle takes no height, which leaves the name centred on its own.
    const qreal h2 = subtitle.isEmpty() ? 0 : cell_parts::lineHeight(subtitleFont);
    const qreal top = inner.top() + (inner.height() - h1 - h2) / 2;
    // A wide tag in a narrow cell can bring right below left, and the width then becomes 0 instead
    // of negative.
    look.texts.push_back(cell_parts::text(name, QRectF(left, top, qMax<qreal>(0, right - left), h1), nameFont, c.nameText));
    if (!subtitle.isEmpty()) {
        // The compact subtitle starts under the dot, as wide as the cell allows.
        const qreal subLeft = compact ? inner.left() + 6 : left;
        look.texts.push_back(cell_parts::text(subtitle, QRectF(subLeft, top + h1, qMax<qreal>(0, right - subLeft), h2),
                                  subtitleFont, c.subtitleText));
    }
    return look;
}

CellLook RosterCellStyle::difference(const DifferenceInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    look.tappable = input.tappable;
    const QColor rowFill = input.ownRow ? c.ownRowFill : c.plainFill;
    // Plain and pending tones keep the row's fill, so the own row stays recognisable. Warning and
    // violation replace it and also make the number bold.
    QColor fill = rowFill;
    QColor ink = c.toneText;
    int weight = QFont::Normal;
    switch (input.tone) {
    case DifferenceTone::Plain: break;
    case DifferenceTone::Pending: ink = c.pendingText; break;
    case DifferenceTone::Warning:
        fill = c.warningToneFill;
        ink = c.warningToneText;
        weight = QFont::Bold;
        break;
    case DifferenceTone::Violation:
        fill = c.violationToneFill;
        ink = c.violationToneText;
        weight = QFont::Bold;
        break;
    }
    look.background.fill = fill;
    look.background.rightEdge = c.frame;
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    // Without a summary the cell keeps its fill and edges but shows no number.
    if (input.summary) {
        const QRectF inner = look.background.innerRect(QRectF(QPointF(0, 0), size));
        look.texts.push_back(cell_parts::text(formatDifference(input.summary->differenceMinutes),
                                  inner.adjusted(4, 0, -cell_parts::kTextPadding, 0), cell_parts::font(12, weight), ink,
                                  Qt::AlignRight | Qt::AlignVCenter));
    }
    return look;
}

// Works on a copy, so the look kept for the cell stays as it is and can be painted again once the
// selection moves on. Only the ring and its inset are changed; fill, edges and bands come from the
// given background.
GridCellPainter RosterCellStyle::selected(const GridCellPainter &background) const
{
    GridCellPainter p = background;
    p.ring = cell_parts::styleColors().selection;
    p.ringInset = m_metrics.dense ? 3 : 4;
    return p;
}
