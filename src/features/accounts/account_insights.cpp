/*
 * Turns account balances, bookings, forecast effects and time-off requests into German texts,
 * sorted lists and figures for display. The functions take their data and the current day as
 * arguments and return new values, so a result depends on what the caller passes in. Expiry
 * figures go through one date filter, which feeds both the attentions and the next expiry, while
 * the chart series is computed first and then put into words for its spoken description. Planned
 * items join requests with forecast effects and take approved requests out of the matching monthly
 * debit, so that no absence shows up twice.
 */
#include "features/accounts/account_insights.h"

#include "core/format/formatters.h"
#include "core/models/time_off_models.h"
#include "core/models/wire_enum.h"
#include "features/time_off/time_off_texts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Expiries in the 45-day window: up to this many days ahead they are "soon".
constexpr int kAttentionWindowDays = 45;
// An expiry exactly 14 days ahead still counts as soon, because accountAttentions compares with a
// strict greater-than.
constexpr int kSoonDays = 14;
// About a hundred years: nextExpiry can reuse the filter and sort of expiriesWithin with what is
// in practice an open end.
constexpr int kNextExpiryWindowDays = 36500;
// Limits how far the month series may reach past the current month and also sets its length: the
// end month and the five before it make six.
constexpr int kMonthsAhead = 5;

QString withUnit(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

// A missing and an empty rule name count alike, so neither produces an empty „“ in a text.
bool hasRuleName(const std::optional<QString> &ruleName)
{
    return ruleName && !ruleName->isEmpty();
}

QString monthKey(const YearMonth &month)
{
    return month.toString();
}

// The name an attention gives the account: the short time-off name where it pays for time off.
QString attentionName(const AccountTypeDto &type)
{
    return type.timeOffUsable ? type.timeOffShortName() : type.name;
}

// The sort is stable, so items of the same date keep the order they were appended in; plannedItems
// relies on this for its order within a day.
template<typename T>
void sortByDate(QList<T> &items, QDate T::*date)
{
    std::stable_sort(items.begin(), items.end(), [date](const T &a, const T &b) { return a.*date < b.*date; });
}

// A count, a blank, "×", a blank and a code: the code of "2 × N, 1 × ND". ASCII digits and blanks only.
const QRegularExpression &countedCodePattern()
{
    // The capture is lazy and the comma optional, so "2 × N, 1 × ND" yields "N" and not "N,". The
    // anchor at the start means that later pairs in the comment are ignored.
    static const QRegularExpression pattern(u"^\\d+ \u00D7 (\\S+?),?(?:\\s|$)"_s);
    return pattern;
}

// An automatic night credit shows "+" when a named rule produced it and its comment does not
// mention "Nachtdienst", otherwise "ND". Other kinds show the first counted code of the comment,
// or a dash when the comment does not begin with one.
QString effectBadge(const ForecastEffectDto &effect)
{
    if (effect.kind == AccountEntryKind::AutoNightCredit)
        return hasRuleName(effect.ruleName) && !effect.comment.contains(u"Nachtdienst"_s) ? u"+"_s : u"ND"_s;
    const QRegularExpressionMatch match = countedCodePattern().match(effect.comment);
    return match.hasMatch() ? match.captured(1) : u"\u2013"_s;
}

QString planStateText(PlanStatus status)
{
    switch (status) {
    case PlanStatus::Writing:
        return u"Plan in Schreibphase"_s;
    case PlanStatus::InReview:
        return u"Plan in Prüfung"_s;
    case PlanStatus::Released:
    case PlanStatus::Closed:
        break;
    }
    return u"Plan freigegeben"_s;
}

QString effectSubtitle(const ForecastEffectDto &effect)
{
    QStringList parts;
    if (hasRuleName(effect.ruleName))
        parts.append(u"Regel „"_s + *effect.ruleName + u"“"_s);
    // The sign alone picks the word, and zero minutes read as "Gutschrift".
    parts.append((effect.minutes < 0 ? u"Abbuchung"_s : u"Gutschrift"_s) + u" beim Monatsabschluss"_s);
    parts.append(planStateText(effect.planStatus));
    return parts.join(u" · "_s);
}

// With a rule name the comment goes through creditText, which drops the mention of the rule;
// effectSubtitle already names it.
QString effectTitle(const ForecastEffectDto &effect)
{
    return hasRuleName(effect.ruleName) ? creditText(effect.comment, effect.ruleName) : effect.comment;
}

// Keeps the keys of two effects apart when they share month and kind but come from different
// rules. Without a rule the key simply ends earlier.
QString ruleIdSuffix(const std::optional<qint64> &ruleId)
{
    return ruleId ? u"-"_s + QString::number(*ruleId) : QString();
}

// The first label found wins: the one on the request, then the one on the account type, then "NG"
// for one fixed code, and last the type's code itself.
QString requestBadge(const TimeOffRequestDto &request, const AccountTypeDto &type)
{
    if (!request.accountType.label.isEmpty())
        return request.accountType.label;
    if (type.timeOffLabel && !type.timeOffLabel->isEmpty())
        return *type.timeOffLabel;
    if (type.code == u"NACHT_GUT"_s)
        return u"NG"_s;
    return type.code;
}

} // namespace

QString accountAttentionKindName(AccountAttentionKind kind)
{
    switch (kind) {
    case AccountAttentionKind::Expiry:
        return u"expiry"_s;
    case AccountAttentionKind::Negative:
        return u"negative"_s;
    case AccountAttentionKind::CapExceeded:
        break;
    }
    return u"capExceeded"_s;
}

QString plannedStatusLabel(PlannedStatus status)
{
    switch (status) {
    case PlannedStatus::Requested:
        return u"beantragt"_s;
    case PlannedStatus::Approved:
        return u"genehmigt"_s;
    case PlannedStatus::Planned:
        return u"geplant"_s;
    case PlannedStatus::Credited:
        break;
    }
    return u"gutgeschrieben"_s;
}

// Signed: the result is negative when b lies before a, and 0 for the same day.
qint64 wholeDaysBetween(const QDate &a, const QDate &b)
{
    return a.daysTo(b);
}

bool isVacation(const AccountTypeDto &type)
{
    return type.code == u"URLAUB"_s;
}

int openRequestCount(const AccountTypeDto &type, const QList<TimeOffRequestDto> &requests)
{
    return int(std::count_if(requests.cbegin(), requests.cend(), [&type](const TimeOffRequestDto &request) {
        return request.status == TimeOffStatus::Requested && request.accountType.id == type.id;
    }));
}

// Adds up the forecast debits as a positive number; forecast credits do not offset them. Effects
// of -480, +60 and -120 give 600.
qint64 plannedUsageMinutes(const AccountBalanceDto &balance)
{
    qint64 sum = 0;
    for (const ForecastEffectDto &effect : balance.forecast) {
        if (effect.minutes < 0)
            sum -= effect.minutes;
    }
    return sum;
}

// Counts bookings from the calendar year of today. Without a positive allotment in that year there
// is no quota, and accountRuleText then falls back to the cap or the credit rules.
std::optional<QuotaFigures> quotaFigures(const AccountBalanceDto &balance, const QList<AccountEntryDto> &entries,
                                         const QDate &today)
{
    qint64 allotment = 0;
    qint64 consumed = 0;
    for (const AccountEntryDto &entry : entries) {
        if (entry.date.year() != today.year())
            continue;
        if (entry.kind == AccountEntryKind::Allotment && entry.minutes > 0)
            allotment += entry.minutes;
        // Debits carry negative minutes, so subtracting makes consumption grow, and a positive
        // reversal lowers it again: -480, -240 and +240 leave 480 consumed.
        if (entry.kind == AccountEntryKind::AbsenceDebit || entry.kind == AccountEntryKind::Reversal)
            consumed -= entry.minutes;
    }
    if (allotment < 1)
        return std::nullopt;
    // Reversals can outweigh the debits of the year, for example when they undo a booking from the
    // year before; consumption then stays at 0 instead of turning negative.
    return QuotaFigures{allotment, std::max<qint64>(consumed, 0), plannedUsageMinutes(balance)};
}

// Both ends of the window are included: a credit that expires today counts, and so does one
// exactly that many days ahead. The result is sorted by date, so callers can take the first item
// as the earliest.
QList<ExpiringCreditDto> expiriesWithin(const AccountBalanceDto &balance, const QDate &today, int days)
{
    const QDate limit = today.addDays(days);
    QList<ExpiringCreditDto> credits;
    for (const ExpiringCreditDto &credit : balance.knownExpiries()) {
        if (credit.expiresOn >= today && credit.expiresOn <= limit)
            credits.append(credit);
    }
    sortByDate(credits, &ExpiringCreditDto::expiresOn);
    return credits;
}

std::optional<ExpiringCreditDto> nextExpiry(const AccountBalanceDto &balance, const QDate &today)
{
    const QList<ExpiringCreditDto> credits = expiriesWithin(balance, today, kNextExpiryWindowDays);
    if (credits.isEmpty())
        return std::nullopt;
    return credits.first();
}

// One account can appear several times, with at most one expiry, one negative and one cap
// attention. The list runs from expiries that are soon through negative balances and exceeded caps
// to the later expiries.
QList<AccountAttention> accountAttentions(const QList<AccountBalanceDto> &balances, const QDate &today)
{
    QList<AccountAttention> soon;
    QList<AccountAttention> negatives;
    QList<AccountAttention> caps;
    QList<AccountAttention> later;
    for (const AccountBalanceDto &balance : balances) {
        const AccountTypeDto &type = balance.accountType;
        const QList<ExpiringCreditDto> expiring = expiriesWithin(balance, today, kAttentionWindowDays);
        if (!expiring.isEmpty()) {
            // The list is sorted and not empty here, so this is the account's earliest expiry;
            // further ones in the window get no attention of their own.
            const ExpiringCreditDto &credit = expiring.first();
            AccountAttention attention{
                .balance = balance,
                .kind = AccountAttentionKind::Expiry,
                .title = withUnit(credit.minutes) + u' ' + attentionName(type) + u" verfallen am "_s
                    + formatDayMonth(credit.expiresOn),
                .hint = type.timeOffUsable
                    ? u"Plane sie vorher ein – zum Beispiel früher gehen nach einem Hauptdienst."_s
                    : u"Plane den Verbrauch vorher ein (R98)."_s,
                .date = credit.expiresOn,
            };
            (wholeDaysBetween(today, credit.expiresOn) > kSoonDays ? later : soon).append(std::move(attention));
        }
        // A balance already below zero takes precedence over a negative forecast, so an account is
        // not reported for both.
        if (!type.allowNegative) {
            if (balance.balanceMinutes < 0) {
                negatives.append({.balance = balance,
                                  .kind = AccountAttentionKind::Negative,
                                  .title = type.name + u" im Minus"_s,
                                  .hint = u"Saldo "_s + withUnit(balance.balanceMinutes)
                                      + u" – bitte mit der Stationsleitung klären."_s});
            } else if (balance.projectedMinutes < 0) {
                negatives.append({.balance = balance,
                                  .kind = AccountAttentionKind::Negative,
                                  .title = u"Prognose "_s + type.name + u" im Minus"_s,
                                  .hint = u"Die geplanten Abwesenheiten übersteigen das Guthaben um "_s
                                      + withUnit(-balance.projectedMinutes) + u'.'});
            }
        }
        // The flag alone is not enough, because the hint reads the cap to work out the excess:
        // 6000 minutes against a cap of 4800 are 1200 over.
        if (balance.capExceeded && type.capMinutes) {
            caps.append({.balance = balance,
                         .kind = AccountAttentionKind::CapExceeded,
                         .title = type.name + u" über der Obergrenze"_s,
                         .hint = withUnit(balance.balanceMinutes - *type.capMinutes) + u" über "_s
                             + withUnit(*type.capMinutes) + u" – bitte Abbau planen (R94)."_s});
        }
    }
    // Needed only for the two expiry lists, which were filled account by account; negatives and
    // caps keep the order of the balances.
    const auto byDate = [](const AccountAttention &a, const AccountAttention &b) { return a.date < b.date; };
    std::stable_sort(soon.begin(), soon.end(), byDate);
    std::stable_sort(later.begin(), later.end(), byDate);
    return soon + negatives + caps + later;
}

// Picks a window of up to six months, then computes the balance at the end of each one. In March
// with a forecast until May it runs from December to May; with a forecast until December the end
// is cut to August and the start is March.
QList<AccountMonthValue> accountMonthSeries(const AccountBalanceDto &balance,
                                            const std::optional<QList<AccountEntryDto>> &entries, const QDate &today)
{
    const YearMonth current = YearMonth::fromDate(today);
    YearMonth end = current;
    if (balance.projectedUntil && YearMonth::fromDate(*balance.projectedUntil) > end)
        end = YearMonth::fromDate(*balance.projectedUntil);
    // An effect dated after the end of the projection still extends the window, up to the limit
    // applied next.
    for (const ForecastEffectDto &effect : balance.forecast)
        end = std::max(end, YearMonth::fromDate(effect.date));
    end = std::min(end, current.addMonths(kMonthsAhead));
    YearMonth start = end.addMonths(-kMonthsAhead);
    // Without bookings there is nothing to derive earlier balances from, so the series starts no
    // earlier than the current month.
    if (!entries && start < current)
        start = current;

    // With the bookings the credited effects are not in any month's base yet; the balance holds them.
    QList<ForecastEffectDto> effects;
    if (entries)
        effects = balance.credited;
    effects += balance.forecast;

    QList<AccountMonthValue> values;
    for (YearMonth month = start; month <= end; month = month.next()) {
        // Two bases lead to the same figures. With bookings of 600, a credited +60 in March and a
        // forecast of -480 in April, March gives 660 and April 180. Without bookings the balance
        // of 660 already holds the credit, and only the forecast is added.
        qint64 minutes = balance.balanceMinutes;
        if (entries) {
            minutes = 0;
            // The base adds up all bookings up to the month's last day, starting from zero, so the
            // list has to reach back to the account's first booking.
            const QDate last = month.lastDay();
            for (const AccountEntryDto &entry : *entries) {
                if (entry.date <= last)
                    minutes += entry.minutes;
            }
        }
        bool holdsEffect = false;
        // Effects accumulate: one dated in March also changes April and every later month, and
        // marks those months as forecast.
        for (const ForecastEffectDto &effect : std::as_const(effects)) {
            if (YearMonth::fromDate(effect.date) <= month) {
                minutes += effect.minutes;
                holdsEffect = true;
            }
        }
        AccountMonthValue value{.month = month, .minutes = minutes, .isForecast = month > current || holdsEffect};
        for (const ExpiringCreditDto &credit : balance.knownExpiries()) {
            // Credits that expired before today are left out even if they fall in this month; one
            // that expires today still counts.
            if (!month.contains(credit.expiresOn) || credit.expiresOn < today)
                continue;
            value.expiringMinutes += credit.minutes;
            if (!value.firstExpiry)
                value.firstExpiry = credit.expiresOn;
        }
        values.append(value);
    }
    return values;
}

QString accountChartSemantics(const QList<AccountMonthValue> &values)
{
    QStringList months;
    QStringList expiries;
    for (const AccountMonthValue &value : values) {
        months.append(monthName(value.month.month()) + u' ' + withUnit(value.minutes)
                      + (value.isForecast ? u" (Prognose)"_s : QString()));
        if (value.expiringMinutes > 0 && value.firstExpiry)
            expiries.append(withUnit(value.expiringMinutes) + u" verfallen am "_s + formatDayMonth(*value.firstExpiry));
    }
    QString text = u"Verlauf des Saldos: "_s + months.join(u", "_s) + u'.';
    if (!expiries.isEmpty())
        text += u' ' + expiries.join(u", "_s);
    return text;
}

// Lists requests, forecast effects and credited effects of one account by date. Requests must be
// handled first, because they collect the approved minutes that the forecast loop then takes out
// of the monthly debits.
QList<PlannedItem> plannedItems(const AccountBalanceDto &balance, const QList<TimeOffRequestDto> &requests,
                                const QDate &today)
{
    const AccountTypeDto &type = balance.accountType;
    QSet<YearMonth> debitMonths;
    for (const ForecastEffectDto &effect : balance.forecast) {
        if (effect.kind == AccountEntryKind::AbsenceDebit)
            debitMonths.insert(YearMonth::fromDate(effect.date));
    }
    // The approved minutes of each month with a planned absence debit: that debit already holds them.
    QHash<YearMonth, qint64> approvedInDebits;

    QList<PlannedItem> items;
    for (const TimeOffRequestDto &request : requests) {
        if (request.accountType.id != type.id)
            continue;
        const YearMonth month = YearMonth::fromDate(request.date);
        // An approved request in the past stays listed while the forecast still has an absence
        // debit for its month, since its minutes are part of that debit. Open requests are listed
        // whatever their date.
        const bool approved = request.status == TimeOffStatus::Approved
            && (request.date >= today || debitMonths.contains(month));
        if (!approved && request.status != TimeOffStatus::Requested)
            continue;
        // Open requests are not collected, as the forecast does not contain them yet; taking them
        // out of the debit would make the rest too small.
        if (approved && debitMonths.contains(month))
            approvedInDebits[month] += request.minutes;
        QString subtitle = u"wartet auf Stationsleitung · noch nicht in der Prognose"_s;
        if (approved) {
            subtitle = request.decidedBy ? u"genehmigt von "_s + request.decidedBy->displayName : u"genehmigt"_s;
        }
        items.append({.date = request.date,
                      .badge = requestBadge(request, type),
                      .title = formatWeekdayDayMonth(request.date) + u" · "_s + timeOffWhat(request),
                      .subtitle = subtitle,
                      .minutes = -request.minutes,
                      .status = approved ? PlannedStatus::Approved : PlannedStatus::Requested,
                      .key = u"request-"_s + QString::number(request.id)});
    }

    for (const ForecastEffectDto &effect : balance.forecast) {
        const YearMonth month = YearMonth::fromDate(effect.date);
        // Request minutes are positive and debits negative, so adding them leaves the unexplained
        // rest: a debit of -960 with 720 approved minutes becomes -240. Taking the sum also
        // removes it, so a second debit in that month keeps its full amount.
        qint64 amount = effect.minutes;
        // The first absence debit of a month takes up the month's approved requests; the line shows the rest.
        if (effect.kind == AccountEntryKind::AbsenceDebit)
            amount += approvedInDebits.take(month);
        // The approved requests explain the whole debit, as with -720 and 720, and are already
        // listed one by one.
        if (amount == 0)
            continue;
        // Once reduced, the amount no longer matches the effect's own comment, so the line gets a
        // general title and a dash as its badge.
        const bool adjusted = amount != effect.minutes;
        // The key is built from month, kind and rule, not from the amount, so it stays the same
        // when approved requests change the rest.
        items.append({.date = effect.date,
                      .badge = adjusted ? u"\u2013"_s : effectBadge(effect),
                      .title = adjusted ? u"Weitere Abwesenheiten im "_s + formatMonthYear(month.year(), month.month())
                                        : effectTitle(effect),
                      .subtitle = effectSubtitle(effect),
                      .minutes = amount,
                      .status = PlannedStatus::Planned,
                      .key = u"effect-"_s + monthKey(month) + u'-' + wireValue(effect.kind, effect.kindWire)
                          + ruleIdSuffix(effect.ruleId)});
    }

    // Shown for information: these minutes are already in the balance and must not be added to it
    // again.
    for (const ForecastEffectDto &credit : balance.credited) {
        items.append({.date = credit.date,
                      .badge = effectBadge(credit),
                      .title = effectTitle(credit),
                      .subtitle = u"Dienst absolviert · schon im Saldo, gebucht beim Monatsabschluss"_s,
                      .minutes = credit.minutes,
                      .status = PlannedStatus::Credited,
                      .key = u"credited-"_s + monthKey(YearMonth::fromDate(credit.date)) + ruleIdSuffix(credit.ruleId)});
    }

    // Stable: on one day requests, then forecast effects, then credited ones, each in its own order.
    sortByDate(items, &PlannedItem::date);
    return items;
}

// Shortens a booking comment for display: with the rule name X, "Monatsabschluss 2 × N (Regel
// „X“)" becomes "2 × N". Text that does not match exactly stays as it is.
QString creditText(const QString &comment, const std::optional<QString> &ruleName)
{
    static const QString closing = u"Monatsabschluss "_s;
    QString text = comment;
    if (ruleName) {
        // Searched as plain text, not as a pattern, so brackets or dots in a rule name need no
        // escaping.
        const QString mention = u" (Regel „"_s + *ruleName + u"“)"_s;
        const qsizetype at = text.indexOf(mention);
        if (at >= 0)
            text.remove(at, mention.size());
    }
    if (text.startsWith(closing))
        text.remove(0, closing.size());
    return text;
}

// Newest first, and on the same day the higher id first. The sort puts the bookings of a month
// next to each other, so comparing with the last group is enough to detect a new month. Months
// without bookings get no group.
QList<AccountEntryGroup> groupEntriesByMonth(const QList<AccountEntryDto> &entries)
{
    QList<AccountEntryDto> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const AccountEntryDto &a, const AccountEntryDto &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id > b.id;
    });
    QList<AccountEntryGroup> groups;
    for (const AccountEntryDto &entry : std::as_const(sorted)) {
        const YearMonth month = YearMonth::fromDate(entry.date);
        if (groups.isEmpty() || groups.last().month != month)
            groups.append({.entries = {}, .month = month});
        groups.last().entries.append(entry);
    }
    return groups;
}

// The most specific statement wins: quota, then cap, then how credits arise together with their
// expiry. A quota or cap is returned alone, without the expiry.
QString accountRuleText(const AccountTypeDto &type, const std::optional<QuotaFigures> &quota,
                        const QList<AccrualRuleRefDto> &rules)
{
    if (quota)
        return u"Jahreskontingent "_s + withUnit(quota->allotmentMinutes);
    if (type.capMinutes)
        return u"Obergrenze "_s + withUnit(*type.capMinutes);
    QString expiry;
    if (type.expiryMonths) {
        const qint64 months = *type.expiryMonths;
        expiry = u"verfällt nach "_s + QString::number(months) + (months == 1 ? u" Monat"_s : u" Monaten"_s);
    }
    QString summary;
    if (rules.isEmpty()) {
        // With neither rules nor a night credit, the description comes first, then the end of
        // validity, then the expiry; the result is empty when none of them is set.
        if (type.nightCreditMinutes < 1) {
            if (type.description && !type.description->isEmpty())
                return *type.description;
            if (type.validUntil)
                return u"gültig bis "_s + formatDate(*type.validUntil);
            return expiry;
        }
        summary = u"+"_s + withUnit(type.nightCreditMinutes) + u" je Nachtdienst"_s;
    } else if (rules.size() == 1) {
        summary = rules.first().summary;
    } else {
        summary = QString::number(rules.size()) + u" Gutschrift-Regeln"_s;
    }
    // The separator appears only when there is an expiry to follow it.
    return expiry.isEmpty() ? summary : summary + u" · "_s + expiry;
}

// Gives nothing without a positive daily target, which also rules out a division by zero.
std::optional<QString> formatWorkdays(qint64 minutes, const std::optional<qint64> &dailyTargetMinutes)
{
    if (!dailyTargetMinutes || *dailyTargetMinutes <= 0)
        return std::nullopt;
    // Rounding comes before the choice of singular or plural, so the word fits the number shown:
    // 490 minutes at a target of 480 round to 1.0 and read "Tag", while 720 give 1.5 and "Tage".
    const double days = roundHalfUp(double(minutes) / double(*dailyTargetMinutes), 1);
    return u"≈ "_s + formatDecimalCompact(days, 1) + (days == 1.0 ? u" Tag"_s : u" Tage"_s);
}

QString formatMonthNumeric(const QDate &date)
{
    // The month is padded to two digits, so March 2026 becomes "03/2026".
    return u"%1/%2"_s.arg(date.month(), 2, 10, QChar(u'0')).arg(date.year());
}
