/*
 * Numbers, the name and the source are kept as typed text here and are read only when a check or a
 * definition needs them. start() fills the values from a stored rule or with defaults, pick()
 * adapts them to a template, spec() writes the definition, and request() adds name, source,
 * severity and the enabled flag. defaultName() goes through spec(), so the suggested name depends
 * on the other values, and followName() has to be called after a change to them. Neither spec()
 * nor request() runs the checks: ask ruleValid() and nameError() before sending.
 */
#include "features/admin/rules/custom_rule_values.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shared by pick() and severities(), so the severity that is kept and the list that is offered
// follow the same rule.
bool allowsBlock(CustomRuleTemplate value)
{
    return value != CustomRuleTemplate::MinInRow && value != CustomRuleTemplate::WeekendTogether;
}

// For these templates spec() writes any duty whatever shift holds. The chosen shift itself stays
// in the values and is used again once another template is picked.
bool shiftIsFixedToAnyDuty(CustomRuleTemplate value)
{
    switch (value) {
    case CustomRuleTemplate::FreeWeekends:
    case CustomRuleTemplate::MinFreeDaysPerPeriod:
    case CustomRuleTemplate::NoSingleFreeDay:
    case CustomRuleTemplate::WeekendTogether:
        return true;
    default:
        return false;
    }
}

std::optional<qint64> readWhole(const QString &text)
{
    bool ok = false;
    // Blanks around the number are ignored: " 6 " reads as 6. An empty text, "6,5" and a number
    // too large for 64 bits all give none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Known values in their fixed order, then the others as they were added.
QStringList orderedQualifications(const QStringList &chosen)
{
    QStringList out;
    // Chosen values PA, X, DGKP come out as DGKP, PA, X. A value chosen twice appears once.
    for (const QString &known : CustomRuleValues::knownQualifications())
        if (chosen.contains(known))
            out << known;
    for (const QString &value : chosen)
        if (!out.contains(value))
            out << value;
    return out;
}

} // namespace

const QStringList &CustomRuleValues::knownQualifications()
{
    static const QStringList list{u"DGKP"_s, u"PFA"_s, u"PA"_s};
    return list;
}

const QStringList &CustomRuleValues::weekdayWires()
{
    static const QStringList list{u"MON"_s, u"TUE"_s, u"WED"_s, u"THU"_s, u"FRI"_s, u"SAT"_s, u"SUN"_s};
    return list;
}

QString customRuleRangeError(const QString &text, std::pair<int, int> range)
{
    // Read as 64 bits and compared before any narrowing, so 3000000000 gets the range message
    // instead of wrapping to a number that might pass.
    const std::optional<qint64> value = readWhole(text);
    if (!value)
        return u"Bitte eine Zahl eingeben."_s;
    if (*value < range.first || *value > range.second)
        return u"%1 bis %2."_s.arg(range.first).arg(range.second);
    return {};
}

CustomRuleValues CustomRuleValues::start(const RuleConfigDto *rule)
{
    CustomRuleValues v;
    if (!rule || !rule->custom) {
        v.amountText = QString::number(customRuleTemplateDefaultAmount(v.ruleTemplate));
        v.amount2Text = u"2"_s;
        // Last, because the sentence is built from the template and the amounts just set.
        v.followName();
        return v;
    }
    const CustomRuleDto &c = *rule->custom;
    v.ruleTemplate = c.ruleTemplate;
    v.shift = c.shift;
    v.next = c.next;
    // Used only when the stored rule has no period. The two templates are the ones for which
    // pick() also chooses the week.
    const bool weekFirst = c.ruleTemplate == CustomRuleTemplate::MaxHoursPerPeriod
                           || c.ruleTemplate == CustomRuleTemplate::MinFreeDaysPerPeriod;
    v.period = c.period.value_or(weekFirst ? CustomRulePeriod::Week : CustomRulePeriod::Month);
    v.weekdays = c.weekdays;
    v.holidays = c.holidays;
    // The definition has a single qualification list with two meanings: who may work the shift for
    // OnlyQualified, otherwise whom the rule counts for. The list not in use gets a start value,
    // so that a later switch to OnlyQualified does not begin with an empty choice that
    // qualificationsError() refuses.
    if (c.ruleTemplate == CustomRuleTemplate::OnlyQualified)
        v.allowed = c.qualifications;
    else {
        v.who = c.qualifications;
        v.allowed = {u"DGKP"_s};
    }
    v.ruleStationId = c.stationId;
    v.ruleStationName = c.stationName;
    v.severity = rule->severity;
    v.enabled = rule->enabled;
    v.amountText = QString::number(customRuleTemplateHasAmount(c.ruleTemplate)
                                       ? c.amount
                                       : customRuleTemplateDefaultAmount(c.ruleTemplate));
    v.amount2Text = customRuleTemplateHasAmount2(c.ruleTemplate) ? QString::number(c.amount2) : u"2"_s;
    v.nameText = rule->name;
    // "Eigene Regel" is what the server stores for no source at all.
    const QString source = rule->source.value_or(QString());
    // An empty field makes request() send no source, so the placeholder is not sent back as if it
    // had been typed.
    v.sourceText = source == u"Eigene Regel"_s ? QString() : source;
    // Compared after all other values are set, since defaultName() reads them. A stored name equal
    // to the sentence counts as untouched and keeps following later edits.
    v.nameTouched = rule->name != v.defaultName();
    return v;
}

void CustomRuleValues::pick(CustomRuleTemplate value)
{
    ruleTemplate = value;
    // Violation is the highest severity left when block is not allowed.
    if (!allowsBlock(value) && severity == RuleSeverity::Block)
        severity = RuleSeverity::Violation;
    // Without an amount the old text stays: amountError() ignores it and spec() writes 0.
    if (customRuleTemplateHasAmount(value))
        amountText = QString::number(customRuleTemplateDefaultAmount(value));
    if (customRuleTemplateHasAmount2(value))
        amount2Text = QString::number(customRuleTemplateDefaultAmount2(value));
    switch (value) {
    case CustomRuleTemplate::PerPeriod:
    case CustomRuleTemplate::MinPerPeriod:
        period = CustomRulePeriod::Month;
        break;
    case CustomRuleTemplate::MaxHoursPerPeriod:
        period = CustomRulePeriod::Week;
        // Only a start value: spec() does not force any duty for this template, so a shift chosen
        // afterwards is kept.
        shift = ShiftMatch::anyDuty();
        break;
    case CustomRuleTemplate::MinFreeDaysPerPeriod:
        period = CustomRulePeriod::Week;
        break;
    case CustomRuleTemplate::OnlyQualified:
        // Preselected so that the check passes right after the pick; an existing choice is kept.
        if (allowed.isEmpty())
            allowed = {u"DGKP"_s};
        break;
    case CustomRuleTemplate::NotOnDays:
        if (weekdays.isEmpty() && !holidays)
            weekdays = {u"SUN"_s};
        break;
    default:
        break;
    }
}

void CustomRuleValues::followName()
{
    if (!nameTouched)
        nameText = defaultName();
}

CustomRuleDto CustomRuleValues::spec() const
{
    CustomRuleDto d;
    d.ruleTemplate = ruleTemplate;
    d.shift = shiftIsFixedToAnyDuty(ruleTemplate) ? ShiftMatch::anyDuty() : shift;
    d.next = next;
    // Text that cannot be read becomes 0, so that a definition and its sentence exist while the
    // field is half typed. amountError() reports such text.
    d.amount = customRuleTemplateHasAmount(ruleTemplate) ? amountValue().value_or(0) : 0;
    d.amount2 = customRuleTemplateHasAmount2(ruleTemplate) ? amount2Value().value_or(0) : 0;
    if (customRuleTemplateUsesPeriod(ruleTemplate))
        d.period = period;
    // Sorted from Monday on whatever the order of choice: SUN, MON becomes MON, SUN. Text that is
    // no known weekday is dropped, whereas orderedQualifications() keeps unknown values.
    for (const QString &day : weekdayWires())
        if (weekdays.contains(day))
            d.weekdays << day;
    d.holidays = holidays;
    d.qualifications = orderedQualifications(onlyQualified() ? allowed : who);
    d.stationId = ruleStationId;
    d.stationName = ruleStationName;
    return d;
}

CustomRuleRequest CustomRuleValues::request() const
{
    CustomRuleRequest r;
    r.definition = spec();
    r.name = nameText.trimmed();
    const QString source = sourceText.trimmed();
    if (!source.isEmpty())
        r.source = source;
    r.severity = severity;
    r.enabled = enabled;
    return r;
}

std::optional<qint64> CustomRuleValues::amountValue() const
{
    return readWhole(amountText);
}

std::optional<qint64> CustomRuleValues::amount2Value() const
{
    return readWhole(amount2Text);
}

QString CustomRuleValues::amountError() const
{
    if (!customRuleTemplateHasAmount(ruleTemplate))
        return {};
    // The range depends on the period too, so a change of period can make an unchanged amount
    // fail.
    return customRuleRangeError(amountText, customRuleTemplateAmountRange(ruleTemplate, period));
}

QString CustomRuleValues::amount2Error() const
{
    if (!customRuleTemplateHasAmount2(ruleTemplate))
        return {};
    return customRuleRangeError(amount2Text, {1, 7});
}

QString CustomRuleValues::daysError() const
{
    if (ruleTemplate == CustomRuleTemplate::NotOnDays && weekdays.isEmpty() && !holidays)
        return u"Bitte mindestens einen Tag wählen."_s;
    return {};
}

QString CustomRuleValues::qualificationsError() const
{
    if (onlyQualified() && allowed.isEmpty())
        return u"Bitte mindestens eine Qualifikation wählen."_s;
    return {};
}

QString CustomRuleValues::nameError() const
{
    return nameText.trimmed().isEmpty() ? u"Bitte einen Namen eingeben."_s : QString();
}

bool CustomRuleValues::ruleValid() const
{
    // Each check passes by itself when the template does not use its field, so no template needs
    // to be tested here.
    return amountError().isEmpty() && amount2Error().isEmpty() && daysError().isEmpty()
           && qualificationsError().isEmpty();
}

QList<RuleSeverity> CustomRuleValues::severities() const
{
    QList<RuleSeverity> out{RuleSeverity::Info, RuleSeverity::Warning, RuleSeverity::Violation};
    if (allowsBlock(ruleTemplate))
        out << RuleSeverity::Block;
    return out;
}
