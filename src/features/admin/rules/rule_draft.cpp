/*
 * An edited rule is held as the loaded rule plus the text typed for each parameter. valueOf()
 * parses that text on demand, and dirty(), effective() and toUpdate() build on it, so no second
 * number has to be kept in step. The loaded rule is not changed by these methods: it is the
 * baseline for dirty() and reset(). Unreadable text blocks toUpdate() through valid(), while
 * effective() shows the loaded value in its place.
 */
#include "features/admin/rules/rule_draft.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/widgets/form_fields.h"
#include "features/admin/rules/rule_weakening.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxParamAmount = 100000;

struct ParamRange {
    qint64 minimum;
    qint64 maximum;
};

// Both bounds are inclusive. Minutes do not get here from validateParamInput(), which checks them
// as a duration first.
ParamRange wholeNumberRange(ParamUnit unit)
{
    switch (unit) {
    case ParamUnit::Weeks:
        return {1, 52};
    case ParamUnit::Percent:
        return {0, 100};
    case ParamUnit::Months:
        return {0, 24};
    case ParamUnit::Minutes:
    case ParamUnit::Days:
    case ParamUnit::Count:
        break;
    }
    return {0, kMaxParamAmount};
}

} // namespace

// Reads the number without checking its range: "60" weeks gives 60 and is refused only by
// validateParamInput(), whose limit is 52.
std::optional<qint64> parseParamInput(const QString &text, ParamUnit unit)
{
    const QString trimmed = text.trimmed();
    if (unit == ParamUnit::Minutes) {
        const std::optional<int> minutes = parseDurationInput(trimmed);
        return minutes ? std::optional<qint64>(*minutes) : std::nullopt;
    }
    // Only digits with an optional sign pass, so "1.000" and an empty text give none.
    static const QRegularExpression kWholeNumber(u"^[+-]?[0-9]+$"_s);
    if (!kWholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool fits = false;
    const qint64 value = trimmed.toLongLong(&fits);
    return fits ? std::optional<qint64>(value) : std::nullopt;
}

// The counterpart of parseParamInput(): the text must read back as the same number, or an
// untouched field would count as changed.
QString paramInputText(qint64 value, ParamUnit unit)
{
    return unit == ParamUnit::Minutes ? formatMinutes(value) : QString::number(value);
}

std::optional<QString> validateParamInput(ParamUnit unit, const std::optional<QString> &text)
{
    if (unit == ParamUnit::Minutes)
        return validateDurationInput(text, kMaxParamAmount);
    const ParamRange range = wholeNumberRange(unit);
    // The maximum comes before the minimum in this call.
    return validateIntegerInput(text, range.maximum, range.minimum);
}

std::optional<QString> paramDefaultHint(const RuleParamDto &param, qint64 value)
{
    if (value == param.defaultValue)
        return std::nullopt;
    QString lead;
    // An unknown direction is tested first, since neither looser nor stricter can be said of it.
    // The last branch may say stricter only because an equal value has already returned above.
    if (paramDirection(param.key) == ParamDirection::Unknown)
        lead = u"Abweichend vom Standard ("_s;
    else if (isWeakeningParamChange(param.key, param.defaultValue, value))
        lead = u"Lockerer als der Standard ("_s;
    else
        lead = u"Strenger als der Standard ("_s;
    return lead + formatParamValue(param.defaultValue, param.unit) + u")."_s;
}

QString ruleValueSummary(const RuleConfigDto &rule)
{
    if (rule.custom) {
        const QString sentence = rule.custom->sentence();
        // A sentence equal to the name would show the same text twice, so the summary moves on to
        // the parameters or the source.
        if (sentence != rule.name)
            return sentence;
    }
    if (rule.params.isEmpty())
        return rule.source.value_or(enumLabel(rule.category));
    QStringList items;
    for (const RuleParamDto &param : rule.params)
        items.append(param.label + u' ' + formatParamValue(param.value, param.unit));
    return items.join(u" · "_s);
}

RuleDraft::RuleDraft(RuleConfigDto loaded)
    : rule(std::move(loaded)), enabled(rule.enabled), severity(rule.severity)
{
    for (const RuleParamDto &param : rule.params)
        paramTexts.insert(param.key, paramInputText(param.value, param.unit));
}

std::optional<QString> RuleDraft::textOf(const QString &key) const
{
    const auto found = paramTexts.constFind(key);
    return found == paramTexts.cend() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<qint64> RuleDraft::valueOf(const RuleParamDto &param) const
{
    const std::optional<QString> text = textOf(param.key);
    // No text means the loaded value, readable text its number, and unreadable text none.
    return text ? parseParamInput(*text, param.unit) : std::optional<qint64>(param.value);
}

bool RuleDraft::dirty() const
{
    if (enabled != rule.enabled || severity != rule.severity)
        return true;
    // Numbers are compared, not texts: "08" for a loaded 8 is no change. Unreadable text gives
    // none, which differs from any number and so counts as a change.
    return std::any_of(rule.params.cbegin(), rule.params.cend(),
                       [this](const RuleParamDto &param) { return valueOf(param) != param.value; });
}

std::optional<QString> RuleDraft::validate(const RuleParamDto &param) const
{
    return validateParamInput(param.unit, textOf(param.key));
}

bool RuleDraft::valid() const
{
    return std::all_of(rule.params.cbegin(), rule.params.cend(),
                       [this](const RuleParamDto &param) { return !validate(param); });
}

RuleConfigDto RuleDraft::effective() const
{
    RuleConfigDto shown = rule;
    shown.enabled = enabled;
    shown.severity = severity;
    // The wire text came with the loaded severity and would contradict the new one.
    if (severity != rule.severity)
        shown.severityWire.reset();
    for (RuleParamDto &param : shown.params)
        param.value = valueOf(param).value_or(param.value);
    return shown;
}

std::optional<RuleConfigUpdate> RuleDraft::toUpdate() const
{
    if (!valid())
        return std::nullopt;
    RuleConfigUpdate update;
    update.enabled = enabled;
    update.severity = severity;
    // Every parameter is sent, including those that were not changed.
    for (const RuleParamDto &param : rule.params)
        update.params.append({param.key, valueOf(param).value_or(param.value)});
    return update;
}

void RuleDraft::reset()
{
    enabled = rule.enabled;
    severity = rule.severity;
    for (const RuleParamDto &param : rule.params) {
        // Creates the entry if it is missing, for example after dispose().
        QString &text = paramTexts[param.key];
        // Text that already reads as the loaded number is left as typed; unreadable text is
        // replaced.
        if (parseParamInput(text, param.unit) != param.value)
            text = paramInputText(param.value, param.unit);
    }
    fieldErrors.clear();
    error.reset();
}

std::optional<QString> RuleDraft::setParam(const RuleParamDto &param, qint64 value)
{
    // Looks up without creating an entry, so after dispose() nothing is written and none is
    // returned. Otherwise the caller gets the new text to show in its field.
    const auto found = paramTexts.find(param.key);
    if (found == paramTexts.end())
        return std::nullopt;
    *found = paramInputText(value, param.unit);
    return *found;
}

void RuleDraft::dispose()
{
    // From here on valueOf() falls back to the loaded values.
    paramTexts.clear();
}
