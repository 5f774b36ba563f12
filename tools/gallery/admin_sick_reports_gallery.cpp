/*
 * Draws two station sections, the sick reports and the contacts, from replies made up here and
 * served by a local test server. The reports are built as model objects and turned into JSON, the
 * contacts are written as JSON directly. A Backend binds server, fixed clock and session to a
 * provider scope that the section reads from. The render function opens the section for the page,
 * waits for a widget that only loaded data can produce, lets the window settle and grabs it.
 */
#include "gallery/admin_sick_reports_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/me_models.h"
#include "core/models/sick_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "features/admin/sick_reports/sick_reports_section.h"
#include "features/admin/station_contacts/station_contacts_section.h"

#include "support/http_test_server.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The sample dates count from this day and the clock is set to it, so running, future and past
// reports keep their meaning whenever the gallery is drawn.
const QDate kToday(2025, 3, 10);

// Derives the dependent fields from status and end. Without an end the report is open-ended. A
// report that is no longer active also gets its end as the last sick day: the ended sample runs
// from 18 to 22 February 2025, so its last sick day is the 22nd. The withdrawn one has no end and
// therefore no last day.
SickReportDto sickReport(qint64 id, const QString &name, SickReportStatus status, QDate from, std::optional<QDate> until)
{
    SickReportDto r;
    r.id = id;
    r.user = UserRef{100 + id, name, std::nullopt};
    r.stations = {SickStationRef{7, u"Interne 3"_s}};
    r.from = from;
    r.until = until;
    r.openEnded = !until;
    r.status = status;
    if (status != SickReportStatus::Active)
        r.lastSickDay = until;
    return r;
}

// Each report stands for a different state in the list: new and open-ended, acknowledged with an
// attachment, starting tomorrow, ending today with the confirmation received, ended, and
// withdrawn. The ids must stay unique, since the render function looks for a row by its id.
Json stationReports()
{
    QList<SickReportDto> list;
    SickReportDto anna = sickReport(41, u"Anna Huber"_s, SickReportStatus::Active, kToday, std::nullopt);
    anna.understaffedShifts = 2;
    list << anna;
    SickReportDto bernd = sickReport(42, u"Bernd Maier"_s, SickReportStatus::Active, kToday.addDays(-2), kToday.addDays(2));
    bernd.acknowledgedAt = QDateTime(kToday.addDays(-2), QTime(8, 0), Qt::UTC);
    bernd.attachmentCount = 1;
    bernd.understaffedShifts = 1;
    list << bernd;
    SickReportDto clara = sickReport(43, u"Clara Lechner"_s, SickReportStatus::Active, kToday.addDays(1), kToday.addDays(3));
    list << clara;
    SickReportDto david = sickReport(44, u"David Steiner"_s, SickReportStatus::Active, kToday.addDays(-6), kToday);
    david.acknowledgedAt = QDateTime(kToday.addDays(-6), QTime(7, 30), Qt::UTC);
    david.confirmationReceivedAt = QDateTime(kToday.addDays(-4), QTime(9, 0), Qt::UTC);
    list << david;
    list << sickReport(45, u"Eva Gruber"_s, SickReportStatus::Ended, kToday.addDays(-20), kToday.addDays(-16));
    list << sickReport(46, u"Franz Koller"_s, SickReportStatus::Withdrawn, kToday.addDays(-9), std::nullopt);
    Json array = Json::array();
    // Going through the model's own toJson keeps the reply in step with the fields the client
    // reads.
    for (const SickReportDto &r : list)
        array.push_back(r.toJson());
    return array;
}

Json stationContacts()
{
    // Availability is taken as Json rather than as text, so the last contact can pass nullptr and
    // be sent with a JSON null. The id also serves as the sort order.
    auto contact = [](qint64 id, const char *label, const char *phone, const char *display, Json availability) {
        return Json{{"id", id},       {"label", label},     {"phone", phone},
                    {"phoneDisplay", display}, {"availability", availability}, {"sortOrder", id}};
    };
    return {{"stationId", 7},
            {"stationName", "Interne 3"},
            {"notifyOnSickReport", true},
            {"contacts", Json::array({contact(1, "Stationszimmer 4B", "+4314040041", "+43 1 40400 41", "rund um die Uhr"),
                                      contact(2, "Stationsleitung Maria Leitner", "+436641234567", "+43 664 1234567",
                                              "Mo–Fr 7–15 Uhr"),
                                      contact(3, "Bereitschaft Pflegedirektion", "+4314040099", "+43 1 40400 99",
                                              nullptr)})}};
}

// Serves both pages, whichever is drawn. The server is declared before the scope and so outlives
// it and its client.
struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    Backend()
    {
        // The pattern takes any station id, so the reply is the same for each; the sections are
        // opened with 7 to match the samples.
        server.on("GET", u"/api/stations/:id/sick-reports"_s, HttpTestServer::Reply::json(stationReports()));
        server.on("GET", u"/api/stations/:id/contacts"_s, HttpTestServer::Reply::json(stationContacts()));
        // The chosen report's certificate: nothing uploaded yet.
        server.on("GET", u"/api/sick-reports/:id/attachments"_s, HttpTestServer::Reply::json(Json::array()));
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        scope.overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(kToday, QTime(10, 0)); }));
        Session session;
        session.user.id = 9;
        session.user.displayName = u"Maria Leitner"_s;
        MeOrganization organization;
        organization.organizationId = 3;
        organization.status = MembershipStatus::Active;
        // Only a member in the organization, but admin of station 7: the rights for these sections
        // come from the station role alone.
        organization.role = OrgRole::Member;
        session.organization = organization;
        session.station = StationChoice{7, u"Interne 3"_s, StationRole::StationAdmin};
        scope.overrideWithValue(sessionProvider, std::optional<Session>(session));
    }
};

// Handles what is pending, waits the full 300 because the condition never holds, then handles what
// came up meanwhile. This gives replies and repaints that follow the first visible row time to
// reach the image.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 300));
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

} // namespace

QStringList adminSickReportsGalleryPages()
{
    return {u"admin-sick-reports"_s, u"admin-station-contacts"_s};
}

QImage renderAdminSickReportsGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!adminSickReportsGalleryPages().contains(page))
        return {};
    // Comes before the window, so the section is destroyed while its scope and server still exist.
    Backend backend;
    QWidget window;
    window.resize(windowSize);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    if (page == u"admin-sick-reports"_s) {
        auto *section = new SickReportsSection(backend.scope, 7);
        column->addWidget(section);
        window.show();
        // The row exists only after the list has loaded. It is also the one clicked below, so it
        // is kept. The width is asked after showing the window, when the section has its real
        // size; a narrow one stays on the list.
        QWidget *row = waitForWidget(&window, u"sick-report-42"_s, 10000);
        if (!row)
            return {};
        // Wide: a report chosen from the list.
        if (section->isWide() && !click(row))
            return {};
    } else {
        column->addWidget(new StationContactsSection(backend.scope, 7));
        window.show();
        // The contact labels are numbered from 0, so this is the first row, and it is there only
        // once the contacts have arrived.
        if (!waitForWidget(&window, u"contact-label-0"_s, 10000))
            return {};
    }
    settle();
    return window.grab().toImage();
}

// Names and render function go in together, and the render function accepts exactly the names
// listed.
void registerAdminSickReportsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, adminSickReportsGalleryPages(), renderAdminSickReportsGalleryPage);
}
