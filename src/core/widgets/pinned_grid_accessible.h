#pragma once

// What assistive technology sees of a PinnedGridView, which has no widget
// per cell: the view is a table whose children are the cells in view
// (pinned ones included) in reading order, each made when first asked for
// and deleted with the content it described. Every cell can be asked for by
// row and column: the pinned header rows are its column headers, the pinned
// leading columns its row headers. A cell that takes taps has a press action.

#include "core/widgets/pinned_grid_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPointer>

// Installs the factory that gives grids their interface; once per run.
void installPinnedGridAccessible();

class PinnedGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PinnedGridAccessible(PinnedGridView *view);

    [[nodiscard]] void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    [[nodiscard]] QAccessibleInterface *caption() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *summary() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *cellAt(int row, int column) const override;
    [[nodiscard]] int selectedCellCount() const override;
    [[nodiscard]] QList<QAccessibleInterface *> selectedCells() const override;
    [[nodiscard]] QString columnDescription(int column) const override;
    [[nodiscard]] QString rowDescription(int row) const override;
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] int rowCount() const override;
    [[nodiscard]] int selectedColumnCount() const override { return 0; }
    [[nodiscard]] int selectedRowCount() const override { return 0; }
    [[nodiscard]] QList<int> selectedColumns() const override { return {}; }
    [[nodiscard]] QList<int> selectedRows() const override { return {}; }
    [[nodiscard]] bool isColumnSelected(int) const override { return false; }
    [[nodiscard]] bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface *focusChild() const override;
    // The viewport's: the scroll bars are no part of the table.
    [[nodiscard]] QRect rect() const override;

private:
    QPointer<PinnedGridView> m_view;
};

class PinnedGridCellAccessible final : public QAccessibleInterface,
                                       public QAccessibleActionInterface,
                                       public QAccessibleTableCellInterface {
public:
    PinnedGridCellAccessible(PinnedGridView *view, GridCell cell, int generation);

    [[nodiscard]] GridCell cell() const { return m_cell; }

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QWindow *window() const override;
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *parent() const override;
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] void *interface_cast(QAccessible::InterfaceType type) override;

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // QAccessibleTableCellInterface
    [[nodiscard]] bool isSelected() const override;
    [[nodiscard]] QList<QAccessibleInterface *> columnHeaderCells() const override;
    [[nodiscard]] QList<QAccessibleInterface *> rowHeaderCells() const override;
    [[nodiscard]] int columnIndex() const override { return m_cell.column; }
    [[nodiscard]] int rowIndex() const override { return m_cell.row; }
    [[nodiscard]] int columnExtent() const override { return 1; }
    [[nodiscard]] int rowExtent() const override { return 1; }
    [[nodiscard]] QAccessibleInterface *table() const override { return parent(); }

private:
    [[nodiscard]] bool takesTaps() const;

    QPointer<PinnedGridView> m_view;
    GridCell m_cell;
    int m_generation = 0;
};

// The view's record of its cell interfaces and the events it sends.
class PinnedGridAccessibleCells {
public:
    explicit PinnedGridAccessibleCells(PinnedGridView *view) : m_view(view) {}
    ~PinnedGridAccessibleCells();
    PinnedGridAccessibleCells(const PinnedGridAccessibleCells &) = delete;
    PinnedGridAccessibleCells &operator=(const PinnedGridAccessibleCells &) = delete;

    [[nodiscard]] int generation() const { return m_generation; }
    // The cells in view, in reading order.
    [[nodiscard]] const QList<GridCell> &children();
    [[nodiscard]] QAccessibleInterface *interfaceOf(const GridCell &cell);

    // New content: every cell interface goes; ObjectReorder.
    void reset();
    // A scroll or resize: other cells in view; ObjectReorder.
    void viewChanged();
    // Selection, and Focus while the grid's own focus is on the selection.
    void selectionMoved(const GridCell &cell, bool focused);
    void focusMoved(const GridCell &cell);

private:
    [[nodiscard]] static bool isHeard();
    void send(QAccessibleInterface *iface, QAccessible::Event type);
    void dropInterfaces();

    PinnedGridView *m_view;
    QHash<GridCell, QAccessible::Id> m_ids;
    QList<GridCell> m_children;
    bool m_childrenKnown = false;
    int m_generation = 0;
};
