/*
 * Finds widgets in a live tree by object name or by the text they show, and drives them with
 * simulated mouse and key events. The finders fall back to a hidden match, so actions on a given
 * widget check it with usable() before sending anything; the forms that take no widget go to the
 * focus widget unchecked. The waitFor functions repeat a search through waitUntil(), which runs
 * the event loop between tries, so the tree can change while they wait.
 */
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QtDebug>

namespace testing_support {
namespace {

QList<QWidget *> searchRoots(QWidget *root)
{
    if (root)
        return {root};
    return QApplication::topLevelWidgets();
}

// root first, then its descendants in creation order.
QList<QWidget *> widgetsUnder(QWidget *root)
{
    QList<QWidget *> all;
    for (QWidget *top : searchRoots(root)) {
        all.append(top);
        all.append(top->findChildren<QWidget *>());
    }
    return all;
}

// Turns "Save && &Quit" into "Save & Quit": the pair is parked as the control character 1, the
// lone "&" goes, then the parked one comes back as "&". Removing first would delete literal
// ampersands too.
QString withoutMnemonic(QString text)
{
    // "&&" is a literal ampersand; a single "&" marks the shortcut letter.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Names a widget in the warnings, for example QPushButton "signIn" (Anmelden). The pointer must
// not be null. All three values go through one arg() call, so a "%2" inside a widget's own text is
// left alone.
QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), visibleText(widget));
}

// The null check comes first because the later checks and describe() dereference the widget. A
// hidden or disabled ancestor also fails it, since Qt reports the effective state.
bool usable(QWidget *widget, const char *action)
{
    if (!widget) {
        qWarning("%s: no widget", action);
        return false;
    }
    if (!widget->isVisible()) {
        qWarning("%s: %s is not visible", action, qPrintable(describe(widget)));
        return false;
    }
    if (!widget->isEnabled()) {
        qWarning("%s: %s is disabled", action, qPrintable(describe(widget)));
        return false;
    }
    return true;
}

// A widget receives the keyboard focus only in the active window, so the window is activated
// first.
void focus(QWidget *widget)
{
    if (QWidget *window = widget->window(); window && !window->isActiveWindow()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    // With this reason a line edit keeps its cursor position, whereas a tab focus would select the
    // whole text and the next key would replace it.
    widget->setFocus(Qt::OtherFocusReason);
}

// QTest::keyClicks only knows ASCII; umlauts and other text go in as key
// events that carry the text, as an input method would deliver them.
void keyClicks(QWidget *widget, const QString &text)
{
    // Whole code points, so a character outside the basic plane stays one event instead of two
    // surrogate halves.
    for (const char32_t codePoint : text.toUcs4()) {
        // Printable ASCII only: "a" (0x61) is clicked as a key, while "ü" (0xfc) and control
        // characters take the other branch.
        if (codePoint >= 0x20 && codePoint < 0x7f) {
            QTest::keyClick(widget, char(codePoint));
        } else {
            const QString character = QString::fromUcs4(&codePoint, 1);
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
        }
    }
}

} // namespace

// A hidden match is only remembered while the search goes on through the remaining roots, so a
// shown widget in a later window beats a hidden one in an earlier window.
QWidget *findWidget(QWidget *root, const QString &objectName)
{
    // A rebuilt view keeps its old content, hidden, until the event loop
    // deletes it: the shown widget of that name wins.
    QWidget *first = nullptr;
    for (QWidget *top : searchRoots(root)) {
        QList<QWidget *> named = top->findChildren<QWidget *>(objectName);
        if (top->objectName() == objectName)
            named.prepend(top);
        for (QWidget *widget : std::as_const(named)) {
            if (widget->isVisible())
                return widget;
            if (!first)
                first = widget;
        }
    }
    return first;
}

// Reads the property whether or not the widget is shown. A label's text comes back raw, with any
// markup or "&" in it.
QString visibleText(const QWidget *widget)
{
    if (!widget)
        return {};
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return withoutMnemonic(button->text());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return withoutMnemonic(box->title());
    return {};
}

// Compares whole strings, case included, and keeps tree order within the shown and the hidden
// group. An empty text matches the widgets whose visibleText() is empty, plain containers among
// them.
QList<QWidget *> findAllByText(QWidget *root, const QString &text)
{
    QList<QWidget *> shown;
    QList<QWidget *> hidden;
    for (QWidget *widget : widgetsUnder(root)) {
        bool matches = visibleText(widget) == text;
        // A filled line edit still answers to its placeholder.
        if (!matches) {
            // visibleText() already covers the placeholder of an empty edit, so this matters only
            // once the edit holds text.
            if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
                matches = !edit->placeholderText().isEmpty() && edit->placeholderText() == text;
        }
        if (matches)
            (widget->isVisible() ? shown : hidden).append(widget);
    }
    return shown + hidden;
}

QWidget *findByText(QWidget *root, const QString &text)
{
    const QList<QWidget *> found = findAllByText(root, text);
    return found.isEmpty() ? nullptr : found.constFirst();
}

bool click(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!usable(widget, "click"))
        return false;
    QTest::mouseClick(widget, button, modifiers, widget->rect().center());
    return true;
}

bool clickNamed(QWidget *root, const QString &objectName)
{
    QWidget *widget = findWidget(root, objectName);
    if (!widget) {
        qWarning("clickNamed: no widget named \"%s\"", qPrintable(objectName));
        return false;
    }
    return click(widget);
}

bool clickText(QWidget *root, const QString &text)
{
    QWidget *widget = findByText(root, text);
    if (!widget) {
        qWarning("clickText: no widget shows \"%s\"", qPrintable(text));
        return false;
    }
    return click(widget);
}

// The characters go in at the cursor, so append adds to the end only if the cursor stands there.
bool typeInto(QWidget *widget, const QString &text, bool append)
{
    if (!usable(widget, "typeInto"))
        return false;
    focus(widget);
    if (!append) {
        // These classes have no common base with a clear(), hence the chain of casts; other
        // widgets keep their content and just receive the keys.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->clear();
        else if (auto *textEdit = qobject_cast<QTextEdit *>(widget))
            textEdit->clear();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            plain->clear();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
            spin->clear();
    }
    keyClicks(widget, text);
    return true;
}

bool typeIntoNamed(QWidget *root, const QString &objectName, const QString &text, bool append)
{
    QWidget *widget = findWidget(root, objectName);
    if (!widget) {
        qWarning("typeIntoNamed: no widget named \"%s\"", qPrintable(objectName));
        return false;
    }
    return typeInto(widget, text, append);
}

// Fails when no widget of the program has the focus, for instance while none of its windows is
// active. Existing content is not cleared.
bool typeText(const QString &text)
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget) {
        qWarning("typeText: nothing has the keyboard focus");
        return false;
    }
    keyClicks(widget, text);
    return true;
}

// Sends the key straight to the widget without calling focus() first, unlike typeInto().
bool pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!usable(widget, "pressKey"))
        return false;
    QTest::keyClick(widget, key, modifiers);
    return true;
}

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget) {
        qWarning("pressKey: nothing has the keyboard focus");
        return false;
    }
    QTest::keyClick(widget, key, modifiers);
    return true;
}

bool pressKeys(QWidget *widget, const QKeySequence &sequence)
{
    if (!usable(widget, "pressKeys"))
        return false;
    QTest::keySequence(widget, sequence);
    return true;
}

QWidget *waitForWidget(QWidget *root, const QString &objectName, int timeoutMs)
{
    // The event loop runs between tries and may delete the root, which sets this pointer to null.
    QPointer<QWidget> guardedRoot = root;
    QWidget *found = nullptr;
    const bool ok = waitUntil(
        [&] {
            // A null root passed on would mean all windows, so a deleted root has to end the try
            // here; the wait then runs to its time-out.
            if (root && !guardedRoot)
                return false;
            for (QWidget *widget : widgetsUnder(guardedRoot)) {
                if (widget->objectName() == objectName && widget->isVisible()) {
                    // Set only in the try that succeeds; waitUntil() then returns without running
                    // the event loop again, so the widget still exists.
                    found = widget;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!ok)
        qWarning("waitForWidget: no visible widget named \"%s\" after %d ms", qPrintable(objectName), timeoutMs);
    return ok ? found : nullptr;
}

QWidget *waitForText(QWidget *root, const QString &text, int timeoutMs)
{
    QPointer<QWidget> guardedRoot = root;
    QWidget *found = nullptr;
    const bool ok = waitUntil(
        [&] {
            if (root && !guardedRoot)
                return false;
            // Shown matches come first, so a hidden first entry means that none is visible.
            const QList<QWidget *> matches = findAllByText(guardedRoot, text);
            if (matches.isEmpty() || !matches.constFirst()->isVisible())
                return false;
            found = matches.constFirst();
            return true;
        },
        timeoutMs);
    if (!ok)
        qWarning("waitForText: no visible widget shows \"%s\" after %d ms", qPrintable(text), timeoutMs);
    return ok ? found : nullptr;
}

// Hidden counts as gone just like deleted. So does a widget that has not appeared yet; wait for it
// first if its disappearance is what matters.
bool waitForWidgetGone(QWidget *root, const QString &objectName, int timeoutMs)
{
    QPointer<QWidget> guardedRoot = root;
    const bool ok = waitUntil(
        [&] {
            if (root && !guardedRoot)
                return true;
            for (QWidget *widget : widgetsUnder(guardedRoot)) {
                if (widget->objectName() == objectName && widget->isVisible())
                    return false;
            }
            return true;
        },
        timeoutMs);
    if (!ok)
        qWarning("waitForWidgetGone: \"%s\" still visible after %d ms", qPrintable(objectName), timeoutMs);
    return ok;
}

bool grabToPng(QWidget *widget, const QString &path)
{
    if (!widget) {
        qWarning("grabToPng: no widget");
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning("grabToPng: cannot create %s", qPrintable(info.absolutePath()));
        return false;
    }
    const QPixmap pixmap = widget->grab();
    if (pixmap.isNull() || !pixmap.save(path, "PNG")) {
        qWarning("grabToPng: cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

// For example "<b>x</b>" gives "x", while a text without markup comes back unchanged.
QString toolTipAsRead(const QString &toolTip)
{
    // As QToolTip's label decides (Qt::AutoText); non-breaking spaces read as spaces.
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText().replace(QChar::Nbsp, u' ');
}

} // namespace testing_support
