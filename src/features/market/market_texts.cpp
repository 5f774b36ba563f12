/*
 * Orders the market's offers, decides which need attention and builds their German text lines from
 * the data objects passed in. The functions keep no state, so they can be called in any order.
 * Most lines are joined from optional parts, so a missing value drops its part with its separator.
 * Moments pass through marketMoment, which converts to the system's local zone before formatting.
 */
#include "features/market/market_texts.h"

#include "core/format/formatters.h"
#include "core/models/market_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/wire_enum.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

bool isMarketShiftType(const ShiftTypeDto &type)
{
    if (!type.active)
        return false;
    switch (type.category) {
    case ShiftCategory::Day:
    case ShiftCategory::Night:
    case ShiftCategory::OnCall:
    case ShiftCategory::Training:
        return true;
    default:
        return false;
    }
}

QList<MarketOfferDto> sortMarketOffers(QList<MarketOfferDto> offers)
{
    // After the first test both offers are open or both are not, so asking a alone picks the
    // direction. Open offers of the 3rd and 1st and closed ones of the 1st and 5th come out as
    // open 1st, open 3rd, closed 5th, closed 1st.
    std::sort(offers.begin(), offers.end(), [](const MarketOfferDto &a, const MarketOfferDto &b) {
        if (a.isOpen() != b.isOpen())
            return a.isOpen();
        if (a.date != b.date)
            return a.isOpen() ? a.date < b.date : a.date > b.date;
        // std::sort is not stable; without the id, offers of one day could change places between
        // calls.
        return a.id < b.id;
    });
    return offers;
}

bool marketOfferNeedsAttention(const MarketOfferDto &offer)
{
    // The manager's branch returns on its own, so being able to apply never flags an offer for
    // someone who manages it.
    if (offer.canManage)
        return offer.isOpen() && !offer.pendingApplicants().isEmpty();
    return offer.canApplyNow();
}

QString marketMoment(const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    return formatWeekdayDayMonth(local.date()) + u" um "_s + formatClock(local);
}

QString marketAppliedAt(const QDateTime &instant)
{
    return u"gemeldet am "_s + marketMoment(instant);
}

QString marketCreatedText(const MarketOfferDto &offer)
{
    QStringList parts{u"eingestellt"_s};
    if (offer.createdBy)
        parts << u"von "_s + offer.createdBy->displayName;
    if (offer.createdAt)
        parts << u"am "_s + formatWeekdayDayMonth(offer.createdAt->toLocalTime().date());
    return parts.join(QLatin1Char(' '));
}

QString marketShiftTimes(const MarketShiftDto &shift)
{
    QStringList parts;
    // A custom shift shows its hours at most, even when start and end are set.
    if (!shift.custom) {
        const QString times = formatShiftTimes(shift.start, shift.end);
        if (!times.isEmpty())
            parts << times;
    }
    if (shift.workMinutes > 0)
        parts << formatMinutes(shift.workMinutes, {.withUnit = true});
    return parts.join(u" · "_s);
}

std::optional<QString> marketApplicantsText(const MarketOfferDto &offer)
{
    QStringList names;
    for (const MarketApplicantDto &applicant : offer.pendingApplicants())
        names << applicant.user.displayName;
    if (names.isEmpty())
        return std::nullopt;
    return u"Gemeldet: "_s + names.join(u", "_s);
}

QString marketCheckText(const MarketCheckDto &check)
{
    const QString summary = check.summary.trimmed();
    switch (check.result) {
    case MarketCheckResult::Blocked: {
        // The blocker as the server wrote it; only the summary is trimmed.
        const QString reason = check.blockers.isEmpty() ? summary : check.blockers.first();
        // The summary steps in only when the list of blockers is empty; a first blocker that is
        // itself empty gives the bare wording.
        return reason.isEmpty() ? u"Nicht möglich"_s : u"Nicht möglich: "_s + reason;
    }
    case MarketCheckResult::Ok:
        return summary.isEmpty() ? u"Nichts spricht dagegen"_s : summary;
    case MarketCheckResult::Warning:
    case MarketCheckResult::Violation:
        break;
    }
    return summary.isEmpty() ? enumLabel(check.result) : summary;
}

QString marketMonthText(const MarketCheckDto &check)
{
    // One arg call fills all three places in a single pass, so inserted text is not searched for
    // placeholders again.
    return u"Monat danach: %1 von %2 (%3)"_s.arg(formatMinutes(check.plannedMinutes, {.withUnit = true}),
                                                 formatMinutes(check.targetMinutes, {.withUnit = true}),
                                                 formatMinutes(check.differenceMinutes,
                                                               {.signedValue = true, .withUnit = true}));
}
