#pragma once

#include <string>
#include <vector>

// The application receives its arguments as UTF-8. These follow the rules of
// the Windows host so that every platform hands over the same list:
// - a null text is an empty string;
// - at most the first kMaxArgumentUnits UTF-16 units are read (up to a NUL);
// - text that is not valid UTF-16 (an unpaired surrogate) becomes an empty
//   string, and the list keeps its length.

inline constexpr std::size_t kMaxArgumentUnits = 32767;

[[nodiscard]] std::string utf16ToUtf8Argument(const char16_t *text);

// argv as UTF-16, the first element being the program path, which is dropped.
[[nodiscard]] std::vector<std::string> commandLineToUtf8(const std::vector<std::u16string> &argv);
