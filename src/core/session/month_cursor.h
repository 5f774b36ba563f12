#pragma once

// The month a month-based screen shows. It starts at the month of today
// (from clockProvider) or at the month it was made with, and goes back there
// whenever the active account changes.
//
//   auto &cursor = scope.controller(planMonthProvider);
//   cursor.next();                         // December 2025 -> January 2026
//   scope.read(planMonthProvider);         // YearMonth(2026, 1)

#include "core/auth/accounts_controller.h"
#include "core/models/calendar_types.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"

#include <QDate>

#include <optional>

// The cursor's month. The state container needs a default value, which is
// never seen: build() sets the real month first. Reads as a YearMonth.
struct CursorMonth {
    YearMonth value{1970, 1};

    constexpr CursorMonth() = default;
    constexpr explicit CursorMonth(YearMonth month) : value(month) {}
    constexpr operator YearMonth() const { return value; } // NOLINT: implicit by design

    friend constexpr bool operator==(const CursorMonth &, const CursorMonth &) = default;
};

class MonthCursor final : public Controller<CursorMonth> {
public:
    MonthCursor() = default;
    explicit MonthCursor(YearMonth initial) : m_initial(initial) {}

    CursorMonth build(Ref &ref) override;

    YearMonth next();
    YearMonth previous();
    YearMonth showToday();
    void set(YearMonth month) { setState(CursorMonth(month)); }

private:
    [[nodiscard]] QDate today() const;

    std::optional<YearMonth> m_initial;
    ProgramClock m_clock;
};

extern const ControllerProvider<MonthCursor> planMonthProvider;
extern const ControllerProvider<MonthCursor> myShiftsMonthProvider;
extern const ControllerProvider<MonthCursor> logMonthProvider;
