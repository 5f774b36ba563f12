/*
 * Turns the UTF-16 program arguments into UTF-8, one output string per argument. Each text is
 * measured first, then decoded unit by unit, joining surrogate pairs before appendUtf8 writes the
 * bytes.
 */
#include "host/command_line.h"

namespace {
// The lead byte tells the length, each following byte carries six bits: U+00E9 becomes C3 A9,
// U+20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
} // namespace

std::string utf16ToUtf8Argument(const char16_t *text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    // The limit is tested first, so no unit beyond it is read.
    while (length < kMaxArgumentUnits && text[length] != u'\0')
        ++length;

    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            // A pair cut by the length limit is as invalid as a lone half.
            if (i + 1 >= length || !isLowSurrogate(text[i + 1]))
                return {};
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            const char32_t cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (isLowSurrogate(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> commandLineToUtf8(const std::vector<std::u16string> &argv)
{
    std::vector<std::string> out;
    // Also covers an empty argv, where size() - 1 would wrap around.
    if (argv.size() <= 1)
        return out;
    out.reserve(argv.size() - 1);
    for (std::size_t i = 1; i < argv.size(); ++i)
        out.push_back(utf16ToUtf8Argument(argv[i].c_str()));
    return out;
}
