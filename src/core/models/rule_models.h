#pragma once

// The organisation's rule set: legal and custom rules with their parameters,
// history and, for a custom rule, its definition built from one of 14
// templates. The German sentence of a definition is the rule's default name.

#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/rule_enums.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Which duties a custom rule concerns; neither category nor code means every duty.
struct ShiftMatch {
    std::optional<ShiftCategory> category;
    std::optional<QString> categoryWire;
    std::optional<QString> code;

    [[nodiscard]] static ShiftMatch anyDuty() { return {}; }
    [[nodiscard]] static ShiftMatch ofCategory(ShiftCategory category) { return {category, std::nullopt, std::nullopt}; }
    [[nodiscard]] static ShiftMatch ofCode(const QString &code) { return {std::nullopt, std::nullopt, code}; }

    [[nodiscard]] static ShiftMatch fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] bool isAnyDuty() const { return !category && !code; }

    // German word forms; a shift code stands uninflected in every form.
    [[nodiscard]] QString singular() const;     // "Nachtdienst"
    [[nodiscard]] QString plural() const;       // "Nachtdienste"
    [[nodiscard]] QString dative() const;       // "einem Nachtdienst"
    [[nodiscard]] QString dativePlural() const; // "Nachtdiensten"
    [[nodiscard]] QString count(qint64 n) const;       // "3 Nachtdienste"
    [[nodiscard]] QString dativeCount(qint64 n) const; // "3 Nachtdiensten"

    // By category member and code; the raw wire of an unknown category plays no part.
    friend bool operator==(const ShiftMatch &a, const ShiftMatch &b)
    {
        return a.category == b.category && a.code == b.code;
    }
};

[[nodiscard]] size_t qHash(const ShiftMatch &match, size_t seed = 0) noexcept;

// The four groups of the rule builder (not on the wire).
enum class CustomRuleTemplateGroup { Sequences, Amounts, FreeTime, WhoAndWhen };

[[nodiscard]] QString customRuleTemplateGroupCaption(CustomRuleTemplateGroup group);

enum class CustomRuleTemplate {
    InRow,
    MinInRow,
    FreeAfterBlock,
    NotAfter,
    RestAfter,
    PerPeriod,
    MinPerPeriod,
    MaxHoursPerPeriod,
    FreeWeekends,
    MinFreeDaysPerPeriod,
    NoSingleFreeDay,
    WeekendTogether,
    NotOnDays,
    OnlyQualified,
};

struct CustomRuleTemplateMember : WireMember<CustomRuleTemplate> {
    std::u16string_view title;
    std::u16string_view example;
    CustomRuleTemplateGroup group;
    int defaultAmount;  // 0: the template has no amount
    int defaultAmount2; // 0: the template has no second amount
};

template<>
struct WireEnumTraits<CustomRuleTemplate> {
    using T = CustomRuleTemplate;
    using G = CustomRuleTemplateGroup;
    static constexpr std::string_view kTypeName = "CustomRuleTemplate";
    static constexpr std::array kMembers{
        CustomRuleTemplateMember{{T::InRow, "IN_ROW"}, u"Dienste in Folge",
                                 u"Höchstens 3 Nachtdienste in Folge", G::Sequences, 3, 0},
        CustomRuleTemplateMember{{T::MinInRow, "MIN_IN_ROW"}, u"Mindestens am Stück",
                                 u"Mindestens 2 Nachtdienste am Stück", G::Sequences, 2, 0},
        CustomRuleTemplateMember{{T::FreeAfterBlock, "FREE_AFTER_BLOCK"}, u"Frei nach einer Folge",
                                 u"Nach 3 Nachtdiensten in Folge mindestens 2 freie Tage", G::Sequences, 3, 2},
        CustomRuleTemplateMember{{T::NotAfter, "NOT_AFTER"}, u"Folge verbieten",
                                 u"Kein Tagdienst direkt nach einem Nachtdienst", G::Sequences, 0, 0},
        CustomRuleTemplateMember{{T::RestAfter, "REST_AFTER"}, u"Ruhe nach einem Dienst",
                                 u"Nach einem Nachtdienst mindestens 24 h frei", G::Sequences, 24, 0},
        CustomRuleTemplateMember{{T::PerPeriod, "PER_PERIOD"}, u"Anzahl pro Zeitraum",
                                 u"Höchstens 6 Nachtdienste pro Monat", G::Amounts, 6, 0},
        CustomRuleTemplateMember{{T::MinPerPeriod, "MIN_PER_PERIOD"}, u"Mindestanzahl pro Zeitraum",
                                 u"Mindestens 4 Nachtdienste pro Monat", G::Amounts, 2, 0},
        CustomRuleTemplateMember{{T::MaxHoursPerPeriod, "MAX_HOURS_PER_PERIOD"}, u"Stunden pro Zeitraum",
                                 u"Höchstens 48 h Dienst pro Woche", G::Amounts, 48, 0},
        CustomRuleTemplateMember{{T::FreeWeekends, "FREE_WEEKENDS"}, u"Freie Wochenenden",
                                 u"Mindestens 1 freies Wochenende pro Monat", G::FreeTime, 1, 0},
        CustomRuleTemplateMember{{T::MinFreeDaysPerPeriod, "MIN_FREE_DAYS_PER_PERIOD"}, u"Freie Tage pro Zeitraum",
                                 u"Mindestens 2 freie Tage pro Woche", G::FreeTime, 2, 0},
        CustomRuleTemplateMember{{T::NoSingleFreeDay, "NO_SINGLE_FREE_DAY"}, u"Kein einzelner freier Tag",
                                 u"Kein einzelner freier Tag zwischen zwei Diensten", G::FreeTime, 0, 0},
        CustomRuleTemplateMember{{T::WeekendTogether, "WEEKEND_TOGETHER"}, u"Wochenende nicht teilen",
                                 u"Samstag und Sonntag beide frei oder beide im Dienst", G::FreeTime, 0, 0},
        CustomRuleTemplateMember{{T::NotOnDays, "NOT_ON_DAYS"}, u"Bestimmte Tage",
                                 u"Kein Nachtdienst am So", G::WhoAndWhen, 0, 0},
        CustomRuleTemplateMember{{T::OnlyQualified, "ONLY_QUALIFIED"}, u"Dienst nur für Qualifikation",
                                 u"Nachtdienste nur für DGKP", G::WhoAndWhen, 0, 0},
    };
    static constexpr CustomRuleTemplate kFallback = CustomRuleTemplate::InRow;
};

[[nodiscard]] QString customRuleTemplateTitle(CustomRuleTemplate value);
[[nodiscard]] QString customRuleTemplateExample(CustomRuleTemplate value);
[[nodiscard]] inline CustomRuleTemplateGroup customRuleTemplateGroup(CustomRuleTemplate value)
{
    return wireMember(value).group;
}
[[nodiscard]] inline int customRuleTemplateDefaultAmount(CustomRuleTemplate value)
{
    return wireMember(value).defaultAmount;
}
[[nodiscard]] inline int customRuleTemplateDefaultAmount2(CustomRuleTemplate value)
{
    return wireMember(value).defaultAmount2;
}
[[nodiscard]] inline bool customRuleTemplateHasAmount(CustomRuleTemplate value)
{
    return customRuleTemplateDefaultAmount(value) > 0;
}
[[nodiscard]] inline bool customRuleTemplateHasAmount2(CustomRuleTemplate value)
{
    return customRuleTemplateDefaultAmount2(value) > 0;
}
// The four templates that count per week or month.
[[nodiscard]] bool customRuleTemplateUsesPeriod(CustomRuleTemplate value);
// Minimum and maximum of the first amount; the week bounds apply only to `Week`.
[[nodiscard]] std::pair<int, int> customRuleTemplateAmountRange(CustomRuleTemplate value,
                                                                std::optional<CustomRulePeriod> period);

// The definition of one custom rule.
struct CustomRuleDto {
    CustomRuleTemplate ruleTemplate = CustomRuleTemplate::InRow;
    // The text read when it named no template; written back unchanged.
    std::optional<QString> templateWire;
    ShiftMatch shift;
    ShiftMatch next;
    qint64 amount = 0;
    qint64 amount2 = 0;
    std::optional<CustomRulePeriod> period;
    std::optional<QString> periodWire;
    QStringList weekdays;
    bool holidays = false;
    QStringList qualifications;
    std::optional<qint64> stationId;
    std::optional<QString> stationName;

    [[nodiscard]] static CustomRuleDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    // The German sentence: "Höchstens 3 Nachtdienste in Folge". Never fails.
    [[nodiscard]] QString sentence() const;
    // "am Sa, So und an Feiertagen"; empty without days and holidays.
    [[nodiscard]] QString daysText() const;
    [[nodiscard]] static QString freeDaysText(qint64 n);
};

// Body of creating, changing or previewing a custom rule: only the keys its template uses.
struct CustomRuleRequest {
    CustomRuleDto definition;
    QString name;
    std::optional<QString> source;
    RuleSeverity severity = RuleSeverity::Violation;
    bool enabled = true;

    [[nodiscard]] Json toJson() const;
};

struct CustomRuleHitDto {
    std::optional<QString> displayName;
    std::optional<QDate> date;
    QString message;

    [[nodiscard]] static CustomRuleHitDto fromJson(const Json &json);
};

struct CustomRulePreviewDto {
    bool planExists = false;
    qint64 count = 0;
    QList<CustomRuleHitDto> hits;

    [[nodiscard]] static CustomRulePreviewDto fromJson(const Json &json);
};

struct RuleParamDto {
    QString key;
    QString label;
    ParamUnit unit = ParamUnit::Count;
    qint64 value = 0;
    qint64 defaultValue = 0;

    [[nodiscard]] static RuleParamDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct RuleChangeDto {
    QDateTime changedAt;
    std::optional<UserRef> changedBy;
    QString summary;
    std::optional<QString> reason;

    [[nodiscard]] static RuleChangeDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct RuleConfigDto {
    QString ruleId;
    QString name;
    RuleCategory category = RuleCategory::Process;
    std::optional<QString> source;
    std::optional<QString> description;
    bool enabled = true;
    RuleSeverity severity = RuleSeverity::Violation;
    std::optional<QString> severityWire;
    RuleSeverity defaultSeverity = RuleSeverity::Violation;
    std::optional<QString> defaultSeverityWire;
    QList<RuleParamDto> params;
    QList<RuleChangeDto> history;
    std::optional<CustomRuleDto> custom;

    [[nodiscard]] static RuleConfigDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool isCustom() const { return custom.has_value(); }
};

// Body of changing one rule.
struct RuleConfigUpdate {
    bool enabled = true;
    RuleSeverity severity = RuleSeverity::Violation;
    // Parameter key and value, in the rule's parameter order.
    QList<QPair<QString, qint64>> params;
    std::optional<QString> reason;

    [[nodiscard]] Json toJson() const;
};
