#pragma once

// Helpers for driving real widgets in headless tests. Finders search the
// whole tree under a root (all top-level windows when root is null). Actions
// return false and log why (a missing, hidden or disabled widget) so a test
// reads `QVERIFY(clickText(screen, "Speichern"));`.

#include "support/wait.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

namespace testing_support {

// The first shown widget named objectName under root (root itself included),
// else the first hidden one, or nullptr.
[[nodiscard]] QWidget *findWidget(QWidget *root, const QString &objectName);

template<typename T>
[[nodiscard]] T *findWidget(QWidget *root, const QString &objectName)
{
    return qobject_cast<T *>(findWidget(root, objectName));
}

// The text a user reads on the widget: a button's text without its mnemonic
// "&", a label's text, a line edit's text or else its placeholder, a group
// box's title; empty for other widgets.
[[nodiscard]] QString visibleText(const QWidget *widget);

// What a user reads in a tool tip: Qt draws one that looks like markup as
// rich text (a "<b>x</b>" from the server would show as a bold x).
[[nodiscard]] QString toolTipAsRead(const QString &toolTip);

// Every widget under root whose visibleText() equals text, visible ones first.
[[nodiscard]] QList<QWidget *> findAllByText(QWidget *root, const QString &text);
// The first of findAllByText, or nullptr.
[[nodiscard]] QWidget *findByText(QWidget *root, const QString &text);

template<typename T>
[[nodiscard]] T *findByText(QWidget *root, const QString &text)
{
    for (QWidget *widget : findAllByText(root, text)) {
        if (auto *typed = qobject_cast<T *>(widget))
            return typed;
    }
    return nullptr;
}

// A left click on the widget's centre, once it is visible and enabled.
[[nodiscard]] bool click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);
[[nodiscard]] bool clickNamed(QWidget *root, const QString &objectName);
[[nodiscard]] bool clickText(QWidget *root, const QString &text);

// Focuses the widget and types text into it; a line edit, text edit or
// spin box is cleared first unless append is set.
[[nodiscard]] bool typeInto(QWidget *widget, const QString &text, bool append = false);
[[nodiscard]] bool typeIntoNamed(QWidget *root, const QString &objectName, const QString &text,
                                 bool append = false);
// Types into whatever has the keyboard focus.
[[nodiscard]] bool typeText(const QString &text);

[[nodiscard]] bool pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Presses the key in whatever has the keyboard focus.
[[nodiscard]] bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
[[nodiscard]] bool pressKeys(QWidget *widget, const QKeySequence &sequence);

// Waits until a visible widget of that name exists under root; nullptr on time-out.
[[nodiscard]] QWidget *waitForWidget(QWidget *root, const QString &objectName, int timeoutMs = 5000);
template<typename T>
[[nodiscard]] T *waitForWidget(QWidget *root, const QString &objectName, int timeoutMs = 5000)
{
    return qobject_cast<T *>(waitForWidget(root, objectName, timeoutMs));
}
// Waits until a visible widget showing text exists under root; nullptr on time-out.
[[nodiscard]] QWidget *waitForText(QWidget *root, const QString &text, int timeoutMs = 5000);
// Waits until no visible widget of that name is left under root.
[[nodiscard]] bool waitForWidgetGone(QWidget *root, const QString &objectName, int timeoutMs = 5000);

// Renders the widget into a PNG file, creating the folder; false when it cannot be written.
[[nodiscard]] bool grabToPng(QWidget *widget, const QString &path);

} // namespace testing_support
