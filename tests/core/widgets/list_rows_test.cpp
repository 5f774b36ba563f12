// The rows of a painted list to assistive technology: each model row one
// child of the list, read by its text, acting by press where it opens
// something, never by Qt's toggle, and placed where the view paints it.

#include "core/widgets/accessibility.h"
#include "support/accessibility_probe.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QAccessible>
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace list_rows_test {

using namespace testing_support;

namespace {

constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kOpensRole = Qt::UserRole + 2;

struct Row {
    const char *text;
    ListRowKind kind = ListRowKind::Item;
    bool opens = true;
    bool enabled = true;
    int height = 40;
};

// A day of a log: a heading, two changes, the space after them, a change that
// opens nothing and one that is greyed out.
const QList<Row> kRows{
    {"MO 02.03.", ListRowKind::Heading, false},
    {"Anna Berger, Dienst eingetragen"},
    {"Ben Kurz, Dienst gelöscht"},
    {"", ListRowKind::Separator, false, true, 10},
    {"Freigabe des Plans", ListRowKind::Item, false},
    {"Carla Dorn, Urlaub", ListRowKind::Item, true, false},
};

class SizedDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {200, index.data(Qt::SizeHintRole).toSize().height()};
    }
};

QStandardItem *itemOf(const Row &row)
{
    auto *item = new QStandardItem(QString::fromUtf8(row.text));
    item->setData(int(row.kind), kKindRole);
    item->setData(row.opens, kOpensRole);
    item->setData(QSize(200, row.height), Qt::SizeHintRole);
    item->setEditable(false);
    item->setEnabled(row.enabled);
    return item;
}

// A window with the list over the rows, exposed as the program exposes its painted lists.
struct ListWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QStandardItemModel *model = new QStandardItemModel(window.get());
    QListView *view = new QListView;
    QList<int> opened;
    int chosen = -1;

    explicit ListWindow(const QList<Row> &rows = kRows, int height = 300)
    {
        for (const Row &row : rows)
            model->appendRow(itemOf(row));
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(view);
        view->setModel(model);
        view->setItemDelegate(new SizedDelegate(view));
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setAccessibleName(QStringLiteral("Änderungen"));
        exposeListRows(view, {.kind = [](const QModelIndex &index) { return ListRowKind(index.data(kKindRole).toInt()); },
                              .opens = [](const QModelIndex &index) { return index.data(kOpensRole).toBool(); },
                              .open = [this](const QModelIndex &index) { opened << index.row(); },
                              .selected = [this](const QModelIndex &index) { return index.row() == chosen; }});
        window->resize(240, height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    [[nodiscard]] QAccessibleInterface *list() const { return accessibleOf(view); }
    [[nodiscard]] QAccessibleInterface *row(int index) const { return list()->child(index); }
    [[nodiscard]] QRect painted(int index) const
    {
        const QRect rect = view->visualRect(model->index(index, 0)).intersected(view->viewport()->rect());
        return {view->viewport()->mapToGlobal(rect.topLeft()), rect.size()};
    }
};

QStringList actionsOf(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

} // namespace

class ListRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRowIsAChildInOrder()
    {
        ListWindow w;
        QAccessibleInterface *list = w.list();
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Änderungen"));
        // Qt's focus events name the row by its model row: children count the same.
        QCOMPARE(list->childCount(), int(kRows.size()));
        for (int i = 0; i < kRows.size(); ++i) {
            QAccessibleInterface *row = list->child(i);
            QVERIFY(row);
            QCOMPARE(list->indexOfChild(row), i);
            QCOMPARE(row->parent(), list);
            // Asked again, the same interface: a screen reader keeps it by its id.
            QCOMPARE(list->child(i), row);
        }
        QCOMPARE(list->child(int(kRows.size())), nullptr);
    }

    void rowsAreReadAsTheyArePainted_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("focusable");
        const QStringList press{QAccessibleActionInterface::pressAction()};
        QTest::newRow("a day's heading") << 0 << QAccessible::Heading << "MO 02.03." << QStringList() << true;
        QTest::newRow("a change that opens") << 1 << QAccessible::ListItem << "Anna Berger, Dienst eingetragen" << press
                                             << true;
        QTest::newRow("the space after a card") << 3 << QAccessible::Separator << "" << QStringList() << false;
        QTest::newRow("a row that opens nothing") << 4 << QAccessible::ListItem << "Freigabe des Plans" << QStringList()
                                                  << true;
        QTest::newRow("a greyed-out row") << 5 << QAccessible::ListItem << "Carla Dorn, Urlaub" << QStringList()
                                          << false;
    }

    void rowsAreReadAsTheyArePainted()
    {
        QFETCH(int, row);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QStringList, actions);
        QFETCH(bool, focusable);
        ListWindow w;
        QAccessibleInterface *iface = w.row(row);
        QVERIFY(iface);
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // Never Qt's toggle: the rows tick nothing.
        QCOMPARE(actionsOf(iface), actions);
        QCOMPARE(bool(iface->state().focusable), focusable);
        QVERIFY(!iface->state().checkable);
    }

    void pressOpensTheRowAndMakesItCurrent()
    {
        ListWindow w;
        QAccessibleActionInterface *actions = w.row(2)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(w.opened, QList<int>{2});
        QCOMPARE(w.view->currentIndex().row(), 2);
        // A row without press does nothing when asked anyway.
        w.row(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        w.row(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(w.opened, QList<int>{2});
    }

    void stateFollowsTheChoiceAndTheFocus()
    {
        ListWindow w;
        QVERIFY(!w.row(1)->state().selected);
        QVERIFY(w.row(1)->state().selectable);
        // Headings and separators are never chosen.
        QVERIFY(!w.row(0)->state().selectable);
        w.chosen = 2;
        QVERIFY(w.row(2)->state().selected);
        QVERIFY(!w.row(1)->state().selected);

        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.view->setFocus();
        QVERIFY(waitUntil([&] { return w.view->hasFocus(); }));
        w.view->setCurrentIndex(w.model->index(1, 0));
        QVERIFY(w.row(1)->state().focused);
        QVERIFY(!w.row(2)->state().focused);
        QCOMPARE(w.list()->focusChild(), w.row(1));
        QTest::keyClick(w.view, Qt::Key_Down);
        QCOMPARE(w.list()->focusChild(), w.row(w.view->currentIndex().row()));
        w.view->clearFocus();
        QVERIFY(!w.row(w.view->currentIndex().row())->state().focused);
        QCOMPARE(w.list()->focusChild(), nullptr);
    }

    void keyboardFocusLandsOnAnItem_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<int>("expected");
        // Qt would make the heading current, and a heading paints no ring.
        QTest::newRow("Tab, nothing current") << -1 << Qt::TabFocusReason << 1;
        QTest::newRow("Shift+Tab, nothing current") << -1 << Qt::BacktabFocusReason << 1;
        QTest::newRow("Tab, the heading current") << 0 << Qt::TabFocusReason << 1;
        QTest::newRow("Tab, the space after a card current") << 3 << Qt::TabFocusReason << 4;
        QTest::newRow("Tab, an item current: kept") << 2 << Qt::TabFocusReason << 2;
        // A click makes the row it lands on current itself.
        QTest::newRow("a click, nothing current") << -1 << Qt::MouseFocusReason << -1;
    }

    void keyboardFocusLandsOnAnItem()
    {
        QFETCH(int, current);
        QFETCH(Qt::FocusReason, reason);
        QFETCH(int, expected);
        ListWindow w;
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // The window's activation focused the list already.
        w.view->clearFocus();
        w.view->selectionModel()->clearCurrentIndex();
        if (current >= 0)
            w.view->selectionModel()->setCurrentIndex(w.model->index(current, 0), QItemSelectionModel::NoUpdate);
        w.view->setFocus(reason);
        QVERIFY(w.view->hasFocus());
        QCOMPARE(w.view->currentIndex().row(), expected);
        // Current, not chosen: a mouse user's look keeps its selection.
        QVERIFY(!w.view->selectionModel()->hasSelection());
        if (expected >= 0)
            QCOMPARE(w.list()->focusChild(), w.row(expected));
    }

    void rowsLieWhereTheyArePainted()
    {
        // Room for the heading and two changes and half the separator.
        ListWindow w(kRows, 0);
        w.window->resize(240, 40 * 3 + 5 + 2 * w.view->frameWidth());
        QVERIFY(waitUntil([&] { return w.view->viewport()->height() == 125; }));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w.row(i)->rect(), w.painted(i));
            QVERIFY(!w.row(i)->state().invisible);
            QCOMPARE(w.list()->childAt(w.painted(i).center().x(), w.painted(i).center().y()), w.row(i));
        }
        // Cut at the viewport's edge.
        QCOMPARE(w.row(3)->rect().height(), 5);
        QVERIFY(w.list()->rect().contains(w.row(3)->rect()));
        // Below the edge: no place, and not shown.
        QVERIFY(w.row(4)->rect().isEmpty());
        QVERIFY(w.row(4)->state().invisible);
        QVERIFY(w.row(4)->state().offscreen);

        // Scrolled down, the rows move with their paint.
        w.view->scrollTo(w.model->index(5, 0), QAbstractItemView::PositionAtBottom);
        QVERIFY(w.row(0)->rect().isEmpty());
        QCOMPARE(w.row(5)->rect(), w.painted(5));
        QVERIFY(!w.row(5)->rect().isEmpty());
    }

    void newContentMakesNewRows()
    {
        ListWindow w;
        QAccessibleInterface *before = w.row(1);
        const QAccessible::Id id = QAccessible::uniqueId(before);
        w.model->insertRow(0, itemOf({"DI 03.03.", ListRowKind::Heading, false}));
        // Each child names its row again, the heading inserted above included.
        QCOMPARE(w.list()->childCount(), int(kRows.size()) + 1);
        QCOMPARE(w.row(1)->text(QAccessible::Name), QStringLiteral("MO 02.03."));
        QCOMPARE(w.row(0)->text(QAccessible::Name), QStringLiteral("DI 03.03."));
        QCOMPARE(w.row(0)->role(), QAccessible::Heading);
        // The moved row keeps its interface, so a screen reader keeps its place.
        QCOMPARE(w.row(2), before);
        QCOMPARE(w.list()->indexOfChild(before), 2);

        w.model->clear();
        w.model->appendRow(itemOf({"Eva Feld, Krank gemeldet"}));
        QCOMPARE(w.list()->childCount(), 1);
        QCOMPARE(w.row(0)->text(QAccessible::Name), QStringLiteral("Eva Feld, Krank gemeldet"));
        QCOMPARE(w.list()->child(1), nullptr);
        // A row that is gone has no interface any more.
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    }

    // Qt's interface for the view, built anew (as after a cache purge), is
    // still the list of rows: the factory makes it, not only the first call.
    void theFactoryMakesTheListAgain()
    {
        ListWindow w;
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(w.list()));
        QAccessibleInterface *again = w.list();
        QVERIFY(again);
        QCOMPARE(again->role(), QAccessible::List);
        QCOMPARE(again->child(0)->role(), QAccessible::Heading);
        QCOMPARE(actionsOf(again->child(1)), QStringList{QAccessibleActionInterface::pressAction()});
    }
};

VELMORANTHIX_TEST_MAIN(ListRowsTest)

} // namespace list_rows_test
#include "list_rows_test.moc"
