// The administration kit, headless: the width switches, the busy button,
// the detail page and the colour palette (the form kit's own cases are in
// tests/core/widgets/form_kit_test.cpp).

#include "features/admin/widgets/color_palette_picker.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <any>
#include <memory>
#include <optional>

namespace admin_kit_test {

using testing_support::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// A parent of exactly that inner width holding child.
std::unique_ptr<QWidget> holder(int width, QWidget *child)
{
    auto parent = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(parent.get());
    // With the layout's default margins the child would be narrower than the given width, and
    // tests such as 759 against 760 would miss the limit.
    column->setContentsMargins(0, 0, 0, 0);
    // The child now belongs to the parent, so the caller has to keep the returned pointer for as
    // long as it uses the child.
    child->setParent(parent.get());
    column->addWidget(child);
    parent->resize(width, 400);
    parent->show();
    return parent;
}

} // namespace

// These tests need neither server nor sign-in, only widgets they build themselves. Width limits
// are checked in pairs of rows, one just below the limit and one exactly on it, so that a change
// from "at least" to "more than" is noticed.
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

    void palettePicker_data();
    void palettePicker();
};

// ---------------------------------------------------------------------------
// Widths

void AdminKitTest::reachesWidth_data()
{
    QTest::addColumn<qreal>("available");
    QTest::addColumn<bool>("wide");
    // A width cut to whole pixels would pass here too, but one rounded up to 760 would wrongly
    // count as wide.
    QTest::newRow("759.9") << 759.9 << false;
    QTest::newRow("760") << 760.0 << true;
    QTest::newRow("unbounded") << qInf() << true;
}

void AdminKitTest::reachesWidth()
{
    QFETCH(qreal, available);
    QFETCH(bool, wide);
    // The leading colons reach the kit's function; the bare name would find this test method.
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
    QList<bool> builds;
    auto *split = new SplitBuilder([&builds](bool isWide) -> QWidget * {
        builds << isWide;
        // The wide content asks for less room than the narrow one: the choice follows the parent, not it.
        auto *content = new QWidget;
        // If the split went by its content, 200 would lie below the breakpoint, the narrow content
        // would spread out again, and the two would replace each other without end.
        content->setMaximumWidth(isWide ? 200 : QWIDGETSIZE_MAX);
        return content;
    });
    const auto parent = holder(width, split);
    QVERIFY(waitUntil([&] { return split->wide() == wide; }));
    // More than one build on the way to the first choice is allowed; only builds after this point
    // count as flipping.
    const int buildsSoFar = int(builds.size());
    QVERIFY(testing_support::settle());
    QCOMPARE(int(builds.size()), buildsSoFar);  // no flip-flop
    // Crosses the limit by a single pixel, upwards in one data row and downwards in the other, so
    // both directions are covered.
    parent->resize(width == 760 ? 759 : 760, 400);
    QVERIFY(waitUntil([&] { return split->wide() == !wide; }));
    QCOMPARE(builds.constLast(), !wide);
    // Without a parent the width is unbounded: wide.
    SplitBuilder alone([](bool) { return new QWidget; });
    // Read without showing the widget or running the event loop, so the choice has to be available
    // straight after construction.
    QCOMPARE(alone.wide(), std::optional<bool>(true));
}

void AdminKitTest::sectionHeaderPlacesItsActions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withActions");
    QTest::addColumn<bool>("beside");
    QTest::newRow("519") << 519 << true << false;
    QTest::newRow("520") << 520 << true << true;
    // There is plenty of room at 900, but without actions nothing is beside the title, so the
    // answer is still false.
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
    // The geometries read below mean something only once the layout has run for the shown window.
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    QCOMPARE(header->actionsBeside(), beside);
    if (!withActions) {
        QVERIFY(!header->actions());
        return;
    }
    // A widget's geometry is relative to its parent, so comparing these two rectangles directly
    // holds only while the title and the action row share one parent.
    const QRect title = testing_support::findWidget(header, u"section-header-title"_s)->geometry();
    const QRect row = header->actions()->geometry();
    if (beside) {
        QVERIFY(row.left() >= title.right());
        QCOMPARE(row.top(), title.top());
    } else {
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
    // Without an icon the label makes way for the progress and text() is empty, so the accessible
    // name has to go on naming the button. With an icon, the next row, the label stays.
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
    // The click is made in every row; on a disabled button it must not reach the action, so taps
    // stays at 0.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(taps, enabled ? 1 : 0);
    // Back from busy, the action works again.
    button.setBusy(false);
    // Enabled depends on two things, having an action and not being busy, so the row without an
    // action stays disabled even now.
    QCOMPARE(button.isEnabled(), withAction);
}

void AdminKitTest::noticeAndTagLooks()
{
    // A given icon replaces the tone's icon, never its colours.
    NoticeBox notice(u"Gespeichert."_s, NoticeTone::Success, {}, Icon::Verified);
    // No title was given, so there must be no title widget at all, not an empty one taking up
    // space.
    QVERIFY(!testing_support::findWidget(&notice, u"notice-title"_s));
    QCOMPARE(notice.tone(), NoticeTone::Success);

    // Without a colour a tag is the tokens' grey; an outlined one has no fill.
    const std::unique_ptr<Pill> grey(tagChip(u"Eingeladen"_s));
    QCOMPARE(grey->tone(), PillTone::soft(DesignTokens::of().panels().tagDefault));
    QCOMPARE(grey->data().style, PillStyle::Tag);
    // The chips have no parent widget that would delete them, so the test owns each one through a
    // unique_ptr.
    const std::unique_ptr<Pill> code(outlinedTagChip(u"T2"_s, QColor(0x5F6B7A)));
    QCOMPARE(code->tone(), PillTone::outlined(QColor(0x5F6B7A)));
    // A long tag stays on one line and is cut with an ellipsis, shown whole as its tool tip.
    const std::unique_ptr<Pill> longTag(tagChip(u"Ein sehr langer Name einer Qualifikation"_s, QColor(0x1E7FE6)));
    // At 90 pixels the text cannot fit, which forces the cut; the height stays that of a single
    // line.
    longTag->resize(90, longTag->sizeHint().height());
    longTag->show();
    QVERIFY(longTag->shownText().endsWith(QChar(0x2026)));
    QVERIFY(!longTag->shownText().contains(QLatin1Char('\n')));
    QVERIFY(longTag->toolTip().contains(u"Qualifikation"_s));
    // Only shownText() is shortened. text() keeps the full wording, and assistive tools get that.
    QCOMPARE(longTag->accessibleName(), longTag->text());
}

// ---------------------------------------------------------------------------
// The detail page

void AdminKitTest::detailPageLiesOverItsPage()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *rail = new QWidget(&window);  // the shell's part beside the branch
    rail->setFixedHeight(40);
    column->addWidget(rail);
    auto *stack = new QStackedWidget(&window);
    auto *branch = new QWidget;
    // The pages are opened from this inner widget, not from the stack's page itself, so the right
    // host has to be found by going up through the parents.
    auto *list = new QWidget(branch);
    stack->addWidget(branch);
    column->addWidget(stack);
    window.resize(400, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Two levels are needed: the outer optional tells whether the callback ran, and the any inside
    // it whether it brought a value. Closing with Escape or Back fills the first and leaves the
    // second empty.
    std::optional<std::any> closed;
    DetailPage *page = pushDetailPage(list, u"Neue Station"_s, [](DetailPage *) { return new QWidget; },
                                      DetailPlacement::BranchPage, [&closed](const std::any &value) { closed = value; });
    // The host is the page of the stacked widget that contains list, so the rail next to the stack
    // stays uncovered.
    QCOMPARE(page->host(), branch);
    QCOMPARE(page->geometry(), branch->rect());
    QCOMPARE(page->title(), u"Neue Station"_s);
    window.resize(420, 720);
    // The page has to follow its host's new size; the layout may pass that on a little later,
    // hence the wait.
    QVERIFY(waitUntil([&] { return page->geometry() == branch->rect(); }));

    // Escape closes it without a value; the list stays underneath.
    QVERIFY(testing_support::pressKey(page, Qt::Key_Escape));
    QVERIFY(closed.has_value());
    QVERIFY(!closed->has_value());
    QVERIFY(detailPagesOver(branch).isEmpty());

    // Back does the same; a page goes with the page below it, telling no one.
    closed.reset();
    // The old pointer is replaced here and not used again, as its page was closed by Escape.
    page = pushDetailPage(list, u"Station"_s, [](DetailPage *) { return new QWidget; }, DetailPlacement::BranchPage,
                          [&closed](const std::any &value) { closed = value; });
    QVERIFY(testing_support::clickNamed(page, u"detail-page-back"_s));
    QVERIFY(closed.has_value() && !closed->has_value());
    closed.reset();
    const QPointer<DetailPage> gone = pushDetailPage(list, u"Station"_s, [](DetailPage *) { return new QWidget; },
                                                     DetailPlacement::BranchPage,
                                                     [&closed](const std::any &value) { closed = value; });
    // Deleting the stack's page directly is allowed in Qt, which takes it out of its parent. The
    // QPointer turns null when its object is deleted, so the next check shows that the detail page
    // went along as a child.
    delete branch;
    QVERIFY(!gone);
    QVERIFY(!closed);
}

void AdminKitTest::detailPageOverTheWindowAndItsValue()
{
    QWidget window;
    auto *stack = new QStackedWidget(&window);
    auto *branch = new QWidget;
    stack->addWidget(branch);
    window.resize(400, 700);
    window.show();
    std::optional<std::any> closed;
    DetailPage *page = pushDetailPage(branch, u"Mitglied hinzufügen"_s,
                                      [](DetailPage *p) {
                                          auto *save = new QPushButton(u"Speichern"_s);
                                          // any_cast below wants exactly the stored type, so the
                                          // 42 is passed as qint64; a plain int would make it
                                          // throw. With p as context, the connection ends together
                                          // with the page.
                                          QObject::connect(save, &QPushButton::clicked, p, [p] { p->finish(qint64(42)); });
                                          return save;
                                      },
                                      DetailPlacement::Window, [&closed](const std::any &value) { closed = value; });
    // The widget passed in is the stack's page, but this placement goes up to the window and
    // covers all of it.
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
    // Only the first of the three pages gets this callback; the other two are opened without one.
    const auto counted = [&closes](const std::any &) { ++closes; };
    DetailPage *lower = pushDetailPage(first, u"Eins"_s, [](DetailPage *) { return new QLabel(u"a"_s); }, DetailPlacement::BranchPage, counted);
    // Opened from inside a detail page: laid over the same branch page.
    pushDetailPage(lower->body(), u"Zwei"_s, [](DetailPage *) { return new QLabel(u"b"_s); }, DetailPlacement::BranchPage);
    // Lies over the stack's other page and has to survive when the pages over the first one are
    // closed.
    pushDetailPage(second, u"Drei"_s, [](DetailPage *) { return new QLabel(u"c"_s); });
    // The page opened from within lower counts here too, so it was laid over first and not inside
    // the detail page.
    QCOMPARE(detailPagesOver(first).size(), 2);
    closeDetailPages(first);
    QVERIFY(detailPagesOver(first).isEmpty());
    QCOMPARE(detailPagesOver(second).size(), 1);
    // Closing pages this way reports to their callbacks, unlike deleting the page below them, and
    // it does so once for lower.
    QCOMPARE(closes, 1);
}

void AdminKitTest::palettePicker_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("swatches");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QRgb>("selectedFill");
    // The palette has 17 colours. The current value is compared without regard to case, so the
    // lower-case one picks an existing swatch and none is added.
    QTest::newRow("lower-case Rot") << u"#e8343a"_s << 17 << u"#E8343A"_s << QRgb(0xFFE8343A);
    QTest::newRow("outside the palette") << u"#123abc"_s << 18 << u"#123ABC"_s << QRgb(0xFF123ABC);
    // Text that is no colour is still kept, in capitals, as an 18th swatch. parseHexColor cannot
    // read it and gives the fallback fill, 7C8FA3.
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
    // Exactly one swatch is checked for any current value, even one that is not in the palette.
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first()->entry().value, selected);
    QCOMPARE(checked.first()->objectName(), u"color-"_s + selected);
    QCOMPARE(parseHexColor(checked.first()->entry().value).rgba(), selectedFill);
    if (swatches == 18) {
        // The added swatch comes last, so the palette's own colours keep their positions.
        QCOMPARE(picker.swatches().constLast(), checked.first());
        QCOMPARE(checked.first()->accessibleName(), u"Aktuelle Farbe (%1)"_s.arg(selected));
    }
    QCOMPARE(picker.swatches().first()->toolTip().contains(u"Rot"_s), true);

    // A tap hands on the stored value; the form's answer moves the selection.
    QSignalSpy chosen(&picker, &ColorPalettePicker::colorChosen);
    QVERIFY(testing_support::click(picker.swatches().at(2)));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), u"#1E7FE6"_s);
    // The picker only emits the signal and leaves the selection alone, so a form that does not
    // answer keeps its old colour. This is the last use of the old swatch, as the next call may
    // remove it.
    QCOMPARE(checked.first()->isChecked(), true);
    picker.setCurrentColor(u"#1e7fe6"_s);
    // The new value is in the palette, so an 18th swatch for the former colour is no longer needed
    // and goes away.
    QCOMPARE(picker.swatches().size(), 17);
    QVERIFY(picker.swatches().at(2)->isChecked());
}

VELMORANTHIX_TEST_MAIN(AdminKitTest)

} // namespace admin_kit_test
#include "admin_kit_test.moc"
