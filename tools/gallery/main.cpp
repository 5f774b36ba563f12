// Renders every shared control into one PNG for review:
//   gallery [output.png]

#include "gallery/widget_gallery.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QString dataDir = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (dataDir.isEmpty())
        dataDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    loadApplicationFonts(dataDir);
    installAppTheme(buildAppTheme());
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("widget_gallery.png");
    const QImage picture = renderWidgetGallery();
    if (!picture.save(output)) {
        QTextStream(stderr) << "Konnte " << output << " nicht schreiben\n";
        return 1;
    }
    QTextStream(stdout) << output << '\n';
    return 0;
}
