#pragma once

// The calculator's result turned into two staffing requirements for the
// station (a day window with a minimum of persons, and of DGKP among them),
// and the holder that carries it to the staffing section unsaved.
//
//   scope.controller(pendingStaffingSuggestionProvider).set(StaffingSuggestion::of(stationId, result));
//   if (auto suggestion = scope.controller(pendingStaffingSuggestionProvider).take(stationId)) …

#include "core/models/calendar_types.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

struct CalculatorResultDto;

struct StaffingSuggestionWindow {
    LocalTime start;
    LocalTime end;
};

struct StaffingSuggestion {
    qint64 stationId = 0;
    qint64 persons = 0;      // 0 to 100
    qint64 dgkpPersons = 0;  // 0 to persons; at least 1 whenever there is a person
    double perDay8h = 0;     // kept for the texts

    // Reads perDay8h, requiredFte and dgkpMinFte only.
    [[nodiscard]] static StaffingSuggestion of(qint64 stationId, const CalculatorResultDto &result);
    // 07:00–19:30, the window of every suggestion.
    [[nodiscard]] static StaffingSuggestionWindow window();
    // "07:00–19:30 täglich: mind. 5, davon mind. 2 DGKP (aus ≈ 4,2 Personen …)".
    [[nodiscard]] QString description() const;

    friend bool operator==(const StaffingSuggestion &, const StaffingSuggestion &) = default;
};

// Holds at most one suggestion for the whole run: never keyed, never released.
class PendingStaffingSuggestion final : public Controller<std::optional<StaffingSuggestion>> {
public:
    std::optional<StaffingSuggestion> build(Ref &) override { return std::nullopt; }
    // Replaces any earlier suggestion.
    void set(const StaffingSuggestion &suggestion) { setState(suggestion); }
    // The held suggestion, cleared, when it is the station's; else none, kept.
    [[nodiscard]] std::optional<StaffingSuggestion> take(qint64 stationId);
};

extern const ControllerProvider<PendingStaffingSuggestion> pendingStaffingSuggestionProvider;
