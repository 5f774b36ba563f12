/*
 * Decodes a station's highlight rules from JSON, writes them back, compares them and picks the
 * rule that applies to a cell. A lookup runs from resolve() through the exceptions for the shift
 * type to standardOf(), then to the station's own standard and last to the built-in set, so it
 * ends with a rule even for an empty list. Whether shiftTypeId is set is what separates an
 * exception from a standard throughout. Equality and qHash() read the same fields and must be
 * changed together.
 */
#include "core/models/highlight_models.h"

#include "core/models/json_utils.h"

#include <QHashFunctions>

namespace {

Json highlightText(const QString &text)
{
    return Json(text.toStdString());
}

const QString &highlightDefaultColor()
{
    static const QString kHighlightDefaultColor = QStringLiteral("#E8343A");
    return kHighlightDefaultColor;
}

// One colour serves both ring and hatching. shiftTypeId stays empty, which is what makes the
// result a standard that firstStandard() can find.
HighlightRuleDto builtInRule(HighlightKind kind, LineStyle ring, const char *color, LineStyle hatch, bool badge)
{
    HighlightRuleDto rule;
    rule.kind = kind;
    rule.ringStyle = ring;
    rule.ringColor = QString::fromLatin1(color);
    rule.hatchStyle = hatch;
    rule.hatchColor = QString::fromLatin1(color);
    rule.badge = badge;
    return rule;
}

std::optional<HighlightRuleDto> firstStandard(const QList<HighlightRuleDto> &rules, HighlightKind kind)
{
    for (const HighlightRuleDto &rule : rules) {
        // Exceptions are passed over even when their kind matches; of two standards for one kind,
        // the earlier in the list is returned.
        if (rule.kind == kind && !rule.shiftTypeId)
            return rule;
    }
    return std::nullopt;
}

} // namespace

HighlightRuleDto HighlightRuleDto::fromJson(const Json &json)
{
    HighlightRuleDto rule;
    // With a fallback given, an unknown, absent or non-text kind reads as SickDuty instead of
    // throwing. The two line styles below fall back to None in the same way.
    rule.kind = enumFromJson<HighlightKind>(readableMembers<HighlightKind>(), field(json, "kind"),
                                            HighlightKind::SickDuty);
    rule.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    rule.shiftTypeCode = readStringOrNull(field(json, "shiftTypeCode"));
    rule.ringStyle = enumFromJson<LineStyle>(readableMembers<LineStyle>(), field(json, "ringStyle"), LineStyle::None);
    // Only absent or null takes the default. The text is not checked to be a colour, so an empty
    // or odd one is kept as sent.
    rule.ringColor = readStringOr(field(json, "ringColor"), highlightDefaultColor());
    rule.hatchStyle = enumFromJson<LineStyle>(readableMembers<LineStyle>(), field(json, "hatchStyle"), LineStyle::None);
    rule.hatchColor = readStringOr(field(json, "hatchColor"), highlightDefaultColor());
    rule.badge = readBoolOr(field(json, "badge"), false);
    return rule;
}

Json HighlightRuleDto::toJson() const
{
    Json out = Json::object();
    out["kind"] = enumToJson(kind);
    // A standard writes an explicit null here, which fromJson() reads back as no shift type.
    out["shiftTypeId"] = toJsonValue(shiftTypeId);
    out["ringStyle"] = enumToJson(ringStyle);
    out["ringColor"] = highlightText(ringColor);
    out["hatchStyle"] = enumToJson(hatchStyle);
    out["hatchColor"] = highlightText(hatchColor);
    out["badge"] = badge;
    return out;
}

HighlightRuleDto HighlightRuleDto::copyWith(const Changes &changes) const
{
    HighlightRuleDto copy = *this;
    // Only the outer optional is tested: an outer value holding an empty inner one passes, and the
    // assignment then clears an id such as 7.
    if (changes.shiftTypeId)
        copy.shiftTypeId = *changes.shiftTypeId;
    if (changes.shiftTypeCode)
        copy.shiftTypeCode = *changes.shiftTypeCode;
    if (changes.ringStyle)
        copy.ringStyle = *changes.ringStyle;
    if (changes.ringColor)
        copy.ringColor = *changes.ringColor;
    if (changes.hatchStyle)
        copy.hatchStyle = *changes.hatchStyle;
    if (changes.hatchColor)
        copy.hatchColor = *changes.hatchColor;
    if (changes.badge)
        copy.badge = *changes.badge;
    return copy;
}

bool operator==(const HighlightRuleDto &a, const HighlightRuleDto &b)
{
    return a.kind == b.kind && a.shiftTypeId == b.shiftTypeId && a.ringStyle == b.ringStyle
           && a.hatchStyle == b.hatchStyle && a.badge == b.badge
           && a.ringColor.toUpper() == b.ringColor.toUpper() && a.hatchColor.toUpper() == b.hatchColor.toUpper();
}

size_t qHash(const HighlightRuleDto &rule, size_t seed) noexcept
{
    // Equal rules must hash alike, so colours are folded to upper case as in operator==, and
    // shiftTypeCode stays out because equality ignores it. Hashing has_value() separately keeps
    // "no shift type" distinct from id 0.
    return qHashMulti(seed, int(rule.kind), rule.shiftTypeId.has_value(), rule.shiftTypeId.value_or(0),
                      int(rule.ringStyle), rule.ringColor.toUpper(), int(rule.hatchStyle), rule.hatchColor.toUpper(),
                      rule.badge);
}

HighlightRules HighlightRules::fromJson(const Json &json)
{
    HighlightRules set;
    // Absent or null rules give an empty list; one element that is not an object, or that
    // fromJson() refuses, fails the whole set.
    set.rules = decodeList<HighlightRuleDto>(field(json, "rules"), HighlightRuleDto::fromJson);
    return set;
}

HighlightRuleDto HighlightRules::standardOf(HighlightKind kind) const
{
    if (auto rule = firstStandard(rules, kind))
        return *rule;
    if (auto rule = firstStandard(builtInHighlightRules().rules, kind))
        return *rule;
    // Unreachable: the built-in set holds a standard of every kind.
    HighlightRuleDto fallback;
    fallback.kind = kind;
    return fallback;
}

QList<HighlightRuleDto> HighlightRules::exceptionsOf(HighlightKind kind) const
{
    QList<HighlightRuleDto> out;
    for (const HighlightRuleDto &rule : rules) {
        if (rule.kind == kind && rule.shiftTypeId)
            out.push_back(rule);
    }
    return out;
}

HighlightRuleDto HighlightRules::resolve(HighlightKind kind, std::optional<qint64> shiftTypeId) const
{
    if (shiftTypeId) {
        for (const HighlightRuleDto &rule : rules) {
            // The argument is known to be set here, so a standard can never match. With a SickDuty
            // standard and a SickDuty exception for 7, id 7 gets the exception and id 9 falls
            // through to the standard.
            if (rule.kind == kind && rule.shiftTypeId == shiftTypeId)
                return rule;
        }
    }
    return standardOf(kind);
}

const HighlightRules &builtInHighlightRules()
{
    // Built once on first use, so the returned reference stays valid while the program runs.
    // standardOf() relies on one row per kind; a kind without a row would get a rule with no ring,
    // hatching or badge.
    static const HighlightRules kBuiltInHighlightRules{{
        builtInRule(HighlightKind::SickDuty, LineStyle::Solid, "#E8343A", LineStyle::Solid, true),
        builtInRule(HighlightKind::SickFree, LineStyle::None, "#E8343A", LineStyle::None, false),
        builtInRule(HighlightKind::TimeOffRequested, LineStyle::Dashed, "#4A6A8A", LineStyle::None, true),
        builtInRule(HighlightKind::VacationRequested, LineStyle::Dashed, "#34A65F", LineStyle::None, true),
    }};
    return kBuiltInHighlightRules;
}
