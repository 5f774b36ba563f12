/*
 * Holds the conversions of the wire enumerations that need no template: labels and errors for
 * unknown values, the step from a rule's severity to a finding's, and the reading and writing of
 * CoverResult. The string helpers at the end serve the templates in the header.
 */
#include "core/models/enums.h"

QString unknownWireLabel(const std::optional<QString> &raw)
{
    if (raw && !raw->isEmpty())
        return QStringLiteral("Unbekannt (") + *raw + u')';
    return QStringLiteral("Unbekannt");
}

Severity ruleSeverityFinding(RuleSeverity value)
{
    switch (value) {
    case RuleSeverity::Block:
    // Severity has no level above Violation, so Block shares it.
    case RuleSeverity::Violation: return Severity::Violation;
    case RuleSeverity::Warning: return Severity::Warning;
    case RuleSeverity::Unclear: return Severity::Unclear;
    case RuleSeverity::Info: return Severity::Info;
    }
    // Reached only by a value outside the enumeration, which then counts as the worst.
    return Severity::Violation;
}

CoverResult coverResultFromJson(const Json &raw)
{
    if (wire_enum_detail::wireMatches(raw, "VIOLATION"))
        return CoverResult::Violation;
    if (wire_enum_detail::wireMatches(raw, "WARNING"))
        return CoverResult::Warning;
    return CoverResult::Ok;
}

QString coverResultName(CoverResult value)
{
    switch (value) {
    case CoverResult::Ok: return QStringLiteral("OK");
    case CoverResult::Warning: return QStringLiteral("WARNING");
    case CoverResult::Violation: return QStringLiteral("VIOLATION");
    }
    return QStringLiteral("OK");
}

namespace wire_enum_detail {

QString rawSource(const Json &raw)
{
    // Taken as it is; dump() would add quotes and escapes.
    if (raw.is_string())
        return QString::fromStdString(raw.get_ref<const std::string &>());
    // Replace rather than throw on broken UTF-8: the message must always be built.
    return QString::fromStdString(raw.dump(-1, ' ', false, Json::error_handler_t::replace));
}

ModelError unknownValue(std::string_view typeName, const Json &raw)
{
    return ModelError::formatError(QStringLiteral("Unbekannter Wert für ") + fromLatin1(typeName), rawSource(raw));
}

QString fromUtf16(std::u16string_view text)
{
    // A string view need not end in a zero, so the length is passed along.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString fromLatin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace wire_enum_detail
