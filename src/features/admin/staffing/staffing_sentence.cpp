/*
 * Turns a staffing draft into German text for lists, editors and groups of dependent requirements.
 * The full sentence joins a bound phrase and a target phrase, and the shorter dependency texts are
 * put together from codes instead of names. The functions keep no state and look up shift types in
 * the list passed in. Drafts may be half filled in: a missing number or type gives "?" or a
 * prompt, so the text can be shown while the user is still typing.
 */
#include "features/admin/staffing/staffing_sentence.h"

#include "features/admin/staffing/staffing_rule.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString sentenceNumber(std::optional<qint64> value)
{
    return value ? QString::number(*value) : u"?"_s;
}

// The label of a qualification, or for one this program does not know the
// raw wire it came with.
QString sentenceQualificationLabel(const StaffingRuleDraft &draft)
{
    // The qualification must be set; callers test it before they come here.
    if (*draft.qualification == Qualification::Unknown)
        return draft.qualificationWire && !draft.qualificationWire->isEmpty() ? *draft.qualificationWire
                                                                              : u"Unbekannt"_s;
    return enumLabel(*draft.qualification);
}

// Every category other than Night reads as day duty, and staffingHelperText() makes the same
// split.
QString sentenceCategoryDuty(ShiftCategory category)
{
    return category == ShiftCategory::Night ? u"Nachtdienst"_s : u"Tagdienst"_s;
}

} // namespace

QString staffingSentence(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types)
{
    // The noun follows the number read last. A range from 1 to 4 therefore takes the upper bound
    // and gives "1 bis 4 Personen", not "1 bis 4 Person".
    const auto count = draft.effectiveBound() == StaffingBound::Range ? draft.upper() : draft.count();
    return staffingBoundPhrase(draft) + u' ' + staffingTargetPhrase(draft, types, count);
}

QString staffingBoundPhrase(const StaffingRuleDraft &draft)
{
    const QString n = sentenceNumber(draft.count());
    // Range leaves the switch and is put together below. With a lower bound of 2 and no upper one
    // yet, it reads "2 bis ?".
    switch (draft.effectiveBound()) {
    case StaffingBound::AtLeast: return u"Mindestens "_s + n;
    case StaffingBound::AtMost: return u"Höchstens "_s + n;
    case StaffingBound::Exactly: return u"Genau "_s + n;
    case StaffingBound::Range: break;
    }
    return n + u" bis "_s + sentenceNumber(draft.upper());
}

QString staffingTargetPhrase(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types,
                             std::optional<qint64> count)
{
    // An empty count is not equal to 1 and so gives the plural. A qualification label is used as
    // it stands, whatever the count.
    const QString who = !draft.qualification ? (count == 1 ? u"Person"_s : u"Personen"_s)
                                             : sentenceQualificationLabel(draft);
    switch (draft.target) {
    case StaffingTarget::Window: {
        const auto start = draft.start();
        const auto end = draft.end();
        // The range needs both times; with only one entered the general wording stands in.
        if (start && end)
            return who + u' ' + staffingWindowRange(*start, *end);
        return who + u" im Zeitfenster"_s;
    }
    case StaffingTarget::Category: return who + u" im "_s + sentenceCategoryDuty(draft.countCategory);
    case StaffingTarget::ShiftType: break;
    }
    const auto type = draft.shiftType(types);
    if (!type)
        return u"Dienstart wählen"_s;
    // Without a qualification the shift itself is counted, as in "Genau 2 Nachtdienste". With one,
    // people are counted and the shift name stays singular after "im".
    if (!draft.qualification)
        return staffingTypePhrase(type->name, count);
    return who + u" im "_s + type->name;
}

QString staffingTypePhrase(const QString &name, std::optional<qint64> count)
{
    if (count == 1)
        return name;
    // Only names ending in "dienst", in any case, get the plural "e". Others keep their form
    // behind a multiplication sign, so that "Mindestens 2" and "Früh" join to "Mindestens 2 ×
    // Früh".
    if (name.toLower().endsWith(u"dienst"_s))
        return name + u'e';
    return u"× "_s + name;
}

QString staffingTargetCode(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types)
{
    switch (draft.target) {
    case StaffingTarget::Window: return draft.targetName(types).value_or(u"Zeitfenster"_s);
    case StaffingTarget::Category: return sentenceCategoryDuty(draft.countCategory);
    case StaffingTarget::ShiftType: break;
    }
    const auto type = draft.shiftType(types);
    return type ? type->code : u"?"_s;
}

QString staffingDependencyTitle(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types)
{
    return staffingTargetCode(draft, types) + u" richtet sich nach "_s + draft.conditionCode(types).value_or(u"?"_s);
}

QString staffingDependencyPart(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types)
{
    const QString n = sentenceNumber(draft.count());
    QString boundPart;
    // Shorter than staffingBoundPhrase(): an exact count is the bare number, and a range from 1 to
    // 3 becomes "1–3".
    switch (draft.effectiveBound()) {
    case StaffingBound::AtLeast: boundPart = u"mind. "_s + n; break;
    case StaffingBound::AtMost: boundPart = u"höchstens "_s + n; break;
    case StaffingBound::Exactly: boundPart = n; break;
    case StaffingBound::Range: boundPart = n + u'–' + sentenceNumber(draft.upper()); break;
    }
    const QString code = staffingTargetCode(draft, types);
    // A shift type's code follows the number directly, as in "mind. 1 ND"; a category or window
    // needs "im" before it.
    const QString targetPart = draft.target == StaffingTarget::ShiftType ? code : u"im "_s + code;
    return draft.conditionText(types).value_or(u"?"_s) + u" → "_s + boundPart + u' ' + targetPart;
}

QString staffingDependencyKey(const StaffingRuleDraft &draft)
{
    // Bound, counts and days are left out of the key, so requirements that differ only in these
    // fall into one group. Counted type 3 under condition type 5 gives the target's member name
    // followed by "|3|5"; an unset id is written as "null".
    const QString counted = draft.target == StaffingTarget::Category
                                ? wireValue(draft.countCategory, draft.countCategoryWire)
                                : (draft.shiftTypeId ? QString::number(*draft.shiftTypeId) : u"null"_s);
    const QString condition = draft.whenShiftTypeId ? QString::number(*draft.whenShiftTypeId) : u"null"_s;
    return QStringList{draft.target.memberName(), counted, condition}.join(u'|');
}

QString staffingDaysText(const StaffingDays &days)
{
    // An empty label stands for no limit on the days. A label "Mo, Di" becomes "Mo · Di"; the copy
    // is needed because replace() changes the string in place.
    const QString label = staffingDayLabel(days);
    if (label.isEmpty())
        return u"jeden Tag"_s;
    return QString(label).replace(u", "_s, u" · "_s);
}

QString staffingDayChoiceText(const StaffingDays &days)
{
    const StaffingDayPreset preset = StaffingDayPreset::of(days);
    return preset == StaffingDayPreset::Custom ? staffingDaysText(days) : preset.label();
}

// Builds up to three sentences in order: what is counted, the qualification and the condition.
// Callers that show the condition elsewhere can pass false for the last one.
QString staffingHelperText(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types, bool condition)
{
    QString text;
    switch (draft.target) {
    case StaffingTarget::Window: {
        const auto start = draft.start();
        const auto end = draft.end();
        if (start && end) {
            text = u"Zu jeder Zeit von "_s + start->toString() + u" bis "_s + end->toString();
            // An end that is not later than the start lies on the next day: 19:00 to 07:00 gets
            // the addition, 07:00 to 19:00 does not. Equal times get it too.
            if (!end->isAfter(*start))
                text += u" (über Mitternacht)"_s;
            text += u" – Dienste und Eigene Zeit zählen."_s;
        } else {
            text = u"Beginn und Ende des Zeitfensters eingeben."_s;
        }
        break;
    }
    case StaffingTarget::Category: {
        const bool night = draft.countCategory == ShiftCategory::Night;
        const ShiftCategory counted = night ? ShiftCategory::Night : ShiftCategory::Day;
        QStringList codes;
        // Lists the codes in the order of the types passed in. If no type has the category, the
        // brackets are left out altogether.
        for (const ShiftTypeDto &type : types) {
            if (type.category == counted)
                codes.append(type.code);
        }
        const QString codeText = codes.isEmpty() ? QString() : u" ("_s + codes.join(u", "_s) + u')';
        text = night ? u"Zählt alle Nachtdienste"_s + codeText + u" und Eigene Zeit in der Nacht."_s
                     : u"Zählt alle Tagdienste"_s + codeText + u" und Eigene Zeit am Tag."_s;
        break;
    }
    case StaffingTarget::ShiftType: {
        const auto type = draft.shiftType(types);
        if (!type) {
            text = u"Bitte eine Dienstart wählen."_s;
            // Leaves only the switch, so a qualification or condition already set is still added
            // after the prompt.
            break;
        }
        text = u"Zählt nur "_s + type->name + u" ("_s + type->code + u')';
        if (const auto times = draft.shiftTimeText(types))
            text += u" · "_s + *times;
        text += u'.';
        break;
    }
    }
    if (draft.qualification) {
        // Only these two levels are worded as a minimum; for the others the text names just the
        // one qualification.
        const bool orHigher = *draft.qualification == Qualification::Pfa || *draft.qualification == Qualification::Pa;
        text += u" Nur "_s + sentenceQualificationLabel(draft) + (orHigher ? u" oder höher zählen."_s : u" zählen."_s);
    }
    // For a condition of two FD shifts this adds "Gilt nur an Tagen mit genau 2 × FD."; a missing
    // count or code shows as "?".
    if (condition && draft.hasCondition())
        text += u" Gilt nur an Tagen mit genau "_s + sentenceNumber(draft.conditionCount()) + u" × "_s
                + draft.conditionCode(types).value_or(u"?"_s) + u'.';
    return text;
}
