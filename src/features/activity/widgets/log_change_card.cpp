/*
 * Measures and paints one card of the change list. LogChangeCardData does the work without a
 * widget: layout() places the parts for a width, and paint() draws them from that result.
 * LogChangeCard wraps it as a button, keeps the layout of its current width and renews it on
 * resize. Height queries compute a layout of their own and leave the stored one alone.
 */
#include "features/activity/widgets/log_change_card.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kCardPadding = 12;
constexpr qreal kColumnGap = 12;
constexpr qreal kLineFontSize = 13;

// Measuring and painting both take their fonts from the helpers below, so a changed size keeps the
// boxes and the text in step.
QFont cardFont(qreal size, int weight)
{
    return logFont(size, weight);
}

QFont personFont()
{
    return cardFont(12, QFont::Normal);
}

QFont titleFont()
{
    return cardFont(14, QFont::Bold);
}

QFont stationFont()
{
    return cardFont(12, QFont::Normal);
}

// Rounded up so that a fractional font height cannot cut off the line.
qreal lineHeightOf(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace

QString LogChangeCardData::accessibleLabel() const
{
    QStringList parts;
    if (options.showPerson)
        parts << change.user.displayName;
    parts << logDay(change.date) << logCardTitle(change);
    // Some kinds have no pill, and the label then ends with the title.
    if (const auto pill = logPill(change))
        parts << pill->text;
    return parts.join(QStringLiteral(", "));
}

// Places the parts relative to the card's own top left corner. The tile takes the left and the
// pill the right; the column between holds the texts, stacked by y. Optional parts stay unset and
// take no height.
LogChangeCardData::Layout LogChangeCardData::layout(qreal width) const
{
    Layout out;
    const LogDateTileData tile{change.date};
    out.tile = QRectF(QPointF(kCardPadding, kCardPadding), tile.measure());
    qreal right = width - kCardPadding;
    // The pill comes first because its width decides what the text column gets. At width 360 a
    // pill 60 wide starts at 288, and the column must end at 280.
    if (const auto pill = logPill(change)) {
        const QSizeF size = logPillData(pill->text, pill->tone).measure();
        out.pill = QRectF(right - size.width(), kCardPadding, size.width(), size.height());
        right = out.pill->left() - 8;
    }
    const qreal left = out.tile.right() + kColumnGap;
    // Keeps at least 40 for the texts, even if tile and pill leave less.
    const qreal middle = std::max<qreal>(40, right - left);
    qreal y = kCardPadding;
    if (options.showPerson) {
        out.person = QRectF(left, y, middle, lineHeightOf(personFont()));
        y = out.person->bottom() + 2;
    }
    const LogKindBadgeData badge{change.kind};
    // The row is as high as the taller of badge and title, with the badge centred in it: a badge
    // of 20 in a row of 24 sits 2 lower.
    const qreal titleHeight = std::max(badge.diameter, lineHeightOf(titleFont()));
    out.badge = QRectF(left, y + (titleHeight - badge.diameter) / 2, badge.diameter, badge.diameter);
    // Ends at the column's right edge; the lower bound of 0 prevents a negative width.
    out.title = QRectF(out.badge.right() + 8, y, std::max<qreal>(0, left + middle - out.badge.right() - 8), titleHeight);
    y += titleHeight + 4;
    out.lineLayout = LogLineLayout::of(logChangeLineItems(change), kLineFontSize, middle);
    out.line = QPointF(left, y);
    y += out.lineLayout.size.height();
    if (showsAfterRelease()) {
        y += 6;
        out.afterRelease = QRectF(QPointF(left, y), logAfterReleaseTagData().measure());
        y = out.afterRelease->bottom();
    }
    if (showsStation()) {
        y += 4;
        out.station = QRectF(left, y, middle, lineHeightOf(stationFont()));
        y = out.station->bottom();
    }
    // A short text column must not cut off the tile, so the lower of the two bottoms counts.
    // Rounding up means heightForWidth() loses nothing when it casts to int.
    out.height = std::ceil(std::max(y, out.tile.bottom()) + kCardPadding);
    return out;
}

// The layout must come from layout() on the same data: the station and the pill are dereferenced
// merely because their boxes are set.
void LogChangeCardData::paint(QPainter &painter, const QRectF &rect, const Layout &layout) const
{
    const DesignTokens &tokens = DesignTokens::of();
    tokens.cardDecoration().paint(painter, rect);
    painter.save();
    // The background uses the caller's coordinates, everything after this the card's own. The
    // restore at the end undoes the shift for the next row.
    painter.translate(rect.topLeft());
    LogDateTileData{change.date}.paint(painter, layout.tile);
    if (layout.person)
        paintElidedLine(painter, *layout.person, change.user.displayName, personFont(), tokens.textSecondary());
    LogKindBadgeData{change.kind}.paint(painter, layout.badge);
    paintElidedLine(painter, layout.title, logCardTitle(change), titleFont(), tokens.textPrimary());
    layout.lineLayout.paint(painter, layout.line);
    if (layout.afterRelease)
        logAfterReleaseTagData().paint(painter, *layout.afterRelease);
    if (layout.station)
        paintElidedLine(painter, *layout.station, change.station->name, stationFont(), tokens.textDisabled());
    if (layout.pill) {
        const auto pill = logPill(change);
        logPillData(pill->text, pill->tone).paint(painter, *layout.pill);
    }
    painter.restore();
}

LogChangeCard::LogChangeCard(const PlanChange &change, LogChangeCardOptions options, QWidget *parent)
    : LogRowButton(parent), m_data{change, options}
{
    setObjectName(QStringLiteral("logChangeCard"));
    setAccessibleName(m_data.accessibleLabel());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Gives paintEvent() a usable layout even before the first resize; 360 is also the hinted
    // width.
    m_layout = m_data.layout(360);
}

int LogChangeCard::heightForWidth(int width) const
{
    return int(m_data.layout(width).height);
}

QSize LogChangeCard::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize LogChangeCard::minimumSizeHint() const
{
    // Measured for the current width but never below 200, so a very narrow widget does not ask for
    // an inflated height.
    return {200, heightForWidth(std::max(200, width()))};
}

void LogChangeCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Uses the event's new size. The data never changes after construction, so a resize is where
    // the layout is renewed.
    m_layout = m_data.layout(event->size().width());
}

void LogChangeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, QRectF(rect()), m_layout);
    // Drawn last so that the card does not cover it.
    paintFocusRing(painter, *this, DesignTokens::kRadius);
}
