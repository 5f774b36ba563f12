/*
 * Derives what the swap displays show from plain records: the duties each side gives, their
 * minutes, status colours and German one-line texts. The lists from requesterGives and targetGives
 * feed the minute sum and both summaries, so the filter in givesDuty decides what counts as given
 * everywhere. planSwapShift brings a roster entry into the same duty type, so the plan and a
 * request can be described by the same functions.
 */
#include "features/swaps/swap_display_rules.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/avatar_initials.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool givesDuty(const std::optional<SwapShiftDto> &shift)
{
    return shift && shift->category != ShiftCategory::Absence && shift->category != ShiftCategory::Free;
}

// Side is a pointer to a member of SwapItemDto, so one loop serves both sides and the filter
// cannot differ between them.
template<typename Side>
SwapGives givesOf(const QList<SwapItemDto> &items, Side side)
{
    SwapGives gives;
    for (const SwapItemDto &item : items) {
        const std::optional<SwapShiftDto> &shift = item.*side;
        if (givesDuty(shift))
            gives.append(SwapGive{item.date, *shift});
    }
    return gives;
}

QString hoursWithUnit(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

} // namespace

SwapGives requesterGives(const QList<SwapItemDto> &items)
{
    return givesOf(items, &SwapItemDto::requesterShift);
}

SwapGives targetGives(const QList<SwapItemDto> &items)
{
    return givesOf(items, &SwapItemDto::targetShift);
}

qint64 swapGiveMinutes(const SwapGives &gives)
{
    qint64 sum = 0;
    for (const SwapGive &give : gives)
        sum += give.shift.workMinutes;
    return sum;
}

// The tokens parameter is unused; the colours come from swapColors().
SwapStatusColors swapStatusColors(const DesignTokens &, SwapStatus status)
{
    const SwapColors &c = swapColors();
    // There is no default, so compilers can warn when a new status is not handled. Cancelled,
    // Stale and Expired leave the switch and share the closed colours.
    switch (status) {
    case SwapStatus::Pending:
        return {c.pendingAccent, c.pendingText};
    case SwapStatus::AwaitingApproval:
        return {c.reviewAccent, c.reviewText};
    case SwapStatus::Applied:
        return {c.appliedAccent, c.appliedText};
    case SwapStatus::Declined:
    case SwapStatus::Rejected:
        return {c.refusedAccent, c.refusedText};
    case SwapStatus::Cancelled:
    case SwapStatus::Stale:
    case SwapStatus::Expired:
        break;
    }
    return {c.closedAccent, c.closedText};
}

QString describeSwapShift(const SwapShiftDto &shift)
{
    if (shift.custom)
        return CustomTime::entryName(shift.startTime, shift.endTime);
    // An empty range returns the bare name, which avoids a trailing space.
    const QString range = CustomTime::label(shift.startTime, shift.endTime);
    return range.isEmpty() ? shift.name : shift.name + QLatin1Char(' ') + range;
}

std::optional<SwapShiftDto> planSwapShift(const MonthPlanDto &plan, qint64 userId, const QDate &date)
{
    const AssignmentDto *entry = plan.assignmentFor(userId, date);
    if (!entry)
        return std::nullopt;
    // Null when the plan does not know the type; name, colour and category below each have a
    // fallback for that.
    const ShiftTypeDto *type = plan.shiftTypeById(entry->shiftTypeId);
    SwapShiftDto shift;
    shift.shiftTypeId = entry->shiftTypeId;
    shift.code = entry->code;
    shift.custom = entry->custom;
    shift.startTime = entry->startTime;
    shift.endTime = entry->endTime;
    shift.workMinutes = entry->workMinutes;
    // An own time is named by its times even if its type is known. Otherwise the type's name wins
    // over the entry's label.
    if (entry->custom)
        shift.name = CustomTime::entryName(entry->startTime, entry->endTime);
    else
        shift.name = type ? type->name : entry->label();
    // Own times share one fixed grey; a type that is unknown or has no colour gets the second
    // value.
    if (entry->custom)
        shift.color = u"#9E9E9E"_s;
    else
        shift.color = type && !type->color.isEmpty() ? type->color : u"#7C8FA3"_s;
    // Unlike name and colour, the category follows the type even for own times. Day is the last
    // resort, and it counts as a duty in givesDuty.
    if (type)
        shift.category = type->category;
    else
        shift.category = entry->effectiveCategory().value_or(ShiftCategory::Day);
    return shift;
}

QString swapPairTitle(const SwapRequestDto &swap)
{
    return swap.requester.displayName + u" ⇄ "_s + swap.target.displayName;
}

QString swapGivesSummary(const SwapGives &gives)
{
    if (gives.isEmpty())
        return u"nichts"_s;
    QStringList parts;
    for (const SwapGive &give : gives)
        parts.append(formatWeekdayDayMonth(give.date) + QLatin1Char(' ') + give.shift.label());
    return parts.join(u", "_s);
}

QString swapExchangeSummary(const QString &requesterName, const SwapGives &requester, const QString &targetName,
                            const SwapGives &target)
{
    if (requester.isEmpty() || target.isEmpty())
        return u"Übernahme ohne Gegendienst"_s;
    // Minutes are compared, not numbers of duties. 480 against 480 gives one shared figure after
    // "beide"; 480 against 720 lists both sides with their short names.
    const qint64 a = swapGiveMinutes(requester);
    const qint64 b = swapGiveMinutes(target);
    // Must come before the plain equality test, which would otherwise print a figure of zero hours
    // for both.
    if (a == b && a <= 0)
        return u"1 : 1 getauscht"_s;
    if (a == b)
        return u"1 : 1 getauscht · beide "_s + hoursWithUnit(a);
    return u"1 : 1 getauscht · "_s + shortNameOf(requesterName) + QLatin1Char(' ') + hoursWithUnit(a) + u", "_s
        + shortNameOf(targetName) + QLatin1Char(' ') + hoursWithUnit(b);
}

bool swapCellChanges(const std::optional<SwapShiftDto> &before, const std::optional<SwapShiftDto> &after)
{
    if (before.has_value() != after.has_value())
        return true;
    // Both exist or both are missing here, so testing before also covers after. Two missing duties
    // count as no change, and so do equal labels with different times.
    return before && before->label() != after->label();
}

QString swapHoursText(qint64 deltaMinutes)
{
    // Zero is handled apart to carry the "±" sign; 90 goes on to the formatter and becomes "+1:30
    // h".
    if (deltaMinutes == 0)
        return u"±0:00 h"_s;
    return formatMinutes(deltaMinutes, {.signedValue = true, .withUnit = true});
}
