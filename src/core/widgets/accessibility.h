#pragma once

// How our own controls present themselves to assistive technology where Qt
// cannot tell from their class what they are.

#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAccessibleEvent;
class QAccessibleInterface;
class QLabel;
class QModelIndex;
class QWidget;

// What a checkable button that selects something is.
enum class SelectableRole {
    PageTab,  // a segment of a tab bar
    Button,   // a row of a list of choices
    Radio,    // one of a group that holds exactly one choice: checked, not selected
};

// Exposes a checkable button that selects something with its real role,
// selected (a radio button: checked) while it is checked, and press as its only action,
// which clicks it as a tap does. Qt would expose it as a check box whose
// toggle action ticks it without anything being chosen.
void exposeAsSelectable(QAbstractButton *button, SelectableRole role);

// An error or status line that assistive technology reads out when it
// appears: exposed as an alert (screen readers on Linux present an alert as
// soon as it is shown), never as text with a made-up description.
void exposeAsAlert(QWidget *widget);
// For a line exposed as an alert whose news changed: names it by text and
// sends an alert event (which Windows screen readers read out).
void announceAlert(QWidget *widget, const QString &text);

// Ties a visible label to its field: the field is the label's buddy and is
// named by the label's text (a placeholder is no name).
void tieLabelToField(QLabel *label, QWidget *field);

// The program's main window to assistive technology: a frame (active while
// it is), whose children while a modal layer is open are that layer and what
// lies above it, so the covered page is not read out. Also lets the open
// popup menus appear among the application's windows (Qt leaves them out),
// and announces a text field's focus before Qt tells of its caret.
void exposeAsAppWindow(QWidget *window);

// From the first call on, Enter presses the focused button as Space does
// (a tab of a tab row too, never a box to tick). The main window, the tab
// rows and the modal layers call it.
void letEnterPressButtons();

// A widget that stands for a layer above the rest of its window (a dialog, a
// sheet, a page laid over the window): the window's interface shows only it
// and what lies above it while it is shown.
void markAsModalLayer(QWidget *layer);
[[nodiscard]] bool isModalLayer(const QWidget *widget);

// A focusable widget that acts as a button (a tile or card that opens what
// it shows): exposed as a button with press as its action, which presses
// Space on it as a keyboard user would.
void exposeAsPressable(QWidget *widget);

// Tells assistive technology of event. QAccessible drops events while none
// listens (always on the offscreen platform), so tests watch here.
void sendAccessibleEvent(QAccessibleEvent *event);
using AccessibleEventObserver = std::function<void(QAccessibleEvent *event)>;
void setAccessibleEventObserver(AccessibleEventObserver observer);
// Whether anyone (assistive technology or a test) hears sendAccessibleEvent.
[[nodiscard]] bool accessibleEventsHeard();

// Puts replacement in place of the interface Qt would build for widget (a
// factory would lose against Qt's own interfaces for its classes).
void replaceAccessibleInterface(QWidget *widget, QAccessibleInterface *replacement);

// What a row of a painted list is to assistive technology.
enum class ListRowKind {
    Item,      // a list item, named by its accessible text (else its display text)
    Heading,   // a title over the rows below it (a day), read out but never acted on
    Separator, // space between rows: no item, never named
};

// How the rows of an item view whose delegate paints them are read. Every
// row is an item unless kind says otherwise; an item that opens something
// has press (never Qt's toggle), which makes it current and calls open;
// selected marks the chosen row where the view keeps its own choice.
struct ListRows {
    std::function<ListRowKind(const QModelIndex &)> kind;
    std::function<bool(const QModelIndex &)> opens; // all items when unset
    std::function<void(const QModelIndex &)> open;  // no row opens anything when unset
    std::function<bool(const QModelIndex &)> selected;
};

// Exposes the view as a list whose children are its rows, one per model row
// (Qt's focus events count rows), each with the rectangle it is painted in.
// Qt would make every row a selectable cell with a toggle action. Focus that
// comes by keyboard lands on an item: with none current (or a heading) the
// first enabled item becomes current, unselected, and shows the ring.
void exposeListRows(QAbstractItemView *view, ListRows rows);
