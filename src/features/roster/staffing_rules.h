#pragma once

// What the server's staffing verdicts of a day mean for the roster and the
// plan review: which requirements are gaps, what a gap asks for, which market
// offers fill it, and the texts of the footer cells, the day card and the gap
// menu. Pure functions of their arguments.
//
//   staffingShortLabel(status)          // "ND −1", "Alle 3/2–4", "2 von 3"
//   describeStaffing(status)            // "Nacht: 1/2 ✗"
//   describeGapAction(date, status)     // "Besetzung Mo 02.03.: ND fehlt 1 – Lücke füllen"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalTime;
class MonthPlanDto;
enum class ShiftCategory;
struct MarketOfferMarkerDto;
struct PlanEmployeeDto;
struct StaffingGapDto;
struct StaffingStatusDto;

// -- Counts of one requirement ------------------------------------------------

// A requirement on a time window rather than on a shift.
[[nodiscard]] bool isWindowRequirement(const StaffingStatusDto &status);
// qualifiedActual when the requirement names a qualification, else actual.
[[nodiscard]] qint64 countedStaff(const StaffingStatusDto &status);
// 0 when ok; else at least 1, also when the counted staff reaches the requirement.
[[nodiscard]] qint64 missingStaff(const StaffingStatusDto &status);
[[nodiscard]] bool isOverMaximum(const StaffingStatusDto &status);
// actual − maximum when over the maximum, else 0.
[[nodiscard]] qint64 excessStaff(const StaffingStatusDto &status);

// -- Gaps ----------------------------------------------------------------------

// Not ok, unless too many people is the only fault.
[[nodiscard]] bool isUnderstaffed(const StaffingStatusDto &status);
// The understaffed requirements of a day, in the server's order.
[[nodiscard]] QList<StaffingStatusDto> staffingGaps(const QList<StaffingStatusDto> &statuses);
// "22:00–02:00"
[[nodiscard]] QString staffingGapRange(const StaffingGapDto &gap);
// The shift code, else the label without its count ("Frühdienst: 2" → "Frühdienst").
[[nodiscard]] QString staffingGapTarget(const StaffingStatusDto &status);
// For a requirement on a whole category ("Alle Nachtdienste: …"); none for one
// with a shift code or a window.
[[nodiscard]] std::optional<ShiftCategory> staffingGapCategory(const StaffingStatusDto &status);
// The open offers that could close the gap: by shift code, else by category,
// else own-time offers overlapping one of the window's gaps.
[[nodiscard]] QList<MarketOfferMarkerDto> offersForGap(const StaffingStatusDto &status,
                                                       const QList<MarketOfferMarkerDto> &offers);
// Whether the matching offers cover every missing person.
[[nodiscard]] bool gapFullyOffered(const StaffingStatusDto &status, const QList<MarketOfferMarkerDto> &offers);

// -- Texts ---------------------------------------------------------------------

[[nodiscard]] QString staffingShortLabel(const StaffingStatusDto &status);
// "3/2–4" without a window, "2 von 3" with one.
[[nodiscard]] QString staffingCount(const StaffingStatusDto &status);
// "1 von 2", or "1 von 2 DGKP (gesamt 3)" with a qualification.
[[nodiscard]] QString staffingGapCount(const StaffingStatusDto &status, const StaffingGapDto &gap);
// "über Mitternacht", "Folgetag" (the gap lies on the window's next day) or none.
[[nodiscard]] std::optional<QString> staffingGapNote(const StaffingStatusDto &status, const StaffingGapDto &gap);
// "20:00–06:00 (über Mitternacht)", "07:00–07:00 (24 h)"
[[nodiscard]] QString staffingWindowLine(const LocalTime &start, const LocalTime &end);
[[nodiscard]] QString describeStaffing(const StaffingStatusDto &status);
// What a screen reader says for the gap button of the day.
[[nodiscard]] QString describeGapAction(const QDate &date, const StaffingStatusDto &status);

// "Auszubildende · 38:30 h · du"; empty when there is nothing to say.
[[nodiscard]] QString employeeQualificationLine(const PlanEmployeeDto &person, bool hours = true, bool self = false);

// -- People of a day -------------------------------------------------------------

// Who works a day, by duty code, and who is free (no duty, sickness or time off).
struct StaffingDayPeople {
    struct Group {
        QString code;
        QString color; // the shift type's hex colour text
        QStringList names;

        friend bool operator==(const Group &, const Group &) = default;
    };

    QList<Group> groups; // in the order the codes first occur
    QStringList free;

    [[nodiscard]] static StaffingDayPeople of(const MonthPlanDto &plan, const QDate &date);

    friend bool operator==(const StaffingDayPeople &, const StaffingDayPeople &) = default;
};
