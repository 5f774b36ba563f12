#pragma once

// The staffing of one day explained: which requirements are over- or
// under-staffed or fulfilled, what each asks for and why, the uncovered parts
// of a window, and who is on which duty. Read-only; the roster's footer
// shows it as a hover card (StaffingHover) while the pointer rests on a cell.
//
//   auto *card = new StaffingDayCard(date, summary->staffing, StaffingDayPeople::of(*plan, date), severe);
//   hover->showCard(card, cellRectInWindow);

#include "features/roster/plan_keys.h"
#include "features/roster/staffing_rules.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ProviderScope;
class RosterGridView;
struct StaffingStatusDto;

// -- Texts of one requirement ---------------------------------------------------

// The label up to its last ": " (when that is not at the start), else the whole label.
[[nodiscard]] QString staffingRuleName(const StaffingStatusDto &status);
// The label after its last ": ", else "mind. 2", "genau 3", "2 bis 4" or "höchstens 4".
[[nodiscard]] QString staffingRuleBound(const StaffingStatusDto &status);
// "Gilt, weil 1 ND eingetragen ist. Gefordert: mind. 1." or just the requirement.
[[nodiscard]] QString staffingRuleReason(const StaffingStatusDto &status);
// The minutes of the requirement's gaps; a gap whose end is not after its start runs over midnight.
[[nodiscard]] qint64 staffingGapMinutes(const StaffingStatusDto &status);
// Up to four names, else the first four and " +" the rest: "A, B, C, D +2".
[[nodiscard]] QString staffingNames(const QStringList &names);

// -- The card's sorting and badge ---------------------------------------------------

enum class StaffingTone { Violation, Warning, Fulfilled };

[[nodiscard]] bool isOverStaffed(const StaffingStatusDto &status);

struct StaffingSections {
    QList<StaffingStatusDto> over;       // "ÜBERBESETZT"
    QList<StaffingStatusDto> under;      // "UNTERBESETZT"
    QList<StaffingStatusDto> fulfilled;  // "ERFÜLLT"
};
// A status that is ok above its maximum is both over-staffed and fulfilled.
[[nodiscard]] StaffingSections staffingSectionsOf(const QList<StaffingStatusDto> &statuses);

struct StaffingBadgeText {
    QString text;
    StaffingTone tone = StaffingTone::Fulfilled;

    friend bool operator==(const StaffingBadgeText &, const StaffingBadgeText &) = default;
};
// None for a day without requirements.
[[nodiscard]] std::optional<StaffingBadgeText> staffingCardBadge(const QList<StaffingStatusDto> &statuses, bool severe);

// -- The window bar ------------------------------------------------------------------

struct WindowSegment {
    int from = 0;  // minutes from the window's start
    int to = 0;
    bool gap = false;

    friend bool operator==(const WindowSegment &, const WindowSegment &) = default;
};

struct WindowBar {
    int length = 0;  // minutes; a missing or equal end makes a whole day
    QList<WindowSegment> segments;  // only those with a length
    QStringList labels;             // start, each gap's start, end; each text once
};
[[nodiscard]] WindowBar windowBarOf(const StaffingStatusDto &status);

// -- Widgets ---------------------------------------------------------------------------

class StaffingDayCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    StaffingDayCard(const QDate &date, const QList<StaffingStatusDto> &statuses, const StaffingDayPeople &people,
                    bool severe, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Where the hover card goes in an overlay of that size for a control's
// rectangle: 8 px from the sides, above the control in the lower half and
// below it otherwise, 6 px away, at most as high as the room there (never
// below 120). Empty while the control or the overlay has no size.
[[nodiscard]] QRect staffingHoverGeometry(const QRect &control, const QSize &overlay, int cardHeight);

// The floating card over the main window. It never takes the mouse and never
// scrolls: what does not fit is cut off. The grid decides when it shows
// (after its hover delay) and when it goes (leave, press, scroll, new content).
class StaffingHover final : public QWidget {
    Q_OBJECT
public:
    explicit StaffingHover(QWidget *window);

    // Takes the card; control is the cell's rectangle in window coordinates.
    void showCard(QWidget *card, const QRect &control);
    void hideCard();
    [[nodiscard]] QWidget *card() const { return m_card; }

private:
    QPointer<QWidget> m_card;
};

// Gives the grid its day card: the hover follows the grid's requests with the
// plan held for the key; the card's texts are the day's at the moment it opens.
void attachStaffingHover(RosterGridView *grid, ProviderScope &scope, PlanKey key);
