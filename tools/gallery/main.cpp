// Renders every shared control into one PNG for review, one page of the
// plan's forms and panels at a window size, or a page of the roster grid on
// the fixture plan (built with the tests, whose fixture it borrows):
//   gallery [output.png]
//   gallery --page weeks-sheet --size 400x700 weeks.png
//     (pages: plan-forms, weeks-sheet, quick-save, save-feedback, cell-editor-type,
//     cell-editor-own-time, cell-editor-wish, pool-editor-search,
//     pool-editor-create, pool-editor-picked, activity-log; with the tests also plan-header,
//     plan-header-narrow; the administration's admin-kit, admin-highlights,
//     admin-highlights-exception, admin-overview-cards)
//   gallery --roster wide|month [output.png]

#include "gallery/activity_gallery.h"
#include "gallery/swap_gallery.h"
#include "gallery/market_gallery.h"
#include "gallery/swap_option_gallery.h"
#include "gallery/time_off_gallery.h"
#include "gallery/sick_gallery.h"
#include "gallery/sick2_gallery.h"
#include "gallery/sick3_gallery.h"
#include "gallery/time_off_cards_gallery.h"
#include "gallery/admin_gallery.h"
#include "gallery/admin_highlights_gallery.h"
#ifdef VELMORANTHIX_GALLERY_ADMIN_SECTIONS
#include "gallery/admin_overview_gallery.h"
#include "gallery/admin_sections_gallery.h"
#include "gallery/sick4_gallery.h"
#include "gallery/swap_approvals_gallery.h"
#include "gallery/time_off_cell_gallery.h"
#include "gallery/timeoff4_gallery.h"
#include "gallery/admin5_gallery.h"
#endif
#include "gallery/plan_gallery.h"
#include "gallery/widget_gallery.h"

#include "core/format/formatters.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"
#ifdef VELMORANTHIX_GALLERY_ROSTER
#include "gallery/roster_gallery.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace {

QImage renderRosterPage(const QString &page)
{
#ifdef VELMORANTHIX_GALLERY_ROSTER
    if (page == QStringLiteral("wide"))
        return renderRosterGallery(RosterGalleryPage::Wide);
    if (page == QStringLiteral("month"))
        return renderRosterGallery(RosterGalleryPage::Month);
#else
    Q_UNUSED(page);
#endif
    return {};
}

} // namespace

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
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("page"),
                      (planGalleryPages() + adminGalleryPages() + adminHighlightsGalleryPages() + activityGalleryPages()
                       + swapGalleryPages() + timeOffGalleryPages() + marketGalleryPages()
                       + swapOptionGalleryPages() + sickGalleryPages() + sick2GalleryPages() + timeOffCardsGalleryPages()
                       + sick3GalleryPages())
                          .join(QStringLiteral(", ")),
                      QStringLiteral("page")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("window width x height"), QStringLiteral("size"),
                      QStringLiteral("1280x820")});
    parser.addOption({QStringLiteral("roster"), QStringLiteral("wide, month"), QStringLiteral("page")});
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file to write"));
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    const QString roster = parser.value(QStringLiteral("roster"));
    const QString output = !positional.isEmpty() ? positional.first()
                           : roster.isEmpty()    ? QStringLiteral("widget_gallery.png")
                                                 : QStringLiteral("roster-grid-%1.png").arg(roster);
    QImage picture;
    if (parser.isSet(QStringLiteral("roster"))) {
        picture = renderRosterPage(roster);
        if (picture.isNull()) {
            QTextStream(stderr) << "Unbekannte Dienstplan-Seite: " << roster << " (wide, month; mit den Tests gebaut)\n";
            return 2;
        }
    } else if (parser.isSet(QStringLiteral("page"))) {
        const QString page = parser.value(QStringLiteral("page"));
        const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
        if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0) {
            QTextStream(stderr) << "--size erwartet BREITExHÖHE, z. B. 1280x820\n";
            return 2;
        }
        const QSize windowSize(size.at(0).toInt(), size.at(1).toInt());
        if (adminGalleryPages().contains(page))
            picture = renderAdminGalleryPage(page, windowSize);
        else if (adminHighlightsGalleryPages().contains(page))
            picture = renderAdminHighlightsGalleryPage(page, windowSize);
        else if (activityGalleryPages().contains(page))
            picture = renderActivityGalleryPage(page, windowSize);
        else if (swapGalleryPages().contains(page))
            picture = renderSwapGalleryPage(page, windowSize);
        else if (timeOffGalleryPages().contains(page))
            picture = renderTimeOffGalleryPage(page, windowSize);
        else if (marketGalleryPages().contains(page))
            picture = renderMarketGalleryPage(page, windowSize);
        else if (swapOptionGalleryPages().contains(page))
            picture = renderSwapOptionGalleryPage(page, windowSize);
        else if (sickGalleryPages().contains(page))
            picture = renderSickGalleryPage(page, windowSize);
        else if (sick2GalleryPages().contains(page))
            picture = renderSick2GalleryPage(page, windowSize);
        else if (sick3GalleryPages().contains(page))
            picture = renderSick3GalleryPage(page, windowSize);
        else if (timeOffCardsGalleryPages().contains(page))
            picture = renderTimeOffCardsGalleryPage(page, windowSize);
#ifdef VELMORANTHIX_GALLERY_ADMIN_SECTIONS
        else if (timeOffCellGalleryPages().contains(page))
            picture = renderTimeOffCellGalleryPage(page, windowSize);
        else if (adminSectionsGalleryPages().contains(page))
            picture = renderAdminSectionsGalleryPage(page, windowSize);
        else if (adminOverviewGalleryPages().contains(page))
            picture = renderAdminOverviewGalleryPage(page, windowSize);
        else if (swapApprovalsGalleryPages().contains(page))
            picture = renderSwapApprovalsGalleryPage(page, windowSize);
        else if (timeOff4GalleryPages().contains(page))
            picture = renderTimeOff4GalleryPage(page, windowSize);
        else if (sick4GalleryPages().contains(page))
            picture = renderSick4GalleryPage(page, windowSize);
        else if (admin5GalleryPages().contains(page))
            picture = renderAdmin5GalleryPage(page, windowSize);
#endif
#ifdef VELMORANTHIX_GALLERY_ROSTER
        else if (page == QStringLiteral("plan-header") || page == QStringLiteral("plan-header-narrow"))
            picture = renderPlanHeaderGallery(page == QStringLiteral("plan-header"), windowSize);
#endif
        else
            picture = renderPlanGalleryPage(page, windowSize);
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
