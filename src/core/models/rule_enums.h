/*
 * Defines the enumerations used by rules and the tables that tie each member to its wire text and
 * German label. A specialization of WireEnumTraits holds the table, and the generic wire functions
 * find it through the enum type. Two tables use a member type with an extra column, which the
 * small inline functions here read back through wireMember(). A new enumerator needs a row in its
 * table as well.
 */
#pragma once

// Wire enumerations: rules and the checks of a plan against them.

#include "core/models/common_enums.h"
#include "core/models/wire_enum.h"

#include <QString>

#include <array>
#include <string_view>

enum class RuleSeverity { Block, Violation, Warning, Unclear, Info };

// Adds a column to the common row. The nested braces in the table fill the base part first and
// then the rank.
struct RuleSeverityMember : WireMember<RuleSeverity> {
    int rank;
};

// The rank is a column of its own and runs against the declaration order, from 4 for Block down to
// 0 for Info, so comparing the enum values directly would give the reverse order.
template<>
struct WireEnumTraits<RuleSeverity> {
    using T = RuleSeverity;
    static constexpr std::string_view kTypeName = "RuleSeverity";
    static constexpr std::array kMembers{
        RuleSeverityMember{{T::Block, "BLOCK", u"Sperre"}, 4},
        RuleSeverityMember{{T::Violation, "VIOLATION", u"Verstoß"}, 3},
        RuleSeverityMember{{T::Warning, "WARNING", u"Warnung"}, 2},
        RuleSeverityMember{{T::Unclear, "UNCLEAR", u"Ungeklärt"}, 1},
        RuleSeverityMember{{T::Info, "INFO", u"Hinweis"}, 0},
    };
    // RuleConfigDto::fromJson passes the same member as its explicit fallback, so change both
    // together.
    static constexpr T kFallback = T::Violation;
};

// A higher rank is more severe: Violation with 3 comes before Warning with 2.
[[nodiscard]] inline int ruleSeverityRank(RuleSeverity value) { return wireMember(value).rank; }
// The severity that findings of a rule with this severity carry.
[[nodiscard]] Severity ruleSeverityFinding(RuleSeverity value);

enum class RuleCategory { Legal, Employer, Local, Recommendation, Process, Custom };

// Holds the short label beside the full one, since the letters are not all initials of the label:
// Employer is "Dienstgeber" but "W".
struct RuleCategoryMember : WireMember<RuleCategory> {
    std::u16string_view shortLabel;
};

template<>
struct WireEnumTraits<RuleCategory> {
    using T = RuleCategory;
    static constexpr std::string_view kTypeName = "RuleCategory";
    static constexpr std::array kMembers{
        RuleCategoryMember{{T::Legal, "LEGAL", u"Gesetz"}, u"G"},
        RuleCategoryMember{{T::Employer, "EMPLOYER", u"Dienstgeber"}, u"W"},
        RuleCategoryMember{{T::Local, "LOCAL", u"Örtliche Vereinbarung"}, u"L"},
        RuleCategoryMember{{T::Recommendation, "RECOMMENDATION", u"Empfehlung"}, u"P"},
        RuleCategoryMember{{T::Process, "PROCESS", u"Prozess"}, u"–"},
        RuleCategoryMember{{T::Custom, "CUSTOM", u"Eigene Regel"}, u"E"},
    };
    // An unreadable category counts as Process, which is also the fallback the rule reader passes.
    static constexpr T kFallback = T::Process;
};

[[nodiscard]] inline QString ruleCategoryShortLabel(RuleCategory value) { return toQString(wireMember(value).shortLabel); }

enum class ParamUnit { Minutes, Days, Weeks, Count, Percent, Months };

template<>
struct WireEnumTraits<ParamUnit> {
    using T = ParamUnit;
    static constexpr std::string_view kTypeName = "ParamUnit";
    static constexpr std::array kMembers{
        WireMember<ParamUnit>{T::Minutes, "MINUTES", u"Minuten"},
        WireMember<ParamUnit>{T::Days, "DAYS", u"Tage"},
        WireMember<ParamUnit>{T::Weeks, "WEEKS", u"Wochen"},
        WireMember<ParamUnit>{T::Count, "COUNT", u"Anzahl"},
        WireMember<ParamUnit>{T::Percent, "PERCENT", u"Prozent"},
        WireMember<ParamUnit>{T::Months, "MONTHS", u"Monate"},
    };
    // A parameter whose unit is not recognized is treated as a plain number.
    static constexpr T kFallback = T::Count;
};

enum class CustomRulePeriod { Week, Month };

template<>
struct WireEnumTraits<CustomRulePeriod> {
    using T = CustomRulePeriod;
    static constexpr std::string_view kTypeName = "CustomRulePeriod";
    static constexpr std::array kMembers{
        WireMember<CustomRulePeriod>{T::Week, "WEEK", u"Woche"},
        WireMember<CustomRulePeriod>{T::Month, "MONTH", u"Monat"},
    };
    // Matches the month that CustomRuleDto::sentence() and CustomRuleRequest::toJson() assume when
    // no period is set.
    static constexpr T kFallback = T::Month;
};

// Absent reads as Ok; an unknown text is an error.
enum class WeekStatus { Ok, Near, Over };

// Declares kAbsentValue instead of the kFallback used by the other tables here, which is what
// separates a missing value from an unknown one.
template<>
struct WireEnumTraits<WeekStatus> {
    using T = WeekStatus;
    static constexpr std::string_view kTypeName = "WeekStatus";
    static constexpr std::array kMembers{
        WireMember<WeekStatus>{T::Ok, "OK", u"im Rahmen"},
        WireMember<WeekStatus>{T::Near, "NEAR", u"fast erreicht"},
        WireMember<WeekStatus>{T::Over, "OVER", u"überschritten"},
    };
    static constexpr T kAbsentValue = T::Ok;
};
