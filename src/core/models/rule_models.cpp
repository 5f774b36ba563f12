/*
 * Reads and writes the rule set with its parameters, history and custom rules, and phrases custom
 * rules as German sentences. A custom rule consists of a template, one or two shift matches and
 * amounts; the template decides which of these count, both in the sentence and in the request that
 * is sent. ShiftMatch supplies the inflected nouns the sentences are put together from. For
 * several enumerations the reader keeps a text it could not match beside the fallback member, so
 * that writing the record returns the text that came in.
 */
#include "core/models/rule_models.h"

#include "core/models/json_utils.h"

#include <QHashFunctions>

namespace {

Json ruleText(const QString &text)
{
    return Json(text.toStdString());
}

Json ruleTextOrNull(const std::optional<QString> &text)
{
    return text ? ruleText(*text) : Json(nullptr);
}

// The raw text wins whenever it is not empty, whatever the value is. Code that assigns a new value
// therefore has to clear the raw text as well, or the old text is written.
template<WireEnum E>
Json ruleWireKeeping(E value, const std::optional<QString> &raw)
{
    return raw && !raw->isEmpty() ? ruleText(*raw) : enumToJson(value);
}

// An empty optional compares unequal to both members, so no category, Unknown and the remaining
// categories all give the general noun. The callers append "e" and "en" to the result, so a noun
// added here must take the same endings.
QString categoryNoun(const std::optional<ShiftCategory> &category)
{
    if (category == ShiftCategory::Day)
        return QStringLiteral("Tagdienst");
    if (category == ShiftCategory::Night)
        return QStringLiteral("Nachtdienst");
    return QStringLiteral("Dienst");
}

struct RuleDayLabel {
    const char *wire;
    const char16_t *label;
};

// The order of this table is the order in which daysText() lists the days.
constexpr RuleDayLabel kRuleWeekDays[] = {
    {"MON", u"Mo"}, {"TUE", u"Di"}, {"WED", u"Mi"}, {"THU", u"Do"},
    {"FRI", u"Fr"}, {"SAT", u"Sa"}, {"SUN", u"So"},
};

} // namespace

// Findings have no level for Block, so it shares Violation with the severity below it. The ranks
// still keep the two apart.
Severity ruleSeverityFinding(RuleSeverity value)
{
    switch (value) {
    case RuleSeverity::Block:
    case RuleSeverity::Violation: return Severity::Violation;
    case RuleSeverity::Warning: return Severity::Warning;
    case RuleSeverity::Unclear: return Severity::Unclear;
    case RuleSeverity::Info: return Severity::Info;
    }
    // Only a value outside the enumeration gets here; it is treated as a violation rather than as
    // something milder.
    return Severity::Violation;
}

// ---------------------------------------------------------------------------
// ShiftMatch

ShiftMatch ShiftMatch::fromJson(const Json &json)
{
    ShiftMatch match;
    const Json &category = field(json, "category");
    match.category = enumFromJsonOrNull<ShiftCategory>(category);
    // The text is kept only for an unknown category. The type check must come first, because
    // get_ref throws when the value is not a string.
    if (match.category == ShiftCategory::Unknown && category.is_string())
        match.categoryWire = QString::fromStdString(category.get_ref<const std::string &>());
    match.code = readStringOrNull(field(json, "code"));
    return match;
}

Json ShiftMatch::toJson() const
{
    Json out = Json::object();
    // wireValue() uses the kept text only for the unknown member, so setting a known category is
    // enough and categoryWire need not be cleared.
    out["category"] = category ? ruleText(wireValue(*category, categoryWire)) : Json(nullptr);
    out["code"] = ruleTextOrNull(code);
    return out;
}

// A code takes precedence over the category in all the word forms and is never inflected or given
// an article.
QString ShiftMatch::singular() const
{
    return code ? *code : categoryNoun(category);
}

// The ending belongs to the noun alone, since + binds tighter than the conditional: Night gives
// "Nachtdienste", code "N" stays "N".
QString ShiftMatch::plural() const
{
    return code ? *code : categoryNoun(category) + u'e';
}

QString ShiftMatch::dative() const
{
    return code ? *code : QStringLiteral("einem ") + categoryNoun(category);
}

QString ShiftMatch::dativePlural() const
{
    return code ? *code : categoryNoun(category) + QStringLiteral("en");
}

// Only exactly 1 takes the singular, so 0 gives "0 Dienste".
QString ShiftMatch::count(qint64 n) const
{
    return QString::number(n) + u' ' + (n == 1 ? singular() : plural());
}

// Uses singular() for 1 because the noun has the same form in the dative, and dative() would add
// "einem" after the number. Night gives "1 Nachtdienst" and "3 Nachtdiensten".
QString ShiftMatch::dativeCount(qint64 n) const
{
    return QString::number(n) + u' ' + (n == 1 ? singular() : dativePlural());
}

// Hashing has_value() as well separates a missing code from an empty one, which value_or() alone
// would merge. The kept category text is left out, so matches differing only in it get the same
// hash.
size_t qHash(const ShiftMatch &match, size_t seed) noexcept
{
    const int category = match.category ? int(*match.category) : -1;
    return qHashMulti(seed, category, match.code.value_or(QString()), match.code.has_value());
}

// ---------------------------------------------------------------------------
// Templates

QString customRuleTemplateGroupCaption(CustomRuleTemplateGroup group)
{
    switch (group) {
    case CustomRuleTemplateGroup::Sequences: return QStringLiteral("Folgen");
    case CustomRuleTemplateGroup::Amounts: return QStringLiteral("Anzahl & Stunden");
    case CustomRuleTemplateGroup::FreeTime: return QStringLiteral("Freizeit");
    case CustomRuleTemplateGroup::WhoAndWhen: return QStringLiteral("Wer & wann");
    }
    return {};
}

QString customRuleTemplateTitle(CustomRuleTemplate value)
{
    const auto title = wireMember(value).title;
    // Passes the size explicitly because a string view need not end with a zero character.
    return QString::fromUtf16(title.data(), qsizetype(title.size()));
}

QString customRuleTemplateExample(CustomRuleTemplate value)
{
    const auto example = wireMember(value).example;
    return QString::fromUtf16(example.data(), qsizetype(example.size()));
}

// Decides whether CustomRuleRequest::toJson() sends a period. A new template counts as having none
// until it is listed here, and its sentence should agree with that.
bool customRuleTemplateUsesPeriod(CustomRuleTemplate value)
{
    switch (value) {
    case CustomRuleTemplate::PerPeriod:
    case CustomRuleTemplate::MinPerPeriod:
    case CustomRuleTemplate::MaxHoursPerPeriod:
    case CustomRuleTemplate::MinFreeDaysPerPeriod:
        return true;
    default:
        return false;
    }
}

// Returns the lowest and highest amount; {0, 0} stands for a template without one. Anything but
// Week, a missing period included, uses the month limits, in line with the month assumed by
// sentence().
std::pair<int, int> customRuleTemplateAmountRange(CustomRuleTemplate value, std::optional<CustomRulePeriod> period)
{
    const bool week = period == CustomRulePeriod::Week;
    switch (value) {
    case CustomRuleTemplate::InRow: return {1, 31};
    case CustomRuleTemplate::MinInRow: return {2, 14};
    case CustomRuleTemplate::FreeAfterBlock: return {1, 14};
    case CustomRuleTemplate::RestAfter: return {1, 168};
    // Starts at 0, unlike the minimum rules, because "at most none" is a meaningful limit while
    // "at least none" is not.
    case CustomRuleTemplate::PerPeriod: return {0, week ? 7 : 31};
    case CustomRuleTemplate::MinPerPeriod:
    case CustomRuleTemplate::MinFreeDaysPerPeriod: return {1, week ? 7 : 31};
    // Hours of the longest possible period: 7 days of 24 hours make 168, 31 days make 744.
    case CustomRuleTemplate::MaxHoursPerPeriod: return {1, week ? 168 : 744};
    case CustomRuleTemplate::FreeWeekends: return {1, 5};
    case CustomRuleTemplate::NotAfter:
    case CustomRuleTemplate::NoSingleFreeDay:
    case CustomRuleTemplate::WeekendTogether:
    case CustomRuleTemplate::NotOnDays:
    case CustomRuleTemplate::OnlyQualified: return {0, 0};
    }
    return {0, 0};
}

// ---------------------------------------------------------------------------
// CustomRuleDto

CustomRuleDto CustomRuleDto::fromJson(const Json &json)
{
    CustomRuleDto rule;
    const Json &templ = field(json, "template");
    rule.ruleTemplate = enumFromJson<CustomRuleTemplate>(templ);
    // Keeps the template text when no member matches, so toJson() can return it instead of the
    // fallback.
    rule.templateWire = unmatchedWire<CustomRuleTemplate>(templ);
    // A missing match becomes a default ShiftMatch, so the word forms can be called without a
    // check.
    rule.shift = decodeOptional<ShiftMatch>(field(json, "shift"), ShiftMatch::fromJson).value_or(ShiftMatch());
    rule.next = decodeOptional<ShiftMatch>(field(json, "next"), ShiftMatch::fromJson).value_or(ShiftMatch());
    rule.amount = readIntOrNull(field(json, "amount")).value_or(0);
    rule.amount2 = readIntOrNull(field(json, "amount2")).value_or(0);
    const Json &period = field(json, "period");
    // Null leaves the period empty, while a text that matches no member reads as Month and is kept
    // in periodWire.
    rule.period = enumFromJsonOrNull<CustomRulePeriod>(readableMembers<CustomRulePeriod>(), period,
                                                       CustomRulePeriod::Month);
    rule.periodWire = unmatchedWire<CustomRulePeriod>(period);
    rule.weekdays = decodeStringList(field(json, "weekdays"));
    rule.holidays = readBoolOr(field(json, "holidays"), false);
    rule.qualifications = decodeStringList(field(json, "qualifications"));
    rule.stationId = readIntOrNull(field(json, "stationId"));
    rule.stationName = readStringOrNull(field(json, "stationName"));
    return rule;
}

// Writes all fields whether or not the template uses them, unlike CustomRuleRequest::toJson(),
// which selects by template.
Json CustomRuleDto::toJson() const
{
    Json out = Json::object();
    out["template"] = ruleWireKeeping(ruleTemplate, templateWire);
    out["shift"] = shift.toJson();
    out["next"] = next.toJson();
    out["amount"] = amount;
    out["amount2"] = amount2;
    out["period"] = period ? ruleWireKeeping(*period, periodWire) : Json(nullptr);
    out["weekdays"] = toJsonValue(weekdays);
    out["holidays"] = holidays;
    out["qualifications"] = toJsonValue(qualifications);
    out["stationId"] = toJsonValue(stationId);
    out["stationName"] = ruleTextOrNull(stationName);
    return out;
}

// The adjective changes with the number too, so 1 needs a text of its own; 0 gives "0 freie Tage".
QString CustomRuleDto::freeDaysText(qint64 n)
{
    if (n == 1)
        return QStringLiteral("1 freier Tag");
    return QString::number(n) + QStringLiteral(" freie Tage");
}

// Walks the table rather than the stored list, so the order is fixed, duplicates show once and
// unknown texts are skipped. SUN and MON with holidays give "am Mo, So und an Feiertagen"; no days
// and no holidays give an empty text.
QString CustomRuleDto::daysText() const
{
    QStringList labels;
    for (const RuleDayLabel &day : kRuleWeekDays) {
        if (weekdays.contains(QLatin1String(day.wire)))
            labels.push_back(QString::fromUtf16(day.label));
    }
    QStringList parts;
    if (!labels.isEmpty())
        parts.push_back(QStringLiteral("am ") + labels.join(QStringLiteral(", ")));
    if (holidays)
        parts.push_back(QStringLiteral("an Feiertagen"));
    return parts.join(QStringLiteral(" und "));
}

// The number chooses the noun form, so amounts go through count() or dativeCount() wherever shifts
// are counted. A template without a case gives an empty text.
QString CustomRuleDto::sentence() const
{
    const QString periodText = QStringLiteral("pro ") + enumLabel(period.value_or(CustomRulePeriod::Month));
    const QString a = QString::number(amount);
    switch (ruleTemplate) {
    case CustomRuleTemplate::InRow:
        return QStringLiteral("Höchstens ") + shift.count(amount) + QStringLiteral(" in Folge");
    case CustomRuleTemplate::MinInRow:
        return QStringLiteral("Mindestens ") + shift.count(amount) + QStringLiteral(" am Stück");
    // Uses both amounts, the first for the block and the second for the free days: Night with 3
    // and 2 gives "Nach 3 Nachtdiensten in Folge mindestens 2 freie Tage".
    case CustomRuleTemplate::FreeAfterBlock:
        return QStringLiteral("Nach ") + shift.dativeCount(amount) + QStringLiteral(" in Folge mindestens ")
               + freeDaysText(amount2);
    // Here next is the forbidden shift and shift the one before it: next Day and shift Night give
    // "Kein Tagdienst direkt nach einem Nachtdienst".
    case CustomRuleTemplate::NotAfter:
        return QStringLiteral("Kein ") + next.singular() + QStringLiteral(" direkt nach ") + shift.dative();
    case CustomRuleTemplate::RestAfter:
        return QStringLiteral("Nach ") + shift.dative() + QStringLiteral(" mindestens ") + a + QStringLiteral(" h frei");
    case CustomRuleTemplate::PerPeriod:
        return QStringLiteral("Höchstens ") + shift.count(amount) + u' ' + periodText;
    case CustomRuleTemplate::MinPerPeriod:
        return QStringLiteral("Mindestens ") + shift.count(amount) + u' ' + periodText;
    case CustomRuleTemplate::MaxHoursPerPeriod: {
        // For any duty the singular is used as a word for work in general, as in "Höchstens 40 h
        // Dienst pro Woche"; a specific shift takes the plural.
        const QString duties = shift.isAnyDuty() ? QStringLiteral("Dienst") : shift.plural();
        return QStringLiteral("Höchstens ") + a + QStringLiteral(" h ") + duties + u' ' + periodText;
    }
    // Fixed to the month and independent of the period field, matching
    // customRuleTemplateUsesPeriod(), which does not list this template.
    case CustomRuleTemplate::FreeWeekends:
        return QStringLiteral("Mindestens ") + a + u' '
               + (amount == 1 ? QStringLiteral("freies Wochenende") : QStringLiteral("freie Wochenenden"))
               + QStringLiteral(" pro Monat");
    case CustomRuleTemplate::MinFreeDaysPerPeriod:
        return QStringLiteral("Mindestens ") + freeDaysText(amount) + u' ' + periodText;
    case CustomRuleTemplate::NoSingleFreeDay:
        return QStringLiteral("Kein einzelner freier Tag zwischen zwei Diensten");
    case CustomRuleTemplate::WeekendTogether:
        return QStringLiteral("Wochenende nicht teilen: Samstag und Sonntag beide frei oder beide im Dienst");
    case CustomRuleTemplate::NotOnDays:
        return QStringLiteral("Kein ") + shift.singular() + u' ' + daysText();
    case CustomRuleTemplate::OnlyQualified:
        return shift.plural() + QStringLiteral(" nur für ") + qualifications.join(QStringLiteral(", "));
    }
    return {};
}

// ---------------------------------------------------------------------------
// Requests and preview

Json CustomRuleRequest::toJson() const
{
    const CustomRuleTemplate t = definition.ruleTemplate;
    Json out = Json::object();
    // Written from the member, not from the kept text, so a template text that could not be
    // matched is not sent on.
    out["template"] = enumToJson(t);
    out["shift"] = definition.shift.toJson();
    if (t == CustomRuleTemplate::NotAfter)
        out["next"] = definition.next.toJson();
    if (customRuleTemplateHasAmount(t))
        out["amount"] = definition.amount;
    if (customRuleTemplateHasAmount2(t))
        out["amount2"] = definition.amount2;
    // The month stands in for a missing period, so what is sent agrees with the sentence shown for
    // the same definition.
    if (customRuleTemplateUsesPeriod(t))
        out["period"] = enumToJson(definition.period.value_or(CustomRulePeriod::Month));
    if (t == CustomRuleTemplate::NotOnDays) {
        out["weekdays"] = toJsonValue(definition.weekdays);
        out["holidays"] = definition.holidays;
    }
    out["qualifications"] = toJsonValue(definition.qualifications);
    out["stationId"] = toJsonValue(definition.stationId);
    out["name"] = ruleText(name);
    out["source"] = ruleTextOrNull(source);
    out["severity"] = enumToJson(severity);
    out["enabled"] = enabled;
    return out;
}

CustomRuleHitDto CustomRuleHitDto::fromJson(const Json &json)
{
    (void)readIntOrNull(field(json, "userId"));
    // The user id above goes through its reader but is not stored, so a hit identifies its person
    // by displayName only.
    CustomRuleHitDto hit;
    hit.displayName = readStringOrNull(field(json, "displayName"));
    hit.date = parseDateOrNull(field(json, "date"));
    hit.message = readStringOr(field(json, "message"), QString());
    return hit;
}

CustomRulePreviewDto CustomRulePreviewDto::fromJson(const Json &json)
{
    (void)readString(field(json, "month"));
    CustomRulePreviewDto preview;
    preview.planExists = readBoolOr(field(json, "planExists"), false);
    // Comes from its own field and not from the length of hits, so the two numbers may differ.
    preview.count = readIntOrNull(field(json, "count")).value_or(0);
    preview.hits = decodeList<CustomRuleHitDto>(field(json, "hits"), CustomRuleHitDto::fromJson);
    return preview;
}

// ---------------------------------------------------------------------------
// Rule set

RuleParamDto RuleParamDto::fromJson(const Json &json)
{
    RuleParamDto param;
    param.key = readString(field(json, "key"));
    // The key doubles as the label when none is given, so it has to be read first.
    param.label = readStringOr(field(json, "label"), param.key);
    param.unit = enumFromJson<ParamUnit>(readableMembers<ParamUnit>(), field(json, "unit"), ParamUnit::Count);
    param.value = readInt(field(json, "value"));
    param.defaultValue = readInt(field(json, "defaultValue"));
    return param;
}

Json RuleParamDto::toJson() const
{
    Json out = Json::object();
    out["key"] = ruleText(key);
    out["label"] = ruleText(label);
    out["unit"] = enumToJson(unit);
    out["value"] = value;
    out["defaultValue"] = defaultValue;
    return out;
}

RuleChangeDto RuleChangeDto::fromJson(const Json &json)
{
    RuleChangeDto change;
    // The time is read without a fallback, while the person and the reason of a change may be
    // missing.
    change.changedAt = readTimestamp(field(json, "changedAt"));
    change.changedBy = decodeOptional<UserRef>(field(json, "changedBy"), UserRef::fromJson);
    change.summary = readStringOr(field(json, "summary"), QString());
    change.reason = readStringOrNull(field(json, "reason"));
    return change;
}

Json RuleChangeDto::toJson() const
{
    Json out = Json::object();
    out["changedAt"] = ruleText(timestampToJson(changedAt));
    out["changedBy"] = changedBy ? changedBy->toJson() : Json(nullptr);
    out["summary"] = ruleText(summary);
    out["reason"] = ruleTextOrNull(reason);
    return out;
}

RuleConfigDto RuleConfigDto::fromJson(const Json &json)
{
    RuleConfigDto rule;
    rule.ruleId = readString(field(json, "ruleId"));
    rule.name = readString(field(json, "name"));
    // No raw text is kept for the category, so toJson() writes the member that was chosen here.
    rule.category = enumFromJson<RuleCategory>(readableMembers<RuleCategory>(), field(json, "category"),
                                               RuleCategory::Process);
    rule.source = readStringOrNull(field(json, "source"));
    rule.description = readStringOrNull(field(json, "description"));
    rule.enabled = readBoolOr(field(json, "enabled"), true);
    const Json &severity = field(json, "severity");
    rule.severity = enumFromJson<RuleSeverity>(readableMembers<RuleSeverity>(), severity, RuleSeverity::Violation);
    rule.severityWire = unmatchedWire<RuleSeverity>(severity);
    const Json &given = field(json, "defaultSeverity");
    // A missing default takes over the current severity before decoding, so its raw text is
    // carried along as well. With severity "WARNING" and no default both read as Warning; with an
    // unknown text both become Violation and both keep that text.
    const Json &defaultSeverity = given.is_null() ? severity : given;
    rule.defaultSeverity = enumFromJson<RuleSeverity>(readableMembers<RuleSeverity>(), defaultSeverity,
                                                      RuleSeverity::Violation);
    rule.defaultSeverityWire = unmatchedWire<RuleSeverity>(defaultSeverity);
    rule.params = decodeList<RuleParamDto>(field(json, "params"), RuleParamDto::fromJson);
    rule.history = decodeList<RuleChangeDto>(field(json, "history"), RuleChangeDto::fromJson);
    rule.custom = decodeOptional<CustomRuleDto>(field(json, "custom"), CustomRuleDto::fromJson);
    return rule;
}

Json RuleConfigDto::toJson() const
{
    Json out = Json::object();
    out["ruleId"] = ruleText(ruleId);
    out["name"] = ruleText(name);
    out["category"] = enumToJson(category);
    out["source"] = ruleTextOrNull(source);
    out["description"] = ruleTextOrNull(description);
    out["enabled"] = enabled;
    out["severity"] = ruleWireKeeping(severity, severityWire);
    out["defaultSeverity"] = ruleWireKeeping(defaultSeverity, defaultSeverityWire);
    // The trailing underscore keeps the array apart from the member of the same name, which the
    // loop reads.
    Json params_ = Json::array();
    for (const RuleParamDto &param : params)
        params_.push_back(param.toJson());
    out["params"] = std::move(params_);
    Json history_ = Json::array();
    for (const RuleChangeDto &change : history)
        history_.push_back(change.toJson());
    out["history"] = std::move(history_);
    // The key is left out for a rule that is not custom, whereas an empty source or description is
    // written as null.
    if (custom)
        out["custom"] = custom->toJson();
    return out;
}

Json RuleConfigUpdate::toJson() const
{
    Json out = Json::object();
    out["enabled"] = enabled;
    out["severity"] = enumToJson(severity);
    // Parameters go out as one object from key to value, not as the array of records that
    // RuleConfigDto uses, so labels, units and defaults are not part of an update.
    Json values = Json::object();
    for (const auto &[key, value] : params)
        values[key.toStdString()] = value;
    out["params"] = std::move(values);
    // Without a reason the key is omitted rather than set to null; an empty text is still sent.
    if (reason)
        out["reason"] = ruleText(*reason);
    return out;
}
