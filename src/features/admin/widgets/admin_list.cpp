/*
 * Draws and drives the tappable rows of an administration list, and the section that shows such a
 * list with a detail pane beside it in the wide layout. The section builds its list column through
 * a split builder. A selection change is queued, then refills the list and refreshes the detail,
 * while new data for a split that is already in place does both at once.
 */
#include "features/admin/widgets/admin_list.h"

#include "features/admin/widgets/split_layout.h"

#include "core/widgets/accessibility.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/layout_aids.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// An inactive entry's row is drawn at this opacity.
constexpr qreal kFadedOpacity = 0.55;

} // namespace

// Call this after the row's own fill: the hover overlay goes on top of it, and the focus ring
// comes last so that hover cannot tint it.
void paintRowFeedback(QPainter &painter, const QWidget *row, const QRectF &box, qreal radius, bool hovered)
{
    const DesignTokens &t = DesignTokens::of(row);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.hoverOverlay());
        painter.drawRoundedRect(box, radius, radius);
    }
    if (row->hasFocus())
        paintFocusRing(painter, box, radius);
}

AdminListTile::AdminListTile(std::function<void()> onTap, bool selected, bool faded, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A tile opens what it shows: a button to assistive technology, not a panel.
    exposeAsPressable(this);
    setAttribute(Qt::WA_Hover);
    if (faded) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kFadedOpacity);
        setGraphicsEffect(effect);
    }
}

void AdminListTile::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel border is centred on its path, so the half-pixel inset keeps it inside: a row
    // 100 wide gets a box from 0.5 to 99.5 and a stroke from 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? t.panels().adminSelectedRow : t.canvas();
    painter.setPen(m_selected ? QPen(t.panels().optionSelectedBorder, 1) : QPen(t.border(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
    paintRowFeedback(painter, this, box, DesignTokens::kRadius, underMouse() && !m_selected);
}

void AdminListTile::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so that the release comes back to the row.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void AdminListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        // The callback is copied first because it may delete this tile, and m_onTap with it;
        // nothing touches the tile after the call.
        const auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AdminListTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        const auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget *adminListColumn(QVBoxLayout **column, QWidget *parent)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    layout->setSpacing(DesignTokens::kSpaceS);
    *column = layout;
    return verticalScrollArea(content, parent);
}

AdminSplitSection::AdminSplitSection(QWidget *parent) : QWidget(parent) {}

QWidget *AdminSplitSection::showData(QWidget *current)
{
    // The split from an earlier call is kept and refilled; a null or different widget gets a new
    // split.
    if (current && current == m_split) {
        rebuildList();
        refreshDetail();
        return current;
    }
    m_split = new SplitBuilder([this](bool wide) { return build(wide); });
    return m_split;
}

QWidget *AdminSplitSection::build(bool wide)
{
    m_wide = wide;
    QVBoxLayout *list = nullptr;
    QWidget *master = adminListColumn(&list);
    // Set before the refill, which writes into m_listColumn; otherwise the entries would miss the
    // new column.
    m_listColumn = list;
    rebuildList();
    if (!wide) {
        m_row = nullptr;
        return master;
    }
    m_row = new MasterDetailRow(master, detailFor(m_selection), 400);
    return m_row;
}

void AdminSplitSection::rebuildList()
{
    if (!m_listColumn)
        return;
    ContentSlot(m_listColumn).clear();
    fillList(m_listColumn, m_listColumn->parentWidget());
    m_listColumn->addStretch(1);
}

void AdminSplitSection::select(AdminSelection selection)
{
    // Queued because the refill clears the list that may hold the tile whose tap is still running.
    // The change is dropped if the section is destroyed first.
    QMetaObject::invokeMethod(this, [this, selection] {
        m_selection = selection;
        rebuildList();
        refreshDetail();
    }, Qt::QueuedConnection);
}

MasterDetailRow *AdminSplitSection::row() const
{
    return m_row;
}

// Returns false in the narrow layout, leaving the selection alone, so the caller knows that no
// detail pane took the entry. No id selects a new entry. With 7 selected, id 7 returns true
// without a refill, while id 9 queues one.
bool AdminSplitSection::openInDetail(std::optional<qint64> id)
{
    if (!m_wide)
        return false;
    const AdminSelection next = id ? AdminSelection::existing(*id) : AdminSelection::newEntry();
    if (next != m_selection)
        select(next);
    return true;
}
