/*
 * Draws a tab's label, count badge, underline and focus ring from a set of fonts, colours and
 * sizes. The setters store their values and end in refresh(), which brings the button text,
 * accessible name, layout and picture up to date. sizeHint() and paintEvent() share shownLabel()
 * and badgeWidth(), so the room asked for fits what is painted in a wide tab.
 */
#include "core/widgets/count_tab.h"

#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/pill.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBadgeHeight = 18;
constexpr int kBadgeMinWidth = 20;
constexpr int kBadgePadX = 6;
constexpr int kBadgeGap = 8;
constexpr int kNarrowBadgeGap = 5;
constexpr int kNarrowSides = 8;  // both sides of a narrow tab together
constexpr int kNarrowMinWidth = 40;

PillMetrics badgeMetrics()
{
    PillMetrics metrics = pillMetrics(PillStyle::Badge);
    metrics.role = TextRole::LabelSmall;
    metrics.fontSize = 11;
    metrics.weight = QFont::Bold;
    metrics.padX = kBadgePadX;
    metrics.textInset = 0;  // the count centred in the whole badge, never cut
    metrics.height = kBadgeHeight;
    metrics.radius = kBadgeHeight / 2.0;
    metrics.minWidth = kBadgeMinWidth;
    return metrics;
}

// Measures in the very font the pill reports for these metrics. A digit 7 pixels wide needs 7 + 12
// = 19 and gets the minimum of 20; a number 14 wide gets 26.
int badgeWidth(int count)
{
    const PillData badge{.metrics = badgeMetrics()};
    return std::max(kBadgeMinWidth,
                    QFontMetrics(badge.font()).horizontalAdvance(QString::number(count)) + 2 * kBadgePadX);
}

} // namespace

CountTab::CountTab(CountTabLook look, QWidget *parent) : QAbstractButton(parent), m_look(std::move(look))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    exposeAsSelectable(this, SelectableRole::PageTab);
}

// Leaving out the narrow label drops one set earlier.
void CountTab::setLabel(const QString &label, const std::optional<QString> &narrowLabel)
{
    m_label = label;
    m_narrowLabel = narrowLabel;
    refresh();
}

// The alert flag is replaced on each call too, so a call without it ends the alert.
void CountTab::setCount(std::optional<int> count, bool alert)
{
    m_count = count;
    m_alert = alert;
    refresh();
}

void CountTab::setNarrow(bool narrow)
{
    m_narrow = narrow;
    refresh();
}

void CountTab::refresh()
{
    setText(shownLabel());
    // The full label also in a narrow bar.
    setAccessibleName(m_count ? m_label + QStringLiteral(", ") + QString::number(*m_count) : m_label);
    // A new count can leave the button text unchanged, so the layout and the repaint are asked for
    // here and not left to setText().
    updateGeometry();
    update();
}

QString CountTab::shownLabel() const
{
    return m_narrow && m_narrowLabel ? *m_narrowLabel : m_label;
}

// A missing narrow font falls back to the wide font of the same state, selected or not.
QFont CountTab::fontFor(bool selected) const
{
    if (m_narrow) {
        if (const std::optional<QFont> &narrow = selected ? m_look.narrowSelectedFont : m_look.narrowFont)
            return *narrow;
    }
    return selected ? m_look.selectedFont : m_look.font;
}

QSize CountTab::sizeHint() const
{
    // Measured in the selected font whatever the state, so selecting a tab does not move its
    // neighbours. With padX 12, a label of 80 and a badge of 20 the width is 12 + 80 + 28 + 12 =
    // 132.
    const int label = QFontMetrics(m_look.selectedFont).horizontalAdvance(shownLabel());
    const int badge = m_count ? kBadgeGap + badgeWidth(*m_count) : 0;
    return {m_look.padX + label + badge + m_look.padX + m_look.extraWidth, m_look.height};
}

QSize CountTab::minimumSizeHint() const
{
    // A narrow tab may be squeezed below its hint because paintEvent() cuts its label; a wide one
    // is not cut and so keeps its full width.
    return m_narrow ? QSize(kNarrowMinWidth, m_look.height) : sizeHint();
}

void CountTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    painter.setFont(fontFor(selected));
    painter.setPen(selected ? m_look.selectedText : m_look.text);
    const int labelHeight = height() - m_look.labelBottomInset;
    if (m_look.placement == CountTabLook::Placement::Centre) {
        painter.drawText(rect().adjusted(m_look.padX, 0, -m_look.padX, -m_look.labelBottomInset), Qt::AlignCenter,
                         shownLabel());
    } else {
        const QFontMetrics metrics = painter.fontMetrics();
        const int badge = m_count ? badgeWidth(*m_count) : 0;
        const int gap = m_count ? (m_narrow ? kNarrowBadgeGap : kBadgeGap) : 0;
        const int sides = m_narrow ? kNarrowSides : 2 * m_look.padX;
        // What is left for the label: a narrow tab 100 wide with a badge of 20 has 100 - 8 - 5 -
        // 20 = 67. Never negative, however small the tab gets.
        const int room = std::max(0, width() - sides - gap - badge);
        // A wide tab is as wide as its label in the selected font; only a narrow one cuts.
        const QString label = m_narrow ? metrics.elidedText(shownLabel(), Qt::ElideRight, room) : shownLabel();
        const int labelWidth = metrics.horizontalAdvance(label);
        // Narrow, the label, gap and badge are centred as one group: 50 + 5 + 20 in 100 pixels
        // starts at x = 12, and the badge at 67.
        int x = m_narrow ? (width() - (labelWidth + gap + badge)) / 2 : m_look.padX;
        painter.drawText(QRect(x, 0, labelWidth + 1, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
        if (m_count) {
            x += labelWidth + gap;
            const bool alert = badgeIsAlert();
            const PillData pill{.text = QString::number(*m_count),
                                .tone = {alert ? m_look.alertFill : m_look.badgeFill,
                                         alert ? m_look.alertText : m_look.badgeText, QColor()},
                                .style = PillStyle::Badge,
                                .metrics = badgeMetrics()};
            // At a height of 44 the badge starts at y = 12 and is centred on 21, level with a
            // label whose bottom inset is 2.
            pill.paint(painter, QRectF(x, (height() - 2 - kBadgeHeight) / 2.0, badge, kBadgeHeight));
        }
    }
    if (selected)
        painter.fillRect(QRect(0, height() - m_look.underlineHeight, width(), m_look.underlineHeight),
                         m_look.underline);
    // The ring ends 3 pixels above the bottom, clear of an underline of the default height.
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(0, 0, 0, -3), DesignTokens::kRadiusSmall);
}
