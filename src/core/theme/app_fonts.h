#pragma once

// The bundled UI font. The build copies IBM Plex Sans (Regular, Italic, Medium,
// SemiBold, Bold) and its licence into <data>/fonts after checking that the
// digits of every file are tabular; at start the files are registered with
// QFontDatabase and the theme's family name is made to resolve to them.

#include <QString>
#include <QStringList>

// The package name under which the font's licence is listed.
inline constexpr char kUiFontLicenseName[] = "IBM Plex Sans";

struct AppFontsResult {
    QStringList loadedFiles;   // files QFontDatabase accepted
    QStringList failedFiles;   // files missing or refused
    QStringList families;      // families the loaded files added
    [[nodiscard]] bool ok() const { return failedFiles.isEmpty() && !loadedFiles.isEmpty(); }
};

// Registers the UI font files from <dataDir>/fonts. Safe to call more than once:
// a file already registered is not added again. Widgets that exist already
// measure their text again. Needs a QGuiApplication.
AppFontsResult loadApplicationFonts(const QString &dataDir);

// <dataDir>/fonts/OFL.txt, the font's licence.
[[nodiscard]] QString uiFontLicensePath(const QString &dataDir);
// The licence text with its line breaks; empty when the file cannot be read.
[[nodiscard]] QString uiFontLicenseText(const QString &dataDir);
