/*
 * Shows a tooltip after a delay that depends on the kind of target. Scheduling stores the text,
 * position and rectangle and starts a single-shot timer, whose timeout shows the tip; hiding
 * cancels the timer or takes the tip down.
 */
#include "core/widgets/hover_tip.h"

#include "core/widgets/paint_helpers.h"

#include <QToolTip>
#include <QWidget>

#include <array>

namespace {

using std::chrono::milliseconds;

// Indexed by TipKind in its declared order and shared by all HoverTip objects.
std::array<milliseconds, 4> g_hoverTipDelays{milliseconds(400), milliseconds(500), milliseconds(600),
                                             milliseconds(700)};

} // namespace

milliseconds HoverTip::delay(TipKind kind)
{
    return g_hoverTipDelays.at(static_cast<std::size_t>(kind));
}

void HoverTip::setDelay(TipKind kind, milliseconds delay)
{
    g_hoverTipDelays.at(static_cast<std::size_t>(kind)) = delay;
}

HoverTip::HoverTip(QWidget *widget) : QObject(widget), m_widget(widget)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HoverTip::show);
}

HoverTip::~HoverTip()
{
    if (isShown())
        QToolTip::hideText();
}

void HoverTip::schedule(const QString &text, TipKind kind, const QPoint &globalPos, const QRect &rect)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (text == m_text && rect == m_rect && (isPending() || isShown()))
        return;
    // Clears the old tip and its timer first, so the new text waits its full delay.
    hide();
    m_text = text;
    m_kind = kind;
    m_globalPos = globalPos;
    m_rect = rect;
    m_timer.start(delay(kind));
}

void HoverTip::hide()
{
    m_timer.stop();
    if (isShown())
        QToolTip::hideText();
    m_shown = false;
    m_text.clear();
    m_rect = {};
}

bool HoverTip::isShown() const
{
    // QToolTip is one tip for the whole program, so m_shown alone proves nothing: Qt may have
    // hidden ours, or another widget may have put up its own text, which hide must leave alone.
    return m_shown && QToolTip::isVisible() && QToolTip::text() == plainToolTip(m_text);
}

void HoverTip::show()
{
    if (!m_widget || !m_widget->isVisible())
        return;
    QToolTip::showText(m_globalPos, plainToolTip(m_text), m_widget, m_rect);
    m_shown = true;
}
