// The one-line field that takes pasted lines and cells as they are: every
// way of pasting keeps line feeds and TABs, and typing never adds them.

#include "core/widgets/raw_paste_line_edit.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace raw_paste_line_edit_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

// Two tests drive the field through real input. The first puts one text with a TAB, a CRLF and a
// line feed on the clipboard, pastes it once for each row of its data table and compares the field
// with that text character by character. The second types, presses Return and Tab, and then pastes
// into a read-only field. Both need a window that is exposed before keys are sent, and the
// clipboard is filled right before each paste because it is shared by the whole application.
class RawPasteLineEditTest final : public QObject {
    Q_OBJECT

private slots:
    void everyPasteKeepsLinesAndCells_data();
    void everyPasteKeepsLinesAndCells();
    void typingAddsNeither();
};

void RawPasteLineEditTest::everyPasteKeepsLinesAndCells_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+V") << u"ctrl-v"_s;
    QTest::newRow("Shift+Insert") << u"shift-insert"_s;
    QTest::newRow("context menu") << u"menu"_s;
}

void RawPasteLineEditTest::everyPasteKeepsLinesAndCells()
{
    QFETCH(QString, way);
    const QString pasted = u"Anna\tMeier\r\nBen Huber\n"_s;
    QApplication::clipboard()->setText(pasted);
    RawPasteLineEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setText(u"<>"_s);
    // The cursor stands between the two brackets, so text put at the start or the end, or
    // replacing the old text, would show in the result.
    field.setCursorPosition(1);
    // The spy starts after setText, so only the paste is counted.
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    if (way == u"ctrl-v"_s) {
        QVERIFY(pressKey(&field, Qt::Key_V, Qt::ControlModifier));
    } else if (way == u"shift-insert"_s) {
        QVERIFY(pressKey(&field, Qt::Key_Insert, Qt::ShiftModifier));
    } else {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), field.mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(&field, &event);
        QVERIFY(waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The action is looked up by its object name, not by its label, which depends on the
        // loaded translation.
        auto *paste = menu->findChild<QAction *>(u"edit-paste"_s);
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    }
    // One change with the whole text, pasted at the cursor.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(field.text(), u"<"_s + pasted + u">"_s);
    QCOMPARE(changed.first().first().toString(), field.text());
}

void RawPasteLineEditTest::typingAddsNeither()
{
    QWidget window;
    auto *field = new RawPasteLineEdit(&window);
    // A second field that can take the focus, so that Tab has somewhere to go; without it the
    // focus check below would prove nothing.
    auto *next = new QLineEdit(&window);
    next->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(typeInto(field, u"Anna"_s));
    QSignalSpy entered(field, &QLineEdit::returnPressed);
    QVERIFY(pressKey(field, Qt::Key_Return));
    QCOMPARE(entered.size(), 1);
    QVERIFY(pressKey(field, Qt::Key_Tab));
    QCOMPARE(field->text(), u"Anna"_s);
    QVERIFY(next->hasFocus());
    // A read-only field takes no paste.
    field->setReadOnly(true);
    QApplication::clipboard()->setText(u"x\ny"_s);
    field->pasteRaw();
    QCOMPARE(field->text(), u"Anna"_s);
}

VELMORANTHIX_TEST_MAIN(RawPasteLineEditTest)

} // namespace raw_paste_line_edit_test
#include "raw_paste_line_edit_test.moc"
