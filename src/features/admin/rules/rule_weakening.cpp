/*
 * Decides whether an edit makes a check rule less strict and words parameter values for display. A
 * key is first resolved to the direction in which its values get weaker; the change test then
 * compares the old and the new value in that direction. describeWeakening runs that test over the
 * parameters an update sends, after looking at the switch and the severity. Nothing here keeps
 * state between calls, so the functions can be used in any order.
 */
#include "features/admin/rules/rule_weakening.h"

#include "core/format/formatters.h"
#include "core/models/rule_models.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct KnownDirection {
    QStringView key;
    ParamDirection direction;
};

// Exact keys win over the prefixes in paramDirection, so a key that starts with neither "max" nor
// "min" needs an entry here to have a known direction. The array size is deduced from the entries.
constexpr std::array kKnownParamDirections{
    KnownDirection{u"toleranceMinutes", ParamDirection::HigherIsWeaker},
    KnownDirection{u"thresholdMinutes", ParamDirection::HigherIsWeaker},
    KnownDirection{u"triggerMinutes", ParamDirection::HigherIsWeaker},
    KnownDirection{u"withinDays", ParamDirection::HigherIsWeaker},
    KnownDirection{u"triggersPerRest", ParamDirection::HigherIsWeaker},
    KnownDirection{u"weeks", ParamDirection::HigherIsWeaker},
    KnownDirection{u"extensionMinutes", ParamDirection::LowerIsWeaker},
    KnownDirection{u"combinedRestMinutes", ParamDirection::LowerIsWeaker},
    KnownDirection{u"monthsAhead", ParamDirection::LowerIsWeaker},
};

// The word after the number: the singular for exactly 1, else the plural.
QString counted(qint64 value, const QString &singular, const QString &plural)
{
    return QString::number(value) + u' ' + (value == 1 ? singular : plural);
}

} // namespace

ParamDirection paramDirection(const QString &key)
{
    for (const KnownDirection &known : kKnownParamDirections) {
        if (known.key == key)
            return known.direction;
    }
    // Plain letter prefixes: a key beginning with "minutes" would also count as a "min" key unless
    // the table lists it.
    if (key.startsWith(u"max"_s, Qt::CaseSensitive))
        return ParamDirection::HigherIsWeaker;
    if (key.startsWith(u"min"_s, Qt::CaseSensitive))
        return ParamDirection::LowerIsWeaker;
    return ParamDirection::Unknown;
}

bool isWeakeningParamChange(const QString &key, qint64 oldValue, qint64 newValue)
{
    if (oldValue == newValue)
        return false;
    // Raising maxNightsInRow from 4 to 5 weakens, since 5 > 4; going back from 5 to 4 does not.
    switch (paramDirection(key)) {
    case ParamDirection::Unknown:
        return true;
    case ParamDirection::LowerIsWeaker:
        return newValue < oldValue;
    case ParamDirection::HigherIsWeaker:
        return newValue > oldValue;
    }
    // Reached only by a value outside the enumerators; it is treated like Unknown.
    return true;
}

QString formatParamValue(qint64 value, ParamUnit unit)
{
    switch (unit) {
    case ParamUnit::Minutes:
        return formatMinutes(value, {.withUnit = true});
    case ParamUnit::Days:
        return counted(value, u"Tag"_s, u"Tage"_s);
    case ParamUnit::Weeks:
        return counted(value, u"Woche"_s, u"Wochen"_s);
    case ParamUnit::Count:
        return formatCount(value);
    case ParamUnit::Percent:
        return QString::number(value) + u" %"_s;
    case ParamUnit::Months:
        return counted(value, u"Monat"_s, u"Monate"_s);
    }
    return QString::number(value);
}

QList<Weakening> describeWeakening(const RuleConfigDto &rule, const RuleConfigUpdate &update)
{
    QList<Weakening> entries;
    if (rule.enabled && !update.enabled)
        entries.append({Weakening::Kind::SwitchedOff, {}});
    // Ranks are compared, so raising the severity adds no entry.
    if (ruleSeverityRank(update.severity) < ruleSeverityRank(rule.severity))
        entries.append({Weakening::Kind::SeverityLowered, {}});
    for (const RuleParamDto &param : rule.params) {
        const auto sent = std::find_if(update.params.cbegin(), update.params.cend(),
                                       [&](const QPair<QString, qint64> &entry) { return entry.first == param.key; });
        // A parameter the update leaves out counts as unchanged. Should a key be sent twice, the
        // first entry decides.
        if (sent == update.params.cend() || sent->second == param.value)
            continue;
        if (isWeakeningParamChange(param.key, param.value, sent->second))
            entries.append({Weakening::Kind::Param, param.key});
    }
    return entries;
}

bool deviatesFromDefaults(const RuleConfigDto &rule)
{
    if (rule.isCustom())
        return false;
    // Unlike describeWeakening, the direction does not matter here: a stricter severity or value
    // deviates as well.
    if (!rule.enabled || rule.severity != rule.defaultSeverity)
        return true;
    return std::any_of(rule.params.cbegin(), rule.params.cend(),
                       [](const RuleParamDto &param) { return param.value != param.defaultValue; });
}
