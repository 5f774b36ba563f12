/*
 * Selects the account that pays for time off and words requests in German, without keeping state.
 * The chosen balance gives the short label, and the entry names are all built from that label, so
 * they agree with each other. The texts about a request are derived from its kind, status and
 * optional fields, with a more general wording or no text where a field is absent.
 */
#include "features/time_off/time_off_texts.h"

#include "core/format/formatters.h"
#include "core/models/account_models.h"
#include "core/models/plan_models.h"
#include "core/models/time_off_models.h"
#include "features/time_off/time_off_rules.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Absent and empty texts are treated alike, so no label is followed by empty quotation marks.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

// Two passes make a flagged active account win over the code match wherever it stands in the list.
// The second pass checks neither flag.
std::optional<AccountBalanceDto> timeOffBalanceOf(const QList<AccountBalanceDto> &balances)
{
    for (const AccountBalanceDto &balance : balances) {
        if (balance.accountType.timeOffUsable && balance.accountType.active)
            return balance;
    }
    for (const AccountBalanceDto &balance : balances) {
        if (balance.accountType.code == u"NACHT_GUT")
            return balance;
    }
    return std::nullopt;
}

// The requested account must be usable for time off but need not be active; an unknown or unusable
// id falls back to the general choice.
std::optional<AccountBalanceDto> timeOffBalanceOf(const QList<AccountBalanceDto> &balances,
                                                 std::optional<qint64> accountTypeId)
{
    if (accountTypeId) {
        for (const AccountBalanceDto &balance : balances) {
            if (balance.accountType.id == *accountTypeId && balance.accountType.timeOffUsable)
                return balance;
        }
    }
    return timeOffBalanceOf(balances);
}

QString timeOffLabelOf(const std::optional<AccountBalanceDto> &balance)
{
    return balance ? balance->accountType.timeOffShortName() : u"NG"_s;
}

// The extern declaration in the included header gives this constant external linkage; a
// namespace-scope const would otherwise be local to this source file.
const QString kVacationAccountCode = u"URLAUB"_s;

// Without a balance the names use "NG", as in "NG-Tag", and chargesVacation is false.
TimeOffEntryNames timeOffEntryNames(const std::optional<AccountBalanceDto> &balance)
{
    const QString label = timeOffLabelOf(balance);
    return {.label = label,
            .fullDay = u"Ganzer Tag mit "_s + label,
            .freeDay = label + u"-Tag"_s,
            .request = label + u" anfragen"_s,
            .wholeDayAccount = u"Ganzer Tag aus dem "_s + label + u"-Konto"_s,
            .chargesVacation = balance && balance->accountType.code == kVacationAccountCode};
}

QString timeOffWhat(const TimeOffRequestDto &request)
{
    if (request.kind == TimeOffKind::EarlyEnd && request.newEnd)
        return u"früher gehen bis "_s + request.newEnd->toString();
    // The replaced duty is named only if it was timed work with a label. A free or untimed shift
    // gives the plain whole-day text.
    if (const std::optional<TimeOffShiftDto> &shift = request.originalShift;
        shift && shift->start && shift->end && isTimeOffWorkCategory(shift->category) && !shift->label.isEmpty())
        return u"ganzer Tag statt "_s + shift->label;
    return u"ganzer Tag"_s;
}

QString upperFirst(QString text)
{
    // The guard is needed because an empty string has no element at index 0.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString timeOffDays(const QList<TimeOffRequestDto> &days)
{
    // The assertion works in debug builds only, and first() needs an element, so callers must rule
    // out an empty list. The days need not be consecutive: Monday and Wednesday alone give that
    // span with "2 Tage".
    Q_ASSERT(!days.isEmpty());
    if (days.size() == 1)
        return formatWeekdayDayMonth(days.first().date);
    return formatWeekdayDayMonth(days.first().date) + u" – "_s + formatWeekdayDayMonth(days.last().date) + u" · "_s
        + QString::number(days.size()) + u" Tage"_s;
}

QString timeOffBalanceLine(const QString &label, const QDate &date, qint64 minutes)
{
    return label + u"-Guthaben am "_s + formatDayMonth(date) + u": "_s + formatMinutes(minutes, {.withUnit = true})
        + u" (Prognose)"_s;
}

std::optional<QString> timeOffReason(const TimeOffRequestDto &request)
{
    switch (request.status) {
    case TimeOffStatus::Requested:
    case TimeOffStatus::Withdrawn:
        return std::nullopt;
    case TimeOffStatus::Approved:
        // Self-approval takes precedence, so a comment stored with it is not shown.
        if (request.selfApproved)
            return u"Selbst genehmigt (einzige Leitung)"_s;
        if (hasText(request.decisionComment))
            return u"Kommentar: "_s + germanQuoted(*request.decisionComment);
        return std::nullopt;
    case TimeOffStatus::Rejected:
        if (hasText(request.decisionComment))
            return u"Begründung: "_s + germanQuoted(*request.decisionComment);
        return std::nullopt;
    case TimeOffStatus::Revoked: {
        QStringList parts;
        if (hasText(request.revokeReason))
            parts.append(u"Grund: "_s + germanQuoted(*request.revokeReason));
        if (request.revokedBy)
            parts.append(u"von "_s + request.revokedBy->displayName);
        // Joining a list puts the separator only between parts that exist; a reason alone has no
        // trailing dot.
        return parts.join(u" · "_s);
    }
    }
    // Reached only for a value outside the listed statuses. Having no default case lets compilers
    // warn when a new status is not handled.
    return std::nullopt;
}
