#include "core/widgets/raw_paste_line_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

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
    if (auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &RawPasteLineEdit::pasteRaw);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
