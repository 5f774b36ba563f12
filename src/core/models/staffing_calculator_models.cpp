/*
 * Reads and writes the staffing calculator's state as JSON: the input, the defaults, the computed
 * result, the actual staffing, checks, hints and the legal basis. StaffingCalculatorDto is the
 * root, and its fromJson and toJson hand each part to the part's own pair. No staffing figure is
 * calculated here; numbers are taken as they arrive. On the way out, floating-point values pass
 * through calculatorNumber, so whole numbers are written as integers, and the small helpers at the
 * top decide between text, null and list. Each key must be spelled alike in both directions.
 */
#include "core/models/staffing_calculator_models.h"

#include "core/models/json_utils.h"

#include <cmath>

namespace {

// Yields a JSON string in every case, encoded as UTF-8; a null QString becomes "" and not null.
// Text that may be absent goes through calcTextOrNull instead.
Json calcText(const QString &text)
{
    return Json(text.toStdString());
}

// Only an unset optional becomes null. A set but empty text is written as "", so the two stay
// distinct.
Json calcTextOrNull(const std::optional<QString> &text)
{
    return text ? calcText(*text) : Json(nullptr);
}

Json calcNumberOrNull(const std::optional<double> &value)
{
    return value ? calculatorNumber(*value) : Json(nullptr);
}

// Works for any element type with a const toJson(). Starting from Json::array() makes an empty
// list come out as [] and not as null.
template<typename T>
Json calcList(const QList<T> &items)
{
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

// Lets null through as "no entries", since looping over a null value runs zero times, and throws
// for a string, number or object. It returns the reference it was given, so the argument must
// outlive the loop that uses it.
const Json &calcArrayOrNull(const Json &value)
{
    if (!value.is_null() && !value.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), value);
    return value;
}

} // namespace

Json calculatorNumber(double value)
{
    // The limit of 1e15 lies below 2^53, so a whole double in this range converts to qint64
    // exactly and cannot overflow. 1e15 itself, larger values, infinities and NaN take the
    // floating-point path.
    if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e15)
        return Json(qint64(value)); // -0.0 becomes 0
    return Json(value);
}

// Residents and ratios are lists read by position, and their lengths are not compared here. Code
// that pairs them by index has to check both sizes.
CalculatorInput CalculatorInput::fromJson(const Json &json)
{
    CalculatorInput input;
    // A null entry becomes 0 and is not skipped, so later entries keep their position: [3, null,
    // 2] is read as 3, 0, 2.
    for (const Json &element : calcArrayOrNull(field(json, "residents")))
        input.residents.push_back(element.is_null() ? 0 : readInt(element));
    // A null entry stays as an unset ratio in its place: [20, null, 7] gives three elements with
    // the middle one empty. It is not replaced by a default here.
    for (const Json &element : calcArrayOrNull(field(json, "ratios")))
        input.ratios.push_back(readDoubleOrNull(element));
    input.additionalFte = readDoubleOr(field(json, "additionalFte"), 0);
    input.additionalFteNote = readStringOrNull(field(json, "additionalFteNote"));
    input.reductionPercent = readDoubleOr(field(json, "reductionPercent"), 0);
    input.reductionReason = readStringOrNull(field(json, "reductionReason"));
    input.overrideLimits = readBoolOr(field(json, "overrideLimits"), false);
    // The three limits below stay unset when they are not sent, whereas additionalFte and
    // reductionPercent fall back to 0. An unset limit can thus be told from one entered as 0.
    input.dgkpMinShare = readDoubleOrNull(field(json, "dgkpMinShare"));
    input.supportMaxShare = readDoubleOrNull(field(json, "supportMaxShare"));
    input.fullTimeHoursPerWeek = readDoubleOrNull(field(json, "fullTimeHoursPerWeek"));
    input.notes = readStringOrNull(field(json, "notes"));
    input.planCheck = readBoolOr(field(json, "planCheck"), false);
    return input;
}

Json CalculatorInput::toJson() const
{
    Json out = Json::object();
    // The underscore keeps the local apart from the member of the same name; a local called
    // residents would hide the list the loop reads. Starting as an array also makes an empty list
    // come out as [].
    Json residents_ = Json::array();
    for (const qint64 value : residents)
        residents_.push_back(value);
    out["residents"] = std::move(residents_);
    Json ratios_ = Json::array();
    for (const std::optional<double> &ratio : ratios)
        ratios_.push_back(calcNumberOrNull(ratio));
    out["ratios"] = std::move(ratios_);
    out["additionalFte"] = calculatorNumber(additionalFte);
    out["additionalFteNote"] = calcTextOrNull(additionalFteNote);
    out["reductionPercent"] = calculatorNumber(reductionPercent);
    out["reductionReason"] = calcTextOrNull(reductionReason);
    out["overrideLimits"] = overrideLimits;
    out["dgkpMinShare"] = calcNumberOrNull(dgkpMinShare);
    out["supportMaxShare"] = calcNumberOrNull(supportMaxShare);
    out["fullTimeHoursPerWeek"] = calcNumberOrNull(fullTimeHoursPerWeek);
    out["notes"] = calcTextOrNull(notes);
    out["planCheck"] = planCheck;
    return out;
}

// Stricter than CalculatorInput: the ratios must be an array of numbers, while each single limit
// has a fallback.
CalculatorDefaults CalculatorDefaults::fromJson(const Json &json)
{
    CalculatorDefaults defaults;
    const Json &ratios = field(json, "ratios");
    // Null is rejected too, unlike in calcArrayOrNull, so defaults without ratios raise an error
    // instead of passing on an empty list.
    if (!ratios.is_array())
        throw ModelError::typeError(QStringLiteral("Array"), ratios);
    for (const Json &element : ratios)
        defaults.ratios.push_back(readDouble(element));
    defaults.reductionPercent = readDoubleOr(field(json, "reductionPercent"), 0);
    // These fallbacks repeat the numbers in builtInCalculatorDefaults(). Change both together, or
    // a partly filled object and a missing one will give different limits.
    defaults.maxReductionPercent = readDoubleOr(field(json, "maxReductionPercent"), 10);
    defaults.dgkpMinShare = readDoubleOr(field(json, "dgkpMinShare"), 30);
    defaults.supportMaxShare = readDoubleOr(field(json, "supportMaxShare"), 20);
    defaults.fullTimeHoursPerWeek = readDoubleOr(field(json, "fullTimeHoursPerWeek"), 40);
    return defaults;
}

Json CalculatorDefaults::toJson() const
{
    Json out = Json::object();
    Json ratios_ = Json::array();
    for (const double ratio : ratios)
        ratios_.push_back(calculatorNumber(ratio));
    out["ratios"] = std::move(ratios_);
    out["reductionPercent"] = calculatorNumber(reductionPercent);
    out["maxReductionPercent"] = calculatorNumber(maxReductionPercent);
    out["dgkpMinShare"] = calculatorNumber(dgkpMinShare);
    out["supportMaxShare"] = calculatorNumber(supportMaxShare);
    out["fullTimeHoursPerWeek"] = calculatorNumber(fullTimeHoursPerWeek);
    return out;
}

// Built once on the first call and shared as const. StaffingCalculatorDto::fromJson copies it when
// no defaults were sent, so changing a decoded state does not touch this set.
const CalculatorDefaults &builtInCalculatorDefaults()
{
    // Filled by position: the inner braces hold the eight ratios, and the five numbers after them
    // follow the declaration order of the remaining members. Moving a member would shift these
    // values without an error, as they are all plain numbers.
    static const CalculatorDefaults kBuiltInCalculatorDefaults{{20, 20, 7, 2, 1.75, 1.5, 1.25, 1}, 0, 10, 30, 20, 40};
    return kBuiltInCalculatorDefaults;
}

// Level and ratio are read without a fallback, while residents and fte default to 0. A missing
// ratio is thus not passed off as a ratio of 0.
CalculatorLevelDto CalculatorLevelDto::fromJson(const Json &json)
{
    CalculatorLevelDto level;
    level.level = readInt(field(json, "level"));
    level.residents = readIntOr(field(json, "residents"), 0);
    level.ratio = readDouble(field(json, "ratio"));
    level.fte = readDoubleOr(field(json, "fte"), 0);
    return level;
}

Json CalculatorLevelDto::toJson() const
{
    Json out = Json::object();
    out["level"] = level;
    out["residents"] = residents;
    out["ratio"] = calculatorNumber(ratio);
    out["fte"] = calculatorNumber(fte);
    return out;
}

// Figures are copied as sent and not checked against each other, for example requiredFte against
// minFte and additionalFte. A missing figure becomes 0 and can then no longer be told from a real
// 0.
CalculatorResultDto CalculatorResultDto::fromJson(const Json &json)
{
    CalculatorResultDto r;
    r.totalResidents = readIntOr(field(json, "totalResidents"), 0);
    r.minFte = readDoubleOr(field(json, "minFte"), 0);
    r.reductionPercent = readDoubleOr(field(json, "reductionPercent"), 0);
    r.reductionFte = readDoubleOr(field(json, "reductionFte"), 0);
    r.additionalFte = readDoubleOr(field(json, "additionalFte"), 0);
    r.requiredFte = readDoubleOr(field(json, "requiredFte"), 0);
    r.weeklyHours = readDoubleOr(field(json, "weeklyHours"), 0);
    r.dgkpMinFte = readDoubleOr(field(json, "dgkpMinFte"), 0);
    r.dgkpMinWeeklyHours = readDoubleOr(field(json, "dgkpMinWeeklyHours"), 0);
    r.supportMaxFte = readDoubleOr(field(json, "supportMaxFte"), 0);
    r.supportMaxWeeklyHours = readDoubleOr(field(json, "supportMaxWeeklyHours"), 0);
    r.careMinFte = readDoubleOr(field(json, "careMinFte"), 0);
    r.careMinWeeklyHours = readDoubleOr(field(json, "careMinWeeklyHours"), 0);
    r.perDayHours = readDoubleOr(field(json, "perDayHours"), 0);
    r.perDay8h = readDoubleOr(field(json, "perDay8h"), 0);
    r.perDay12h = readDoubleOr(field(json, "perDay12h"), 0);
    r.perDayNote = readStringOr(field(json, "perDayNote"), QString());
    r.byLevel = decodeList<CalculatorLevelDto>(field(json, "byLevel"), CalculatorLevelDto::fromJson);
    return r;
}

Json CalculatorResultDto::toJson() const
{
    Json out = Json::object();
    out["totalResidents"] = totalResidents;
    out["minFte"] = calculatorNumber(minFte);
    out["reductionPercent"] = calculatorNumber(reductionPercent);
    out["reductionFte"] = calculatorNumber(reductionFte);
    out["additionalFte"] = calculatorNumber(additionalFte);
    out["requiredFte"] = calculatorNumber(requiredFte);
    out["weeklyHours"] = calculatorNumber(weeklyHours);
    out["dgkpMinFte"] = calculatorNumber(dgkpMinFte);
    out["dgkpMinWeeklyHours"] = calculatorNumber(dgkpMinWeeklyHours);
    out["supportMaxFte"] = calculatorNumber(supportMaxFte);
    out["supportMaxWeeklyHours"] = calculatorNumber(supportMaxWeeklyHours);
    out["careMinFte"] = calculatorNumber(careMinFte);
    out["careMinWeeklyHours"] = calculatorNumber(careMinWeeklyHours);
    out["perDayHours"] = calculatorNumber(perDayHours);
    out["perDay8h"] = calculatorNumber(perDay8h);
    out["perDay12h"] = calculatorNumber(perDay12h);
    out["perDayNote"] = calcText(perDayNote);
    out["byLevel"] = calcList(byLevel);
    return out;
}

ActualGroupDto ActualGroupDto::fromJson(const Json &json)
{
    ActualGroupDto group;
    group.group = readString(field(json, "group"));
    // Falls back to the group's key, so group has to be read first. A group "support" without a
    // label is labelled "support", and toJson then writes that label out explicitly.
    group.label = readStringOr(field(json, "label"), group.group);
    group.qualifications = decodeStringList(field(json, "qualifications"));
    group.members = readIntOr(field(json, "members"), 0);
    group.fte = readDoubleOr(field(json, "fte"), 0);
    group.weeklyHours = readDoubleOr(field(json, "weeklyHours"), 0);
    return group;
}

Json ActualGroupDto::toJson() const
{
    Json out = Json::object();
    out["group"] = calcText(group);
    out["label"] = calcText(label);
    out["qualifications"] = toJsonValue(qualifications);
    out["members"] = members;
    out["fte"] = calculatorNumber(fte);
    out["weeklyHours"] = calculatorNumber(weeklyHours);
    return out;
}

UnmappedQualificationDto UnmappedQualificationDto::fromJson(const Json &json)
{
    UnmappedQualificationDto unmapped;
    // Stays unset when it is null, so entries without any qualification remain distinct from one
    // with an empty name. Label and hint fall back to empty text.
    unmapped.qualification = readStringOrNull(field(json, "qualification"));
    unmapped.label = readStringOr(field(json, "label"), QString());
    unmapped.members = readIntOr(field(json, "members"), 0);
    unmapped.fte = readDoubleOr(field(json, "fte"), 0);
    unmapped.weeklyHours = readDoubleOr(field(json, "weeklyHours"), 0);
    unmapped.hint = readStringOr(field(json, "hint"), QString());
    return unmapped;
}

Json UnmappedQualificationDto::toJson() const
{
    Json out = Json::object();
    out["qualification"] = calcTextOrNull(qualification);
    out["label"] = calcText(label);
    out["members"] = members;
    out["fte"] = calculatorNumber(fte);
    out["weeklyHours"] = calculatorNumber(weeklyHours);
    out["hint"] = calcText(hint);
    return out;
}

CalculatorActualDto CalculatorActualDto::fromJson(const Json &json)
{
    CalculatorActualDto actual;
    actual.groups = decodeList<ActualGroupDto>(field(json, "groups"), ActualGroupDto::fromJson);
    actual.unmapped = decodeList<UnmappedQualificationDto>(field(json, "unmapped"), UnmappedQualificationDto::fromJson);
    actual.totalFte = readDoubleOr(field(json, "totalFte"), 0);
    actual.countableFte = readDoubleOr(field(json, "countableFte"), 0);
    actual.nursingFte = readDoubleOr(field(json, "nursingFte"), 0);
    actual.weeklyHours = readDoubleOr(field(json, "weeklyHours"), 0);
    // The only optional figure of this record. An unset share means there is no percentage to
    // show, which differs from a share of 0; the sums above default to 0.
    actual.dgkpSharePercent = readDoubleOrNull(field(json, "dgkpSharePercent"));
    return actual;
}

Json CalculatorActualDto::toJson() const
{
    Json out = Json::object();
    out["groups"] = calcList(groups);
    out["unmapped"] = calcList(unmapped);
    out["totalFte"] = calculatorNumber(totalFte);
    out["countableFte"] = calculatorNumber(countableFte);
    out["nursingFte"] = calculatorNumber(nursingFte);
    out["weeklyHours"] = calculatorNumber(weeklyHours);
    out["dgkpSharePercent"] = calcNumberOrNull(dgkpSharePercent);
    return out;
}

CalculatorCheckDto CalculatorCheckDto::fromJson(const Json &json)
{
    CalculatorCheckDto check;
    // Read without a fallback because StaffingCalculatorDto::check() finds entries by this id. A
    // hint has no such lookup, and its id may fall back to empty text.
    check.id = readString(field(json, "id"));
    // A check that arrives without its flag counts as not passed.
    check.ok = readBoolOr(field(json, "ok"), false);
    check.label = readStringOr(field(json, "label"), QString());
    check.target = readDoubleOr(field(json, "target"), 0);
    check.actual = readDoubleOr(field(json, "actual"), 0);
    check.message = readStringOr(field(json, "message"), QString());
    return check;
}

Json CalculatorCheckDto::toJson() const
{
    Json out = Json::object();
    out["id"] = calcText(id);
    out["ok"] = ok;
    out["label"] = calcText(label);
    out["target"] = calculatorNumber(target);
    out["actual"] = calculatorNumber(actual);
    out["message"] = calcText(message);
    return out;
}

CalculatorHintDto CalculatorHintDto::fromJson(const Json &json)
{
    CalculatorHintDto hint;
    // `field` names the member here, hence the qualified reader.
    hint.id = readStringOr(::field(json, "id"), QString());
    hint.severity = enumFromJson<Severity>(::field(json, "severity"));
    hint.field = readStringOrNull(::field(json, "field"));
    hint.message = readStringOr(::field(json, "message"), QString());
    return hint;
}

Json CalculatorHintDto::toJson() const
{
    Json out = Json::object();
    out["id"] = calcText(id);
    out["severity"] = enumToJson(severity);
    // Here the unqualified name is intended: it means the member, not the reader function.
    out["field"] = calcTextOrNull(field);
    out["message"] = calcText(message);
    return out;
}

LegalSectionDto LegalSectionDto::fromJson(const Json &json)
{
    LegalSectionDto section;
    section.section = readStringOr(field(json, "section"), QString());
    section.summary = readStringOr(field(json, "summary"), QString());
    return section;
}

Json LegalSectionDto::toJson() const
{
    Json out = Json::object();
    out["section"] = calcText(section);
    out["summary"] = calcText(summary);
    return out;
}

// Titles, citation and version fall back to empty text. The dates, eli, consolidatedUrl and the
// interpretation note stay unset and are written back as null.
LegalBasisDto LegalBasisDto::fromJson(const Json &json)
{
    LegalBasisDto legal;
    legal.title = readStringOr(field(json, "title"), QString());
    legal.shortTitle = readStringOr(field(json, "shortTitle"), QString());
    legal.citation = readStringOr(field(json, "citation"), QString());
    legal.version = readStringOr(field(json, "version"), QString());
    legal.inForceSince = parseDateOrNull(field(json, "inForceSince"));
    legal.checkedAt = parseDateOrNull(field(json, "checkedAt"));
    legal.eli = readStringOrNull(field(json, "eli"));
    legal.consolidatedUrl = readStringOrNull(field(json, "consolidatedUrl"));
    legal.sections = decodeList<LegalSectionDto>(field(json, "sections"), LegalSectionDto::fromJson);
    legal.interpretationNote = readStringOrNull(field(json, "interpretationNote"));
    return legal;
}

Json LegalBasisDto::toJson() const
{
    Json out = Json::object();
    out["title"] = calcText(title);
    out["shortTitle"] = calcText(shortTitle);
    out["citation"] = calcText(citation);
    out["version"] = calcText(version);
    out["inForceSince"] = dateToJsonOrNull(inForceSince);
    out["checkedAt"] = dateToJsonOrNull(checkedAt);
    out["eli"] = calcTextOrNull(eli);
    out["consolidatedUrl"] = calcTextOrNull(consolidatedUrl);
    out["sections"] = calcList(sections);
    out["interpretationNote"] = calcTextOrNull(interpretationNote);
    return out;
}

// Each part comes from its own key, so the order of the lines is free. An error thrown while
// decoding a part leaves the function, and no half-filled state is returned.
StaffingCalculatorDto StaffingCalculatorDto::fromJson(const Json &json)
{
    StaffingCalculatorDto state;
    state.stationId = readInt(field(json, "stationId"));
    state.saved = readBoolOr(field(json, "saved"), false);
    state.input = CalculatorInput::fromJson(asJsonMap(field(json, "input")));
    // The built-in set replaces the defaults only as a whole, when none were sent. If an object is
    // sent, its missing limits are filled by CalculatorDefaults::fromJson, and missing ratios make
    // that function throw instead of falling back to the built-in ones.
    state.defaults = decodeOptional<CalculatorDefaults>(field(json, "defaults"), CalculatorDefaults::fromJson)
                         .value_or(builtInCalculatorDefaults());
    state.overrides = decodeStringList(field(json, "overrides"));
    state.result = CalculatorResultDto::fromJson(asJsonMap(field(json, "result")));
    state.actual = CalculatorActualDto::fromJson(asJsonMap(field(json, "actual")));
    state.checks = decodeList<CalculatorCheckDto>(field(json, "checks"), CalculatorCheckDto::fromJson);
    state.hints = decodeList<CalculatorHintDto>(field(json, "hints"), CalculatorHintDto::fromJson);
    state.legal = LegalBasisDto::fromJson(asJsonMap(field(json, "legal")));
    state.updatedBy = decodeOptional<UserRef>(field(json, "updatedBy"), UserRef::fromJson);
    state.updatedAt = parseTimestampOrNull(field(json, "updatedAt"));
    return state;
}

Json StaffingCalculatorDto::toJson() const
{
    Json out = Json::object();
    out["stationId"] = stationId;
    out["saved"] = saved;
    out["input"] = input.toJson();
    out["defaults"] = defaults.toJson();
    out["overrides"] = toJsonValue(overrides);
    out["result"] = result.toJson();
    out["actual"] = actual.toJson();
    out["checks"] = calcList(checks);
    out["hints"] = calcList(hints);
    out["legal"] = legal.toJson();
    // Json(nullptr) gives both branches the same type, which the conditional needs.
    out["updatedBy"] = updatedBy ? updatedBy->toJson() : Json(nullptr);
    out["updatedAt"] = timestampToJsonOrNull(updatedAt);
    return out;
}

// Searches from the front and compares ids exactly, including case. With duplicate ids the first
// entry wins. The result is a copy, so changing it does not alter checks, and an unknown id gives
// an empty optional that the caller must test before use.
std::optional<CalculatorCheckDto> StaffingCalculatorDto::check(const QString &id) const
{
    for (const CalculatorCheckDto &c : checks) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}
