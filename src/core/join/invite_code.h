#pragma once

// The typed forms of personal login codes (12 characters, shown as
// "XXXX-XXXX-XXXX") and of the older station codes (8 characters, shown as
// "XXXX-XXXX"), which are only recognised so that they can be refused.
// Codes carry no checksum: only length and alphabet are checked.

#include <QString>

inline constexpr int kLoginCodeLength = 12;
inline constexpr int kStationCodeLength = 8;

enum class TypedCodeKind { LoginCode, StationCode, Incomplete };

// Upper-cased, with everything but A–Z and 0–9 removed.
[[nodiscard]] QString normalizeInviteCode(const QString &text);
// Groups of four joined by "-"; the last group may be shorter.
[[nodiscard]] QString formatLoginCode(const QString &text);
// The first four characters, "-", then all the rest (no second "-").
[[nodiscard]] QString formatInviteCode(const QString &text);
// A station code: eight characters once normalised.
[[nodiscard]] bool isWellFormedInviteCode(const QString &text);
// "abcd-EFGH 1234" and the like: three groups of four, "-" or blank between.
[[nodiscard]] bool looksLikeLoginCode(const QString &text);
[[nodiscard]] TypedCodeKind classifyTypedCode(const QString &text);
