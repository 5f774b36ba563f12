#pragma once

// How a set of staffing requirements works out in a month's plan: one state
// per day (`StaffingMonthLoad`) with its German summaries, and the public
// holidays on which a day filter differs from its plain weekdays
// (`StaffingDayPreview`). Pure: computed on the client from the plan, the
// server's own checks are not involved.
//
//   if (const auto load = StaffingMonthLoad::of(plan, drafts, shiftTypes))
//       summary->setText(load->sentence());
//   for (const StaffingHolidayNote &note : StaffingDayPreview::of(days, month).notes)
//       lines << note.text();

#include "core/models/calendar_types.h"
#include "core/models/shift_type_models.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class MonthPlanDto;
class StaffingDays;
class StaffingRuleDraft;

class StaffingDayLoad final {
public:
    enum Value : quint8 { Off, Free, Full, Over, Enough, Short };
    static constexpr int kCount = 6;
    constexpr StaffingDayLoad(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] QString label() const;  // "gilt nicht", "frei", "voll", …

private:
    Value m_value;
};

struct StaffingDayCount {
    QDate date;
    StaffingDayLoad load = StaffingDayLoad::Off;
    std::optional<qint64> count{};  // none for off
    std::optional<qint64> limit{};  // the maximum or the required minimum; none for off
};

class StaffingMonthLoad final {
public:
    // None when the set is empty, counts a window, or a shift type is missing.
    [[nodiscard]] static std::optional<StaffingMonthLoad> of(const MonthPlanDto &plan,
                                                            const QList<std::shared_ptr<StaffingRuleDraft>> &requirements,
                                                            const QList<ShiftTypeDto> &shiftTypes);

    // The first day with the largest excess or shortfall, none without one.
    [[nodiscard]] std::optional<StaffingDayCount> worst() const;
    [[nodiscard]] int countOf(StaffingDayLoad load) const;
    [[nodiscard]] bool appliesNowhere() const;
    [[nodiscard]] QString sentence() const;
    [[nodiscard]] QString shortSummary() const;

    YearMonth month{1970, 1};
    QList<StaffingDayCount> days;  // first day first
    bool minimumOnly = false;
    bool blocking = false;
};

enum class StaffingHolidayEffect { AddedAsSunday, RemovedAsSunday, Excluded };

struct StaffingHolidayNote {
    QDate date;
    QString name;
    StaffingHolidayEffect effect = StaffingHolidayEffect::AddedAsSunday;
    // "6.1. Heilige Drei Könige (wie Sonntag)", "… 8.12. ausgenommen".
    [[nodiscard]] QString text() const;
    friend bool operator==(const StaffingHolidayNote &, const StaffingHolidayNote &) = default;
};

struct StaffingDayPreview {
    QList<StaffingHolidayNote> notes;  // date order
    [[nodiscard]] static StaffingDayPreview of(const StaffingDays &days, const YearMonth &month);
};

// "6.1.".
[[nodiscard]] QString staffingShortDate(const QDate &date);
