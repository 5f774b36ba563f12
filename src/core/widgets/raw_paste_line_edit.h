#pragma once

// A one-line field whose pasted text keeps its line feeds and TABs (cells
// copied from a spreadsheet): the paste shortcut (Ctrl+V, Shift+Insert) and
// the context menu's "Einfügen" read the clipboard's text as it is and insert
// it at the cursor. Typed text never holds them (Tab moves the focus, Enter
// is returnPressed), so a caller tells a pasted list from typing by
// textChanged alone.
//
//   auto *first = new RawPasteLineEdit(row);
//   connect(first, &QLineEdit::textChanged, row, [](const QString &text) {
//       if (text.contains(u'\n') || text.contains(u'\t')) ... several people at once
//   });

#include <QLineEdit>

class RawPasteLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit RawPasteLineEdit(QWidget *parent = nullptr);

    // Replaces the selection (or inserts at the cursor) with text, unchanged.
    void insertRaw(const QString &text);
    // The clipboard's text through insertRaw.
    void pasteRaw();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
