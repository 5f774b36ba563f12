/*
 * Turns the enum tables' texts into QString and builds the label for unrecognised values.
 */
#include "core/models/wire_enum.h"

QString unknownWireLabel(const std::optional<QString> &raw)
{
    if (raw && !raw->isEmpty())
        return QStringLiteral("Unbekannt (") + *raw + u')';
    return QStringLiteral("Unbekannt");
}

namespace wire_enum_detail {

QString fromUtf16(std::u16string_view text)
{
    // The size is passed along because a view need not be null-terminated.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString fromLatin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace wire_enum_detail
