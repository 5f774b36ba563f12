/*
 * Shows the roster grid card in a real window and drives it with the mouse, keyboard, scroll bars
 * and accessibility interface. A fixture plan goes through inputsFor into RosterSnapshotInputs,
 * and CardWindow hands these to the card, whose grid draws them. What comes back is compared in
 * several forms: signals turned into text by SignalLog, rectangles looked up by cell key, painted
 * pixels, and accessible names and events. Tests wait until the window is exposed, or active where
 * keys or focus matter, before they look at the grid. Each test builds its own window; the
 * accessibility event list is shared and is emptied by cleanup.
 */
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/hover_tip.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/pinned_grid_accessible.h"
#include "features/roster/plan_keys.h"
#include "features/roster/staffing_rules.h"
#include "support/grid_helpers.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace roster_grid_view_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace testing_support;

namespace {

// The fixture's month, March 2025, with one neighbour day on each side.
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
// Third person of the fixture and the signed-in user. Cell keys below spell this id out as 102, so
// the constant and those strings have to change together.
constexpr qint64 kMe = kRosterFixtureFirstUser + 2;

// Loading and Missing both come without plans; they differ only in the two flags inputsFor passes
// on. The difference matters for taps: a neighbour cell ignores them while its plan loads, but
// accepts them when the month has no plan.
enum class Neighbours { Loaded, Loading, Missing };
// Data tables carry these values as int, and the test functions cast them back.
enum class Preset { Wide, WideWithoutFooter, Month, MonthWithoutFooter };

RosterMetrics metricsOf(Preset preset)
{
    switch (preset) {
    case Preset::Wide: return RosterMetrics::wide();
    case Preset::WideWithoutFooter: return RosterMetrics::wide().withoutFooter();
    case Preset::Month: return RosterMetrics::month();
    case Preset::MonthWithoutFooter: return RosterMetrics::month().withoutFooter();
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler that warns about unhandled enumerators can point here when Preset grows.
    return RosterMetrics::wide();
}

// Builds the complete input of a snapshot from one plan. Pool rows, pool taps and gap actions are
// switched together by whether the plan has pool people, so the tests that use a gap button ask
// the fixture for at least one pool person.
RosterSnapshotInputs inputsFor(const MonthPlanPtr &plan, Preset preset = Preset::Wide,
                               Neighbours neighbours = Neighbours::Loaded)
{
    RosterSnapshotInputs in;
    in.plan = plan;
    // The March plan also serves as its own February and April plan. The grid shows just one day
    // of each neighbour, 28 February and 1 April, which with March makes 31 + 2 = 33 day columns.
    PlanNeighbours around{plan, plan, true, true};
    if (neighbours == Neighbours::Loading)
        around = PlanNeighbours{nullptr, nullptr, true, true};
    else if (neighbours == Neighbours::Missing)
        around = PlanNeighbours{nullptr, nullptr, false, false};
    in.days = rosterDaysOf(kKey, plan, around);
    in.metrics = metricsOf(preset);
    in.currentUserId = kMe;
    // A fixed day keeps the date of the test run out of the inputs.
    in.today = QDate(2025, 3, 10);
    const bool pools = plan->poolPeople().size() > 0;
    in.poolsShown = pools;
    in.poolTaps = pools;
    in.gapActions = pools;
    return in;
}

// A window of the given size whose only content is the card.
struct CardWindow {
    // Shows the window but does not wait for it, so a test has to call qWaitForWindowExposed or
    // qWaitForWindowActive before it reads geometry or sends events.
    CardWindow(const RosterSnapshotInputs &inputs, QSize size)
    {
        auto *layout = new QVBoxLayout(&window);
        // Without margins the card widget gets the whole window, so the size passed in is exactly
        // the space the card has to lay itself out in.
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the card a child of the window, which deletes it; the raw pointer here
        // owns nothing.
        card = new RosterGridCard;
        layout->addWidget(card);
        // The content is set before the window is sized and shown, so the first layout already
        // works with the real rows and columns.
        card->setInputs(inputs);
        window.resize(size);
        window.show();
        // Key and focus tests need an active window; they wait for that state themselves.
        window.activateWindow();
    }

    [[nodiscard]] RosterGridView *grid() const { return card->grid(); }

    QWidget window;
    RosterGridCard *card = nullptr;
};

// Every signal of the grid as one line of text, while the log lives.
struct SignalLog {
    // The lambdas capture this, so the log must stay where it was built: moving it would leave
    // them writing to the old object. The context object is the receiver of the connections, and
    // destroying it cuts them all.
    explicit SignalLog(RosterGridView *grid) : context(std::make_unique<QObject>())
    {
        QObject::connect(grid, &RosterGridView::cellTapped, context.get(), [this](const CellRef &cell) {
            lines << u"cell %1 %2"_s.arg(cell.userId).arg(cell.date.toString(Qt::ISODate));
        });
        QObject::connect(grid, &RosterGridView::rowTapped, context.get(),
                         [this](qint64 userId) { lines << u"row %1"_s.arg(userId); });
        QObject::connect(grid, &RosterGridView::dayTapped, context.get(),
                         [this](const QDate &date) { lines << u"day "_s + date.toString(Qt::ISODate); });
        // The add row has no pool person, so its missing id is written as "none", as in "pool none
        // 2025-03-05".
        QObject::connect(grid, &RosterGridView::poolTapped, context.get(), [this](std::optional<qint64> id, const QDate &date) {
            lines << u"pool %1 %2"_s.arg(id ? QString::number(*id) : u"none"_s, date.toString(Qt::ISODate));
        });
        // The text holds the day and the target of the gap. The rectangle is kept apart, because
        // tests compare it with a position computed from the grid and not with fixed numbers.
        QObject::connect(grid, &RosterGridView::gapActivated, context.get(),
                         [this](const QDate &date, const StaffingStatusDto &status, const QRect &anchor) {
                             lines << u"gap %1 %2"_s.arg(date.toString(Qt::ISODate), staffingGapTarget(status));
                             gapAnchor = anchor;
                         });
        QObject::connect(grid, &RosterGridView::staffingHoverRequested, context.get(),
                         [this](const QDate &date, const QRect &rect) {
                             lines << u"hover "_s + date.toString(Qt::ISODate);
                             hoverRect = rect;
                         });
        QObject::connect(grid, &RosterGridView::staffingHoverEnded, context.get(), [this] { lines << u"hover ended"_s; });
    }

    QStringList lines;
    // Both rectangles hold the latest signal's value only and stay null until one arrives.
    QRect gapAnchor;
    QRect hoverRect;
    // Last, so it goes first: a grid hidden after the log ends tells nobody.
    std::unique_ptr<QObject> context;
};

// Viewport coordinates become window coordinates, the system in which the grid reports the anchors
// of its gap and hover signals. Only the corner needs mapping, since the size does not change.
QRect toWindow(RosterGridView *grid, const QRect &rect)
{
    return QRect(grid->viewport()->mapTo(grid->window(), rect.topLeft()), rect.size());
}

// Looks up a button inside a cell by its own key. An unknown key gives a null rectangle, which
// callers can tell by isEmpty.
QRect elementRect(RosterGridView *grid, const QString &cellKey, const QString &elementKey)
{
    for (const GridElement &element : grid->elementsIn(cellKey)) {
        if (element.key == elementKey)
            return element.rect;
    }
    return {};
}

// Names a focus target for comparison: a target with an element gives the element's key, such as
// "staffing-gap-2", and one without gives the key of its cell, such as "pool-40-2025-03-01".
QString keyOf(RosterGridView *grid, const GridTarget &target)
{
    return target.element.isEmpty() ? grid->cellKey(target.cell) : target.element;
}

// Asks the grid to paint its current state straight into an image, without a paint event. The
// picture is therefore right even while the widget on screen still has an update pending.
QImage paintedViewport(RosterGridView *grid)
{
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    grid->paintRegions(painter, image.rect());
    return image;
}

// The name is read when the event arrives and stored as text, because the interface behind it may
// be gone by the time the test compares.
struct SeenEvent {
    QAccessible::Event type;
    QString name;
};

// Filled by the observer in accessibleSelectionAndEvents. cleanup removes the observer and empties
// the list, so events of one test don't count in the next.
QList<SeenEvent> g_seenEvents;

// Finds the accessible child by its place on the screen and not by an index, so the test doesn't
// depend on the order of the children. The cell must be in view: a caller whose key may lie
// outside scrolls to it first. Gives null when no child matches.
QAccessibleInterface *accessibleCell(RosterGridView *grid, const QString &key)
{
    QAccessibleInterface *parent = QAccessible::queryAccessibleInterface(grid);
    // Accessible rectangles are in screen coordinates, so the cell's visible part is moved by the
    // viewport's global origin before the comparison.
    const QRect wanted = grid->visibleCellRect(grid->cellForKey(key)).translated(grid->viewport()->mapToGlobal(QPoint(0, 0)));
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (QAccessibleInterface *child = parent->child(i); child && child->rect() == wanted)
            return child;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name with
// _data, once per row. The class has Q_OBJECT in a source file, so the moc output is included at
// the end, outside the namespace.
class RosterGridViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The result of loading the fonts is dropped on purpose, so a
    // failure there does not stop the run at this point.
    void initTestCase()
    {
        initializeFormatting();
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the installed theme outlives this function and stays valid for all tests.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        // Keeps the hover tests quick. toolTipKindsAndDelays takes its lower bound from
        // HoverTip::delay instead of a fixed number of milliseconds.
        shortenHoverTipDelays();
    }

    // Runs after each test and each data row, also after a failed one. A failing QVERIFY or
    // QCOMPARE returns from its slot at once, so undoing this at the end of a slot would be
    // skipped exactly when it matters.
    void cleanup()
    {
        setAccessibleEventObserver({});
        g_seenEvents.clear();
        QToolTip::hideText();
    }

    // --- Geometry

    void cardGeometry_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QSize>("space");
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<QSize>("card");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("footerBand");
        QTest::addColumn<int>("firstDayX");

        // Ten people in two writing groups, 33 day columns.
        const QSize roomy(2000, 1000);
        // The sizes add up: 214 px of names, 64 px of differences and 33 days of 40 px make 1598,
        // and a border pixel on each side gives 1600. The height works alike, 511 + 2 = 513.
        QTest::newRow("wide with staffing") << int(Preset::Wide) << roomy << 511 << QSize(1600, 513) << false << 50
                                            << 214 + 64;
        // The month preset has no difference column, so the days begin right after 84 px of names.
        // The width is 84 + 33 * 34 + 2 = 1208.
        QTest::newRow("month without staffing")
            << int(Preset::MonthWithoutFooter) << roomy << 407 << QSize(84 + 33 * 34 + 2, 409) << false << 0 << 84;
        QTest::newRow("narrower space caps the width")
            << int(Preset::Wide) << QSize(900, 1000) << 511 << QSize(900, 513) << false << 50 << 214 + 64;
        // Content of 511 px and two border pixels need exactly 513, the last height at which
        // nothing scrolls.
        QTest::newRow("exact fit does not scroll")
            << int(Preset::Wide) << QSize(2000, 513) << 511 << QSize(1600, 513) << false << 50 << 214 + 64;
        // At 512 px only 510 remain inside the border for 511 px of content, so the card scrolls
        // and takes the full height.
        QTest::newRow("one pixel less scrolls, the footer grows by one")
            << int(Preset::Wide) << QSize(2000, 512) << 511 << QSize(1600, 512) << true << 51 << 214 + 64;
        // Both directions are too small here, so the card fills the space given. The footer band
        // must stay 0: the extra pixel belongs to an existing footer only.
        QTest::newRow("scrolling without footer adds no pixel")
            << int(Preset::MonthWithoutFooter) << QSize(600, 300) << 407 << QSize(600, 300) << true << 0 << 84;
    }
    void cardGeometry()
    {
        QFETCH(int, preset);
        QFETCH(QSize, space);
        QFETCH(int, contentHeight);
        QFETCH(QSize, card);
        QFETCH(bool, scrolls);
        QFETCH(int, footerBand);
        QFETCH(int, firstDayX);
        const MonthPlanPtr plan = rosterFixturePlan({.people = 10, .groups = 2, .poolPeople = 0});
        CardWindow w(inputsFor(plan, Preset(preset)), space);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The widget fills the window in every row; cardRect, checked below, is the part of it the
        // card really takes up, starting at the top left corner.
        QCOMPARE(w.card->size(), space);

        QCOMPARE(w.card->geometry().contentHeight, contentHeight);
        QCOMPARE(w.card->cardRect(), QRect(QPoint(0, 0), card));
        QCOMPARE(w.card->geometry().scrolls, scrolls);
        RosterGridView *grid = w.grid();
        // The grid lies inside a border of one pixel. A card of 1600 x 513 leaves it 1598 x 511,
        // which is just the content height.
        QCOMPARE(grid->geometry(), QRect(1, 1, card.width() - 2, card.height() - 2));
        QCOMPARE(grid->footerBand(), footerBand);
        QCOMPARE(grid->snapshot()->inputs().overflowing, scrolls);
        // The grid scrolls exactly when the card does.
        QCOMPARE(grid->verticalScrollBar()->maximum() > 0, scrolls);
        // 28 February is the leftmost day column, so its left edge shows how much width the
        // columns before the days take.
        QCOMPARE(grid->rectForKey(u"day-header-2025-02-28"_s).left(), firstDayX);
        // A start at 84 identifies the month preset, which must have no difference cell; the wide
        // one must have it. A key without a cell gives a null rectangle.
        QCOMPARE(grid->rectForKey(u"row-difference-100"_s).isNull(), firstDayX == 84);
    }

    // The footer's pixel follows the space: gained while overflowing, given back when it fits.
    void footerPixelFollowsTheSpace()
    {
        const MonthPlanPtr plan = rosterFixturePlan({.people = 10, .groups = 2, .poolPeople = 0});
        // The content needs 513 px and gets 400, so the test starts in the overflowing state.
        CardWindow w(inputsFor(plan), QSize(1700, 400));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        QCOMPARE(grid->footerBand(), 51);
        const QRect scrolledFooter = grid->rectForKey(u"staffing-5"_s);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1. A footer flush
        // with the lower edge therefore ends at the viewport height minus one.
        QCOMPARE(scrolledFooter.bottom(), grid->viewport()->height() - 1);
        QCOMPARE(scrolledFooter.height(), 51);

        w.window.resize(1700, 600);
        // The new size reaches the card through the event loop, so this line waits for it. Once
        // the card has its new height, the checks below need no waiting of their own.
        QTRY_COMPARE(w.card->cardRect().height(), 513);
        QCOMPARE(grid->footerBand(), 50);
        QCOMPARE(grid->rectForKey(u"staffing-5"_s).height(), 50);
        QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
    }

    // --- Taps

    void tapsReachTheirSignal_data()
    {
        QTest::addColumn<int>("neighbours");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QPoint>("at");  // from the cell's top left; null for the centre
        QTest::addColumn<QString>("expected");

        // Most rows use loaded neighbours; only the last two depend on another state.
        const int loaded = int(Neighbours::Loaded);
        QTest::newRow("member cell") << loaded << u"cell-102-2025-03-05"_s << QString() << QPoint()
                                     << u"cell 102 2025-03-05"_s;
        QTest::newRow("name") << loaded << u"row-102"_s << QString() << QPoint() << u"row 102"_s;
        QTest::newRow("difference") << loaded << u"row-difference-102"_s << QString() << QPoint() << u"row 102"_s;
        QTest::newRow("day header") << loaded << u"day-header-2025-03-05"_s << QString() << QPoint()
                                    << u"day 2025-03-05"_s;
        // Three pixels in from the corner miss the gap button, so the tap counts for the whole
        // cell and means its day. The next row taps the button in the same cell.
        QTest::newRow("staffing cell beside its button") << loaded << u"staffing-5"_s << QString() << QPoint(3, 3)
                                                         << u"day 2025-03-05"_s;
        QTest::newRow("gap button") << loaded << u"staffing-5"_s << u"staffing-gap-5"_s << QPoint()
                                    << u"gap 2025-03-05 T"_s;
        QTest::newRow("pool duty cell") << loaded << u"pool-40-2025-03-05"_s << QString() << QPoint()
                                        << u"pool 40 2025-03-05"_s;
        QTest::newRow("pool add cell") << loaded << u"pool-add-2025-03-05"_s << QString() << QPoint()
                                       << u"pool none 2025-03-05"_s;
        // An empty expectation means that no signal comes and the arrow cursor stays. A pool cell
        // outside March does nothing even with the neighbour's plan loaded, whereas the member
        // cell of the same day below does react.
        QTest::newRow("pool day of the neighbour month") << loaded << u"pool-40-2025-04-01"_s << QString()
                                                         << QPoint() << QString();
        QTest::newRow("neighbour cell with its plan") << loaded << u"cell-102-2025-04-01"_s << QString() << QPoint()
                                                      << u"cell 102 2025-04-01"_s;
        // Together with the next row this pins down the difference between "not here yet" and "no
        // plan": the first must swallow the tap, the second must still report the cell.
        QTest::newRow("neighbour cell while its plan loads")
            << int(Neighbours::Loading) << u"cell-102-2025-04-01"_s << QString() << QPoint() << QString();
        QTest::newRow("neighbour cell of a month without plan")
            << int(Neighbours::Missing) << u"cell-102-2025-02-28"_s << QString() << QPoint()
            << u"cell 102 2025-02-28"_s;
    }
    void tapsReachTheirSignal()
    {
        QFETCH(int, neighbours);
        QFETCH(QString, key);
        QFETCH(QString, element);
        QFETCH(QPoint, at);
        QFETCH(QString, expected);
        const MonthPlanPtr plan = rosterFixturePlan({.people = 6, .groups = 0, .poolPeople = 2});
        CardWindow w(inputsFor(plan, Preset::Wide, Neighbours(neighbours)), QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        // Connected after the window is up, so signals sent during set-up would not end in the
        // list.
        SignalLog log(grid);

        // 1 April is day column 32 and begins at 278 + 32 * 40 = 1558 px, beyond a window 1280 px
        // wide. Without scrolling its visible rectangle would be empty.
        grid->scrollKeyIntoView(key);
        const QRect shown = grid->visibleCellRect(grid->cellForKey(key));
        QVERIFY(!shown.isEmpty());
        // QPoint(0, 0) is null as well, so a row cannot ask for the top left pixel itself; it
        // would get the centre.
        QPoint pos = at.isNull() ? shown.center() : shown.topLeft() + at;
        if (!element.isEmpty()) {
            const QRect button = elementRect(grid, key, element);
            QVERIFY(!button.isEmpty());
            pos = button.center();
        }
        // The cursor shape follows the pointer, so the hover has to come before the check of the
        // cursor.
        hoverAt(grid, pos);
        // The hand shows exactly where a tap does something.
        QCOMPARE(grid->viewport()->cursor().shape(), expected.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QCOMPARE(log.lines, expected.isEmpty() ? QStringList() : QStringList{expected});
        if (!element.isEmpty())
            QCOMPARE(log.gapAnchor, toWindow(grid, elementRect(grid, key, element)));
    }

    // The pinned header hides the scrolled body beneath it and takes its taps.
    void headerBandOverAScrolledCell()
    {
        const MonthPlanPtr plan = rosterFixturePlan({.people = 30, .groups = 0, .poolPeople = 0});
        CardWindow w(inputsFor(plan), QSize(1280, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        // Scrolls away four rows of 37 px and 20 px of the fifth, 168 px in all. The row of person
        // 104 then lies partly beneath the header and partly in the open.
        grid->verticalScrollBar()->setValue(4 * 37 + 20);
        // rectForKey gives the scrolled position without cutting off what the header covers;
        // otherwise the two rectangles could not overlap.
        const QRect beneath = grid->rectForKey(u"cell-104-2025-03-05"_s);
        const QRect header = grid->rectForKey(u"day-header-2025-03-05"_s);
        const QRect overlap = beneath & header;
        QVERIFY(!overlap.isEmpty());
        SignalLog log(grid);
        QCOMPARE(grid->keyAt(overlap.center()), u"day-header-2025-03-05"_s);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, overlap.center());
        QCOMPARE(log.lines, QStringList{u"day 2025-03-05"_s});
    }

    // --- Repaints

    void scrollRepaintsOnlyTheExposedStrip_data()
    {
        // The steps are one row of 37 px and one day of 40 px, the numbers from which the test
        // computes the allowed strip. Changing a step here means changing it there.
        QTest::addColumn<QPoint>("by");
        QTest::newRow("one row down") << QPoint(0, 37);
        QTest::newRow("one row up") << QPoint(0, -37);
        QTest::newRow("one day right, heading labels stay") << QPoint(40, 0);
    }
    void scrollRepaintsOnlyTheExposedStrip()
    {
        QFETCH(QPoint, by);
        CardWindow w(inputsFor(rosterFixturePlan()), QSize(1000, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        // A group heading in view, scrolled both ways from the start.
        grid->horizontalScrollBar()->setValue(80);
        // 25 rows of 37 px, or 925 px down, leaves room for a step in either direction.
        grid->verticalScrollBar()->setValue(25 * 37);
        // Without a heading label in view the horizontal case would lose its point, so this is a
        // precondition and not a result.
        QVERIFY(!grid->snapshot()->headingLabels().empty());
        QList<QRect> dirty;
        grid->setPaintRecorder([&dirty](const QRect &rect) { dirty << rect; });
        // Paints everything now, so the updates left over from the two scrolls above are used up.
        // Clearing the list afterwards leaves only what the measured step causes.
        grid->viewport()->repaint();
        dirty.clear();

        // One of the two components is zero in each row, and setting a scroll bar to the value it
        // already has does nothing.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value() + by.x());
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + by.y());
        QTRY_VERIFY(!dirty.isEmpty());

        // Besides the strip only the thin bars, the heading labels and the corner wedges.
        QRegion extras = overlayBarsRegion(grid);
        // Label positions follow the vertical offset only. Horizontally the labels stay put while
        // the days pass beneath them, so no x offset is added.
        const int top = -grid->verticalScrollBar()->value();
        for (const PlacedText &label : grid->snapshot()->headingLabels()) {
            const QRect rect = QRectF(label.position + QPointF(0, top), label.text.size()).toAlignedRect();
            // Scrolling right by 40 shifts the pixels already on screen 40 to the left, and the
            // label's old picture with them. Both places need painting: the label's own and the
            // one where its copy landed.
            extras += QRegion(rect) + rect.translated(-by);
        }
        for (const QPoint &corner : {QPoint(0, 0), QPoint(grid->viewport()->width() - 5, 0),
                                     QPoint(0, grid->viewport()->height() - 5),
                                     QPoint(grid->viewport()->width() - 5, grid->viewport()->height() - 5)})
            extras += QRect(corner, QSize(5, 5));
        // The newly exposed area: for a viewport 998 px wide, one row gives 998 * 37 = 36926
        // pixels. Testing y against zero covers the steps up and down alike.
        const qint64 strip = by.y() != 0 ? qint64(grid->viewport()->width()) * 37
                                         : qint64(grid->viewport()->height()) * 40;
        // United into one region, so pixels painted twice are counted once.
        const QRegion painted = uniteRects(dirty);
        QVERIFY2(regionArea(painted - extras) <= strip,
                 qPrintable(u"%1 pixels painted for a strip of %2"_s.arg(regionArea(painted - extras)).arg(strip)));

        // What the window shows is what a fresh paint gives.
        const std::optional<QPoint> stale = stalePixel(grid);
        QVERIFY2(!stale, qPrintable(stale ? u"stale pixel at %1, %2"_s.arg(stale->x()).arg(stale->y()) : QString()));
    }

    void moveRepaintsOnlyTheOldAndNewCell_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("selection to the next day") << u"selection"_s << u"cell-102-2025-03-05"_s
                                                   << u"cell-102-2025-03-06"_s;
        QTest::newRow("selection a row down") << u"selection"_s << u"cell-102-2025-03-05"_s
                                              << u"cell-103-2025-03-05"_s;
        QTest::newRow("focus day") << u"focus day"_s << u"day-header-2025-03-05"_s << u"day-header-2025-03-09"_s;
    }
    void moveRepaintsOnlyTheOldAndNewCell()
    {
        QFETCH(QString, what);
        QFETCH(QString, from);
        QFETCH(QString, to);
        CardWindow w(inputsFor(rosterFixturePlan({.people = 12, .groups = 0})), QSize(1280, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        // Reads its arguments out of the cell key: the last ten characters are the ISO date, and
        // the three after "cell-" are the user. "cell-102-2025-03-05" gives 102 and 5 March; an id
        // of another length would be cut wrongly.
        const auto move = [&](const QString &key) {
            const QDate date = QDate::fromString(key.right(10), Qt::ISODate);
            if (what == u"selection"_s)
                grid->setSelectedCellRef(CellRef(key.mid(5, 3).toLongLong(), date));
            else
                grid->setFocusDay(date);
        };
        move(from);
        // Kept as the look of both cells before the move, to be compared with the one after it.
        const QImage before = paintedViewport(grid);
        QList<QRect> dirty;
        grid->setPaintRecorder([&dirty](const QRect &rect) { dirty << rect; });
        grid->viewport()->repaint();
        dirty.clear();

        move(to);
        QTRY_VERIFY(!dirty.isEmpty());
        // The regions must be equal, not merely contained. That needs both cells fully in view:
        // unscrolled, 5 March spans 478 to 518 px and 9 March 638 to 678, well within the 1280 px
        // window.
        QCOMPARE(uniteRects(dirty), QRegion(grid->rectForKey(from)) + QRegion(grid->rectForKey(to)));
        grid->setPaintRecorder({});
        // And the two cells do look different afterwards.
        const QImage after = paintedViewport(grid);
        for (const QString &key : {from, to}) {
            const QRect rect = grid->rectForKey(key);
            QVERIFY2(before.copy(rect) != after.copy(rect), qPrintable(key));
        }
    }

    // New content keeps the offsets, clamped, and the selection where the plan still has it.
    void newSnapshotKeepsOffsetsAndSelection()
    {
        CardWindow w(inputsFor(rosterFixturePlan()), QSize(1000, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        grid->setSelectedCellRef(CellRef(kMe, QDate(2025, 3, 5)));
        grid->horizontalScrollBar()->setValue(120);
        grid->verticalScrollBar()->setValue(600);

        // A new plan of the same shape, so offsets and selection have no reason to change and must
        // come through exactly.
        grid->setSnapshot(RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan())));
        QCOMPARE(grid->horizontalScrollBar()->value(), 120);
        QCOMPARE(grid->verticalScrollBar()->value(), 600);
        QCOMPARE(grid->selectedCell(), grid->cellForKey(u"cell-102-2025-03-05"_s));

        // Twenty people without groups or pool make the content much shorter, while the day
        // columns stay the same. Only the vertical offset may be clamped.
        const RosterSnapshotPtr small = RosterSnapshotBuilder::build(
            inputsFor(rosterFixturePlan({.people = 20, .groups = 0, .poolPeople = 0})));
        grid->setSnapshot(small);
        QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
        // Proves that the old offset of 600 no longer fits, so the clamping was really put to the
        // test.
        QVERIFY(grid->verticalScrollBar()->maximum() < 600);
        QCOMPARE(grid->horizontalScrollBar()->value(), 120);
        QCOMPARE(grid->selectedCell(), grid->cellForKey(u"cell-102-2025-03-05"_s));
        // Two invalid cells would also be equal, so the comparison above proves nothing until the
        // cell is known to exist.
        QVERIFY(grid->selectedCell().isValid());
    }

    // The grid's pictures are of one device pixel ratio at a time and within
    // its byte limit; a palette change drops them.
    void cacheFollowsRatioAndPalette()
    {
        CardWindow w(inputsFor(rosterFixturePlan({.people = 12, .groups = 0})), QSize(1280, 700));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        // The image has the viewport's size times the ratio in real pixels. With the ratio set on
        // it, the painter still works in the grid's logical coordinates, so the same rectangle
        // fits both ratios.
        const auto paintAt = [grid](qreal ratio) {
            QImage image(grid->viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            grid->paintRegions(painter, grid->viewport()->rect());
            return image;
        };
        (void)paintAt(1);
        ChipPixmapCache &cache = grid->chipCache();
        // The cache is filled by painting, so this is the size of the pictures for one complete
        // paint at ratio 1.
        const qint64 single = cache.bytes();
        QVERIFY(single > 0);
        const QImage sharp = paintAt(2);
        // The same pictures at twice the size (fractional marks round up a
        // little less): none of ratio 1 is left, which would make it five times.
        QVERIFY2(cache.bytes() > 3 * single && cache.bytes() <= 4 * single, qPrintable(QString::number(cache.bytes())));
        QVERIFY(cache.bytes() <= cache.byteLimit());
        // A second paint at the same ratio must give the same image without drawing one new
        // picture; the unchanged count proves that they came from the cache.
        const int renders = cache.renderCount();
        QCOMPARE(paintAt(2), sharp);
        QCOMPARE(cache.renderCount(), renders);

        grid->setPalette(QPalette(Qt::darkGray));
        // Checked without waiting: the pictures must be gone as soon as setPalette returns, or the
        // next paint could still use the old colours.
        QCOMPARE(cache.size(), 0);
    }

    // --- Tooltips and the staffing card

    void toolTipKindsAndDelays_data()
    {
        // The kind decides the delay, so these rows also fix which delay a cell of each sort gets.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::newRow("day header") << u"day-header-2025-03-05"_s << int(TipKind::Header);
        QTest::newRow("staffing cell") << u"staffing-5"_s << int(TipKind::Header);
        QTest::newRow("name") << u"row-102"_s << int(TipKind::Label);
        QTest::newRow("difference") << u"row-difference-102"_s << int(TipKind::Label);
        QTest::newRow("pool name") << u"pool-row-40"_s << int(TipKind::Label);
        QTest::newRow("pool duty") << u"pool-40-2025-03-05"_s << int(TipKind::Control);
        QTest::newRow("member cell") << u"cell-102-2025-03-05"_s << int(TipKind::Cell);
    }
    void toolTipKindsAndDelays()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        CardWindow w(inputsFor(rosterFixturePlan({.people = 6, .groups = 0, .poolPeople = 2})), QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        const GridCell cell = grid->cellForKey(key);
        grid->scrollCellIntoView(cell);
        // Away from the gap button of the staffing cell.
        QElapsedTimer clock;
        // Started before the hover, so the measured time can only be longer than the tip's own
        // wait, and the lower bound below holds.
        clock.start();
        hoverAt(grid, grid->visibleCellRect(cell).topLeft() + QPoint(3, 3));
        HoverTip *tip = grid->hoverTip();
        // The tip has to be waiting directly after the hover, with its kind already chosen; it
        // appears only later.
        QVERIFY(tip->isPending());
        QCOMPARE(int(tip->kind()), kind);
        const QString text = grid->snapshot()->describe(cell.row, cell.column);
        QVERIFY(!text.isEmpty());
        QTRY_VERIFY(tip->isShown());
        // Coarse timers may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= HoverTip::delay(TipKind(kind)).count() * 9 / 10);
        QCOMPARE(QToolTip::text(), plainToolTip(text));
    }

    void staffingHover_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("asksForTheCard");
        // The card is asked for only when the preset is wide and the card is enabled. The other
        // two rows each take away one of these conditions and must fall back to the plain tooltip.
        QTest::newRow("wide, with the day card") << int(Preset::Wide) << true << true;
        QTest::newRow("wide, no day card yet: the plain tooltip") << int(Preset::Wide) << false << false;
        QTest::newRow("month preset shows no people") << int(Preset::Month) << true << false;
    }
    void staffingHover()
    {
        QFETCH(int, preset);
        QFETCH(bool, card);
        QFETCH(bool, asksForTheCard);
        CardWindow w(inputsFor(rosterFixturePlan({.people = 6, .groups = 0, .poolPeople = 2}), Preset(preset)),
                     QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        grid->setStaffingCardEnabled(card);
        SignalLog log(grid);
        const QRect cell = grid->visibleCellRect(grid->cellForKey(u"staffing-5"_s));
        hoverAt(grid, cell.topLeft() + QPoint(3, 3));
        if (!asksForTheCard) {
            QVERIFY(grid->hoverTip()->isPending());
            QTRY_VERIFY(grid->hoverTip()->isShown());
            // The tip alone doesn't rule out a request that comes later, so the test lets things
            // settle before it checks that the log is still empty.
            QVERIFY(settle());
            QVERIFY(log.lines.isEmpty());
            return;
        }
        // The tooltip and the card exclude each other, and the request for the card has its own
        // delay: right after the hover neither a pending tip nor a signal may be there.
        QVERIFY(!grid->hoverTip()->isPending());
        QVERIFY(log.lines.isEmpty());
        QTRY_COMPARE(log.lines, QStringList{u"hover 2025-03-05"_s});
        QCOMPARE(log.hoverRect, toWindow(grid, cell));
        // Moving within the cell (onto its gap button) keeps the card.
        hoverAt(grid, elementRect(grid, u"staffing-5"_s, u"staffing-gap-5"_s).center());
        QVERIFY(settle());
        // Still one line means two things: the button did not end the hover, and it did not ask
        // for the card a second time.
        QCOMPARE(log.lines.size(), 1);
        leaveGrid(grid);
        QCOMPARE(log.lines.last(), u"hover ended"_s);

        // Leaving before the delay asks for nothing.
        log.lines.clear();
        hoverAt(grid, cell.topLeft() + QPoint(3, 3));
        // Moves on to the next day at once. A request for 5 March would have come first and stood
        // in the list, so the exact match with only 6 March shows that it was dropped.
        hoverAt(grid, grid->visibleCellRect(grid->cellForKey(u"staffing-6"_s)).topLeft() + QPoint(3, 3));
        QTRY_COMPARE(log.lines, QStringList{u"hover 2025-03-06"_s});
    }

    // --- Keyboard

    void tabWalksPoolCellsThenGapButtons()
    {
        CardWindow w(inputsFor(rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 1})), QSize(1600, 500));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        RosterGridView *grid = w.grid();
        const QList<GridTarget> items = grid->focusItems();
        // The pool person's 31 days, the add row's 31 days, then the 31 gap buttons.
        QCOMPARE(items.size(), 93);
        QCOMPARE(keyOf(grid, items.at(0)), u"pool-40-2025-03-01"_s);
        QCOMPARE(keyOf(grid, items.at(30)), u"pool-40-2025-03-31"_s);
        QCOMPARE(keyOf(grid, items.at(31)), u"pool-add-2025-03-01"_s);
        // Every fifth day the market already offers what is missing.
        QCOMPARE(keyOf(grid, items.at(62)), u"staffing-market-1"_s);
        // Days 1, 6, 11 and so on up to 31 have the market button in place of the gap button, so
        // the first and the last item of this group are both market ones.
        QCOMPARE(keyOf(grid, items.at(63)), u"staffing-gap-2"_s);
        QCOMPARE(keyOf(grid, items.last()), u"staffing-market-31"_s);

        SignalLog log(grid);
        grid->setFocus(Qt::TabFocusReason);
        // The grid has the focus but no item yet; the first Tab enters the walk at its first item.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->focusedItem(), items.at(0));
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Tab);
        QTest::keyClick(grid, Qt::Key_Space);
        // The parentheses round the list keep the macro from taking its comma as the end of an
        // argument.
        QCOMPARE(log.lines, (QStringList{u"pool 40 2025-03-01"_s, u"pool 40 2025-03-02"_s}));

        // Index 61 is the last add cell, 31 March. One Tab from there must cross into the staffing
        // row at day 1.
        grid->setFocusedItem(items.at(61));
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->focusedItem(), items.at(62));
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        // The market button reports through the same signal as the gap button, with the same
        // target in its text.
        QCOMPARE(log.lines.last(), u"gap 2025-03-01 T"_s);
        QCOMPARE(log.gapAnchor, toWindow(grid, elementRect(grid, u"staffing-1"_s, u"staffing-market-1"_s)));
    }

    // Keyboard focus looks like the pointer's hover on pool cells; the gap button shows its frame.
    void focusedItemsLook()
    {
        CardWindow w(inputsFor(rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 1})), QSize(1600, 500));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        RosterGridView *grid = w.grid();
        grid->setFocus(Qt::TabFocusReason);
        const QColor hover = DesignTokens::of().roster().poolHoverFill;
        const QColor plain = DesignTokens::of().roster().poolFill;
        const QRect duty = grid->rectForKey(u"pool-40-2025-03-04"_s);
        // Three pixels in from the lower right corner, where the cell shows its bare fill. The
        // comparison with the plain colour below confirms the spot before anything is focused.
        const QPoint probe = duty.bottomRight() - QPoint(3, 3);
        QCOMPARE(paintedViewport(grid).pixelColor(probe), plain);
        // An empty element puts the focus on the cell itself; the call for the staffing cell
        // further down names the button inside it.
        grid->setFocusedItem({grid->cellForKey(u"pool-40-2025-03-04"_s), {}});
        QCOMPARE(paintedViewport(grid).pixelColor(probe), hover);

        const QRect button = elementRect(grid, u"staffing-4"_s, u"staffing-gap-4"_s);
        const QImage unfocused = paintedViewport(grid).copy(button);
        grid->setFocusedItem({grid->cellForKey(u"staffing-4"_s), u"staffing-gap-4"_s});
        QVERIFY(paintedViewport(grid).copy(button) != unfocused);
        // An empty target takes the focus away. Both places must return to their first look, so no
        // highlight may stay behind.
        grid->setFocusedItem({});
        QCOMPARE(paintedViewport(grid).copy(button), unfocused);
        QCOMPARE(paintedViewport(grid).pixelColor(probe), plain);
    }

    void cardPassesEveryKeyToTheHandler()
    {
        CardWindow w(inputsFor(rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0})), QSize(1280, 500));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QList<int> pressed;
        // The handler is called with a stage, and only the press is counted, so a key that passes
        // through several stages still appears once in the list.
        w.card->setKeyHandler([&pressed](const QKeyEvent &event, PinnedGridView::KeyStage stage) {
            if (stage == PinnedGridView::KeyStage::Press)
                pressed << event.key();
            return true;
        });
        // The focus is given to the card and must arrive at the grid, which is where the keys
        // below are sent.
        w.card->setFocus(Qt::OtherFocusReason);
        QVERIFY(w.grid()->hasFocus());
        // Arrows, letters, digits, Delete, Escape and Return: keys that a scrolling view could
        // easily keep for itself or ignore must reach the handler too, in the order typed.
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_F, Qt::Key_7, Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Return})
            QTest::keyClick(w.grid(), key);
        QCOMPARE(pressed, (QList<int>{Qt::Key_Right, Qt::Key_F, Qt::Key_7, Qt::Key_Delete, Qt::Key_Escape,
                                      Qt::Key_Return}));
    }

    void typedCodeChip_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own time") << u"7"_s << u"Eigene Zeit 7"_s;
        QTest::newRow("shift code") << u"F"_s << u"Kürzel F"_s;
        QTest::newRow("nothing typed") << QString() << QString();
    }
    void typedCodeChip()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        CardWindow w(inputsFor(rosterFixturePlan({.people = 30, .groups = 0, .poolPeople = 0})), QSize(1280, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Sets another code first, so the chip has something to replace. The row with nothing
        // typed must then hide a chip that was showing, not just never show one.
        w.card->setTypedCode(u"X"_s);
        w.card->setTypedCode(code);
        TypedCodeChip *chip = w.card->findChild<TypedCodeChip *>(u"typed-code"_s);
        QVERIFY(chip);
        QCOMPARE(chip->isVisible(), !shown.isEmpty());
        QCOMPARE(chip->accessibleName(), shown);
        if (shown.isEmpty())
            return;
        // Over the grid: 8 px right of the name column and 8 px above the footer.
        const QRect grid = w.grid()->geometry();
        // The grid starts at x = 1 inside the border, so the chip stands at 1 + 214 + 8 = 223.
        QCOMPARE(chip->x(), grid.left() + 214 + 8);
        // Adding one to bottom() turns the last row inside into the edge below it. Thirty people
        // overflow 600 px, so the footer is 51: the grid's edge at 599 less 51 and 8 puts the
        // chip's edge at 540.
        QCOMPARE(chip->geometry().bottom() + 1, grid.bottom() + 1 - w.grid()->footerBand() - 8);
        QVERIFY(chip->width() > 60);
    }

    // --- Accessibility

    void accessibleRolesAndNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("pressable");
        QTest::addColumn<QString>("name");  // empty: the cell's tooltip text
        const int cell = int(QAccessible::Cell);
        const int rowHeader = int(QAccessible::RowHeader);
        QTest::newRow("member cell") << u"cell-102-2025-03-05"_s << cell << true << QString();
        // %1 is filled with the person's display name in the test. Only the signed-in user gets
        // the addition.
        QTest::newRow("own name") << u"row-102"_s << rowHeader << true << u"%1 (du)"_s;
        QTest::newRow("someone else's name") << u"row-103"_s << rowHeader << true << u"%1"_s;
        QTest::newRow("day header") << u"day-header-2025-03-05"_s << int(QAccessible::ColumnHeader) << true
                                    << QString();
        QTest::newRow("pool name") << u"pool-row-40"_s << rowHeader << false << u"%1, Pool-Kraft, %2"_s;
        // "pool day" is a marker and not the expected text, since the wording depends on whether
        // the fixture has a duty on that day.
        QTest::newRow("pool day") << u"pool-40-2025-03-04"_s << cell << true << u"pool day"_s;
        QTest::newRow("pool day of the neighbour month") << u"pool-40-2025-04-01"_s << cell << false << QString();
    }
    void accessibleRolesAndNames()
    {
        QFETCH(QString, key);
        QFETCH(int, role);
        QFETCH(bool, pressable);
        QFETCH(QString, name);
        const MonthPlanPtr plan = rosterFixturePlan({.people = 6, .groups = 0, .poolPeople = 2});
        CardWindow w(inputsFor(plan), QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        // accessibleCell compares visible rectangles, so the cell has to be on the screen first.
        grid->scrollKeyIntoView(key);
        QAccessibleInterface *cell = accessibleCell(grid, key);
        QVERIFY2(cell, qPrintable(key));
        QCOMPARE(int(cell->role()), role);
        const GridCell at = grid->cellForKey(key);
        QString expected = grid->snapshot()->describe(at.row, at.column);
        const RosterRow *row = grid->snapshot()->layoutRowOf(at.row);
        // The order of these branches counts: the marker and the pool name have to be taken out
        // first, because the last branch reads the row's employee, which belongs to member rows.
        if (name == u"pool day"_s) {
            const PoolDutyDto *duty = plan->poolDutyFor(40, QDate(2025, 3, 4));
            expected = (duty ? u"Pool-Dienst ändern: "_s : u"Pool-Dienst eintragen: "_s) + row->pool->displayName +
                       u", Di 04.03."_s;
        } else if (name.contains(u"Pool-Kraft"_s)) {
            // Both values go into one arg call, which fills the places in a single pass, so a
            // percent sign in the name is not taken for another place.
            expected = name.arg(row->pool->displayName, enumLabel(row->pool->qualification));
        } else if (!name.isEmpty()) {
            expected = name.arg(row->employee->displayName);
        }
        QCOMPARE(cell->text(QAccessible::Name), expected);
        // A cell that does nothing offers no action interface at all, so a screen reader does not
        // announce it as something to press.
        QCOMPARE(cell->actionInterface() != nullptr, pressable);
    }

    // A screen reader asks the grid for rows, columns and the headers of a cell.
    void theGridIsATableWithHeaders()
    {
        CardWindow w(inputsFor(rosterFixturePlan({.people = 6, .groups = 0, .poolPeople = 0})), QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RosterGridView *grid = w.grid();
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface *asTable = table->tableInterface();
        QVERIFY(asTable);
        // Rows and columns are counted on the grid's axes, so headers and footer are part of the
        // table and their indexes match those of GridCell.
        QCOMPARE(asTable->rowCount(), grid->rowAxis().count());
        QCOMPARE(asTable->columnCount(), grid->columnAxis().count());

        const GridCell at = grid->cellForKey(u"cell-102-2025-03-05"_s);
        QAccessibleInterface *cell = asTable->cellAt(at.row, at.column);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), grid->snapshot()->describe(at.row, at.column));
        QCOMPARE(cell->rect(), grid->visibleCellRect(at).translated(grid->viewport()->mapToGlobal(QPoint(0, 0))));
        QAccessibleTableCellInterface *asCell = cell->tableCellInterface();
        QVERIFY(asCell);
        QCOMPARE(asCell->rowIndex(), at.row);
        QCOMPARE(asCell->columnIndex(), at.column);
        QCOMPARE(asCell->table(), table);
        // Row header: the person's name (and the hours); column header: the day.
        const QList<QAccessibleInterface *> rowHeaders = asCell->rowHeaderCells();
        QVERIFY(!rowHeaders.isEmpty());
        QCOMPARE(rowHeaders.constFirst()->text(QAccessible::Name),
                 accessibleCell(grid, u"row-102"_s)->text(QAccessible::Name));
        const QList<QAccessibleInterface *> columnHeaders = asCell->columnHeaderCells();
        // One header cell for each header row of the grid; the first of them is the day.
        QCOMPARE(columnHeaders.size(), grid->headerRowCount());
        QCOMPARE(columnHeaders.constFirst()->text(QAccessible::Name),
                 accessibleCell(grid, u"day-header-2025-03-05"_s)->text(QAccessible::Name));
        // Only the beginning is compared, since the description may go on with further row
        // headers.
        QVERIFY(asTable->rowDescription(at.row).startsWith(rowHeaders.constFirst()->text(QAccessible::Name)));
        QCOMPARE(asTable->columnDescription(at.column), columnHeaders.constFirst()->text(QAccessible::Name));
        // A header heads itself: Qt's bridge on Linux asks the cell in column 0
        // for the row's header and the cell in row 0 for the column's.
        QCOMPARE(rowHeaders.constFirst()->tableCellInterface()->rowHeaderCells(), rowHeaders);
        QCOMPARE(columnHeaders.constFirst()->tableCellInterface()->columnHeaderCells(), columnHeaders);
        QCOMPARE(asTable->cellAt(at.row, 0)->tableCellInterface()->rowHeaderCells(), rowHeaders);
        QCOMPARE(asTable->cellAt(0, at.column)->tableCellInterface()->columnHeaderCells(), columnHeaders);

        // The footer row is a row of the table too, headed by its label.
        const int footer = grid->rowAxis().count() - 1;
        QAccessibleInterface *footerCell = asTable->cellAt(footer, at.column);
        QVERIFY(footerCell);
        QVERIFY(!footerCell->text(QAccessible::Name).isEmpty());
        QVERIFY(!footerCell->rect().isEmpty());
        QVERIFY(!footerCell->tableCellInterface()->rowHeaderCells().isEmpty());

        // Selection is the selected cell, and nothing else.
        QCOMPARE(asTable->selectedCellCount(), 0);
        grid->setSelectedCellRef(CellRef(kMe, QDate(2025, 3, 5)));
        QCOMPARE(asTable->selectedCellCount(), 1);
        // Compares pointers: the table must hand out the same interface object for a cell each
        // time, not a new one with equal content.
        QCOMPARE(asTable->selectedCells().constFirst(), cell);
        QVERIFY(asCell->isSelected());
        QVERIFY(!asTable->cellAt(at.row, at.column + 1)->tableCellInterface()->isSelected());
        // Out of range asks for nothing.
        QVERIFY(!asTable->cellAt(asTable->rowCount(), 0));
        QVERIFY(!asTable->cellAt(0, -1));
    }

    void accessibleSelectionAndEvents()
    {
        CardWindow w(inputsFor(rosterFixturePlan({.people = 6, .groups = 0, .poolPeople = 1})), QSize(1280, 820));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        RosterGridView *grid = w.grid();
        // Set before the focus moves. An event without an interface is recorded with an empty name
        // instead of being dropped, so the counts below stay exact.
        setAccessibleEventObserver([](QAccessibleEvent *event) {
            QAccessibleInterface *iface = event->accessibleInterface();
            g_seenEvents.append({event->type(), iface ? iface->text(QAccessible::Name) : QString()});
        });
        grid->setFocus(Qt::OtherFocusReason);
        // Lets the events of gaining the focus arrive, so that clearing the list leaves only those
        // caused by the selection.
        QCoreApplication::processEvents();
        g_seenEvents.clear();

        grid->setSelectedCellRef(CellRef(kMe, QDate(2025, 3, 5)));
        const GridCell selected = grid->cellForKey(u"cell-102-2025-03-05"_s);
        const QString description = grid->snapshot()->describe(selected.row, selected.column);
        // Exactly two events, the focus before the selection; a repeated announcement would fail
        // here as well.
        QCOMPARE(g_seenEvents.size(), 2);
        QCOMPARE(g_seenEvents.at(0).type, QAccessible::Focus);
        QCOMPARE(g_seenEvents.at(1).type, QAccessible::Selection);
        QCOMPARE(g_seenEvents.at(1).name, description);
        QVERIFY(accessibleCell(grid, u"cell-102-2025-03-05"_s)->state().selected);
        QVERIFY(!accessibleCell(grid, u"cell-102-2025-03-06"_s)->state().selected);

        // The focus day is told through the selected state of its day header, apart from the
        // selected cell.
        grid->setFocusDay(QDate(2025, 3, 7));
        QVERIFY(accessibleCell(grid, u"day-header-2025-03-07"_s)->state().selected);
        QVERIFY(!accessibleCell(grid, u"day-header-2025-03-05"_s)->state().selected);

        // The gap button in focus names what it does.
        g_seenEvents.clear();
        grid->setFocusedItem({grid->cellForKey(u"staffing-3"_s), u"staffing-gap-3"_s});
        QCOMPARE(g_seenEvents.size(), 1);
        QCOMPARE(g_seenEvents.at(0).type, QAccessible::Focus);
        const auto gap = grid->snapshot()->firstGap(grid->cellForKey(u"staffing-3"_s).column);
        QVERIFY(gap);
        QCOMPARE(g_seenEvents.at(0).name, describeGapAction(QDate(2025, 3, 3), *gap));

        // New content: the children are made again.
        g_seenEvents.clear();
        // The id is taken before the change, because the interface itself may not be touched once
        // its child has been replaced. An id that Qt no longer knows gives null.
        const QAccessible::Id stale = QAccessible::uniqueId(accessibleCell(grid, u"cell-102-2025-03-05"_s));
        // Built from the very same inputs: a new snapshot replaces the children even when nothing
        // in it differs.
        grid->setSnapshot(RosterSnapshotBuilder::build(grid->snapshot()->inputs()));
        QVERIFY(!QAccessible::accessibleInterface(stale));
        // Other events may come along with the new content, so only the presence of the reorder is
        // asked for, not its position.
        QVERIFY(std::any_of(g_seenEvents.cbegin(), g_seenEvents.cend(),
                            [](const SeenEvent &e) { return e.type == QAccessible::ObjectReorder; }));
        QVERIFY(accessibleCell(grid, u"cell-102-2025-03-05"_s)->state().selected);
    }
};

VELMORANTHIX_TEST_MAIN(RosterGridViewTest)

} // namespace roster_grid_view_test
#include "roster_grid_view_test.moc"
