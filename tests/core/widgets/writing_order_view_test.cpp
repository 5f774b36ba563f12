/*
 * Checks how a writing order is shown as a wheel and as a list. Sizing and text rules are called
 * directly as static functions, while placement, labels and the empty states are read from widgets
 * built on the stack. entries() supplies the order, and its user ids come back in the object names
 * by which a test finds an entry. Fonts and theme are installed once before the tests and are the
 * only state they share.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/pill.h"
#include "core/widgets/writing_order_view.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QTest>

#include <numbers>

namespace writing_order_view_test {

using namespace testing_support;

namespace {

// The first finished entries alternate between Done and Skipped, the next one is Current and the
// rest are Waiting. entries(12, 3) gives Done, Skipped, Done, Current and eight Waiting; with
// finished equal to count nobody is Current.
QList<WritingOrderEntry> entries(int count, int finished)
{
    QList<WritingOrderEntry> list;
    for (int i = 0; i < count; ++i) {
        WritingOrderEntry entry;
        // Ids start at 100 but names at 1, so wheel-entry-101 belongs to Person 2.
        entry.userId = 100 + i;
        entry.name = QStringLiteral("Person %1 Muster").arg(i + 1);
        entry.state = i < finished ? (i % 2 ? WritingOrderState::Skipped : WritingOrderState::Done)
                                   : i == finished ? WritingOrderState::Current : WritingOrderState::Waiting;
        list << entry;
    }
    return list;
}

} // namespace

class WritingOrderViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void wheelSide_data();
    void wheelSide();
    void avatarsShrinkAndGrowWithinBounds();
    void progressCountsDoneAndSkipped();
    void emptyWheelShowsOnlyTheTrack();
    void longFirstNameIsCut();
    void wheelPlacesEntriesClockwiseFromTheTop();
    void wheelLabelsNameViewerAndState();
    void listRows();
    void emptyList();
};

void WritingOrderViewTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void WritingOrderViewTest::wheelSide_data()
{
    QTest::addColumn<qreal>("preferred");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<std::optional<qreal>>("height");
    QTest::addColumn<qreal>("side");
    // The side is the smallest of preferred, width and height, if there is one, but at least 160:
    // a width of 120 still gives 160. The missing height must be typed, since Qt Test requires a
    // value to match its column's type.
    QTest::newRow("room enough") << 300.0 << 500.0 << std::optional<qreal>() << 300.0;
    QTest::newRow("narrower space") << 300.0 << 200.0 << std::optional<qreal>() << 200.0;
    QTest::newRow("never below 160") << 300.0 << 120.0 << std::optional<qreal>() << 160.0;
    QTest::newRow("bounded height") << 300.0 << 500.0 << std::optional<qreal>(220.0) << 220.0;
}

void WritingOrderViewTest::wheelSide()
{
    QFETCH(qreal, preferred);
    QFETCH(qreal, width);
    QFETCH(std::optional<qreal>, height);
    QFETCH(qreal, side);
    QCOMPARE(RotationWheel::wheelSide(preferred, width, height), side);

    RotationWheel wheel(entries(4, 1), 0, std::nullopt, preferred);
    // The wheel asks for a height equal to its side. No height limit goes in here, so the bounded
    // row expects 300 rather than 220.
    QCOMPARE(wheel.heightForWidth(int(width)), int(RotationWheel::wheelSide(preferred, width)));
}

void WritingOrderViewTest::avatarsShrinkAndGrowWithinBounds()
{
    // At side 300 the entries share about 607.7, and the result is kept between 20 and 48. Sixty
    // entries would get 10.1 and are raised to 20, twelve would get 50.6 and are cut to 48, and
    // twenty get about 30.4 unchanged.
    QCOMPARE(RotationWheel::avatarDiameter(300, 60), 20.0);
    QCOMPARE(RotationWheel::avatarDiameter(300, 2), 48.0);
    QCOMPARE(RotationWheel::avatarDiameter(300, 12), 48.0);
    const qreal twenty = 0.78 * (300.0 / 2 - 26) * 2 * std::numbers::pi / 20;
    QCOMPARE(RotationWheel::avatarDiameter(300, 20), twenty);
    QCOMPARE(RotationWheel::ringRadius(300, 20), 150 - twenty / 2 - 8);
}

void WritingOrderViewTest::progressCountsDoneAndSkipped()
{
    // Done, Skipped and Done make three of twelve, which shows that skipped entries count as
    // finished. The empty order must give 0 instead of a division by zero.
    QCOMPARE(RotationWheel::progress(entries(12, 3)), 0.25);
    QCOMPARE(RotationWheel::progress({}), 0.0);
    RotationWheel wheel(entries(12, 3), 0, QStringLiteral("Team Nord"));
    QCOMPARE(visibleText(findWidget(&wheel, QStringLiteral("wheel-count"))), QStringLiteral("3/12 fertig"));
    QCOMPARE(visibleText(findWidget(&wheel, QStringLiteral("wheel-first"))), QStringLiteral("1. Person 1 Muster"));
}

void WritingOrderViewTest::emptyWheelShowsOnlyTheTrack()
{
    RotationWheel wheel({}, 0, QStringLiteral("Team Nord"));
    wheel.resize(300, 300);
    QVERIFY(findByText(&wheel, QStringLiteral("Noch niemand im Rad")));
    QVERIFY(findByText(&wheel, QStringLiteral("Team Nord")));
    QVERIFY(!findWidget(&wheel, QStringLiteral("wheel-count")));
    const QImage image = wheel.grab().toImage();
    // No green arc at the top of the track.
    const QColor top = image.pixelColor(image.width() / 2, int(150 - RotationWheel::ringRadius(300, 0)));
    // Only a pixel with green of at least 200 and red of at most 200 fails, so a nearly white
    // track passes although its green is high.
    QVERIFY(top.green() < 200 || top.red() > 200);
}

void WritingOrderViewTest::longFirstNameIsCut()
{
    QList<WritingOrderEntry> list = entries(3, 0);
    list[0].name = QStringLiteral("Maximiliane Theresia Aloisia von und zu Liechtenstein-Hohenberg-Sonnenfeld");
    RotationWheel wheel(list, 0);
    wheel.resize(200, 200);
    wheel.show();
    auto *first = findWidget<QLabel>(&wheel, QStringLiteral("wheel-first"));
    QVERIFY(first->text().endsWith(QStringLiteral("…")));
    QVERIFY(first->height() <= 2 * first->fontMetrics().lineSpacing());
    QCOMPARE(first->accessibleName(), QStringLiteral("1. ") + list[0].name);
}

void WritingOrderViewTest::wheelPlacesEntriesClockwiseFromTheTop()
{
    RotationWheel wheel(entries(4, 0), 0);
    wheel.resize(300, 300);
    wheel.show();
    const QPoint first = findWidget(&wheel, QStringLiteral("wheel-entry-100"))->geometry().center();
    const QPoint second = findWidget(&wheel, QStringLiteral("wheel-entry-101"))->geometry().center();
    const QPoint third = findWidget(&wheel, QStringLiteral("wheel-entry-102"))->geometry().center();
    // QRect::center() of an even width falls half a pixel short, hence the tolerance. By the
    // formulas tested above, four entries are 48 wide on a ring of radius 118, which puts the
    // first near (150, 32) and the second near (268, 150).
    QVERIFY(qAbs(first.x() - 150) <= 1);
    QVERIFY(first.y() < 80);
    QVERIFY(second.x() > 220);   // 3 o'clock
    QVERIFY(qAbs(second.y() - 150) <= 1);
    QVERIFY(third.y() > 220);    // 6 o'clock
}

void WritingOrderViewTest::wheelLabelsNameViewerAndState()
{
    QList<WritingOrderEntry> list = entries(3, 1);
    // 101 is the viewer's id, so that entry gets the (du). The id 0 used elsewhere matches nobody
    // from entries().
    RotationWheel wheel(list, 101);
    QCOMPARE(findWidget(&wheel, QStringLiteral("wheel-entry-100"))->accessibleName(),
             QStringLiteral("1. Person 1 Muster – ") + writingOrderStateLabel(WritingOrderState::Done));
    QCOMPARE(findWidget(&wheel, QStringLiteral("wheel-entry-101"))->accessibleName(),
             QStringLiteral("2. Person 2 Muster (du) – ") + writingOrderStateLabel(WritingOrderState::Current));
    QVERIFY(findWidget(&wheel, QStringLiteral("wheel-entry-101"))->toolTip().contains(QStringLiteral("Person 2 Muster (du)")));

    // Names come from the server: a tool tip never renders them as markup.
    WritingOrderEntry marked;
    marked.userId = 7;
    marked.name = QStringLiteral("<b>Eva</b>");
    RotationWheel markedWheel({marked}, 0);
    QVERIFY(findWidget(&markedWheel, QStringLiteral("wheel-entry-7"))->toolTip().contains(QStringLiteral("&lt;b&gt;Eva")));
}

void WritingOrderViewTest::listRows()
{
    QList<WritingOrderEntry> list = entries(3, 1);
    list[0].completedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 15));
    list[2].state = WritingOrderState::Done;  // done, but no time known
    WritingOrderList view(list, 102);
    QCOMPARE(WritingOrderList::detailLine(1, list[0]),
             QStringLiteral("beginnt · fertig am ") + QStringLiteral("02.03.2026, 09:15"));
    QCOMPARE(WritingOrderList::detailLine(3, list[2]), QString());
    // The completion time is still set, so this shows that the state decides whether it appears.
    list[0].state = WritingOrderState::Waiting;
    QCOMPARE(WritingOrderList::detailLine(1, list[0]), QStringLiteral("beginnt"));

    QWidget *current = findWidget(&view, QStringLiteral("order-entry-101"));
    QVERIFY(current);
    auto *writing = findWidget<Pill>(current, QStringLiteral("order-entry-state"));
    QVERIFY(writing);
    QCOMPARE(writing->text(), QStringLiteral("schreibt"));
    QWidget *viewer = findWidget(&view, QStringLiteral("order-entry-102"));
    QCOMPARE(visibleText(findWidget(viewer, QStringLiteral("order-entry-name"))), QStringLiteral("Person 3 Muster (du)"));
    QCOMPARE(visibleText(findWidget(viewer, QStringLiteral("order-entry-state"))), QStringLiteral("fertig"));
    // Entry 102 is third and has no time, so its detail line is empty and no label is made for it.
    QVERIFY(!findWidget(viewer, QStringLiteral("order-entry-detail")));
}

void WritingOrderViewTest::emptyList()
{
    WritingOrderView view({}, 0, std::nullopt, false);
    QVERIFY(findByText(&view, QStringLiteral("Noch niemand in der Schreibreihenfolge.")));
}

VELMORANTHIX_TEST_MAIN(WritingOrderViewTest)

} // namespace writing_order_view_test
#include "writing_order_view_test.moc"
