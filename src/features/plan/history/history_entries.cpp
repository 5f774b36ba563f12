/*
 * Turns plan history entries into kinds, German texts and filter names. historyKindOf sorts the
 * actions into a few kinds, on which the titles, second lines and row authors branch.
 * HistoryValue::parse reads an old or new value back into a code or a time range, which its other
 * methods resolve against the plan's shift types. pairSwaps matches the rows of a swap and returns
 * the parties by entry id; callers pass these on to the title, author and meta functions. Apart
 * from constants no state is kept, so the calls need no order beyond that.
 */
#include "features/plan/history/history_entries.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"
#include "core/models/wire_enum.h"

#include <QRegularExpression>

#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

const QString kDot = u" · "_s;

// Two missing users are not the same user, so an entry with neither author nor target does not
// count as made by the person concerned.
bool sameUser(const std::optional<UserRef> &a, const std::optional<UserRef> &b)
{
    return a && b && a->id == b->id;
}

// True only if both users are present, which is why writingPhaseNote may dereference the target
// after this check.
bool authorIsTarget(const PlanHistoryEntryDto &entry)
{
    return sameUser(entry.user, entry.targetUser);
}

QString capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// An abbreviation ("NG genehmigt") keeps its capitals.
QString lowerFirst(const QString &text)
{
    if (text.isEmpty() || (text.size() > 1 && text.at(1).isUpper()))
        return text;
    return text.left(1).toLower() + text.mid(1);
}

// Needs an exact match with a wire name. A missing and an unknown text both give nothing, and the
// callers then fall back to the raw text.
std::optional<PlanStatus> statusOfWire(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    for (const auto &member : wireMembers<PlanStatus>()) {
        if (enumWire(member.value) == *text)
            return member.value;
    }
    return std::nullopt;
}

QString statusLabelOf(const std::optional<QString> &text)
{
    if (const auto status = statusOfWire(text))
        return enumLabel(*status);
    // An unknown status is shown as delivered, a missing one as a dash.
    return text ? *text : u"–"_s;
}

// The fallback replaces only a missing value; a present one, even an empty one, goes through
// CustomTime::withoutName.
QString valueText(const std::optional<QString> &value, const QString &absent = u"–"_s)
{
    return value ? CustomTime::withoutName(*value) : absent;
}

// The person the change concerns comes before its author, who is named only when there is no
// target.
QString whoOf(const PlanHistoryEntryDto &entry)
{
    if (entry.targetUser)
        return entry.targetUser->displayName;
    if (entry.user)
        return entry.user->displayName;
    return u"Unbekannt"_s;
}

QString headOf(const PlanHistoryEntryDto &entry)
{
    QString head = whoOf(entry);
    if (entry.date)
        head += kDot + formatDayMonth(*entry.date);
    return head;
}

QString changeSentence(const PlanHistoryEntryDto &entry)
{
    return headOf(entry) + u": "_s + valueText(entry.oldValue) + u" → "_s + valueText(entry.newValue);
}

QString changeVerb(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Start:
        return u"eingetragen"_s;
    case HistoryKind::Delete:
        return u"gelöscht"_s;
    // Swap, status and writing kinds would end here too; historyEntryTitle returns for swaps
    // before it asks for a verb.
    default:
        return u"geändert"_s;
    }
}

} // namespace

HistoryKind historyKindOf(const PlanHistoryEntryDto &entry)
{
    switch (entry.action) {
    case PlanHistoryAction::AssignmentSet:
    case PlanHistoryAction::CoverApplied:
    case PlanHistoryAction::PoolSet:
        // Presence decides, not content: a missing old value means a first entry, while an empty
        // string already counts as an edit.
        return entry.oldValue ? HistoryKind::Edit : HistoryKind::Start;
    case PlanHistoryAction::AssignmentDeleted:
    case PlanHistoryAction::PoolDeleted:
        return HistoryKind::Delete;
    case PlanHistoryAction::SwapApplied:
        return HistoryKind::Swap;
    case PlanHistoryAction::StatusChanged:
        return HistoryKind::Status;
    case PlanHistoryAction::WritingCompleted:
    case PlanHistoryAction::WritingSkipped:
        return HistoryKind::Writing;
    // Time off, sickness and unknown actions all count as edits.
    default:
        return HistoryKind::Edit;
    }
}

bool isMilestone(HistoryKind kind)
{
    return kind == HistoryKind::Status || kind == HistoryKind::Writing;
}

namespace {

// Names and labels by the enumerations' order.
constexpr std::array<std::u16string_view, 6> kKindNames{u"start", u"edit", u"delete", u"swap", u"status", u"writing"};
constexpr std::array<std::u16string_view, 4> kQuickLabels{u"Alle", u"Nur ich", u"Nach Freigabe", u"Status"};
constexpr std::array<std::u16string_view, 4> kQuickKeys{u"all", u"mine", u"after-release", u"status"};
constexpr std::array<std::u16string_view, 3> kKindFilterLabels{u"Dienste eingetragen / geändert", u"Tausche",
                                                               u"Status & Schreibreihenfolge"};
constexpr std::array<std::u16string_view, 3> kKindFilterNames{u"duties", u"swaps", u"process"};

// Looks a text up by the enumerator's numeric value, so each table must list its texts in the
// order of its enumeration; a reordered enumerator would silently get another's label.
template<std::size_t N, typename E>
QString named(const std::array<std::u16string_view, N> &table, E value)
{
    // The unsigned cast makes a negative value huge, so the one comparison below covers both ends;
    // a value outside the table gives an empty string.
    const auto at = std::size_t(value);
    return at < N ? QString::fromUtf16(table[at].data(), qsizetype(table[at].size())) : QString();
}

} // namespace

QString historyKindName(HistoryKind kind)
{
    return named(kKindNames, kind);
}

QString historyQuickFilterLabel(HistoryQuickFilter filter)
{
    return named(kQuickLabels, filter);
}

QString historyQuickFilterKey(HistoryQuickFilter filter)
{
    return named(kQuickKeys, filter);
}

QString historyKindFilterLabel(HistoryKindFilter filter)
{
    return named(kKindFilterLabels, filter);
}

QString historyKindFilterName(HistoryKindFilter filter)
{
    return named(kKindFilterNames, filter);
}

// Reads the text of an old or new value; a missing or blank one gives the default HistoryValue. "F
// 06:45–13:15 (Zusatzdienst)" yields code "F", both times and the additional flag.
HistoryValue HistoryValue::parse(const std::optional<QString> &text)
{
    // Both patterns are anchored at the start only, so a suffix such as "(Zusatzdienst)" does not
    // prevent a match.
    static const QRegularExpression kCustom(u"^([0-9]{2}:[0-9]{2})–([0-9]{2}:[0-9]{2})"_s);
    static const QRegularExpression kTyped(u"^(\\S+)(?: ([0-9]{2}:[0-9]{2})–([0-9]{2}:[0-9]{2}))?"_s);

    // Trimmed again afterwards, because removing the name may leave blanks at the edge, and the
    // patterns expect the value at the very start.
    const QString trimmed = CustomTime::withoutName(text.value_or(QString()).trimmed()).trimmed();
    HistoryValue value;
    if (trimmed.isEmpty())
        return value;
    value.additional = trimmed.contains(u"(Zusatzdienst)"_s);

    // Has to come before the typed pattern, whose first group takes any run without blanks and
    // would read "07:00–15:00" as a code.
    if (const auto m = kCustom.match(trimmed); m.hasMatch()) {
        const auto start = LocalTime::tryParse(m.captured(1));
        const auto end = LocalTime::tryParse(m.captured(2));
        // If either half is not a time, matching goes on below and the whole run up to the next
        // blank becomes the code.
        if (start && end) {
            value.isCustom = true;
            value.start = start;
            value.end = end;
            return value;
        }
    }
    // The text is not empty and starts without a blank, so this pattern finds at least a code.
    const auto m = kTyped.match(trimmed);
    value.code = m.captured(1);
    if (m.hasCaptured(2)) {
        value.start = LocalTime::tryParse(m.captured(2));
        value.end = LocalTime::tryParse(m.captured(3));
        // Times are kept as a pair or not at all, so a half-read range never reaches the label.
        if (!value.start || !value.end) {
            value.start.reset();
            value.end.reset();
        }
    }
    return value;
}

// Compares codes exactly, case included, and takes the first match. The pointer leads into the
// plan's own list and must not outlive it.
const ShiftTypeDto *HistoryValue::typeIn(const MonthPlanDto &plan) const
{
    if (!code)
        return nullptr;
    for (const ShiftTypeDto &type : plan.shiftTypes()) {
        if (type.code == *code)
            return &type;
    }
    return nullptr;
}

QString HistoryValue::name(const MonthPlanDto &plan) const
{
    if (isEmpty())
        return u"leer"_s;
    if (isCustom)
        return CustomTime::entryName(start, end);
    if (const ShiftTypeDto *type = typeIn(plan))
        return type->name;
    // Relies on a value that is neither empty nor custom having a code, as parse produces it. A
    // code the plan no longer lists is shown as it is.
    return *code;
}

// Unlike name, this returns an empty string for an empty value or an unlisted code, so callers can
// tell that there is nothing to describe.
QString HistoryValue::describe(const MonthPlanDto &plan) const
{
    if (isEmpty())
        return {};
    if (isCustom)
        return CustomTime::entryName(start, end);
    const ShiftTypeDto *type = typeIn(plan);
    if (!type)
        return {};
    // Each end comes from the entry first, else from the type: a bare code whose type runs 06:45
    // to 13:15 is described with those times.
    const QString range = CustomTime::label(start ? start : type->startTime, end ? end : type->endTime);
    // Free types and absences show their name alone, even when times are known.
    const bool timed = type->category != ShiftCategory::Free && type->category != ShiftCategory::Absence;
    if (timed && !range.isEmpty())
        return type->name + u' ' + range;
    return type->name;
}

// Rows of one swap share this key: the same instant to the millisecond and the same comment.
// Converting to UTC first makes equal instants with different offsets give equal text.
QString swapGroupKey(const PlanHistoryEntryDto &entry)
{
    const QString instant = entry.timestamp.toUTC().toString(Qt::ISODateWithMs);
    // "|" marks a comment, "#" its absence: neither occurs in the instant.
    return entry.comment ? instant + u'|' + *entry.comment : instant + u'#';
}

// Finds the other person for every swap row. Two rows with the same key and targets 7 and 9 get
// each other as partner; a row that stands alone in its group is left out of the result.
QHash<qint64, SwapParties> pairSwaps(const QList<PlanHistoryEntryDto> &entries)
{
    // The groups hold pointers into the caller's list, so they are valid only during this call.
    QHash<QString, QList<const PlanHistoryEntryDto *>> groups;
    for (const PlanHistoryEntryDto &entry : entries) {
        if (entry.action == PlanHistoryAction::SwapApplied)
            groups[swapGroupKey(entry)].append(&entry);
    }
    QHash<qint64, SwapParties> result;
    for (const auto &group : std::as_const(groups)) {
        for (const PlanHistoryEntryDto *entry : group) {
            const PlanHistoryEntryDto *partner = nullptr;
            for (const PlanHistoryEntryDto *other : group) {
                // The partner is the first row of the group with another target. Several rows for
                // the same two people still pair, since rows with the entry's own target are
                // skipped.
                if (other->targetUser && !(entry->targetUser && other->targetUser->id == entry->targetUser->id)) {
                    partner = other;
                    break;
                }
            }
            if (!partner)
                continue;
            SwapParties parties;
            parties.partner = partner->targetUser;
            // An author who is one of the two swapping people is not an approver; only a third
            // person is recorded.
            if (entry->user && !sameUser(entry->user, entry->targetUser) && !sameUser(entry->user, parties.partner))
                parties.approver = entry->user;
            result.insert(entry->id, parties);
        }
    }
    return result;
}

std::optional<qint64> swapIdOf(const PlanHistoryEntryDto &entry)
{
    // The number may stand anywhere in the comment: "Tausch #42" gives 42.
    static const QRegularExpression kSwapId(u"Tausch #([0-9]+)"_s);
    if (!entry.comment)
        return std::nullopt;
    const auto m = kSwapId.match(*entry.comment);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = m.captured(1).toLongLong(&ok);
    // The pattern allows any number of digits, so a number too large for qint64 fails here and
    // counts as no id.
    if (!ok)
        return std::nullopt;
    return id;
}

// The id alone decides: a swap comment that contains it is treated as generated as a whole, and
// hasShownComment then suppresses it.
bool isGeneratedSwapComment(const PlanHistoryEntryDto &entry)
{
    return entry.action == PlanHistoryAction::SwapApplied && swapIdOf(entry).has_value();
}

bool hasShownComment(const PlanHistoryEntryDto &entry)
{
    return entry.comment && !entry.comment->trimmed().isEmpty() && !isGeneratedSwapComment(entry);
}

// One full sentence per entry. The switch has no default; a value outside the listed actions
// reaches the plain change sentence at the end.
QString describeHistoryEntry(const PlanHistoryEntryDto &entry)
{
    switch (entry.action) {
    case PlanHistoryAction::AssignmentSet:
    case PlanHistoryAction::Unknown:
        return changeSentence(entry);
    case PlanHistoryAction::AssignmentDeleted:
        return headOf(entry) + u": "_s + valueText(entry.oldValue, u"Dienst"_s) + u" gelöscht"_s;
    case PlanHistoryAction::StatusChanged:
        return u"Status: "_s + statusLabelOf(entry.oldValue) + u" → "_s + statusLabelOf(entry.newValue);
    case PlanHistoryAction::WritingCompleted:
        return whoOf(entry) + u" hat das Schreiben abgeschlossen"_s;
    case PlanHistoryAction::WritingSkipped:
        return whoOf(entry) + u" wurde beim Schreiben übersprungen"_s;
    case PlanHistoryAction::SwapApplied:
        return changeSentence(entry) + u" (Tausch)"_s;
    case PlanHistoryAction::TimeOffApplied:
        return changeSentence(entry) + u" (NG genehmigt)"_s;
    case PlanHistoryAction::TimeOffReverted:
        return changeSentence(entry) + u" (NG zurückgenommen)"_s;
    case PlanHistoryAction::SickApplied:
        return changeSentence(entry) + u" (Krankmeldung)"_s;
    case PlanHistoryAction::SickReverted:
        return changeSentence(entry) + u" (Krankmeldung zurückgenommen)"_s;
    case PlanHistoryAction::CoverApplied:
        return changeSentence(entry) + u" (eingesprungen)"_s;
    case PlanHistoryAction::SickMarked:
        // Reporting sick names the duty held before, reporting well the duty that applies
        // afterwards; a missing one reads "frei" in both.
        return headOf(entry) + u": "_s + valueText(entry.oldValue, u"frei"_s) + u" · krank gemeldet"_s;
    case PlanHistoryAction::SickUnmarked:
        return headOf(entry) + u": "_s + valueText(entry.newValue, u"frei"_s) + u" · gesund gemeldet"_s;
    case PlanHistoryAction::PoolSet:
        // Pool values are used as delivered, without valueText, so a person named after the dot
        // stays visible.
        return poolWhere(entry) + u": "_s + entry.oldValue.value_or(u"–"_s) + u" → "_s
               + entry.newValue.value_or(u"–"_s);
    case PlanHistoryAction::PoolDeleted:
        return poolWhere(entry) + u": "_s + entry.oldValue.value_or(u"Pool-Dienst"_s) + u" entfernt"_s;
    }
    return changeSentence(entry);
}

// Swaps and time off are handled first because their titles do not follow the verb pattern. The
// rest reads "Selbst geändert", "Geändert von" with the author's name, or "Geändert (System)"
// without an author.
QString historyEntryTitle(const PlanHistoryEntryDto &entry, const std::optional<SwapParties> &swap)
{
    const HistoryKind kind = historyKindOf(entry);
    if (kind == HistoryKind::Swap) {
        if (swap && swap->partner)
            return u"Tausch mit "_s + swap->partner->displayName;
        return u"Diensttausch"_s;
    }
    if (entry.action == PlanHistoryAction::TimeOffApplied || entry.action == PlanHistoryAction::TimeOffReverted) {
        const QString base =
            entry.action == PlanHistoryAction::TimeOffApplied ? u"NG genehmigt"_s : u"NG zurückgenommen"_s;
        return entry.user ? base + u" von "_s + entry.user->displayName : base + u" (System)"_s;
    }
    const QString verb = changeVerb(kind);
    if (!entry.user)
        return capitalize(verb) + u" (System)"_s;
    if (authorIsTarget(entry))
        return u"Selbst "_s + verb;
    return capitalize(verb) + u" von "_s + entry.user->displayName;
}

std::optional<QString> authorRoleLabel(const PlanHistoryEntryDto &entry)
{
    if (!entry.userRole)
        return std::nullopt;
    // Without a user the gender is unknown and the general label applies. Only the two roles below
    // have a feminine form here.
    const bool female = entry.user && entry.user->gender == Gender::Female;
    if (female && *entry.userRole == HistoryUserRole::StationAdmin)
        return u"Stationsleiterin"_s;
    if (female && *entry.userRole == HistoryUserRole::Employee)
        return u"Mitarbeiterin"_s;
    return enumLabel(*entry.userRole);
}

// Tells at which writing position people changed their own row. Nothing is returned after the
// release, for changes by others, or for someone without a writing turn.
std::optional<QString> writingPhaseNote(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan)
{
    if (entry.afterRelease || !entry.user || !authorIsTarget(entry))
        return std::nullopt;
    const qint64 person = entry.targetUser->id;
    const WritingTurnDto *turn = nullptr;
    for (const WritingTurnDto &candidate : plan.writingOrder()) {
        if (candidate.userId == person)
            turn = &candidate;
    }
    if (!turn)
        return std::nullopt;
    // A completed turn covers changes up to and including its completion time. An open turn covers
    // them only while the plan is still in the writing phase.
    const bool applies = turn->completedAt ? entry.timestamp <= *turn->completedAt
                                           : plan.status() == PlanStatus::Writing;
    if (!applies)
        return std::nullopt;
    // Within a group, position and total refer to the group, not to the plan's whole order.
    if (const auto group = plan.writingGroupOf(person)) {
        return u"Schreibphase "_s + group->name + u", Position "_s + QString::number(group->positionOf(person))
               + u" von "_s + QString::number(group->turns.size());
    }
    // turn->position counts from 0: position 2 in an order of 8 turns reads "Position 3 von 8".
    return u"Schreibphase, Position "_s + QString::number(turn->position + 1) + u" von "_s
           + QString::number(plan.writingOrder().size());
}

QString historyEntryMeta(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                         const std::optional<SwapParties> &parties)
{
    // What follows the time depends on who acted: a swap names its approver, an own change the
    // writing phase, any other change the author's role. If that is unknown, the time stands
    // alone.
    std::optional<QString> second;
    if (historyKindOf(entry) == HistoryKind::Swap) {
        if (parties && parties->approver)
            second = u"freigegeben von "_s + parties->approver->displayName;
    } else if (!entry.user) {
        second = authorRoleLabel(entry);
    } else if (authorIsTarget(entry)) {
        second = writingPhaseNote(entry, plan);
    } else {
        second = authorRoleLabel(entry);
    }
    const QString when = historyWhen(entry);
    return second ? when + kDot + *second : when;
}

QString milestoneTitle(const PlanHistoryEntryDto &entry)
{
    if (entry.action == PlanHistoryAction::WritingCompleted)
        return u"Schreiben abgeschlossen"_s;
    if (entry.action == PlanHistoryAction::WritingSkipped)
        return u"Beim Schreiben übersprungen"_s;
    const auto status = statusOfWire(entry.newValue);
    // A status this program does not know is shown with its raw text instead of an empty title.
    if (!status)
        return u"Status: "_s + entry.newValue.value_or(u"–"_s);
    switch (*status) {
    case PlanStatus::Writing:
        // A previous status means that the plan had already left the writing phase; without one
        // the phase begins for the first time.
        return entry.oldValue ? u"Zurück in die Schreibphase"_s : u"Schreibphase gestartet"_s;
    case PlanStatus::InReview:
        return u"Plan zur Prüfung"_s;
    case PlanStatus::Released:
        return u"Plan freigegeben"_s;
    case PlanStatus::Closed:
        return u"Monat abgeschlossen"_s;
    }
    return {};
}

QString milestoneMeta(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan)
{
    const bool status = entry.action == PlanHistoryAction::StatusChanged;
    // Status changes name their author; writing entries name the person whose turn it was and the
    // author only as a substitute.
    const std::optional<UserRef> &person = status ? entry.user : (entry.targetUser ? entry.targetUser : entry.user);
    const QString base = person ? person->displayName + u", "_s + historyClock(entry) : historyClock(entry);
    if (!status)
        return base;
    const auto &ack = plan.releaseAcknowledgement();
    // Only a release with confirmed violations gets this text, and it takes precedence over a
    // comment.
    if (statusOfWire(entry.newValue) == PlanStatus::Released && ack && ack->violationCount > 0
        && ack->at.isValid()) {
        const qint64 minutes = entry.timestamp.secsTo(ack->at) / 60; // truncated toward zero
        // Links the acknowledgement to this release by time, as a plan may be released more than
        // once. Because of the truncation, gaps below two minutes pass in either direction: 119 s
        // gives 1 and fits, 120 s gives 2 and does not.
        if (minutes >= -1 && minutes <= 1) {
            return base + u" – "_s + QString::number(ack->violationCount)
                   + (ack->violationCount == 1 ? u" Verstoß"_s : u" Verstöße"_s) + u" mit Begründung bestätigt"_s;
        }
    }
    // Also reached by a release whose acknowledgement lies too far away in time.
    if (entry.comment && !entry.comment->isEmpty())
        return base + u" – „"_s + *entry.comment + u"“"_s;
    return base;
}

QString historyRowSubject(const PlanHistoryEntryDto &entry)
{
    if (entry.action == PlanHistoryAction::PoolSet || entry.action == PlanHistoryAction::PoolDeleted)
        return u"Pool-Dienst"_s;
    return whoOf(entry);
}

// The short author column: swaps show their title with the partner, own changes the lower-cased
// title such as "selbst eingetragen", and the others a name or "System".
QString historyRowAuthor(const PlanHistoryEntryDto &entry, const std::optional<SwapParties> &parties)
{
    if (historyKindOf(entry) == HistoryKind::Swap)
        return historyEntryTitle(entry, parties);
    if (authorIsTarget(entry))
        return historyEntryTitle(entry).toLower();
    return entry.user ? entry.user->displayName : u"System"_s;
}

QString historyRowAuthorLong(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                             const std::optional<SwapParties> &parties)
{
    if (historyKindOf(entry) == HistoryKind::Swap) {
        QString text = historyRowAuthor(entry, parties);
        if (parties && parties->approver)
            text += kDot + u"freigegeben von "_s + parties->approver->displayName;
        return text;
    }
    // Only the first letter is lowered here, so names later in the title keep their capitals.
    QString text = lowerFirst(historyEntryTitle(entry));
    if (authorIsTarget(entry) && writingPhaseNote(entry, plan))
        text += u" (Schreibphase)"_s;
    return text;
}

QString poolWhere(const PlanHistoryEntryDto &entry)
{
    return entry.date ? u"Pool · "_s + formatWeekdayDayMonth(*entry.date) : u"Pool"_s;
}

// Reads the person from a pool value, which follows the first separator: "F · X" gives "X".
// Without a separator there is no person; any later separator stays part of the name.
std::optional<QString> poolPersonOf(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const qsizetype at = value->indexOf(kDot);
    if (at < 0)
        return std::nullopt;
    return value->mid(at + kDot.size()).trimmed();
}

QString historyWhen(const PlanHistoryEntryDto &entry)
{
    // Converted to local time before the date is taken: 22:30 UTC on the 5th already belongs to
    // the 6th at UTC+2.
    return formatWeekdayDayMonth(entry.timestamp.toLocalTime().date()) + kDot + historyClock(entry);
}

QString historyClock(const PlanHistoryEntryDto &entry)
{
    return formatClock(entry.timestamp);
}
