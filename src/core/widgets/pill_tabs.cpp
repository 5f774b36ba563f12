/*
 * Draws a row of tabs in one rounded frame and reports clicks without choosing a tab itself.
 * PillTabs creates one PillSegment for each tab, and m_tabs and m_segments stay parallel by index.
 * A click puts the old selection back, then calls the callback and emits tabActivated; the drawn
 * state moves when the caller answers with setSelected. The bar paints background, border and
 * dividers, and the segments paint their fill and content on top.
 */
#include "core/widgets/pill_tabs.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// One segment; paints its own fill, icon and label.
class PillSegment final : public QAbstractButton {
public:
    PillSegment(const PillTab &tab, bool compact, QWidget *parent)
        : QAbstractButton(parent), m_icon(tab.icon), m_compact(compact)
    {
        setText(tab.label);
        setAccessibleName(tab.label);
        setCheckable(true);
        // Exclusivity is left to setSelected. An exclusive group would not allow the state in
        // which no tab is checked once one has been.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        if (!tab.key.isEmpty())
            setObjectName(tab.key);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        exposeAsSelectable(this, SelectableRole::PageTab);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // Measured in the bolder selected font, so that a segment keeps its width when the
        // selection moves. A 50 px label with an icon, not compact, asks for 50 + 28 + 22 = 100
        // px.
        const qreal pad = m_compact ? 12 : 14;
        qreal width = textAdvance(labelFont(true), text()) + 2 * pad;
        if (m_icon)
            width += 16 + 6;
        return {int(std::ceil(width)), m_compact ? 30 : 34};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WidgetColors &c = widgetColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        // Segments are clipped to the bar's inner rounded shape.
        if (QWidget *bar = parentWidget()) {
            // The clip path is the bar's shape moved into this segment's coordinates, so the first
            // and last segment get rounded corners and the ones between stay square without
            // knowing their position.
            QPainterPath clip;
            clip.addRoundedRect(QRectF(bar->rect()).adjusted(1, 1, -1, -1).translated(-pos()), 5, 5);
            painter.setClipPath(clip);
        }
        // The selected fill goes before the hover fill, so a selected segment does not change
        // under the mouse.
        if (selected)
            painter.fillRect(rect(), c.paleBlue);
        else if (underMouse())
            painter.fillRect(rect(), DesignTokens::of().hoverOverlay());
        paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
        const QColor color = selected ? c.navy : c.tabText;
        const QFont font = labelFont(selected);
        const qreal textWidth = textAdvance(font, text());
        const qreal contentWidth = textWidth + (m_icon ? 16 + 6 : 0);
        // Uses the width in the weight actually drawn, not the one from sizeHint, so the lighter
        // unselected label is centred too.
        qreal x = (width() - contentWidth) / 2;
        if (m_icon) {
            paintIcon(painter, QRectF(x, (height() - 16) / 2.0, 16, 16), *m_icon, color);
            x += 16 + 6;
        }
        drawCentredLine(painter, QRectF(x, 0, textWidth, height()), text(), font, color);
    }

private:
    static QFont labelFont(bool selected) { return roleFont(TextRole::LabelMedium, 13, selected ? 600 : 500); }

    std::optional<Icon> m_icon;
    bool m_compact;
};

} // namespace

PillTabs::PillTabs(QList<PillTab> tabs, QVariant selected, std::function<void(const QVariant &)> onChanged,
                   bool compact, QWidget *parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_selected(std::move(selected)), m_compact(compact)
{
    setObjectName(QStringLiteral("pill-tabs"));
    setFixedHeight(compact ? 32 : 36);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                               DesignTokens::kLineWidth);
    layout->setSpacing(DesignTokens::kLineWidth);
    for (const PillTab &tab : std::as_const(m_tabs)) {
        auto *segment = new PillSegment(tab, compact, this);
        // Each connection holds its own copy of the tab's value and of the callback. By the time
        // clicked arrives, the checkable button has already flipped its checked state, which is
        // why the selection is applied again first.
        connect(segment, &QAbstractButton::clicked, this, [this, value = tab.value, onChanged] {
            // The selection is the caller's to change; keep the drawn state until it does.
            setSelected(m_selected);
            if (onChanged)
                onChanged(value);
            emit tabActivated(value);
        });
        m_segments.append(segment);
        layout->addWidget(segment);
    }
    setSelected(m_selected);
}

void PillTabs::setSelected(const QVariant &value)
{
    // An invalid value unchecks all segments, as does one that no tab has; tabs that share a value
    // are checked together. setChecked does not emit clicked, so calling this from the callback
    // does not start a loop.
    m_selected = value;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(m_selected.isValid() && m_tabs.at(i).value == m_selected);
    update();
}

void PillTabs::paintEvent(QPaintEvent *)
{
    const WidgetColors &c = widgetColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1 px pen on whole pixels, so the border stays crisp and inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(c.white);
    painter.drawRoundedRect(box, 5.5, 5.5);
    // Dividers between segments, none before the first.
    for (int i = 1; i < m_segments.size(); ++i) {
        // The divider takes the pixel just left of the segment, in the gap that the layout spacing
        // leaves, and stops 1 px short of the top and bottom border.
        const int x = m_segments.at(i)->geometry().left() - 1;
        painter.fillRect(QRect(x, 1, 1, height() - 2), c.border);
    }
}
