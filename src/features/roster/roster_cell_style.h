#pragma once

// How every cell of the roster grid looks, worked out from plain inputs: the
// background (a GridCellPainter), the marks inside the cell (chips, badges,
// dots, buttons) with their rectangles and keys, and the texts with their
// fonts and colours. Pure: no widget, no painting, no plan lookups except in
// the *Input::of builders. The snapshot asks once per cell and keeps the
// result; painting only replays it.
//
//   const RosterCellStyle style(RosterMetrics::wide());
//   const CellLook look = style.member(MemberCellInput::of(plan.get(), userId, day, context));
//   look.background.paint(painter, cellRect);

#include "core/widgets/chip_cache.h"
#include "core/widgets/icons.h"
#include "core/widgets/shift_chips.h"
#include "features/roster/grid_cell_painter.h"
#include "features/roster/roster_layout.h"
#include "features/roster/roster_marks.h"
#include "features/roster/roster_texts.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>

class QPainter;
struct HighlightRuleDto;
struct HighlightRules;

// Which cell stands where (rows by kind, columns by kind).
enum class RosterRowKind { Header, Heading, Member, Pool, AddPool, Footer };
enum class RosterColumnKind { Name, Difference, Day };
enum class RosterCellKind {
    Corner,
    DifferenceHeader,
    DayHeader,
    GroupHeading,
    EmployeeName,
    Difference,
    Member,
    PoolName,
    PoolCount,
    PoolDuty,
    PoolAddName,
    PoolAdd,
    StaffingLabel,
    StaffingSpacer,
    Staffing,
    NeighbourStaffing,
};

// The kinds of marks a cell can hold; also the kind of their cache key.
enum class CellMarkKind : quint16 {
    ShiftChip = 1,
    CustomTimeChip,
    TimeOffBadge,
    NoteCorner,
    SickCorner,
    ViolationBadge,
    AfterReleaseDot,
    InfoDot,
    SwapMark,
    ColourDot,
    RowTag,
    PoolDutyChip,
    GhostPlus,
    GapButton,
    Icon,
    Bar,  // a plain filled rectangle, never cached
};

// The layers of a member cell, in the order they are drawn.
enum MemberLayer : quint16 {
    LayerContent = 1 << 0,
    LayerNoteCorner = 1 << 1,
    LayerTimeOffBadge = 1 << 2,
    LayerSickCorner = 1 << 3,
    LayerViolationBadge = 1 << 4,
    LayerAfterReleaseDot = 1 << 5,
    LayerInfoDot = 1 << 6,
    LayerSwapMark = 1 << 7,
};

using CellMarkData = std::variant<std::monostate, ShiftChipData, CustomTimeChipData, TimeOffCellBadge, SwapMark,
                                  RowTagLabel, PoolDutyChip, GapButton, QColor>;

struct CellMark {
    CellMarkKind kind = CellMarkKind::Bar;
    QString key;   // the mark's key for tests and tools ("sick-day-chip"); empty when it has none
    QRectF rect;   // in the cell, logical pixels
    qreal opacity = 1;
    CellMarkData data;  // the mark's value; QColor for dots, bars, icons and the sick corner
    Icon icon = Icon::Add;  // for CellMarkKind::Icon
    bool alternateOnly = false;  // shown only in the cell's alternate state (hover, focus)

    // Everything the picture depends on; equal keys, equal pixels.
    [[nodiscard]] ChipCacheKey cacheKey() const;
    [[nodiscard]] bool cached() const { return kind != CellMarkKind::Bar; }
    // The mark's own paint into box (a box of rect's size).
    void paint(QPainter &painter, const QRectF &box) const;
};

struct CellText {
    QString text;  // plain text: names, notes and headings come from users
    QString key;
    QRectF rect;   // in the cell
    QFont font;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool fit = false;  // scaled down to fit the width instead of elided
    qreal opacity = 1;
    std::optional<QColor> alternateColor;  // in the cell's alternate state
};

struct CellLook {
    GridCellPainter background;
    // The selected day header, the hovered pool cell; none when the cell has no such state.
    std::optional<GridCellPainter> alternate;
    QList<CellMark> marks;  // in drawing order
    QList<CellText> texts;
    bool tappable = false;
    quint16 layers = 0;  // MemberLayer bits of a member cell
};

// The ring and stripes a highlight rule puts on a member cell; the roster
// and the administration's previews take them from here, so both look alike.
struct HighlightMarks {
    std::optional<QColor> ring;
    bool dashedRing = false;
    std::optional<QColor> stripes;  // at 60 % opacity
    bool dashedStripes = false;

    [[nodiscard]] static HighlightMarks of(const HighlightRuleDto &rule);
};

// What the grid knows beyond one cell.
struct RosterCellContext {
    qint64 currentUserId = -1;
    QDate today;
    const HighlightRules *highlights = nullptr;  // none: the built-in rules
    bool poolsShown = false;
    bool overflowing = false;
    bool cellTaps = true;
    bool rowTaps = true;
    bool dayTaps = true;
    bool poolTaps = false;
    bool gapActions = false;
};

struct DayHeaderInput {
    CalendarDayDto day;
    bool today = false;
    std::optional<NeighbourEdge> edge;
    bool missing = false;
    bool tappable = false;
};

struct EmployeeNameInput {
    const PlanEmployeeDto *employee = nullptr;
    std::optional<int> writingPosition;
    RowTag tag = RowTag::None;
    bool ownRow = false;
    bool bottomEdge = true;
    bool tappable = false;

    // The position is none when any turn of the writing order belongs to a group.
    [[nodiscard]] static EmployeeNameInput of(const MonthPlanDto &plan, const PlanEmployeeDto &employee,
                                              const RosterCellContext &context, bool bottomEdge);
};

struct DifferenceInput {
    qint64 userId = 0;
    const EmployeeSummaryDto *summary = nullptr;
    DifferenceTone tone = DifferenceTone::Plain;
    bool ownRow = false;
    bool bottomEdge = true;
    bool tappable = false;
};

struct MemberCellInput {
    const AssignmentDto *assignment = nullptr;
    bool sick = false;
    const TimeOffMarkerDto *timeOff = nullptr;
    const HighlightRules *highlights = nullptr;  // none: the built-in rules
    bool openSwap = false;
    bool appliedSwap = false;
    const ShiftTypeDto *shiftType = nullptr;
    std::optional<Severity> worstSeverity;  // of the findings other than info
    bool infoMark = false;                  // an info finding, or a duty out of the writing order
    bool nonWorkingDay = false;
    bool ownRow = false;
    bool bottomEdge = true;
    std::optional<NeighbourEdge> edge;
    bool missing = false;
    bool tappable = false;

    // The inputs of one person's day from the day's plan (none for a
    // neighbour month still loading or without plan).
    [[nodiscard]] static MemberCellInput of(const MonthPlanDto *dayPlan, qint64 userId, const RosterDay &day,
                                            const RosterCellContext &context, bool bottomEdge);
};

struct PoolCellInput {
    const PoolPersonRow *person = nullptr;  // none in the add row
    std::optional<QDate> date;              // none in the count column
    const PoolDutyDto *duty = nullptr;      // never on a neighbour day
    bool firstPoolRow = false;
    bool bottomEdge = true;
    std::optional<NeighbourEdge> edge;
    bool tappable = false;
};

struct StaffingCellInput {
    CalendarDayDto day;
    const DaySummaryDto *summary = nullptr;
    QList<Finding> findings;
    QList<MarketOfferMarkerDto> offers;
    bool poolDuties = false;
    bool tappable = false;
    bool gapAction = false;
};

class RosterCellStyle final {
public:
    explicit RosterCellStyle(RosterMetrics metrics);

    [[nodiscard]] const RosterMetrics &metrics() const { return m_metrics; }

    [[nodiscard]] static RosterCellKind cellKindOf(RosterRowKind row, RosterColumnKind column, bool neighbourDay);

    // Header row.
    [[nodiscard]] CellLook corner(const QSizeF &size) const;
    [[nodiscard]] CellLook differenceHeader(const QSizeF &size) const;
    // The alternate state is the focused (selected) day.
    [[nodiscard]] CellLook dayHeader(const DayHeaderInput &input, const QSizeF &size) const;

    // Group headings: the band and, drawn over the rows by the grid, the label.
    [[nodiscard]] CellLook groupHeading(bool bottomEdge, const QSizeF &size) const;
    [[nodiscard]] CellText groupHeadingLabel(const QString &label, int rowExtent, qreal width) const;

    [[nodiscard]] CellLook employeeName(const EmployeeNameInput &input, const QSizeF &size) const;
    [[nodiscard]] CellLook difference(const DifferenceInput &input, const QSizeF &size) const;
    [[nodiscard]] CellLook member(const MemberCellInput &input, const QSizeF &size) const;
    // The selected cell's ring over a member cell's background.
    [[nodiscard]] GridCellPainter selected(const GridCellPainter &background) const;

    // Pool rows; the alternate state is the hovered or focused cell.
    [[nodiscard]] CellLook poolName(const PoolCellInput &input, const QSizeF &size) const;
    [[nodiscard]] CellLook poolCount(const PoolCellInput &input, const QSizeF &size) const;
    [[nodiscard]] CellLook poolDuty(const PoolCellInput &input, const QSizeF &size) const;
    [[nodiscard]] CellLook poolAddName(const PoolCellInput &input, const QSizeF &size) const;
    [[nodiscard]] CellLook poolAdd(const PoolCellInput &input, const QSizeF &size) const;

    // Staffing footer.
    [[nodiscard]] CellLook staffingLabel(int people, int poolPeople, bool overflowing, const QSizeF &size) const;
    [[nodiscard]] CellLook staffingSpacer(bool overflowing, const QSizeF &size) const;
    [[nodiscard]] CellLook neighbourStaffing(NeighbourEdge edge, bool overflowing, const QSizeF &size) const;
    [[nodiscard]] CellLook staffing(const StaffingCellInput &input, bool overflowing, const QSizeF &size) const;

    // "Jän" … "Dez".
    [[nodiscard]] static QString monthAbbreviation(int month);
    // "Besetzung", "Besetzung (1 Person)", "Besetzung (12 + 3 Pool)".
    [[nodiscard]] static QString staffingLabelText(int people, int poolPeople, bool dense);
    // "1 Dienst", "3 Dienste", also "0 Dienste".
    [[nodiscard]] static QString poolCountText(qint64 duties);

private:
    // A member cell's chip: the sick day's "K", a custom time or the duty's code.
    [[nodiscard]] std::optional<CellMark> memberContent(const MemberCellInput &in,
                                                        const std::optional<HighlightRuleDto> &sickRule, bool sickFree,
                                                        const QRectF &area) const;
    [[nodiscard]] QSizeF chipSize(const ShiftChipData &chip) const;
    [[nodiscard]] QSizeF customChipSize(const CustomTimeChipData &chip) const;

    RosterMetrics m_metrics;
    // Measuring text is the expensive part.
    mutable QHash<QString, QSizeF> m_chipSizes;
    mutable QHash<QString, QSizeF> m_customChipSizes;
};
