#pragma once

// The unsaved edits of one check rule, and how a parameter value is typed,
// read, checked and summarised. Texts hold exactly what was typed; what
// counts (dirty, the update) are the values read from them, so "11" and
// "11:00" for 660 minutes are the same edit.
//
//   RuleDraft draft(rule);
//   draft.paramTexts[u"minRestMinutes"_s] = u"10,5"_s;
//   if (const std::optional<RuleConfigUpdate> update = draft.toUpdate())
//       … describeWeakening(draft.rule, *update) …

#include "core/models/rule_models.h"

#include <QMap>
#include <QString>

#include <optional>

// Trimmed; minutes as h:mm or decimal hours, every other unit a whole number
// that fits 64 bits (a longer one reads as none, never wrapped).
[[nodiscard]] std::optional<qint64> parseParamInput(const QString &text, ParamUnit unit);
// "11:00" for 660 minutes, the plain number otherwise.
[[nodiscard]] QString paramInputText(qint64 value, ParamUnit unit);
// The unit's range check with the form kit's messages; none when acceptable.
// No text at all is refused like an empty one.
[[nodiscard]] std::optional<QString> validateParamInput(ParamUnit unit, const std::optional<QString> &text);
// "Lockerer als der Standard (11:00 h)." and its siblings; none for the default itself.
[[nodiscard]] std::optional<QString> paramDefaultHint(const RuleParamDto &param, qint64 value);
// One line of a rule's values: "Ruhezeit 11:00 h · Toleranz 15 Tage", a custom
// rule's sentence, or the source (else the category) of a rule without values.
[[nodiscard]] QString ruleValueSummary(const RuleConfigDto &rule);

struct RuleDraft {
    RuleConfigDto rule;  // as last loaded from or saved to the server
    bool enabled = true;
    RuleSeverity severity = RuleSeverity::Violation;
    QMap<QString, QString> paramTexts;   // by parameter key, as typed
    QMap<QString, QString> fieldErrors;  // of the last failed save, "params.<key>"
    std::optional<QString> error;        // of the last failed save

    explicit RuleDraft(RuleConfigDto loaded);

    // The typed value; the loaded one where the draft has no text; none when unreadable.
    [[nodiscard]] std::optional<qint64> valueOf(const RuleParamDto &param) const;
    [[nodiscard]] bool dirty() const;
    [[nodiscard]] std::optional<QString> validate(const RuleParamDto &param) const;
    [[nodiscard]] bool valid() const;
    // The rule as it would be with the edits; unreadable values stay as loaded.
    [[nodiscard]] RuleConfigDto effective() const;
    // None while any value is not acceptable; never carries a reason.
    [[nodiscard]] std::optional<RuleConfigUpdate> toUpdate() const;
    // Back to the loaded state; a text that reads as the loaded value stays as typed.
    void reset();
    // Writes value's input text where the draft has a text for param and returns it.
    std::optional<QString> setParam(const RuleParamDto &param, qint64 value);
    void dispose();

private:
    [[nodiscard]] std::optional<QString> textOf(const QString &key) const;
};
