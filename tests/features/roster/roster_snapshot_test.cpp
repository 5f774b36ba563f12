/*
 * Checks the prepared picture of a whole roster: its grid, its keys, the marks inside cells and
 * how it paints through a pixmap cache. A fixture plan and the days from rosterDaysOf go into
 * RosterSnapshotInputs, and RosterSnapshotBuilder::build turns these into a snapshot. Its cells
 * refer by index to shared lists of backgrounds, pictures and texts, which the tests follow from a
 * cell found by key. The painting tests draw such cells into images and compare pixels or count
 * renders, so there the order of paints through one cache matters. Each test builds its own
 * snapshots.
 */
#include "features/roster/roster_snapshot.h"

#include "core/models/json_utils.h"
#include "core/models/plan_models.h"
#include "core/widgets/chip_cache.h"
#include "core/theme/design_tokens.h"
#include "features/roster/plan_keys.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

namespace roster_snapshot_test {

using namespace Qt::StringLiterals;

namespace {

// The month is taken from the fixture's first day, so the key always belongs to the plan that
// rosterFixturePlan makes.
PlanKey fixtureKey()
{
    return PlanKey{kRosterFixtureStation, YearMonth(kRosterFixtureFirstDay.year(), kRosterFixtureFirstDay.month())};
}

// Gives every test the same viewer, the same current day and all pool and gap actions switched on.
// Tests that need a different state change the returned struct before they build.
RosterSnapshotInputs inputsFor(const MonthPlanPtr &plan, RosterMetrics metrics = RosterMetrics::wide())
{
    RosterSnapshotInputs in;
    in.plan = plan;
    // Both neighbour months loaded; the shown plan stands in for them.
    in.days = rosterDaysOf(fixtureKey(), plan, PlanNeighbours{plan, plan, true, true});
    in.metrics = metrics;
    in.currentUserId = kRosterFixtureFirstUser + 2;
    // Nine days after the first is the tenth day of the fixture, so the current day lies inside
    // the shown month.
    in.today = kRosterFixtureFirstDay.addDays(9);
    in.poolsShown = true;
    in.poolTaps = true;
    in.gapActions = true;
    return in;
}

// The cell of the first person with a mark of that key, in content coordinates.
std::optional<std::pair<QRect, CellElement>> firstElement(const RosterSnapshot &s, const QString &key)
{
    // Goes row by row from the top, so the result is the topmost, then leftmost cell with the
    // mark. The pair holds copies and does not refer back into the snapshot. A key found nowhere
    // gives nullopt.
    for (int row = 0; row < s.rowCount(); ++row) {
        for (int column = 0; column < s.columnCount(); ++column) {
            for (const CellElement &e : s.elementsIn(row, column)) {
                if (e.key == key)
                    return std::pair{s.cellRect(row, column), e};
            }
        }
    }
    return std::nullopt;
}

} // namespace

class RosterSnapshotTest : public QObject {
    Q_OBJECT

private slots:
    void shapeOfTheFixture()
    {
        const MonthPlanPtr plan = rosterFixturePlan();
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(plan));
        // Header, three headings, 80 people, three pool people and the add row, footer.
        QCOMPARE(s->rows().size(), 3 + 80 + 3 + 1);
        // The header is grid row 0 and the footer the last one, so an entry of rows() sits one
        // lower in the grid than its own index.
        QCOMPARE(s->rowCount(), 1 + 87 + 1);
        // Two leading columns, name and difference, come before the 33 days, so the first day is
        // column 2.
        QCOMPARE(s->columnCount(), 2 + 33);
        // Every grid position has a cell, headings included: 89 × 35 = 3115. The limits on shared
        // looks below are far under that number.
        QCOMPARE(s->cells().size(), size_t(89 * 35));
        QCOMPARE(s->columnAxis().total(), 214 + 64 + 33 * 40);
        // The 84 rows are 80 people, three pool people and the add row; the three headings count
        // separately because they are lower.
        QCOMPARE(s->rowAxis().total(), RosterMetrics::wide().contentHeight(84, 3));
        // Backgrounds and marks are shared, not one per cell.
        QVERIFY(s->painters().size() < 200);
        QVERIFY(s->markSpecs().size() < 600);

        int tappable = 0;
        int members = 0;
        for (const CellVisual &v : s->cells()) {
            // The comparison yields 0 or 1, so adding it up counts the cells.
            members += v.kind == RosterCellKind::Member;
            tappable += v.tappable && v.kind == RosterCellKind::Member;
        }
        QCOMPARE(members, 80 * 33);
        // All member cells react to a tap, the neighbour columns included, because inputsFor
        // passes both neighbour months as loaded.
        QCOMPARE(tappable, 80 * 33);
    }

    // Columns are half-open pixel ranges: 0 to 213 is the name, 214 to 277 the difference, and 278
    // begins the first day. The total is 1598, so pixel 1597 still belongs to column 34 and 1598
    // is already outside, which gives -1 just like a negative position.
    void axis_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("index");
        QTest::newRow("before") << -1 << -1;
        QTest::newRow("start") << 0 << 0;
        QTest::newRow("last pixel of the first") << 213 << 0;
        QTest::newRow("second") << 214 << 1;
        QTest::newRow("first day") << 278 << 2;
        QTest::newRow("last pixel") << 214 + 64 + 33 * 40 - 1 << 34;
        QTest::newRow("after") << 214 + 64 + 33 * 40 << -1;
    }
    void axis()
    {
        QFETCH(int, position);
        QFETCH(int, index);
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan()));
        QCOMPARE(s->columnAxis().indexAt(position), index);
    }

    // Every keyed cell is found again by its key; keys are unique.
    void keysRoundTrip()
    {
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan({.people = 12})));
        QSet<QString> seen;
        for (int row = 0; row < s->rowCount(); ++row) {
            for (int column = 0; column < s->columnCount(); ++column) {
                const QString key = s->cellKey(row, column);
                // Cells without a key are allowed and skipped; they cannot be looked up and would
                // otherwise count as duplicates of each other.
                if (key.isEmpty())
                    continue;
                QVERIFY2(!seen.contains(key), qPrintable(key));
                seen.insert(key);
                // The point holds the column as x and the row as y, the reverse of the (row,
                // column) order that the snapshot's methods take.
                QCOMPARE(s->findKey(key), std::optional<QPoint>(QPoint(column, row)));
            }
        }
        // The round trip alone would also pass with too few keys, so these spellings are pinned.
        // Cells carry full dates, also in the neighbour columns; the footer uses the bare day
        // number for the month itself and a full date for a neighbour.
        for (const QString &key : {u"day-header-2025-03-05"_s, u"row-100"_s, u"row-difference-100"_s,
                                   u"cell-100-2025-03-05"_s, u"cell-100-2025-02-28"_s, u"cell-100-2025-04-01"_s,
                                   u"pool-40-2025-03-05"_s, u"pool-add-2025-03-05"_s, u"pool-row-40"_s,
                                   u"pool-add-row"_s, u"staffing-5"_s, u"staffing-neighbour-2025-04-01"_s})
            QVERIFY2(seen.contains(key), qPrintable(key));
        // An unknown person, a date outside the shown days and a day beyond the month's end must
        // find nothing, not some nearby cell.
        QVERIFY(!s->findKey(u"cell-999-2025-03-05"_s));
        QVERIFY(!s->findKey(u"cell-100-2025-05-05"_s));
        QVERIFY(!s->findKey(u"staffing-32"_s));
    }

    // Inner marks where the cell paints them, inside their cell.
    void innerMarks_data()
    {
        QTest::addColumn<QString>("key");
        // The key doubles as the name of the data row, so a failure report shows which mark was
        // concerned.
        for (const char *key : {"sick-day-chip", "sick-corner-badge", "cell-custom-time", "cell-swap-marker",
                                "cell-swapped-marker", "cell-after-release-dot", "cell-time-off-badge",
                                "employee-color-100", "staffing-gap-2", "staffing-market-1", "neighbour-month-hint"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void innerMarks()
    {
        QFETCH(QString, key);
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan()));
        const auto found = firstElement(*s, key);
        QVERIFY2(found, qPrintable(key));
        const auto &[cell, element] = *found;
        QVERIFY(!element.rect.isEmpty());
        // The element's rectangle is in the same content coordinates as the cell's, so it can be
        // compared without shifting it.
        QVERIFY2(QRectF(cell).contains(element.rect), qPrintable(key));
        if (key == u"cell-swap-marker"_s || key == u"cell-swapped-marker"_s) {
            // Bottom left, 1 above the bottom line.
            QCOMPARE(element.rect.left(), cell.left() + 1.0);
            // Uses top plus height because QRect::bottom() is one less than that, while
            // QRectF::bottom() is not. One pixel goes to the cell's line and one to the gap: a
            // cell with top 68 and height 37 puts the mark's bottom at 103.
            QCOMPARE(element.rect.bottom(), cell.top() + cell.height() - 1 - 1.0);
        }
    }

    // The neighbour columns: loading, missing, loaded.
    void neighbourColumns()
    {
        const MonthPlanPtr plan = rosterFixturePlan({.people = 3, .groups = 0, .poolPeople = 1});
        RosterSnapshotInputs in = inputsFor(plan);
        PlanNeighbours neighbours;
        neighbours.previousExists = false;  // known to have no plan
        neighbours.nextExists = true;       // still loading
        // Replaces only the days; the plan itself stays, so the differences seen below come from
        // the state of the neighbours.
        in.days = rosterDaysOf(fixtureKey(), plan, neighbours);
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(in);
        const auto previous = *s->findKey(u"cell-100-2025-02-28"_s);
        const auto next = *s->findKey(u"cell-100-2025-04-01"_s);
        // findKey answers with column as x and row as y, so y goes first here.
        const CellVisual &missing = s->visual(previous.y(), previous.x());
        const CellVisual &loading = s->visual(next.y(), next.x());
        // A month known to have no plan is striped and can be tapped. One still loading shows
        // neither, so that it is not mistaken for missing.
        QVERIFY(missing.tappable);
        QVERIFY(s->painters()[missing.background].stripes.has_value());
        QVERIFY(!loading.tappable);
        QVERIFY(!s->painters()[loading.background].stripes.has_value());
        QVERIFY(s->describe(previous.y(), previous.x()).contains(u"Kein Plan für Februar 2025"_s));
        // Row 0 is the header, so the column heading also says that the plan is missing.
        QVERIFY(s->describe(0, previous.x()).endsWith(u" – kein Plan"_s));
        // Pool neighbour days are grey and inert.
        const auto poolNext = *s->findKey(u"pool-add-2025-04-01"_s);
        QVERIFY(!s->visual(poolNext.y(), poolNext.x()).tappable);
    }

    // Group labels lie at their rows; the plan without groups has none.
    void headingLabels()
    {
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan({.people = 9})));
        QCOMPARE(s->headingLabels().size(), size_t(3));
        QCOMPARE(s->headingLabels()[0].key, u"group-heading-Gruppe A"_s);
        // The first heading begins right below the 45 pixels of the header. Its label is 22 high,
        // one less than the 23 of the heading row.
        QCOMPARE(s->headingLabels()[0].rect.top(), 45.0);
        QCOMPARE(s->headingLabels()[0].rect.height(), 22.0);
        // Nine people in three groups make three per group, so the second label lies at 45 + 23 +
        // 3 × 37 = 179.
        QCOMPARE(s->headingLabels()[1].rect.top(), 45.0 + 23 + 3 * 37);
        const RosterSnapshotPtr flat =
            RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan({.people = 9, .groups = 0})));
        QVERIFY(flat->headingLabels().empty());
    }

    // The footer grows by 1 while the content overflows; without a footer
    // the last row keeps its bottom line; the month preset has no difference column.
    void footerAndPresets()
    {
        const MonthPlanPtr plan = rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0});
        RosterSnapshotInputs in = inputsFor(plan);
        // Without pool rows the grid is just header, four people and footer, which puts the footer
        // at row 5 and the last person at row 4.
        in.poolsShown = false;
        const RosterSnapshotPtr fits = RosterSnapshotBuilder::build(in);
        in.overflowing = true;
        const RosterSnapshotPtr overflowing = RosterSnapshotBuilder::build(in);
        QCOMPARE(fits->rowAxis().extent(fits->footerRow()), 50);
        QCOMPARE(overflowing->rowAxis().extent(overflowing->footerRow()), 51);
        const int lastRow = fits->footerRow() - 1;
        // Above a footer the last row draws no bottom edge of its own. Column 5 stands for any day
        // cell of that row.
        QVERIFY(!fits->painters()[fits->visual(lastRow, 5).background].bottomEdge);

        in.metrics = RosterMetrics::wide().withoutFooter();
        // The overflow flag is still set here, yet without a footer there is no row that could
        // grow.
        const RosterSnapshotPtr bare = RosterSnapshotBuilder::build(in);
        QVERIFY(!bare->hasFooter());
        QCOMPARE(bare->rowCount(), 1 + 4);
        // The same cell as before now closes the grid and therefore needs the bottom edge.
        QVERIFY(bare->painters()[bare->visual(4, 5).background].bottomEdge);
        QVERIFY(!bare->findKey(u"staffing-5"_s));

        in.metrics = RosterMetrics::month();
        const RosterSnapshotPtr month = RosterSnapshotBuilder::build(in);
        QCOMPARE(month->firstDayColumn(), 1);
        QCOMPARE(month->columnCount(), 1 + 33);
        QVERIFY(!month->findKey(u"row-difference-100"_s));
        // Row 1 is the first person, and column 1, directly after the name, is already the last
        // day of the previous month.
        QCOMPARE(month->cellKey(1, 1), u"cell-100-2025-02-28"_s);
    }

    // Names from users are plain text: markup is shown, not rendered.
    void namesArePlainText()
    {
        // The fields are copied out into f, so the name can be changed and a new plan made from
        // them; the temporary plan is gone after this statement.
        MonthPlanDto::Fields f = rosterFixturePlan({.people = 2, .groups = 0, .poolPeople = 0})->fields();
        f.employees[0].displayName = u"<b>A</b>"_s;
        const auto plan = std::make_shared<const MonthPlanDto>(MonthPlanDto(f));
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(plan));
        const auto name = *s->findKey(u"row-100"_s);
        const CellVisual &v = s->visual(name.y(), name.x());
        bool found = false;
        // A cell owns no texts but a range in the snapshot's shared list, from firstText on and
        // textCount long.
        for (quint32 i = v.firstText; i < v.firstText + v.textCount; ++i) {
            const QStaticText &text = s->placedTexts()[i].text;
            found |= text.text() == u"<b>A</b>"_s;
            // QStaticText guesses the format by default and would take a name with tags for rich
            // text. The format is therefore checked on each text of the cell, not only on the
            // name.
            QCOMPARE(text.textFormat(), Qt::PlainText);
        }
        QVERIFY(found);
    }

    // Painting the whole plan renders each distinct mark, each background
    // look of a cell size and each whole-cell picture once; a second pass
    // renders nothing new.
    void paintsThroughTheCache()
    {
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan()));
        QImage image(s->columnAxis().total(), s->rowAxis().total(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        ChipPixmapCache cache(4096);
        // Paints every cell and then the group labels, which are kept apart from the cells. Each
        // call opens its own painter, so the passes share only the image and the cache.
        const auto paintAll = [&] {
            QPainter painter(&image);
            for (int row = 0; row < s->rowCount(); ++row)
                for (int column = 0; column < s->columnCount(); ++column)
                    s->paintCell(painter, row, column, QRectF(s->cellRect(row, column)), cache);
            for (const PlacedText &label : s->headingLabels())
                s->paintText(painter, label, QPointF(0, 0));
        };
        paintAll();
        const int first = cache.renderCount();
        QVERIFY(first > 0);
        QSet<quint64> backgrounds;  // look and cell size
        for (int row = 0; row < s->rowCount(); ++row) {
            for (int column = 0; column < s->columnCount(); ++column) {
                const QSize size = s->cellRect(row, column).size();
                // Packs three numbers into one: background index from bit 32, width from bit 16,
                // height below. A 40 by 37 cell with background 3 becomes 3 << 32 | 40 << 16 | 37.
                // The parts stay apart as long as width and height are below 65536.
                backgrounds.insert(quint64(s->visual(row, column).background) << 32 | quint64(size.width()) << 16
                                   | quint64(size.height()));
            }
        }
        // An upper limit, not an exact count: each mark, each background at a given size and each
        // picture may be rendered at most once in the first pass.
        QVERIFY(size_t(first) <= s->markSpecs().size() + size_t(backgrounds.size()) + s->pictures().size());
        // Cells that look alike share one picture.
        QVERIFY(s->pictures().size() * 2 < s->cells().size());
        paintAll();
        QCOMPARE(cache.renderCount(), first);
        // For a look by eye: the top left and the bottom left of the picture.
        if (const QByteArray out = qgetenv("ROSTER_SNAPSHOT_PNG"); !out.isEmpty()) {
            const QString path = QString::fromLocal8Bit(out);
            image.copy(0, 0, 900, 560).save(path + u".top.png"_s);
            image.copy(0, image.height() - 420, 900, 420).save(path + u".bottom.png"_s);
        }
        // A member cell's fill shows where no mark is: the bottom right corner pixel row above its line.
        const auto cell = *s->findKey(u"cell-101-2025-03-04"_s);
        // QRect::right() and bottom() name the last pixel inside the cell, so the check below
        // reads its bottom right corner and expects the line colour there.
        const QRect rect = s->cellRect(cell.y(), cell.x());
        QCOMPARE(image.pixelColor(rect.right(), rect.bottom()), DesignTokens::of().roster().line);
    }

    // A cell whose content changes is drawn anew through a cache that holds
    // the picture of what it showed before; an unchanged one is only copied.
    void changedCellIsDrawnAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("cellKey");
        for (const char *change : {"code", "additional", "note", "sick", "after release", "time off"})
            QTest::newRow(change) << QString::fromLatin1(change) << u"cell-100-2025-03-04"_s;
        // A changed name affects the name column, so this case watches the row's first cell
        // instead of a day cell.
        QTest::newRow("name") << u"name"_s << u"row-100"_s;
        // The control case: plan and snapshot are built anew with equal content, so the cache has
        // to recognise the look, not the object.
        QTest::newRow("nothing") << QString() << u"cell-100-2025-03-04"_s;
    }
    void changedCellIsDrawnAnew()
    {
        QFETCH(QString, change);
        QFETCH(QString, cellKey);
        const QDate date(2025, 3, 4);
        MonthPlanDto::Fields f = rosterFixturePlan({.people = 2, .groups = 0, .poolPeople = 0})->fields();
        // The cell starts as a plain day duty, whatever the fixture drew.
        const auto isCell = [&](const auto &record) { return record.userId == 100 && record.date == date; };
        f.assignments.removeIf(isCell);
        f.sickDays.removeIf(isCell);
        f.timeOffRequests.removeIf(isCell);
        AssignmentDto duty;
        duty.id = 9000;
        duty.userId = 100;
        duty.date = date;
        // Copies the shift type's data into the duty. The type must exist in the fixture, since
        // the search result is used directly. The working time is fixed, so a change of code does
        // not alter it.
        const auto setType = [&duty, &f](qint64 typeId) {
            const ShiftTypeDto &type = *std::find_if(f.shiftTypes.cbegin(), f.shiftTypes.cend(),
                                                     [typeId](const ShiftTypeDto &t) { return t.id == typeId; });
            duty.shiftTypeId = type.id;
            duty.code = type.code;
            duty.custom = false;
            duty.category = type.category;
            duty.startTime = type.startTime;
            duty.endTime = type.endTime;
            duty.workMinutes = 450;
        };
        setType(1);
        f.assignments.append(duty);
        // f is passed without a move, so it stays usable and the later edits do not reach this
        // plan.
        const auto before = std::make_shared<const MonthPlanDto>(MonthPlanDto(f));

        // Takes the original duty out, because the changed one is appended again below; otherwise
        // the cell would hold two.
        f.assignments.removeIf(isCell);
        TimeOffMarkerDto request;
        request.requestId = 5;
        request.userId = 100;
        request.date = date;
        request.status = TimeOffStatus::Requested;
        if (change == u"code"_s)
            setType(2);
        else if (change == u"additional"_s)
            duty.additional = true;
        else if (change == u"note"_s)
            duty.note = u"Tausch mit Kollegin"_s;
        else if (change == u"sick"_s)
            duty.sick = SickMarkDto{77};
        else if (change == u"after release"_s)
            duty.changedAfterRelease = true;
        else if (change == u"time off"_s)
            f.timeOffRequests.append(request);
        else if (change == u"name"_s)
            f.employees[0].displayName = u"Eva Gruber"_s;
        f.assignments.append(duty);
        const auto after = std::make_shared<const MonthPlanDto>(MonthPlanDto(f));

        const RosterSnapshotPtr old = RosterSnapshotBuilder::build(inputsFor(before));
        const RosterSnapshotPtr now = RosterSnapshotBuilder::build(inputsFor(after));
        // The position is looked up once and used for both snapshots. That works because no change
        // adds or removes a person, so rows and columns stay where they were.
        const QPoint at = *now->findKey(cellKey);
        const QRect rect = now->cellRect(at.y(), at.x());
        // Only a cell with a whole-cell picture can show an outdated one, so the test insists on
        // it.
        QVERIFY(now->visual(at.y(), at.x()).picture != CellVisual::kNone);
        // Paints the cell alone at the origin of an image of its own size, so equal cells give
        // equal images wherever they lie in the grid.
        const auto paint = [&](const RosterSnapshot &s, ChipPixmapCache &cache) {
            QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            s.paintCell(painter, at.y(), at.x(), QRectF(QPointF(0, 0), rect.size()), cache);
            return image;
        };
        ChipPixmapCache warm(4096);
        const QImage shown = paint(*old, warm);
        // Taken after the old cell and before the new one, so any later increase belongs to the
        // new content.
        const int renders = warm.renderCount();
        const QImage redrawn = paint(*now, warm);
        // An empty cache gives the reference image. If the warm one had reused the old picture,
        // the two would differ.
        ChipPixmapCache cold(4096);
        QCOMPARE(redrawn, paint(*now, cold));
        if (change.isEmpty()) {
            QCOMPARE(warm.renderCount(), renders);
            QCOMPARE(redrawn, shown);
        } else {
            QVERIFY(warm.renderCount() > renders);
            QVERIFY(redrawn != shown);
        }
    }

    // A whole-cell picture is the cell as its layers draw it, at both ratios.
    void pictureMatchesTheLayers_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }
    void pictureMatchesTheLayers()
    {
        QFETCH(qreal, ratio);
        const RosterSnapshotPtr s = RosterSnapshotBuilder::build(inputsFor(rosterFixturePlan({.people = 12})));
        const QSize size(s->columnAxis().total(), s->rowAxis().total());
        const auto paintAll = [&](bool layers) {
            // The image has more physical pixels while painting stays in logical units: at ratio 2
            // a 40 by 37 cell fills 80 by 74 pixels. The ratio must be set before the painter
            // begins.
            QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            // A new cache per call keeps the two ways of drawing from reusing each other's
            // pixmaps.
            ChipPixmapCache cache(4096);
            QPainter painter(&image);
            for (int row = 0; row < s->rowCount(); ++row)
                for (int column = 0; column < s->columnCount(); ++column)
                    s->paintCell(painter, row, column, QRectF(s->cellRect(row, column)), cache, false, false,
                                 layers);
            return image;
        };
        int pictured = 0;
        for (const CellVisual &v : s->cells())
            pictured += v.picture != CellVisual::kNone;
        // The comparison below says little if cells have no picture, since both calls would then
        // draw layers. More than half must have one.
        QVERIFY(size_t(pictured) > s->cells().size() / 2);
        QCOMPARE(paintAll(false), paintAll(true));
    }
};

VELMORANTHIX_TEST_MAIN(RosterSnapshotTest)

} // namespace roster_snapshot_test
#include "roster_snapshot_test.moc"
