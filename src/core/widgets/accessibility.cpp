#include "core/widgets/accessibility.h"

#include "core/widgets/content_button.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {

class SelectableButtonAccessible final : public QAccessibleWidget {
public:
    SelectableButtonAccessible(QAbstractButton *button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    [[nodiscard]] QAbstractButton *button() const { return static_cast<QAbstractButton *>(object()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) {
            if (const auto *content = qobject_cast<const ContentButton *>(button()))
                return content->shownText();
            return button()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (role() == QAccessible::RadioButton) {
            state.checkable = true;
            state.checked = button()->isChecked();
        } else {
            state.selectable = true;
            state.selected = button()->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (button()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

class PressableAccessible final : public QAccessibleWidget {
public:
    PressableAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
        QCoreApplication::sendEvent(widget(), &release);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

constexpr char kModalLayer[] = "velmoranthixModalLayer";

// The window's own children that assistive technology sees now: while a
// modal layer is shown, the topmost one and what was raised above it.
QList<QWidget *> shownChildren(QWidget *window)
{
    QList<QWidget *> all;
    qsizetype from = 0;
    for (QObject *object : window->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        if (isModalLayer(child) && child->isVisible())
            from = all.size();
        all << child;
    }
    return all.mid(from);
}

class AppWindowAccessible final : public QAccessibleWidget {
public:
    explicit AppWindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(shownChildren(widget()).size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = shownChildren(widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren(widget()).indexOf(static_cast<QWidget *>(child->object())));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.active = widget()->isActiveWindow();
        // The window itself is no stop of Tab.
        s.focusable = false;
        return s;
    }
};

// Qt's application interface without popups: a menu that is open would have
// no place in the tree, so a screen reader could not reach its items.
QList<QWidget *> openPopups()
{
    QList<QWidget *> popups;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(top) && top->isVisible())
            popups << top;
    }
    return popups;
}

class AppAccessible final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openPopups().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleApplication::childCount();
        if (index < own)
            return QAccessibleApplication::child(index);
        const QList<QWidget *> popups = openPopups();
        return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - own)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child || !child->object() || !child->object()->isWidgetType())
            return own;
        const qsizetype at = openPopups().indexOf(static_cast<QWidget *>(child->object()));
        return at < 0 ? -1 : QAccessibleApplication::childCount() + int(at);
    }
};

// --- Painted lists

using ListRowsRegistry = QHash<const QObject *, std::shared_ptr<const ListRows>>;

ListRowsRegistry &listRowsRegistry()
{
    static ListRowsRegistry registry;
    return registry;
}

std::shared_ptr<const ListRows> listRowsOf(const QAbstractItemView *view)
{
    return view ? listRowsRegistry().value(view) : nullptr;
}

class ListRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListRowAccessible(QAbstractItemView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    [[nodiscard]] QModelIndex index() const { return m_index; }
    [[nodiscard]] const QAbstractItemView *view() const { return m_view; }

    bool isValid() const override { return m_view && m_index.isValid() && m_index.model() == m_view->model(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || kind() == ListRowKind::Separator)
            return {};
        if (t == QAccessible::Name) {
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    // Where the row is painted, cut to what shows of the viewport (a list
    // that grows with its rows scrolls in the page around it); empty while
    // scrolled away.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        QWidget *viewport = m_view->viewport();
        if (!viewport->isVisible())
            return {};
        const QRect painted = m_view->visualRect(m_index).intersected(viewport->visibleRegion().boundingRect());
        if (painted.isEmpty())
            return {};
        return {viewport->mapToGlobal(painted.topLeft()), painted.size()};
    }

    QAccessible::Role role() const override
    {
        switch (kind()) {
        case ListRowKind::Heading:
            return QAccessible::Heading;
        case ListRowKind::Separator:
            return QAccessible::Separator;
        case ListRowKind::Item:
            break;
        }
        return QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (rect().isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        const ListRowKind rowKind = kind();
        if (rowKind == ListRowKind::Separator)
            return state;
        if (!(m_index.flags() & Qt::ItemIsEnabled)) {
            state.disabled = true;
            return state;
        }
        state.focusable = true;
        state.focused = m_view->hasFocus() && m_index == m_view->currentIndex();
        const std::shared_ptr<const ListRows> rows = listRowsOf(m_view);
        if (rowKind == ListRowKind::Item && rows && rows->selected) {
            state.selectable = true;
            state.selected = rows->selected(m_index);
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return opens() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction() || !opens())
            return;
        const QModelIndex index = m_index;
        // Arrow keys go on from the row that was opened.
        m_view->setCurrentIndex(index);
        if (const std::shared_ptr<const ListRows> rows = listRowsOf(m_view); rows && rows->open)
            rows->open(index);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    [[nodiscard]] ListRowKind kind() const
    {
        const std::shared_ptr<const ListRows> rows = listRowsOf(m_view);
        return rows && rows->kind && isValid() ? rows->kind(m_index) : ListRowKind::Item;
    }

    [[nodiscard]] bool opens() const
    {
        if (!isValid() || kind() != ListRowKind::Item || !(m_index.flags() & Qt::ItemIsEnabled))
            return false;
        const std::shared_ptr<const ListRows> rows = listRowsOf(m_view);
        return rows && rows->open && (!rows->opens || rows->opens(m_index));
    }

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};

// The view as a list of its rows: child i is model row i, as Qt counts the
// child of a focus event. Row interfaces are made when asked for and made
// anew once their row moved or the model was reset.
class PaintedListAccessible final : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}

    ~PaintedListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    [[nodiscard]] QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(object()); }

    int childCount() const override
    {
        const QAbstractItemModel *model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface *child(int index) const override
    {
        QAbstractItemModel *model = view()->model();
        if (!model || index < 0 || index >= childCount())
            return nullptr;
        const auto *list = qobject_cast<const QListView *>(view());
        const QModelIndex at = model->index(index, list ? list->modelColumn() : 0, view()->rootIndex());
        if (m_rows.contains(index)) {
            if (ListRowAccessible *row = rowOf(m_rows.value(index)); row && row->isValid() && row->index() == at)
                return row;
            // The model changed: every row made so far finds its place again.
            placeRowsAgain();
            if (ListRowAccessible *row = rowOf(m_rows.value(index, 0)); row && row->index() == at)
                return row;
        }
        auto *row = new ListRowAccessible(view(), at);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const ListRowAccessible *>(child);
        return row && row->view() == view() && row->isValid() ? row->index().row() : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!view()->viewport()->rect().contains(at))
            return nullptr;
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    [[nodiscard]] static ListRowAccessible *rowOf(QAccessible::Id id)
    {
        return id ? static_cast<ListRowAccessible *>(QAccessible::accessibleInterface(id)) : nullptr;
    }

    // A row that moved keeps its interface (and a screen reader its id); one
    // that is gone loses it.
    void placeRowsAgain() const
    {
        QHash<int, QAccessible::Id> placed;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            ListRowAccessible *row = rowOf(it.value());
            if (row && row->isValid() && !placed.contains(row->index().row()))
                placed.insert(row->index().row(), it.value());
            else if (row)
                QAccessible::deleteAccessibleInterface(it.value());
        }
        m_rows = std::move(placed);
    }

    mutable QHash<int, QAccessible::Id> m_rows;
};
// A painted list taken by the keyboard shows where the keyboard is: with no
// current row (or a day's heading current) the first enabled item at or
// after it becomes current, without selecting it, so its delegate rings it.
// Qt would make the first row current, often a heading that paints no ring.
class ListShowsKeyboardPlace final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (view && view->selectionModel()) {
            if (const QModelIndex item = keyboardPlace(view); item.isValid() && item != view->currentIndex()) {
                // As Qt's own first row: the list does not scroll under the user.
                const bool scrolls = view->hasAutoScroll();
                view->setAutoScroll(false);
                view->selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
                view->setAutoScroll(scrolls);
            }
        }
        return false;
    }

private:
    [[nodiscard]] static bool isEnabledItem(const QAbstractItemView *view, const ListRows *rows, const QModelIndex &index)
    {
        const auto *list = qobject_cast<const QListView *>(view);
        return index.isValid() && (index.flags() & Qt::ItemIsEnabled) && !(list && list->isRowHidden(index.row()))
               && (!rows->kind || rows->kind(index) == ListRowKind::Item);
    }

    [[nodiscard]] static QModelIndex keyboardPlace(const QAbstractItemView *view)
    {
        const std::shared_ptr<const ListRows> rows = listRowsOf(view);
        const QAbstractItemModel *model = view->model();
        if (!rows || !model)
            return {};
        const QModelIndex current = view->currentIndex();
        if (isEnabledItem(view, rows.get(), current))
            return current;
        const auto *list = qobject_cast<const QListView *>(view);
        const int column = list ? list->modelColumn() : 0;
        const int count = model->rowCount(view->rootIndex());
        const int from = current.isValid() ? current.row() : 0;
        for (int i = 0; i < count; ++i) {
            const QModelIndex at = model->index((from + i) % count, column, view->rootIndex());
            if (isEnabledItem(view, rows.get(), at))
                return at;
        }
        return {};
    }
};

// Qt tells of the selection and caret that Tab sets in a text field (it
// selects the text) before it tells of the field's focus. Orca takes the
// first of those for the focus arriving, silently, and then finds nothing new
// in the focus event: the field is never announced. So the field takes the
// focus as if by a click, and selects its text once the focus has been told.
class FieldSelectsAfterFocus final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        auto *field = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (!field || !field->inputMask().isEmpty() || field->hasSelectedText()
            || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason))
            return false;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(field, &plain);
        QMetaObject::invokeMethod(
            field,
            [field] {
                if (field->hasFocus() && !field->hasSelectedText())
                    field->selectAll();
            },
            Qt::QueuedConnection);
        return true;
    }
};

constexpr char kPageTab[] = "velmoranthixPageTab";

// Enter presses the focused button as Space does: Qt leaves it to a dialog's
// default buttons, so outside a QDialog (our sheets and dialogs are overlays)
// Enter did nothing. A box to tick keeps Space alone; a tab of a tab row is
// chosen by Enter too.
class EnterPressesButton final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        if (const auto *push = qobject_cast<QPushButton *>(button); push && (push->autoDefault() || push->isDefault()))
            return false; // it presses itself
        if (button->isCheckable() && !button->property(kPageTab).toBool())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void letEnterPressButtons()
{
    static const bool installed = [] {
        qApp->installEventFilter(new EnterPressesButton(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

AccessibleEventObserver &accessibleEventObserver()
{
    static AccessibleEventObserver observer;
    return observer;
}

constexpr char kPressable[] = "velmoranthixPressable";

// Qt exposes a frame as a border, which Linux screen readers take for a
// frame, a window's role, and a stack of pages as a layered pane, read out on
// every move into a page: such a container is a panel (Client, Grouping when
// named). A widget marked pressable is a button, an item view whose rows
// are exposed (exposeListRows) a list of them. Factories installed later
// are asked first, so this one comes before Qt's own; it answers only at the
// object's own class, so a label or a button (both frames or widgets
// underneath) keeps Qt's interface.
QAccessibleInterface *ownWidgetFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->property(kPressable).toBool())
        return new PressableAccessible(widget, QAccessible::Button);
    if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && listRowsRegistry().contains(view))
        return new PaintedListAccessible(view);
    const QMetaObject *base = object->metaObject();
    while (base && base->className()[0] != 'Q')
        base = base->superClass();
    if (!base || (qstrcmp(base->className(), "QFrame") != 0 && qstrcmp(base->className(), "QStackedWidget") != 0))
        return nullptr;
    return new QAccessibleWidget(widget, widget->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Grouping);
}

void installOwnWidgetFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(ownWidgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

bool isModalLayer(const QWidget *widget)
{
    return widget && widget->property(kModalLayer).toBool();
}

void markAsModalLayer(QWidget *layer)
{
    if (layer)
        layer->setProperty(kModalLayer, true);
}

void exposeAsAppWindow(QWidget *window)
{
    if (!window)
        return;
    replaceAccessibleInterface(window, new AppWindowAccessible(window));
    static const bool applicationReplaced = [] {
        installOwnWidgetFactory();
        if (QAccessibleInterface *built = QAccessible::queryAccessibleInterface(qApp))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
        QAccessible::registerAccessibleInterface(new AppAccessible);
        qApp->installEventFilter(new FieldSelectsAfterFocus(qApp));
        letEnterPressButtons();
        return true;
    }();
    Q_UNUSED(applicationReplaced);
}

// Registered for the widget directly. One asked for while the widget was
// being built goes first.
void replaceAccessibleInterface(QWidget *widget, QAccessibleInterface *replacement)
{
    if (QAccessibleInterface *built = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
    QAccessible::registerAccessibleInterface(replacement);
}

void exposeAsSelectable(QAbstractButton *button, SelectableRole role)
{
    if (!button)
        return;
    QAccessible::Role exposed = QAccessible::Button;
    button->setProperty(kPageTab, role == SelectableRole::PageTab);
    letEnterPressButtons();
    if (role == SelectableRole::PageTab)
        exposed = QAccessible::PageTab;
    else if (role == SelectableRole::Radio)
        exposed = QAccessible::RadioButton;
    replaceAccessibleInterface(button, new SelectableButtonAccessible(button, exposed));
}

// Qt keeps an interface per object and class: one made while a base class
// is being built is not found once the widget is whole. The mark lets the
// factory make it when it is first asked for; a widget already whole gets it now.
void exposeAsPressable(QWidget *widget)
{
    if (!widget)
        return;
    installOwnWidgetFactory();
    widget->setProperty(kPressable, true);
    replaceAccessibleInterface(widget, new PressableAccessible(widget, QAccessible::Button));
}

void exposeAsAlert(QWidget *widget)
{
    if (widget)
        replaceAccessibleInterface(widget, new QAccessibleWidget(widget, QAccessible::AlertMessage));
}

void announceAlert(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    widget->setAccessibleName(text);
    QAccessibleEvent event(widget, QAccessible::Alert);
    sendAccessibleEvent(&event);
}

void sendAccessibleEvent(QAccessibleEvent *event)
{
    QAccessible::updateAccessibility(event);
    if (const AccessibleEventObserver &observer = accessibleEventObserver())
        observer(event);
}

void setAccessibleEventObserver(AccessibleEventObserver observer)
{
    accessibleEventObserver() = std::move(observer);
}

bool accessibleEventsHeard()
{
    return QAccessible::isActive() || bool(accessibleEventObserver());
}

void tieLabelToField(QLabel *label, QWidget *field)
{
    if (!label || !field)
        return;
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

void exposeListRows(QAbstractItemView *view, ListRows rows)
{
    if (!view)
        return;
    installOwnWidgetFactory();
    if (!listRowsRegistry().contains(view)) {
        QObject::connect(view, &QObject::destroyed, [view] { listRowsRegistry().remove(view); });
        view->installEventFilter(new ListShowsKeyboardPlace(view));
    }
    listRowsRegistry().insert(view, std::make_shared<const ListRows>(std::move(rows)));
    replaceAccessibleInterface(view, new PaintedListAccessible(view));
}
