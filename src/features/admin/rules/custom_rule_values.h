#pragma once

// The values of the custom-rule builder without its screen: what picking a
// template sets, the checks with their German messages, and how the values
// become the definition the server previews and the request it stores. The
// template data (defaults, ranges, groups) comes from rule_models.h only.
//
//   CustomRuleValues values = CustomRuleValues::start(nullptr);
//   values.pick(CustomRuleTemplate::PerPeriod);
//   values.followName();          // "Höchstens 6 Nachtdienste pro Monat"
//   if (values.ruleValid()) send(values.request());

#include "core/models/rule_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct CustomRuleValues {
    CustomRuleTemplate ruleTemplate = CustomRuleTemplate::InRow;
    ShiftMatch shift = ShiftMatch::ofCategory(ShiftCategory::Night);
    ShiftMatch next = ShiftMatch::ofCategory(ShiftCategory::Day);
    CustomRulePeriod period = CustomRulePeriod::Month;
    QStringList weekdays;   // wire values MON … SUN, in the order chosen
    bool holidays = false;
    QStringList who;        // qualification wires the rule counts for; empty: everyone
    QStringList allowed;    // onlyQualified: who may work the shift
    std::optional<qint64> ruleStationId;  // none: every station
    std::optional<QString> ruleStationName;
    RuleSeverity severity = RuleSeverity::Warning;
    bool enabled = true;
    bool nameTouched = false;  // the administrator typed a name of their own
    QString amountText;
    QString amount2Text;
    QString nameText;
    QString sourceText;

    // A new rule (none) or the values of the custom rule being edited.
    [[nodiscard]] static CustomRuleValues start(const RuleConfigDto *rule);

    void pick(CustomRuleTemplate value);
    // Unless a name was typed, the name follows the sentence.
    void followName();

    [[nodiscard]] CustomRuleDto spec() const;
    [[nodiscard]] CustomRuleRequest request() const;
    [[nodiscard]] QString defaultName() const { return spec().sentence(); }

    [[nodiscard]] std::optional<qint64> amountValue() const;
    [[nodiscard]] std::optional<qint64> amount2Value() const;

    // Each an empty text when the check passes.
    [[nodiscard]] QString amountError() const;
    [[nodiscard]] QString amount2Error() const;
    [[nodiscard]] QString daysError() const;
    [[nodiscard]] QString qualificationsError() const;
    [[nodiscard]] QString nameError() const;
    // The name is not part of it: an unnamed rule can still be previewed.
    [[nodiscard]] bool ruleValid() const;

    [[nodiscard]] bool onlyQualified() const { return ruleTemplate == CustomRuleTemplate::OnlyQualified; }
    // The severities offered, lowest first; block only where the template allows it.
    [[nodiscard]] QList<RuleSeverity> severities() const;

    // DGKP, PFA, PA and the weekdays in their fixed orders.
    [[nodiscard]] static const QStringList &knownQualifications();
    [[nodiscard]] static const QStringList &weekdayWires();
};

// "Bitte eine Zahl eingeben." or "1 bis 31."; empty inside the range.
[[nodiscard]] QString customRuleRangeError(const QString &text, std::pair<int, int> range);
