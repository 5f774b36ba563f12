/*
 * Works out the look of one person's cell for one day, as a background and a list of placed marks,
 * without painting anything itself. RosterCellStyle::member first settles the rules for time off
 * and sickness, then builds the background, and then adds the content, badges and corner marks.
 * The rules come first because they decide both the ring and which marks may appear. Added marks
 * go into the list together with a bit in the look's layers, so the two must be kept in step.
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

// -- Member cells -------------------------------------------------------------

HighlightMarks HighlightMarks::of(const HighlightRuleDto &rule)
{
    // Ring and hatch are independent, and a style of None leaves its colour unset. Callers test
    // the colour to learn whether there is something to draw.
    HighlightMarks marks;
    if (rule.ringStyle != LineStyle::None) {
        marks.ring = parseHexColor(rule.ringColor);
        marks.dashedRing = rule.ringStyle == LineStyle::Dashed;
    }
    if (rule.hatchStyle != LineStyle::None) {
        marks.stripes = cell_parts::withOpacity(parseHexColor(rule.hatchColor), 0.6);
        marks.dashedStripes = rule.hatchStyle == LineStyle::Dashed;
    }
    return marks;
}

namespace roster_member_cell {

using cell_parts::kNeighbourOpacity;

// What the highlight rules, the time off and a sickness make of a member's cell.
struct MemberRules {
    std::optional<HighlightRuleDto> highlight;  // the ring and hatch
    std::optional<HighlightRuleDto> sick;       // the sickness rule, with a sickness
    bool badge = false;                         // the time-off badge shows
    bool sickFree = false;                      // a sick free day: the "K" chip
};

// The fill: the finding's severity first, then the weekend and the own row;
// a neighbour month's day lays it over its own grey.
QColor memberFill(const MemberCellInput &in, const DesignTokens &tokens)
{
    const RosterColors &c = cell_parts::styleColors();
    const std::optional<QColor> severityFill = tokens.cellFill(in.worstSeverity);
    // The weekend and own-row colours do not reach a neighbour day: without a finding it is plain
    // neighbour grey.
    if (in.edge)
        return severityFill ? cell_parts::blended(*severityFill, c.neighbourFill, kNeighbourOpacity) : c.neighbourFill;
    return severityFill ? *severityFill : in.nonWorkingDay ? c.weekendFill : in.ownRow ? c.ownRowFill : c.plainFill;
}

// The duty's own category, else its type's.
std::optional<ShiftCategory> cellCategory(const MemberCellInput &in)
{
    if (in.assignment) {
        if (const std::optional<ShiftCategory> own = in.assignment->effectiveCategory())
            return own;
    }
    // Also reached by a duty that has no category of its own. With neither a duty category nor a
    // type the result is empty, which the sickness tests below have to allow for.
    if (in.shiftType)
        return in.shiftType->category;
    return std::nullopt;
}

// A requested time off's rule and badge; a sickness on a duty or a free day overrides the rule.
MemberRules memberRules(const MemberCellInput &in, const HighlightRules &rules)
{
    const AssignmentDto *a = in.assignment;
    // A cell without a duty asks for its rule with an empty type id.
    const std::optional<qint64> typeId = a ? a->shiftTypeId : std::nullopt;
    MemberRules out;
    if (in.timeOff && in.timeOff->status == TimeOffStatus::Requested)
        out.highlight = rules.resolve(
            in.timeOff->isVacation() ? HighlightKind::VacationRequested : HighlightKind::TimeOffRequested, typeId);
    if (in.timeOff) {
        // A rule found for the request decides whether its badge shows; without one it does.
        // Decided time off has no rule here: an early end keeps its badge beside a duty, other
        // kinds show theirs only in a cell without one.
        if (in.timeOff->status == TimeOffStatus::Requested)
            out.badge = out.highlight ? out.highlight->badge : true;
        else
            out.badge = in.timeOff->kind == TimeOffKind::EarlyEnd || !a;
    }
    const std::optional<ShiftCategory> category = cellCategory(in);
    // A free duty is left out on purpose of this test, as is a duty whose category is unknown;
    // neither lets the sickness replace the highlight by this route.
    const bool sickDuty = in.sick && a && category &&
                          (*category == ShiftCategory::Day || *category == ShiftCategory::Night ||
                           *category == ShiftCategory::Training);
    // Needs the badge settled above. A cell without a duty counts as a sick free day even with a
    // badge, so it shows both the chip and the badge. A free duty counts only without a badge;
    // with one it keeps its own chip.
    out.sickFree = in.sick && (!a || (category && *category == ShiftCategory::Free && !out.badge));
    // Resolved for a sickness on whatever duty, since the corner badge in member() takes its
    // colour and visibility from this rule even where the highlight stays as it was.
    if (in.sick)
        out.sick = rules.resolve(out.sickFree ? HighlightKind::SickFree : HighlightKind::SickDuty, typeId);
    // Assigned even when no sickness rule was found: the highlight is then emptied, and a time-off
    // ring does not remain on a sick day.
    if (sickDuty || out.sickFree)
        out.highlight = out.sick;
    return out;
}

// The background: fill, edges, the hatch of a missing plan or a rule, and the
// ring of the rule unless a finding's severity rings the cell.
void memberBackground(GridCellPainter &p, const MemberCellInput &in, const MemberRules &rules, const DesignTokens &tokens)
{
    const RosterColors &c = cell_parts::styleColors();
    const HighlightMarks marks = rules.highlight ? HighlightMarks::of(*rules.highlight) : HighlightMarks{};
    std::optional<QColor> ring = marks.ring;
    bool dashedRing = marks.dashedRing;
    // A finding replaces both colour and line style, so a dashed rule ring turns solid under a
    // violation. Only Unclear gives a dashed one.
    if (const std::optional<QColor> severityRing = tokens.cellRing(in.worstSeverity)) {
        ring = severityRing;
        dashedRing = in.worstSeverity == Severity::Unclear;
    }
    // Comes after the choice of ring, so the rule's and the finding's colour are faded alike on a
    // neighbour day.
    if (ring && in.edge)
        ring = cell_parts::withOpacity(*ring, kNeighbourOpacity);
    p.fill = memberFill(in, tokens);
    cell_parts::dayEdges(p, in.edge);
    if (in.bottomEdge)
        p.bottomEdge = c.line;
    // The hatch for a missing plan wins over the rule's hatch; a cell has room for one set of
    // stripes.
    if (in.missing) {
        p.stripes = c.missingHatch;
    } else if (marks.stripes) {
        p.stripes = marks.stripes;
        p.dashedStripes = marks.dashedStripes;
    }
    p.outline = ring;
    // Without a ring the dashed flag stays off, even if a style was set.
    p.dashedOutline = ring && dashedRing;
}

// The content centred in the cell, or low in it above a time-off badge.
void placeContent(CellLook &look, CellMark content, bool badge, const QRectF &area, bool dense)
{
    // The content arrives with its rectangle at the origin, of which just the size counts. It is
    // cut to the area, so a chip wider than a narrow column does not reach into the next one.
    const QSizeF natural = content.rect.size();
    const QSizeF sz(qMin(natural.width(), area.width()), qMin(natural.height(), area.height()));
    // Low placement leaves the top to the badge. In a regular area 35 px high, a chip of 20 runs
    // from 35 - 3 - 20 = 12 to 32.
    if (badge)
        content.rect = QRectF(area.center().x() - sz.width() / 2, area.bottom() - (dense ? 2 : 3) - sz.height(),
                              sz.width(), sz.height());
    else
        content.rect = cell_parts::centredIn(area, sz);
    look.marks.push_back(content);
    look.layers |= LayerContent;
}

// The time-off badge: above the content, or alone in the middle.
void addTimeOffBadge(CellLook &look, const TimeOffMarkerDto &timeOff, bool withContent, const QRectF &area, bool dense,
                     qreal fade)
{
    const TimeOffCellBadge badge = TimeOffCellBadge::of(timeOff, dense);
    const QSizeF bs = badge.measure();
    // Beside content the badge hangs from the top edge: a regular one, 12 high, covers 2.5 to 14.5
    // of the area.
    const QRectF r = withContent ? QRectF(area.center().x() - bs.width() / 2, area.top() + (dense ? 1.5 : 2.5),
                                          bs.width(), bs.height())
                                 : cell_parts::centredIn(area, bs);
    look.marks.push_back(cell_parts::mark(CellMarkKind::TimeOffBadge, r, badge, u"cell-time-off-badge"_s, fade));
    look.layers |= LayerTimeOffBadge;
}

// The marks of the cell's state in its corners: violation, a change after
// the release, a note of information, a swap.
void addStateMarks(CellLook &look, const MemberCellInput &in, const QRectF &area, const RosterMetrics &metrics,
                   qreal fade)
{
    const bool dense = metrics.dense;
    const bool compact = metrics.compact;
    const AssignmentDto *a = in.assignment;
    const bool violation = in.worstSeverity == Severity::Violation;
    if (violation) {
        // Grows with the form of the grid: 10 dense, 11 compact, 12 regular. The dot below has to
        // step aside by more than this.
        const qreal side = dense ? 10 : compact ? 11 : 12;
        look.marks.push_back(cell_parts::mark(CellMarkKind::ViolationBadge,
                                              QRectF(area.right() - (dense ? 2 : 3) - side,
                                                     area.top() + (dense ? 1 : 2), side, side),
                                              {}, {}, fade));
        look.layers |= LayerViolationBadge;
    }
    if (a && a->changedAfterRelease) {
        const qreal d = dense ? 5 : 6;
        // Both marks sit at the top right, so the dot moves left when a violation is there.
        // Regular: the badge covers 3 to 15 px from the right edge and the dot starts at 3 + 14 =
        // 17, which leaves 2 px between them.
        const qreal fromRight = (dense ? 2 : 3) + (violation ? (dense ? 12 : 14) : 0);
        look.marks.push_back(cell_parts::mark(CellMarkKind::AfterReleaseDot,
                                              QRectF(area.right() - fromRight - d, area.top() + (dense ? 2 : 3), d, d),
                                              {}, u"cell-after-release-dot"_s, fade));
        look.layers |= LayerAfterReleaseDot;
    }
    if (in.infoMark) {
        // The bottom right corner is apart from the two marks above, so no shift is needed when
        // they show.
        look.marks.push_back(cell_parts::mark(
            CellMarkKind::InfoDot,
            QRectF(area.right() - (dense ? 3 : 4) - 6, area.bottom() - (dense ? 2 : 3) - 6, 6, 6), {}, {}, fade));
        look.layers |= LayerInfoDot;
    }
    if (in.openSwap || in.appliedSwap) {
        // With both an open and an applied swap, the open one decides look and key. The regular
        // icon of 12 gives a 16 px box, placed 1 px from the left and bottom edges.
        const SwapMark swap{in.openSwap, dense ? 9.0 : compact ? 10.0 : 12.0};
        const QSizeF ss = swap.measure();
        look.marks.push_back(cell_parts::mark(CellMarkKind::SwapMark,
                                              QRectF(area.left() + 1, area.bottom() - 1 - ss.height(), ss.width(),
                                                     ss.height()),
                                              swap, in.openSwap ? u"cell-swap-marker"_s : u"cell-swapped-marker"_s,
                                              fade));
        look.layers |= LayerSwapMark;
    }
}

} // namespace roster_member_cell

// Chooses the cell's main chip, with the first match winning: sick free day, custom time, then
// ordinary duty. The rectangle returned carries a size but no position; placeContent supplies that
// once it is known whether a badge needs room.
std::optional<CellMark> RosterCellStyle::memberContent(const MemberCellInput &in,
                                                       const std::optional<HighlightRuleDto> &sickRule, bool sickFree,
                                                       const QRectF &area) const
{
    const RosterColors &c = cell_parts::styleColors();
    const bool dense = m_metrics.dense;
    const qreal fade = in.edge ? cell_parts::kNeighbourOpacity : 1;
    const ShiftChipSize size = dense ? ShiftChipSize::Dense : m_metrics.compact ? ShiftChipSize::Small : ShiftChipSize::Regular;
    const AssignmentDto *a = in.assignment;
    // Tested before the duty, so on a sick day the "K" takes the place of a free duty's own chip.
    if (sickFree) {
        ShiftChipData chip;
        chip.code = u"K"_s;
        chip.color = sickRule ? parseHexColor(sickRule->ringColor) : c.sickRed;
        chip.size = size;
        return cell_parts::mark(CellMarkKind::ShiftChip, QRectF(QPointF(), chipSize(chip)), chip, u"sick-day-chip"_s,
                                fade);
    }
    if (a && a->custom) {
        CustomTimeChipData chip;
        chip.start = a->startTime;
        chip.end = a->endTime;
        // Only the duty's own category counts here; the shift type is not consulted as it is in
        // cellCategory.
        chip.night = a->effectiveCategory() == ShiftCategory::Night;
        chip.additional = a->additional;
        chip.layout = dense ? CustomTimeLayout::Compact : CustomTimeLayout::Stacked;
        // Keeps the chip 1 px clear of the area on each side: in an area 40 wide it gets at most
        // 38.
        const QRectF box = area.adjusted(1, 1, -1, -1);
        const QSizeF natural = customChipSize(chip);
        return cell_parts::mark(
            CellMarkKind::CustomTimeChip,
            QRectF(QPointF(), QSizeF(qMin(natural.width(), box.width()), qMin(natural.height(), box.height()))), chip,
            u"cell-custom-time"_s, fade);
    }
    if (a) {
        ShiftChipData chip;
        chip.code = a->label();
        // A duty whose shift type is not at hand still shows its label, in a neutral stand-by
        // colour and not as free.
        chip.color = in.shiftType ? parseHexColor(in.shiftType->color) : c.noteCorner;
        chip.free = in.shiftType && in.shiftType->category == ShiftCategory::Free;
        chip.additional = a->additional;
        chip.size = size;
        return cell_parts::mark(CellMarkKind::ShiftChip, QRectF(QPointF(), chipSize(chip)), chip, QString(), fade);
    }
    // No duty and no sick free day: the cell has no content, and a time-off badge may then take
    // the middle.
    return std::nullopt;
}

CellLook RosterCellStyle::member(const MemberCellInput &in, const QSizeF &size) const
{
    using namespace roster_member_cell;
    const RosterColors &c = cell_parts::styleColors();
    const DesignTokens &tokens = DesignTokens::of();
    const bool dense = m_metrics.dense;
    const qreal fade = in.edge ? kNeighbourOpacity : 1;
    const AssignmentDto *a = in.assignment;
    // A cell given no highlight rules falls back on the built-in ones, so memberRules has a set to
    // ask in either case.
    const MemberRules rules = memberRules(in, in.highlights ? *in.highlights : builtInHighlightRules());

    CellLook look;
    look.tappable = in.tappable;
    memberBackground(look.background, in, rules, tokens);

    // The layers' area: above the bottom line, inset towards a separator.
    const qreal bottomInset = in.bottomEdge ? 1 : 0;
    // The size must be final before content is chosen, because custom time chips are cut to this
    // area. With a bottom line, a cell 36 high leaves 35.
    const QRectF area = cell_parts::fadedArea(QRectF(0, 0, size.width(), size.height() - bottomInset), in.edge);

    // The layers in their order.
    const std::optional<CellMark> content = memberContent(in, rules.sick, rules.sickFree, area);
    if (content)
        placeContent(look, *content, rules.badge, area, dense);
    // The note corner gives way to a time-off badge and to a sickness, whose corner badge uses the
    // same top left place. Blank notes are treated as none.
    if (a && a->note && !a->note->isEmpty() && !rules.badge && !in.sick) {
        look.marks.push_back(
            cell_parts::mark(CellMarkKind::NoteCorner, QRectF(area.topLeft(), QSizeF(6, 6)), {}, {}, fade));
        look.layers |= LayerNoteCorner;
    }
    // Reading the time off without a test is allowed because memberRules sets the badge only when
    // there is one.
    if (rules.badge)
        addTimeOffBadge(look, *in.timeOff, content.has_value(), area, dense, fade);
    // Marks a sickness on top of a duty's chip. The sick free day is left out as its chip already
    // says it, and a rule may switch the corner off; with no rule it shows in the default red.
    if (in.sick && !rules.sickFree && content && (!rules.sick || rules.sick->badge)) {
        const qreal side = dense ? 9 : m_metrics.compact ? 10 : 11;
        const qreal off = dense ? 1 : 2;
        const QColor color = rules.sick ? parseHexColor(rules.sick->ringColor) : c.sickRed;
        look.marks.push_back(cell_parts::mark(CellMarkKind::SickCorner,
                                              QRectF(area.left() + off, area.top() + off, side, side), color,
                                              u"sick-corner-badge"_s, fade));
        look.layers |= LayerSickCorner;
    }
    // Added last and independent of the content, so a violation or a swap also shows in an empty
    // cell.
    addStateMarks(look, in, area, m_metrics, fade);
    return look;
}
