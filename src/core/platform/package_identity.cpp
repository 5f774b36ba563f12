/*
 * Gets a package name by asking for its length, then for the text itself, and cuts that at the
 * first NUL.
 */
#include "core/platform/package_identity.h"

#include <vector>

std::optional<QString> readPackageName(PackageNameFunction function)
{
    if (!function)
        return std::nullopt;
    quint32 length = 0;
    if (function(&length, nullptr) != kPackageNameBufferTooSmall || length == 0)
        return std::nullopt;
    // The vector frees the buffer on every path.
    std::vector<char16_t> buffer(length, u'\0');
    quint32 filled = length;
    if (function(&filled, buffer.data()) != 0)
        return std::nullopt;
    // A length of 5 for "abcd" counts the terminator, so end stops at 4.
    qsizetype end = 0;
    while (end < qsizetype(buffer.size()) && buffer[size_t(end)] != u'\0')
        ++end;
    if (end == 0)
        return std::nullopt;
    return QString::fromUtf16(buffer.data(), end);
}
