/*
 * Reads a month's plan-change log from JSON without failing on odd values, and writes it back.
 * PlanChanges::fromJson is the root: it reads the changes, sorts them, settles the month, then
 * reads plans, open requests and counts. Records that need an object turn anything else into an
 * absent value, and lists are built from such readers, so one bad entry does not spoil its
 * neighbours. Some values are derived while reading, so the JSON written can differ from the JSON
 * read. The pc helpers at the top write absent values as null, which keeps their keys in the
 * output.
 */
#include "core/models/plan_change_models.h"

#include "core/models/custom_time.h"
#include "core/models/json_utils.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Where the strict reader would fail, this gives Unknown.
PlanChangeKind lenientKind(const Json &value)
{
    // A kind of "SICK" gives Sick, while a text that no row of the table holds gives Unknown. The
    // original text is lost here, so a caller that has to write it back must keep it separately.
    return findWireMember<PlanChangeKind>(value).value_or(PlanChangeKind::Unknown);
}

Json pcText(const QString &text)
{
    // toStdString() yields UTF-8, the encoding the JSON library expects, so umlauts in names and
    // comments survive.
    return Json(text.toStdString());
}

Json pcTextOrNull(const std::optional<QString> &text)
{
    // Both branches must be Json for the conditional to compile, hence the explicit Json(nullptr).
    // An empty but present text is written as "" and not as null.
    return text ? pcText(*text) : Json(nullptr);
}

Json pcTimeOrNull(const std::optional<LocalTime> &time)
{
    return time ? time->toJson() : Json(nullptr);
}

// Works for any record with a toJson() that yields Json, so a new nested record needs no helper of
// its own.
template<typename T>
Json pcRecordOrNull(const std::optional<T> &record)
{
    return record ? record->toJson() : Json(nullptr);
}

template<typename T>
Json pcList(const QList<T> &items)
{
    // Starting from an explicit array makes an empty list come out as []. A default-constructed
    // Json would stay null when the loop adds nothing.
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

template<WireEnum E>
Json pcEnumOrNull(const std::optional<E> &value)
{
    return value ? enumToJson(*value) : Json(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// Entries

std::optional<PlanCellValue> PlanCellValue::fromJsonOrNull(const Json &json)
{
    // A null pointer means the value was not an object, and the check has to come before the
    // dereferences below.
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    PlanCellValue value;
    // The label is stored as CustomTime::withoutName returns it, so toJson() writes that result
    // and not the received text.
    if (const auto label = lenientString(lenientField(*object, "label")))
        value.label = CustomTime::withoutName(*label);
    value.code = lenientString(lenientField(*object, "code"));
    value.start = lenientTime(lenientField(*object, "start"));
    value.end = lenientTime(lenientField(*object, "end"));
    // Must follow code, start and end, since it depends on all three. With a code, the document's
    // "name" is used and may be absent. Without one, an own time is assumed: "name" is ignored and
    // the name is built from start and end, even if the document carries another.
    value.name = value.code ? lenientString(lenientField(*object, "name"))
                            : std::optional<QString>(CustomTime::entryName(value.start, value.end));
    value.color = lenientString(lenientField(*object, "color"));
    // The enum reader used here is not one of the lenient ones, so only strings reach it. A number
    // or an object leaves the category absent.
    if (const Json &category = lenientField(*object, "category"); category.is_string())
        value.category = enumFromJsonOrNull<ShiftCategory>(category);
    value.breakMinutes = lenientInt(lenientField(*object, "breakMinutes"));
    // Missing work minutes become 0, so they can't be told from a real 0 later. Missing break
    // minutes stay absent.
    value.workMinutes = lenientInt(lenientField(*object, "workMinutes")).value_or(0);
    value.duty = lenientBool(lenientField(*object, "duty"));
    value.additional = lenientBool(lenientField(*object, "additional"));
    return value;
}

// Absent values are written as null, so the set of keys is the same for each cell. A name built
// from the times is written too, but reading it back builds it anew as long as there is no code.
Json PlanCellValue::toJson() const
{
    Json out = Json::object();
    out["label"] = pcTextOrNull(label);
    out["code"] = pcTextOrNull(code);
    out["name"] = pcTextOrNull(name);
    out["color"] = pcTextOrNull(color);
    out["category"] = pcEnumOrNull(category);
    out["start"] = pcTimeOrNull(start);
    out["end"] = pcTimeOrNull(end);
    out["breakMinutes"] = toJsonValue(breakMinutes);
    out["workMinutes"] = workMinutes;
    out["duty"] = duty;
    out["additional"] = additional;
    return out;
}

std::optional<PlanChangeTimeOff> PlanChangeTimeOff::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    PlanChangeTimeOff timeOff;
    timeOff.requestId = lenientInt(lenientField(*object, "requestId"));
    timeOff.groupId = lenientString(lenientField(*object, "groupId"));
    // Only the exact text "EARLY_END" selects the early end. A missing, misspelt or non-text kind
    // becomes FullDay.
    timeOff.kind = lenientField(*object, "kind") == Json("EARLY_END") ? TimeOffKind::EarlyEnd : TimeOffKind::FullDay;
    timeOff.accountCode = lenientString(lenientField(*object, "accountCode"));
    // An absent account code compares unequal to the text, so it counts as no holiday. The result
    // steers both the default label and the vacation flag below.
    const bool holiday = timeOff.accountCode == QStringLiteral("URLAUB");
    // A label in the document wins over the default. Code "URLAUB" without a label gives "Urlaub",
    // and any other or missing code gives "NG", even when "vacation" is true.
    timeOff.accountLabel = lenientString(lenientField(*object, "accountLabel"))
                               .value_or(holiday ? QStringLiteral("Urlaub") : QStringLiteral("NG"));
    // The code can only add to the flag: "URLAUB" with "vacation": false still gives true, and
    // another code with "vacation": true stays true.
    timeOff.vacation = lenientBool(lenientField(*object, "vacation")) || holiday;
    timeOff.from = lenientDate(lenientField(*object, "from"));
    timeOff.to = lenientDate(lenientField(*object, "to"));
    // A missing count means one day. It is not worked out from the from and to dates.
    timeOff.days = lenientInt(lenientField(*object, "days")).value_or(1);
    timeOff.minutes = lenientInt(lenientField(*object, "minutes")).value_or(0);
    timeOff.newEnd = lenientTime(lenientField(*object, "newEnd"));
    return timeOff;
}

// Label and flag go out as settled on reading: a document with only the code "URLAUB" comes back
// with the label "Urlaub" and vacation true.
Json PlanChangeTimeOff::toJson() const
{
    Json out = Json::object();
    out["requestId"] = toJsonValue(requestId);
    out["groupId"] = pcTextOrNull(groupId);
    out["kind"] = enumToJson(kind);
    out["accountCode"] = pcTextOrNull(accountCode);
    out["accountLabel"] = pcText(accountLabel);
    out["vacation"] = vacation;
    out["from"] = dateToJsonOrNull(from);
    out["to"] = dateToJsonOrNull(to);
    out["days"] = days;
    out["minutes"] = minutes;
    out["newEnd"] = pcTimeOrNull(newEnd);
    return out;
}

std::optional<PlanChangeSwap> PlanChangeSwap::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    // No field is required, so an empty object gives a swap that is present but has its optional
    // fields absent. Callers must check each field even when the swap exists.
    PlanChangeSwap swap;
    swap.swapId = lenientInt(lenientField(*object, "swapId"));
    swap.counterpart = ActivityPerson::fromJsonOrNull(lenientField(*object, "counterpart"));
    swap.otherDate = lenientDate(lenientField(*object, "otherDate"));
    // The other day's cells use the same reader as the change's own, so the rules for names and
    // categories hold here too.
    swap.otherBefore = PlanCellValue::fromJsonOrNull(lenientField(*object, "otherBefore"));
    swap.otherAfter = PlanCellValue::fromJsonOrNull(lenientField(*object, "otherAfter"));
    swap.requiresApproval = lenientBool(lenientField(*object, "requiresApproval"));
    return swap;
}

Json PlanChangeSwap::toJson() const
{
    Json out = Json::object();
    out["swapId"] = toJsonValue(swapId);
    out["counterpart"] = pcRecordOrNull(counterpart);
    out["otherDate"] = dateToJsonOrNull(otherDate);
    out["otherBefore"] = pcRecordOrNull(otherBefore);
    out["otherAfter"] = pcRecordOrNull(otherAfter);
    out["requiresApproval"] = requiresApproval;
    return out;
}

std::optional<PlanChangeSick> PlanChangeSick::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    PlanChangeSick sick;
    sick.reportId = lenientInt(lenientField(*object, "reportId"));
    sick.from = lenientDate(lenientField(*object, "from"));
    sick.to = lenientDate(lenientField(*object, "to"));
    // As with time off, the count is taken from the document or set to 1. From the 1st to the 3rd
    // without "days" gives 1, not 3.
    sick.days = lenientInt(lenientField(*object, "days")).value_or(1);
    return sick;
}

Json PlanChangeSick::toJson() const
{
    Json out = Json::object();
    out["reportId"] = toJsonValue(reportId);
    out["from"] = dateToJsonOrNull(from);
    out["to"] = dateToJsonOrNull(to);
    out["days"] = days;
    return out;
}

PlanChangeRefs PlanChangeRefs::fromJson(const Json &json)
{
    // The base class decides which keys exist and asks the lambda for the value of each. The outer
    // braces then build the derived struct around the base that read() returns. The lambda holds
    // json by reference, so it must not outlive this call.
    return {PlanRecordRefs::read([&json](std::string_view key) { return lenientInt(lenientField(json, key)); })};
}

Json PlanChangeRefs::toJson() const
{
    Json out = Json::object();
    // Writing is left to the base as well, so a new reference is added in PlanRecordRefs and not
    // here.
    writeTo(out);
    return out;
}

std::optional<PlanDayHistoryEntry> PlanDayHistoryEntry::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    // The timestamp is checked before anything else is read, because the entry is sorted by it and
    // is dropped without it.
    const auto at = lenientTimestamp(lenientField(*object, "at"));
    if (!at)
        return std::nullopt;
    PlanDayHistoryEntry entry;
    entry.at = *at;
    const Json &kind = lenientField(*object, "kind");
    entry.kind = lenientKind(kind);
    // Keeps the raw text beside the enum, so an unfamiliar kind survives a round trip: "FOO" reads
    // as Unknown and is written back as "FOO". get_ref throws on anything but a string, hence the
    // check. A kind of 5 leaves no raw text and goes out as the wire text of Unknown.
    if (kind.is_string())
        entry.kindWire = QString::fromStdString(kind.get_ref<const std::string &>());
    entry.before = PlanCellValue::fromJsonOrNull(lenientField(*object, "before"));
    entry.after = PlanCellValue::fromJsonOrNull(lenientField(*object, "after"));
    entry.deltaMinutes = lenientInt(lenientField(*object, "deltaMinutes")).value_or(0);
    entry.actor = ActivityActor::fromJsonLenient(lenientField(*object, "actor"));
    // An unfamiliar phase becomes absent, unlike the kind above, which falls back to Unknown.
    entry.phase = findWireMember<PlanStatus>(lenientField(*object, "phase"));
    entry.afterRelease = lenientBool(lenientField(*object, "afterRelease"));
    entry.comment = lenientString(lenientField(*object, "comment"));
    entry.commentBy = ActivityPerson::fromJsonOrNull(lenientField(*object, "commentBy"));
    entry.changeId = lenientId(lenientField(*object, "changeId"));
    return entry;
}

Json PlanDayHistoryEntry::toJson() const
{
    Json out = Json::object();
    out["at"] = pcText(timestampToJson(at));
    // The raw text takes precedence, so changing kind on an entry that was read has no effect on
    // the output unless kindWire is cleared or changed too.
    out["kind"] = kindWire ? pcText(*kindWire) : enumToJson(kind);
    out["before"] = pcRecordOrNull(before);
    out["after"] = pcRecordOrNull(after);
    out["deltaMinutes"] = deltaMinutes;
    out["actor"] = actor.toJson();
    out["phase"] = pcEnumOrNull(phase);
    out["afterRelease"] = afterRelease;
    out["comment"] = pcTextOrNull(comment);
    out["commentBy"] = pcRecordOrNull(commentBy);
    out["changeId"] = pcTextOrNull(changeId);
    return out;
}

std::optional<PlanChange> PlanChange::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    // These three are read into locals first, because the struct's own id, date and at are not
    // optional and could not show that a value was missing.
    const auto id = lenientId(lenientField(*object, "id"));
    const auto date = lenientDate(lenientField(*object, "date"));
    const auto at = lenientTimestamp(lenientField(*object, "at"));
    if (!id || !date || !at)
        return std::nullopt;
    PlanChange change;
    change.id = *id;
    change.date = *date;
    change.at = *at;
    change.station = ActivityStation::fromJsonOrNull(lenientField(*object, "station"));
    // An unnamed user gets id 0 and an empty name instead of costing the whole change.
    // PlanChangeStats::of() then counts all such changes as one person.
    change.user = ActivityPerson::fromJsonOrNull(lenientField(*object, "user")).value_or(ActivityPerson{0, QString()});
    change.kind = lenientKind(lenientField(*object, "kind"));
    // A missing or unfamiliar status is taken as Applied, so the minutes of that change enter the
    // total in PlanChangeStats::of().
    change.status = findWireMember<PlanChangeStatus>(lenientField(*object, "status")).value_or(PlanChangeStatus::Applied);
    change.title = lenientString(lenientField(*object, "title")).value_or(QString());
    change.before = PlanCellValue::fromJsonOrNull(lenientField(*object, "before"));
    change.after = PlanCellValue::fromJsonOrNull(lenientField(*object, "after"));
    change.deltaMinutes = lenientInt(lenientField(*object, "deltaMinutes")).value_or(0);
    change.actor = ActivityActor::fromJsonLenient(lenientField(*object, "actor"));
    change.afterRelease = lenientBool(lenientField(*object, "afterRelease"));
    change.comment = lenientString(lenientField(*object, "comment"));
    change.commentBy = ActivityPerson::fromJsonOrNull(lenientField(*object, "commentBy"));
    change.note = lenientString(lenientField(*object, "note"));
    change.swap = PlanChangeSwap::fromJsonOrNull(lenientField(*object, "swap"));
    change.timeOff = PlanChangeTimeOff::fromJsonOrNull(lenientField(*object, "timeOff"));
    change.sick = PlanChangeSick::fromJsonOrNull(lenientField(*object, "sick"));
    change.refs = PlanChangeRefs::fromJson(lenientField(*object, "refs"));
    change.history = lenientList<PlanDayHistoryEntry>(lenientField(*object, "history"),
                                                      PlanDayHistoryEntry::fromJsonOrNull);
    // Establishes the earliest-first order the field promises, whatever order the document has.
    // The stable sort keeps entries with equal timestamps in the order they were read.
    std::stable_sort(change.history.begin(), change.history.end(),
                     [](const PlanDayHistoryEntry &a, const PlanDayHistoryEntry &b) { return a.at < b.at; });
    return change;
}

Json PlanChange::toJson() const
{
    Json out = Json::object();
    out["id"] = pcText(id);
    out["date"] = pcText(dateToJson(date));
    out["station"] = pcRecordOrNull(station);
    out["user"] = user.toJson();
    // There is no raw text here as in the history entry, so an unfamiliar kind is written as the
    // wire text of Unknown.
    out["kind"] = enumToJson(kind);
    out["status"] = enumToJson(status);
    out["title"] = pcText(title);
    out["before"] = pcRecordOrNull(before);
    out["after"] = pcRecordOrNull(after);
    out["deltaMinutes"] = deltaMinutes;
    out["actor"] = actor.toJson();
    out["at"] = pcText(timestampToJson(at));
    out["afterRelease"] = afterRelease;
    out["comment"] = pcTextOrNull(comment);
    out["commentBy"] = pcRecordOrNull(commentBy);
    out["note"] = pcTextOrNull(note);
    out["swap"] = pcRecordOrNull(swap);
    out["timeOff"] = pcRecordOrNull(timeOff);
    out["sick"] = pcRecordOrNull(sick);
    out["refs"] = refs.toJson();
    out["history"] = pcList(history);
    return out;
}

// ---------------------------------------------------------------------------
// The log

PlanChangeStats PlanChangeStats::of(const QList<PlanChange> &changes)
{
    PlanChangeStats stats;
    // The set drops repeated ids, so a person with several changes counts once.
    QSet<qint64> people;
    // Three changes by users 4, 4 and 9 with +60 and -30 applied and +15 not applied give 3
    // changes, 2 people and 30 minutes. The change that is not applied still counts as a change
    // and for its person.
    for (const PlanChange &change : changes) {
        ++stats.changes;
        people.insert(change.user.id);
        if (change.afterRelease)
            ++stats.afterRelease;
        // Wrapping addition: a hostile document must not make this undefined.
        if (change.status == PlanChangeStatus::Applied)
            stats.deltaMinutes = qint64(quint64(stats.deltaMinutes) + quint64(change.deltaMinutes));
    }
    stats.people = people.size();
    return stats;
}

PlanChangeStats PlanChangeStats::fromJson(const Json &stats, const QList<PlanChange> &changes)
{
    // Counting here is the fallback for a missing or non-object "stats" only. An object that lacks
    // some counts is not topped up from the list, apart from the number of changes below.
    if (!stats.is_object())
        return of(changes);
    PlanChangeStats out;
    // Only this count can fall back on the list. With five changes, an empty object gives 5
    // changes but 0 people, 0 after release and 0 minutes. The list holds just the entries that
    // could be read.
    out.changes = lenientInt(lenientField(stats, "changes")).value_or(changes.size());
    out.people = lenientInt(lenientField(stats, "people")).value_or(0);
    out.afterRelease = lenientInt(lenientField(stats, "afterRelease")).value_or(0);
    out.deltaMinutes = lenientInt(lenientField(stats, "deltaMinutes")).value_or(0);
    return out;
}

Json PlanChangeStats::toJson() const
{
    Json out = Json::object();
    out["changes"] = changes;
    out["people"] = people;
    out["afterRelease"] = afterRelease;
    out["deltaMinutes"] = deltaMinutes;
    return out;
}

std::optional<PlanRef> PlanRef::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    // The plan id is the one value a plan needs. Station, status and release time may be absent
    // without costing the entry.
    const auto planId = lenientInt(lenientField(*object, "planId"));
    if (!planId)
        return std::nullopt;
    PlanRef plan;
    plan.planId = *planId;
    plan.station = ActivityStation::fromJsonOrNull(lenientField(*object, "station"));
    plan.status = findWireMember<PlanStatus>(lenientField(*object, "status"));
    plan.releasedAt = lenientTimestamp(lenientField(*object, "releasedAt"));
    return plan;
}

Json PlanRef::toJson() const
{
    Json out = Json::object();
    out["planId"] = planId;
    out["station"] = pcRecordOrNull(station);
    out["status"] = pcEnumOrNull(status);
    // A plan without a release time is written with null here, so the key stays.
    out["releasedAt"] = timestampToJsonOrNull(releasedAt);
    return out;
}

std::optional<PlanOpenSwapDay> PlanOpenSwapDay::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    const auto date = lenientDate(lenientField(*object, "date"));
    if (!date)
        return std::nullopt;
    // The values are matched to the fields by position. Before and after have the same type, so
    // the compiler would not notice if they changed places here or in the struct.
    return PlanOpenSwapDay{*date, PlanCellValue::fromJsonOrNull(lenientField(*object, "before")),
                           PlanCellValue::fromJsonOrNull(lenientField(*object, "after"))};
}

Json PlanOpenSwapDay::toJson() const
{
    Json out = Json::object();
    out["date"] = pcText(dateToJson(date));
    out["before"] = pcRecordOrNull(before);
    out["after"] = pcRecordOrNull(after);
    return out;
}

std::optional<PlanOpenSwap> PlanOpenSwap::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    PlanOpenSwap swap;
    swap.swapId = lenientInt(lenientField(*object, "swapId"));
    swap.counterpart = ActivityPerson::fromJsonOrNull(lenientField(*object, "counterpart"));
    swap.sentByMe = lenientBool(lenientField(*object, "sentByMe"));
    // Days without a valid date are dropped one by one. A swap can therefore end up with an empty
    // list and is still present.
    swap.days = lenientList<PlanOpenSwapDay>(lenientField(*object, "days"), PlanOpenSwapDay::fromJsonOrNull);
    // Gives the earliest-first order that gets() and gives() pass on. Days with the same date keep
    // the order they were read in.
    std::stable_sort(swap.days.begin(), swap.days.end(),
                     [](const PlanOpenSwapDay &a, const PlanOpenSwapDay &b) { return a.date < b.date; });
    return swap;
}

Json PlanOpenSwap::toJson() const
{
    Json out = Json::object();
    out["swapId"] = toJsonValue(swapId);
    out["counterpart"] = pcRecordOrNull(counterpart);
    out["sentByMe"] = sentByMe;
    out["days"] = pcList(days);
    return out;
}

QList<PlanOpenSwapDay> PlanOpenSwap::gets() const
{
    QList<PlanOpenSwapDay> out;
    for (const PlanOpenSwapDay &day : days) {
        // The cell after the swap decides. A day with a duty both before and after is listed here
        // and in gives(), while a day whose after cell is absent or no duty is left out.
        if (day.after && day.after->duty)
            out.push_back(day);
    }
    return out;
}

QList<PlanOpenSwapDay> PlanOpenSwap::gives() const
{
    QList<PlanOpenSwapDay> out;
    for (const PlanOpenSwapDay &day : days) {
        // Mirrors gets() with the cell before the swap: a duty before and a free day after appears
        // only here. The copies keep the date order of days.
        if (day.before && day.before->duty)
            out.push_back(day);
    }
    return out;
}

std::optional<PlanOpenRequest> PlanOpenRequest::fromJsonOrNull(const Json &json)
{
    const Json *object = lenientMap(json);
    if (!object)
        return std::nullopt;
    const auto id = lenientId(lenientField(*object, "id"));
    const auto date = lenientDate(lenientField(*object, "date"));
    // Both values are mandatory, while a missing creation time below is tolerated.
    if (!id || !date)
        return std::nullopt;
    PlanOpenRequest request;
    request.id = *id;
    request.date = *date;
    // Type and status fall back to Unknown separately, so a request of an unfamiliar type still
    // shows its status and the other way round.
    request.type = findWireMember<PlanOpenRequestType>(lenientField(*object, "type"))
                       .value_or(PlanOpenRequestType::Unknown);
    request.status = findWireMember<PlanOpenRequestStatus>(lenientField(*object, "status"))
                         .value_or(PlanOpenRequestStatus::Unknown);
    request.station = ActivityStation::fromJsonOrNull(lenientField(*object, "station"));
    request.createdAt = lenientTimestamp(lenientField(*object, "createdAt"));
    // Swap and time off are read independently of the type, so the type alone does not guarantee
    // that the matching part is present.
    request.swap = PlanOpenSwap::fromJsonOrNull(lenientField(*object, "swap"));
    request.timeOff = PlanChangeTimeOff::fromJsonOrNull(lenientField(*object, "timeOff"));
    return request;
}

Json PlanOpenRequest::toJson() const
{
    Json out = Json::object();
    out["id"] = pcText(id);
    // Unfamiliar types and statuses were reduced to Unknown on reading, and their original text is
    // not restored here.
    out["type"] = enumToJson(type);
    out["status"] = enumToJson(status);
    out["station"] = pcRecordOrNull(station);
    out["date"] = pcText(dateToJson(date));
    out["createdAt"] = timestampToJsonOrNull(createdAt);
    out["swap"] = pcRecordOrNull(swap);
    out["timeOff"] = pcRecordOrNull(timeOff);
    return out;
}

PlanChanges PlanChanges::fromJson(const Json &json, const YearMonth &requested)
{
    PlanChanges log;
    const auto year = lenientInt(lenientField(json, "year"));
    const auto month = lenientInt(lenientField(json, "month"));
    // Has to come before the stats are read, since those may be counted from this list.
    log.changes = lenientList<PlanChange>(lenientField(json, "changes"), PlanChange::fromJsonOrNull);
    // Sorts by day first and by time of the change within a day. Changes for the 3rd at 09:00, the
    // 2nd at 18:00 and the 3rd at 08:00 come out as the 2nd, then the 3rd at 08:00, then the 3rd
    // at 09:00. Full ties keep their order.
    std::stable_sort(log.changes.begin(), log.changes.end(), [](const PlanChange &a, const PlanChange &b) {
        return a.date != b.date ? a.date < b.date : a.at < b.at;
    });
    // The year is taken without a bound, but it must fit the month key.
    const bool yearFits = year && *year >= std::numeric_limits<int>::min() && *year <= std::numeric_limits<int>::max();
    // Year and month are accepted only as a pair. Year 2024 with month 13, or a year without a
    // month, gives the requested month, never a mix of both sources. The checks run before the
    // casts, so neither cast to int can lose digits.
    log.month = yearFits && month && *month >= 1 && *month <= 12 ? YearMonth(int(*year), int(*month)) : requested;
    // Plans and open requests are not sorted here, unlike the changes.
    log.plans = lenientList<PlanRef>(lenientField(json, "plans"), PlanRef::fromJsonOrNull);
    log.openRequests = lenientList<PlanOpenRequest>(lenientField(json, "openRequests"), PlanOpenRequest::fromJsonOrNull);
    log.stats = PlanChangeStats::fromJson(lenientField(json, "stats"), log.changes);
    return log;
}

Json PlanChanges::toJson() const
{
    Json out = Json::object();
    // The month goes out as two numbers, the form fromJson expects, so a log that fell back to the
    // requested month names it itself from then on.
    out["year"] = month.year();
    out["month"] = month.month();
    out["plans"] = pcList(plans);
    out["openRequests"] = pcList(openRequests);
    out["changes"] = pcList(changes);
    // The stored counts are written as they stand. Code that edits the list of changes has to
    // renew the stats first, for example with PlanChangeStats::of().
    out["stats"] = stats.toJson();
    return out;
}
