/*
 * Shows a short message near the bottom of a window, with an optional icon and action button. The
 * show functions build a SnackBarMessage, close the window's current bar and create a new one,
 * which places, shows and times itself. The bar is a child of the window and watches its events to
 * stay in place and on top. However it ends, by timer, by action or by a newer message, close()
 * hides it at once and leaves the deletion to the event loop; m_closing marks it in between.
 */
#include "core/widgets/snack_bar.h"

#include "core/api/api_exception.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Shared by the process and read when a bar is created, so a new value does not change a bar
// already on screen.
std::chrono::milliseconds g_snackBarDisplayTime{4000};

constexpr int kSnackBarMargin = 16;
constexpr int kSnackBarMaxWidth = 640;

} // namespace

std::chrono::milliseconds SnackBar::displayTime()
{
    return g_snackBarDisplayTime;
}

void SnackBar::setDisplayTime(std::chrono::milliseconds time)
{
    g_snackBarDisplayTime = time;
}

// Looks at the window's direct children, where the constructor puts each bar. One that is closing
// is skipped, because it remains a child until its deferred deletion.
SnackBar *SnackBar::current(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return nullptr;
    for (QObject *child : window->children()) {
        auto *bar = qobject_cast<SnackBar *>(child);
        if (bar && !bar->m_closing)
            return bar;
    }
    return nullptr;
}

// The parameter is moved from at once, so the body must read m_message and not message.
SnackBar::SnackBar(QWidget *window, SnackBarMessage message) : QFrame(window), m_message(std::move(message)), m_window(window)
{
    const WidgetColors &c = widgetColors();
    const QColor background = m_message.background.value_or(c.snackBar);
    const QColor textColor = m_message.textColor.value_or(c.snackBarText);
    setObjectName(QStringLiteral("snack-bar"));
    setThemeVariant(this, ThemeVariant::SnackBar);
    // The colours of this message win over the theme's snack bar look.
    setFillLook(this, background, DesignTokens::kRadius);
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM, DesignTokens::kSpaceS,
                               DesignTokens::kSpaceSM);
    layout->setSpacing(DesignTokens::kSpaceSM);
    if (m_message.icon) {
        QLabel *icon = iconLabel(*m_message.icon, textColor, 20, this);
        icon->setObjectName(QStringLiteral("snack-bar-icon"));
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto *label = new QLabel(m_message.text, this);
    label->setObjectName(QStringLiteral("snack-bar-text"));
    // Shows markup characters in the text as they are instead of reading them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignTokens::of().textStyle(TextRole::BodyMedium).font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColor);
    label->setPalette(palette);
    setTextColor(label, textColor);
    layout->addWidget(label, 1);
    if (!m_message.actionLabel.isEmpty()) {
        auto *action = new QPushButton(m_message.actionLabel, this);
        action->setObjectName(QStringLiteral("snack-bar-action"));
        setThemeVariant(action, ThemeVariant::SnackBarAction);
        // Over a coloured message the action takes the message's text colour.
        if (m_message.background) {
            // Own sheet: the action takes the message's own text colour.
            action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                                 "font-weight: 600; padding: 6px 8px; }")
                                      .arg(textColor.name(QColor::HexArgb)));
        }
        connect(action, &QPushButton::clicked, this, [this] {
            // The action is copied and the bar closed before it runs, so an action that shows a
            // new message finds this bar already marked as closing.
            const auto run = m_message.action;
            close();
            if (run)
                run();
        });
        layout->addWidget(action, 0, Qt::AlignVCenter);
    } else {
        // The right margin is sized for a button; without one the text gets a little more room.
        layout->addSpacing(DesignTokens::kSpaceS);
    }

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBar::close);
    // A persistent message starts no timer and stays until something calls close().
    if (!m_message.persistent)
        m_timer.start(m_message.duration.value_or(displayTime()));
    if (m_window)
        m_window->installEventFilter(this);
    // Placed before it is shown, so it does not appear at a default position first.
    place();
    show();
    raise();
}

// Can be reached twice, for example by the action and a newer message; the flag makes the second
// call do nothing. The deletion is deferred because the call may come from the bar's own button or
// timer, whose signal is still being handled.
void SnackBar::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    hide();
    deleteLater();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    // A widget added to the window later would lie above the bar, so the bar is raised again. The
    // event itself is passed on.
    if (watched == m_window && event->type() == QEvent::ChildAdded && !m_closing)
        raise();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    if (!m_window)
        return;
    const QRect area = m_window->rect();
    // A window 1000 wide gives the full 640, starting at x = 180; one of 400 gives 368, starting
    // at 16. Below 32 the width is 0.
    const int width = qMax(0, qMin(kSnackBarMaxWidth, area.width() - 2 * kSnackBarMargin));
    // The text wraps, so the height can be computed only once the width is known.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((area.width() - width) / 2, area.height() - kSnackBarMargin - height, width, height);
}

// Returns null without a context. Otherwise the window owns the bar, which deletes itself after
// closing, so callers should not keep the bare pointer for long.
SnackBar *showSnackBar(QWidget *context, SnackBarMessage message)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    hideCurrentSnackBar(window);
    return new SnackBar(window, std::move(message));
}

void hideCurrentSnackBar(QWidget *context)
{
    // Ends because close() sets the flag at once, and current() then passes over that bar although
    // it still exists.
    while (SnackBar *bar = SnackBar::current(context))
        bar->close();
}

void showInfoSnackBar(QWidget *context, const QString &text)
{
    SnackBarMessage message;
    message.text = text;
    showSnackBar(context, std::move(message));
}

void showErrorMessage(QWidget *context, const QString &text)
{
    SnackBarMessage message;
    message.text = text;
    message.background = widgetColors().darkRed;
    message.textColor = widgetColors().white;
    message.icon = Icon::Error;
    showSnackBar(context, std::move(message));
}

void showErrorSnackBar(QWidget *context, std::exception_ptr error)
{
    // An error that isAccountChanged recognises is dropped silently; other errors appear with the
    // text from describeError.
    if (isAccountChanged(error))
        return;
    showErrorMessage(context, describeError(error));
}
