/*
 * Converts an accrual rule between its stored form, the texts and choices an editor holds, and the
 * body sent to the server. A draft starts from create() or of(), is changed through its public
 * fields, is checked by validate() and is turned into a body by toUpsert(). Texts stay as typed
 * and are parsed anew on each call, so there is no parsed copy to keep in step. validate() has to
 * come before toUpsert(), which replaces unreadable required values with zero instead of reporting
 * them.
 */
#include "features/admin/accrual_rules/accrual_rule_draft.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Texts for inputs that a rule leaves open. create() uses them all, and of() uses them for a
// missing window time and for the amount modes the rule is not in.
const QString kDefaultWindowStart = u"22:00"_s;
const QString kDefaultWindowEnd = u"06:00"_s;
const QString kDefaultPerShift = u"2:00"_s;
const QString kDefaultPerHour = u"0:10"_s;
const QString kDefaultPercent = u"25"_s;

// Upper limits, inclusive. Those for minutes are 1440 for 24 hours and 60 for one hour credited
// per hour worked.
constexpr qint64 kMaxPerShiftMinutes = 1440;
constexpr qint64 kMaxPerHourMinutes = 60;
constexpr qint64 kMaxPercent = 100;
constexpr qint64 kMaxMinMinutes = 1440;

// "2:00": no sign, no unit.
QString durationText(qint64 minutes)
{
    return formatMinutes(minutes);
}

// Blank and unreadable text both give no value, so callers that treat blank as "not set" test for
// it before calling this.
std::optional<qint64> minutesOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<int> minutes = parseDurationInput(trimmed))
        return *minutes;
    return std::nullopt;
}

// The number must fill the whole trimmed text: "25" gives 25, while "12,5", blank text and a
// number too large for 64 bits give none.
std::optional<qint64> wholeNumberOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A QSet has no dependable order, so the fixed list is walked instead and the same selection gives
// the same sequence each time. Selected values that the list does not contain are dropped.
template<typename T>
QList<T> inOrder(const QList<T> &order, const QSet<T> &selected)
{
    QList<T> out;
    for (const T value : order) {
        if (selected.contains(value))
            out.append(value);
    }
    return out;
}

} // namespace

// This list does two jobs: it fixes the order in which categories are sent, and it filters what
// of() takes over from a stored rule. A category not listed here would be lost in both directions.
QList<ShiftCategory> AccrualRuleDraft::knownCategories()
{
    return {ShiftCategory::Day, ShiftCategory::Night, ShiftCategory::OnCall, ShiftCategory::Training,
            ShiftCategory::Absence, ShiftCategory::Free};
}

// Serves as filter and sending order for qualifications, in the same way as the category list.
QList<Qualification> AccrualRuleDraft::knownQualifications()
{
    return {Qualification::Dgkp, Qualification::Pfa, Qualification::Pa, Qualification::Student, Qualification::Other};
}

// Fills every amount text and both window times, though the default trigger and mode use just some
// of them. Switching trigger or mode in the editor therefore finds a usable value already there.
AccrualRuleDraft AccrualRuleDraft::create(std::optional<qint64> accountTypeId, YearMonth month)
{
    AccrualRuleDraft draft;
    draft.accountTypeId = accountTypeId;
    // One category is preselected because validate() rejects the category trigger with an empty
    // selection.
    draft.categories = {ShiftCategory::Night};
    draft.windowStart = kDefaultWindowStart;
    draft.windowEnd = kDefaultWindowEnd;
    draft.perShift = kDefaultPerShift;
    draft.perHour = kDefaultPerHour;
    draft.percent = kDefaultPercent;
    draft.days = StaffingDays::everyDay();
    draft.validFrom = month.firstDay();
    return draft;
}

// Turns numbers back into field texts and missing values into defaults or blanks. A copy differs
// from the original in three ways: the name gets a suffix, the rule is active, and it has no sort
// order.
AccrualRuleDraft AccrualRuleDraft::of(const AccrualRuleDto &rule, bool copy)
{
    AccrualRuleDraft draft;
    draft.name = copy ? rule.name + u" (Kopie)"_s : rule.name;
    draft.accountTypeId = rule.accountTypeId;
    draft.trigger = rule.trigger;
    draft.nschgEligible = rule.nschgEligible;
    draft.additional = rule.additional;
    draft.includeCustom = rule.includeCustom;
    draft.validFrom = rule.validFrom;
    draft.validUntil = rule.validUntil;
    const QList<ShiftCategory> known = knownCategories();
    // Values outside the known list are skipped here; the wires in unknownCategories are carried
    // over separately further down.
    for (const ShiftCategory category : rule.categories) {
        if (known.contains(category))
            draft.categories.insert(category);
    }
    // Going through a set also removes duplicate codes.
    draft.codes = QSet<QString>(rule.shiftTypeCodes.cbegin(), rule.shiftTypeCodes.cend());
    const QList<Qualification> knownQuals = knownQualifications();
    for (const Qualification qualification : rule.qualifications) {
        if (knownQuals.contains(qualification))
            draft.qualifications.insert(qualification);
    }
    draft.windowStart = rule.windowStart ? rule.windowStart->toString() : kDefaultWindowStart;
    draft.windowEnd = rule.windowEnd ? rule.windowEnd->toString() : kDefaultWindowEnd;
    draft.mode = rule.amountMode;
    // The stored amount belongs to one mode, so the other two texts get their defaults. A per-hour
    // rule with the value 10 gives perHour "0:10", perShift "2:00" and percent "25".
    draft.perShift = rule.amountMode == AccrualAmountMode::PerShift ? durationText(rule.amountValue) : kDefaultPerShift;
    draft.perHour = rule.amountMode == AccrualAmountMode::PerHour ? durationText(rule.amountValue) : kDefaultPerHour;
    draft.percent = rule.amountMode == AccrualAmountMode::Percent ? QString::number(rule.amountValue) : kDefaultPercent;
    // A blank text stands for "no minimum", and toUpsert() turns it back into no value. The cap
    // below works the same way.
    draft.min = rule.minMinutes ? durationText(*rule.minMinutes) : QString();
    draft.cap = rule.monthlyCapMinutes ? durationText(*rule.monthlyCapMinutes) : QString();
    // Read like a staffing requirement's filter, so both speak the same wires.
    StaffingRequirementDto filter;
    filter.weekdays = rule.weekdays;
    filter.monthDays = rule.monthDays;
    filter.holidays = rule.holidays;
    draft.days = StaffingDays::of(filter);
    draft.note = rule.note.value_or(QString());
    // A copy becomes active even when the rule it came from is not.
    draft.active = copy ? true : rule.active;
    // A copy must not claim the original's place in the order, so it is sent without one.
    draft.sortOrder = copy ? std::nullopt : std::optional<qint64>(rule.sortOrder);
    draft.unknownCategories = rule.unknownCategories;
    draft.unknownQualifications = rule.unknownQualifications;
    return draft;
}

std::optional<LocalTime> AccrualRuleDraft::start() const
{
    return CustomTime::parseTime(windowStart.trimmed());
}

std::optional<LocalTime> AccrualRuleDraft::end() const
{
    return CustomTime::parseTime(windowEnd.trimmed());
}

// Reads just the text of the current mode; unreadable input in the other two has no effect.
// PerShift leaves the switch so that the function ends in a return on every path.
std::optional<qint64> AccrualRuleDraft::amountValue() const
{
    switch (mode) {
    case AccrualAmountMode::Percent: return wholeNumberOf(percent);
    case AccrualAmountMode::PerHour: return minutesOf(perHour);
    case AccrualAmountMode::PerShift: break;
    }
    return minutesOf(perShift);
}

// Compares each condition with its default, so includeCustom counts when it is false. The editor
// uses the result to decide whether the conditions section starts open.
bool AccrualRuleDraft::hasConditions() const
{
    return !min.trimmed().isEmpty() || !(days == StaffingDays::everyDay()) || nschgEligible != AnyYesNo::Any
           || !qualifications.isEmpty() || additional != AnyYesNo::Any || !includeCustom || !cap.trimmed().isEmpty();
}

// The order of the checks matters: the editor's preview shows just the first message. In preview
// mode the name is the one check that is skipped.
AccrualFieldErrors AccrualRuleDraft::validate(bool preview) const
{
    AccrualFieldErrors errors;
    const auto add = [&errors](const QString &key, const QString &message) { errors.append({key, message}); };

    if (!preview && name.trimmed().isEmpty())
        add(u"name"_s, u"Bitte einen Namen eingeben."_s);
    if (!accountTypeId)
        add(u"accountTypeId"_s, u"Bitte ein Konto wählen."_s);

    // Checks the inputs of the chosen trigger alone, so a half-typed window time does not block a
    // rule that works by category.
    switch (trigger) {
    case AccrualTrigger::TimeWindow: {
        const QString timeFormat = u"Uhrzeit als HH:mm eingeben, z. B. 22:00."_s;
        if (windowStart.trimmed().isEmpty())
            add(u"windowStart"_s, u"Beginn des Zeitfensters fehlt."_s);
        else if (!start())
            add(u"windowStart"_s, timeFormat);
        if (windowEnd.trimmed().isEmpty())
            add(u"windowEnd"_s, u"Ende des Zeitfensters fehlt."_s);
        else if (!end())
            add(u"windowEnd"_s, timeFormat);
        break;
    }
    case AccrualTrigger::ShiftTypes:
        if (codes.isEmpty())
            add(u"shiftTypeCodes"_s, u"Mindestens eine Dienstart wählen."_s);
        break;
    case AccrualTrigger::ShiftCategory:
        // Unknown categories count as a choice. A rule that has no others can then still be edited
        // and saved.
        if (categories.isEmpty() && unknownCategories.isEmpty())
            add(u"categories"_s, u"Mindestens eine Dienstkategorie wählen."_s);
        break;
    }

    const std::optional<qint64> amount = amountValue();
    // Blank, unreadable, zero and negative amounts share one message. The limits below let the
    // boundary pass: 1440 minutes per duty are accepted, 1441 are not.
    if (!amount || *amount < 1) {
        add(u"amountValue"_s, mode == AccrualAmountMode::Percent ? u"Prozentsatz muss größer als 0 sein."_s
                                                                 : u"Gutschrift muss größer als 0:00 h sein."_s);
    } else if (mode == AccrualAmountMode::PerShift && *amount > kMaxPerShiftMinutes) {
        add(u"amountValue"_s, u"Höchstens 24:00 h je Dienst."_s);
    } else if (mode == AccrualAmountMode::PerHour && *amount > kMaxPerHourMinutes) {
        add(u"amountValue"_s, u"Höchstens 1:00 h je Stunde."_s);
    } else if (mode == AccrualAmountMode::Percent && *amount > kMaxPercent) {
        add(u"amountValue"_s, u"Höchstens 100 %."_s);
    }

    // Blank means no minimum and is skipped; "0:00" is accepted as well.
    if (!min.trimmed().isEmpty()) {
        const std::optional<qint64> minutes = minutesOf(min);
        if (!minutes || *minutes < 0)
            add(u"minMinutes"_s, u"Bitte als h:mm eingeben, z. B. 6:00."_s);
        else if (*minutes > kMaxMinMinutes)
            add(u"minMinutes"_s, u"Mindestzeit höchstens 24:00 h."_s);
    }
    // Unlike the minimum, the cap has no upper limit. Blank means uncapped.
    if (!cap.trimmed().isEmpty()) {
        const std::optional<qint64> minutes = minutesOf(cap);
        if (!minutes)
            add(u"monthlyCapMinutes"_s, u"Bitte als h:mm eingeben, z. B. 20:00."_s);
        else if (*minutes < 0)
            add(u"monthlyCapMinutes"_s, u"Obergrenze darf nicht negativ sein."_s);
    }
    // Equal dates pass, which gives a rule that is valid for one day. With either date open there
    // is nothing to compare.
    if (validFrom && validUntil && *validUntil < *validFrom)
        add(u"validUntil"_s, u"Ende liegt vor dem Beginn."_s);
    // An empty weekday selection is allowed only when the rule is limited to holidays, since those
    // can then still match.
    if (days.weekdays().isEmpty() && days.holidays() != StaffingHolidays::Only)
        add(u"weekdays"_s, u"Mindestens einen Wochentag wählen."_s);
    return errors;
}

AccrualRuleUpsert AccrualRuleDraft::toUpsert() const
{
    AccrualRuleUpsert upsert;
    upsert.name = name.trimmed();
    const QString trimmedNote = note.trimmed();
    upsert.note = trimmedNote.isEmpty() ? std::nullopt : std::optional<QString>(trimmedNote);
    // The zero here and the one for the amount are reached only if the draft was not validated
    // first.
    upsert.accountTypeId = accountTypeId.value_or(0);
    upsert.active = active;
    upsert.validFrom = validFrom;
    upsert.validUntil = validUntil;
    upsert.sortOrder = sortOrder;
    upsert.trigger = trigger;
    upsert.nschgEligible = nschgEligible;
    upsert.additional = additional;
    upsert.includeCustom = includeCustom;
    upsert.unknownCategories = unknownCategories;
    upsert.unknownQualifications = unknownQualifications;
    // Every known category, also those the editor offers no chip for: a rule
    // that counts absences or free days keeps them when it is edited here.
    upsert.categories = inOrder(knownCategories(), categories);
    upsert.shiftTypeCodes = QStringList(codes.cbegin(), codes.cend());
    // The set's order can change between runs; sorting makes the same selection produce the same
    // body.
    std::sort(upsert.shiftTypeCodes.begin(), upsert.shiftTypeCodes.end());
    // The window times are sent whatever the trigger is, as long as their texts can be read.
    upsert.windowStart = start();
    upsert.windowEnd = end();
    upsert.amountMode = mode;
    upsert.amountValue = amountValue().value_or(0);
    upsert.minMinutes = minutesOf(min);
    upsert.monthlyCapMinutes = minutesOf(cap);
    // A full week is sent as no weekday filter at all, not as a list of every day.
    upsert.weekdays = days.allWeekdays() ? std::nullopt : std::optional<QStringList>(days.weekdayWire());
    upsert.monthDays = days.monthDays().wire();
    upsert.holidays = days.holidays().wire();
    upsert.qualifications = inOrder(knownQualifications(), qualifications);
    return upsert;
}
