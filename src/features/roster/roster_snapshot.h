#pragma once

// Everything the roster grid paints, worked out once per plan: the rows and
// day columns, their pixel offsets, and one compact CellVisual per cell that
// points into shared tables of backgrounds, marks and prepared texts. Built
// by RosterSnapshotBuilder from the held plan whenever the plan, the
// neighbour plans, the metrics, the highlight rules, today, the user's
// rights or the callbacks change; painting and hit testing only read it.
// Tooltip and accessibility texts are made on demand (describe()).
//
//   RosterSnapshotInputs inputs{.plan = plan, .days = rosterDaysOf(key, plan, neighbours),
//                               .metrics = RosterMetrics::wide()};
//   const RosterSnapshotPtr snapshot = RosterSnapshotBuilder::build(inputs);
//   snapshot->paintCell(painter, row, column, snapshot->cellRect(row, column), cache);

#include "core/models/highlight_models.h"
#include "core/widgets/chip_cache.h"
#include "core/widgets/grid_axis.h"
#include "features/roster/grid_cell_painter.h"
#include "features/roster/roster_cell_style.h"
#include "features/roster/roster_layout.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// One cell, a few words: indexes into the snapshot's tables.
struct CellVisual {
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    quint32 background = 0;        // painters()
    quint32 alternate = kNone;     // painters(): the selected header, the hovered pool cell
    quint32 firstMark = 0;         // placedMarks()
    quint16 markCount = 0;
    quint16 textCount = 0;
    quint32 firstText = 0;         // placedTexts()
    quint16 layers = 0;            // MemberLayer bits
    quint32 picture = kNone;       // pictures(): the whole cell, when it is opaque
    RosterCellKind kind = RosterCellKind::Member;
    bool tappable = false;
};

struct PlacedMark {
    quint32 spec = 0;    // markSpecs()
    QRectF rect;         // in the cell
    float opacity = 1;
    bool alternateOnly = false;
};

struct PlacedText {
    QStaticText text;    // elided at build
    QString key;
    QRectF rect;         // the text's box in the cell
    QPointF position;    // top left of the text in the cell
    quint32 textId = 0;  // the same for the same text and font, across snapshots
    quint16 font = 0;    // fonts()
    QColor color;
    std::optional<QColor> alternateColor;
    qreal scale = 1;     // below 1 for labels shrunk to fit
    float opacity = 1;
};

// An inner mark or keyed text of a cell, in content coordinates.
struct CellElement {
    QString key;
    QRectF rect;
};

struct RosterSnapshotInputs {
    MonthPlanPtr plan{};
    QList<RosterDay> days{};
    RosterMetrics metrics = RosterMetrics::wide();
    qint64 currentUserId = -1;
    QDate today{};
    HighlightRules highlights = builtInHighlightRules();
    bool poolsShown = false;
    bool overflowing = false;  // the content is taller than the card
    // Which taps the view's callbacks take; an absent callback means none.
    bool cellTaps = true;
    bool rowTaps = true;
    bool dayTaps = true;
    bool poolTaps = false;
    bool gapActions = false;
    // Equal inputs build the same snapshot; plans compare by identity.
    friend bool operator==(const RosterSnapshotInputs &a, const RosterSnapshotInputs &b)
    {
        return a.plan == b.plan && a.days == b.days && a.metrics == b.metrics && a.currentUserId == b.currentUserId
            && a.today == b.today && a.highlights.rules == b.highlights.rules && a.poolsShown == b.poolsShown
            && a.overflowing == b.overflowing && a.cellTaps == b.cellTaps && a.rowTaps == b.rowTaps
            && a.dayTaps == b.dayTaps && a.poolTaps == b.poolTaps && a.gapActions == b.gapActions;
    }
};

class RosterSnapshot final {
public:
    [[nodiscard]] const MonthPlanPtr &plan() const { return m_inputs.plan; }
    [[nodiscard]] const RosterSnapshotInputs &inputs() const { return m_inputs; }
    [[nodiscard]] const RosterMetrics &metrics() const { return m_inputs.metrics; }
    [[nodiscard]] const QList<RosterDay> &days() const { return m_inputs.days; }
    [[nodiscard]] const QList<RosterRow> &rows() const { return m_rows; }
    [[nodiscard]] const GridAxis &columnAxis() const { return m_columns; }
    [[nodiscard]] const GridAxis &rowAxis() const { return m_rowAxis; }

    // Row 0 is the header, rows 1 … rows().size() the layout rows, then the
    // footer when there is one. Column 0 is the names, then the difference
    // column when it is shown, then one column per roster day.
    [[nodiscard]] int rowCount() const { return m_rowAxis.count(); }
    [[nodiscard]] int columnCount() const { return m_columns.count(); }
    [[nodiscard]] int firstDayColumn() const { return m_firstDayColumn; }
    [[nodiscard]] bool hasFooter() const { return m_inputs.metrics.footerHeight > 0; }
    [[nodiscard]] int footerRow() const { return hasFooter() ? rowCount() - 1 : -1; }
    [[nodiscard]] RosterRowKind rowKind(int row) const;
    [[nodiscard]] RosterColumnKind columnKind(int column) const;
    // The roster day of a day column; none for the name and difference columns.
    [[nodiscard]] const RosterDay *dayOf(int column) const;
    [[nodiscard]] const RosterRow *layoutRowOf(int row) const;

    [[nodiscard]] const CellVisual &visual(int row, int column) const
    {
        return m_cells[size_t(row) * size_t(columnCount()) + size_t(column)];
    }
    [[nodiscard]] const std::vector<CellVisual> &cells() const { return m_cells; }
    [[nodiscard]] const std::vector<GridCellPainter> &painters() const { return m_painters; }
    [[nodiscard]] const std::vector<CellMark> &markSpecs() const { return m_markSpecs; }
    [[nodiscard]] const std::vector<PlacedMark> &placedMarks() const { return m_marks; }
    [[nodiscard]] const std::vector<PlacedText> &placedTexts() const { return m_texts; }
    [[nodiscard]] const std::vector<QFont> &fonts() const { return m_fonts; }
    // The keys of the whole-cell pictures, each cell look once.
    [[nodiscard]] const std::vector<ChipCacheKey> &pictures() const { return m_pictures; }

    // In content coordinates (the whole table from its top left corner).
    [[nodiscard]] QRect cellRect(int row, int column) const;
    // "cell-7-2026-03-05", "day-header-2026-03-05", "row-7", "staffing-5" …; empty for cells without a key.
    [[nodiscard]] QString cellKey(int row, int column) const;
    // (column, row) of the cell with that key.
    [[nodiscard]] std::optional<QPoint> findKey(const QString &key) const;
    // The keyed marks and texts of a cell, as painting places them.
    [[nodiscard]] QList<CellElement> elementsIn(int row, int column) const;

    // The group heading labels, drawn over the rows: x from the grid's left
    // edge, y in content coordinates (the view moves them vertically only).
    [[nodiscard]] const std::vector<PlacedText> &headingLabels() const { return m_headingLabels; }

    // Paints one cell into rect; alternate is the selected header or hovered
    // pool cell, selected the selection ring of a member cell. A cell in
    // neither state is one copy of its whole picture where it has one
    // (pictures()); layers draws it layer by layer all the same, the
    // reference that picture must match.
    void paintCell(QPainter &painter, int row, int column, const QRectF &rect, ChipPixmapCache &cache,
                   bool alternate = false, bool selected = false, bool layers = false) const;
    void paintText(QPainter &painter, const PlacedText &text, const QPointF &origin, bool alternate = false) const;

    // The tooltip text of a cell, as plain text; empty for none.
    [[nodiscard]] QString describe(int row, int column) const;
    // What assistive technology reads for the cell: mostly describe(), the
    // name, pool name and tappable pool duty cells say what a tap does.
    [[nodiscard]] QString accessibleName(int row, int column) const;
    // The first understaffed requirement of a staffing cell's day, the one its gap button opens.
    [[nodiscard]] std::optional<StaffingStatusDto> firstGap(int column) const;
    // Whether the staffing cell of the column can show who works that day
    // (the day card): a loaded plan, and not in the dense preset.
    [[nodiscard]] bool staffingHasPeople(int column) const;

private:
    friend class RosterSnapshotBuilder;
    friend struct RosterSnapshotBuild;

    // The marks and texts of a cell whose top left is origin.
    void paintContent(QPainter &painter, const CellVisual &v, const QPointF &origin, ChipPixmapCache &cache,
                      bool alternate) const;

    RosterSnapshotInputs m_inputs;
    QList<RosterRow> m_rows;
    GridAxis m_columns;
    GridAxis m_rowAxis;
    int m_firstDayColumn = 1;
    std::vector<CellVisual> m_cells;
    std::vector<GridCellPainter> m_painters;
    std::vector<GridCellPainter> m_selectedPainters;  // the selection ring over painters(), same index
    // The pictures of both, by the same index: worked out once per painter.
    struct BackgroundPicture {
        QString inputs;       // the look's number: the same painter, the same number
        bool opaque = false;  // covers the whole cell: drawn as a plain copy
        quint32 id = 0;       // the look's part number in cell pictures
    };
    std::vector<BackgroundPicture> m_backgrounds;
    std::vector<BackgroundPicture> m_selectedBackgrounds;
    std::vector<CellMark> m_markSpecs;
    std::vector<ChipCacheKey> m_markKeys;  // of each spec, worked out once
    std::vector<PlacedMark> m_marks;
    std::vector<PlacedText> m_texts;
    std::vector<ChipCacheKey> m_pictures;
    std::vector<QFont> m_fonts;
    std::vector<PlacedText> m_headingLabels;
    QHash<qint64, int> m_rowOfUser;
    QHash<qint64, int> m_rowOfPool;
    QHash<QDate, int> m_columnOfDate;
};

using RosterSnapshotPtr = std::shared_ptr<const RosterSnapshot>;

class RosterSnapshotBuilder final {
public:
    [[nodiscard]] static RosterSnapshotPtr build(RosterSnapshotInputs inputs);
};
