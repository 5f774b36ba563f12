/*
 * Lets the user step through months with two framed arrow buttons around a month label, either as
 * a compact switcher or centred in a full-width bar with a line beneath. A click only runs the
 * callback its owner supplied: no month is computed here, and the label changes only through
 * setMonth(). Callbacks travel from the bar to the switcher to the buttons, and an arrow without
 * one is disabled, which is how an owner marks the end of a range.
 */
#include "core/widgets/month_switcher.h"

#include "core/format/formatters.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

OutlinedIconButton::OutlinedIconButton(Icon icon, const QString &tooltip, std::function<void()> action,
                                       QWidget *parent)
    : QToolButton(parent)
{
    const WidgetColors &c = widgetColors();
    setFixedSize(DesignTokens::kControlHeightS, DesignTokens::kControlHeightS);
    setIconSize(QSize(18, 18));
    setIcon(tintedIcon(icon, c.ink, c.grey));
    setPlainToolTip(this, tooltip);
    // The button shows only an icon, so assistive technology gets the tooltip text as its name.
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Own sheet: the arrows are framed tool buttons in the switcher's colours, unlike the theme's bare ones.
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: %3px; padding: 0; }"
                                 "QToolButton:hover { background: %4; }"
                                 "QToolButton:disabled { border-color: %5; }"
                                 "QToolButton:focus { border: 2px solid %6; }")
                      .arg(c.white.name(), c.border.name())
                      .arg(DesignTokens::kRadius)
                      .arg(DesignTokens::of().hoverOverlay().name(QColor::HexArgb), c.divider.name(),
                           DesignTokens::of().scheme().primary.name()));
    // Connected once and reading m_action at click time, so setAction() can swap the callback
    // without reconnecting. Calling an empty std::function would throw, hence the check.
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // Goes through the setter so that the enabled state matches the callback from the start.
    setAction(std::move(action));
}

void OutlinedIconButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // Tests the member, not the parameter, which has been moved from and no longer tells whether a
    // callback was given.
    setEnabled(bool(m_action));
}

MonthSwitcher::MonthSwitcher(const YearMonth &month, std::function<void()> onPrevious, std::function<void()> onNext,
                             QWidget *parent)
    : QWidget(parent), m_month(month)
{
    setObjectName(QStringLiteral("month-switcher"));
    m_previous = new OutlinedIconButton(Icon::ChevronLeft, QStringLiteral("Vorheriger Monat"),
                                        std::move(onPrevious), this);
    m_previous->setObjectName(QStringLiteral("month-previous"));
    m_next = new OutlinedIconButton(Icon::ChevronRight, QStringLiteral("Nächster Monat"), std::move(onNext), this);
    m_next->setObjectName(QStringLiteral("month-next"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("month-label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    // Names narrower than 132 pixels leave the arrows where they are when the month changes; a
    // wider one still pushes them apart.
    m_label->setMinimumWidth(132);
    m_label->setFont(DesignTokens::of().textStyle(TextRole::TitleMedium).withPixelSize(16).font());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceXs);
    layout->addWidget(m_previous);
    layout->addWidget(m_label);
    layout->addWidget(m_next);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMonth(month);
}

void MonthSwitcher::setMonth(const YearMonth &month)
{
    m_month = month;
    m_label->setText(formatYearMonth(month));
    // An explicit accessible name takes precedence over the label's text, so it has to follow each
    // change or the previous month would be announced.
    m_label->setAccessibleName(m_label->text());
}

// Replaces both callbacks together: passing an empty onNext, say, disables the right arrow and
// leaves the left one working. The month shown stays as it is.
void MonthSwitcher::setActions(std::function<void()> onPrevious, std::function<void()> onNext)
{
    m_previous->setAction(std::move(onPrevious));
    m_next->setAction(std::move(onNext));
}

MonthBar::MonthBar(const YearMonth &month, std::function<void()> onPrevious, std::function<void()> onNext,
                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("month-bar"));
    // Created without a parent; adding it to the inner layout below hands it to that widget.
    m_switcher = new MonthSwitcher(month, std::move(onPrevious), std::move(onNext));

    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                                    DesignTokens::kSpaceSM);
    innerLayout->addStretch(1);
    innerLayout->addWidget(m_switcher);
    innerLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the arrows, not the strip around them
    // The inner widget fills a wide viewport, so its two stretches centre the switcher; in a
    // window too narrow for it, the strip scrolls sideways instead.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    setThemeVariant(scroll, ThemeVariant::ClearScrollArea);
    scroll->setWidget(inner);
    // Measured only after the inner layout is filled. With vertical scrolling off, a smaller
    // height would cut the arrows.
    const int height = inner->sizeHint().height();
    scroll->setFixedHeight(height + 1);

    auto *layout = new QHBoxLayout(this);
    // The bottom margin keeps the scroll area off the line that paintEvent() draws there.
    layout->setContentsMargins(0, 0, 0, DesignTokens::kLineWidth);
    layout->addWidget(scroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MonthBar::paintEvent(QPaintEvent *)
{
    const WidgetColors &c = widgetColors();
    QPainter painter(this);
    painter.fillRect(rect(), c.white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), c.border);
}
