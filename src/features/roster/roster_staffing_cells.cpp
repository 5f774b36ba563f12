/*
 * Builds the looks of the roster's staffing footer: its label, a plain spacer, the days of
 * neighbouring months and the day cells themselves. Each function returns a CellLook that
 * describes background, texts and marks, and paints nothing itself. The day cell asks the staffing
 * rules which status matters most, and that one choice then drives its colours, its label and its
 * button. In each of the four, the overflowing flag adds a line along the top edge.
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

// -- Staffing footer -----------------------------------------------------------

CellLook RosterCellStyle::staffingLabel(int people, int poolPeople, bool overflowing, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    look.background.fill = c.bandFill;
    look.background.rightEdge = c.frame;
    if (overflowing)
        look.background.topEdge = c.line;
    const QRectF inner = look.background.innerRect(QRectF(QPointF(0, 0), size));
    look.texts.push_back(cell_parts::text(staffingLabelText(people, poolPeople, m_metrics.dense),
                              inner.adjusted(m_metrics.compact ? 6 : cell_parts::kTextPadding, 0, -4, 0), cell_parts::font(11),
                              c.headerText));
    return look;
}

CellLook RosterCellStyle::staffingSpacer(bool overflowing, const QSizeF &) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    look.background.fill = c.bandFill;
    look.background.rightEdge = c.frame;
    if (overflowing)
        look.background.topEdge = c.line;
    return look;
}

// Carries no staffing numbers: a neighbour day gets its fill and the edges that dayEdges sets for
// its place.
CellLook RosterCellStyle::neighbourStaffing(NeighbourEdge edge, bool overflowing, const QSizeF &) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    look.background.fill = c.neighbourFill;
    cell_parts::dayEdges(look.background, edge);
    if (overflowing)
        look.background.topEdge = c.line;
    return look;
}

CellLook RosterCellStyle::staffing(const StaffingCellInput &input, bool overflowing, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    const DesignTokens &tokens = DesignTokens::of();
    const bool dense = m_metrics.dense;
    const int dayOfMonth = input.day.date.day();
    CellLook look;
    // Set before the first return, so that the dash, the check mark and the label variants carry
    // it alike.
    look.tappable = input.tappable;

    // A day without a summary is handled like one without staffing lines and ends at the dash
    // below.
    const QList<StaffingStatusDto> statuses = input.summary ? input.summary->staffing : QList<StaffingStatusDto>();
    // Gaps keep the order of the statuses, so the cell names the first gap, not the largest one.
    const QList<StaffingStatusDto> gaps = staffingGaps(statuses);
    std::optional<StaffingStatusDto> shown;
    if (!gaps.isEmpty()) {
        shown = gaps.first();
    } else {
        // Too many people matter only when nobody is missing; the first status over its maximum
        // wins.
        for (const StaffingStatusDto &status : statuses) {
            if (isOverMaximum(status)) {
                shown = status;
                break;
            }
        }
    }
    // Without a shown status the tone stays Warning but is not used, since every use below depends
    // on shown.
    const Severity tone = gaps.isEmpty() ? Severity::Warning : Severity::Violation;

    GridCellPainter &p = look.background;
    p.fill = shown ? tokens.severityFill(tone) : c.bandFill;
    if (shown)
        p.innerBorder = tokens.severityRing(tone);
    p.rightEdge = c.line;
    if (overflowing)
        p.topEdge = c.line;
    const QRectF inner = p.innerRect(QRectF(QPointF(0, 0), size));

    // Has to come before the check mark: an empty list also leaves shown empty, and a day without
    // any requirement would then look fulfilled.
    if (statuses.isEmpty()) {
        look.texts.push_back(cell_parts::text(u"–"_s, inner, cell_parts::font(12), c.staffingEmpty, Qt::AlignCenter));
        return look;
    }
    if (!shown) {
        const qreal side = dense ? 13 : 14;
        const bool pool = input.poolDuties && !dense;
        const QFont poolFont = cell_parts::font(9, QFont::DemiBold);
        const qreal poolHeight = pool ? cell_parts::lineHeight(poolFont) : 0;
        // Icon and "Pool" line are centred as one block. With an inner height of 40, an icon of 14
        // and a line of 12, the icon starts 7 below the inner top and the text at 21.
        const qreal top = inner.top() + (inner.height() - side - poolHeight) / 2;
        look.marks.push_back(cell_parts::iconMark(Icon::Check, QRectF(inner.center().x() - side / 2, top, side, side),
                                      c.staffingMet));
        if (pool)
            look.texts.push_back(cell_parts::text(u"Pool"_s, QRectF(inner.left(), top + side, inner.width(), poolHeight), poolFont,
                                      c.poolText, Qt::AlignCenter, u"staffing-pool-"_s + QString::number(dayOfMonth)));
        return look;
    }
    const QFont labelFont = cell_parts::font(dense ? 10 : 11, QFont::Bold);
    const qreal labelHeight = cell_parts::lineHeight(labelFont);
    std::optional<GapButton> button;
    // Offered only for a gap, never for too many people. It judges gaps.first(), the same status
    // that the label shows, so both speak of one requirement.
    if (!gaps.isEmpty() && !dense && input.gapAction)
        button = GapButton{gapFullyOffered(gaps.first(), input.offers), false};
    // "Markt" may be wider than a narrow day column: it keeps a pixel to each side.
    const QSizeF buttonSize = button ? QSizeF(qMin(button->measure().width(), inner.width() - 2), button->measure().height())
                                     : QSizeF();
    // The 2 is the space between label and button and returns in the button's position. With a
    // label of 14, a button of 18 and an inner height of 50, the block is 34 high, the label
    // starts at 8 and the button at 24.
    const qreal blockHeight = labelHeight + (button ? 2 + buttonSize.height() : 0);
    const qreal top = inner.top() + (inner.height() - blockHeight) / 2;
    CellText label = cell_parts::text(staffingShortLabel(*shown), QRectF(inner.left() + 2, top, inner.width() - 4, labelHeight),
                          labelFont, tokens.severityText(tone), Qt::AlignCenter);
    label.fit = true;
    look.texts.push_back(label);
    if (button) {
        // The prefix tells whether the offers already cover the gap, so the key of a day changes
        // once enough of them match.
        const QString key = (button->fullyOffered ? u"staffing-market-"_s : u"staffing-gap-"_s) +
                            QString::number(dayOfMonth);
        look.marks.push_back(cell_parts::mark(CellMarkKind::GapButton,
                                  QRectF(inner.center().x() - buttonSize.width() / 2, top + labelHeight + 2,
                                         buttonSize.width(), buttonSize.height()),
                                  *button, key));
    }
    return look;
}
