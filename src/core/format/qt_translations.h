#pragma once

// Qt's own texts in the program's language: the buttons and labels of the
// standard dialogs (file dialog, message boxes) and the context menus of
// the text fields ("Rückgängig", "Kopieren", "Einfügen"). Loaded once at
// start, always the German ones, whatever the system's locale; the translations
// ship with Qt (on Debian in qt6-translations-l10n), or in the data
// folder's "translations" beside the program.
//
//   initializeFormatting();
//   installQtTranslations(dataDir);

#include <QString>

// False when none was found; the texts then stay English (logged once).
bool installQtTranslations(const QString &dataDir = {});
