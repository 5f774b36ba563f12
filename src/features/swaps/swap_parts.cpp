/*
 * Makes shared pieces for the swap pages: text, a rule, two waiting indicators, a width-limited
 * column and two paint functions. The paint functions open their own painter on the given widget,
 * so they belong inside its paintEvent. SwapPageColumn's setters adjust the stretch, column,
 * stretch row that its constructor lays out.
 */
#include "features/swaps/swap_parts.h"

#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/divider.h"
#include "core/widgets/paint_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

using namespace Qt::StringLiterals;

QLabel *swapText(const QString &text, TextRole role, const QColor &color, QWidget *parent, bool bold, bool tabular)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextStyle style = DesignTokens::of().textStyle(role);
    // Has to happen before font() below builds the QFont from the style.
    if (tabular)
        style = DesignTokens::numeric(style);
    QFont font = style.font(label->font());
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QWidget *swapRule(QWidget *parent)
{
    return divider(Qt::Horizontal, {}, parent);
}

QWidget *swapProgressLine(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(u"swap-progress"_s);
    // Minimum and maximum both 0 put QProgressBar into its busy state, without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    return bar;
}

QWidget *swapBusyRing(QWidget *parent)
{
    auto *ring = new BusyRing({.size = 20, .inset = 3}, parent);
    ring->setObjectName(u"swap-busy"_s);
    return ring;
}

SwapPageColumn::SwapPageColumn(QWidget *column, int maxWidth, QMargins margins, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_column(column)
{
    m_row->setContentsMargins(margins);
    m_row->setSpacing(0);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addStretch(1);
    // With 1:100:1 the column takes nearly all the width up to maxWidth, and the stretches share
    // the rest: 1020 px inside the margins with a limit of 800 leave 110 on each side.
    m_row->addWidget(column, 100, Qt::AlignTop);
    m_row->addStretch(1);
}

void SwapPageColumn::setAtStart(bool atStart)
{
    // Item 0 is the leading stretch; at 0 it collapses and the trailing one takes the spare width.
    m_row->setStretch(0, atStart ? 0 : 1);
}

void SwapPageColumn::setFillsHeight(bool fills)
{
    // An empty alignment lets the column fill the row's height.
    m_row->setAlignment(m_column, fills ? Qt::Alignment() : Qt::AlignTop);
}

void paintSwapBlock(QWidget *widget, const QColor &fill)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget->rect()), DesignTokens::kRadius, DesignTokens::kRadius);
}

void paintSwapStepMark(QWidget *widget, const SwapStepMark &mark)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset leaves room for the outer half of the 1.5 px ring, 0.75 px.
    const QRectF box = QRectF(widget->rect()).adjusted(1, 1, -1, -1);
    painter.setPen(mark.ring ? QPen(*mark.ring, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(mark.fill ? QBrush(*mark.fill) : QBrush(Qt::NoBrush));
    painter.drawEllipse(box);
    // An icon wins over a number; with neither, just the circle is drawn.
    if (mark.icon) {
        paintIcon(painter, box.adjusted(4, 4, -4, -4), *mark.icon, mark.ink);
    } else if (!mark.number.isEmpty()) {
        QFont font = DesignTokens::of().textStyle(TextRole::LabelMedium).font(widget->font());
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(mark.ink);
        painter.drawText(box, Qt::AlignCenter, mark.number);
    }
}
