/*
 * Turns a month's plan into a grid of ready-made cells, then paints, finds and describes those
 * cells. build() fixes rows and axes first, since the cell loop reads them; RosterSnapshotBuild
 * then breaks up each cell's look, stores equal painters, marks and fonts once and leaves the cell
 * with indexes and ranges. Painting follows these: a cell with a whole picture is copied in its
 * plain state, and otherwise background, marks and texts are drawn in turn. Part numbers and
 * prepared texts live in static tables shared by successive snapshots, so unchanged cells can lead
 * to the same cache keys.
 */
#include "features/roster/roster_snapshot.h"

#include "core/format/formatters.h"
#include "core/models/json_utils.h"
#include "core/models/plan_models.h"
#include "core/widgets/chip_cache.h"
#include "features/roster/staffing_rules.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

// -- Builder ---------------------------------------------------------------------

namespace {

// The cache kinds of cell backgrounds, after the marks' (CellMarkKind).
constexpr quint16 kBackgroundKind = 0x100;
constexpr quint16 kOpaqueBackgroundKind = 0x101;
// A whole cell, background, marks and texts, for a cell that is opaque.
constexpr quint16 kCellPictureKind = 0x102;

// A mark's picture and its key for tests: equal ones share one spec.
struct MarkSpecId {
    // The picture's key alone isn't enough: elementsIn reads a mark's test key from its spec, so
    // two marks that look alike but carry different keys need two specs. They still share one part
    // number.
    ChipCacheKey picture;
    QString key;
    friend bool operator==(const MarkSpecId &, const MarkSpecId &) = default;
};

size_t qHash(const MarkSpecId &id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.picture, id.key);
}

// Numbers for what a cell's whole picture is made of (a background's look, a
// mark's picture, a prepared text), the same across snapshots, so that the
// picture's key is a short run of numbers. A number is never given to
// anything else, even after its table was emptied.
quint32 nextPartId()
{
    // One counter serves both PartIds and PreparedTexts, so backgrounds, marks and texts are
    // numbered in a single series. Counting starts at 1, which leaves the 0 of an empty
    // PreparedText unused.
    static quint32 next = 0;
    return ++next;
}

// Trades a cache key for its number. Long keys are looked up here, while cell pictures are
// compared by the short numbers.
class PartIds {
public:
    quint32 of(const ChipCacheKey &key)
    {
        if (const auto it = m_ids.constFind(key); it != m_ids.constEnd())
            return *it;
        // The whole table goes at once. A key met again later gets a new number, which costs a
        // repainted picture but can't match an old one made from other parts.
        if (m_ids.size() >= kCapacity)
            m_ids.clear();
        return *m_ids.insert(key, nextPartId());
    }

private:
    static constexpr qsizetype kCapacity = 8192;
    QHash<ChipCacheKey, quint32> m_ids;
};

PartIds &partIds()
{
    static PartIds ids;
    return ids;
}

struct PreparedText {
    QStaticText text;
    quint32 id = 0;
};

// Prepared texts by font and text, across builds: a plan rebuilt after a
// save shows nearly the same names, days and figures again. Bounded; the UI
// thread alone builds snapshots.
class PreparedTexts {
public:
    // The reference points into the table and is good only until the next call, which may insert
    // or clear; placed() copies the text and the number out at once.
    const PreparedText &of(const QFont &font, const QString &text)
    {
        Key key{font, text};
        if (const auto it = m_texts.constFind(key); it != m_texts.constEnd())
            return *it;
        if (m_texts.size() >= kCapacity)
            m_texts.clear();
        QStaticText prepared(text);
        // Without this QStaticText would guess the format, and a name with angle brackets in it
        // could be read as markup.
        prepared.setTextFormat(Qt::PlainText);
        prepared.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laid out for an unscaled painter and this one font. paintText has to set the same font,
        // otherwise the layout is made anew while painting.
        prepared.prepare(QTransform(), font);
        (void)prepared.size();  // lays it out now, not in the first paint
        return *m_texts.insert(std::move(key), PreparedText{prepared, nextPartId()});
    }

private:
    static constexpr qsizetype kCapacity = 8192;
    using Key = std::pair<QFont, QString>;
    QHash<Key, PreparedText> m_texts;
};

PreparedTexts &preparedTexts()
{
    static PreparedTexts texts;
    return texts;
}

// A cell picture's key: raw numbers as UTF-16 units, never shown. Written
// into a buffer on the stack: most cells find their picture's key made already.
using KeyUnits = QVarLengthArray<char16_t, 128>;

// Low half first: 0x00010002 becomes the units 0x0002 and 0x0001. Each number takes a fixed two
// units, so a run of them needs no separators.
void putNumber(KeyUnits &out, quint32 n)
{
    out.append(char16_t(n & 0xFFFF));
    out.append(char16_t(n >> 16));
}

// Four units holding the exact bits, with no rounding: two places that differ by a fraction of a
// pixel give different keys.
void putNumber(KeyUnits &out, double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    putNumber(out, quint32(bits));
    putNumber(out, quint32(bits >> 32));
}

} // namespace

// The tables of one snapshot under construction, each value stored once.
// Measuring and laying out text is the expensive part of a build: a text is
// measured and prepared once per font, however many cells show it.
struct RosterSnapshotBuild {
    RosterSnapshot &s;
    const RosterCellStyle style;
    QHash<GridCellPainter, quint32> painterIndex;
    QHash<MarkSpecId, quint32> markIndex;
    // Grows in step with s.m_fonts, so one index serves both.
    std::vector<QFontMetricsF> metrics;  // per font
    std::vector<quint32> markIds;         // by m_markSpecs index: the part number of that mark's picture
    // Several pictures may fall on one hash, hence a multi hash; addPicture compares the full
    // inputs before it reuses one.
    QMultiHash<size_t, quint32> pictureIndex;  // by the hash of inputs and size

    // Returns the index of an equal painter or adds a new one. Four tables grow together here:
    // painters, selected painters and the pictures of both. paintCell relies on one index meaning
    // the same look in all four.
    quint32 painter(const GridCellPainter &p)
    {
        if (const auto it = painterIndex.constFind(p); it != painterIndex.constEnd())
            return *it;
        const quint32 index = quint32(s.m_painters.size());
        s.m_painters.push_back(p);
        s.m_selectedPainters.push_back(style.selected(p));
        s.m_backgrounds.push_back(backgroundPicture(s.m_painters.back()));
        s.m_selectedBackgrounds.push_back(backgroundPicture(s.m_selectedPainters.back()));
        painterIndex.insert(p, index);
        return index;
    }

    // Writes the look out as text and trades that text for a part number. Opacity is worked out
    // beside it, since it decides whether the whole cell may become one picture.
    static RosterSnapshot::BackgroundPicture backgroundPicture(const GridCellPainter &p)
    {
        const auto color = [](const std::optional<QColor> &c) {
            return c ? QString::number(c->rgba(), 16) : QStringLiteral("-");
        };
        // An absent edge counts as solid because it leaves the fill in its place; an edge with
        // alpha 128 makes the background translucent.
        const auto solid = [](const std::optional<QColor> &c) { return !c || c->alpha() == 255; };
        // Whatever changes the painter's drawing has to be listed here, in a fixed order. Two
        // looks that differ only in something left out would get one number and so one picture.
        const QStringList parts{QString::number(p.fill.rgba(), 16), color(p.rightEdge),
                                QString::number(p.rightEdgeWidth), color(p.leftEdge), QString::number(p.leftEdgeWidth),
                                color(p.bottomEdge), color(p.topEdge), color(p.stripes),
                                QString::number(int(p.dashedStripes)), color(p.outline),
                                QString::number(int(p.dashedOutline)), color(p.ring), color(p.band),
                                QString::number(p.bandHeight), color(p.innerBorder), QString::number(p.ringInset)};
        // The fill and the edges beside it cover the cell; what lies over them keeps it covered.
        const bool opaque = p.fill.alpha() == 255 && solid(p.rightEdge) && solid(p.leftEdge) && solid(p.bottomEdge)
                            && solid(p.topEdge);
        // The look's number stands for its inputs in the cache: short to hash.
        const quint32 id = partIds().of(ChipCacheKey{kBackgroundKind, parts.join(u' '), {}});
        KeyUnits key;
        putNumber(key, id);
        return {QString(reinterpret_cast<const QChar *>(key.constData()), key.size()), opaque, id};
    }

    quint32 markSpec(const CellMark &mark)
    {
        MarkSpecId id{mark.cacheKey(), mark.key};
        if (const auto it = markIndex.constFind(id); it != markIndex.constEnd())
            return *it;
        const quint32 index = quint32(s.m_markSpecs.size());
        CellMark spec = mark;
        // Only the size is kept, as the spec is shared. Each cell's place for the mark goes into
        // the PlacedMark that visual() makes.
        spec.rect = QRectF(QPointF(0, 0), mark.rect.size());
        s.m_markSpecs.push_back(spec);
        s.m_markKeys.push_back(id.picture);
        // Numbered by picture alone, without the test key, so cells whose marks differ only in
        // that key can still share a picture. Pushed in step with m_markSpecs, as addPicture looks
        // the number up by spec index.
        markIds.push_back(partIds().of(id.picture));
        markIndex.insert(std::move(id), index);
        return index;
    }

    // A handful of fonts: comparing them is cheaper than their key().
    quint16 font(const QFont &f)
    {
        for (size_t i = 0; i < s.m_fonts.size(); ++i) {
            if (s.m_fonts[i] == f)
                return quint16(i);
        }
        s.m_fonts.push_back(f);
        metrics.emplace_back(f);
        return quint16(s.m_fonts.size() - 1);
    }

    // Turns a text and its rectangle into a fixed position. The order matters: font, then width,
    // then shrinking or eliding, and alignment last, because it needs the final width. The given
    // rectangle is kept for elementsIn, while painting uses only the position.
    PlacedText placed(const CellText &t)
    {
        PlacedText out;
        out.key = t.key;
        out.rect = t.rect;
        out.font = font(t.font);
        out.color = t.color;
        out.alternateColor = t.alternateColor;
        out.opacity = float(t.opacity);
        // These references are taken after font(), which may add a font and so move the elements
        // of both vectors.
        const QFontMetricsF &fm = metrics[out.font];
        const QFont &font = s.m_fonts[out.font];
        // The prepared text knows its width: one shaping per text.
        const auto use = [&out](const PreparedText &prepared) {
            out.text = prepared.text;
            out.textId = prepared.id;
        };
        use(preparedTexts().of(font, t.text));
        qreal width = out.text.size().width();
        const qreal room = qMax<qreal>(0, t.rect.width());
        if (t.fit) {
            // A fitting text is shrunk, not cut: 120 wide in a room of 90 gives a scale of 0.75,
            // and the height below shrinks by the same factor.
            if (width > room && width > 0)
                out.scale = room / width;
        } else if (width > room) {
            // The shortened text is prepared under its own number. Its width is read again, since
            // centring or right alignment by the old width would misplace it.
            use(preparedTexts().of(font, fm.elidedText(t.text, Qt::ElideRight, room)));
            width = out.text.size().width();
        }
        const qreal w = width * out.scale;
        const qreal h = fm.height() * out.scale;
        // Left unless told otherwise. Centred, a text 60 wide in a rectangle that starts at 10 and
        // is 100 wide lands at 10 + 40 / 2 = 30.
        qreal x = t.rect.left();
        if (t.alignment & Qt::AlignRight)
            x = t.rect.right() - w;
        else if (t.alignment & Qt::AlignHCenter)
            x = t.rect.left() + (t.rect.width() - w) / 2;
        qreal y = t.rect.top() + (t.rect.height() - h) / 2;
        if (t.alignment & Qt::AlignTop)
            y = t.rect.top();
        else if (t.alignment & Qt::AlignBottom)
            y = t.rect.bottom() - h;
        out.position = QPointF(x, y);
        return out;
    }

    // The whole cell as one picture, when its background covers it and
    // everything it shows lies inside it: keyed by the parts' numbers and
    // places, so that a cell showing anything else is another picture.
    void addPicture(CellVisual &v, const QSizeF &size)
    {
        // A cell that fails one of the tests below gets no picture, and paintCell then draws it in
        // layers.
        const RosterSnapshot::BackgroundPicture &background = s.m_backgrounds[v.background];
        if (!background.opaque)
            return;
        const QRectF cell(QPointF(0, 0), size);
        // Two units for the background, 14 for a mark and 16 for a text: a cell with two of each
        // needs 2 + 28 + 32 = 62, which fits the stack buffer of 128.
        KeyUnits inputs;
        putNumber(inputs, background.id);
        for (quint32 i = v.firstMark; i < v.firstMark + v.markCount; ++i) {
            const PlacedMark &placed = s.m_marks[i];
            // The picture shows the plain state only, so marks for the alternate look neither
            // enter the key nor rule the picture out.
            if (placed.alternateOnly)
                continue;
            // A picture has the cell's size, so a mark reaching over the border would be cut off;
            // one such mark rules out the picture for the whole cell.
            if (!cell.contains(placed.rect))
                return;
            putNumber(inputs, markIds[placed.spec]);
            putNumber(inputs, placed.rect.x());
            putNumber(inputs, placed.rect.y());
            putNumber(inputs, double(placed.opacity));
        }
        for (quint32 i = v.firstText; i < v.firstText + v.textCount; ++i) {
            const PlacedText &text = s.m_texts[i];
            // Tested by the drawn size at its scale, not by the rectangle asked for, as a text may
            // be taller than its rectangle.
            if (!cell.contains(QRectF(text.position, text.text.size() * text.scale)))
                return;
            // This number stands for font and wording together, so only colour, place and scale
            // have to follow.
            putNumber(inputs, text.textId);
            putNumber(inputs, quint32(text.color.rgba()));
            putNumber(inputs, text.position.x());
            putNumber(inputs, text.position.y());
            putNumber(inputs, text.scale);
        }
        const QStringView units(inputs.constData(), inputs.size());
        const size_t hash = qHashMulti(0, units, size.width(), size.height());
        // Entries with equal hashes stand side by side, so the walk ends at the first other hash.
        // Size and units are compared in full: a chance collision must not give a cell another
        // one's picture.
        for (auto it = pictureIndex.constFind(hash); it != pictureIndex.cend() && it.key() == hash; ++it) {
            const ChipCacheKey &known = s.m_pictures[*it];
            if (known.box == size && QStringView(known.inputs) == units) {
                v.picture = *it;
                return;
            }
        }
        // The index is the table's size before the push. toString copies the units because the
        // view looks into the stack buffer, which is gone after the return.
        v.picture = quint32(s.m_pictures.size());
        pictureIndex.insert(hash, v.picture);
        s.m_pictures.push_back(ChipCacheKey{kCellPictureKind, units.toString(), size});
    }

    // Stores one look in the snapshot's tables. The cell's marks and texts go in as unbroken runs:
    // with 12 marks stored already, a cell with 3 gets first 12 and count 3, so entries 12 to 14.
    // Nothing else may push marks or texts in between.
    CellVisual visual(const CellLook &look, RosterCellKind kind, const QSizeF &size)
    {
        CellVisual v;
        v.kind = kind;
        v.tappable = look.tappable;
        v.layers = look.layers;
        v.background = painter(look.background);
        if (look.alternate)
            v.alternate = painter(*look.alternate);
        v.firstMark = quint32(s.m_marks.size());
        for (const CellMark &m : look.marks)
            s.m_marks.push_back(PlacedMark{markSpec(m), m.rect, float(m.opacity), m.alternateOnly});
        v.markCount = quint16(look.marks.size());
        v.firstText = quint32(s.m_texts.size());
        for (const CellText &t : look.texts)
            s.m_texts.push_back(placed(t));
        v.textCount = quint16(look.texts.size());
        addPicture(v, size);
        return v;
    }
};

namespace roster_snapshot_build {

// The snapshot's inputs as the cell style reads them.
RosterCellContext cellContext(const RosterSnapshotInputs &in)
{
    RosterCellContext context;
    context.currentUserId = in.currentUserId;
    context.today = in.today;
    // Points into the inputs instead of copying, so the context may not outlive them.
    context.highlights = &in.highlights;
    context.poolsShown = in.poolsShown;
    context.overflowing = in.overflowing;
    context.cellTaps = in.cellTaps;
    context.rowTaps = in.rowTaps;
    context.dayTaps = in.dayTaps;
    context.poolTaps = in.poolTaps;
    context.gapActions = in.gapActions;
    return context;
}

// Where a cell stands and what it shows.
struct CellPlace {
    RosterCellKind kind;
    // Null in the header and footer rows.
    const RosterRow *layoutRow;
    // Null in the name and difference columns.
    const RosterDay *day;
    // Taken from the day itself rather than from the snapshot's main plan; null when the day has
    // none.
    const MonthPlanDto *dayPlan;
    QSizeF size;
    bool bottomEdge;
    bool firstPoolRow;
    int poolPeople;
};

// The look of one cell, by its kind.
CellLook lookOf(const RosterCellStyle &style, const MonthPlanDto &plan, const RosterSnapshotInputs &in,
                const RosterCellContext &context, const CellPlace &place)
{
    CellLook look;
    // The kind settles which pointers may be followed: an employee's cells need a layout row with
    // an employee, and day cells need a day. build() derives the kind from the same row and column
    // as the pointers, which keeps them in agreement.
    switch (place.kind) {
    case RosterCellKind::Corner: look = style.corner(place.size); break;
    case RosterCellKind::DifferenceHeader: look = style.differenceHeader(place.size); break;
    case RosterCellKind::DayHeader:
        look = style.dayHeader(DayHeaderInput{place.day->day, place.day->day.date == in.today, place.day->edge,
                                                place.day->missingPlan, in.dayTaps},
                                 place.size);
        break;
    case RosterCellKind::GroupHeading: look = style.groupHeading(place.bottomEdge, place.size); break;
    case RosterCellKind::EmployeeName:
        look = style.employeeName(EmployeeNameInput::of(plan, *place.layoutRow->employee, context, place.bottomEdge),
                                    place.size);
        break;
    case RosterCellKind::Difference: {
        const qint64 userId = place.layoutRow->employee->userId;
        look = style.difference(DifferenceInput{userId, plan.validation().summaryFor(userId),
                                                  differenceToneOf(plan, userId),
                                                  userId == in.currentUserId, place.bottomEdge, in.rowTaps},
                                  place.size);
        break;
    }
    case RosterCellKind::Member:
        look = style.member(MemberCellInput::of(place.dayPlan, place.layoutRow->employee->userId, *place.day, context,
                                                  place.bottomEdge),
                              place.size);
        break;
    case RosterCellKind::PoolName:
    case RosterCellKind::PoolCount:
    case RosterCellKind::PoolDuty:
    case RosterCellKind::PoolAddName:
    case RosterCellKind::PoolAdd: {
        PoolCellInput pool;
        // Null in the row for adding, which has no person.
        pool.person = place.layoutRow->pool ? &*place.layoutRow->pool : nullptr;
        pool.firstPoolRow = place.firstPoolRow;
        pool.bottomEdge = place.bottomEdge;
        // The name and count columns have no day. Date, edge and duty then keep their defaults,
        // and poolAdd takes the missing date as its cue for the frame line.
        if (place.day) {
            pool.date = place.day->day.date;
            pool.edge = place.day->edge;
            pool.tappable = in.poolTaps && !place.day->isNeighbour();
            if (pool.person && !place.day->isNeighbour())
                pool.duty = plan.poolDutyFor(pool.person->poolPersonId, place.day->day.date);
        }
        switch (place.kind) {
        case RosterCellKind::PoolName: look = style.poolName(pool, place.size); break;
        case RosterCellKind::PoolCount: look = style.poolCount(pool, place.size); break;
        case RosterCellKind::PoolDuty: look = style.poolDuty(pool, place.size); break;
        case RosterCellKind::PoolAddName: look = style.poolAddName(pool, place.size); break;
        default: look = style.poolAdd(pool, place.size); break;
        }
        break;
    }
    case RosterCellKind::StaffingLabel:
        look = style.staffingLabel(int(plan.employees().size()), place.poolPeople, in.overflowing, place.size);
        break;
    case RosterCellKind::StaffingSpacer: look = style.staffingSpacer(in.overflowing, place.size); break;
    case RosterCellKind::NeighbourStaffing:
        look = style.neighbourStaffing(*place.day->edge, in.overflowing, place.size);
        break;
    case RosterCellKind::Staffing: {
        StaffingCellInput staffing;
        staffing.day = place.day->day;
        staffing.tappable = in.dayTaps;
        // Without a plan the cell still gets its day and its taps, while summary, findings and
        // offers stay at their defaults.
        if (place.dayPlan) {
            staffing.summary = place.dayPlan->validation().daySummaryFor(place.day->day.date);
            staffing.findings = place.dayPlan->validation().dayFindings(place.day->day.date);
            staffing.offers = place.dayPlan->openOffersOn(place.day->day.date);
            staffing.poolDuties = in.poolsShown && !place.dayPlan->poolDutiesOn(place.day->day.date).isEmpty();
        }
        staffing.gapAction = in.gapActions;
        look = style.staffing(staffing, in.overflowing, place.size);
        break;
    }
    }
    return look;
}

} // namespace roster_snapshot_build

RosterSnapshotPtr RosterSnapshotBuilder::build(RosterSnapshotInputs inputs)
{
    auto snapshot = std::make_shared<RosterSnapshot>();
    RosterSnapshot &s = *snapshot;
    // Moved in before anything is read. From here on the inputs are the snapshot's own, so
    // pointers to days, plans and highlights stay good as long as the snapshot does.
    s.m_inputs = std::move(inputs);
    const RosterSnapshotInputs &in = s.m_inputs;
    const RosterMetrics &m = in.metrics;
    // Without a plan the snapshot holds its inputs but no rows, cells or labels.
    if (!in.plan)
        return snapshot;
    const MonthPlanDto &plan = *in.plan;
    s.m_rows = rosterLayout(plan, in.poolsShown);

    // Axes.
    s.m_firstDayColumn = m.diffWidth > 0 ? 2 : 1;
    // Grid columns run name, difference if it has a width, then days. Day index 3 is thus column 5
    // with a difference column and column 4 without.
    QList<int> columns{m.nameWidth};
    if (m.diffWidth > 0)
        columns.push_back(m.diffWidth);
    for (qsizetype i = 0; i < in.days.size(); ++i)
        columns.push_back(m.dayWidth);
    s.m_columns = GridAxis(columns);
    // The header is grid row 0, so layout row r is grid row r + 1 from here on. Five layout rows
    // and a footer make seven grid rows, with the footer at 6.
    QList<int> rows{m.headerHeight + 1};
    for (const RosterRow &row : s.m_rows)
        rows.push_back(m.extentOf(row));
    if (m.footerHeight > 0)
        rows.push_back(m.footerHeight + (in.overflowing ? 1 : 0));
    s.m_rowAxis = GridAxis(rows);

    for (int r = 0; r < s.m_rows.size(); ++r) {
        if (s.m_rows[r].employee)
            s.m_rowOfUser.insert(s.m_rows[r].employee->userId, r + 1);
        else if (s.m_rows[r].pool)
            s.m_rowOfPool.insert(s.m_rows[r].pool->poolPersonId, r + 1);
    }
    for (int d = 0; d < in.days.size(); ++d)
        s.m_columnOfDate.insert(in.days[d].day.date, s.m_firstDayColumn + d);

    const RosterCellContext context = roster_snapshot_build::cellContext(in);

    // The empty braces follow the order of the fields. These search tables last only for this
    // build; the values their indexes refer to stay in the snapshot.
    RosterSnapshotBuild b{s, RosterCellStyle(m), {}, {}, {}, {}, {}};
    const int rowCount = s.rowCount();
    const int columnCount = s.columnCount();
    s.m_cells.reserve(size_t(rowCount) * size_t(columnCount));
    const int lastLayoutRow = int(s.m_rows.size());
    int firstPoolRow = -1;
    for (int r = 0; r < s.m_rows.size(); ++r) {
        // A row that is neither person nor heading is the one for adding, so the bar has a place
        // even when no pool person is listed. Without such a row -1 stays, which matches no grid
        // row.
        if (s.m_rows[r].pool || (!s.m_rows[r].employee && !s.m_rows[r].heading)) {
            firstPoolRow = r + 1;
            break;
        }
    }
    const int poolPeople = in.poolsShown ? int(plan.poolPeople().size()) : 0;

    // Row by row, then column by column: cells are only appended, so this order is their order in
    // m_cells.
    for (int row = 0; row < rowCount; ++row) {
        const RosterRowKind rowKind = s.rowKind(row);
        const bool bottomEdge = !(row == lastLayoutRow && m.footerHeight > 0);
        const RosterRow *layoutRow = s.layoutRowOf(row);
        const int height = s.m_rowAxis.extent(row);
        for (int column = 0; column < columnCount; ++column) {
            const RosterColumnKind columnKind = s.columnKind(column);
            const RosterDay *day = s.dayOf(column);
            const QSizeF size(s.m_columns.extent(column), height);
            const RosterCellKind kind = RosterCellStyle::cellKindOf(rowKind, columnKind, day && day->isNeighbour());
            const MonthPlanDto *dayPlan = day ? day->plan.get() : nullptr;
            const roster_snapshot_build::CellPlace place{.kind = kind,
                                                         .layoutRow = layoutRow,
                                                         .day = day,
                                                         .dayPlan = dayPlan,
                                                         .size = size,
                                                         .bottomEdge = bottomEdge,
                                                         .firstPoolRow = row == firstPoolRow,
                                                         .poolPeople = poolPeople};
            const CellLook look = roster_snapshot_build::lookOf(b.style, plan, in, context, place);
            s.m_cells.push_back(b.visual(look, kind, size));
        }
    }

    // Heading labels across the rows, at the rows' offsets.
    const qreal width = s.m_columns.total();
    for (int r = 0; r < s.m_rows.size(); ++r) {
        if (!s.m_rows[r].heading)
            continue;
        const int row = r + 1;
        CellText label = b.style.groupHeadingLabel(*s.m_rows[r].heading, s.m_rowAxis.extent(row), width);
        // A heading's label spans all columns and belongs to no single cell. It is shifted to grid
        // coordinates before placed() fixes its position, whereas cell texts start from their
        // cell's corner.
        label.rect.translate(0, s.m_rowAxis.offset(row));
        s.m_headingLabels.push_back(b.placed(label));
    }
    return snapshot;
}

// -- Reading ---------------------------------------------------------------------

namespace {

// "Di 03.03."
QString shortDayLabel(const QDate &date)
{
    return weekdayShortName(date.dayOfWeek()) + u' ' + formatDayMonth(date);
}

const PoolDutyDto *poolDutyOf(const MonthPlanDto &plan, const RosterRow &row, const RosterDay &day)
{
    return day.isNeighbour() ? nullptr : plan.poolDutyFor(row.pool->poolPersonId, day.day.date);
}

// "Pool-Dienst eintragen: Maria Huber, Di 03.03."
QString poolDutyAction(const PoolPersonRow &person, const RosterDay &day, bool hasDuty)
{
    return (hasDuty ? u"Pool-Dienst ändern: "_s : u"Pool-Dienst eintragen: "_s) + person.displayName + u", "_s +
           shortDayLabel(day.day.date);
}

} // namespace

RosterRowKind RosterSnapshot::rowKind(int row) const
{
    if (row == 0)
        return RosterRowKind::Header;
    // Tested before m_rows is read, since the footer has no layout row and the index would run
    // past the end.
    if (hasFooter() && row == rowCount() - 1)
        return RosterRowKind::Footer;
    const RosterRow &r = m_rows[row - 1];
    if (r.heading)
        return RosterRowKind::Heading;
    if (r.employee)
        return RosterRowKind::Member;
    if (r.pool)
        return RosterRowKind::Pool;
    return RosterRowKind::AddPool;
}

RosterColumnKind RosterSnapshot::columnKind(int column) const
{
    if (column == 0)
        return RosterColumnKind::Name;
    if (column < m_firstDayColumn)
        return RosterColumnKind::Difference;
    return RosterColumnKind::Day;
}

// Null for columns before the first day and past the last. With days starting at column 2, column
// 5 is day index 3. The pointer leads into the snapshot's own inputs.
const RosterDay *RosterSnapshot::dayOf(int column) const
{
    const int index = column - m_firstDayColumn;
    return index >= 0 && index < m_inputs.days.size() ? &m_inputs.days[index] : nullptr;
}

const RosterRow *RosterSnapshot::layoutRowOf(int row) const
{
    return row >= 1 && row <= m_rows.size() ? &m_rows[row - 1] : nullptr;
}

QRect RosterSnapshot::cellRect(int row, int column) const
{
    return QRect(m_columns.offset(column), m_rowAxis.offset(row), m_columns.extent(column), m_rowAxis.extent(row));
}

// An empty result means the cell has no key. findKey takes these spellings apart and checks its
// answer against them, so the two have to change together.
QString RosterSnapshot::cellKey(int row, int column) const
{
    const RosterDay *day = dayOf(column);
    const QString date = day ? dateToJson(day->day.date) : QString();
    const RosterRow *layoutRow = layoutRowOf(row);
    switch (visual(row, column).kind) {
    case RosterCellKind::DayHeader: return u"day-header-"_s + date;
    case RosterCellKind::EmployeeName: return u"row-"_s + QString::number(layoutRow->employee->userId);
    case RosterCellKind::Difference: return u"row-difference-"_s + QString::number(layoutRow->employee->userId);
    case RosterCellKind::Member:
        return u"cell-"_s + QString::number(layoutRow->employee->userId) + u'-' + date;
    case RosterCellKind::PoolName: return u"pool-row-"_s + QString::number(layoutRow->pool->poolPersonId);
    case RosterCellKind::PoolDuty:
        return u"pool-"_s + QString::number(layoutRow->pool->poolPersonId) + u'-' + date;
    case RosterCellKind::PoolAddName: return u"pool-add-row"_s;
    case RosterCellKind::PoolAdd: return day ? u"pool-add-"_s + date : QString();
    // Only the day of the month goes in here. Neighbour cells use the whole date under another
    // prefix, so the 1st of the next month isn't mistaken for the 1st of this one.
    case RosterCellKind::Staffing: return u"staffing-"_s + QString::number(day->day.date.day());
    case RosterCellKind::NeighbourStaffing: return u"staffing-neighbour-"_s + date;
    case RosterCellKind::Corner:
    case RosterCellKind::DifferenceHeader:
    case RosterCellKind::GroupHeading:
    case RosterCellKind::PoolCount:
    case RosterCellKind::StaffingLabel:
    case RosterCellKind::StaffingSpacer: return {};
    }
    return {};
}

// Takes the key apart by its prefix, works out the cell from the lookup tables and then has
// cellKey confirm it. Longer prefixes are tested before the shorter ones they begin with:
// row-difference- before row-, and the pool-add and pool-row forms before pool-.
std::optional<QPoint> RosterSnapshot::findKey(const QString &key) const
{
    // Keys end in an id or a date; the date is the last ten characters.
    const auto dateColumn = [this](const QString &text) -> std::optional<int> {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        const auto it = m_columnOfDate.constFind(date);
        return it == m_columnOfDate.constEnd() ? std::nullopt : std::optional<int>(*it);
    };
    const auto idAndDate = [&](const QString &rest, const QHash<qint64, int> &rows) -> std::optional<QPoint> {
        // Twelve is one digit, the dash and ten characters of date. In 17-yyyy-mm-dd, 13 long, the
        // dash is found at 13 - 11 = 2, and the two characters before it are the id.
        if (rest.size() < 12 || rest.at(rest.size() - 11) != u'-')
            return std::nullopt;
        bool ok = false;
        const qint64 id = rest.left(rest.size() - 11).toLongLong(&ok);
        const auto column = dateColumn(rest.right(10));
        const auto row = rows.constFind(id);
        if (!ok || !column || row == rows.constEnd())
            return std::nullopt;
        return QPoint(*column, *row);
    };
    const auto idRow = [&](const QString &rest, const QHash<qint64, int> &rows) -> std::optional<int> {
        bool ok = false;
        const qint64 id = rest.toLongLong(&ok);
        const auto row = rows.constFind(id);
        return ok && row != rows.constEnd() ? std::optional<int>(*row) : std::nullopt;
    };
    std::optional<QPoint> found;
    if (key.startsWith(u"cell-"_s)) {
        found = idAndDate(key.mid(5), m_rowOfUser);
    } else if (key.startsWith(u"day-header-"_s)) {
        if (const auto column = dateColumn(key.mid(11)))
            found = QPoint(*column, 0);
    } else if (key.startsWith(u"row-difference-"_s)) {
        if (const auto row = idRow(key.mid(15), m_rowOfUser); row && m_firstDayColumn == 2)
            found = QPoint(1, *row);
    } else if (key.startsWith(u"row-"_s)) {
        if (const auto row = idRow(key.mid(4), m_rowOfUser))
            found = QPoint(0, *row);
    } else if (key == u"pool-add-row"_s) {
        // The row for adding is looked for as the last layout row, whose grid row equals the
        // number of layout rows.
        if (m_inputs.poolsShown)
            found = QPoint(0, int(m_rows.size()));
    } else if (key.startsWith(u"pool-add-"_s)) {
        if (const auto column = dateColumn(key.mid(9)); column && m_inputs.poolsShown)
            found = QPoint(*column, int(m_rows.size()));
    } else if (key.startsWith(u"pool-row-"_s)) {
        if (const auto row = idRow(key.mid(9), m_rowOfPool))
            found = QPoint(0, *row);
    } else if (key.startsWith(u"pool-"_s)) {
        found = idAndDate(key.mid(5), m_rowOfPool);
    } else if (key.startsWith(u"staffing-neighbour-"_s)) {
        if (const auto column = dateColumn(key.mid(19)); column && hasFooter())
            found = QPoint(*column, footerRow());
    } else if (key.startsWith(u"staffing-"_s) && hasFooter()) {
        bool ok = false;
        const int dayOfMonth = key.mid(9).toInt(&ok);
        for (int column = m_firstDayColumn; ok && column < columnCount(); ++column) {
            const RosterDay *day = dayOf(column);
            // Neighbour days are passed over because their day numbers can also occur in the shown
            // month.
            if (!day->isNeighbour() && day->day.date.day() == dayOfMonth)
                found = QPoint(column, footerRow());
        }
    }
    // The round trip refuses keys that parse but aren't spelled as cellKey would: row-007 finds
    // the row of user 7, whose key is row-7, and so yields nothing.
    if (found && cellKey(found->y(), found->x()) != key)
        return std::nullopt;
    return found;
}

// Lists the marks and texts that carry a key, with their rectangles moved from the cell's corner
// to grid coordinates. Marks shown only in the alternate look are included.
QList<CellElement> RosterSnapshot::elementsIn(int row, int column) const
{
    QList<CellElement> out;
    const CellVisual &v = visual(row, column);
    const QPointF origin = cellRect(row, column).topLeft();
    for (quint32 i = v.firstMark; i < v.firstMark + v.markCount; ++i) {
        const PlacedMark &placed = m_marks[i];
        const CellMark &spec = m_markSpecs[placed.spec];
        if (!spec.key.isEmpty())
            out.push_back(CellElement{spec.key, placed.rect.translated(origin)});
    }
    for (quint32 i = v.firstText; i < v.firstText + v.textCount; ++i) {
        if (!m_texts[i].key.isEmpty())
            out.push_back(CellElement{m_texts[i].key, m_texts[i].rect.translated(origin)});
    }
    return out;
}

void RosterSnapshot::paintText(QPainter &painter, const PlacedText &text, const QPointF &origin, bool alternate) const
{
    painter.setFont(m_fonts[text.font]);
    painter.setPen(alternate && text.alternateColor ? *text.alternateColor : text.color);
    const QPointF at = origin + text.position;
    if (text.scale < 1) {
        painter.save();
        // Moving to the position before scaling keeps the text's corner where placed() put it. The
        // prepared layout is reused at a smaller scale, and restore() undoes both steps.
        painter.translate(at);
        painter.scale(text.scale, text.scale);
        painter.drawStaticText(QPointF(0, 0), text.text);
        painter.restore();
    } else {
        painter.drawStaticText(at, text.text);
    }
}

// Paints one cell by the cheapest way open to it. With none of the three flags set and a picture
// of just this size, the whole cell is copied; otherwise background and content are drawn one
// after the other.
void RosterSnapshot::paintCell(QPainter &painter, int row, int column, const QRectF &rect, ChipPixmapCache &cache,
                               bool alternate, bool selected, bool layers) const
{
    const CellVisual &v = visual(row, column);
    // Most cells show the same for a long time: one opaque copy of the
    // whole cell. The rare selected, hovered or focused one is drawn in layers.
    if (v.picture != CellVisual::kNone && !alternate && !selected && !layers
        && m_pictures[v.picture].box == rect.size()) {
        // The layers land in the picture as they would on the painter.
        const QPainter::RenderHints hints = painter.renderHints();
        const auto paintWhole = [this, &v, &cache, hints](QPainter &p, const QRectF &box) {
            // setRenderHints only switches on what it is given, so the hints already on are
            // cleared first; the picture is then painted with exactly those of the target painter.
            p.setRenderHints(p.renderHints(), false);
            p.setRenderHints(hints);
            m_painters[v.background].paint(p, box);
            paintContent(p, v, box.topLeft(), cache, false);
        };
        // Passed on by one reference, which the function object holds without allocating.
        cache.drawOpaque(painter, rect.topLeft(), m_pictures[v.picture],
                         [&paintWhole](QPainter &p, const QRectF &box) { paintWhole(p, box); });
        return;
    }
    // A cell without an alternate look keeps its plain background, but paintContent is still told
    // of the state and can show alternate colours and marks.
    const quint32 background = alternate && v.alternate != CellVisual::kNone ? v.alternate : v.background;
    // The background is the costly part of a cell (fills, edges, stripes):
    // one picture per look and size, copied.
    const GridCellPainter &look = (selected ? m_selectedPainters : m_painters)[background];
    const BackgroundPicture &picture = (selected ? m_selectedBackgrounds : m_backgrounds)[background];
    const auto paintLook = [&look](QPainter &p, const QRectF &box) { look.paint(p, box); };
    const ChipCacheKey key{picture.opaque ? kOpaqueBackgroundKind : kBackgroundKind, picture.inputs, rect.size()};
    if (picture.opaque)
        cache.drawOpaque(painter, rect.topLeft(), key, paintLook);
    else
        cache.draw(painter, rect.topLeft(), key, paintLook);
    paintContent(painter, v, rect.topLeft(), cache, alternate);
}

void RosterSnapshot::paintContent(QPainter &painter, const CellVisual &v, const QPointF &origin,
                                  ChipPixmapCache &cache, bool alternate) const
{
    for (quint32 i = v.firstMark; i < v.firstMark + v.markCount; ++i) {
        const PlacedMark &placed = m_marks[i];
        if (placed.alternateOnly && !alternate)
            continue;
        const CellMark &spec = m_markSpecs[placed.spec];
        const QRectF box = placed.rect.translated(origin);
        // Opacity is set outright, not multiplied, and put back to 1 afterwards; the painter is
        // therefore expected to come in at 1.
        if (placed.opacity < 1)
            painter.setOpacity(placed.opacity);
        if (spec.cached())
            cache.draw(painter, box.topLeft(), m_markKeys[placed.spec],
                       [&spec](QPainter &p, const QRectF &r) { spec.paint(p, r); });
        else
            spec.paint(painter, box);
        if (placed.opacity < 1)
            painter.setOpacity(1);
    }
    for (quint32 i = v.firstText; i < v.firstText + v.textCount; ++i)
        paintText(painter, m_texts[i], origin, alternate);
}

QString RosterSnapshot::describe(int row, int column) const
{
    const CellVisual &v = visual(row, column);
    const RosterDay *day = dayOf(column);
    const RosterRow *layoutRow = layoutRowOf(row);
    const MonthPlanDto &plan = *m_inputs.plan;
    switch (v.kind) {
    case RosterCellKind::Member: {
        const PlanEmployeeDto &employee = *layoutRow->employee;
        const MonthPlanDto *p = day->plan.get();
        const AssignmentDto *assignment = p ? p->assignmentFor(employee.userId, day->day.date) : nullptr;
        const ShiftTypeDto *type = p && assignment ? p->shiftTypeById(assignment->shiftTypeId) : nullptr;
        const QList<Finding> findings = p ? p->validation().findingsForCell(employee.userId, day->day.date)
                                          : QList<Finding>();
        const bool sick = p && p->isSick(employee.userId, day->day.date);
        const TimeOffMarkerDto *timeOff = p ? p->timeOffFor(employee.userId, day->day.date) : nullptr;
        if (day->isNeighbour())
            return describeNeighbourCell(employee, *day, assignment, type, findings, sick, timeOff);
        return describeCell(employee, day->day, assignment, type, findings, sick, timeOff);
    }
    case RosterCellKind::DayHeader: {
        QString text = formatDateWithWeekday(day->day.date);
        if (day->day.holiday)
            text += u" – "_s + *day->day.holiday + u" (Feiertag)"_s;
        if (day->isNeighbour() && day->missingPlan)
            text += u" · "_s + (*day->edge == NeighbourEdge::Previous ? u"Vormonat"_s : u"Folgemonat"_s) + u' ' +
                    formatMonthYear(day->day.date.year(), day->day.date.month()) + u" – kein Plan"_s;
        return text;
    }
    case RosterCellKind::EmployeeName: {
        const PlanEmployeeDto &e = *layoutRow->employee;
        QStringList lines{e.displayName, employeeQualificationLine(e, true, false)};
        const RowTag tag = rowTagOf(plan, e.userId);
        if (tag == RowTag::Writing)
            lines << u"Schreibt gerade"_s;
        if (tag == RowTag::Unclear)
            lines << u"Ungeklärt: Daten fehlen"_s;
        lines.removeAll(QString());
        return lines.join(u'\n');
    }
    case RosterCellKind::Difference: {
        const EmployeeSummaryDto *summary = plan.validation().summaryFor(layoutRow->employee->userId);
        if (!summary)
            return u"Keine Soll/Ist-Werte"_s;
        // Credit for absences counts towards the Ist value: 4800 planned and 480 credited minutes
        // give 5280, which is 88 hours.
        return u"Soll "_s + formatMinutes(summary->targetMinutes, {.withUnit = true}) + u" · Ist "_s +
               formatMinutes(summary->plannedWorkMinutes + summary->absenceCreditMinutes, {.withUnit = true});
    }
    case RosterCellKind::Staffing: {
        const MonthPlanDto *p = day->plan.get();
        const DaySummaryDto *summary = p ? p->validation().daySummaryFor(day->day.date) : nullptr;
        QString body = u"Keine Besetzungsvorgabe"_s;
        if (summary && !summary->staffing.isEmpty()) {
            QStringList lines;
            for (const StaffingStatusDto &status : summary->staffing)
                lines << describeStaffing(status);
            body = lines.join(u'\n');
        }
        return formatDateWithWeekday(day->day.date) + u'\n' + body;
    }
    case RosterCellKind::PoolName: {
        const PoolPersonRow &person = *layoutRow->pool;
        return person.displayName + u" · "_s + enumLabel(person.qualification) + u" · Pool (extern)"_s;
    }
    case RosterCellKind::PoolDuty: {
        const PoolDutyDto *duty = poolDutyOf(plan, *layoutRow, *day);
        if (duty)
            return describePoolDuty(*duty);
        // Reached only when there is no duty, hence false; a cell that can't be tapped offers no
        // action.
        return v.tappable ? poolDutyAction(*layoutRow->pool, *day, false) : QString();
    }
    case RosterCellKind::PoolAdd:
        if (!v.tappable)
            return {};
        return u"Pool-Dienst eintragen am "_s + shortDayLabel(day->day.date);
    case RosterCellKind::Corner:
    case RosterCellKind::DifferenceHeader:
    case RosterCellKind::GroupHeading:
    case RosterCellKind::PoolCount:
    case RosterCellKind::PoolAddName:
    case RosterCellKind::StaffingLabel:
    case RosterCellKind::StaffingSpacer:
    case RosterCellKind::NeighbourStaffing: return {};
    }
    return {};
}

QString RosterSnapshot::accessibleName(int row, int column) const
{
    const CellVisual &v = visual(row, column);
    const RosterRow *layoutRow = layoutRowOf(row);
    switch (v.kind) {
    case RosterCellKind::EmployeeName: {
        const PlanEmployeeDto &e = *layoutRow->employee;
        return e.displayName + (e.userId == m_inputs.currentUserId ? u" (du)"_s : QString());
    }
    case RosterCellKind::PoolName: {
        const PoolPersonRow &person = *layoutRow->pool;
        return person.displayName + u", Pool-Kraft, "_s + enumLabel(person.qualification);
    }
    case RosterCellKind::PoolDuty:
        // A tappable cell is named by what tapping it does, entering or changing a duty, while
        // describe() tells of an existing duty itself.
        if (v.tappable) {
            const RosterDay &day = *dayOf(column);
            return poolDutyAction(*layoutRow->pool, day, poolDutyOf(*m_inputs.plan, *layoutRow, day) != nullptr);
        }
        return describe(row, column);
    default: return describe(row, column);
    }
}

// A missing day, plan or summary ends in no gap. Otherwise the first one in the order of
// staffingGaps is taken.
std::optional<StaffingStatusDto> RosterSnapshot::firstGap(int column) const
{
    const RosterDay *day = dayOf(column);
    const MonthPlanDto *p = day ? day->plan.get() : nullptr;
    const DaySummaryDto *summary = p ? p->validation().daySummaryFor(day->day.date) : nullptr;
    if (!summary)
        return std::nullopt;
    const QList<StaffingStatusDto> gaps = staffingGaps(summary->staffing);
    return gaps.isEmpty() ? std::nullopt : std::optional<StaffingStatusDto>(gaps.first());
}

bool RosterSnapshot::staffingHasPeople(int column) const
{
    const RosterDay *day = dayOf(column);
    return day && !day->isNeighbour() && day->plan && !m_inputs.metrics.dense;
}
