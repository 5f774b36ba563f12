/*
 * Wraps content in a frameless, vertically scrolling area whose size hint is the content's whole
 * height. A width change calls updateGeometry, so the layout asks for the hint again and gets the
 * height for the new wrapping.
 */
#include "features/plan/widgets/editor_scroll.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

class FittingScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    [[nodiscard]] QSize sizeHint() const override
    {
        QSize size = QScrollArea::sizeHint();
        if (QWidget *content = widget()) {
            // Before the viewport has a width, the content's own preferred width stands in for it.
            const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
            const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
            size.setHeight((height > 0 ? height : content->sizeHint().height()) + 2 * frameWidth());
        }
        return size;
    }

protected:
    // A wrapping content changes its height with the width.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // Starting from -1, the first resize always counts as a change; later ones that alter only
        // the height are ignored.
        if (m_lastWidth != viewport()->width()) {
            m_lastWidth = viewport()->width();
            updateGeometry();
        }
    }

private:
    int m_lastWidth = -1;

    [[nodiscard]] QSize minimumSizeHint() const override { return QSize(0, 80); }
};

} // namespace

QScrollArea *fittingScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new FittingScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of content and switches its background filling on, hence the
    // reset afterwards.
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}
