// The administration kit, headless: the width switches, the busy button,
// the detail page, the form kit with its guarded write against the loopback
// server, the fields and their checks, and the colour palette.

#include "features/admin/widgets/admin_fields.h"
#include "features/admin/widgets/admin_form.h"
#include "features/admin/widgets/color_palette_picker.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <any>
#include <exception>
#include <memory>
#include <optional>

namespace admin_kit_test {

using Reply = HttpTestServer::Reply;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;

using OptText = std::optional<QString>;
using OptInt = std::optional<qint64>;

namespace {

// A parent of exactly that inner width holding child.
std::unique_ptr<QWidget> holder(int width, QWidget *child)
{
    auto parent = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(parent.get());
    // Zero margins give the child the full width of the holder. With the style's default margins a
    // holder of 760 would hand its child less than 760, and the one-pixel breakpoint rows below
    // would test the wrong side.
    column->setContentsMargins(0, 0, 0, 0);
    child->setParent(parent.get());
    column->addWidget(child);
    parent->resize(width, 400);
    parent->show();
    return parent;
}

std::exception_ptr apiFailure(FieldErrors fields)
{
    // The exception is packed without being thrown, so the result can sit in a data row until a
    // test reads it. The field errors are moved in and keep the order the caller wrote them in.
    return std::make_exception_ptr(ApiException(422, u"VALIDATION"_s, u"Bitte Eingaben prüfen."_s, std::move(fields)));
}

std::exception_ptr wrapped(std::exception_ptr inner)
{
    // The inner catch has to be active when throw_with_nested runs, because that call captures the
    // exception being handled at that moment. The outer catch then returns a runtime_error that
    // carries the given one inside. The pointer must not be null, since rethrowing a null
    // exception_ptr is undefined.
    try {
        try {
            std::rethrow_exception(inner);
        } catch (...) {
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Not reached, as the block above leaves by a throw and returns from its handler. It gives the
    // function a result on every path the compiler can see.
    return {};
}

} // namespace

// Qt Test finds the private slots through the meta-object, which is why the moc output is included
// at the end. A slot ending in _data fills a table, and the slot of the same name without that
// ending runs once per row and reads its columns with QFETCH. Column names and types must match
// between the two, or the fetch aborts the test.
class AdminKitTest final : public QObject {
    Q_OBJECT

private slots:
    void reachesWidth_data();
    void reachesWidth();
    void splitBuilderDecidesFromTheParent_data();
    void splitBuilderDecidesFromTheParent();
    void sectionHeaderPlacesItsActions_data();
    void sectionHeaderPlacesItsActions();
    void busyButtonStates_data();
    void busyButtonStates();
    void noticeAndTagLooks();

    void detailPageLiesOverItsPage();
    void detailPageOverTheWindowAndItsValue();
    void closingThePagesOverOnePage();

    void describeErrorWithFields_data();
    void describeErrorWithFields();
    void validateOnSubmitWaitsForTheFirstSubmit();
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
    void palettePicker_data();
    void palettePicker();

private:
    // Each guarded write test puts a new server here, so the routes set up by one test are not
    // there for the next. The assignment builds the new server before it destroys the old one.
    std::unique_ptr<HttpTestServer> m_server;
};

// ---------------------------------------------------------------------------
// Widths

void AdminKitTest::reachesWidth_data()
{
    QTest::addColumn<qreal>("available");
    QTest::addColumn<bool>("wide");
    // A width just under the limit must stay narrow. Rounding to whole pixels before the
    // comparison would turn 759.9 into 760 and fail this row.
    QTest::newRow("759.9") << 759.9 << false;
    QTest::newRow("760") << 760.0 << true;
    QTest::newRow("unbounded") << qInf() << true;
}

void AdminKitTest::reachesWidth()
{
    QFETCH(qreal, available);
    QFETCH(bool, wide);
    // The leading :: picks the free function. Without it the name would resolve to this test slot,
    // which takes no arguments. The same holds for the validation and duration functions called
    // further down.
    QCOMPARE(::reachesWidth(available, SplitBuilder::kBreakpoint), wide);
}

void AdminKitTest::splitBuilderDecidesFromTheParent_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("759") << 759 << false;
    QTest::newRow("760") << 760 << true;
}

void AdminKitTest::splitBuilderDecidesFromTheParent()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    // Declared before the holder, so it is destroyed after it. The split builder belongs to that
    // holder and writes to this list through a reference whenever it builds.
    QList<bool> builds;
    auto *split = new SplitBuilder([&builds](bool isWide) -> QWidget * {
        builds << isWide;
        // The wide content asks for less room than the narrow one: the choice follows the parent, not it.
        auto *content = new QWidget;
        content->setMaximumWidth(isWide ? 200 : QWIDGETSIZE_MAX);
        return content;
    });
    const auto parent = holder(width, split);
    // wide() is an optional, and an empty one equals neither true nor false. The wait therefore
    // cannot succeed before a first decision has been made, not even in the narrow row.
    QVERIFY(waitUntil([&] { return split->wide() == wide; }));
    const int buildsSoFar = int(builds.size());
    // Runs the event loop for a while so that a rebuild triggered by the layout would show up.
    // Content narrowed to 200 that fed back into the decision would raise the count here.
    QTest::qWait(20);
    QCOMPARE(int(builds.size()), buildsSoFar);  // no flip-flop
    // Crosses the limit by one pixel in the other direction: the 760 row shrinks to 759 and the
    // 759 row grows to 760. Both rows so cover a change after the first build.
    parent->resize(width == 760 ? 759 : 760, 400);
    QVERIFY(waitUntil([&] { return split->wide() == !wide; }));
    QCOMPARE(builds.constLast(), !wide);
    // Without a parent the width is unbounded: wide.
    SplitBuilder alone([](bool) { return new QWidget; });
    QCOMPARE(alone.wide(), std::optional<bool>(true));
}

void AdminKitTest::sectionHeaderPlacesItsActions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withActions");
    QTest::addColumn<bool>("beside");
    QTest::newRow("519") << 519 << true << false;
    QTest::newRow("520") << 520 << true << true;
    // At 900 there is plenty of room, yet the answer is still false: without actions nothing
    // counts as beside the title.
    QTest::newRow("no actions") << 900 << false << false;
}

void AdminKitTest::sectionHeaderPlacesItsActions()
{
    QFETCH(int, width);
    QFETCH(bool, withActions);
    QFETCH(bool, beside);
    QList<QWidget *> actions;
    if (withActions)
        actions << new BusyButton(u"Neue Station"_s, Icon::Add);
    auto *header = new SectionHeader(u"Stationen"_s, u"Stationen anlegen, umbenennen und löschen"_s, actions);
    const auto parent = holder(width, header);
    // The geometries read below mean something only after the layout has run, so the window has to
    // be up first.
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    QCOMPARE(header->actionsBeside(), beside);
    if (!withActions) {
        QVERIFY(!header->actions());
        return;
    }
    // geometry() is relative to a widget's parent. Comparing these two rectangles directly holds
    // only while the title and the action row share the same parent.
    const QRect title = testing_support::findWidget(header, u"section-header-title"_s)->geometry();
    const QRect row = header->actions()->geometry();
    if (beside) {
        QVERIFY(row.left() >= title.right());
        QCOMPARE(row.top(), title.top());
    } else {
        // bottom() is the last pixel row inside the rectangle, so a strictly greater top means
        // that the two do not share a single row.
        QVERIFY(row.top() > title.bottom());
    }
}

void AdminKitTest::busyButtonStates_data()
{
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::newRow("enabled") << true << false << false << true << u"Speichern"_s;
    QTest::newRow("disabled without action") << false << false << false << false << u"Speichern"_s;
    // Busy without an icon empties the visible text, while the row below keeps it because there is
    // an icon. The accessible name is checked to stay the same in both, so a screen reader still
    // has a name for the button.
    QTest::newRow("busy with an action") << true << true << false << false << QString();
    QTest::newRow("busy with an icon keeps the label") << true << true << true << false << u"Speichern"_s;
}

void AdminKitTest::busyButtonStates()
{
    QFETCH(bool, withAction);
    QFETCH(bool, busy);
    QFETCH(bool, withIcon);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    int taps = 0;
    BusyButton button(u"Speichern"_s, withIcon ? std::optional<Icon>(Icon::Check) : std::nullopt);
    if (withAction)
        button.setAction([&taps] { ++taps; });
    button.setBusy(busy);
    button.show();
    QCOMPARE(button.isEnabled(), enabled);
    QCOMPARE(button.showsProgress(), busy);
    QCOMPARE(button.text(), text);
    QCOMPARE(button.accessibleName(), u"Speichern"_s);
    // A disabled button emits no click, so the counter stays at 0 in three of the four rows. This
    // checks the real effect and not just the enabled flag.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(taps, enabled ? 1 : 0);
    // Back from busy, the action works again.
    button.setBusy(false);
    // With busy gone, only the action decides. The row without one stays disabled, so ending the
    // busy state must not enable the button by itself.
    QCOMPARE(button.isEnabled(), withAction);
}

void AdminKitTest::noticeAndTagLooks()
{
    // A given icon replaces the tone's icon, never its colours.
    NoticeBox notice(u"Gespeichert."_s, NoticeTone::Success, {}, Icon::Verified);
    QVERIFY(!testing_support::findWidget(&notice, u"notice-title"_s));
    QCOMPARE(notice.tone(), NoticeTone::Success);

    TagChip grey(u"Eingeladen"_s);
    QCOMPARE(grey.color(), DesignTokens::of().panels().tagDefault);
    TagChip longTag(u"Ein sehr langer Name einer Qualifikation"_s, QColor(0x1E7FE6));
    // The width is forced to 90 pixels, too little for the long name, while the height stays at
    // the chip's own hint. The text then has to be cut with an ellipsis, U+2026, on a single line.
    longTag.resize(90, longTag.sizeHint().height());
    QVERIFY(longTag.shownText().endsWith(QChar(0x2026)));
    QVERIFY(!longTag.shownText().contains(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------
// The detail page

void AdminKitTest::detailPageLiesOverItsPage()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // The rail takes 40 pixels of height away from the stack, so the branch is smaller than the
    // window. A page laid over the whole window by mistake would fail the geometry check.
    auto *rail = new QWidget(&window);  // the shell's part beside the branch
    rail->setFixedHeight(40);
    column->addWidget(rail);
    auto *stack = new QStackedWidget(&window);
    auto *branch = new QWidget;
    auto *list = new QWidget(branch);
    stack->addWidget(branch);
    column->addWidget(stack);
    window.resize(400, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Two levels of emptiness: the optional says whether the callback ran at all, the any inside
    // says whether it brought a value. Closing without a result gives a filled optional around an
    // empty any.
    std::optional<std::any> closed;
    // The page is opened from the list, yet its host is the branch, the stack page that contains
    // the list. The caller can sit deeper inside the page and does not have to know it.
    DetailPage *page = pushDetailPage(list, u"Neue Station"_s, [](DetailPage *) { return new QWidget; },
                                      DetailPlacement::BranchPage, [&closed](const std::any &value) { closed = value; });
    QCOMPARE(page->host(), branch);
    QCOMPARE(page->geometry(), branch->rect());
    QCOMPARE(page->title(), u"Neue Station"_s);
    window.resize(420, 720);
    // The page has to follow its host. The new sizes may arrive through later events, so the check
    // waits instead of comparing at once.
    QVERIFY(waitUntil([&] { return page->geometry() == branch->rect(); }));

    // Escape closes it without a value; the list stays underneath.
    QVERIFY(testing_support::pressKey(page, Qt::Key_Escape));
    QVERIFY(closed.has_value());
    QVERIFY(!closed->has_value());
    QVERIFY(detailPagesOver(branch).isEmpty());

    // Back does the same; a page goes with the page below it, telling no one.
    closed.reset();
    page = pushDetailPage(list, u"Station"_s, [](DetailPage *) { return new QWidget; }, DetailPlacement::BranchPage,
                          [&closed](const std::any &value) { closed = value; });
    QVERIFY(testing_support::clickNamed(page, u"detail-page-back"_s));
    QVERIFY(closed.has_value() && !closed->has_value());
    closed.reset();
    // A QPointer turns null when its object is destroyed, so it can be tested after the branch is
    // deleted. A plain pointer would dangle there.
    const QPointer<DetailPage> gone = pushDetailPage(list, u"Station"_s, [](DetailPage *) { return new QWidget; },
                                                     DetailPlacement::BranchPage,
                                                     [&closed](const std::any &value) { closed = value; });
    // Deleting the branch destroys the list as well, so neither may be touched afterwards. The
    // callback must stay silent, which the still empty optional shows.
    delete branch;
    QVERIFY(!gone);
    QVERIFY(!closed);
}

void AdminKitTest::detailPageOverTheWindowAndItsValue()
{
    QWidget window;
    // No layout ties the stack to the window, so the branch does not take the size of 400 by 700.
    // Only a page laid over the window itself can match window.rect().
    auto *stack = new QStackedWidget(&window);
    auto *branch = new QWidget;
    stack->addWidget(branch);
    window.resize(400, 700);
    window.show();
    std::optional<std::any> closed;
    DetailPage *page = pushDetailPage(branch, u"Mitglied hinzufügen"_s,
                                      [](DetailPage *p) {
                                          auto *save = new QPushButton(u"Speichern"_s);
                                          // The type has to be exactly qint64. An any holding a
                                          // plain int 42 would make the any_cast<qint64> below
                                          // throw bad_any_cast, as it does not convert. Using the
                                          // page as context drops the connection when the page
                                          // goes.
                                          QObject::connect(save, &QPushButton::clicked, p, [p] { p->finish(qint64(42)); });
                                          return save;
                                      },
                                      DetailPlacement::Window, [&closed](const std::any &value) { closed = value; });
    QCOMPARE(page->host(), &window);
    QCOMPARE(page->geometry(), window.rect());
    QVERIFY(testing_support::clickText(page, u"Speichern"_s));
    QVERIFY(closed.has_value());
    QCOMPARE(std::any_cast<qint64>(*closed), qint64(42));
}

void AdminKitTest::closingThePagesOverOnePage()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *stack = new QStackedWidget(&window);
    auto *first = new QWidget;
    auto *second = new QWidget;
    stack->addWidget(first);
    stack->addWidget(second);
    column->addWidget(stack);
    window.resize(400, 700);
    window.show();
    int closes = 0;
    const auto counted = [&closes](const std::any &) { ++closes; };
    // Only this page gets the counting callback. The final count of 1 therefore says that it was
    // reported exactly once; it says nothing about the other two pages.
    DetailPage *lower = pushDetailPage(first, u"Eins"_s, [](DetailPage *) { return new QLabel(u"a"_s); }, DetailPlacement::BranchPage, counted);
    // Opened from inside a detail page: laid over the same branch page.
    pushDetailPage(lower->body(), u"Zwei"_s, [](DetailPage *) { return new QLabel(u"b"_s); }, DetailPlacement::BranchPage);
    // This page lies over the other stack page and must survive closeDetailPages(first). It shows
    // that closing is limited to the given host and does not sweep the whole stack.
    pushDetailPage(second, u"Drei"_s, [](DetailPage *) { return new QLabel(u"c"_s); });
    QCOMPARE(detailPagesOver(first).size(), 2);
    closeDetailPages(first);
    QVERIFY(detailPagesOver(first).isEmpty());
    QCOMPARE(detailPagesOver(second).size(), 1);
    QCOMPARE(closes, 1);
}

// ---------------------------------------------------------------------------
// The form kit

void AdminKitTest::describeErrorWithFields_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");
    // The order is deliberate: weeklyMinutes comes before email although email sorts first
    // alphabetically. Storing the errors in a sorted map would swap the two sentences and fail the
    // row.
    const auto two = apiFailure({{u"weeklyMinutes"_s, u"Höchstens 60:00 h."_s}, {u"email"_s, u"Ungültige E-Mail-Adresse."_s}});
    QTest::newRow("two field errors in server order")
        << two << u"Bitte Eingaben prüfen. Höchstens 60:00 h. Ungültige E-Mail-Adresse."_s;
    const auto plain = apiFailure({});
    QTest::newRow("no field errors") << plain << describeError(plain);
    // The same text is expected as for the bare error, so the description has to look through the
    // nested exception to the server's answer inside.
    QTest::newRow("wrapped by a provider") << wrapped(two) << u"Bitte Eingaben prüfen. Höchstens 60:00 h. Ungültige E-Mail-Adresse."_s;
    const auto other = std::make_exception_ptr(std::runtime_error("kaputt"));
    QTest::newRow("not from the server") << other << describeError(other);
}

void AdminKitTest::describeErrorWithFields()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    QCOMPARE(describeError(error, summaryAndFieldErrorTexts), expected);
}

void AdminKitTest::validateOnSubmitWaitsForTheFirstSubmit()
{
    auto form = std::make_unique<QWidget>();
    auto *edit = new QLineEdit;
    auto *field = new FieldFrame(u"Name"_s, edit, {}, nullptr, form.get());
    auto *validation = new ValidateOnSubmit(form.get());
    // Returns the message for a bad value and an empty optional for a good one. Trimming makes a
    // name of blanks count as missing. The captured edit lives as long as the form.
    validation->addField(field, [edit]() -> OptText {
        return edit->text().trimmed().isEmpty() ? OptText(u"Bitte einen Namen eingeben."_s) : std::nullopt;
    });
    form->show();

    // Typing a letter and deleting it again leaves the field empty by real key events. The
    // validator would reject that value, so the missing error proves that changes are not being
    // checked yet.
    QVERIFY(testing_support::typeInto(edit, u"x"_s));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!field->error());  // before the first submit nothing is checked
    QVERIFY(!validation->validatesOnChange());

    // This one call does three things: it returns false for the empty name, puts the message on
    // the field, and switches to checking on change. The next lines test the last two.
    QVERIFY(!validation->validateForm());
    QCOMPARE(field->error(), OptText(u"Bitte einen Namen eingeben."_s));
    QVERIFY(validation->validatesOnChange());
    QVERIFY(testing_support::typeInto(edit, u"Chirurgie"_s));
    QVERIFY(!field->error());  // from now on every change checks
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(field->error());

    // The form gone: false, and the mode switches anyway.
    auto orphan = std::make_unique<QWidget>();
    ValidateOnSubmit detached(orphan.get());
    // The object lives on the stack but was given a parent, which would delete it as its child. It
    // must be released before the parent is destroyed.
    detached.setParent(nullptr);
    orphan.reset();
    QVERIFY(!detached.validateForm());
    QVERIFY(detached.validatesOnChange());
}

namespace {

// A small editor: one field, the error line, a guarded save against the server.
struct Editor {
    // Root of the editor's widgets. The struct has no destructor that frees it, so the tests
    // delete it themselves, and the other widget pointers dangle from then on.
    QWidget *widget = new QWidget;
    QLineEdit *edit = new QLineEdit;
    FieldFrame *field = nullptr;
    FormErrorText *error = nullptr;
    BusyButton *save = new BusyButton(u"Speichern"_s);
    QPushButton *cancel = new QPushButton(u"Abbrechen"_s);
    GuardedAction *action = nullptr;
    int successes = 0;

    Editor()
    {
        auto *column = new QVBoxLayout(widget);
        error = new FormErrorText(std::nullopt, widget);
        field = new FieldFrame(u"Wochenstunden"_s, edit, {}, nullptr, widget);
        column->addWidget(error);
        column->addWidget(field);
        column->addWidget(save);
        column->addWidget(cancel);
        action = new GuardedAction(widget, save, error, {cancel});
        // The key has to match the name under fieldErrors in the server's reply. That is how the
        // 422 test gets the message onto this field.
        action->bindField(u"weeklyMinutes"_s, field);
        // A busy button without an action stays disabled. The empty one lets the save button
        // become enabled again after a run; the tests start the write through run() and not by a
        // click.
        save->setAction([] {});
        widget->show();
    }

    void run(const std::shared_ptr<ApiClient> &client)
    {
        action->run(
            [client]() -> QCoro::Task<void> {
                Json body = Json::object();
                // 9000 minutes are 150:00 h, the same value that two of the tests type into the
                // field. The body is fixed and not read from the field, so changing the typed text
                // does not change the request.
                body["weeklyMinutes"] = 9000;
                (void)co_await client->put(u"/members/7"_s, std::move(body));
            },
            [this] { ++successes; });
    }
};

} // namespace

void AdminKitTest::guardedWriteSucceeds()
{
    m_server = std::make_unique<HttpTestServer>();
    // The delay of 50 ms leaves time to look at the busy state before the reply. The route carries
    // the /api prefix because the client's base address adds it to /members/7.
    m_server->on("PUT", u"/api/members/7"_s, Reply::json({{"ok", true}}).delayed(50));
    const auto client = std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient());
    Editor editor;
    editor.edit->setText(u"150:00"_s);
    // Both messages are planted so that the checks below can tell clearing from never having been
    // set.
    editor.error->setMessage(u"alt"_s);
    editor.field->setError(u"alt"_s);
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

void AdminKitTest::guardedWriteFailsWithFieldErrors()
{
    m_server = std::make_unique<HttpTestServer>();
    // The double braces around weeklyMinutes make a JSON object with one entry. A single pair
    // would make an array of two strings, and the field name would no longer be a key.
    m_server->on("PUT", u"/api/members/7"_s,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte Eingaben prüfen."},
                                   {"fieldErrors", {{"weeklyMinutes", "Höchstens 60:00 h."}}}}));
    const auto client = std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient());
    Editor editor;
    editor.edit->setText(u"150:00"_s);
    // The spy must exist before the run starts, or a completion could be missed. Its first
    // argument is read below as the outcome, false for a failure.
    QSignalSpy completed(editor.action, &GuardedAction::completed);
    editor.run(client);
    QVERIFY(completed.wait());
    QCOMPARE(completed.at(0).at(0).toBool(), false);
    // The success step never runs after a failure.
    QCOMPARE(editor.successes, 0);
    // The two texts are split: the error line shows just the summary, and the field's message goes
    // to the bound field without being repeated above.
    QCOMPARE(editor.error->message(), OptText(u"Bitte Eingaben prüfen."_s));
    QCOMPARE(editor.field->error(), OptText(u"Höchstens 60:00 h."_s));
    QCOMPARE(editor.edit->text(), u"150:00"_s);  // typed input stays
    QVERIFY(editor.save->isEnabled());
    delete editor.widget;
}

void AdminKitTest::guardedWriteOfAGoneEditor()
{
    m_server = std::make_unique<HttpTestServer>();
    m_server->on("PUT", u"/api/members/7"_s, Reply::json(500, {{"error", "BOOM"}, {"message", "Fehler"}}).delayed(80));
    const auto client = std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient());
    // On the heap and apart from its widget, so the struct can stay until the reply has passed.
    // The success step would write to it, and the counter is still read after the widget is gone.
    auto *editor = new Editor;
    editor->run(client);
    QVERIFY(editor->action->isBusy());
    // Deletes the widgets while the request is on its way. The write still has to reach the
    // server, which the count below confirms.
    delete editor->widget;
    QVERIFY(waitUntil([&] { return m_server->count("PUT", u"/api/members/7"_s) == 1; }));
    // 150 ms is longer than the server's delay of 80 ms, so the reply comes in during this wait.
    QTest::qWait(150);  // the reply arrives with no editor to show it on
    QCOMPARE(editor->successes, 0);
    delete editor;
}

// ---------------------------------------------------------------------------
// Fields and checks

void AdminKitTest::validateIntegerInput_data()
{
    QTest::addColumn<OptText>("text");
    QTest::addColumn<OptInt>("maximum");
    QTest::addColumn<OptInt>("minimum");
    QTest::addColumn<bool>("required");
    QTest::addColumn<OptText>("expected");
    const OptInt none;
    QTest::newRow("blanks, not required") << OptText(u"   "_s) << none << none << false << OptText();
    QTest::newRow("absent, required") << OptText() << none << none << true << OptText(u"Bitte eine Zahl eingeben."_s);
    QTest::newRow("4.5") << OptText(u"4.5"_s) << none << none << true << OptText(u"Bitte eine ganze Zahl eingeben."_s);
    QTest::newRow("0 below 1") << OptText(u"0"_s) << none << OptInt(1) << true << OptText(u"Mindestens 1."_s);
    QTest::newRow("121 above 120") << OptText(u"121"_s) << OptInt(120) << none << true << OptText(u"Höchstens 120."_s);
    // The value 5 breaks both limits, above 3 and below 10. The row fixes which message wins.
    QTest::newRow("minimum before maximum") << OptText(u"5"_s) << OptInt(3) << OptInt(10) << true << OptText(u"Mindestens 10."_s);
    QTest::newRow("signed, in range") << OptText(u" -3 "_s) << OptInt(0) << OptInt(-5) << true << OptText();
    // Twenty nines do not fit a qint64, whose largest value has 19 digits. Such input still has to
    // be reported as too large and not as something that is no number.
    QTest::newRow("too long for 64 bits, never wrapped")
        << OptText(u"99999999999999999999"_s) << OptInt(120) << none << true << OptText(u"Höchstens 120."_s);
    // The limit in the message is grouped with U+00A0, a no-break space, so the number cannot be
    // split at a line end.
    QTest::newRow("grouped maximum") << OptText(u"20000"_s) << OptInt(10000) << none << true
                                     << OptText(u"Höchstens 10"_s + QChar(0x00A0) + u"000."_s);
}

void AdminKitTest::validateIntegerInput()
{
    QFETCH(OptText, text);
    QFETCH(OptInt, maximum);
    QFETCH(OptInt, minimum);
    QFETCH(bool, required);
    QFETCH(OptText, expected);
    QCOMPARE(::validateIntegerInput(text, maximum, minimum, required), expected);
}

void AdminKitTest::validateDurationInput_data()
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
    // Minutes after the colon run from 00 to 59 and need two digits. This row breaks the range,
    // the next one the digit count.
    QTest::newRow("38:60") << u"38:60"_s << none << false << none << format;
    QTest::newRow("38:5") << u"38:5"_s << none << false << none << format;
    QTest::newRow("blank, required") << u"  "_s << none << false << none << OptText(u"Bitte eine Dauer eingeben."_s);
    QTest::newRow("-1:00") << u"-1:00"_s << none << false << none << negative;
    // U+2212 is the typographic minus sign, which pasted text may contain. It has to count as a
    // sign just like the hyphen, both when negatives are refused and when they are allowed.
    QTest::newRow("U+2212 1:00") << QString(QChar(0x2212)) + u"1:00"_s << none << false << none << negative;
    QTest::newRow("-1:00 allowed") << u"-1:00"_s << none << true << none << valid;
    QTest::newRow("U+2212 allowed") << QString(QChar(0x2212)) + u"1:00"_s << none << true << none << valid;
    // Limits are given in minutes and shown as h:mm: 1440 is 24 times 60, and 24:01 is 1441, one
    // too many. In the next row 59 falls one short of 60.
    QTest::newRow("24:01 above 24:00") << u"24:01"_s << OptInt(1440) << false << none << OptText(u"Höchstens 24:00 h."_s);
    QTest::newRow("0:59 below 1:00") << u"0:59"_s << none << false << OptInt(60) << OptText(u"Mindestens 1:00 h."_s);
}

void AdminKitTest::validateDurationInput()
{
    QFETCH(QString, text);
    QFETCH(OptInt, maximum);
    QFETCH(bool, allowNegative);
    QFETCH(OptInt, minimum);
    QFETCH(OptText, expected);
    QCOMPARE(::validateDurationInput(text, maximum, {.allowNegative = allowNegative, .minMinutes = minimum}), expected);
    // The rows with a valid text double as a check that an absent text passes once the field is
    // not required, whatever the row's maximum is.
    if (!expected)
        QCOMPARE(::validateDurationInput(std::nullopt, maximum, {.required = false}), OptText());
}

void AdminKitTest::durationInputText_data()
{
    QTest::addColumn<OptInt>("minutes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << OptInt() << QString();
    QTest::newRow("90") << OptInt(90) << u"1:30"_s;
    // The sign belongs in front of the whole text. Dividing -90 directly gives -1 and a remainder
    // of -30, so the hours and minutes have to come from the absolute value, 1 and 30.
    QTest::newRow("-90") << OptInt(-90) << u"-1:30"_s;
    QTest::newRow("2400") << OptInt(2400) << u"40:00"_s;
}

void AdminKitTest::durationInputText()
{
    QFETCH(OptInt, minutes);
    QFETCH(QString, expected);
    QCOMPARE(::durationInputText(minutes), expected);
}

void AdminKitTest::durationFieldHint()
{
    DurationFormField field({.label = u"Dauer"_s});
    field.show();
    QVERIFY(testing_support::typeInto(field.lineEdit(), u"7,25"_s));
    // 7,25 hours are 7 times 60 plus 15 minutes, shown as 7:15. Once the text is already in h:mm
    // there is nothing to convert, and the general hint comes back.
    QCOMPARE(field.hintText(), u"= 7:15 h"_s);
    field.setText(u"7:15"_s);
    QCOMPARE(field.hintText(), u"h:mm oder Stunden, z. B. 38:30 oder 38,5"_s);

    DurationFormField signedField({.label = u"Saldo"_s, .hint = u"Eigener Hinweis"_s, .allowNegative = true});
    signedField.setText(u"1,5"_s);
    // A field that allows negatives shows the plus sign too: 1,5 hours are 90 minutes, +1:30. Text
    // that cannot be read brings back the field's own hint.
    QCOMPARE(signedField.hintText(), u"= +1:30 h"_s);
    signedField.setText(u"abc"_s);
    QCOMPARE(signedField.hintText(), u"Eigener Hinweis"_s);
    // An error from outside shows at the field.
    signedField.setErrorText(u"Vom Server."_s);
    QCOMPARE(signedField.frame()->error(), OptText(u"Vom Server."_s));
}

void AdminKitTest::integerFieldKeepsDigits()
{
    IntegerFormField field({.label = u"Minuten"_s, .maximum = 120, .suffix = u"min"_s});
    field.show();
    QApplication::clipboard()->setText(u"a1b2"_s);
    field.lineEdit()->setFocus();
    // Pasting bypasses the keyboard, so the filter has to work on the whole inserted text: a1b2
    // leaves 12. The test overwrites the application's clipboard for this.
    field.lineEdit()->paste();
    QCOMPARE(field.text(), u"12"_s);
    // Here the typed text joins the existing 12. The minus and the letter are dropped and the 3 is
    // kept, giving 123, which is over the maximum of 120.
    QVERIFY(testing_support::typeInto(field.lineEdit(), u"-3x"_s, true));
    QCOMPARE(field.text(), u"123"_s);
    QCOMPARE(field.validate(), OptText(u"Höchstens 120."_s));
    QCOMPARE(field.frame()->error(), OptText(u"Höchstens 120."_s));
}

void AdminKitTest::palettePicker_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("swatches");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QRgb>("selectedFill");
    // The palette has 17 swatches. A current colour outside it adds an eighteenth at the end, so
    // the current value can always be seen and stays selected. Letters are raised to upper case,
    // so #e8343a finds its palette entry.
    QTest::newRow("lower-case Rot") << u"#e8343a"_s << 17 << u"#E8343A"_s << QRgb(0xFFE8343A);
    QTest::newRow("outside the palette") << u"#123abc"_s << 18 << u"#123ABC"_s << QRgb(0xFF123ABC);
    // A value that is no colour is kept as the entry's value, KEIN, while its fill falls back to a
    // fixed colour. The expected fills include the alpha byte, hence the leading FF.
    QTest::newRow("no colour at all") << u"kein"_s << 18 << u"KEIN"_s << QRgb(0xFF7C8FA3);
}

void AdminKitTest::palettePicker()
{
    QFETCH(QString, current);
    QFETCH(int, swatches);
    QFETCH(QString, selected);
    QFETCH(QRgb, selectedFill);
    ColorPalettePicker picker(current, u"Farbe"_s);
    picker.show();
    QCOMPARE(picker.swatches().size(), swatches);
    QList<ColorSwatch *> checked;
    for (ColorSwatch *swatch : picker.swatches()) {
        if (swatch->isChecked())
            checked << swatch;
    }
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first()->entry().value, selected);
    QCOMPARE(checked.first()->objectName(), u"color-"_s + selected);
    QCOMPARE(parseHexColor(checked.first()->entry().value).rgba(), selectedFill);
    if (swatches == 18) {
        QCOMPARE(picker.swatches().constLast(), checked.first());
        QCOMPARE(checked.first()->accessibleName(), u"Aktuelle Farbe (%1)"_s.arg(selected));
    }
    QCOMPARE(picker.swatches().first()->toolTip().contains(u"Rot"_s), true);

    // A tap hands on the stored value; the form's answer moves the selection.
    QSignalSpy chosen(&picker, &ColorPalettePicker::colorChosen);
    QVERIFY(testing_support::click(picker.swatches().at(2)));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), u"#1E7FE6"_s);
    // The tap just reports the choice. The old swatch stays checked until the form answers with
    // setCurrentColor, so the form remains in charge of the value.
    QCOMPARE(checked.first()->isChecked(), true);
    picker.setCurrentColor(u"#1e7fe6"_s);
    // The new colour is in the palette, so an extra swatch from before has to vanish. The swatches
    // are fetched again here because the pointers collected earlier may no longer be valid.
    QCOMPARE(picker.swatches().size(), 17);
    QVERIFY(picker.swatches().at(2)->isChecked());
}

VELMORANTHIX_TEST_MAIN(AdminKitTest)

} // namespace admin_kit_test
#include "admin_kit_test.moc"
