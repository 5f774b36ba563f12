#include "core/widgets/measured_label.h"

#include <QEvent>

#include <limits>

namespace {

constexpr int kFree = std::numeric_limits<int>::min();

} // namespace

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    forget();
}

MeasuredLabel::Inputs MeasuredLabel::inputs() const
{
    return {text(), font(), alignment(), wordWrap(), indent(), margin(), textFormat()};
}

void MeasuredLabel::forget() const
{
    m_heights.fill({kFree, 0});
    m_next = 0;
}

int MeasuredLabel::heightForWidth(int width) const
{
    Inputs now = inputs();
    if (now != m_measured) {
        m_measured = std::move(now);
        forget();
    }
    for (const auto &[w, h] : m_heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[std::size_t(m_next)] = {width, height};
    m_next = (m_next + 1) % int(m_heights.size());
    return height;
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
