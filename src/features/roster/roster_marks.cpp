/*
 * Measures and paints the small marks of the roster: dots, labels, buttons, chips and the staffing
 * badge. A mark's size comes from its text or icon plus fixed padding, and most paint methods
 * centre that size in the box they are given, so a larger box moves the mark without stretching
 * it. Colours and fonts are read from the design tokens at the time of the call. Measuring and
 * painting have to pick the same font, or the text no longer fits its shape.
 */
#include "features/roster/roster_marks.h"

#include "core/models/plan_models.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const RosterColors &markColors()
{
    return DesignTokens::of().roster();
}

QFont markFont(qreal size, int weight)
{
    return styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::LabelSmall)), size, weight);
}

// Shared by TimeOffCellBadge::of and paint, so the stored width stays true for the text that is
// drawn.
QFont timeOffBadgeFont(bool compact)
{
    return markFont(compact ? 7.5 : 8.5, QFont::Bold);
}

// The size is not limited to the box: a mark larger than its box sticks out equally on opposite
// sides.
QRectF centred(const QRectF &box, const QSizeF &size)
{
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

constexpr qreal kTagTextSize = 10;
constexpr qreal kTagHeight = 16;
constexpr qreal kTagPillPadding = 6;
constexpr qreal kTagFramePadding = 4;

} // namespace

void ColourDot::paint(QPainter &painter, const QRectF &box, const QColor &color)
{
    // The shorter side is the diameter, which keeps the dot round in a box that is not square: 10
    // by 6 gives a 6 px circle.
    const qreal d = qMin(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centred(box, QSizeF(d, d)));
    painter.restore();
}

void AfterReleaseDot::paint(QPainter &painter, const QRectF &box)
{
    ColourDot::paint(painter, box, markColors().afterRelease);
}

QSizeF SwapMark::measure() const
{
    // Leaves 2 px around the icon on each side, so the default icon of 12 gives a 16 by 16 box.
    return QSizeF(iconSize + 4, iconSize + 4);
}

void SwapMark::paint(QPainter &painter, const QRectF &box) const
{
    const RosterColors &c = markColors();
    QColor border = c.swapBlue;
    border.setAlphaF(0.35f);
    CardDecoration{open ? c.openSwapFill : c.appliedSwapFill, border, open ? 0.8 : 0, 4}.paint(painter, box);
    paintIcon(painter, centred(box, QSizeF(iconSize, iconSize)), Icon::SwapHoriz, c.swapBlue);
}

QString TimeOffCellBadge::textOf(const TimeOffMarkerDto &marker)
{
    // The request is tested first, so a requested early end shows the question mark and no hours;
    // the hours appear once it is decided.
    if (marker.status == TimeOffStatus::Requested)
        return marker.label + u"?"_s;
    if (marker.kind != TimeOffKind::EarlyEnd)
        return marker.label;
    return marker.label + u" "_s + formatShortHours(marker.minutes);
}

TimeOffCellBadge TimeOffCellBadge::of(const TimeOffMarkerDto &marker, bool compact)
{
    // The size starts empty because the width depends on the text, which has to be in the badge
    // first.
    TimeOffCellBadge badge{textOf(marker), marker.status == TimeOffStatus::Requested, compact, {}};
    // Rounded up so the text is not cut. An advance of 17.3 becomes 18 + 6 = 24 by 12 in the
    // regular form, and 18 + 4 = 22 by 10 for the same advance in the compact one.
    badge.size =
        QSizeF(std::ceil(textAdvance(timeOffBadgeFont(compact), badge.text)) + (compact ? 4 : 6), compact ? 10 : 12);
    return badge;
}

void TimeOffCellBadge::paint(QPainter &painter, const QRectF &box) const
{
    const RosterColors &c = markColors();
    // Relies on the size stored by of(); a badge put together by hand has no usable size until one
    // is set.
    const QRectF shape = centred(box, size);
    // A request waits in a white label with a thin border; a decision fills it.
    CardDecoration{requested ? c.timeOffRequestFill : c.timeOffInk, c.timeOffInk, requested ? 0.8 : 0, 3}.paint(
        painter, shape);
    drawCentredLine(painter, shape, text, timeOffBadgeFont(compact),
                    requested ? c.timeOffRequestText : c.timeOffDecidedText);
}

void GhostPlus::paint(QPainter &painter, const QRectF &box)
{
    const RosterColors &c = markColors();
    const QRectF frame = centred(box, measure());
    DashedRRectPainter::make(c.poolGhostStroke, 4, 1.5, 3, 2, c.poolChipFill).paint(painter, frame);
    paintIcon(painter, centred(frame, QSizeF(14, 14)), Icon::Add, c.poolGhostStroke);
}

QSizeF GapButton::measure() const
{
    // The label form is as wide as its word plus 3 px on both sides; the round form has a fixed
    // size, so a change of fullyOffered also changes the space needed.
    if (fullyOffered)
        return QSizeF(qCeil(textAdvance(markFont(10, QFont::Bold), u"Markt"_s)) + 6, 16);
    return QSizeF(18, 18);
}

void GapButton::paint(QPainter &painter, const QRectF &box) const
{
    const RosterColors &c = markColors();
    const QRectF shape = centred(box, measure());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fullyOffered ? c.marketBlue : c.gapRed);
    if (fullyOffered)
        painter.drawRoundedRect(shape, 3, 3);
    else
        painter.drawEllipse(shape);
    if (focused) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(c.focusFrame, 1.5));
        // Half of the 1.5 px pen lies outside its path, so moving the path in by 0.75 keeps the
        // frame within the shape. The corner radius shrinks alike, from 3 to 2.25.
        const QRectF ring = shape.adjusted(0.75, 0.75, -0.75, -0.75);
        if (fullyOffered)
            painter.drawRoundedRect(ring, 2.25, 2.25);
        else
            painter.drawEllipse(ring);
    }
    painter.restore();
    if (fullyOffered)
        drawCentredLine(painter, shape, u"Markt"_s, markFont(10, QFont::Bold), c.gapButtonText);
    else
        paintIcon(painter, centred(shape, QSizeF(14, 14)), Icon::Add, c.gapButtonText);
}

QString RowTagLabel::textOf(RowTag tag)
{
    switch (tag) {
    case RowTag::None: return {};
    case RowTag::Done: return u"fertig"_s;
    case RowTag::Writing: return u"schreibt"_s;
    case RowTag::Unclear: return u"Ø ?"_s;
    case RowTag::Skipped: return u"übersprungen"_s;
    }
    // Reached only by a value that none of the cases names; it reads as no tag.
    return {};
}

QSizeF RowTagLabel::measure() const
{
    if (tag == RowTag::None)
        return QSizeF(0, 0);
    const qreal advance = qCeil(textAdvance(markFont(kTagTextSize, QFont::DemiBold), textOf(tag)));
    // The pill needs room for its round ends and the dashed frame for its line, while the plain
    // words get no padding. An advance of 40 measures 52 wide for Writing, 48 for Unclear and 40
    // for Done.
    const qreal padding = tag == RowTag::Writing ? kTagPillPadding : tag == RowTag::Unclear ? kTagFramePadding : 0;
    return QSizeF(advance + 2 * padding, kTagHeight);
}

void RowTagLabel::paint(QPainter &painter, const QRectF &box) const
{
    if (tag == RowTag::None)
        return;
    const RosterColors &c = markColors();
    const QRectF shape = centred(box, measure());
    const QFont font = markFont(kTagTextSize, QFont::DemiBold);
    QColor text = c.tagDone;
    switch (tag) {
    case RowTag::None: return;
    case RowTag::Done: text = c.tagDone; break;
    case RowTag::Writing: {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.tagWritingFill);
        // Half the height as radius makes the ends full half circles: 8 px at the tag height of
        // 16.
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.restore();
        text = c.tagWritingText;
        break;
    }
    case RowTag::Unclear:
        DashedRRectPainter::make(c.tagUnclearFrame, 4, 1, 3, 2).paint(painter, shape);
        text = c.tagUnclearText;
        break;
    case RowTag::Skipped: text = c.tagSkipped; break;
    }
    drawCentredLine(painter, shape, textOf(tag), font, text);
}

// The pool chip and the staffing badge are declared with their values in
// roster_texts.h; their looks live here with the other marks.

QSizeF PoolDutyChip::measure() const
{
    // The same font choice stands in paint below; change both together, or the chip is measured
    // for a different text size.
    const QFont font = markFont(ownTime ? (dense ? 8 : 9) : (dense ? 10 : 11), QFont::DemiBold);
    const qreal width = qCeil(textAdvance(font, text)) + 8;
    // Short codes still get a chip of even width: a regular advance of 12 gives 20 and is raised
    // to 28, while 30 gives 38 and stays.
    return QSizeF(qMax<qreal>(dense ? 22 : 28, width), dense ? 16 : 22);
}

void PoolDutyChip::paint(QPainter &painter, const QRectF &box) const
{
    const RosterColors &c = markColors();
    const QRectF shape = centred(box, measure());
    DashedRRectPainter::make(c.poolChipStroke, 4, 1.5, 3, 2, c.poolChipFill).paint(painter, shape);
    const QFont font = markFont(ownTime ? (dense ? 8 : 9) : (dense ? 10 : 11), QFont::DemiBold);
    drawCentredLine(painter, shape, text, font, c.poolText);
}

QString StaffingBadge::text() const
{
    // Zero days has its own sentence, and one day takes the singular: "1 Tag unterbesetzt", but "3
    // Tage unterbesetzt".
    if (understaffedDays == 0)
        return u"Besetzung überall erfüllt"_s;
    return QString::number(understaffedDays) + (understaffedDays == 1 ? u" Tag"_s : u" Tage"_s) +
           u" unterbesetzt"_s;
}

QSizeF StaffingBadge::measure() const
{
    return QSizeF(qCeil(textAdvance(markFont(13, QFont::DemiBold), text())) + 24, 30);
}

void StaffingBadge::paint(QPainter &painter, const QRectF &box) const
{
    const RosterColors &c = markColors();
    const bool met = understaffedDays == 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(met ? c.badgeMetBorder : c.badgeGapBorder, 1));
    painter.setBrush(met ? c.badgeMetFill : c.badgeGapFill);
    // Fills the whole box rather than the measured size. The half pixel inset puts the 1 px border
    // on whole pixels inside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
    drawCentredLine(painter, box, text(), markFont(13, QFont::DemiBold), met ? c.badgeMetText : c.badgeGapText);
}
