/*
 * Words and paints one finished swap as a three-line list row, and draws the round result icon.
 * swapDecider() settles who ended the swap and when; deciderText() turns that into words, which go
 * both into the painted third line and into accessibleText(). Painting works on a painter borrowed
 * from the caller, so each paint function saves its state and restores it at the end.
 * SwapResultIcon also works as a widget of its own, through the same static paint().
 */
#include "features/admin/swaps/swap_done_view.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/icons.h"
#include "features/swaps/swap_display_rules.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

// A recorded decider wins over the status. Without one, a declined swap names the colleague and a
// cancelled one the requester, the latter without a time. All other swaps give nullopt.
std::optional<SwapDecider> swapDecider(const SwapRequestDto &swap)
{
    if (swap.decidedBy)
        return SwapDecider{swap.decidedBy->displayName, swap.decidedAt};
    if (swap.status == SwapStatus::Declined)
        return SwapDecider{swap.target.displayName, swap.respondedAt};
    if (swap.status == SwapStatus::Cancelled)
        return SwapDecider{swap.requester.displayName, std::nullopt};
    return std::nullopt;
}

QString swapResultLabel(const SwapRequestDto &swap)
{
    // The name is part of the label here, which is why deciderText() leaves it out for declined
    // swaps.
    if (swap.status == SwapStatus::Declined)
        return u"Von "_s + shortNameOf(swap.target.displayName) + u" abgelehnt"_s;
    return enumLabel(swap.status);
}

// --- SwapResultIcon

SwapResultIcon::SwapResultIcon(SwapStatus status, int size, QWidget *parent)
    : QWidget(parent), m_status(status), m_size(size)
{
    setFixedSize(size, size);
}

SwapResultIcon::Look SwapResultIcon::lookOf(SwapStatus status)
{
    const SwapColors &c = swapColors();
    // The colour groups match the choice of mark in paint(): applied, refused (Rejected or
    // Declined) and everything else. A new status has to be sorted in both places.
    if (status == SwapStatus::Applied)
        return {c.resultAppliedFill, c.resultAppliedIcon};
    if (status == SwapStatus::Rejected || status == SwapStatus::Declined)
        return {c.resultRefusedFill, c.resultRefusedIcon};
    return {c.resultOtherFill, c.resultOtherIcon};
}

void SwapResultIcon::paint(QPainter &painter, const QRectF &box, SwapStatus status)
{
    const Look look = lookOf(status);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawEllipse(box);
    // The mark takes 60 % of the circle and is centred in it: in a 28 px box it is 16.8 px wide
    // and starts 5.6 px from the edge.
    const qreal side = box.width() * 0.6;
    const QRectF mark(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const Icon icon = status == SwapStatus::Applied ? Icon::Check
        : (status == SwapStatus::Rejected || status == SwapStatus::Declined) ? Icon::Close
                                                                            : Icon::Remove;
    paintIcon(painter, mark, icon, look.ink);
    painter.restore();
}

void SwapResultIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_status);
}

// --- SwapDoneRow

namespace {

QString doneGivesLine(const SwapRequestDto &swap)
{
    return shortNameOf(swap.requester.displayName) + u" gibt "_s + swapGivesSummary(requesterGives(swap.items))
        + u" · "_s + shortNameOf(swap.target.displayName) + u" gibt "_s + swapGivesSummary(targetGives(swap.items));
}

QFont doneRowFont(TextRole role, bool bold = false)
{
    QFont font = DesignTokens::of().textStyle(role).font();
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

SwapDoneRow::SwapDoneRow(const SwapRequestDto &swap, bool chosen, bool chevron)
    : m_swap(swap), m_chosen(chosen), m_chevron(chevron)
{
}

QString SwapDoneRow::when(const SwapRequestDto &swap, const QDateTime &time)
{
    // Both days are compared in local time, so a time just after midnight counts as the next day
    // for the reader. A swap created on 1 March and decided the same day shows only the clock;
    // decided on 2 March, it shows day and month as well.
    const QDate day = time.toLocalTime().date();
    if (day == swap.createdAt.toLocalTime().date())
        return formatClock(time);
    return formatDayMonth(day) + u" "_s + formatClock(time);
}

QString SwapDoneRow::deciderText(const SwapRequestDto &swap)
{
    const std::optional<SwapDecider> decider = swapDecider(swap);
    if (swap.status == SwapStatus::Declined)
        return decider && decider->at ? when(swap, *decider->at) : QString();
    if (decider && decider->at)
        return shortNameOf(decider->name) + u" · "_s + when(swap, *decider->at);
    if (decider)
        return shortNameOf(decider->name);
    // Reached only when swapDecider() found nobody, so an applied swap without a decider is
    // labelled as done without approval.
    if (swap.status == SwapStatus::Applied)
        return u"ohne Freigabe"_s;
    return {};
}

QString SwapDoneRow::unevenBadge(const SwapRequestDto &swap)
{
    const SwapGives mine = requesterGives(swap.items);
    const SwapGives theirs = targetGives(swap.items);
    const qint64 r = swapGiveMinutes(mine);
    const qint64 t = swapGiveMinutes(theirs);
    // Even means the same number of entries and the same minutes. Two entries of 240 minutes
    // against one of 480 still get the badge, although both sides add up to 480.
    if (mine.size() == theirs.size() && r == t)
        return {};
    return u"ungleich "_s + formatMinutes(r) + u" ↔ "_s + formatMinutes(t, {.withUnit = true});
}

QString SwapDoneRow::accessibleText(const SwapRequestDto &swap)
{
    QStringList parts{swapPairTitle(swap), formatClock(swap.createdAt), doneGivesLine(swap), swapResultLabel(swap),
                      deciderText(swap), unevenBadge(swap)};
    // Drops the empty parts, such as a missing badge, so that the joined text has no doubled
    // commas.
    parts.removeAll(QString());
    return parts.join(u", "_s);
}

void SwapDoneRow::paint(QPainter &painter, const QRect &rect, bool hovered) const
{
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &colors = swapColors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The chosen fill takes precedence; hovering changes only rows that are not chosen.
    QColor fill = m_chosen ? colors.doneChosenFill : QColor(Qt::white);
    if (hovered && !m_chosen)
        fill = colors.doneFilterFill;
    painter.fillRect(rect, fill);
    if (m_chosen)
        painter.fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), colors.doneChosenBar);
    painter.setPen(tokens.divider());
    // bottom() is the last pixel line inside the rectangle, so the divider stays within its own
    // row.
    painter.drawLine(rect.left() + 16, rect.bottom(), rect.right() - 16, rect.bottom());

    SwapResultIcon::paint(painter, QRectF(rect.left() + 16, rect.top() + 12, 28, 28), m_swap.status);
    // Margin, icon and gap: the text starts 56 px from the row's left edge.
    const int left = rect.left() + 16 + 28 + 12;
    // The right limit for all three text lines. The chevron takes 20 px plus a gap of 8, hence the
    // 28 below.
    int right = rect.right() - 16;
    if (m_chevron) {
        paintIcon(painter, QRectF(right - 20, rect.center().y() - 10, 20, 20), Icon::ChevronRight, tokens.textSecondary());
        right -= 28;
    }

    // Line 1: the pair in bold, the time of day at the right.
    const QFont titleFont = doneRowFont(TextRole::BodyMedium, true);
    const QFont smallFont = doneRowFont(TextRole::BodySmall);
    const QString clock = formatClock(m_swap.createdAt);
    const QFontMetrics smallMetrics(smallFont);
    const int clockWidth = smallMetrics.horizontalAdvance(clock);
    painter.setFont(smallFont);
    painter.setPen(tokens.textSecondary());
    painter.drawText(QRect(right - clockWidth, rect.top() + 10, clockWidth, 20), Qt::AlignRight | Qt::AlignVCenter, clock);
    painter.setFont(titleFont);
    painter.setPen(tokens.textPrimary());
    const QFontMetrics titleMetrics(titleFont);
    // The clock keeps its full width and the title gives way, with 8 px between them. The lower
    // bound of 0 keeps a very narrow row from producing a negative width.
    const int titleWidth = std::max(0, right - clockWidth - 8 - left);
    painter.drawText(QRect(left, rect.top() + 10, titleWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(swapPairTitle(m_swap), Qt::ElideRight, titleWidth));

    // Line 2: who gives what.
    painter.setFont(smallFont);
    painter.setPen(tokens.textSecondary());
    const int width = std::max(0, right - left);
    painter.drawText(QRect(left, rect.top() + 30, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     smallMetrics.elidedText(doneGivesLine(m_swap), Qt::ElideRight, width));

    // Line 3: the result, the decider, the uneven badge. Widths come from the
    // painter's own metrics, so nothing is cut that fits.
    int x = left;
    const QRect line(left, rect.top() + 50, width, 18);
    const QString result = swapResultLabel(m_swap);
    QFont resultFont = smallFont;
    resultFont.setWeight(QFont::DemiBold);
    painter.setFont(resultFont);
    painter.setPen(swapStatusColors(tokens, m_swap.status).text);
    // The 2 px are slack against rounding, so that text which fits is not elided. The painter's
    // font must be set before its metrics are read.
    const int resultWidth = std::min(width, painter.fontMetrics().horizontalAdvance(result) + 2);
    painter.drawText(QRect(x, line.top(), resultWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(result, Qt::ElideRight, resultWidth));
    x += resultWidth + 6;
    const QString decider = deciderText(m_swap);
    painter.setFont(smallFont);
    // x moves on after each part, so the decider and then the badge get only what is left of the
    // line and are dropped once nothing remains.
    if (!decider.isEmpty() && x < line.right()) {
        painter.setPen(tokens.textSecondary());
        const QString text = u"· "_s + decider;
        const int w = std::min(line.right() - x, painter.fontMetrics().horizontalAdvance(text) + 2);
        painter.drawText(QRect(x, line.top(), w, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, w));
        x += w + 8;
    }
    const QString badge = unevenBadge(m_swap);
    if (!badge.isEmpty() && x < line.right()) {
        painter.setFont(doneRowFont(TextRole::LabelSmall));
        const QFontMetrics badgeMetrics = painter.fontMetrics();
        // Of the 14 px, 12 are the padding of 6 on each side and 2 are slack. The text is elided
        // to w - 12, which is the width inside the padding.
        const int w = std::min(line.right() - x, badgeMetrics.horizontalAdvance(badge) + 14);
        const QRectF pill(x, line.top(), w, line.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.unevenFill);
        painter.drawRoundedRect(pill, 9, 9);
        painter.setPen(colors.unevenText);
        painter.drawText(pill.adjusted(6, 0, -6, 0), Qt::AlignCenter, badgeMetrics.elidedText(badge, Qt::ElideRight, w - 12));
    }
    painter.restore();
}
