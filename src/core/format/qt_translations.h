#pragma once

// Qt's own texts in the program's language: the buttons and labels of the
// standard dialogs (file dialog, message boxes) and the context menus of
// the text fields ("Rückgängig", "Kopieren", "Einfügen"). Loaded once at
// start, always the German ones, whatever the system's locale: from the data
// folder's "translations" (the build and the package put qtbase_de.qm there),
// else Qt's own folder (on Debian qt6-translations-l10n). The log names the file.
//
//   initializeFormatting();
//   installQtTranslations(dataDir);

#include <QString>

// False when none was found; the texts then stay English (logged once).
bool installQtTranslations(const QString &dataDir = {});
