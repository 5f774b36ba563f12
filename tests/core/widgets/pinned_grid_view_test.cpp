/*
 * Tests a scrolling grid view with pinned bands, from the arithmetic of its axes through painting,
 * pointer, tooltips and keyboard to accessibility. A fixture subclass supplies a table of fixed
 * sizes, so expected pixels can be worked out by hand, and records the cells it paints. Tests that
 * need a widget open a fresh window through openGrid, drive the grid by scroll bars, synthetic
 * events or setters, and compare cell keys, signals or painted rectangles. Cleanup destroys that
 * window after each data row, so no grid state passes on; the recorded accessibility events live
 * in a global list that init empties.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/hover_tip.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/pinned_grid_accessible.h"
#include "core/widgets/pinned_grid_view.h"
#include "support/grid_helpers.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace pinned_grid_view_test {

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A synthetic table shaped like a month roster: one header row (45), 40 body
// rows of 37 with heading rows of 23 at rows 1 and 21, a footer row (50, or
// as given; none for -1);
// a pinned name column (120), a scrolling difference column (64) and 31 day
// columns (40). Keys: "corner", "head-<column>", "name-<row>", "diff-<row>",
// "cell-<row>-<column>", "foot-label", "foot-<column>"; heading rows have none.
// Footer cells 4, 12 and 30 carry a tappable gap button, some body cells an
// untappable mark.
class FixtureGrid final : public PinnedGridView {
public:
    // Counts the heading rows too: body rows are 1 to 40, so a footer is row 41. The days fill
    // columns 2 to 32, after the name and difference columns.
    static constexpr int kRows = 40;
    static constexpr int kDays = 31;

    // A footer of 0 still adds a row, one without height; only a negative value leaves the row
    // out. The hit tests use both cases.
    explicit FixtureGrid(int footer = 50)
    {
        QList<int> rows{45};
        // The loop counts body rows from 0 while grid rows start after the header, hence i + 1
        // when asking for a heading row.
        for (int i = 0; i < kRows; ++i)
            rows << (isHeadingRow(i + 1) ? 23 : 37);
        if (footer >= 0)
            rows << footer;
        QList<int> columns{120, 64};
        for (int i = 0; i < kDays; ++i)
            columns << 40;
        // One header row and one leading column are pinned. The difference column is not among
        // them, so it scrolls away with the days. Unscrolled, column n from 2 on starts at x = 184
        // + 40 × (n − 2), and row n from 2 to 20 at y = 68 + 37 × (n − 2); the expected values
        // below rest on these two formulas.
        setGrid(GridAxis(rows), 1, footer >= 0 ? 1 : 0, GridAxis(columns), 1);
    }

    static bool isHeadingRow(int row) { return row == 1 || row == 21; }
    // The footer is the last row, but only when the grid has one; without the count check the last
    // person row would pass for a footer.
    [[nodiscard]] bool isFooterRow(int row) const { return footerRowCount() > 0 && row == rowAxis().count() - 1; }

    // Header and footer are tested before the column, so the corner and the footer label do not
    // turn into names. Heading rows return an empty key, which keeps them out of taps and of the
    // accessible children.
    [[nodiscard]] QString cellKey(const GridCell &cell) const override
    {
        const QString c = QString::number(cell.column);
        if (cell.row == 0)
            return cell.column == 0 ? QStringLiteral("corner") : QStringLiteral("head-") + c;
        if (isFooterRow(cell.row))
            return cell.column == 0 ? QStringLiteral("foot-label") : QStringLiteral("foot-") + c;
        if (isHeadingRow(cell.row))
            return {};
        const QString r = QString::number(cell.row);
        if (cell.column == 0)
            return QStringLiteral("name-") + r;
        if (cell.column == 1)
            return QStringLiteral("diff-") + r;
        return QStringLiteral("cell-%1-%2").arg(r, c);
    }

    // Builds on the key: no key means no tap. Column 1 is excluded in every row, so its header and
    // footer cells are untappable as well, while the names in column 0 do take taps.
    [[nodiscard]] bool cellTakesTaps(const GridCell &cell) const override
    {
        const QString key = cellKey(cell);
        return !key.isEmpty() && cell.column != 1 && key != QLatin1String("corner")
               && key != QLatin1String("foot-label");
    }

    [[nodiscard]] GridToolTip toolTipFor(const GridTarget &target) const override
    {
        const GridCell cell = target.cell;
        // The element comes first, because a target on a gap button also names its cell and would
        // otherwise get the footer cell's text.
        if (!target.element.isEmpty())
            return {QStringLiteral("Lücke %1").arg(cell.column), TipKind::Control};
        if (cell.row == 0)
            return {cell.column == 0 ? QStringLiteral("Ecke") : QStringLiteral("Tag %1").arg(cell.column),
                    TipKind::Header};
        if (isFooterRow(cell.row))
            return {cell.column == 0 ? QStringLiteral("Summe") : QStringLiteral("Besetzung %1").arg(cell.column),
                    TipKind::Header};
        if (isHeadingRow(cell.row))
            return {QString(), TipKind::Cell};
        // Row 3 carries markup characters on purpose: the tooltip and accessibility tests expect
        // them to come out as typed, not rendered.
        if (cell.column == 0)
            return {cell.row == 3 ? QStringLiteral("<b>Anna</b> & Co") : QStringLiteral("Person %1").arg(cell.row),
                    TipKind::Label};
        if (cell.column == 1)
            return {QStringLiteral("Differenz %1").arg(cell.row), TipKind::Label};
        return {QStringLiteral("Zelle %1/%2").arg(cell.row).arg(cell.column), TipKind::Cell};
    }

    [[nodiscard]] QList<GridElement> cellElements(const GridCell &cell, const QRect &rect) const override
    {
        // The button sits in the lower right corner. QRect::right() is the last pixel inside, so
        // unscrolled footer cell 4, x 264 to 303, gets a button from 288 to 301. The final true
        // makes it tappable.
        if (isFooterRow(cell.row) && (cell.column == 4 || cell.column == 12 || cell.column == 30))
            return {{QStringLiteral("gap-%1").arg(cell.column), QRect(rect.right() - 15, rect.bottom() - 15, 14, 14),
                     true}};
        // Spreads marks over the day cells where row plus column divides by 7, for example
        // cell-3-4. They sit one pixel inside the top left corner and are not tappable, so a hit
        // there must yield the cell.
        if (cell.row > 0 && cell.column > 1 && !isFooterRow(cell.row) && !isHeadingRow(cell.row)
            && (cell.row + cell.column) % 7 == 0)
            return {{QStringLiteral("mark-%1-%2").arg(cell.row).arg(cell.column),
                     QRect(rect.topLeft() + QPoint(1, 1), QSize(8, 8)), false}};
        return {};
    }

    // The order of this list is the order Tab has to follow. The first two cells are in view in an
    // unscrolled grid, while the cell in row 38 makes the grid scroll on the way.
    [[nodiscard]] QList<GridTarget> focusItems() const override
    {
        const int footer = rowAxis().count() - 1;
        QList<GridTarget> items{{{5, 3}, {}}, {{5, 4}, {}}, {{38, 30}, {}}};
        if (footerRowCount() > 0) {
            for (const int column : {4, 12, 30})
                items.append({{footer, column}, QStringLiteral("gap-%1").arg(column)});
        }
        return items;
    }

    // The painted cells, by key or "row:column" for cells without one, sorted.
    [[nodiscard]] QStringList takePainted()
    {
        // Taking the list also empties it, so a call whose result is dropped serves as a reset.
        // Sorting makes the comparison independent of paint order but keeps duplicates, so a cell
        // painted twice is noticed.
        QStringList painted = std::exchange(m_painted, {});
        painted.sort();
        return painted;
    }

    // Each region has a colour of its own, so one pixel tells which band painted it.
    static QColor regionColor(GridRegion region)
    {
        switch (region) {
        case GridRegion::HeaderCorner: return QColor(10, 10, 10);
        case GridRegion::Header: return QColor(200, 0, 0);
        case GridRegion::Leading: return QColor(0, 200, 0);
        case GridRegion::Body: return QColor(0, 0, 200);
        case GridRegion::FooterCorner: return QColor(100, 100, 0);
        case GridRegion::Footer: return QColor(0, 100, 100);
        }
        // Reached only with a value outside the enumeration; the colour is then invalid.
        return {};
    }
    // Neighbouring cells differ, so pixels moved to the wrong place show.
    [[nodiscard]] QColor cellColor(const GridCell &cell) const
    {
        // A checkerboard: cells with an even sum of row and column take the full colour, their
        // direct neighbours one darkened by half again, so a channel of 200 drops to about 133.
        const QColor color = regionColor(regionOf(cell));
        return (cell.row + cell.column) % 2 == 0 ? color : color.darker(150);
    }
    [[nodiscard]] bool isRegionColor(const QColor &color, GridRegion region) const
    {
        // Accepts both shades of the checkerboard, so callers name a region without working out
        // the parity of the cell.
        return color.rgb() == regionColor(region).rgb() || color.rgb() == regionColor(region).darker(150).rgb();
    }
    static QColor labelColor() { return QColor(250, 250, 0); }

    // Heading labels over the band, reaching from the name column into the days.
    [[nodiscard]] QRect headingLabelRect(int row) const
    {
        // Takes only the vertical position and the height from the cell, so the label follows
        // vertical scrolling while x stays at 4 to 203, well past the name column's end at 120. It
        // is a pixel lower than its row.
        const QRect rect = cellRect({row, 0});
        return {4, rect.top(), 200, rect.height() - 1};
    }

protected:
    void paintCell(QPainter &painter, const GridCell &cell, const QRect &rect) override
    {
        // Records before filling, so the list holds each call made to this method, whatever
        // clipping leaves visible. Heading cells go in as "1:2", since their key is empty.
        const QString key = cellKey(cell);
        m_painted << (key.isEmpty() ? QStringLiteral("%1:%2").arg(cell.row).arg(cell.column) : key);
        painter.fillRect(rect, cellColor(cell));
        for (const GridElement &element : cellElements(cell, rect))
            painter.fillRect(element.rect, Qt::white);
    }

    void paintBandOverlay(QPainter &painter, const QRect &) override
    {
        // Paints both labels whatever area is asked for, also those partly above the body band;
        // bandsHideTheBodyBeneath expects the header to stay clear of them.
        for (const int row : {1, 21})
            painter.fillRect(headingLabelRect(row), labelColor());
    }

    [[nodiscard]] QRegion overlayRegion() const override
    {
        // Has to name the same rectangles that paintBandOverlay fills. The labels do not move
        // sideways with the cells beneath them, so the view must know where they lie; the scroll
        // test compares the window with a fresh paint to catch leftovers.
        QRegion region;
        for (const int row : {1, 21})
            region += headingLabelRect(row);
        return region;
    }

private:
    QStringList m_painted;
};

// Before the grid a line edit, after it a button, so focus can enter and leave.
struct GridWindow {
    explicit GridWindow(int footer = 50)
    {
        // The layout belongs to the window, and adding the widgets hands them over too, so the raw
        // pointers below are valid exactly as long as this struct and nothing here deletes them.
        auto *layout = new QHBoxLayout(&window);
        before = new QLineEdit;
        grid = new FixtureGrid(footer);
        // The expected pixels rely on this size: it is far smaller than the table of 1424 × 1547,
        // so both axes can scroll.
        grid->setFixedSize(600, 400);
        after = new QPushButton(QStringLiteral("Weiter"));
        // The order of adding also gives the default tab order: line edit, grid, button.
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
    }

    QWidget window;
    QLineEdit *before = nullptr;
    FixtureGrid *grid = nullptr;
    QPushButton *after = nullptr;
};

// The name is copied while the event is being delivered, as the interface may be gone by the time
// a test looks. The object pointer serves for comparing identity.
struct SeenEvent {
    QAccessible::Event type;
    QString name;
    QObject *object = nullptr;
};

// Global because the observer is a plain function without a place for context. Tests clear it
// between steps, so counts refer to the last step alone.
QList<SeenEvent> g_seenEvents;

void recordAccessibleEvent(QAccessibleEvent *event)
{
    // An event can come without an interface; it is then recorded with an empty name rather than
    // dropped.
    QAccessibleInterface *iface = event->accessibleInterface();
    g_seenEvents.append({event->type(), iface ? iface->text(QAccessible::Name) : QString(), event->object()});
}

QAccessibleInterface *gridInterface(FixtureGrid *grid)
{
    // QAccessible caches the interface and owns it, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(grid);
}

// The accessible child that stands for the cell with key, or nullptr.
QAccessibleInterface *accessibleCell(FixtureGrid *grid, const QString &key)
{
    // Finds the child by its rectangle, since accessible interfaces know nothing of cell keys.
    // Their rectangles are in screen coordinates, hence the translation of the viewport's. A cell
    // partly under a band is matched by its visible part.
    QAccessibleInterface *parent = gridInterface(grid);
    const QRect wanted = grid->visibleCellRect(grid->cellForKey(key))
                             .translated(grid->viewport()->mapToGlobal(QPoint(0, 0)));
    for (int i = 0; i < parent->childCount(); ++i) {
        if (QAccessibleInterface *child = parent->child(i); child && child->rect() == wanted)
            return child;
    }
    return nullptr;
}

void scrollTo(PinnedGridView *grid, QPoint offsets)
{
    // Scroll bars clamp what they are given, so an offset beyond the range would silently end up
    // smaller; hitTest therefore reads both values back.
    grid->horizontalScrollBar()->setValue(offsets.x());
    grid->verticalScrollBar()->setValue(offsets.y());
}

// Paints what is pending now, then forgets it: what follows is the step under test.
void settlePaint(PinnedGridView *grid, QList<QRect> &dirty)
{
    // Unlike update(), repaint() paints before it returns, so the recorder has received its
    // rectangles when the list is cleared.
    grid->viewport()->repaint();
    dirty.clear();
}

} // namespace

// Qt Test runs the private slots as tests, feeds each from the slot of the same name ending in
// _data, and calls init and cleanup around every data row. The class has Q_OBJECT in a .cpp, which
// is why the generated moc file is included at the end.
class PinnedGridViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void axisIndexAt_data();
    void axisIndexAt();
    void axisRangeIn_data();
    void axisRangeIn();

    void hitTest_data();
    void hitTest();
    void paintVisitsOnlyDirtyCells_data();
    void paintVisitsOnlyDirtyCells();
    void bandsHideTheBodyBeneath();
    void scrollRepaintsOnlyExposedStrips_data();
    void scrollRepaintsOnlyExposedStrips();
    void moveRepaintsOnlyOldAndNewCell_data();
    void moveRepaintsOnlyOldAndNewCell();
    void overlayBarsLeaveViewportWhole();

    void taps_data();
    void taps();
    void clickKeyScrollsTheCellIntoView();
    void hoverShowsHandWhereTappable_data();
    void hoverShowsHandWhereTappable();
    void wheelScrollsBothAxes_data();
    void wheelScrollsBothAxes();

    void toolTipKindsAndDelays_data();
    void toolTipKindsAndDelays();
    void toolTipHides_data();
    void toolTipHides();

    void tabWalksFocusItemsThenLeaves();
    void activationKeys_data();
    void activationKeys();
    void navigationKeysReachTheHandler_data();
    void navigationKeysReachTheHandler();
    void shortcutsLeaveTakenKeysToTheGrid();

    void accessibleChildrenAreTheCellsInView();
    void accessibleRolesAndNames_data();
    void accessibleRolesAndNames();
    void accessibleStatesFollowSelectionAndFocus();
    void accessibleEvents();

private:
    // A new window with the grid, exposed, and active where focus matters; nullptr when it never shows.
    FixtureGrid *openGrid(int footer = 50, bool active = false);

    std::unique_ptr<GridWindow> m_window;
};

// Replaces the window of an earlier call and hands out a pointer that the window owns, valid until
// cleanup or the next call. Callers check it with QVERIFY because the wait can time out.
FixtureGrid *PinnedGridViewTest::openGrid(int footer, bool active)
{
    m_window = std::make_unique<GridWindow>(footer);
    // Being exposed is enough for painting and mouse events, but a widget only has the focus in an
    // active window, so keyboard tests ask for the longer wait.
    const bool shown = active ? QTest::qWaitForWindowActive(&m_window->window)
                              : QTest::qWaitForWindowExposed(&m_window->window);
    return shown ? m_window->grid : nullptr;
}

void PinnedGridViewTest::initTestCase()
{
    // Runs once before all tests: fonts and theme are in place before the first widget is built.
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme outlives this method and is there for every test.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    shortenHoverTipDelays();
    // A signal spy stores arguments as QVariant, which needs GridTarget known to the meta-type
    // system by the time a spy is set up.
    qRegisterMetaType<GridTarget>();
}

void PinnedGridViewTest::init()
{
    g_seenEvents.clear();
}

void PinnedGridViewTest::cleanup()
{
    // The observer goes first, so whatever the dying window reports is not recorded.
    setAccessibleEventObserver({});
    m_window.reset();
    // The tooltip is global to the application, so one left open would otherwise reach into the
    // next test.
    QToolTip::hideText();
}

// --- GridAxis

void PinnedGridViewTest::axisIndexAt_data()
{
    QTest::addColumn<QList<int>>("extents");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("index");
    // These spans cover 0–45, 45–68, 68–105 and 105–142, each without its end. Position 141 is
    // thus the last one inside and 142, the total, already yields −1.
    const QList<int> rows{45, 23, 37, 37};
    QTest::newRow("first pixel") << rows << 0 << 0;
    QTest::newRow("last pixel of the first") << rows << 44 << 0;
    QTest::newRow("first pixel of the second") << rows << 45 << 1;
    QTest::newRow("last pixel") << rows << 141 << 3;
    QTest::newRow("the total is outside") << rows << 142 << -1;
    QTest::newRow("before the start") << rows << -1 << -1;
    // The middle span runs from 10 to 10 and contains no pixel, so position 10 belongs to the
    // third span, not to the second.
    QTest::newRow("an empty span holds nothing") << QList<int>{10, 0, 10} << 10 << 2;
    QTest::newRow("a negative extent counts as 0") << QList<int>{10, -5, 10} << 12 << 2;
    QTest::newRow("no spans") << QList<int>{} << 0 << -1;
}

void PinnedGridViewTest::axisIndexAt()
{
    QFETCH(QList<int>, extents);
    QFETCH(int, position);
    QFETCH(int, index);
    QCOMPARE(GridAxis(extents).indexAt(position), index);
}

void PinnedGridViewTest::axisRangeIn_data()
{
    QTest::addColumn<QList<int>>("extents");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("pastLast");
    // Five spans of 40, boundaries at 0, 40, 80, 120, 160 and 200. The window includes start but
    // not end, and the result names the first span and the one past the last.
    const QList<int> days{40, 40, 40, 40, 40};
    QTest::newRow("inside one span") << days << 45 << 60 << 1 << 2;
    // Pixel 39 is the last of span 0 and pixel 80 the first of span 2, so a window from 39 to 81
    // touches spans 0 to 2 and gives 0 and 3.
    QTest::newRow("one pixel of each neighbour") << days << 39 << 81 << 0 << 3;
    // An end of 80 leaves pixel 80 out, so only span 1 is touched.
    QTest::newRow("on the boundaries") << days << 40 << 80 << 1 << 2;
    QTest::newRow("everything and beyond") << days << -100 << 1000 << 0 << 5;
    // A window without pixels gives the range 0 to 0, as does one wholly past the total in the
    // next row, not an empty range at the position asked for.
    QTest::newRow("empty window") << days << 50 << 50 << 0 << 0;
    QTest::newRow("past the total") << days << 200 << 260 << 0 << 0;
    // Spans 1 and 2 both lie at 10 without width. Although they are at the window's start, the
    // range begins with span 3, the first that has pixels there.
    QTest::newRow("empty spans at the edge are left out") << QList<int>{10, 0, 0, 10} << 10 << 20 << 3 << 4;
}

void PinnedGridViewTest::axisRangeIn()
{
    QFETCH(QList<int>, extents);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, first);
    QFETCH(int, pastLast);
    const GridAxis::Range range = GridAxis(extents).rangeIn(start, end);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(range, (GridAxis::Range{first, pastLast}));
}

// --- Geometry and painting

void PinnedGridViewTest::hitTest_data()
{
    QTest::addColumn<int>("footer");
    QTest::addColumn<bool>("overflowing");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("key");
    // The viewport is 600 × 400: header band 0–45, footer band from 349 (350 without its extra pixel).
    QTest::newRow("header band over a scrolled body cell")
        << 50 << true << QPoint(0, 100) << QPoint(200, 20) << QStringLiteral("head-2");
    QTest::newRow("header corner after both scrolls")
        << 50 << true << QPoint(100, 100) << QPoint(10, 10) << QStringLiteral("corner");
    QTest::newRow("name column stays on a sideways scroll")
        << 50 << true << QPoint(300, 0) << QPoint(10, 80) << QStringLiteral("name-2");
    // Scrolled by 64, x 130 is 194 in the content, inside column 2 (184–224). Had the difference
    // column been pinned, x 130 would still hit it.
    QTest::newRow("difference column scrolls with the days")
        << 50 << true << QPoint(64, 0) << QPoint(130, 80) << QStringLiteral("cell-2-2");
    // Both offsets add up: x 200 + 40 = 240 lies in column 3 (224–264), y 80 + 37 = 117 in row 3
    // (105–142).
    QTest::newRow("body after both scrolls")
        << 50 << true << QPoint(40, 37) << QPoint(200, 80) << QStringLiteral("cell-3-3");
    QTest::newRow("footer band over a body cell")
        << 50 << true << QPoint(0, 100) << QPoint(200, 380) << QStringLiteral("foot-2");
    QTest::newRow("the footer's extra pixel while overflowing")
        << 50 << true << QPoint(0, 100) << QPoint(200, 349) << QStringLiteral("foot-2");
    // With a footer band of only 50 the body reaches one pixel further: y 349 + 100 = 449 lies in
    // row 12, which spans 438–475.
    QTest::newRow("without the overflow flag that pixel is body")
        << 50 << false << QPoint(0, 100) << QPoint(200, 349) << QStringLiteral("cell-12-2");
    QTest::newRow("footer label") << 50 << true << QPoint(300, 300) << QPoint(10, 380)
                                  << QStringLiteral("foot-label");
    // Footer cell 4 spans x 264–304 and its button 288–302, so x 295 hits the button, and x 270 in
    // the next row only the cell.
    QTest::newRow("gap button inside a footer cell")
        << 50 << true << QPoint(0, 0) << QPoint(295, 390) << QStringLiteral("gap-4");
    QTest::newRow("beside the gap button the footer cell")
        << 50 << true << QPoint(0, 0) << QPoint(270, 390) << QStringLiteral("foot-4");
    // The mark in cell-3-4 covers x 265–273 and y 106–114, so the point is on it and the key must
    // still be the cell's.
    QTest::newRow("an untappable mark is no target")
        << 50 << true << QPoint(0, 0) << QPoint(266, 107) << QStringLiteral("cell-3-4");
    // Nothing is pinned at the bottom, so y 395 + 100 = 495 falls into row 13, which spans
    // 475–512.
    QTest::newRow("without footer the bottom zone is body")
        << -1 << true << QPoint(0, 100) << QPoint(200, 395) << QStringLiteral("cell-13-2");
    // The overflow flag is set here, yet a footer without height gets no extra pixel either: the
    // very last line, 399 + 100 = 499, is still row 13.
    QTest::newRow("a footer of height 0 is absent, extra pixel too")
        << 0 << true << QPoint(0, 100) << QPoint(200, 399) << QStringLiteral("cell-13-2");
    // A point left of the viewport gives an empty key, the same answer as a cell without one.
    QTest::newRow("outside the viewport") << 50 << true << QPoint(0, 0) << QPoint(-1, 100) << QString();
}

void PinnedGridViewTest::hitTest()
{
    QFETCH(int, footer);
    QFETCH(bool, overflowing);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, point);
    QFETCH(QString, key);
    FixtureGrid *grid = openGrid(footer);
    QVERIFY(grid);
    grid->setOverflowing(overflowing);
    scrollTo(grid, scroll);
    // Confirms that the bars took the offsets unclamped; a smaller table would otherwise shift the
    // cells and fail with a misleading key.
    QCOMPARE(grid->horizontalScrollBar()->value(), scroll.x());
    QCOMPARE(grid->verticalScrollBar()->value(), scroll.y());
    QCOMPARE(grid->keyAt(point), key);
}

void PinnedGridViewTest::paintVisitsOnlyDirtyCells_data()
{
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("dirty");
    QTest::addColumn<QStringList>("painted");
    QTest::newRow("one body cell") << QPoint(0, 0) << QRect(200, 80, 10, 10)
                                   << QStringList{QStringLiteral("cell-2-2")};
    // Scrolled by 50, body rows lie beneath the header here. Only the header cell may be visited,
    // although painting the body first and covering it would look the same.
    QTest::newRow("header cell over a scrolled body") << QPoint(0, 50) << QRect(200, 10, 10, 10)
                                                      << QStringList{QStringLiteral("head-2")};
    // The rectangle covers y 40 to 49 and the header ends at 45, so one cell from each side is
    // expected. Row 1 is a heading row without keys and is recorded as "1:2".
    QTest::newRow("across the header's edge") << QPoint(0, 0) << QRect(200, 40, 10, 10)
                                              << QStringList{QStringLiteral("1:2"), QStringLiteral("head-2")};
    QTest::newRow("name column after a sideways scroll")
        << QPoint(100, 0) << QRect(10, 80, 10, 10) << QStringList{QStringLiteral("name-2")};
    QTest::newRow("the footer's extra pixel") << QPoint(0, 0) << QRect(200, 349, 10, 1)
                                              << QStringList{QStringLiteral("foot-2")};
    // Shifted by 10, the rectangle covers content x 220 to 239 across the border at 224, and y 100
    // to 109 across the one at 105: two columns by two rows.
    QTest::newRow("four cells at a crossing")
        << QPoint(10, 0) << QRect(210, 100, 20, 10)
        << QStringList{QStringLiteral("cell-2-2"), QStringLiteral("cell-2-3"), QStringLiteral("cell-3-2"),
                       QStringLiteral("cell-3-3")};
}

void PinnedGridViewTest::paintVisitsOnlyDirtyCells()
{
    QFETCH(QPoint, scroll);
    QFETCH(QRect, dirty);
    QFETCH(QStringList, painted);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    grid->setOverflowing(true);
    scrollTo(grid, scroll);
    // Painting into an image with a chosen rectangle leaves out the window system, which might
    // merge or widen dirty areas. What the window painted when it appeared is taken off the list
    // first.
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    (void)grid->takePainted();
    grid->paintRegions(painter, dirty);
    painter.end();
    QCOMPARE(grid->takePainted(), painted);
}

void PinnedGridViewTest::bandsHideTheBodyBeneath()
{
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    grid->setOverflowing(true);
    // Half a row and half a column scrolled: body cells lie partly under every band.
    scrollTo(grid, {20, 18});
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    grid->paintRegions(painter, image.rect());
    painter.end();
    // Reads single pixels on both sides of each band edge; a shift by one pixel at any of them
    // fails.
    const auto shows = [&](int x, int y, GridRegion region) { return grid->isRegionColor(image.pixelColor(x, y), region); };
    QVERIFY(shows(300, 44, GridRegion::Header));
    QVERIFY(shows(300, 45, GridRegion::Body));
    // The name column ends at 120. The pixel beside it belongs to the difference column, which
    // counts as body because it scrolls.
    QVERIFY(shows(119, 200, GridRegion::Leading));
    QVERIFY(shows(120, 200, GridRegion::Body));
    // The overflowing footer band is 51 high and starts at 349, so 348 is the last line of the
    // body.
    QVERIFY(shows(300, 348, GridRegion::Body));
    QVERIFY(shows(300, 349, GridRegion::Footer));
    QVERIFY(shows(10, 399, GridRegion::FooterCorner));
    QVERIFY(shows(10, 10, GridRegion::HeaderCorner));
    // Row 1's heading label, scrolled half up, is cut at the header band.
    QCOMPARE(image.pixelColor(10, 46), FixtureGrid::labelColor());
    // Row 1 lies at y 27 to 49 after scrolling by 18 and its label would reach up to 27, yet two
    // lines above the last checked pixel the header corner must show.
    QVERIFY(shows(10, 44, GridRegion::HeaderCorner));
}

void PinnedGridViewTest::scrollRepaintsOnlyExposedStrips_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("exposed");
    // Body band 45–349 (the footer band is 51 high while overflowing), name column 0–120.
    QTest::newRow("one row down") << QPoint(0, 0) << QPoint(0, 37) << QRect(0, 312, 600, 37);
    QTest::newRow("one row up") << QPoint(0, 74) << QPoint(0, 37) << QRect(0, 45, 600, 37);
    // Sideways the header and footer bands move along with the body, so the strip has the full
    // height of 400, whereas a vertical scroll leaves both bands alone.
    QTest::newRow("one column right") << QPoint(0, 0) << QPoint(40, 0) << QRect(560, 0, 40, 400);
    // Going left frees the strip next to the name column, which stays put, so it starts at 120 and
    // not at 0.
    QTest::newRow("one column left") << QPoint(80, 0) << QPoint(40, 0) << QRect(120, 0, 40, 400);
}

void PinnedGridViewTest::scrollRepaintsOnlyExposedStrips()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, exposed);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    grid->setOverflowing(true);
    scrollTo(grid, from);
    QList<QRect> dirty;
    // Installed after the first scroll, so only the pending paint that settlePaint flushes has to
    // be discarded, and dirty then holds the second scroll alone.
    grid->setPaintRecorder([&dirty](const QRect &rect) { dirty << rect; });
    settlePaint(grid, dirty);

    scrollTo(grid, to);
    // The repaint is delivered by the event loop, so the test has to wait for it.
    QTRY_VERIFY(!dirty.isEmpty());

    // Besides the strip: the thin bars lying over the content (the pixels
    // beneath them stay put, so the strip beside a bar lies a bar's width
    // off) and the heading labels.
    const QRegion bars = overlayBarsRegion(grid);
    QRegion labels;
    // The labels are clipped to the viewport because row 21 lies outside it in these positions.
    for (const int row : {1, 21})
        labels += grid->headingLabelRect(row) & grid->viewport()->rect();
    const QRegion painted = uniteRects(dirty);
    // Compares areas, not shapes, as the bars can push parts of the strip aside: one row down
    // allows 600 × 37 = 22200 pixels in all. The check after it makes sure that at least part of
    // the painting lies in the strip itself.
    QVERIFY2(regionArea(painted - bars - labels) <= regionArea(exposed),
             qPrintable(QStringLiteral("%1 pixels painted for a strip of %2")
                            .arg(regionArea(painted - bars - labels))
                            .arg(regionArea(exposed))));
    QVERIFY(painted.intersects(exposed));

    // What the window shows is what a fresh paint gives.
    const std::optional<QPoint> stale = stalePixel(grid);
    QVERIFY2(!stale, qPrintable(stale ? QStringLiteral("stale pixel at %1, %2").arg(stale->x()).arg(stale->y())
                                      : QString()));
}

void PinnedGridViewTest::moveRepaintsOnlyOldAndNewCell_data()
{
    QTest::addColumn<bool>("focusItem");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("selection to the next day") << false << QStringLiteral("cell-5-3") << QStringLiteral("cell-5-4");
    QTest::newRow("selection a row down") << false << QStringLiteral("cell-5-3") << QStringLiteral("cell-6-3");
    QTest::newRow("virtual focus to the next item") << true << QStringLiteral("cell-5-3")
                                                    << QStringLiteral("cell-5-4");
}

void PinnedGridViewTest::moveRepaintsOnlyOldAndNewCell()
{
    QFETCH(bool, focusItem);
    QFETCH(QString, from);
    QFETCH(QString, to);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    // Selection and virtual focus go through different setters but must cost the same: the old
    // cell and the new one.
    const auto move = [&](const QString &key) {
        if (focusItem)
            grid->setFocusedItem({grid->cellForKey(key), {}});
        else
            grid->setSelectedCell(grid->cellForKey(key));
    };
    // The starting cell is set and painted before the measured move, or its own first paint would
    // count as part of it.
    move(from);
    QList<QRect> dirty;
    grid->setPaintRecorder([&dirty](const QRect &rect) { dirty << rect; });
    settlePaint(grid, dirty);
    (void)grid->takePainted();

    move(to);
    QTRY_VERIFY(!dirty.isEmpty());
    const QRegion expected =
        QRegion(grid->rectForKey(from)) + QRegion(grid->rectForKey(to));
    // Exact equality, unlike the scroll test: a rectangle even one pixel larger than the two cells
    // fails.
    QCOMPARE(uniteRects(dirty), expected);
    // Sorted because takePainted sorts; each cell may appear once only, so painting one of them
    // twice fails too.
    QStringList both{from, to};
    both.sort();
    QCOMPARE(grid->takePainted(), both);
}

void PinnedGridViewTest::overlayBarsLeaveViewportWhole()
{
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    // The viewport fills the whole grid, which means the visible bars lie over the content and
    // take no room from it.
    QCOMPARE(grid->viewport()->geometry(), grid->rect());
    QScrollBar *vertical = grid->overlayScrollBar(Qt::Vertical);
    QScrollBar *horizontal = grid->overlayScrollBar(Qt::Horizontal);
    QVERIFY(vertical->isVisible());
    QVERIFY(horizontal->isVisible());
    QVERIFY(grid->viewport()->rect().contains(vertical->geometry()));
    QVERIFY(grid->viewport()->rect().contains(horizontal->geometry()));

    // Both ways in step with the area's bars.
    vertical->setValue(200);
    QCOMPARE(grid->verticalScrollBar()->value(), 200);
    grid->horizontalScrollBar()->setValue(120);
    QCOMPARE(horizontal->value(), 120);
    QCOMPARE(vertical->maximum(), grid->verticalScrollBar()->maximum());

    // Content that fits shows neither.
    grid->setFixedSize(1424, 1547);
    QTRY_COMPARE(grid->viewport()->size(), QSize(1424, 1547));
    QVERIFY(vertical->isHidden());
    QVERIFY(horizontal->isHidden());
    // The offset of 200 set above must fall back to 0 once there is nothing left to scroll.
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
}

// --- Pointer

void PinnedGridViewTest::taps_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QList<GridTarget>>("activated");
    // Row 3 spans y 105–142 and column 2 x 184–224, so a press at (200, 110) lies inside;
    // releasing at y 150 is already in row 4.
    const GridTarget cell{{3, 2}, {}};
    QTest::newRow("press and release on one cell") << QPoint(200, 110) << QPoint(202, 112) << false
                                                   << QList<GridTarget>{cell};
    QTest::newRow("released on another cell") << QPoint(200, 110) << QPoint(200, 150) << false
                                              << QList<GridTarget>{};
    // With a start distance of 10 the release at x 200 is still in the same cell, so it is the
    // distance alone that cancels the tap. Starting at 190 leaves room for distances up to 33.
    QTest::newRow("moved a drag distance within the cell")
        << QPoint(190, 110) << QPoint(190 + QApplication::startDragDistance(), 110) << false << QList<GridTarget>{};
    // Each of the two releases counts as a tap, the one after the double-click event included.
    QTest::newRow("a double click taps twice") << QPoint(200, 110) << QPoint(200, 110) << true
                                               << QList<GridTarget>{cell, cell};
    QTest::newRow("a cell without taps") << QPoint(150, 110) << QPoint(150, 110) << false << QList<GridTarget>{};
    // Expects one activation that carries the element; the footer cell must not be reported in
    // addition. The footer is row 41, one past the body rows.
    QTest::newRow("the gap button, not its cell")
        << QPoint(295, 390) << QPoint(295, 390) << false
        << QList<GridTarget>{{{FixtureGrid::kRows + 1, 4}, QStringLiteral("gap-4")}};
}

void PinnedGridViewTest::taps()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, doubleClick);
    QFETCH(QList<GridTarget>, activated);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    grid->setOverflowing(true);
    QSignalSpy spy(grid, &PinnedGridView::targetActivated);
    QWidget *port = grid->viewport();
    if (doubleClick) {
        // What the platform delivers for a double click.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // buttons() tells what is held after the event, so a release reports none, while
            // button() names the left one throughout.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, press, port->mapToGlobal(press), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(port, &event);
        }
    } else {
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(port, release);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, release);
    }
    // Collects the spy's arguments in order, so the comparison covers both how many activations
    // came and what they were for.
    QList<GridTarget> seen;
    for (const QList<QVariant> &args : spy)
        seen << args.at(0).value<GridTarget>();
    QCOMPARE(seen, activated);
    // Whether the tap counted or not, the release must clear the pressed target, or it would
    // linger into the next press.
    QVERIFY(!grid->pressedTarget().isValid());
}

void PinnedGridViewTest::clickKeyScrollsTheCellIntoView()
{
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    grid->setOverflowing(true);
    QSignalSpy spy(grid, &PinnedGridView::targetActivated);
    // The last day of the last person row, far outside the first view; the helper has to scroll
    // before it can click.
    QVERIFY(clickKey(grid, QStringLiteral("cell-40-32")));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<GridTarget>(), (GridTarget{{40, 32}, {}}));
    // Scrolled the least: the last row ends at the footer band, the last day at the right edge.
    const QRect rect = grid->rectForKey(QStringLiteral("cell-40-32"));
    // Row 40 ends at 1497 in the content and column 32 at 1424, so these edges mean offsets of
    // 1497 − 349 = 1148 and 1424 − 600 = 824.
    QCOMPARE(rect.bottom() + 1, 349);
    QCOMPARE(rect.right() + 1, 600);
    QVERIFY(clickElement(grid, QStringLiteral("foot-30"), QStringLiteral("gap-30")));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).value<GridTarget>().element, QStringLiteral("gap-30"));
    QVERIFY(grid->hasFocus());
}

void PinnedGridViewTest::hoverShowsHandWhereTappable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("hand");
    QTest::newRow("day header") << QStringLiteral("head-4") << true;
    QTest::newRow("body cell") << QStringLiteral("cell-3-2") << true;
    // The difference column and the footer label take no taps in the fixture, so the arrow has to
    // stay although the hover itself is registered.
    QTest::newRow("difference cell") << QStringLiteral("diff-3") << false;
    QTest::newRow("footer label") << QStringLiteral("foot-label") << false;
}

void PinnedGridViewTest::hoverShowsHandWhereTappable()
{
    QFETCH(QString, key);
    QFETCH(bool, hand);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    QVERIFY(hoverKey(grid, key));
    // The hovered target is set for untappable cells as well; only the cursor differs.
    QCOMPARE(grid->hoveredTarget().cell, grid->cellForKey(key));
    QCOMPARE(grid->viewport()->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    leaveGrid(grid);
    // Leaving must undo both, otherwise the hand would remain over whatever the pointer meets
    // next.
    QVERIFY(!grid->hoveredTarget().isValid());
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void PinnedGridViewTest::wheelScrollsBothAxes_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("notches");  // in wheel steps of a day column and a person row
    QTest::addColumn<QPoint>("moved");    // for pixel deltas
    // An angle delta of 120 is one notch of a wheel, and negative values scroll towards the end.
    QTest::newRow("one notch down") << QPoint(0, -120) << QPoint() << false << QPoint(0, 1) << QPoint();
    QTest::newRow("diagonal") << QPoint(-120, -120) << QPoint() << false << QPoint(1, 1) << QPoint();
    QTest::newRow("shift turns it sideways") << QPoint(0, -120) << QPoint() << true << QPoint(1, 0) << QPoint();
    // Both deltas are given and differ, so the result shows that pixels win over angles: −10 and
    // −25 move the grid by exactly 10 and 25.
    QTest::newRow("touchpad pixels on both axes") << QPoint(-30, -30) << QPoint(-10, -25) << false << QPoint()
                                                  << QPoint(10, 25);
}

void PinnedGridViewTest::wheelScrollsBothAxes()
{
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    QFETCH(bool, shift);
    QFETCH(QPoint, notches);
    QFETCH(QPoint, moved);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    QWidget *port = grid->viewport();
    const QPoint pos(300, 200);
    QWheelEvent wheel(pos, port->mapToGlobal(pos), pixels, angle, Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(port, &wheel);
    const int lines = QApplication::wheelScrollLines();
    // A notch moves as many cells as the system setting says, 40 pixels per day column and 37 per
    // person row. With three lines, one notch down gives 3 × 37 = 111. The grid starts at 0, so
    // the offsets are the distance.
    const QPoint expected = moved.isNull() ? QPoint(notches.x() * lines * 40, notches.y() * lines * 37) : moved;
    QCOMPARE(QPoint(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value()), expected);
}

// --- Tooltips

void PinnedGridViewTest::toolTipKindsAndDelays_data()
{
    QTest::addColumn<QString>("cellKey");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("day header") << QStringLiteral("head-4") << QString() << int(TipKind::Header)
                                << QStringLiteral("Tag 4");
    QTest::newRow("name, markup shown as typed") << QStringLiteral("name-3") << QString() << int(TipKind::Label)
                                                 << QStringLiteral("<b>Anna</b> & Co");
    QTest::newRow("gap button") << QStringLiteral("foot-4") << QStringLiteral("gap-4") << int(TipKind::Control)
                                << QStringLiteral("Lücke 4");
    QTest::newRow("body cell") << QStringLiteral("cell-3-2") << QString() << int(TipKind::Cell)
                               << QStringLiteral("Zelle 3/2");
}

void PinnedGridViewTest::toolTipKindsAndDelays()
{
    QFETCH(QString, cellKey);
    QFETCH(QString, element);
    QFETCH(int, kind);
    QFETCH(QString, text);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    // Aims at the middle of the cell's visible part, or of the element if the row names one. The
    // rows without an element keep the cell's centre, as no element has an empty key.
    QPoint pos = grid->visibleCellRect(grid->cellForKey(cellKey)).center();
    for (const GridElement &e : grid->elementsIn(cellKey)) {
        if (e.key == element)
            pos = e.rect.center();
    }
    QElapsedTimer clock;
    // Started before the hover, so the measured time cannot come out shorter than the tip's own
    // wait.
    clock.start();
    hoverAt(grid, pos);
    HoverTip *tip = grid->hoverTip();
    // Checked before the event loop runs again: the tip has to be waiting, not shown at once.
    QVERIFY(tip->isPending());
    QCOMPARE(int(tip->kind()), kind);
    QTRY_VERIFY(tip->isShown());
    // Coarse timers may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= HoverTip::delay(TipKind(kind)).count() * 9 / 10);
    // Expects the text as plainToolTip prepares it, which is where the name with markup would give
    // itself away if it were passed on raw.
    QCOMPARE(QToolTip::text(), plainToolTip(text));
}

void PinnedGridViewTest::toolTipHides_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("leave") << QStringLiteral("leave");
    QTest::newRow("press") << QStringLiteral("press");
    QTest::newRow("scroll") << QStringLiteral("scroll");
    QTest::newRow("new content") << QStringLiteral("content");
    QTest::newRow("pending tip on leave") << QStringLiteral("leave pending");
}

void PinnedGridViewTest::toolTipHides()
{
    QFETCH(QString, cause);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    HoverTip *tip = grid->hoverTip();
    QVERIFY(hoverKey(grid, QStringLiteral("head-4")));
    // Leaves before the delay is over, so this case ends early: there is no visible tip whose
    // hiding could be checked.
    if (cause == QLatin1String("leave pending")) {
        leaveGrid(grid);
        QVERIFY(!tip->isPending());
        // Waits for twice the delay, long enough for a timer that was not stopped to show the tip
        // after all.
        QVERIFY(!waitUntil([&] { return tip->isShown(); }, int(HoverTip::delay(TipKind::Header).count()) * 2));
        QVERIFY(!tip->isShown());
        return;
    }
    QTRY_VERIFY(tip->isShown());
    if (cause == QLatin1String("leave"))
        leaveGrid(grid);
    else if (cause == QLatin1String("press"))
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visibleCellRect(grid->cellForKey(QStringLiteral("head-4"))).center());
    else if (cause == QLatin1String("scroll"))
        grid->horizontalScrollBar()->setValue(40);
    else
        grid->contentChanged();
    // The tip's own state changes at once. QToolTip hides its window a little later, hence the
    // retry in the last check.
    QVERIFY(!tip->isShown());
    QVERIFY(!tip->isPending());
    QTRY_VERIFY(!QToolTip::isVisible());
}

// --- Keyboard

void PinnedGridViewTest::tabWalksFocusItemsThenLeaves()
{
    FixtureGrid *grid = openGrid(50, true);
    QVERIFY(grid);
    grid->setOverflowing(true);
    // Focus on the grid alone selects no item yet; it takes the first Tab to reach item 0, so the
    // loop needs one key press per item.
    grid->setFocus(Qt::TabFocusReason);
    QVERIFY(grid->hasFocus());
    const QList<GridTarget> items = grid->focusItems();
    QSignalSpy spy(grid, &PinnedGridView::targetActivated);
    for (const GridTarget &item : items) {
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(grid->hasFocus());
        QCOMPARE(grid->focusedItem(), item);
        // The visible part equals the whole cell, so the grid has scrolled the item completely out
        // from under the bands.
        QCOMPARE(grid->visibleCellRect(item.cell), grid->cellRect(item.cell));
    }
    // Walking through the items must not activate any of them.
    QCOMPARE(spy.size(), 0);
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(m_window->after->hasFocus());
    // Leaving forgets the virtual focus, so coming back starts from an end of the list and not
    // where the walk stopped.
    QVERIFY(!grid->focusedItem().isValid());

    // Back in with Shift+Tab at the last item, and out again through the grid itself.
    QTest::keyClick(m_window->after, Qt::Key_Backtab);
    QVERIFY(grid->hasFocus());
    QCOMPARE(grid->focusedItem(), items.last());
    // The last item was reached on entering, so the way back starts at the one before it. The
    // index is signed, which lets the loop end after 0.
    for (qsizetype i = items.size() - 2; i >= 0; --i) {
        QTest::keyClick(grid, Qt::Key_Backtab);
        QCOMPARE(grid->focusedItem(), items.at(i));
    }
    // One more step than forwards: the first Backtab past item 0 lands on the grid without an
    // item, and only the next one leaves for the line edit.
    QTest::keyClick(grid, Qt::Key_Backtab);
    QVERIFY(grid->hasFocus());
    QVERIFY(!grid->focusedItem().isValid());
    QTest::keyClick(grid, Qt::Key_Backtab);
    QVERIFY(m_window->before->hasFocus());
}

void PinnedGridViewTest::activationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("activates");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl+Return goes to the handler") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
}

void PinnedGridViewTest::activationKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, activates);
    FixtureGrid *grid = openGrid(50, true);
    QVERIFY(grid);
    QList<int> handled;
    // The handler claims every key, so an activation key that got through to it would show up in
    // the list.
    grid->setKeyHandler([&handled](const QKeyEvent &event, PinnedGridView::KeyStage stage) {
        // QTest presses the modifier keys first.
        if (stage == PinnedGridView::KeyStage::Press && event.key() != Qt::Key_Control)
            handled << event.key();
        return true;
    });
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Tab);
    QTest::keyClick(grid, Qt::Key_Tab);
    // Two Tabs lead to the second item, index 1. It is in view from the start, so scrolling plays
    // no part here.
    const GridTarget item = grid->focusItems().at(1);
    QCOMPARE(grid->focusedItem(), item);
    QSignalSpy spy(grid, &PinnedGridView::targetActivated);
    QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (activates) {
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<GridTarget>(), item);
        // Also shows that the two Tabs never reached the handler as a press, since it would have
        // noted them.
        QVERIFY(handled.isEmpty());
        QCOMPARE(grid->focusedItem(), item);
    } else {
        QCOMPARE(spy.size(), 0);
        QCOMPARE(handled, QList<int>{key});
        // A key the owner takes gives the focus back to the grid.
        QVERIFY(!grid->focusedItem().isValid());
    }
}

void PinnedGridViewTest::navigationKeysReachTheHandler_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Up") << int(Qt::Key_Up);
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Left") << int(Qt::Key_Left);
    QTest::newRow("Right") << int(Qt::Key_Right);
    QTest::newRow("PageUp") << int(Qt::Key_PageUp);
    QTest::newRow("PageDown") << int(Qt::Key_PageDown);
    QTest::newRow("Home") << int(Qt::Key_Home);
    QTest::newRow("End") << int(Qt::Key_End);
}

void PinnedGridViewTest::navigationKeysReachTheHandler()
{
    QFETCH(int, key);
    FixtureGrid *grid = openGrid(50, true);
    QVERIFY(grid);
    // Well inside both ranges, so that each of the keys would have room to move the view if the
    // grid scrolled by itself.
    scrollTo(grid, {200, 200});
    QList<int> handled;
    grid->setKeyHandler([&handled](const QKeyEvent &event, PinnedGridView::KeyStage stage) {
        if (stage == PinnedGridView::KeyStage::Press)
            handled << event.key();
        return true;
    });
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(handled, QList<int>{key});
    // The handler has taken the key, so the scroll area's own key handling must not move anything
    // on top.
    QCOMPARE(grid->horizontalScrollBar()->value(), 200);
    QCOMPARE(grid->verticalScrollBar()->value(), 200);
}

void PinnedGridViewTest::shortcutsLeaveTakenKeysToTheGrid()
{
    FixtureGrid *grid = openGrid(50, true);
    QVERIFY(grid);
    QStringList log;
    // Registers window shortcuts for all three keys. The handler then decides who gets each: the
    // log tells the grid's entries from those of the shortcuts.
    for (const auto key : {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_F9}) {
        auto *action = new QAction(&m_window->window);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        m_window->window.addAction(action);
        connect(action, &QAction::triggered, &m_window->window,
                [&log, key] { log << QStringLiteral("shortcut %1").arg(key, 0, 16); });
    }
    // The owner takes Delete and Escape, not F9.
    grid->setKeyHandler([&log](const QKeyEvent &event, PinnedGridView::KeyStage stage) {
        if (event.key() == Qt::Key_F9)
            return false;
        // The handler is consulted with a stage; logging the press alone keeps one key from
        // counting twice. The true below applies to every stage, which is how the grid can claim a
        // key before the shortcut fires.
        if (stage == PinnedGridView::KeyStage::Press)
            log << QStringLiteral("grid %1").arg(event.key(), 0, 16);
        return true;
    });
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_F9);
    QCOMPARE(log, (QStringList{QStringLiteral("grid %1").arg(Qt::Key_Delete, 0, 16),
                               QStringLiteral("grid %1").arg(Qt::Key_Escape, 0, 16),
                               QStringLiteral("shortcut %1").arg(Qt::Key_F9, 0, 16)}));

    // A key nobody takes goes on to the parent.
    class KeyLog final : public QObject {
    public:
        QList<int> keys;
        // Returns false, so it listens without stopping the event.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent *>(event)->key();
            return false;
        }
    } parentLog;
    m_window->window.installEventFilter(&parentLog);
    // With an empty handler no owner can claim the key, and the grid has to leave it unaccepted
    // for Qt to pass it up to the window.
    grid->setKeyHandler({});
    QTest::keyClick(grid, Qt::Key_X);
    QCOMPARE(parentLog.keys, QList<int>{Qt::Key_X});
    m_window->window.removeEventFilter(&parentLog);
}

// --- Accessibility

void PinnedGridViewTest::accessibleChildrenAreTheCellsInView()
{
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    grid->setOverflowing(true);
    // Scrolled on both axes, so that some cells are gone, some are cut by a band and the pinned
    // ones remain.
    scrollTo(grid, {100, 500});
    QAccessibleInterface *iface = gridInterface(grid);
    QVERIFY(iface);

    // Counts over the whole table what must be a child: a cell with a key and at least one visible
    // pixel. Heading rows drop out for lack of a key.
    int expected = 0;
    for (int row = 0; row < grid->rowAxis().count(); ++row) {
        for (int column = 0; column < grid->columnAxis().count(); ++column) {
            const GridCell cell{row, column};
            if (!grid->cellKey(cell).isEmpty() && !grid->visibleCellRect(cell).isEmpty())
                ++expected;
        }
    }
    QCOMPARE(iface->childCount(), expected);
    QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("Ecke"));
    // Ten characters are the word and its space; the number is left out since it depends on the
    // last column in view.
    QCOMPARE(iface->child(iface->childCount() - 1)->text(QAccessible::Name).left(10), QStringLiteral("Besetzung "));
    // Reading order: line by line, left to right.
    for (int i = 1; i < iface->childCount(); ++i) {
        const QRect a = iface->child(i - 1)->rect();
        const QRect b = iface->child(i)->rect();
        // Rectangles are cut to their visible part, yet cells of one row share a top, so comparing
        // top and then left gives the order.
        QVERIFY2(a.top() < b.top() || (a.top() == b.top() && a.left() < b.left()), qPrintable(QString::number(i)));
    }
    // Index and child must be inverse to each other, or a screen reader loses its place among
    // siblings.
    QCOMPARE(iface->indexOfChild(iface->child(7)), 7);
    // A cell scrolled away is no child; a pinned one in its row is.
    QVERIFY(!accessibleCell(grid, QStringLiteral("cell-2-2")));
    // Column 1 spans 120–184 and moves to 20–84 after scrolling by 100, entirely inside the
    // corner's 120 pixels.
    QVERIFY(!accessibleCell(grid, QStringLiteral("head-1")));  // scrolled under the corner
    QVERIFY(accessibleCell(grid, QStringLiteral("head-10")));
    // Asks by screen position for a cell in the footer band, beneath which body cells lie; the
    // footer cell has to win.
    const QPoint centre = grid->viewport()->mapToGlobal(grid->rectForKey(QStringLiteral("foot-10")).center());
    QCOMPARE(iface->childAt(centre.x(), centre.y())->text(QAccessible::Name), QStringLiteral("Besetzung 10"));
}

void PinnedGridViewTest::accessibleRolesAndNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("pressable");
    QTest::addColumn<QString>("name");
    QTest::newRow("tappable body cell") << QStringLiteral("cell-3-2") << int(QAccessible::Cell) << true
                                        << QStringLiteral("Zelle 3/2");
    // Names are row headers and still pressable: the role follows the position in the table, the
    // action follows cellTakesTaps. The footer label shows the opposite pairing.
    QTest::newRow("name, markup as text") << QStringLiteral("name-3") << int(QAccessible::RowHeader) << true
                                          << QStringLiteral("<b>Anna</b> & Co");
    QTest::newRow("difference cell without taps") << QStringLiteral("diff-3") << int(QAccessible::Cell)
                                                  << false << QStringLiteral("Differenz 3");
    QTest::newRow("footer label") << QStringLiteral("foot-label") << int(QAccessible::RowHeader) << false
                                  << QStringLiteral("Summe");
}

void PinnedGridViewTest::accessibleRolesAndNames()
{
    QFETCH(QString, key);
    QFETCH(int, role);
    QFETCH(bool, pressable);
    QFETCH(QString, name);
    FixtureGrid *grid = openGrid();
    QVERIFY(grid);
    QAccessibleInterface *cell = accessibleCell(grid, key);
    QVERIFY(cell);
    QVERIFY(cell->isValid());
    QCOMPARE(int(cell->role()), role);
    QCOMPARE(cell->text(QAccessible::Name), name);
    QCOMPARE(cell->parent(), gridInterface(grid));
    QAccessibleActionInterface *actions = cell->actionInterface();
    // A cell that takes no taps offers no action interface at all, rather than one with an empty
    // list.
    QCOMPARE(actions != nullptr, pressable);
    if (actions) {
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QSignalSpy spy(grid, &PinnedGridView::targetActivated);
        // The press action must arrive as the same signal a click gives, with the cell and no
        // element, before doAction returns.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<GridTarget>(), (GridTarget{grid->cellForKey(key), {}}));
    }
}

void PinnedGridViewTest::accessibleStatesFollowSelectionAndFocus()
{
    FixtureGrid *grid = openGrid(50, true);
    QVERIFY(grid);
    QAccessibleInterface *selected = accessibleCell(grid, QStringLiteral("cell-3-2"));
    QAccessibleInterface *other = accessibleCell(grid, QStringLiteral("cell-3-3"));
    QVERIFY(selected && other);
    QVERIFY(selected->state().focusable);
    // Focusable goes with being tappable: the difference cell takes no taps and must not announce
    // itself as a place for the focus.
    QVERIFY(!accessibleCell(grid, QStringLiteral("diff-3"))->state().focusable);

    grid->setSelectedCell(grid->cellForKey(QStringLiteral("cell-3-2")));
    QVERIFY(selected->state().selected);
    QVERIFY(!other->state().selected);
    // Selected but not focused while the grid itself lacks the focus; the next lines show the
    // state changing with it, on the same interface object.
    QVERIFY(!selected->state().focused);
    grid->setFocus(Qt::OtherFocusReason);
    QVERIFY(selected->state().focused);
    QCOMPARE(gridInterface(grid)->focusChild(), selected);

    // The virtual focus item has the focus while Tab is on it.
    QTest::keyClick(grid, Qt::Key_Tab);
    // The first focus item. It lies in the first view, so the earlier interfaces stay in place
    // while Tab moves.
    QAccessibleInterface *item = accessibleCell(grid, QStringLiteral("cell-5-3"));
    QVERIFY(item->state().focused);
    QVERIFY(!selected->state().focused);
    // The virtual focus takes over the focused state without touching the selection.
    QVERIFY(selected->state().selected);
}

void PinnedGridViewTest::accessibleEvents()
{
    // Set before the window opens, which fills the list with events of no interest; it is cleared
    // before the first step.
    setAccessibleEventObserver(recordAccessibleEvent);
    FixtureGrid *grid = openGrid(50, true);
    QVERIFY(grid);
    // Copies the events of one type in the order they came, so each check can look at a count and
    // then at the names.
    const auto seen = [](QAccessible::Event type) {
        QList<SeenEvent> found;
        for (const SeenEvent &event : std::as_const(g_seenEvents)) {
            if (event.type == type)
                found << event;
        }
        return found;
    };

    // Selected before the grid has the focus: the focus follows when it comes,
    // after Qt has told of the grid's own focus (which returns from setFocus),
    // or a screen reader would stay on the grid.
    g_seenEvents.clear();
    grid->setSelectedCell(grid->cellForKey(QStringLiteral("cell-3-2")));
    QCOMPARE(seen(QAccessible::Focus).size(), 0);
    QCOMPARE(seen(QAccessible::Selection).size(), 1);
    QCOMPARE(seen(QAccessible::Selection).at(0).name, QStringLiteral("Zelle 3/2"));
    grid->setFocus(Qt::OtherFocusReason);
    // Compared without waiting on purpose: the cell's event must not have come by the time
    // setFocus returns, and only the retry below lets the event loop deliver it.
    QCOMPARE(seen(QAccessible::Focus).size(), 0);
    QTRY_COMPARE(seen(QAccessible::Focus).size(), 1);
    QCOMPARE(seen(QAccessible::Focus).at(0).name, QStringLiteral("Zelle 3/2"));
    // Gone before its turn: nothing is told.
    grid->clearFocus();
    grid->setFocus(Qt::OtherFocusReason);
    grid->clearFocus();
    // Gives a queued focus event its chance to arrive. The count staying at 1 shows that losing
    // the focus cancels it.
    QCoreApplication::processEvents();
    QCOMPARE(seen(QAccessible::Focus).size(), 1);
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(seen(QAccessible::Focus).size(), 2);

    g_seenEvents.clear();
    grid->setSelectedCell(grid->cellForKey(QStringLiteral("cell-4-2")));
    // With the focus already on the grid a new selection tells of the focus at once, without the
    // detour through the event loop.
    QCOMPARE(seen(QAccessible::Focus).size(), 1);
    QCOMPARE(seen(QAccessible::Focus).at(0).name, QStringLiteral("Zelle 4/2"));
    QCOMPARE(seen(QAccessible::Selection).size(), 1);

    g_seenEvents.clear();
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(seen(QAccessible::Focus).size(), 1);
    QCOMPARE(seen(QAccessible::Focus).at(0).name, QStringLiteral("Zelle 5/3"));

    g_seenEvents.clear();
    // Scrolling changes which cells are children, so the grid has to announce a reorder on itself,
    // not on a cell.
    grid->verticalScrollBar()->setValue(37);
    QVERIFY(!seen(QAccessible::ObjectReorder).isEmpty());
    QCOMPARE(seen(QAccessible::ObjectReorder).at(0).object, static_cast<QObject *>(grid));

    // New content: the old children go, the new ones describe the same cells.
    QAccessibleInterface *before = accessibleCell(grid, QStringLiteral("cell-5-2"));
    QVERIFY(before);
    // The id is kept because the pointer may not be used after contentChanged, which destroys the
    // interface. Looking the id up is a way to ask whether the old child is gone.
    const QAccessible::Id id = QAccessible::uniqueId(before);
    g_seenEvents.clear();
    grid->contentChanged();
    QVERIFY(!seen(QAccessible::ObjectReorder).isEmpty());
    QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    QAccessibleInterface *after = accessibleCell(grid, QStringLiteral("cell-5-2"));
    QVERIFY(after && after->isValid());
    // A new id for the same cell: a client that remembered the old one must not be handed the new
    // child under it.
    QVERIFY(QAccessible::uniqueId(after) != id);
    QCOMPARE(after->text(QAccessible::Name), QStringLiteral("Zelle 5/2"));
}

// Placed inside the namespace, where the test class can be named without qualification.
VELMORANTHIX_TEST_MAIN(PinnedGridViewTest)

} // namespace pinned_grid_view_test
#include "pinned_grid_view_test.moc"
