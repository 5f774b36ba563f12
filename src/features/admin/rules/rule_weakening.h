#pragma once

// Whether a change makes a check rule less strict, and how a parameter value
// reads. A legal rule is weakened only with a reason; the same rules word how
// a value differs from the catalogue default.
//
//   paramDirection(u"maxNightsInRow"_s)                  // HigherIsWeaker
//   isWeakeningParamChange(u"minRestMinutes"_s, 660, 600) // true
//   formatParamValue(90, ParamUnit::Minutes)              // "1:30 h"

#include "core/models/rule_enums.h"

#include <QList>
#include <QString>

struct RuleConfigDto;
struct RuleConfigUpdate;

enum class ParamDirection { HigherIsWeaker, LowerIsWeaker, Unknown };

// By the table of known keys, then by the prefixes "max" and "min" (case-sensitive).
[[nodiscard]] ParamDirection paramDirection(const QString &key);
// False for equal values; every change of a key of unknown direction weakens.
[[nodiscard]] bool isWeakeningParamChange(const QString &key, qint64 oldValue, qint64 newValue);
// "1 Tag", "0 Tage", "2 Wochen", "1:30 h", "5 %", "12 Monate", "1.000".
[[nodiscard]] QString formatParamValue(qint64 value, ParamUnit unit);

struct Weakening {
    enum class Kind { SwitchedOff, SeverityLowered, Param };
    Kind kind;
    QString paramKey;  // Param only

    bool operator==(const Weakening &) const = default;
};

// How update makes rule (as stored on the server, not the catalogue
// defaults) less strict: switching off, a lower severity rank, each
// parameter that moves in its weaker direction. Empty when it does not.
[[nodiscard]] QList<Weakening> describeWeakening(const RuleConfigDto &rule, const RuleConfigUpdate &update);
// Switched off, another severity or a value other than the default; never for a custom rule.
[[nodiscard]] bool deviatesFromDefaults(const RuleConfigDto &rule);
