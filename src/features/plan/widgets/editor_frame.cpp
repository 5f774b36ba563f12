/*
 * Builds the scrolling body and fixed footer of an editor and keeps its input fields alive across
 * rebuilds. The scroll area reports its content's full height as its own hint and calls
 * updateGeometry when that height may have changed, so the layout above asks again. For a rebuild,
 * fields are parked before the old content goes, placed anew, and only then given back the focus.
 */
#include "features/plan/widgets/editor_frame.h"

#include "core/theme/design_tokens.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <QEvent>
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
            const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
            const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
            // The content's minimum wins over a smaller wrapped height: 340 wrapped with a minimum
            // of 360 gives 360. A heightForWidth of 0 or less falls back to the plain hint.
            const int wanted = std::max(height > 0 ? height : content->sizeHint().height(),
                                        content->minimumSizeHint().height());
            size.setHeight(wanted + 2 * frameWidth());
        }
        return size;
    }

protected:
    // The content's hint changed (a part loaded later, a form revealed): so
    // did ours, or the layout above keeps the old one and the dialog around
    // the editor stays too short for what it shows.
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }

    // A wrapping content changes its height with the width.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // Only a new width can change the wrapping, so height-only resizes ask for no new layout.
        if (m_lastWidth != viewport()->width()) {
            m_lastWidth = viewport()->width();
            updateGeometry();
        }
    }

private:
    int m_lastWidth = -1;

    // The low minimum lets a layout squeeze the area below its content, which is when it scrolls.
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
    scroll->setWidget(content);
    // Must follow setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    return scroll;
}

QHBoxLayout *addBodyAndFooter(QVBoxLayout *column, QWidget *body, const QString &scrollKey, const QString &footerKey,
                              QWidget *parent)
{
    QScrollArea *scroll = fittingScrollArea(body, parent);
    scroll->setObjectName(scrollKey);
    // Only the body stretches, so spare height never goes to the rule or footer.
    column->addWidget(scroll, 1);
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    auto *footer = new QWidget(parent);
    footer->setObjectName(footerKey);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    column->addWidget(footer);
    return row;
}

void parkFields(const QList<QWidget *> &fields, QWidget *park)
{
    for (QWidget *field : fields) {
        field->hide();
        // The new parent keeps the field from being deleted along with the old content.
        field->setParent(park);
    }
}

bool restoreFieldFocus(QWidget *focused, const QList<QWidget *> &fields)
{
    // Reads the parents of focused, so it must be null or still alive.
    const bool kept = focused && std::any_of(fields.begin(), fields.end(), [focused](QWidget *field) {
        return field == focused || field->isAncestorOf(focused);
    });
    // A field still hidden or not yet placed can't take the focus; false leaves the choice to the
    // caller.
    if (!kept || !focused->isVisible())
        return false;
    focused->setFocus();
    return true;
}
