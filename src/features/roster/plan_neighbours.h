#pragma once

// The plans of the months around a plan, for the grey days at both ends of
// the roster.

#include <memory>

class MonthPlanDto;

struct PlanNeighbours {
    std::shared_ptr<const MonthPlanDto> previous;
    std::shared_ptr<const MonthPlanDto> next;
    bool previousExists = true;
    bool nextExists = true;

    // No plans, both months taken to exist: the plan list could not be read.
    [[nodiscard]] static PlanNeighbours unknown() { return {}; }
    [[nodiscard]] bool isUnknown() const { return !previous && !next && previousExists && nextExists; }
    friend bool operator==(const PlanNeighbours &, const PlanNeighbours &) = default;
};
