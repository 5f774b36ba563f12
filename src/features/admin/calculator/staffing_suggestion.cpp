/*
 * Rounds the calculator's persons per day up to whole numbers, words them for the user, and holds
 * one suggestion until the right station takes it.
 */
#include "features/admin/calculator/staffing_suggestion.h"

#include "core/format/formatters.h"
#include "core/models/staffing_calculator_models.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

const ControllerProvider<PendingStaffingSuggestion> pendingStaffingSuggestionProvider(
    QStringLiteral("pendingStaffingSuggestion"));

namespace {

// The subtrahend keeps a server's 4.0000000003 at 4.
qint64 suggestionCeiling(double value)
{
    const double raised = std::ceil(value - 0.000000001);
    if (!(raised > 0))  // also NaN
        return 0;
    return qint64(std::min(raised, 100.0));
}

} // namespace

StaffingSuggestion StaffingSuggestion::of(qint64 stationId, const CalculatorResultDto &result)
{
    // Without a required total the share is 0, which avoids dividing by zero.
    const double share = result.requiredFte > 0 ? result.dgkpMinFte / result.requiredFte : 0.0;
    StaffingSuggestion suggestion;
    suggestion.stationId = stationId;
    suggestion.perDay8h = result.perDay8h;
    suggestion.persons = suggestionCeiling(result.perDay8h);
    // With 4.2 persons a day and 4 of 10 FTE as DGKP, persons is 5 and 0.4 × 4.2 = 1.68 becomes 2.
    // The test also keeps clamp's lower bound of 1 from exceeding its upper bound.
    if (suggestion.persons > 0)
        suggestion.dgkpPersons = std::clamp<qint64>(suggestionCeiling(share * result.perDay8h), 1, suggestion.persons);
    return suggestion;
}

StaffingSuggestionWindow StaffingSuggestion::window()
{
    return {LocalTime(7, 0), LocalTime(19, 30)};
}

QString StaffingSuggestion::description() const
{
    return u"07:00–19:30 täglich: mind. "_s + QString::number(persons) + u", davon mind. "_s
           + QString::number(dgkpPersons) + u" DGKP (aus ≈ "_s + formatDecimal(perDay8h, 1)
           + u" Personen pro Tag bei 8-h-Diensten)"_s;
}

std::optional<StaffingSuggestion> PendingStaffingSuggestion::take(qint64 stationId)
{
    const auto held = state();
    if (!held || held->stationId != stationId)
        return std::nullopt;
    // A second take finds nothing, so a suggestion is handed out once.
    setState(std::nullopt);
    return held;
}
