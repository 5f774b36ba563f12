// The form kit: validation on submit, the guarded write against the server,
// the numeric fields and their checks.

#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace form_kit_test {

using Reply = HttpTestServer::Reply;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;

using OptText = std::optional<QString>;
using OptInt = std::optional<qint64>;

namespace {

// Wraps the field messages in an ApiException and hands it over as an exception_ptr, the form
// describeError() takes. The fields come by value and are moved in, so a caller may pass a
// temporary list.
std::exception_ptr apiFailure(FieldErrors fields)
{
    return std::make_exception_ptr(ApiException(422, u"VALIDATION"_s, u"Bitte Eingaben prüfen."_s, std::move(fields)));
}

// Nests the given exception inside a runtime_error. throw_with_nested() captures whatever
// exception is being handled at that moment, so inner has to be rethrown and caught first; outside
// that catch block nothing would be nested. The outer catch then turns the pair back into a
// pointer. inner must not be null, since rethrow_exception() requires a real exception.
std::exception_ptr wrapped(std::exception_ptr inner)
{
    try {
        try {
            std::rethrow_exception(inner);
        } catch (...) {
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Not reached, because rethrow_exception() does not return; it only gives the function a value
    // on its last path.
    return {};
}

} // namespace

// Qt Test runs each slot by itself and, where a slot of the same name ending in _data exists, once
// per row of that table. Q_OBJECT stands in a .cpp here, so the .moc include at the end of the
// file has to stay: without it the meta-object code is not linked in.
class FormKitTest final : public QObject {
    Q_OBJECT

private slots:
    void describeErrorWithFields_data();
    void describeErrorWithFields();
    void validateOnSubmitWaitsForTheFirstSubmit();
    void fieldFrameTakesAFormsLabelStyle();
    void guardedWriteSucceeds();
    void guardedWriteFailsWithFieldErrors();
    void guardedWriteOfAGoneEditor();

    void validateIntegerInput_data();
    void validateIntegerInput();
    void validateDurationInput_data();
    void validateDurationInput();
    void durationInputText_data();
    void durationInputText();
    void durationFieldHint();
    void integerFieldKeepsDigits();

private:
    // Belongs to the fixture and not to a test body, so a server is still there when a check fails
    // and its test returns early. Each guarded write test puts a new one in its place, with a
    // fresh set of replies.
    std::unique_ptr<HttpTestServer> m_server;
};

// ---------------------------------------------------------------------------
// Checks, the guarded write

void FormKitTest::describeErrorWithFields_data()
{
    // The values streamed into a row must match these columns in number, order and type.
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");
    // weeklyMinutes comes before email on purpose: sorted by key, email would be first, so the
    // expected text also proves that the given order is kept.
    const auto two = apiFailure({{u"weeklyMinutes"_s, u"Höchstens 60:00 h."_s}, {u"email"_s, u"Ungültige E-Mail-Adresse."_s}});
    QTest::newRow("two field errors in server order")
        << two << u"Bitte Eingaben prüfen. Höchstens 60:00 h. Ungültige E-Mail-Adresse."_s;
    const auto plain = apiFailure({});
    // Without field messages the formatter must add nothing, so the plain describeError() text is
    // the expected value here and in the last row.
    QTest::newRow("no field errors") << plain << describeError(plain);
    // The outer text "provider" must not show up: the description has to look through the nesting
    // to the ApiException inside.
    QTest::newRow("wrapped by a provider") << wrapped(two) << u"Bitte Eingaben prüfen. Höchstens 60:00 h. Ungültige E-Mail-Adresse."_s;
    const auto other = std::make_exception_ptr(std::runtime_error("kaputt"));
    QTest::newRow("not from the server") << other << describeError(other);
}

void FormKitTest::describeErrorWithFields()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    QCOMPARE(describeError(error, summaryAndFieldErrorTexts), expected);
}

void FormKitTest::validateOnSubmitWaitsForTheFirstSubmit()
{
    auto form = std::make_unique<QWidget>();
    auto *edit = new QLineEdit;
    auto *field = new FieldFrame(u"Name"_s, edit, {}, nullptr, form.get());
    auto *validation = new ValidateOnSubmit(form.get());
    // The check returns a message for bad input and nullopt for good input. It trims first, so a
    // name of blanks counts as empty.
    validation->addField(field, [edit]() -> OptText {
        return edit->text().trimmed().isEmpty() ? OptText(u"Bitte einen Namen eingeben."_s) : std::nullopt;
    });
    form->show();

    // Typing and deleting leaves the field empty, which the check would reject. That no error
    // shows therefore proves that the check did not run, not that it passed.
    QVERIFY(testing_support::typeInto(edit, u"x"_s));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!field->error());  // before the first submit nothing is checked
    QVERIFY(!validation->validatesOnChange());

    // The first submit does two things at once: it puts the message on the field and turns on
    // checking at each change.
    QVERIFY(!validation->validateForm());
    QCOMPARE(field->error(), OptText(u"Bitte einen Namen eingeben."_s));
    QVERIFY(validation->validatesOnChange());
    QVERIFY(testing_support::typeInto(edit, u"Chirurgie"_s));
    QVERIFY(!field->error());  // from now on every change checks
    // Ctrl+A and Backspace empty the field through real key events, so the error must come back
    // without another validateForm().
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(field->error());

    // The form gone: false, and the mode switches anyway.
    auto orphan = std::make_unique<QWidget>();
    // This object lives on the stack but has the form as its parent. It must be detached before
    // the form goes, or the form would delete it as a child and the end of the scope would destroy
    // it again.
    ValidateOnSubmit detached(orphan.get());
    detached.setParent(nullptr);
    orphan.reset();
    QVERIFY(!detached.validateForm());
    QVERIFY(detached.validatesOnChange());
}

// A form with a look of its own restyles the caption; the style sheet must not undo the font.
void FormKitTest::fieldFrameTakesAFormsLabelStyle()
{
    QWidget form;
    auto *edit = new QLineEdit;
    auto *frame = new FieldFrame(u"Vorname"_s, edit, u"Hinweis"_s, nullptr, &form);
    const QColor grey(0x55, 0x66, 0x77);
    frame->setLabelStyle(TextRole::LabelLarge, grey);
    form.show();
    // Style sheets take effect when a widget is polished, at the latest when it is shown. Only
    // after that can the test tell whether the sheet has overridden the font.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *label = testing_support::findWidget<QLabel>(frame, u"field-label"_s);
    QVERIFY(label);
    // Taken from the tokens and not written out as numbers, so a change to the type scale does not
    // break the test.
    const QFont expected = DesignTokens::of().textStyle(TextRole::LabelLarge).font();
    QCOMPARE(label->font().pixelSize(), expected.pixelSize());
    QCOMPARE(label->font().weight(), expected.weight());
    // Read through the role the label paints its text with, so the colour compared is the one on
    // screen.
    QCOMPARE(label->palette().color(label->foregroundRole()), grey);
    QCOMPARE(label->buddy(), edit);  // still the field's caption
}

namespace {

// A small editor: one field, the error line, a guarded save against the server.
struct Editor {
    // Root of the widget tree. The struct has no destructor, so a test deletes this widget itself,
    // and the other widget pointers must not be used afterwards.
    QWidget *widget = new QWidget;
    QLineEdit *edit = new QLineEdit;
    FieldFrame *field = nullptr;
    ErrorLine *error = nullptr;
    // The two buttons start without a parent; adding them to the column below makes them children
    // of the widget.
    BusyButton *save = new BusyButton(u"Speichern"_s);
    QPushButton *cancel = new QPushButton(u"Abbrechen"_s);
    GuardedAction *action = nullptr;
    // Kept in the struct and not in a widget, so it can still be read after the widget has been
    // deleted.
    int successes = 0;

    Editor()
    {
        auto *column = new QVBoxLayout(widget);
        error = new ErrorLine(ErrorLine::Look::Form, widget);
        field = new FieldFrame(u"Wochenstunden"_s, edit, {}, nullptr, widget);
        column->addWidget(error);
        column->addWidget(field);
        column->addWidget(save);
        column->addWidget(cancel);
        // The save button shows the busy state, the error line takes the summary, and the buttons
        // in the list are off while the write runs.
        action = new GuardedAction(widget, save, error, {cancel});
        // The key must be spelled as in the server's fieldErrors, as this is how a message finds
        // its field.
        action->bindField(u"weeklyMinutes"_s, field);
        // Left empty because the tests start the write through run() and not with a click.
        save->setAction([] {});
        widget->show();
    }

    // Starts the write and returns while the request is still open. The request lambda holds its
    // own shared pointer to the client and does not depend on the caller's variable. The success
    // lambda holds this, so the struct must outlive the write even where its widget does not.
    void run(const std::shared_ptr<ApiClient> &client)
    {
        action->run(
            [client]() -> QCoro::Task<void> {
                Json body = Json::object();
                // 150:00 in minutes, 150 × 60 = 9000, the same value the tests type into the
                // field.
                body["weeklyMinutes"] = 9000;
                (void)co_await client->put(u"/members/7"_s, std::move(body));
            },
            [this] { ++successes; });
    }
};

} // namespace

void FormKitTest::guardedWriteSucceeds()
{
    m_server = std::make_unique<HttpTestServer>();
    // The path includes /api because the client's base address ends in it, while run() asks for
    // /members/7 only.
    m_server->on("PUT", u"/api/members/7"_s, Reply::json({{"ok", true}}).delayed(50));
    const auto client = std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient());
    Editor editor;
    editor.edit->setText(u"150:00"_s);
    // Old messages on the line and on the field, so that their clearing at the start of a run can
    // be seen.
    editor.error->setMessage(u"alt"_s);
    editor.field->setError(u"alt"_s);
    // Nothing turns the event loop between this call and waitUntil(), so the checks in between see
    // the state of a write under way.
    editor.run(client);
    // Busy at once, the old messages gone, the other actions off.
    QVERIFY(editor.save->isBusy());
    QVERIFY(!editor.cancel->isEnabled());
    QVERIFY(!editor.error->message());
    QVERIFY(!editor.field->error());
    QVERIFY(waitUntil([&] { return !editor.action->isBusy(); }));
    QCOMPARE(editor.successes, 1);
    QVERIFY(editor.cancel->isEnabled());
    QVERIFY(!editor.save->isBusy());
    delete editor.widget;
}

void FormKitTest::guardedWriteFailsWithFieldErrors()
{
    m_server = std::make_unique<HttpTestServer>();
    // The double braces around weeklyMinutes make nlohmann/json build an object with one entry; a
    // single pair would give an array of two strings.
    m_server->on("PUT", u"/api/members/7"_s,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte Eingaben prüfen."},
                                   {"fieldErrors", {{"weeklyMinutes", "Höchstens 60:00 h."}}}}));
    const auto client = std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient());
    Editor editor;
    editor.edit->setText(u"150:00"_s);
    // Connected before the run starts, so the signal cannot be missed.
    QSignalSpy completed(editor.action, &GuardedAction::completed);
    editor.run(client);
    QVERIFY(completed.wait());
    QCOMPARE(completed.at(0).at(0).toBool(), false);
    // The success step never runs after a failure.
    QCOMPARE(editor.successes, 0);
    // The form's line gets the summary alone, because the field message has a bound field to go
    // to. Compare describeErrorWithFields, where both end up in one text.
    QCOMPARE(editor.error->message(), OptText(u"Bitte Eingaben prüfen."_s));
    QCOMPARE(editor.field->error(), OptText(u"Höchstens 60:00 h."_s));
    QCOMPARE(editor.edit->text(), u"150:00"_s);  // typed input stays
    QVERIFY(editor.save->isEnabled());
    delete editor.widget;
}

void FormKitTest::guardedWriteOfAGoneEditor()
{
    m_server = std::make_unique<HttpTestServer>();
    // The delay leaves time to delete the widget before the reply is due.
    m_server->on("PUT", u"/api/members/7"_s, Reply::json(500, {{"error", "BOOM"}, {"message", "Fehler"}}).delayed(80));
    const auto client = std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient());
    // On the heap and deleted last: the success lambda points at this struct, so it has to outlive
    // the request, not just the widget.
    auto *editor = new Editor;
    editor->run(client);
    QVERIFY(editor->action->isBusy());
    delete editor->widget;
    // Confirms that the request did reach the server; otherwise the quiet wait below would prove
    // nothing.
    QVERIFY(waitUntil([&] { return m_server->count("PUT", u"/api/members/7"_s) == 1; }));
    // This wait is meant to run out. 150 ms is longer than the reply's 80 ms delay, so the event
    // loop is still turning when the reply is due.
    QVERIFY(!waitUntil([&] { return editor->successes != 0; }, 150));  // the reply arrives with no editor to show it on
    QCOMPARE(editor->successes, 0);
    delete editor;
}

// ---------------------------------------------------------------------------
// Fields and checks

void FormKitTest::validateIntegerInput_data()
{
    QTest::addColumn<OptText>("text");
    QTest::addColumn<OptInt>("maximum");
    QTest::addColumn<OptInt>("minimum");
    QTest::addColumn<bool>("required");
    QTest::addColumn<OptText>("expected");
    // Rows need OptInt values throughout: a bare 1 would be streamed as an int and not match its
    // column.
    const OptInt none;
    // Blanks count as no input, and no input is an error only where the field is required.
    QTest::newRow("blanks, not required") << OptText(u"   "_s) << none << none << false << OptText();
    QTest::newRow("absent, required") << OptText() << none << none << true << OptText(u"Bitte eine Zahl eingeben."_s);
    QTest::newRow("4.5") << OptText(u"4.5"_s) << none << none << true << OptText(u"Bitte eine ganze Zahl eingeben."_s);
    QTest::newRow("0 below 1") << OptText(u"0"_s) << none << OptInt(1) << true << OptText(u"Mindestens 1."_s);
    QTest::newRow("121 above 120") << OptText(u"121"_s) << OptInt(120) << none << true << OptText(u"Höchstens 120."_s);
    // 5 breaks both limits, being above 3 and below 10, so the expected text fixes which check
    // comes first.
    QTest::newRow("minimum before maximum") << OptText(u"5"_s) << OptInt(3) << OptInt(10) << true << OptText(u"Mindestens 10."_s);
    QTest::newRow("signed, in range") << OptText(u" -3 "_s) << OptInt(0) << OptInt(-5) << true << OptText();
    // Twenty digits, while the largest signed 64-bit value, 9223372036854775807, has nineteen.
    // Input that does not fit must be reported as too large and not as a malformed number.
    QTest::newRow("too long for 64 bits, never wrapped")
        << OptText(u"99999999999999999999"_s) << OptInt(120) << none << true << OptText(u"Höchstens 120."_s);
    // The thousands are parted by a no-break space, U+00A0; an ordinary space looks the same here
    // but would not match.
    QTest::newRow("grouped maximum") << OptText(u"20000"_s) << OptInt(10000) << none << true
                                     << OptText(u"Höchstens 10"_s + QChar(0x00A0) + u"000."_s);
}

void FormKitTest::validateIntegerInput()
{
    QFETCH(OptText, text);
    QFETCH(OptInt, maximum);
    QFETCH(OptInt, minimum);
    QFETCH(bool, required);
    QFETCH(OptText, expected);
    // The leading :: is needed, because inside the class the plain name finds the test slot and
    // hides the function under test.
    QCOMPARE(::validateIntegerInput(text, maximum, minimum, required), expected);
}

void FormKitTest::validateDurationInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptInt>("maximum");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<OptInt>("minimum");
    QTest::addColumn<OptText>("expected");
    const OptInt none;
    const OptText valid;
    const OptText format(u"Bitte als h:mm oder in Stunden eingeben (z. B. 38:30 oder 38,5)."_s);
    const OptText negative(u"Der Wert darf nicht negativ sein."_s);
    QTest::newRow("38:30") << u"38:30"_s << none << false << none << valid;
    QTest::newRow("38,5") << u"38,5"_s << none << false << none << valid;
    QTest::newRow("38.5") << u"38.5"_s << none << false << none << valid;
    QTest::newRow("38,5 h") << u"38,5 h"_s << none << false << none << valid;
    QTest::newRow("38 H") << u"38 H"_s << none << false << none << valid;
    // Minutes run from 00 to 59 and need two digits, so 38:60 and 38:5 are both rejected as badly
    // written.
    QTest::newRow("38:60") << u"38:60"_s << none << false << none << format;
    QTest::newRow("38:5") << u"38:5"_s << none << false << none << format;
    QTest::newRow("blank, required") << u"  "_s << none << false << none << OptText(u"Bitte eine Dauer eingeben."_s);
    QTest::newRow("-1:00") << u"-1:00"_s << none << false << none << negative;
    // The typographic minus must be read like the hyphen: the complaint is about the sign and not
    // about the format.
    QTest::newRow("U+2212 1:00") << QString(QChar(0x2212)) + u"1:00"_s << none << false << none << negative;
    QTest::newRow("-1:00 allowed") << u"-1:00"_s << none << true << none << valid;
    QTest::newRow("U+2212 allowed") << QString(QChar(0x2212)) + u"1:00"_s << none << true << none << valid;
    // Limits are in minutes and inclusive up to the limit itself: 24:01 is 1441, one above 1440,
    // and 0:59 is 59, one below 60.
    QTest::newRow("24:01 above 24:00") << u"24:01"_s << OptInt(1440) << false << none << OptText(u"Höchstens 24:00 h."_s);
    QTest::newRow("0:59 below 1:00") << u"0:59"_s << none << false << OptInt(60) << OptText(u"Mindestens 1:00 h."_s);
}

void FormKitTest::validateDurationInput()
{
    QFETCH(QString, text);
    QFETCH(OptInt, maximum);
    QFETCH(bool, allowNegative);
    QFETCH(OptInt, minimum);
    QFETCH(OptText, expected);
    QCOMPARE(::validateDurationInput(text, maximum, {.allowNegative = allowNegative, .minMinutes = minimum}), expected);
    // For each row with valid input the same maximum is tried with no text at all, which must pass
    // once the field is not required.
    if (!expected)
        QCOMPARE(::validateDurationInput(std::nullopt, maximum, {.required = false}), OptText());
}

void FormKitTest::durationInputText_data()
{
    QTest::addColumn<OptInt>("minutes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << OptInt() << QString();
    QTest::newRow("90") << OptInt(90) << u"1:30"_s;
    // The sign belongs to the whole value. Plain integer division of -90 by 60 gives -1 and a
    // remainder of -30, so the minus has to be handled apart from the digits.
    QTest::newRow("-90") << OptInt(-90) << u"-1:30"_s;
    QTest::newRow("2400") << OptInt(2400) << u"40:00"_s;
}

void FormKitTest::durationInputText()
{
    QFETCH(OptInt, minutes);
    QFETCH(QString, expected);
    QCOMPARE(::durationInputText(minutes), expected);
}

void FormKitTest::durationFieldHint()
{
    DurationFormField field({.label = u"Dauer"_s});
    field.show();
    // 7,25 hours are 7 × 60 + 15 = 435 minutes, so the hint shows 7:15 as the reading of what was
    // typed.
    QVERIFY(testing_support::typeInto(field.lineEdit(), u"7,25"_s));
    QCOMPARE(field.hintText(), u"= 7:15 h"_s);
    // Text already in h:mm needs no translation, and the general hint comes back.
    field.setText(u"7:15"_s);
    QCOMPARE(field.hintText(), u"h:mm oder Stunden, z. B. 38:30 oder 38,5"_s);

    // With negative values allowed the reading carries its sign even when positive: 1,5 hours are
    // 90 minutes, shown as +1:30.
    DurationFormField signedField({.label = u"Saldo"_s, .hint = u"Eigener Hinweis"_s, .allowNegative = true});
    signedField.setText(u"1,5"_s);
    QCOMPARE(signedField.hintText(), u"= +1:30 h"_s);
    // Text that cannot be read has no value to show, so the field's own hint returns.
    signedField.setText(u"abc"_s);
    QCOMPARE(signedField.hintText(), u"Eigener Hinweis"_s);
    // An error from outside shows at the field.
    signedField.setErrorText(u"Vom Server."_s);
    QCOMPARE(signedField.frame()->error(), OptText(u"Vom Server."_s));
}

void FormKitTest::integerFieldKeepsDigits()
{
    IntegerFormField field({.label = u"Minuten"_s, .maximum = 120, .suffix = u"min"_s});
    field.show();
    // The paste must go through the same filter as typing: the letters drop out and the digits
    // stay, where a plain validator would refuse the paste as a whole.
    QApplication::clipboard()->setText(u"a1b2"_s);
    field.lineEdit()->setFocus();
    field.lineEdit()->paste();
    QCOMPARE(field.text(), u"12"_s);
    // Added to the 12 already there. The minus and the x are dropped and only the 3 is kept, which
    // makes 123.
    QVERIFY(testing_support::typeInto(field.lineEdit(), u"-3x"_s, true));
    QCOMPARE(field.text(), u"123"_s);
    // 123 is above 120. validate() both returns the message and puts it on the frame, so the two
    // comparisons belong together.
    QCOMPARE(field.validate(), OptText(u"Höchstens 120."_s));
    QCOMPARE(field.frame()->error(), OptText(u"Höchstens 120."_s));
}

VELMORANTHIX_TEST_MAIN(FormKitTest)

} // namespace form_kit_test
#include "form_kit_test.moc"
