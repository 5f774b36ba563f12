// The multi-line field with a character limit, and the choice chip.

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/limited_text_edit.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace limited_text_and_chip_test {

using namespace Qt::StringLiterals;

namespace {

// Walks the UTF-16 units of the text: a high surrogate must be followed at once by a low one, and
// a low one met on its own is stray. A text that ends on a high surrogate, as one cut through an
// emoji would, gives true; an empty text gives false.
bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Steps over the low half of a whole pair, which the next pass would otherwise report
            // as stray.
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// Hands over the text as one input method commit, so both halves of an emoji arrive together
// rather than key by key. sendEvent returns only once the field has handled the event, so the
// event can live on the stack and callers can check the text right away.
void commit(QWidget *field, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

} // namespace

// Each slot builds its own widgets; the fonts and the theme are shared, loaded once by
// initTestCase before the first slot. A slot with a _data partner runs once for each of its rows.
class LimitedTextAndChipTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void limit_data();
    void limit();
    void setTextCutsWhole();
    void linesFitWithoutScrolling_data();
    void linesFitWithoutScrolling();
    void chipLabelAndSelection();
    void filterChipKeepsItsWidth();
    void counterFollowsTheText();
};

void LimitedTextAndChipTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so that the theme outlives this slot and is still there while the later ones run.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void LimitedTextAndChipTest::limit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("how");  // "type", "paste" or "commit"
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    // One character to the reader but two UTF-16 units, and the limit of 5 counts units: "abc" and
    // the emoji make 3 + 2 = 5, which just fits and leaves the cursor at 5.
    const QString emoji = u"\U0001F600"_s;
    QTest::newRow("typed past the limit") << u"abc"_s << 3 << u"type"_s << u"defgh"_s << u"abcde"_s << 5;
    QTest::newRow("pasted at the end") << u"ab"_s << 2 << u"paste"_s << u"cdefgh"_s << u"abcde"_s << 5;
    // Four units are there, so one is free: only "c" goes in at position 2, "yz" stays behind it,
    // and the cursor ends at 3.
    QTest::newRow("pasted in the middle keeps the rest") << u"abyz"_s << 2 << u"paste"_s << u"cdefgh"_s << u"abcyz"_s << 3;
    QTest::newRow("emoji fits at the limit") << u"abc"_s << 3 << u"commit"_s << emoji << (u"abc"_s + emoji) << 5;
    QTest::newRow("emoji one short of room goes whole") << u"abcd"_s << 4 << u"commit"_s << emoji << u"abcd"_s << 4;
    // Two units are free. "d" takes one, the emoji needs two and is dropped, and "e" is not moved
    // up into the unit left over: the input is cut at one point, not filtered.
    QTest::newRow("pasted emoji across the limit") << u"abc"_s << 3 << u"paste"_s << (u"d"_s + emoji + u"e"_s)
                                                   << u"abcd"_s << 4;
    QTest::newRow("nothing left to add") << u"abcde"_s << 5 << u"commit"_s << emoji << u"abcde"_s << 5;
}

void LimitedTextAndChipTest::limit()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    LimitedTextEdit field(5, 2, 4);
    field.show();
    field.setText(before);
    QTextCursor place = field.textCursor();
    // textCursor() returns a copy, so the new position counts only once setTextCursor hands it
    // back. It must follow setText, as the position has to exist in the text.
    place.setPosition(cursor);
    field.setTextCursor(place);
    field.setFocus();
    if (how == u"type") {
        QTest::keyClicks(&field, input);
    } else if (how == u"paste") {
        QApplication::clipboard()->setText(input);
        field.paste();
    } else {
        commit(&field, input);
    }
    QCOMPARE(field.text(), after);
    QVERIFY(!hasLoneSurrogate(field.text()));
    QCOMPARE(field.textCursor().position(), cursorAfter);
}

void LimitedTextAndChipTest::setTextCutsWhole()
{
    LimitedTextEdit field(5, 2, 4);
    // Four units and two make 6, one over the limit, so the emoji goes as a whole here too,
    // without any typing or pasting involved.
    field.setText(u"abcd\U0001F600"_s);
    QCOMPARE(field.text(), u"abcd"_s);
    // The field shows no counter of its own: it is the text and nothing else.
    QVERIFY(field.findChildren<QLabel *>().isEmpty());
}

void LimitedTextAndChipTest::linesFitWithoutScrolling_data()
{
    QTest::addColumn<int>("minLines");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("one line field, one line") << 1 << 1 << 1 << false;
    QTest::newRow("one line field, two lines") << 1 << 1 << 2 << true;
    QTest::newRow("two to four, empty") << 2 << 4 << 0 << false;
    // With -1 setText is never called, whereas 0 sets an empty text: a field must have its height
    // from the start, not only after its first text.
    QTest::newRow("one line field, never set") << 1 << 1 << -1 << false;
    QTest::newRow("two to four, three") << 2 << 4 << 3 << false;
    QTest::newRow("two to four, four") << 2 << 4 << 4 << false;
    QTest::newRow("two to four, six") << 2 << 4 << 6 << true;
}

// The field is as high as its lines under the theme's border and padding, also when focused (wider border).
void LimitedTextAndChipTest::linesFitWithoutScrolling()
{
    QFETCH(int, minLines);
    QFETCH(int, maxLines);
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new LimitedTextEdit(500, minLines, maxLines, &window);
    column->addWidget(field);
    column->addStretch();
    window.resize(400, 400);
    window.show();
    // Heights are final only after the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << u"Zeile %1"_s.arg(i + 1);
    if (lines >= 0)
        field->setText(text.join(u'\n'));
    // From here -1 and 0 both mean no lines.
    lines = std::max(lines, 0);
    for (bool focused : {false, true}) {
        if (focused) {
            window.activateWindow();
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
        }
        // Lets pending layout and resize events run, so that the height measured belongs to the
        // present focus state.
        QCoreApplication::processEvents();
        QCOMPARE(field->verticalScrollBar()->maximum() > 0, scrolls);
        // The lines that must be visible at once: an empty field of two to four lines still shows
        // 2, and six lines show 4 and scroll for the rest.
        const int shown = std::clamp(lines, minLines, maxLines);
        QVERIFY2(field->viewport()->height() >= shown * field->fontMetrics().lineSpacing(),
                 qPrintable(u"viewport %1 px for %2 lines"_s.arg(field->viewport()->height()).arg(shown)));
    }
}

void LimitedTextAndChipTest::chipLabelAndSelection()
{
    ChoiceChip chip(u"Ohne Auffälligkeiten 3"_s);
    chip.show();
    QCOMPARE(chip.text(), u"Ohne Auffälligkeiten 3"_s);
    const QSize plain = chip.sizeHint();
    QVERIFY(testing_support::click(&chip));
    QVERIFY(chip.isChecked());
    // Selected it neither gains a check mark nor moves its neighbours.
    QCOMPARE(chip.sizeHint(), plain);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&chip);
    QVERIFY(face);
    QVERIFY(face->state().selected);
    QVERIFY(!face->state().checkable);
}

void LimitedTextAndChipTest::filterChipKeepsItsWidth()
{
    // Both chips carry the same label, so a difference in width can come only from the form.
    ChoiceChip choice(u"DGKP"_s);
    ChoiceChip filter(u"DGKP"_s, nullptr, ChoiceChip::Form::Filter);
    QCOMPARE(filter.form(), ChoiceChip::Form::Filter);
    filter.show();
    const QSize off = filter.sizeHint();
    // Room for the check mark is kept while off, so that ticking moves nothing.
    QVERIFY(off.width() > choice.sizeHint().width());
    // Taken before the click: the size must stay equal, so the picture is what has to differ.
    const QImage plain = filter.grab().toImage();
    QVERIFY(testing_support::click(&filter));
    QVERIFY(filter.isChecked());
    QCOMPARE(filter.sizeHint(), off);
    QVERIFY(filter.grab().toImage() != plain);
}

void LimitedTextAndChipTest::counterFollowsTheText()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new LimitedTextEdit(10, 3, 5, &window);
    column->addWidget(field);
    QLabel *counter = field->createCounter(&window);
    column->addWidget(counter, 0, Qt::AlignRight);
    window.show();
    QCOMPARE(counter->text(), u"0/10"_s);
    // The word has 12 letters and the limit is 10, so the last two are refused and the counter
    // stops at 10/10.
    QVERIFY(testing_support::typeInto(field, u"Vereinbarung"_s));
    QCOMPARE(field->text(), u"Vereinbaru"_s);
    QCOMPARE(counter->text(), u"10/10"_s);
    QCOMPARE(counter->accessibleName(), u"10 von 10 Zeichen"_s);
    field->setText(u"BV"_s);
    QCOMPARE(counter->text(), u"2/10"_s);
    // The counter is a child of the window, so Qt's parent rule alone would leave it alive here.
    // The check is retried because the removal may need the event loop.
    delete field;
    // The counter goes with its field.
    QTRY_VERIFY(!window.findChild<QLabel *>(u"limited-text-counter"_s));
}

VELMORANTHIX_TEST_MAIN(LimitedTextAndChipTest)

} // namespace limited_text_and_chip_test
#include "limited_text_and_chip_test.moc"
