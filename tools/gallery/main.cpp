// Renders every shared control into one PNG for review, one page of a
// feature's gallery set at a window size, or a page of the roster grid on
// the fixture plan (built with the tests, whose fixture it borrows):
//   gallery [output.png]
//   gallery --page weeks-sheet --size 400x700 weeks.png    (--help lists the pages)
//   gallery --roster wide|month [output.png]
// The pages come from the sets of gallery_list.h, as each registers them.

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/format/formatters.h"
#include "core/format/qt_translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace {

// The registered page names as one line, which becomes the help text of --page.
QString pageNames(const FeatureRegistry &registry)
{
    QStringList names;
    for (const FeatureEntry<GalleryPage> &page : registry.entries<GalleryPage>())
        names << page.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // An unset and an empty variable count the same: both fall back to the data folder beside the
    // executable.
    QString dataDir = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (dataDir.isEmpty())
        dataDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    // Formats, translations, fonts, icons and theme are all in place before a page is drawn, since
    // the widgets are built with them. Missing translations don't stop the run, as that result is
    // dropped.
    initializeFormatting();
    (void)installQtTranslations(dataDir);
    loadApplicationFonts(dataDir);
    setIconDataDir(dataDir);
    installAppTheme(buildAppTheme());
    FeatureRegistry registry;
    // Has to come before the options, because the help text of --page is read from the registry.
    registerGalleryPages(registry);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("page"), pageNames(registry), QStringLiteral("page")});
    // With the default, value() gives a size even when --size is left out, so the code below needs
    // no isSet() check for it.
    parser.addOption({QStringLiteral("size"), QStringLiteral("window width x height"), QStringLiteral("size"),
                      QStringLiteral("1280x820")});
    parser.addOption({QStringLiteral("roster"), QStringLiteral("wide, month"), QStringLiteral("page")});
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file to write"));
    // Ends the program by itself on --help or an unknown option.
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    const QString roster = parser.value(QStringLiteral("roster"));
    // A path on the command line wins. Without one, --roster month writes roster-grid-month.png,
    // and both --page and the full sheet write widget_gallery.png.
    const QString output = !positional.isEmpty() ? positional.first()
                           : roster.isEmpty()    ? QStringLiteral("widget_gallery.png")
                                                 : QStringLiteral("roster-grid-%1.png").arg(roster);
    QImage picture;
    // Checked first, so --roster wins when --page is given too.
    if (parser.isSet(QStringLiteral("roster"))) {
        if (const GalleryRosterPage *page = registry.entry<GalleryRosterPage>(roster))
            picture = page->render();
        if (picture.isNull()) {
            QTextStream(stderr) << "Unbekannte Dienstplan-Seite: " << roster << " (wide, month; mit den Tests gebaut)\n";
            return 2;
        }
    } else if (parser.isSet(QStringLiteral("page"))) {
        const QString page = parser.value(QStringLiteral("page"));
        const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
        // toInt() gives 0 for text that isn't a number, so "400x" splits into "400" and "" and is
        // turned away, as are zero and negative sizes.
        if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0) {
            QTextStream(stderr) << "--size erwartet BREITExHÖHE, z. B. 1280x820\n";
            return 2;
        }
        const QSize windowSize(size.at(0).toInt(), size.at(1).toInt());
        if (const GalleryPage *entry = registry.entry<GalleryPage>(page))
            picture = entry->render(windowSize);
        // Null for an unregistered name, but also when a page gave up, for example after waiting
        // too long for its rows. Both get this message.
        if (picture.isNull()) {
            QTextStream(stderr) << "Unbekannte Seite: " << parser.value(QStringLiteral("page")) << "\n";
            return 2;
        }
    } else {
        picture = renderWidgetGallery();
    }
    // The image format follows the file's suffix. Code 1 means the file could not be written, code
    // 2 a bad argument or no picture.
    if (!picture.save(output)) {
        QTextStream(stderr) << "Konnte " << output << " nicht schreiben\n";
        return 1;
    }
    QTextStream(stdout) << output << '\n';
    return 0;
}
