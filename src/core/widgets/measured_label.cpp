/*
 * Caches a label's heights and size hints per text, so repeated layout queries skip QLabel's own
 * measuring. The size queries go through measuresOfText, which finds or claims the slot for the
 * current text and empties the cache when a setting has changed. Style, font and similar events
 * empty it too.
 */
#include "core/widgets/measured_label.h"

#include <QEvent>

#include <limits>

namespace {

// Marks an unused height slot with a width no layout asks for.
constexpr int kFree = std::numeric_limits<int>::min();

} // namespace

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    forget();
}

void MeasuredLabel::forget() const
{
    for (Measures &measures : m_measures)
        measures = Measures{};
    m_nextMeasures = 0;
}

MeasuredLabel::Measures &MeasuredLabel::measuresOfText() const
{
    Settings now{font(), alignment(), wordWrap(), indent(), margin(), maximumWidth(), textFormat()};
    if (now != m_settings) {
        m_settings = std::move(now);
        forget();
    }
    const QString shown = text();
    for (Measures &measures : m_measures) {
        // An unused slot holds an empty text; without the used flag it would match an empty label.
        if (measures.used && measures.text == shown)
            return measures;
    }
    // The four slots are refilled in turn, so a fifth text takes the place of the oldest. The
    // returned reference is good only until its slot is claimed again.
    Measures &measures = m_measures[std::size_t(m_nextMeasures)];
    m_nextMeasures = (m_nextMeasures + 1) % int(m_measures.size());
    measures = Measures{};
    measures.text = shown;
    measures.used = true;
    measures.heights.fill({kFree, 0});
    return measures;
}

int MeasuredLabel::heightForWidth(int width) const
{
    Measures &measures = measuresOfText();
    for (const auto &[w, h] : measures.heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    // A ninth width overwrites the first.
    measures.heights[std::size_t(measures.nextHeight)] = {width, height};
    measures.nextHeight = (measures.nextHeight + 1) % int(measures.heights.size());
    return height;
}

QSize MeasuredLabel::sizeHint() const
{
    Measures &measures = measuresOfText();
    if (!measures.hint)
        measures.hint = QLabel::sizeHint();
    return *measures.hint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    Measures &measures = measuresOfText();
    if (!measures.minimumHint)
        measures.minimumHint = QLabel::minimumSizeHint();
    return *measures.minimumHint;
}

bool MeasuredLabel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ScreenChangeInternal:
        forget();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}
