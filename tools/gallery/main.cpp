// Renders every shared control into one PNG for review:
//   gallery [output.png]
// or one page of the plan's forms and panels at a window size:
//   gallery --page weeks-sheet --size 400x700 weeks.png
// (pages: plan-forms, weeks-sheet, quick-save, save-feedback, cell-editor-type,
// cell-editor-own-time, cell-editor-wish, pool-editor-search, pool-editor-create,
// pool-editor-picked).

#include "gallery/plan_gallery.h"
#include "gallery/widget_gallery.h"

#include "core/format/formatters.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("page"), planGalleryPages().join(QStringLiteral(", ")), QStringLiteral("page")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("window width x height"), QStringLiteral("size"),
                      QStringLiteral("1280x820")});
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file to write"));
    parser.process(app);
    initializeFormatting();
    setIconDataDir(dataDir);
    const QStringList positional = parser.positionalArguments();
    const QString output = positional.isEmpty() ? QStringLiteral("widget_gallery.png") : positional.first();
    QImage picture;
    if (parser.isSet(QStringLiteral("page"))) {
        const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
        if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0) {
            QTextStream(stderr) << "--size erwartet BREITExHÖHE, z. B. 1280x820\n";
            return 2;
        }
        picture = renderPlanGalleryPage(parser.value(QStringLiteral("page")),
                                        QSize(size.at(0).toInt(), size.at(1).toInt()));
        if (picture.isNull()) {
            QTextStream(stderr) << "Unbekannte Seite: " << parser.value(QStringLiteral("page")) << "\n";
            return 2;
        }
    } else {
        picture = renderWidgetGallery();
    }
    if (!picture.save(output)) {
        QTextStream(stderr) << "Konnte " << output << " nicht schreiben\n";
        return 1;
    }
    QTextStream(stdout) << output << '\n';
    return 0;
}
