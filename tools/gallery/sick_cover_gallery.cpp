/*
 * Draws the sick leave pages for members and leads from fixed sample data: the member's cards, the
 * cell notes, the cover suggestions and the lead's view of a report. Small builder functions make
 * the models, and feed() puts them into a provider scope in place of the real sources, so the
 * widgets load them in their usual way. renderSickCoverGalleryPage() then builds the page by name,
 * lets the event loop deliver the data and takes the picture. The samples refer to each other by
 * id, with report 5 as the member's own and report 6 as the colleague's, so ids must be changed
 * everywhere at once.
 */
#include "gallery/sick_cover_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/models/cover_models.h"
#include "core/models/sick_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/widgets/layout_aids.h"
#include "features/admin/sick_reports/cover_suggestions.h"
#include "features/admin/sick_reports/sick_report_lead_view.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_cell_note.h"
#include "features/sick/widgets/sick_top_cards.h"

#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

// All sample dates are counted from this day, so the pictures don't change with the calendar.
const QDate kToday(2026, 3, 10);
// Built from kToday, which must stay above it: within one file such constants are initialised in
// the order they are written.
const QDateTime kNow(kToday, QTime(9, 30));
// The signed-in user, who is also the person of ownReport(). The cell notes are given this id to
// show a note on the user's own row.
constexpr qint64 kMe = 4;
// Shared by the sick days, the session and the key of the suggestions. With a different id in one
// of them the suggestions would not be found.
constexpr qint64 kStation = 7;

UserRef user(qint64 id, const QString &name)
{
    UserRef u;
    u.id = id;
    u.displayName = name;
    return u;
}

// Every finding names the same source; only severity and texts vary.
Finding finding(Severity severity, const QString &title, const QString &message)
{
    Finding f;
    f.severity = severity;
    f.title = title;
    f.message = message;
    f.source = QStringLiteral("KA-AZG § 4");
    return f;
}

// The caller sets ok, it is not worked out from the numbers. The text puts the actual count first:
// required 5 and actual 3 read "3 von 5 im Dienst".
StaffingInfoDto staffing(bool ok, qint64 required, qint64 actual)
{
    StaffingInfoDto s;
    s.ok = ok;
    s.required = required;
    s.actual = actual;
    s.text = QStringLiteral("%1 von %2 im Dienst").arg(actual).arg(required);
    return s;
}

// A marked day at kStation with the hours of a day shift, 07:00 to 19:00. A caller that needs
// other hours or another state changes the result.
SickDayDto day(qint64 id, QDate date, const QString &code, const QString &color)
{
    SickDayDto d;
    d.id = id;
    d.date = date;
    d.stationId = kStation;
    d.state = SickDayState::Marked;
    d.originalCode = code;
    d.originalColor = color;
    d.start = LocalTime(7, 0);
    d.end = LocalTime(19, 0);
    return d;
}

// Runs from 9 to 12 March, with shifts only on the 10th and 11th. Its id is the one feed()
// registers the report under and the cell notes ask for.
SickReportDto ownReport()
{
    SickReportDto r;
    r.id = 5;
    r.user = user(kMe, QStringLiteral("Anna Huber"));
    r.from = kToday.addDays(-1);
    r.until = kToday.addDays(2);
    r.openEnded = false;
    r.status = SickReportStatus::Active;
    r.days = {day(51, kToday, QStringLiteral("T"), QStringLiteral("#1E88E5")),
              day(52, kToday.addDays(1), QStringLiteral("N"), QStringLiteral("#5E35B1"))};
    r.permissions.extend = true;
    r.permissions.end = true;
    r.permissions.uploadAttachment = true;
    return r;
}

// The id also picks the shift: 1 is a night shift on 11 March, any other id a day shift on 13
// March. No message is passed as nullopt, which is not the same as an empty text.
CoverRequestDto request(qint64 id, QList<Finding> findings, std::optional<QString> message)
{
    CoverRequestDto r;
    r.id = id;
    r.stationName = QStringLiteral("Interne 3 – Kardiologie");
    r.date = kToday.addDays(id == 1 ? 1 : 3);
    r.shift.code = id == 1 ? QStringLiteral("N") : QStringLiteral("T");
    r.shift.label = id == 1 ? QStringLiteral("Nachtdienst") : QStringLiteral("Tagdienst");
    r.shift.description = id == 1 ? QStringLiteral("Nachtdienst 19:00–07:00") : QStringLiteral("Tagdienst 07:00–19:00");
    r.shift.color = id == 1 ? QStringLiteral("#5E35B1") : QStringLiteral("#1E88E5");
    r.status = CoverRequestStatus::Pending;
    r.requestedBy = user(9, QStringLiteral("Petra Leitner"));
    r.message = message;
    r.findings = std::move(findings);
    r.canRespond = true;
    return r;
}

CoverCandidateDto candidate(qint64 id, const QString &name, CoverResult result, const QString &summary)
{
    CoverCandidateDto c;
    c.user = user(id, name);
    c.result = result;
    c.summary = summary;
    // Ties the hours to the id so that the candidates differ by one hour each. Id 31 gives 9000 +
    // 1860 = 10860 minutes, which is 1260 over the target of 9600.
    c.plannedMinutes = 9000 + id * 60;
    c.targetMinutes = 9600;
    c.differenceMinutes = c.plannedMinutes - c.targetMinutes;
    return c;
}

// The colleague's report, with one day for each situation the lead can meet: understaffed in the
// past, already covered, understaffed with a request pending, and open without staffing figures.
// It runs to 13 March, but the last of the four days is the 12th.
SickReportDto leadReport()
{
    SickReportDto r;
    r.id = 6;
    r.user = user(21, QStringLiteral("Eva Berger"));
    r.userPhone = QStringLiteral("+4366412345");
    r.userPhoneDisplay = QStringLiteral("0664 123 45");
    r.stations = {SickStationRef{kStation, QStringLiteral("Interne 3")}};
    r.from = kToday.addDays(-1);
    r.until = kToday.addDays(3);
    r.openEnded = false;
    r.status = SickReportStatus::Active;
    r.message = QStringLiteral("Fieber seit gestern Abend, Bestätigung folgt.");
    r.createdAt = QDateTime(kToday.addDays(-1), QTime(6, 12));
    r.createdBy = r.user;
    r.acknowledgedAt = QDateTime(kToday.addDays(-1), QTime(7, 40));
    r.acknowledgedBy = user(9, QStringLiteral("Petra Leitner"));
    SickDayDto past = day(61, kToday.addDays(-1), QStringLiteral("T"), QStringLiteral("#1E88E5"));
    past.staffing = staffing(false, 4, 3);
    SickDayDto replaced = day(62, kToday, QStringLiteral("N"), QStringLiteral("#5E35B1"));
    // A night shift ends on the next morning, so its end is earlier than its start. These two
    // lines replace the day shift hours set by day().
    replaced.start = LocalTime(19, 0);
    replaced.end = LocalTime(7, 0);
    replaced.coveredBy = user(22, QStringLiteral("Max Gruber"));
    SickDayDto missing = day(63, kToday.addDays(1), QStringLiteral("T"), QStringLiteral("#1E88E5"));
    missing.staffing = staffing(false, 5, 3);
    // The same request appears in suggestionsFor(), where candidate 31 carries the pending id 70.
    // Keep the user and the request id equal in both.
    CoverRequestBriefDto asked;
    asked.id = 70;
    asked.user = user(31, QStringLiteral("Lena Bauer"));
    asked.status = CoverRequestStatus::Pending;
    missing.coverRequests = QList<CoverRequestBriefDto>{asked};
    SickDayDto open = day(64, kToday.addDays(2), QStringLiteral("T"), QStringLiteral("#1E88E5"));
    // The order matters: the suggestions page takes the day at index 2, the understaffed one with
    // the pending request.
    r.days = {past, replaced, missing, open};
    r.permissions.extend = true;
    r.permissions.end = true;
    r.permissions.withdraw = true;
    r.permissions.acknowledge = true;
    r.permissions.requestCover = true;
    return r;
}

// Takes only the date and the staffing from the day; shift and candidates are the same for each.
// Days without staffing pass that gap on.
CoverSuggestionsDto suggestionsFor(const SickDayDto &d)
{
    CoverSuggestionsDto s;
    s.sickReportId = 6;
    s.date = d.date;
    s.stationId = kStation;
    s.shift.label = QStringLiteral("Tagdienst");
    s.shift.description = QStringLiteral("Tagdienst 07:00–19:00");
    s.staffing = d.staffing;
    s.requiredQualification = Qualification::Dgkp;
    // The candidates cover the states of a row: already asked, free, with a warning, with a
    // violation and declined. The violation also lacks the required qualification and has one
    // finding of each severity.
    CoverCandidateDto clean = candidate(31, QStringLiteral("Lena Bauer"), CoverResult::Ok, QStringLiteral("frei, Ruhezeit passt"));
    clean.pendingRequestId = 70;
    CoverCandidateDto good = candidate(32, QStringLiteral("Jonas Wimmer"), CoverResult::Ok, QStringLiteral("frei, Ruhezeit passt"));
    CoverCandidateDto warning = candidate(33, QStringLiteral("Sabine Koller-Hinterberger"), CoverResult::Warning,
                                          QStringLiteral("6. Dienst in Folge"));
    warning.findings = {finding(Severity::Warning, QStringLiteral("Viele Dienste in Folge"),
                                QStringLiteral("Der 6. Dienst ohne freien Tag."))};
    CoverCandidateDto violation = candidate(34, QStringLiteral("Thomas Reiter"), CoverResult::Violation,
                                            QStringLiteral("Ruhezeit unterschritten"));
    violation.qualificationOk = false;
    violation.qualification = Qualification::Pfa;
    violation.findings = {finding(Severity::Violation, QStringLiteral("Ruhezeit"), QStringLiteral("Nur 9 Stunden nach dem Nachtdienst.")),
                          finding(Severity::Warning, QStringLiteral("Wochenstunden"), QStringLiteral("Über 48 Stunden in der Woche.")),
                          finding(Severity::Info, QStringLiteral("Wochenende"), QStringLiteral("Drittes Wochenende im Monat."))};
    CoverCandidateDto declined = candidate(35, QStringLiteral("Maria Gruber"), CoverResult::Ok, QString());
    declined.declined = true;
    s.candidates = {clean, good, warning, violation, declined};
    return s;
}

// The lead flag changes only the role in the organization. At the station the user stays an
// employee either way, so the difference between the two scopes comes from the organization role
// alone.
Session sessionOf(bool lead)
{
    Session s;
    s.user.id = kMe;
    s.user.displayName = QStringLiteral("Anna Huber");
    MeOrganization organization;
    organization.organizationId = 3;
    organization.status = MembershipStatus::Active;
    organization.role = lead ? OrgRole::OrgAdmin : OrgRole::Member;
    StationRoleRef membership;
    membership.stationId = kStation;
    membership.stationName = QStringLiteral("Interne 3");
    membership.role = StationRole::Employee;
    organization.stations = {membership};
    s.organization = organization;
    s.station = StationChoice{kStation, QStringLiteral("Interne 3"), StationRole::Employee};
    return s;
}

// Fills a scope with everything the pages read. Call it before building a widget on the scope, so
// that the first read already meets the samples.
void feed(ProviderScope &scope, bool lead)
{
    scope.overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
    scope.overrideWithValue(sessionProvider, std::optional<Session>(sessionOf(lead)));
    scope.overrideWithValue(myActiveSickReportProvider, std::optional<SickReportDto>(ownReport()));
    scope.overrideWithValue(openCoverRequestsProvider,
                            QList<CoverRequestDto>{
                                request(1, {}, QStringLiteral("Magst du einspringen? Danke!")),
                                request(2,
                                        {finding(Severity::Violation, QStringLiteral("Ruhezeit"),
                                                 QStringLiteral("Nur 10 Stunden nach deinem Nachtdienst.")),
                                         finding(Severity::Warning, QStringLiteral("Wochenstunden"),
                                                 QStringLiteral("Über 48 Stunden in der Woche."))},
                                        std::nullopt)});
    scope.overrideWith(sickReportProvider(5), [](Ref) -> QCoro::Task<SickReportDto> { co_return ownReport(); });
    // The functions below can run after feed() has returned, so they hold copies of the report and
    // the suggestions, not references to locals.
    const SickReportDto lead6 = leadReport();
    scope.overrideWith(sickReportProvider(6), [lead6](Ref) -> QCoro::Task<SickReportDto> { co_return lead6; });
    // Suggestions are looked up by date, report and station, so each day of the report gets its
    // own entry.
    for (const SickDayDto &d : lead6.days) {
        const CoverSuggestionsDto s = suggestionsFor(d);
        scope.overrideWith(coverSuggestionsProvider(CoverSuggestionsKey{d.date, 6, kStation}),
                           [s](Ref) -> QCoro::Task<CoverSuggestionsDto> { co_return s; });
    }
}

// The overrides answer through coroutines and the widgets then lay themselves out again, which
// takes several rounds. It is a fixed number and waits for no condition.
void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// Sizes the page before showing it, so it is laid out at its final width, and takes away the focus
// so that no focus ring is drawn. The caller keeps ownership of the page.
QImage pictureOf(QWidget *page, QSize windowSize)
{
    page->resize(windowSize);
    page->show();
    settle();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    return page->grab().toImage();
}

} // namespace

QStringList sickCoverGalleryPages()
{
    return {QStringLiteral("sick-top-cards"), QStringLiteral("sick-cell-note"), QStringLiteral("sick-cover-suggestions"),
            QStringLiteral("sick-lead-view")};
}

QImage renderSickCoverGalleryPage(const QString &page, QSize windowSize)
{
    // Needed because the last page below has no check of its own: without this an unknown name
    // would be drawn as the lead's view.
    if (!sickCoverGalleryPages().contains(page))
        return {};
    ProviderScope scope;
    // The cell note page uses this scope for the member and adds a second one for the lead. The
    // other pages see everything as a lead.
    feed(scope, page != QStringLiteral("sick-cell-note"));
    QVBoxLayout *layout = nullptr;
    if (page == QStringLiteral("sick-top-cards")) {
        const std::unique_ptr<QWidget> content(galleryPage(QStringLiteral("Krankmeldung: Karten über den Diensten"), &layout));
        layout->addWidget(new SickTopCards(scope));
        layout->addStretch(1);
        // Gives the cards their width and their data before the content is handed over to be
        // drawn.
        content->resize(windowSize);
        settle();
        return renderGalleryContent(content.get(), windowSize);
    }
    if (page == QStringLiteral("sick-cell-note")) {
        // Declared before the content, so that the scope outlives the note built on it. The third
        // and fourth note show the same report and person and differ only in this scope.
        ProviderScope lead;
        feed(lead, true);
        const std::unique_ptr<QWidget> content(galleryPage(QStringLiteral("Krankmeldung: Hinweis in der Zelle"), &layout));
        layout->addWidget(gallerySection(QStringLiteral("Eigener Dienst"), new SickCellNote(scope, 5, kMe, true)));
        layout->addWidget(gallerySection(QStringLiteral("Eigener freier Tag"), new SickCellNote(scope, 5, kMe, false)));
        layout->addWidget(gallerySection(QStringLiteral("Kollegin, ohne Rechte"), new SickCellNote(scope, 6, 21, true)));
        layout->addWidget(gallerySection(QStringLiteral("Kollegin, für die Leitung"), new SickCellNote(lead, 6, 21, true)));
        layout->addStretch(1);
        content->resize(windowSize);
        settle();
        return renderGalleryContent(content.get(), windowSize);
    }
    const SickReportDto report = leadReport();
    // The page has to be on screen before the suggestions open over it. pictureOf() then lets them
    // settle and grabs the page together with what lies over it.
    if (page == QStringLiteral("sick-cover-suggestions")) {
        const std::unique_ptr<QWidget> plain(galleryPage(QStringLiteral("Krankmeldung: Ersatz anfragen"), &layout));
        layout->addStretch(1);
        plain->resize(windowSize);
        plain->show();
        settle();
        showCoverSuggestions(plain.get(), scope, report, report.days.at(2));
        return pictureOf(plain.get(), windowSize);
    }
    // The lead's view: beside a list when wide, the page of its own when narrow.
    const std::unique_ptr<QWidget> host(new QWidget);
    auto *column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The wide view gets the gallery's background around it, while the narrow screen fills the
    // host alone. Both get the report itself besides its id.
    if (isWideWidth(windowSize.width()))
        column->addWidget(galleryPageBackground(new SickReportLeadView(scope, report.id, report, true)));
    else
        column->addWidget(new SickReportLeadScreen(scope, report.id, report));
    return pictureOf(host.get(), windowSize);
}

void registerSickCoverGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, sickCoverGalleryPages(), renderSickCoverGalleryPage);
}
