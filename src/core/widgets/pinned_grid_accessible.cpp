/*
 * Presents a PinnedGridView to screen readers as a table with cells. The factory gives the view a
 * PinnedGridAccessible, which answers table and child questions by asking the view's
 * PinnedGridAccessibleCells for cell interfaces. That object creates the cell interfaces on
 * demand, registers them with Qt and drops them when the content is reset. A generation number
 * ties each cell interface to the content it was made for, so one a client still holds reports
 * itself invalid after a reset. Events for moved focus or selection go out through the same
 * object.
 */
#include "core/widgets/pinned_grid_accessible.h"

#include "core/widgets/accessibility.h"

#include <QWidget>
#include <QWindow>

namespace {

// The grid itself is the table: it holds the keyboard focus, so a screen
// reader that lands on it finds the rows, the columns and the focused cell.
// Asked with the grid's own class name first, which is never a Qt class.
QAccessibleInterface *pinnedGridAccessibleFactory(const QString &className, QObject *object)
{
    auto *view = qobject_cast<PinnedGridView *>(object);
    if (!view || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new PinnedGridAccessible(view);
}

} // namespace

void installPinnedGridAccessible()
{
    // The initialiser of a static local runs once, so repeated calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(pinnedGridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// --- PinnedGridAccessible

PinnedGridAccessible::PinnedGridAccessible(PinnedGridView *view) : QAccessibleWidget(view, QAccessible::Table), m_view(view)
{
}

void *PinnedGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the caller gets a void pointer and reads it as the table interface, whose
    // address inside this object differs from that of the widget base.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Reaches each cell within the axes, also one that children() does not list. Coordinates outside
// the grid, or a view without accessible cells, give null.
QAccessibleInterface *PinnedGridAccessible::cellAt(int row, int column) const
{
    if (!m_view || !m_view->m_accessible || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    return m_view->m_accessible->interfaceOf({row, column});
}

int PinnedGridAccessible::selectedCellCount() const
{
    return int(selectedCells().size());
}

// The grid has a single selected cell, so the list holds one entry or none.
QList<QAccessibleInterface *> PinnedGridAccessible::selectedCells() const
{
    if (!m_view)
        return {};
    const GridCell selected = m_view->selectedCell();
    if (QAccessibleInterface *cell = selected.isValid() ? cellAt(selected.row, selected.column) : nullptr)
        return {cell};
    return {};
}

namespace {

QString joinedNames(const QList<QAccessibleInterface *> &cells)
{
    QStringList names;
    for (const QAccessibleInterface *cell : cells) {
        // Headers without a name are skipped, so that no stray comma is read out: "A", "" and "B"
        // become "A, B".
        const QString name = cell->text(QAccessible::Name);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

// Takes the headers from the column's cell in row 0, so a grid without rows or without header rows
// yields an empty description.
QString PinnedGridAccessible::columnDescription(int column) const
{
    QAccessibleInterface *cell = cellAt(0, column);
    auto *asCell = cell ? cell->tableCellInterface() : nullptr;
    return asCell ? joinedNames(asCell->columnHeaderCells()) : QString();
}

// The counterpart for rows: it asks the cell in column 0 for the names of its leading columns.
QString PinnedGridAccessible::rowDescription(int row) const
{
    QAccessibleInterface *cell = cellAt(row, 0);
    auto *asCell = cell ? cell->tableCellInterface() : nullptr;
    return asCell ? joinedNames(asCell->rowHeaderCells()) : QString();
}

int PinnedGridAccessible::columnCount() const
{
    return m_view ? m_view->columnAxis().count() : 0;
}

int PinnedGridAccessible::rowCount() const
{
    return m_view ? m_view->rowAxis().count() : 0;
}

// Counts the cells the view lists as accessible, which need not equal rows times columns. child
// and indexOfChild use the same list, so indexes agree between the three.
int PinnedGridAccessible::childCount() const
{
    return m_view && m_view->m_accessible ? static_cast<int>(m_view->m_accessible->children().size()) : 0;
}

QAccessibleInterface *PinnedGridAccessible::child(int index) const
{
    if (!m_view || !m_view->m_accessible)
        return nullptr;
    const QList<GridCell> &cells = m_view->m_accessible->children();
    return index >= 0 && index < cells.size() ? m_view->m_accessible->interfaceOf(cells.at(index)) : nullptr;
}

int PinnedGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // An interface of another kind, or a cell from an earlier generation, is not a child any more
    // and gives -1, as does a cell missing from the list.
    const auto *cell = dynamic_cast<const PinnedGridCellAccessible *>(child);
    if (!cell || !cell->isValid() || !m_view || !m_view->m_accessible)
        return -1;
    return static_cast<int>(m_view->m_accessible->children().indexOf(cell->cell()));
}

QAccessibleInterface *PinnedGridAccessible::childAt(int x, int y) const
{
    if (!m_view || !m_view->m_accessible)
        return nullptr;
    // Screen readers ask in global coordinates, the view answers in those of its viewport.
    const GridCell cell = m_view->cellAt(m_view->viewport()->mapFromGlobal(QPoint(x, y)));
    // Just listed children are returned, so whatever is found here also has an index in
    // indexOfChild.
    if (!m_view->m_accessible->children().contains(cell))
        return nullptr;
    return m_view->m_accessible->interfaceOf(cell);
}

QAccessibleInterface *PinnedGridAccessible::focusChild() const
{
    if (!m_view || !m_view->m_accessible || !m_view->hasFocus())
        return nullptr;
    // A focused item takes precedence over the selected cell. The focused flag in
    // PinnedGridCellAccessible::state follows the same order, and both must change together.
    const GridCell cell = m_view->focusedItem().isValid() ? m_view->focusedItem().cell : m_view->selectedCell();
    return cell.isValid() ? m_view->m_accessible->interfaceOf(cell) : nullptr;
}

QRect PinnedGridAccessible::rect() const
{
    if (!m_view)
        return {};
    // The viewport's area is reported, not the whole widget's, which matches the origin used for
    // the cell rectangles.
    const QWidget *port = m_view->viewport();
    return QRect(port->mapToGlobal(QPoint(0, 0)), port->size());
}

// --- PinnedGridCellAccessible

PinnedGridCellAccessible::PinnedGridCellAccessible(PinnedGridView *view, GridCell cell, int generation)
    : m_view(view), m_cell(cell), m_generation(generation)
{
}

// Most other methods here check this before they touch the view. An interface made in generation 3
// is invalid once the counter reads 4, even if its row and column still exist; the counts are
// compared as well, in case the axes shrink without a reset.
bool PinnedGridCellAccessible::isValid() const
{
    // Stale once the view is gone or shows new content.
    return m_view && m_view->m_accessible && m_view->m_accessible->generation() == m_generation
           && m_cell.row < m_view->rowAxis().count() && m_cell.column < m_view->columnAxis().count();
}

QWindow *PinnedGridCellAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PinnedGridCellAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString PinnedGridCellAccessible::text(QAccessible::Text t) const
{
    // Cells offer a name and no other text; descriptions, values and the like come back empty.
    if (t != QAccessible::Name || !isValid())
        return {};
    return m_view->cellAccessibleName(m_cell);
}

QRect PinnedGridCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_view->visibleCellRect(m_cell);
    // A cell scrolled out of sight has no rectangle; state reports the same cell as offscreen.
    return local.isEmpty() ? QRect() : local.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role PinnedGridCellAccessible::role() const
{
    if (!isValid())
        return QAccessible::Cell;
    // Header rows are tested first, so a corner cell that lies in both a header row and a leading
    // column counts as a column header.
    if (m_cell.row < m_view->headerRowCount())
        return QAccessible::ColumnHeader;
    if (m_cell.column < m_view->leadingColumnCount())
        return QAccessible::RowHeader;
    return QAccessible::Cell;
}

bool PinnedGridCellAccessible::isSelected() const
{
    return isValid() && m_view->isCellSelected(m_cell);
}

// A header cell names itself among its column's or row's headers: Qt's
// bridge on Linux answers a screen reader's "header of column c" with the
// headers of the cell in row 0, and "header of row r" with those of the cell
// in column 0, which are header cells themselves.
QList<QAccessibleInterface *> PinnedGridCellAccessible::columnHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    if (!isValid())
        return headers;
    // With two header rows, the cell in row 5, column 3 gets the cells (0, 3) and (1, 3).
    for (int row = 0; row < m_view->headerRowCount(); ++row)
        headers << m_view->m_accessible->interfaceOf({row, m_cell.column});
    return headers;
}

QList<QAccessibleInterface *> PinnedGridCellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    if (!isValid())
        return headers;
    // With one leading column, the cell in row 5, column 3 gets the cell (5, 0).
    for (int column = 0; column < m_view->leadingColumnCount(); ++column)
        headers << m_view->m_accessible->interfaceOf({m_cell.row, column});
    return headers;
}

QAccessible::State PinnedGridCellAccessible::state() const
{
    QAccessible::State s;
    // A stale cell reports nothing but invalid; the questions below would ask the view about a
    // cell it may no longer have.
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const bool tappable = takesTaps();
    const GridTarget focused = m_view->focusedItem();
    s.focusable = tappable;
    s.selectable = tappable;
    s.selected = m_view->isCellSelected(m_cell);
    // The selected cell counts as focused just while no item has the focus, and neither does while
    // the grid itself lacks it.
    s.focused = m_view->hasFocus() && (focused.isValid() ? focused.cell == m_cell : m_view->selectedCell() == m_cell);
    s.offscreen = m_view->visibleCellRect(m_cell).isEmpty();
    s.invisible = !m_view->isVisible();
    return s;
}

void *PinnedGridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The action interface is withheld from cells that take no taps, so that a screen reader does
    // not offer to press them.
    if (type == QAccessible::ActionInterface && takesTaps())
        return static_cast<QAccessibleActionInterface *>(this);
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

QStringList PinnedGridCellAccessible::actionNames() const
{
    return takesTaps() ? QStringList{pressAction()} : QStringList();
}

void PinnedGridCellAccessible::doAction(const QString &actionName)
{
    // Asked again at the time of the press, because the content may have changed since the client
    // read the action names.
    if (actionName == pressAction() && takesTaps())
        m_view->activate({m_cell, {}});
}

bool PinnedGridCellAccessible::takesTaps() const
{
    return isValid() && m_view->cellTakesTaps(m_cell);
}

// --- PinnedGridAccessibleCells

PinnedGridAccessibleCells::~PinnedGridAccessibleCells()
{
    // The interfaces are registered with Qt, so they would outlive this object if they were not
    // deleted here.
    dropInterfaces();
}

// The list is built on first use and kept until viewChanged, so that a client walking through the
// children does not make the view collect them at each step. The reference follows the cache: its
// content is cleared by the next viewChanged.
const QList<GridCell> &PinnedGridAccessibleCells::children()
{
    if (!m_childrenKnown) {
        m_children = m_view->accessibleCells();
        m_childrenKnown = true;
    }
    return m_children;
}

QAccessibleInterface *PinnedGridAccessibleCells::interfaceOf(const GridCell &cell)
{
    const auto it = m_ids.constFind(cell);
    if (it != m_ids.constEnd()) {
        // Qt may no longer know the id. A new interface is then registered below, and its id
        // replaces the old one in the map.
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*it))
            return iface;
    }
    auto *iface = new PinnedGridCellAccessible(m_view, cell, m_generation);
    m_ids.insert(cell, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

// The old interfaces go and the counter rises before the event is sent, so that a client that
// reacts to it gets cells of the new generation.
void PinnedGridAccessibleCells::reset()
{
    dropInterfaces();
    ++m_generation;
    viewChanged();
}

// Drops the child list but keeps the interfaces and the generation, so cells a client already
// holds stay usable. The list is cleared before the event, since a listener may ask for the
// children in response.
void PinnedGridAccessibleCells::viewChanged()
{
    m_childrenKnown = false;
    m_children.clear();
    QAccessibleEvent event(m_view, QAccessible::ObjectReorder);
    sendAccessibleEvent(&event);
}

bool PinnedGridAccessibleCells::isHeard()
{
    // Without a listener a move would only register an interface per cell it passes.
    return accessibleEventsHeard();
}

// Focus is announced before selection, and just when the caller says the grid has it; the
// selection is reported either way.
void PinnedGridAccessibleCells::selectionMoved(const GridCell &cell, bool focused)
{
    if (!isHeard())
        return;
    QAccessibleInterface *iface = interfaceOf(cell);
    if (focused)
        send(iface, QAccessible::Focus);
    send(iface, QAccessible::Selection);
}

void PinnedGridAccessibleCells::focusMoved(const GridCell &cell)
{
    if (!isHeard())
        return;
    send(interfaceOf(cell), QAccessible::Focus);
}

void PinnedGridAccessibleCells::send(QAccessibleInterface *iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
    sendAccessibleEvent(&event);
}

void PinnedGridAccessibleCells::dropInterfaces()
{
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
    // The ids must go together with the interfaces, or interfaceOf would look up cells that no
    // longer exist.
    m_ids.clear();
}
