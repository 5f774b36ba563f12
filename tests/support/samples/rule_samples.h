#pragma once

// Check rules for the rule tests and the gallery (header only): a legal
// rule with two parameters, one with a single minutes parameter, rules
// without parameters, custom rules by template.

#include "core/models/rule_models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace rule_samples {

using namespace Qt::StringLiterals;

inline RuleParamDto param(const QString &key, const QString &label, ParamUnit unit, qint64 value, qint64 defaultValue)
{
    RuleParamDto p;
    p.key = key;
    p.label = label;
    p.unit = unit;
    p.value = value;
    p.defaultValue = defaultValue;
    return p;
}

inline RuleConfigDto rule(const QString &id, const QString &name, QList<RuleParamDto> params = {},
                          RuleSeverity severity = RuleSeverity::Violation,
                          std::optional<RuleSeverity> defaultSeverity = std::nullopt,
                          RuleCategory category = RuleCategory::Legal)
{
    RuleConfigDto r;
    r.ruleId = id;
    r.name = name;
    r.category = category;
    r.severity = severity;
    r.defaultSeverity = defaultSeverity.value_or(severity);
    r.params = std::move(params);
    return r;
}

// AZG-04: the daily rest, 11:00 h, as in the catalogue.
inline RuleConfigDto dailyRest(qint64 minutes = 660)
{
    RuleConfigDto r = rule(u"AZG-04"_s, u"Tägliche Ruhezeit"_s,
                           {param(u"minRestMinutes"_s, u"Ruhezeit"_s, ParamUnit::Minutes, minutes, 660)});
    r.source = u"§ 12 AZG"_s;
    r.description = u"Zwischen zwei Diensten liegen mindestens elf Stunden Ruhe."_s;
    return r;
}

// AZG-07: nights in a row and the weeks they are averaged over.
inline RuleConfigDto nightsInRow(qint64 nights = 5, qint64 weeks = 17)
{
    RuleConfigDto r = rule(u"AZG-07"_s, u"Nachtdienste in Folge"_s,
                           {param(u"maxNightsInRow"_s, u"Nächte"_s, ParamUnit::Count, nights, 5),
                            param(u"weeks"_s, u"Durchrechnung"_s, ParamUnit::Weeks, weeks, 17)});
    r.source = u"§ 4 AZG"_s;
    return r;
}

inline RuleConfigDto customRule(CustomRuleTemplate ruleTemplate, RuleSeverity severity = RuleSeverity::Warning)
{
    CustomRuleDto definition;
    definition.ruleTemplate = ruleTemplate;
    definition.shift = ShiftMatch::ofCategory(ShiftCategory::Night);
    definition.amount = customRuleTemplateDefaultAmount(ruleTemplate);
    definition.amount2 = customRuleTemplateDefaultAmount2(ruleTemplate);
    RuleConfigDto r = rule(u"C-1"_s, definition.sentence(), {}, severity, severity, RuleCategory::Custom);
    r.custom = definition;
    return r;
}

inline RuleChangeDto change(const QString &summary, std::optional<QString> by = std::nullopt,
                            std::optional<QString> reason = std::nullopt)
{
    RuleChangeDto c;
    c.changedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    if (by)
        c.changedBy = UserRef{7, *by, std::nullopt};
    c.summary = summary;
    c.reason = std::move(reason);
    return c;
}

} // namespace rule_samples
