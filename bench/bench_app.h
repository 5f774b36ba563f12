#pragma once

// What every widget benchmark does before it measures: the offscreen
// platform (unless another is set) and, once the application exists, the
// program's formatting, fonts, icons and theme from the data folder
// (VELMORANTHIX_DATA_DIR, else bin/data of the build).

#include "core/format/formatters.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>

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

// Lets a batched list layout run to its end (over a few turns of the event
// loop), then scrolls a third of the way down.
inline void settleBatchedLayout(QAbstractItemView &view)
{
    int maximum = -1;
    while (maximum != view.verticalScrollBar()->maximum()) {
        maximum = view.verticalScrollBar()->maximum();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 3);
    QCoreApplication::processEvents();
}
