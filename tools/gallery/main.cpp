// Renders every shared control into one PNG for review, or a page of the
// roster grid on the fixture plan (built with the tests, whose fixture it
// borrows):
//   gallery [output.png]
//   gallery --roster wide|month [output.png]

#include "gallery/widget_gallery.h"

#include "core/format/formatters.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"
#ifdef VELMORANTHIX_GALLERY_ROSTER
#include "gallery/roster_gallery.h"
#endif

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QString dataDir = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (dataDir.isEmpty())
        dataDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    initializeFormatting();
    loadApplicationFonts(dataDir);
    setIconDataDir(dataDir);
    installAppTheme(buildAppTheme());

    QStringList args = QCoreApplication::arguments().mid(1);
    QString roster;
    if (args.size() >= 2 && args.first() == QStringLiteral("--roster")) {
        roster = args.at(1);
        args = args.mid(2);
    }
    const QString output = !args.isEmpty() ? args.first()
                           : roster.isEmpty() ? QStringLiteral("widget_gallery.png")
                                              : QStringLiteral("roster-grid-%1.png").arg(roster);
    QImage picture;
    if (roster.isEmpty()) {
        picture = renderWidgetGallery();
    } else {
#ifdef VELMORANTHIX_GALLERY_ROSTER
        if (roster == QStringLiteral("wide"))
            picture = renderRosterGallery(RosterGalleryPage::Wide);
        else if (roster == QStringLiteral("month"))
            picture = renderRosterGallery(RosterGalleryPage::Month);
#endif
        if (picture.isNull()) {
            QTextStream(stderr) << "Unbekannte Dienstplan-Seite: " << roster << " (wide, month; mit den Tests gebaut)\n";
            return 2;
        }
    }
    if (!picture.save(output)) {
        QTextStream(stderr) << "Konnte " << output << " nicht schreiben\n";
        return 1;
    }
    QTextStream(stdout) << output << '\n';
    return 0;
}
