/*
 * Draws one still page of time-off result samples from hand-made DTOs, without a server. The
 * registration function hands the page names and the render function to the gallery list. A render
 * call checks the name, builds a grid of titled sections for the window width and passes it to
 * renderGalleryContent, which lays it out and grabs it. The sample functions return fresh values
 * and share no state.
 */
#include "gallery/time_off_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "features/time_off/time_off_result_view.h"
#include "features/time_off/time_off_texts.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// The forms' sheets are at most this wide.
constexpr int kSheetWidth = 520;

// The minutes are taken as given and are not computed from the 07:00 to 19:00 shift, so a caller
// has to pass a number that fits its sample.
TimeOffRequestDto request(qint64 id, QDate date, TimeOffStatus status, qint64 minutes)
{
    TimeOffRequestDto r;
    r.id = id;
    r.date = date;
    r.status = status;
    r.minutes = minutes;
    r.user.id = 100;
    r.user.displayName = QStringLiteral("Maria Gruber");
    r.station = TimeOffStationRef{7, QStringLiteral("Interne 3")};
    r.accountType = TimeOffAccountRef{5, QStringLiteral("NACHT_GUT"), QStringLiteral("NG"), QStringLiteral("Nachtgutstunden")};
    TimeOffShiftDto shift;
    shift.label = QStringLiteral("T1");
    shift.category = ShiftCategory::Day;
    shift.start = LocalTime(7, 0);
    shift.end = LocalTime(19, 0);
    r.originalShift = shift;
    return r;
}

Finding finding(const QString &ruleId, Severity severity, const QString &title, const QString &message)
{
    Finding f;
    f.ruleId = ruleId;
    f.severity = severity;
    f.title = title;
    f.message = message;
    return f;
}

TimeOffResultDto waitingWithFindings()
{
    TimeOffResultDto result;
    TimeOffRequestDto early = request(1, QDate(2026, 3, 9), TimeOffStatus::Requested, 150);
    early.kind = TimeOffKind::EarlyEnd;
    // Must fit the 150 minutes passed above: the shift ends at 19:00, and 19:00 minus 16:30 is
    // 2:30 h.
    early.newEnd = LocalTime(16, 30);
    result.requests = {early};
    result.findings = {
        finding(QStringLiteral("R11"), Severity::Warning, QStringLiteral("Guthaben knapp"),
                QStringLiteral("Nach diesem Antrag bleiben 0:30 h Nachtgutstunden.")),
        finding(QStringLiteral("R03"), Severity::Violation, QStringLiteral("Mindestbesetzung"),
                QStringLiteral("Am 09.03. sind im Tagdienst nur noch 2 von 3 Pflegepersonen eingeteilt.")),
        finding(QStringLiteral("R90"), Severity::Info, QStringLiteral("Nicht gezeigt"), QStringLiteral("Info")),
    };
    return result;
}

TimeOffResultDto enteredForAnother()
{
    TimeOffResultDto result;
    // The days are listed as 11, 9 and 10 March, so the picture tells whether the view sorts them
    // by date or keeps the order it is given.
    result.requests = {request(4, QDate(2026, 3, 11), TimeOffStatus::Approved, 660),
                       request(2, QDate(2026, 3, 9), TimeOffStatus::Approved, 660),
                       request(3, QDate(2026, 3, 10), TimeOffStatus::Approved, 660)};
    result.skipped = {TimeOffSkippedDayDto{QDate(2026, 3, 12), QStringLiteral("Kein Dienst an diesem Tag")}};
    return result;
}

// The requests stay empty and two days are skipped with a reason, which is what sets this sample
// apart from the partly skipped one above.
TimeOffResultDto nothingRequested()
{
    TimeOffResultDto result;
    result.skipped = {TimeOffSkippedDayDto{QDate(2026, 3, 14), QStringLiteral("Wochenende ohne Dienst")},
                      TimeOffSkippedDayDto{QDate(2026, 3, 16),
                                           QStringLiteral("Krankmeldung an diesem Tag – kein NG-Antrag möglich")}};
    return result;
}

// Returns the widget it was given, so the call can wrap a constructor inside the list of sections.
// It sets an upper limit: in a narrow window the content still shrinks below 520.
QWidget *sheetWide(QWidget *content)
{
    content->setMaximumWidth(kSheetWidth);
    return content;
}

QWidget *infoLines()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // 750 minutes are 12:30 h of credit; the second line uses -90, an overdraft of 1:30 h, and
    // adds its own ending and the error colour.
    column->addWidget(new TimeOffInfoLine(Icon::Info, timeOffBalanceLine(QStringLiteral("NG"), QDate(2026, 3, 9), 750)));
    column->addWidget(new TimeOffInfoLine(Icon::Warning,
                                          timeOffBalanceLine(QStringLiteral("NG"), QDate(2026, 3, 9), -90)
                                              + QStringLiteral(" – das Guthaben reicht nicht für diesen Antrag."),
                                          DesignTokens::of().scheme().error));
    return sheetWide(box);
}

QWidget *buildTimeOffGallery(int width)
{
    // Filled in by galleryPage, so the page has to be created before anything is added through
    // this pointer.
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("NG-Antrag: Antwort des Servers"), &layout);
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(24);
    cells->setVerticalSpacing(16);
    // A width of 840 gives two columns and 839 gives one.
    const int columns = width >= 840 ? 2 : 1;
    const QList<QWidget *> states{
        gallerySection(QStringLiteral("Eigener Antrag, wartet"),
                       sheetWide(new TimeOffResultView(waitingWithFindings(), true, std::nullopt))),
        gallerySection(QStringLiteral("Für eine andere Person eingetragen"),
                       sheetWide(new TimeOffResultView(enteredForAnother(), false, QStringLiteral("Maria Gruber")))),
        gallerySection(QStringLiteral("Kein Tag beantragt"),
                       sheetWide(new TimeOffResultView(nothingRequested(), true, std::nullopt))),
        gallerySection(QStringLiteral("Guthabenzeilen"), infoLines()),
    };
    // Fills row by row: with two columns, index 2 lands in row 1, column 0; with one column the
    // index is the row.
    for (int i = 0; i < states.size(); ++i)
        cells->addWidget(states.at(i), i / columns, i % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c)
        cells->setColumnStretch(c, 1);
    layout->addWidget(grid);
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList timeOffGalleryPages()
{
    return {QStringLiteral("time-off-result")};
}

QImage renderTimeOffGalleryPage(const QString &page, QSize windowSize)
{
    if (!timeOffGalleryPages().contains(page))
        return {};
    // The page has no parent, so this pointer owns it and, through it, the widgets inside; it must
    // live until the grab is done.
    const std::unique_ptr<QWidget> content(buildTimeOffGallery(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerTimeOffGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, timeOffGalleryPages(), renderTimeOffGalleryPage);
}
