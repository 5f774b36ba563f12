/*
 * Decides what the cells of the pool rows show, without painting any of it. Each method fills a
 * CellLook from a PoolCellInput and the cell's size: the background with its edges, then the inner
 * rectangle that background leaves, then marks and texts in coordinates that start at the cell's
 * own corner. The namespace helpers hold what the cells share, so that frame, content area and the
 * bar over the first pool row line up from column to column. Neighbour days, those with an edge
 * set, get a look that can't be tapped.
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

// -- Pool rows -----------------------------------------------------------------

namespace roster_pool_cells {

// Over the first pool row the lilac bar lies across the top of every
// column, over the content: added last.
void poolBar(CellLook &look, const QSizeF &size, bool firstPoolRow)
{
    // The bar is 2 high, and poolContent takes the same 2 off the content's top; the two numbers
    // belong together.
    if (firstPoolRow)
        look.marks.push_back(cell_parts::mark(CellMarkKind::Bar, QRectF(0, 0, size.width(), 2), cell_parts::styleColors().poolBar));
}

// The name and count columns of the pool rows: lilac with the name column's line.
void poolNameFrame(CellLook &look, bool bottomEdge)
{
    const RosterColors &c = cell_parts::styleColors();
    look.background.fill = c.poolFill;
    look.background.rightEdge = c.frame;
    if (bottomEdge)
        look.background.bottomEdge = c.line;
}

// Set the painter's edges before this call, since the painter itself works out the inner
// rectangle. The bar's 2 come off the top only: an inner area from 0 to 30 becomes 2 to 30, and
// its centre moves from 15 to 16.
QRectF poolContent(const GridCellPainter &p, const QSizeF &size, bool firstPoolRow)
{
    return p.innerRect(QRectF(QPointF(0, 0), size)).adjusted(0, firstPoolRow ? 2 : 0, 0, 0);
}

} // namespace roster_pool_cells

CellLook RosterCellStyle::poolName(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    // A person is required here, whereas poolCount shows a count of 0 without one.
    const PoolPersonRow &person = *input.person;
    CellLook look;
    roster_pool_cells::poolNameFrame(look, input.bottomEdge);
    const QRectF inner = roster_pool_cells::poolContent(look.background, size, input.firstPoolRow);
    const QString qualification = enumLabel(person.qualification) + u" · extern"_s;
    qreal left = inner.left() + (m_metrics.compact ? 6 : cell_parts::kTextPadding);
    const qreal right = inner.right() - 4;
    QFont nameFont = cell_parts::font(m_metrics.compact ? 11 : 13, QFont::DemiBold);
    QFont subFont = cell_parts::font(m_metrics.compact ? 10 : 11);
    QString name = person.displayName;
    if (m_metrics.compact) {
        name = poolShortName(person);
    } else {
        look.marks.push_back(cell_parts::iconMark(Icon::Group, QRectF(left, inner.center().y() - 8, 16, 16), c.poolText));
        left += 22;
    }
    const qreal h1 = cell_parts::lineHeight(nameFont);
    const qreal h2 = cell_parts::lineHeight(subFont);
    // Both lines are centred as one block: with an inner height of 40 and lines of 17 and 15, the
    // name starts 4 below the inner top. The subtitle follows at once, with no gap.
    const qreal top = inner.top() + (inner.height() - h1 - h2) / 2;
    look.texts.push_back(cell_parts::text(name, QRectF(left, top, qMax<qreal>(0, right - left), h1), nameFont, c.poolText));
    look.texts.push_back(cell_parts::text(qualification, QRectF(left, top + h1, qMax<qreal>(0, right - left), h2), subFont,
                              c.subtitleText));
    roster_pool_cells::poolBar(look, size, input.firstPoolRow);
    return look;
}

CellLook RosterCellStyle::poolCount(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    roster_pool_cells::poolNameFrame(look, input.bottomEdge);
    const QRectF inner = roster_pool_cells::poolContent(look.background, size, input.firstPoolRow);
    // Adding the bar before the text makes no difference: marks and texts are separate lists, and
    // the marks are painted first.
    roster_pool_cells::poolBar(look, size, input.firstPoolRow);
    look.texts.push_back(cell_parts::text(poolCountText(input.person ? input.person->dutyCount : 0), inner.adjusted(2, 0, -2, 0),
                              cell_parts::font(11), c.subtitleText, Qt::AlignCenter));
    return look;
}

CellLook RosterCellStyle::poolDuty(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    const bool neighbour = input.edge.has_value();
    CellLook look;
    // A neighbour day stays untappable whatever the input says, and its duty is left out below.
    look.tappable = input.tappable && !neighbour;
    look.background.fill = neighbour ? c.neighbourFill : c.poolFill;
    cell_parts::dayEdges(look.background, input.edge);
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    if (look.tappable) {
        // Copied once all edges are set, so that the hovered cell differs from the plain one in
        // its fill alone.
        GridCellPainter hovered = look.background;
        hovered.fill = c.poolHoverFill;
        look.alternate = hovered;
    }
    const QRectF inner = roster_pool_cells::poolContent(look.background, size, input.firstPoolRow);
    if (input.duty && !neighbour) {
        const PoolDutyChip chip = PoolDutyChip::of(*input.duty, m_metrics.dense);
        look.marks.push_back(cell_parts::mark(CellMarkKind::PoolDutyChip, cell_parts::centredIn(inner, chip.measure()), chip));
    }
    roster_pool_cells::poolBar(look, size, input.firstPoolRow);
    return look;
}

CellLook RosterCellStyle::poolAddName(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    CellLook look;
    roster_pool_cells::poolNameFrame(look, input.bottomEdge);
    const QRectF inner = roster_pool_cells::poolContent(look.background, size, input.firstPoolRow);
    qreal left = inner.left() + (m_metrics.compact ? 6 : cell_parts::kTextPadding);
    look.marks.push_back(cell_parts::iconMark(Icon::Add, QRectF(left, inner.center().y() - 8, 16, 16), c.poolText));
    left += 20;
    const qreal right = inner.right() - 4;
    if (m_metrics.compact) {
        look.texts.push_back(cell_parts::text(u"Pool"_s, QRectF(left, inner.top(), qMax<qreal>(0, right - left), inner.height()),
                                  cell_parts::font(11, QFont::DemiBold), c.poolText));
    } else {
        const QFont strong = cell_parts::font(12, QFont::DemiBold);
        const QString lead = u"Pool-Dienst "_s;
        const qreal leadWidth = textAdvance(strong, lead);
        // One more than the measured width keeps rounding from eliding the lead, since the builder
        // elides a text wider than its rectangle.
        look.texts.push_back(cell_parts::text(lead, QRectF(left, inner.top(), qMin(leadWidth + 1, qMax<qreal>(0, right - left)),
                                               inner.height()),
                                  strong, c.poolText));
        // Taken from the bare advance without that extra 1; the space ending the lead separates
        // the two texts.
        const qreal rest = left + leadWidth;
        look.texts.push_back(cell_parts::text(u"· Tag anklicken"_s,
                                  QRectF(rest, inner.top(), qMax<qreal>(0, right - rest), inner.height()), cell_parts::font(12),
                                  c.subtitleText));
    }
    roster_pool_cells::poolBar(look, size, input.firstPoolRow);
    return look;
}

CellLook RosterCellStyle::poolAdd(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = cell_parts::styleColors();
    const bool neighbour = input.edge.has_value();
    CellLook look;
    // A date is needed too: the cell of this row that has no day offers nothing to enter a duty
    // for.
    look.tappable = input.tappable && !neighbour && input.date.has_value();
    look.background.fill = neighbour ? c.neighbourFill : c.poolFill;
    if (!input.date) {
        look.background.rightEdge = c.frame;
    } else {
        cell_parts::dayEdges(look.background, input.edge);
    }
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    if (look.tappable) {
        // The alternate look has the same background as the plain one. What hovering adds is the
        // ghost mark below, and dense cells go without it.
        look.alternate = look.background;
        if (!m_metrics.dense) {
            const QRectF inner = roster_pool_cells::poolContent(look.background, size, input.firstPoolRow);
            CellMark ghost = cell_parts::mark(CellMarkKind::GhostPlus, cell_parts::centredIn(inner, GhostPlus::measure()));
            // Keeps the plus out of the plain cell and its cached picture; it is painted only with
            // the alternate look.
            ghost.alternateOnly = true;
            look.marks.push_back(ghost);
        }
    }
    roster_pool_cells::poolBar(look, size, input.firstPoolRow);
    return look;
}
