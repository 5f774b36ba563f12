#pragma once

// The modules of a QR symbol for a text, for pictures we paint ourselves
// (the login codes' result sheets). Runs without any application state.
//
//   const std::optional<QrModules> modules = encodeQrModules(payload, QrErrorLevel::Medium);
//   if (modules && modules->isDark(x, y)) ...

#include <QList>
#include <QString>

#include <optional>

// The symbol's error correction: about 7, 15, 25 and 30 % of it may be lost.
enum class QrErrorLevel { Low, Medium, Quartile, High };

// The symbol without quiet zone: side × side modules, row by row.
struct QrModules {
    int side = 0;
    QList<bool> dark;

    [[nodiscard]] bool isDark(int x, int y) const { return dark.at(y * side + x); }
};

// The smallest symbol that holds text (UTF-8) at the level; none for an
// empty text or one too long for any symbol.
[[nodiscard]] std::optional<QrModules> encodeQrModules(const QString &text, QrErrorLevel level);
