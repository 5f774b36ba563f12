#include "core/widgets/raw_paste_line_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// Newer Qt names the entry "edit-paste"; Qt 6.4 gives it only its (translated) text and shortcut.
QAction *standardPasteAction(QMenu *menu)
{
    const QString text = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") || action->text().section(u'\t', 0, 0) == text)
            return action;
    }
    return nullptr;
}

} // namespace

RawPasteLineEdit::RawPasteLineEdit(QWidget *parent) : QLineEdit(parent) {}

void RawPasteLineEdit::insertRaw(const QString &text)
{
    if (isReadOnly() || (text.isEmpty() && !hasSelectedText()))
        return;
    // QLineEdit::insert keeps control characters; only its display shows them as blanks.
    insert(text);
}

void RawPasteLineEdit::pasteRaw()
{
    insertRaw(QGuiApplication::clipboard()->text());
}

void RawPasteLineEdit::keyPressEvent(QKeyEvent *event)
{
    const bool shiftInsert = event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier;
    if (event->matches(QKeySequence::Paste) || shiftInsert) {
        pasteRaw();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RawPasteLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QPointer<QMenu> menu = createStandardContextMenu();
    // The standard entry pastes through the line control; ours pastes raw.
    if (QAction *paste = standardPasteAction(menu)) {
        paste->setObjectName(QStringLiteral("edit-paste"));
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &RawPasteLineEdit::pasteRaw);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
