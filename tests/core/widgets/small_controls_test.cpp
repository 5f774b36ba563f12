/*
 * Exercises the small shared controls one at a time: what they show, what they tell accessibility
 * tools and which callbacks a click or press sets off. Qt Test calls initTestCase first, which
 * installs the fonts and theme the widgets draw with, then runs the remaining slots; a slot with a
 * _data twin runs once per row of that table. Callbacks are lambdas that append to a local list or
 * raise a local counter, so a test can compare exactly what was reported and in which order. Apart
 * from the application-wide fonts and theme, the tests share no state.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/danger_zone.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plan_status_chip.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/widget_palette.h"
#include "support/accessibility_probe.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace small_controls_test {

using namespace testing_support;

// There is no init or cleanup slot: a test builds its own widgets as locals, and they are gone
// when it returns.
class SmallControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void initials_data();
    void initials();
    void shortNames_data();
    void shortNames();
    void avatarReadsAsTheFullName();

    void pillTabsSelection();
    void pillTabsArePageTabsThatPress();
    void monthBarTabStopsAreItsArrows();
    void planStatusChipReadsItsStatus();
    void busyDangerTileIgnoresTaps();
    void genderSelectorStartsWithoutAnswer();
    void segmentsReadAsChosenOrNot();
    void sickMarksCarryTheirKeys();

    void wideFromExactly840();
    void minutesText_data();
    void minutesText();
    void monthSwitcher();
    void keyboardDismissOnlyLeavesTextFields();
    void toggleSwitchSizes_data();
    void toggleSwitchSizes();
};

void SmallControlsTest::initTestCase()
{
    // An unset variable yields a null string here, so where the fonts come from depends on the
    // environment the test is started in.
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static storage lets the theme outlive the widgets of all tests, whether or not installing it
    // keeps a reference.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

// Two or more words give the first character of the first and of the last word, so "Anna Maria
// Huber" skips Maria and gives AH. A single word gives its first two characters, and a name
// without letters gives "?".
void SmallControlsTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("empty") << QString() << QStringLiteral("?");
    QTest::newRow("blanks") << QStringLiteral("  \t ") << QStringLiteral("?");
    QTest::newRow("one word") << QStringLiteral("Anna") << QStringLiteral("AN");
    QTest::newRow("three words") << QStringLiteral("Anna Maria Huber") << QStringLiteral("AH");
    QTest::newRow("surrounding and inner blanks") << QStringLiteral("  anna   huber ") << QStringLiteral("AH");
    QTest::newRow("precomposed umlaut") << QStringLiteral("Özlem Ünal") << QStringLiteral("ÖÜ");
    // E followed by a combining acute accent is one character for the reader.
    QTest::newRow("combining accent, one word") << QStringLiteral("E\u0301lodie") << QStringLiteral("E\u0301L");
    QTest::newRow("combining accent, two words") << QStringLiteral("Zoe\u0308 E\u0301tienne")
                                                 << QStringLiteral("ZE\u0301");
    // The family is several code points held together by joiners, but one character to a reader.
    // Cutting by QChar would leave half a surrogate pair.
    QTest::newRow("emoji family sequence") << QStringLiteral("👩‍👩‍👧 Team") << QStringLiteral("👩‍👩‍👧T");
    // Two regional indicators make one flag, so this word has a single character and no second one
    // to add.
    QTest::newRow("flag") << QStringLiteral("🇦🇹") << QStringLiteral("🇦🇹");
    QTest::newRow("single letter") << QStringLiteral("x") << QStringLiteral("X");
}

void SmallControlsTest::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(initialsOf(name), initials);
}

// The first word stays whole and the last word shrinks to its initial with a full stop; words
// between them are dropped. Without a second word only the blanks are trimmed, and an empty name
// stays empty instead of becoming "?" as in the initials.
void SmallControlsTest::shortNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("three words") << QStringLiteral("Anna Maria Huber") << QStringLiteral("Anna H.");
    QTest::newRow("one word") << QStringLiteral("  Anna ") << QStringLiteral("Anna");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("combining last initial") << QStringLiteral("Eva E\u0301tienne") << QStringLiteral("Eva E\u0301.");
}

void SmallControlsTest::shortNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QCOMPARE(shortNameOf(name), shortName);
}

void SmallControlsTest::avatarReadsAsTheFullName()
{
    AvatarInitials avatar(QStringLiteral("Anna Maria Huber"), 36, std::nullopt, true);
    QCOMPARE(avatar.accessibleName(), QStringLiteral("Anna Maria Huber"));
    QCOMPARE(avatar.size(), QSize(36, 36));
    // grab() renders the widget without showing it. The coordinates below match widget pixels as
    // long as the device pixel ratio is 1.
    const QImage image = avatar.grab().toImage();
    // Ring at the edge, the default fill inside it.
    QCOMPARE(image.pixelColor(18, 1).rgb(), widgetColors().brandBlue.rgb());
    // An exact colour match needs a spot free of ring and lettering: half-way down, 8 pixels in
    // from the left edge.
    QCOMPARE(image.pixelColor(8, 18).rgb(), widgetColors().avatarFill.rgb());
}

void SmallControlsTest::pillTabsSelection()
{
    QList<QVariant> changes;
    const QList<PillTab> tabs{{1, QStringLiteral("Monat"), std::nullopt, QStringLiteral("tab-month")},
                              {2, QStringLiteral("Woche"), std::nullopt, QStringLiteral("tab-week")}};
    // The value 7 belongs to neither tab, so the bar has to start with no segment checked rather
    // than fall back to the first.
    PillTabs bar(tabs, 7, [&changes](const QVariant &value) { changes << value; }, true);
    bar.show();
    QCOMPARE(bar.height(), 32);
    for (QAbstractButton *segment : bar.segments())
        QVERIFY(!segment->isChecked());

    bar.setSelected(2);
    QVERIFY(!findWidget<QAbstractButton>(&bar, QStringLiteral("tab-month"))->isChecked());
    QVERIFY(findWidget<QAbstractButton>(&bar, QStringLiteral("tab-week"))->isChecked());
    // Clicking the tab that is already selected still reports its value. The list then reads 2, 1;
    // a report from setSelected(2) itself would have put an extra 2 in front.
    QVERIFY(clickNamed(&bar, QStringLiteral("tab-week")));
    QVERIFY(clickNamed(&bar, QStringLiteral("tab-month")));
    QCOMPARE(changes, (QList<QVariant>{2, 1}));
    // The caller decides the selection.
    QVERIFY(findWidget<QAbstractButton>(&bar, QStringLiteral("tab-week"))->isChecked());
}

void SmallControlsTest::pillTabsArePageTabsThatPress()
{
    // Exposed as check boxes, their toggle action ticked a tab and told the caller nothing.
    QList<QVariant> changes;
    const QList<PillTab> tabs{{1, QStringLiteral("Monat"), std::nullopt, QStringLiteral("tab-month")},
                              {2, QStringLiteral("Woche"), std::nullopt, QStringLiteral("tab-week")}};
    PillTabs bar(tabs, 1, [&changes](const QVariant &value) { changes << value; });
    bar.show();
    QAccessibleInterface *month = accessibleOf(findWidget(&bar, QStringLiteral("tab-month")));
    QAccessibleInterface *week = accessibleOf(findWidget(&bar, QStringLiteral("tab-week")));
    // Stops here if an interface is missing, because the lines below dereference both.
    QVERIFY(month && week);
    QCOMPARE(week->role(), QAccessible::PageTab);
    QCOMPARE(week->text(QAccessible::Name), QStringLiteral("Woche"));
    QVERIFY(month->state().selected);
    QVERIFY(!week->state().selected);
    QVERIFY(!week->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Presses through the accessibility interface, the route a screen reader takes, so no mouse
    // event is involved. The callback must get the value 2 just as it does for a click.
    week->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(changes, (QList<QVariant>{2}));
    QVERIFY(!week->state().selected); // until the caller selects it
    bar.setSelected(2);
    QVERIFY(week->state().selected);
    QVERIFY(!month->state().selected);
}

void SmallControlsTest::monthBarTabStopsAreItsArrows()
{
    // The strip's scroll area was an unnamed Tab stop in front of the arrows.
    MonthBar bar(YearMonth(2026, 3), [] {}, [] {});
    bar.resize(600, 80);
    bar.show();
    // Collects what Tab reaches inside the bar. Exactly two stops means that neither the scroll
    // area nor the label takes focus.
    const QList<QWidget *> stops = tabStops(&bar);
    QCOMPARE(stops.size(), 2);
    // On failure the message is the class name of the unnamed widget, which tells which part has
    // become a nameless stop.
    for (QWidget *stop : stops)
        QVERIFY2(!accessibleName(stop).isEmpty(), stop->metaObject()->className());
    QCOMPARE(accessibleName(stops.at(0)), QStringLiteral("Vorheriger Monat"));
}

void SmallControlsTest::planStatusChipReadsItsStatus()
{
    // The chip comes without a parent, so the unique_ptr has to delete it.
    std::unique_ptr<Pill> chip(planStatusChip(PlanStatus::InReview, false, QStringLiteral("Seit 3. März")));
    QCOMPARE(chip->accessibleName(), QStringLiteral("Status: ") + enumLabel(PlanStatus::InReview));
    QVERIFY(chip->toolTip().contains(QStringLiteral("Seit 3. März")));
    // The flag picks the denser form; measure() gives its size without a widget being built.
    QVERIFY(planStatusPill(PlanStatus::InReview, true).measure().height()
            < planStatusPill(PlanStatus::InReview, false).measure().height());
    QCOMPARE(planStatusColors(PlanStatus::Released).border, DesignTokens::of().scheme().tertiary);
}

void SmallControlsTest::busyDangerTileIgnoresTaps()
{
    int taps = 0;
    auto *tile = new DangerTile(Icon::Warning, QStringLiteral("Konto löschen"), QStringLiteral("Endgültig"),
                                [&taps] { ++taps; }, true);
    DangerZone zone(QStringLiteral("Gefahrenbereich"), {tile});
    zone.resize(400, 200);
    zone.show();
    // The helper reports a delivered click even though the busy tile does nothing with it, so the
    // counter is what shows that the tap was ignored.
    QVERIFY(click(tile));
    QCOMPARE(taps, 0);
    tile->setBusy(false);
    QVERIFY(click(tile));
    QCOMPARE(taps, 1);
}

void SmallControlsTest::genderSelectorStartsWithoutAnswer()
{
    // A std::nullopt entry means that "no answer" was chosen, which differs from an empty list,
    // where nothing was reported.
    QList<std::optional<Gender>> changes;
    GenderSelector selector(std::nullopt, [&changes](std::optional<Gender> g) { changes << g; });
    selector.show();
    // Starting from std::nullopt checks the "none" button, so the missing answer is visible as a
    // choice of its own.
    QVERIFY(findWidget<QPushButton>(&selector, QStringLiteral("gender-none"))->isChecked());
    QVERIFY(clickText(&selector, enumLabel(Gender::Male)));
    QVERIFY(clickText(&selector, QStringLiteral("Keine Angabe")));
    QCOMPARE(changes, (QList<std::optional<Gender>>{Gender::Male, std::nullopt}));
}

// Written for a bug: Orca read each segment as a push button and never said
// which one was chosen (a selected push button is read without its state).
void SmallControlsTest::segmentsReadAsChosenOrNot()
{
    QStringList chosen;
    SegmentedChoice choice(QStringLiteral("start"),
                           {{QStringLiteral("today"), QStringLiteral("Heute")},
                            {QStringLiteral("tomorrow"), QStringLiteral("Ab morgen")}},
                           QStringLiteral("today"), [&chosen](const QString &wire) { chosen << wire; });
    choice.show();
    QAccessibleInterface *today = accessibleOf(choice.segment(QStringLiteral("today")));
    QAccessibleInterface *tomorrow = accessibleOf(choice.segment(QStringLiteral("tomorrow")));
    QVERIFY(today && tomorrow);
    // A radio button carries a checked state, so the chosen segment can be told from the others
    // without relying on colour.
    QCOMPARE(tomorrow->role(), QAccessible::RadioButton);
    QCOMPARE(tomorrow->text(QAccessible::Name), QStringLiteral("Ab morgen"));
    QVERIFY(today->state().checked);
    QVERIFY(!tomorrow->state().checked);
    // Unlike PillTabs, this control moves the selection itself: the callback gets "tomorrow" and
    // both states change with no further call.
    tomorrow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(chosen, QStringList{QStringLiteral("tomorrow")});
    QVERIFY(tomorrow->state().checked);
    QVERIFY(!today->state().checked);
}

void SmallControlsTest::sickMarksCarryTheirKeys()
{
    SickCornerBadge badge(14);
    QCOMPARE(badge.objectName(), QStringLiteral("sick-corner-badge"));
    QCOMPARE(badge.size(), QSize(14, 14));
    std::unique_ptr<Pill> pill(sickDayPill(true));
    QCOMPARE(pill->objectName(), QStringLiteral("sick-day-pill"));
    QCOMPARE(pill->text(), QStringLiteral("krank"));
    // The same kind of flag as for the plan status pill: true has to give the lower form.
    QVERIFY(sickDayPillData(true).measure().height() < sickDayPillData(false).measure().height());
}

void SmallControlsTest::wideFromExactly840()
{
    QVERIFY(isWideWidth(840));
    // The width is compared as a fraction; rounding 839.9 to 840 first would make it wide.
    QVERIFY(!isWideWidth(839.9));
    QWidget window;
    // The child sits in no layout and is never resized, so the answer can change only with the
    // width of its window.
    auto *child = new QWidget(&window);
    window.resize(840, 600);
    QVERIFY(isWide(child));
    window.resize(839, 600);
    QVERIFY(!isWide(child));
}

// The value splits into hours and two-digit minutes: 605 is 10 * 60 + 5, shown as 10:05, and -90
// is -1:30 with a single minus in front. A minus appears even without signedValue, a plus needs
// signedValue, and zero gets neither.
void SmallControlsTest::minutesText_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("withUnit");
    QTest::addColumn<bool>("signedValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("negative, coloured") << -90 << true << false << QStringLiteral("-1:30 h") << QStringLiteral("error");
    QTest::newRow("positive, coloured") << 605 << false << true << QStringLiteral("+10:05") << QStringLiteral("green");
    QTest::newRow("zero keeps the style's colour") << 0 << false << true << QStringLiteral("0:00") << QString();
}

void SmallControlsTest::minutesText()
{
    QFETCH(int, minutes);
    QFETCH(bool, withUnit);
    QFETCH(bool, signedValue);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    MinutesText label(minutes, {.withUnit = withUnit, .signedValue = signedValue, .coloured = true});
    QCOMPARE(label.text(), text);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    // The colour name from the row becomes a real colour, and an empty name becomes std::nullopt:
    // the label sets no colour of its own.
    const std::optional<QColor> expected = colour == QLatin1String("error")   ? std::optional(DesignTokens::of().scheme().error)
                                           : colour == QLatin1String("green") ? std::optional(widgetColors().greenText)
                                                                              : std::nullopt;
    QCOMPARE(label.valueColor(), expected);
    // Same value without the coloured option: even -90 must then leave the colour to the style.
    MinutesText plain(minutes, {.withUnit = withUnit, .signedValue = signedValue});
    QCOMPARE(plain.valueColor(), std::nullopt);
}

void SmallControlsTest::monthSwitcher()
{
    int previous = 0;
    // The empty second function means there is no way forward, which is why the next arrow has to
    // be disabled below.
    MonthSwitcher switcher(YearMonth(2026, 1), [&previous] { ++previous; }, {});
    switcher.show();
    // "Jänner" is the Austrian name for January; a plain German locale would give "Januar".
    QCOMPARE(visibleText(findWidget(&switcher, QStringLiteral("month-label"))), QStringLiteral("Jänner 2026"));
    auto *back = findWidget(&switcher, QStringLiteral("month-previous"));
    auto *next = findWidget(&switcher, QStringLiteral("month-next"));
    QVERIFY(back->isEnabled());
    QVERIFY(!next->isEnabled());
    QCOMPARE(toolTipAsRead(next->toolTip()), QStringLiteral("Nächster Monat"));
    QCOMPARE(next->accessibleName(), QStringLiteral("Nächster Monat"));
    QCOMPARE(toolTipAsRead(back->toolTip()), QStringLiteral("Vorheriger Monat"));
    QVERIFY(click(back));
    QCOMPARE(previous, 1);
    // A minimum width for the label keeps the arrows from moving as short and long month names
    // alternate.
    QVERIFY(findWidget(&switcher, QStringLiteral("month-label"))->width() >= 132);

    // The pointers fetched above are used again afterwards, so setActions has to change the
    // existing buttons and not replace them.
    switcher.setActions({}, {});
    QVERIFY(!back->isEnabled());
    QCOMPARE(back->objectName(), QStringLiteral("month-previous"));

    MonthBar bar(YearMonth(2026, 12), {}, {});
    bar.resize(500, bar.sizeHint().height());
    bar.show();
    QCOMPARE(visibleText(findWidget(&bar, QStringLiteral("month-label"))), QStringLiteral("Dezember 2026"));
}

void SmallControlsTest::keyboardDismissOnlyLeavesTextFields()
{
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *field = new QLineEdit(&root);
    auto *button = new QPushButton(QStringLiteral("Speichern"), &root);
    auto *label = new QLabel(QStringLiteral("Hinweis"), &root);
    label->setMinimumHeight(30);
    layout->addWidget(field);
    layout->addWidget(button);
    layout->addWidget(label);
    new KeyboardDismiss(&root);
    root.show();
    // Focus arrives only in an active window, and activation is asynchronous. Hence the wait here
    // and the QTRY check after setFocus.
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    root.activateWindow();

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(field->hasFocus());  // a tap into the field keeps it
    // A plain QLabel takes no focus when clicked, so the field can lose it only through
    // KeyboardDismiss.
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!field->hasFocus());

    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    // The same tap leaves a focused button alone; otherwise keyboard users would lose their place.
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(button->hasFocus());
}

// Three quarters of 40 by 22 is 30 by 16.5, and the half pixel is rounded up to 17.
void SmallControlsTest::toggleSwitchSizes_data()
{
    QTest::addColumn<ToggleSwitch::Size>("size");
    QTest::addColumn<QSize>("hint");
    QTest::newRow("regular") << ToggleSwitch::Size::Regular << QSize(40, 22);
    QTest::newRow("three quarters") << ToggleSwitch::Size::ThreeQuarter << QSize(30, 17);
}

void SmallControlsTest::toggleSwitchSizes()
{
    QFETCH(ToggleSwitch::Size, size);
    QFETCH(QSize, hint);
    QWidget window;
    auto *toggle = new ToggleSwitch(&window, size);
    toggle->setObjectName(QStringLiteral("rule-row-enabled-AZG-04"));
    toggle->setToolTip(QStringLiteral("Regel ein- oder ausschalten"));
    toggle->setAccessibleName(QStringLiteral("Aktiv"));
    toggle->move(10, 10);
    // No layout manages the toggle, so it has to be given its hinted size by hand before it can be
    // clicked.
    toggle->resize(toggle->sizeHint());
    window.resize(100, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(toggle->sizeHint(), hint);
    QCOMPARE(toggle->switchSize(), size);
    QCOMPARE(toggle->objectName(), QStringLiteral("rule-row-enabled-AZG-04"));
    QCOMPARE(toolTipAsRead(toggle->toolTip()), QStringLiteral("Regel ein- oder ausschalten"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::CheckBox);
    QVERIFY(testing_support::click(toggle));
    QVERIFY(toggle->isChecked());
    QVERIFY(face->state().checked);
    toggle->setEnabled(false);
    // An enabled toggle would go back to unchecked on this second click, so staying checked shows
    // that it was ignored.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->isChecked());
}

// The Q_OBJECT class is declared in a .cpp, so the moc output included at the end has to supply
// the meta-object through which Qt Test finds the slots.
VELMORANTHIX_TEST_MAIN(SmallControlsTest)

} // namespace small_controls_test
#include "small_controls_test.moc"
