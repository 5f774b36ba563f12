#pragma once

// What every widget benchmark does before it measures: the offscreen
// platform (unless another is set) and, once the application exists, the
// program's formatting, fonts, icons and theme from the data folder
// (VELMORANTHIX_DATA_DIR, else bin/data of the build).

#include "core/format/formatters.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"

#include <QCoreApplication>
#include <QDir>

inline void preferOffscreenPlatform()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

inline void installBenchLook()
{
    QString dataDir = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (dataDir.isEmpty())
        dataDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/data"));
    initializeFormatting();
    (void)loadApplicationFonts(dataDir);
    setIconDataDir(dataDir);
    installAppTheme(buildAppTheme());
}
