/*
 * Turns plan changes, history entries and open requests into the German strings the log shows.
 * Small formatters for days, ranges, durations and names feed the longer titles, pills and lines,
 * so a change to logDay() or logDelta() reaches the texts built on them. The cell value texts ask
 * logIsFreeDash() first: once it returns false, the optional value is known to be set and is
 * dereferenced without another test. The rejected status is tested before the kind, because the
 * wording by kind speaks of an approved change.
 */
#include "features/activity/log_wording.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/wire_enum.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kEnDash = QStringLiteral("–");
const QString kDot = QStringLiteral(" · ");

QString weekdayOf(const QDate &day)
{
    return weekdayShortName(day.dayOfWeek());
}

// An empty code counts as no code, so the callers then name the value by its times.
bool hasCode(const PlanCellValue &value)
{
    return value.code && !value.code->isEmpty();
}

// The account's label of a time-off change: "Urlaub" or "NG" without a record.
QString accountLabel(const PlanChange &change)
{
    // An empty label is treated like a missing record; the fallback then depends on the kind
    // alone.
    if (change.timeOff && !change.timeOff->accountLabel.isEmpty())
        return change.timeOff->accountLabel;
    return change.kind == PlanChangeKind::Vacation ? QStringLiteral("Urlaub") : QStringLiteral("NG");
}

QString kindLabel(PlanChangeKind kind)
{
    return enumLabel(kind);
}

// Brings its own leading blank and is empty at 0, so callers can append it without a test: 90
// gives " +1:30 h", 0 gives nothing.
QString deltaSuffix(qint64 minutes)
{
    return minutes == 0 ? QString() : u' ' + logDelta(minutes);
}

// Lists the days after the verb, which must end in a blank: "gibst " with code F on 5 March 2025
// gives "gibst F Mi 05.03.". No days give an empty string, without the verb, so the caller can
// drop the whole part.
QString swapDays(const QString &verb, const QList<PlanOpenSwapDay> &days, bool before)
{
    if (days.isEmpty())
        return {};
    QStringList texts;
    for (const PlanOpenSwapDay &day : days)
        texts << logValueCode(before ? day.before : day.after) + u' ' + logDay(day.date);
    return verb + texts.join(QStringLiteral(", "));
}

} // namespace

QString logDay(const QDate &day)
{
    return weekdayOf(day) + u' ' + formatDayMonth(day);
}

// A missing end or an end equal to the start gives one day. Within one month the first day leaves
// out its month; otherwise both days are written in full, as in "Mo 31.03.–Mi 02.04.".
QString logRange(const QDate &from, const std::optional<QDate> &to)
{
    if (!to || *to == from)
        return logDay(from);
    // The year is compared too, so March of one year to March of the next does not take the short
    // form.
    if (to->year() == from.year() && to->month() == from.month())
        return weekdayOf(from) + u' ' + QStringLiteral("%1").arg(from.day(), 2, 10, QLatin1Char('0')) + u'.' + kEnDash
               + logDay(*to);
    return logDay(from) + kEnDash + logDay(*to);
}

// Only 1 takes the singular, so 0 gives "0 Tage".
QString logDays(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Tag") : QString::number(count) + QStringLiteral(" Tage");
}

QString logDelta(qint64 minutes)
{
    // Zero has no direction and gets the ± sign, so it never reaches the signed formatter.
    if (minutes == 0)
        return QStringLiteral("±0 h");
    QString text = formatMinutes(minutes, {.signedValue = true, .withUnit = true});
    // Swaps the hyphen for the real minus sign wherever the formatter put it; a text without a
    // hyphen passes unchanged.
    const qsizetype minus = text.indexOf(u'-');
    if (minus >= 0)
        text.replace(minus, 1, QChar(0x2212));
    return text;
}

// Shortens to the first word and the initial of the last one, leaving out the words between: "Anna
// Maria Berg" becomes "Anna B.". A single word comes back trimmed and an empty name stays empty.
QString logShortName(const QString &displayName)
{
    // Static, so the pattern is built once and not on every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = displayName.trimmed();
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (words.size() < 2)
        return trimmed;
    const QString &last = words.constLast();
    // One code point: a surrogate pair stays whole.
    const qsizetype length = last.size() > 1 && last.at(0).isHighSurrogate() && last.at(1).isLowSurrogate() ? 2 : 1;
    return words.constFirst() + u' ' + last.left(length) + u'.';
}

// The day is taken after the conversion to local time: 23:30 UTC on 4 March falls on 05.03. in a
// zone one hour ahead.
QString logMoment(const QDateTime &at)
{
    return formatDayMonth(at.toLocalTime().date()) + u' ' + formatClock(at);
}

// The caller's suffix follows after a blank; only 1 takes the singular.
QString logChangeCount(qint64 count, const QString &suffix)
{
    const QString number = count == 1 ? QStringLiteral("1 Änderung") : QString::number(count) + QStringLiteral(" Änderungen");
    return number + u' ' + suffix;
}

bool logIsFreeDash(const std::optional<PlanCellValue> &value)
{
    if (!value)
        return true;
    // A free type with another code is not a dash and keeps that code in the texts.
    return value->category == ShiftCategory::Free && value->code && value->code->toUpper() == QStringLiteral("X");
}

QString logTimes(const std::optional<PlanCellValue> &value)
{
    return value ? CustomTime::label(value->start, value->end) : QString();
}

// Code and times, such as "F 07:00–15:30". A value without a code is named by its times alone, and
// one without times shows just the code.
QString logValueText(const std::optional<PlanCellValue> &value)
{
    if (logIsFreeDash(value))
        return QStringLiteral("frei");
    if (!hasCode(*value))
        return CustomTime::entryName(value->start, value->end);
    const QString times = logTimes(value);
    return times.isEmpty() ? *value->code : *value->code + u' ' + times;
}

// The short form of logValueText(): the times appear only when there is no code to show.
QString logValueCode(const std::optional<PlanCellValue> &value)
{
    if (logIsFreeDash(value))
        return QStringLiteral("frei");
    return hasCode(*value) ? *value->code : CustomTime::entryName(value->start, value->end);
}

// Prefers figures over names: working time and break if there are any, then the type's name, then
// the code.
QString logWorkLine(const std::optional<PlanCellValue> &value)
{
    if (logIsFreeDash(value))
        return QStringLiteral("frei");
    QStringList parts;
    // Zero minutes are shown only if both start and end are set. Without them, 0 would read as a
    // result where no time was entered.
    if ((value->start && value->end) || value->workMinutes > 0)
        parts << formatMinutes(value->workMinutes, {.withUnit = true});
    if (value->breakMinutes && *value->breakMinutes > 0)
        parts << QStringLiteral("Pause %1 min").arg(*value->breakMinutes);
    if (!parts.isEmpty())
        return parts.join(kDot);
    if (value->name && !value->name->isEmpty())
        return *value->name;
    return logValueCode(value);
}

// Titles for the list card. Swaps and time off are worded here and ignore the title the change
// carries; revoked, sick and unknown changes use that title and fall back to a fixed word.
QString logCardTitle(const PlanChange &change)
{
    const QString &title = change.title;
    // Must come before the switch, which would call a rejected time off "genehmigt" and a rejected
    // swap "Getauscht".
    if (change.status == PlanChangeStatus::Rejected) {
        if (change.kind == PlanChangeKind::Swapped)
            return QStringLiteral("Tausch abgelehnt");
        if (change.kind == PlanChangeKind::TimeOff || change.kind == PlanChangeKind::Vacation)
            return accountLabel(change) + QStringLiteral(" abgelehnt");
        return title.isEmpty() ? QStringLiteral("Abgelehnt") : title;
    }
    switch (change.kind) {
    case PlanChangeKind::Swapped:
        // The swap record and its counterpart can each be missing; the title then does without a
        // name.
        if (change.swap && change.swap->counterpart)
            return QStringLiteral("Getauscht mit ") + logShortName(change.swap->counterpart->displayName);
        return QStringLiteral("Getauscht");
    case PlanChangeKind::TimeOff:
    case PlanChangeKind::Vacation:
        return accountLabel(change) + QStringLiteral(" genehmigt");
    case PlanChangeKind::TimeOffRevoked:
        return title.isEmpty() ? accountLabel(change) + QStringLiteral(" widerrufen") : title;
    case PlanChangeKind::Sick:
        return title.isEmpty() ? QStringLiteral("Krank gemeldet") : title;
    case PlanChangeKind::Unknown:
        return title.isEmpty() ? QStringLiteral("Geändert") : title;
    default:
        return kindLabel(change.kind);
    }
}

// The other way round from logCardTitle(): the change's own title wins, and the card wording is
// only the fallback.
QString logDetailTitle(const PlanChange &change)
{
    return change.title.isEmpty() ? logCardTitle(change) : change.title;
}

// Returns no pill for revoked time off, the end of a sickness and a plan release, so callers have
// to test the result. A rejection overrides the kind and hides any hours or days.
std::optional<LogPillContent> logPill(const PlanChange &change)
{
    if (change.status == PlanChangeStatus::Rejected)
        return LogPillContent{QStringLiteral("Abgelehnt"), LogTone::Rejected};
    switch (change.kind) {
    case PlanChangeKind::TimeOff: {
        const QString label = accountLabel(change);
        const qint64 minutes = change.timeOff ? change.timeOff->minutes : 0;
        // With 0 minutes or no record the pill shows the account label alone, not a zero duration.
        const QString text = minutes > 0 ? formatMinutes(minutes, {.withUnit = true}) + u' ' + label : label;
        return LogPillContent{text, LogTone::TimeOff};
    }
    case PlanChangeKind::Vacation:
        // Without a record the change counts as one day; the sick pill below does the same.
        return LogPillContent{logDays(change.timeOff ? change.timeOff->days : 1), LogTone::Vacation};
    case PlanChangeKind::Sick:
        return LogPillContent{logDays(change.sick ? change.sick->days : 1), LogTone::Sick};
    case PlanChangeKind::TimeOffRevoked:
    case PlanChangeKind::SickEnded:
    case PlanChangeKind::PlanReleased:
        return std::nullopt;
    case PlanChangeKind::Swapped:
        // A swap shows its difference in hours but stays neutral, whichever way the hours go.
        return LogPillContent{logDelta(change.deltaMinutes), LogTone::Neutral};
    default:
        break;
    }
    // The sign of the difference picks the tone, not the kind: a changed shift with −60 minutes is
    // Shortened, with +60 More, and with 0 Neutral. Deleted matters only when hours are lost.
    LogTone tone = LogTone::Neutral;
    if (change.deltaMinutes > 0)
        tone = LogTone::More;
    else if (change.deltaMinutes < 0)
        tone = change.kind == PlanChangeKind::Deleted ? LogTone::Deleted : LogTone::Shortened;
    return LogPillContent{logDelta(change.deltaMinutes), tone};
}

// The viewer is tested first, so they read "du" whatever their role or name. System actions and
// actors without a name share one fixed name.
QString logActorName(const ActivityActor &actor, const LogActorNameOptions &options)
{
    // Without a known viewer nobody can match, so the first test has to stay.
    if (options.selfId && actor.id == options.selfId)
        return QStringLiteral("du");
    if (actor.role == ActivityActorRole::System || actor.displayName.isEmpty())
        return QStringLiteral("Velmoranthix");
    // Only the two admin roles are spelled out after the name; other roles add nothing.
    if (options.withRole && (actor.role == ActivityActorRole::StationAdmin || actor.role == ActivityActorRole::OrgAdmin))
        return actor.displayName + QStringLiteral(", ") + enumLabel(actor.role);
    return actor.displayName;
}

QString logActorLine(const PlanChange &change, std::optional<qint64> viewerId)
{
    QString name = logActorName(change.actor, {.selfId = viewerId});
    // Capitalised because the name opens the line. This compares with the exact word from
    // logActorName(), so the two must change together.
    if (name == QStringLiteral("du"))
        name = QStringLiteral("Du");
    QStringList parts{name, formatDayMonth(change.at.toLocalTime().date()) + QStringLiteral(" um ") + formatClock(change.at)};
    // A rejection is left out here, which leaves the name and the time.
    if (const auto pill = logPill(change); pill && pill->tone != LogTone::Rejected)
        parts << pill->text;
    return parts.join(kDot);
}

// Returns nothing only if there is no comment. The viewer's own comment is signed "du", another's
// with the full display name, and an unknown or nameless author leaves the quote unsigned.
std::optional<QString> logCommentText(const PlanChange &change, std::optional<qint64> viewerId)
{
    if (!change.comment)
        return std::nullopt;
    QString author;
    if (change.commentBy)
        author = viewerId && change.commentBy->id == *viewerId ? QStringLiteral("du") : change.commentBy->displayName;
    // U+201E and U+201C are the German opening and closing quotation marks.
    const QString quoted = QChar(0x201E) + *change.comment + QChar(0x201C);
    return author.isEmpty() ? quoted : quoted + QStringLiteral(" – ") + author;
}

// One line per history entry. Depending on the kind it shows the new value, the old one or both; a
// missing value reads "frei".
QString logHistoryTitle(const PlanDayHistoryEntry &entry)
{
    const QString k = kindLabel(entry.kind);
    const QString d = deltaSuffix(entry.deltaMinutes);
    const auto &b = entry.before;
    const auto &a = entry.after;
    switch (entry.kind) {
    case PlanChangeKind::PlanReleased:
        return QStringLiteral("Plan freigegeben");
    case PlanChangeKind::Sick:
        return QStringLiteral("Krank gemeldet");
    case PlanChangeKind::SickEnded:
        return QStringLiteral("Gesund gemeldet");
    case PlanChangeKind::TimeOff:
    case PlanChangeKind::Vacation:
        return k + QStringLiteral(" genehmigt · ") + logValueText(a);
    case PlanChangeKind::TimeOffRevoked:
        return QStringLiteral("Widerrufen · ") + logValueText(a);
    case PlanChangeKind::Deleted:
        // The old value is named, since it is the one that was removed.
        return QStringLiteral("Gelöscht · ") + logValueText(b) + d;
    case PlanChangeKind::Swapped:
        return QStringLiteral("Getauscht · ") + logValueCode(b) + QStringLiteral(" ⇄ ") + logValueCode(a);
    case PlanChangeKind::Extended:
    case PlanChangeKind::Shortened:
        // With an unchanged start only the new end is worth naming, and with an unchanged end only
        // the new start. Moving 07:00–15:30 to 07:00–16:30 names 16:30 and adds "+1:00 h" if the
        // entry carries 60 minutes. The last test also guards the dereference, as two missing
        // times compare equal.
        if (b && a && b->start == a->start && a->end)
            return k + QStringLiteral(" · bis ") + a->end->toString() + d;
        if (b && a && b->end == a->end && a->start)
            return k + QStringLiteral(" · ab ") + a->start->toString() + d;
        // Both times moved, or one of the values is missing, so the whole new value is shown.
        return k + kDot + logValueText(a) + d;
    case PlanChangeKind::Changed:
    case PlanChangeKind::Unknown:
        return k + kDot + logValueText(b) + QStringLiteral(" → ") + logValueText(a);
    case PlanChangeKind::Entered:
    case PlanChangeKind::Cover:
        // Entered and Cover use the return below the switch, as would any kind it does not list.
        break;
    }
    return k + kDot + logValueText(a) + d;
}

// Who, in which phase and when. The phase and the release mark are independent, so an entry can
// show both or neither.
QString logHistoryMeta(const PlanDayHistoryEntry &entry, std::optional<qint64> viewerId)
{
    QString who = logActorName(entry.actor, {.selfId = viewerId, .withRole = false});
    // Depends on the exact "du" from logActorName(), as logActorLine() does.
    if (who == QStringLiteral("du"))
        who = QStringLiteral("von dir");
    // The release itself gets only name and moment; the phase and the release mark are skipped.
    if (entry.kind == PlanChangeKind::PlanReleased)
        return who + kDot + logMoment(entry.at);
    if (entry.phase == PlanStatus::Writing)
        who += QStringLiteral(" in der Schreibphase");
    QStringList parts{who};
    if (entry.afterRelease)
        parts << QStringLiteral("nach der Freigabe");
    parts << logMoment(entry.at);
    return parts.join(kDot);
}

// A swap without a known counterpart and a time off without a label still get a title, and an
// unknown type reads "Anfrage".
QString logOpenRequestTitle(const PlanOpenRequest &request)
{
    switch (request.type) {
    case PlanOpenRequestType::Swap:
        if (request.swap && request.swap->counterpart)
            return QStringLiteral("Tausch mit ") + logShortName(request.swap->counterpart->displayName);
        return QStringLiteral("Tausch");
    case PlanOpenRequestType::TimeOff: {
        const bool labelled = request.timeOff && !request.timeOff->accountLabel.isEmpty();
        return (labelled ? request.timeOff->accountLabel : QStringLiteral("NG")) + QStringLiteral(" beantragt");
    }
    case PlanOpenRequestType::Unknown:
        break;
    }
    return QStringLiteral("Anfrage");
}

// For a swap, what the viewer gives and gets; otherwise the days asked for with their length. A
// swap request without its swap record falls through to the second part.
QString logOpenRequestSubline(const PlanOpenRequest &request)
{
    if (request.type == PlanOpenRequestType::Swap && request.swap) {
        QStringList parts;
        // Given days show the value before the swap, received days the value after it. An empty
        // side is left out, and the arrow goes with it.
        if (const QString gives = swapDays(QStringLiteral("gibst "), request.swap->gives(), true); !gives.isEmpty())
            parts << gives;
        if (const QString gets = swapDays(QStringLiteral("bekommst "), request.swap->gets(), false); !gets.isEmpty())
            parts << gets;
        return parts.join(QStringLiteral(" ⇄ "));
    }
    if (!request.timeOff)
        return logDay(request.date);
    const PlanChangeTimeOff &timeOff = *request.timeOff;
    // A missing start falls back to the request's own date and a missing end to the start, so a
    // request without either reads as a single day.
    const QDate from = timeOff.from.value_or(request.date);
    const QDate to = timeOff.to.value_or(from);
    QStringList parts{from == to ? logDay(from) : logDay(from) + kEnDash + logDay(to)};
    // Leaving early names the new end in place of a day count. Vacation always gets its count,
    // even "1 Tag"; other time off only from two days on.
    if (timeOff.kind == TimeOffKind::EarlyEnd && timeOff.newEnd)
        parts << QStringLiteral("früher gehen ab ") + timeOff.newEnd->toString();
    else if (timeOff.vacation || timeOff.days > 1)
        parts << logDays(timeOff.days);
    // Minutes are left out for vacation, which is counted in days.
    if (!timeOff.vacation && timeOff.minutes > 0)
        parts << formatMinutes(timeOff.minutes, {.withUnit = true});
    return parts.join(kDot);
}
