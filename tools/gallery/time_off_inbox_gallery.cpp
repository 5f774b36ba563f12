/*
 * Renders the time-off inbox section against a loopback HTTP server that answers with sample JSON,
 * so the data takes the way through the API client. The backend object sets up the routes and
 * overrides the providers for client, clock and session before the section is created from its
 * scope. The render function then waits for a known card, switches the tab if the page asks for
 * it, lets the view settle and grabs the window.
 */
#include "gallery/time_off_inbox_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/me_models.h"
#include "core/models/time_off_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "features/admin/time_off/time_off_inbox_section.h"

#include "support/http_test_server.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fixed clock keeps anything reckoned from the current time the same in every run. The sample
// dates are chosen around it, such as 3 March behind it and 7 March ahead.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 30));

// A set group turns the sample into a Range request whatever its kind says, so grouped samples
// leave the kind at its default.
struct Sample {
    qint64 id;
    QDate date;
    TimeOffStatus status;
    qint64 minutes;
    QString person;
    std::optional<QString> group = std::nullopt;
    TimeOffKind kind = TimeOffKind::FullDay;
};

TimeOffRequestDto request(const Sample &s)
{
    TimeOffRequestDto r;
    r.id = s.id;
    r.groupId = s.group;
    r.kind = s.group ? TimeOffKind::Range : s.kind;
    r.date = s.date;
    r.user.id = 200 + s.person.size();
    r.user.displayName = s.person;
    r.station = TimeOffStationRef{7, u"Interne 3 – Kardiologie"_s};
    r.accountType = TimeOffAccountRef{5, u"NACHT_GUT"_s, u"NG"_s, u"Nachtgutstunden"_s};
    r.minutes = s.minutes;
    r.status = s.status;
    r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 15));
    // Mirrors the status: a waiting request can be approved or rejected, an approved one revoked,
    // and a rejected, withdrawn or revoked one offers none of the three.
    const bool open = s.status == TimeOffStatus::Requested;
    r.permissions.approve = open;
    r.permissions.reject = open;
    r.permissions.revoke = s.status == TimeOffStatus::Approved;
    if (s.kind == TimeOffKind::EarlyEnd) {
        // Leaving at 13:00 instead of 14:45 gives 1:45 h, the 105 minutes of request 410.
        r.newEnd = LocalTime(13, 0);
        TimeOffShiftDto shift;
        shift.code = u"F"_s;
        shift.label = u"F"_s;
        shift.start = LocalTime(6, 45);
        shift.end = LocalTime(14, 45);
        r.originalShift = shift;
    }
    return r;
}

// The balance is put on every request of the list alike; without one the field is set to nullopt.
// Going through toJson keeps the replies in step with the model's own field names.
Json listOf(const QList<Sample> &samples, std::optional<qint64> balanceBefore = std::nullopt)
{
    Json list = Json::array();
    for (const Sample &s : samples) {
        TimeOffRequestDto r = request(s);
        r.balanceBeforeMinutes = balanceBefore;
        list.push_back(r.toJson());
    }
    return list;
}

// The server is declared before the scope, so it is destroyed after it, and the client held by the
// scope does not outlive the server it talks to.
struct Backend {
    HttpTestServer server;
    ProviderScope scope;

    Backend()
    {
        using S = TimeOffStatus;
        // Three consecutive days share the group r1, and the single early end comes last although
        // its date is the earliest. Card 401 is the one the render function waits for, so that id
        // has to stay in this list.
        const QList<Sample> open{{401, QDate(2025, 3, 17), S::Requested, 480, u"Anna Gruber"_s, u"r1"_s},
                                 {402, QDate(2025, 3, 18), S::Requested, 480, u"Anna Gruber"_s, u"r1"_s},
                                 {403, QDate(2025, 3, 19), S::Requested, 480, u"Anna Gruber"_s, u"r1"_s},
                                 {410, QDate(2025, 3, 12), S::Requested, 105, u"Bernd Maier"_s, std::nullopt,
                                  TimeOffKind::EarlyEnd}};
        const QList<Sample> approved{{420, QDate(2025, 3, 7), S::Approved, 600, u"Chiara Novak"_s},
                                     {421, QDate(2025, 3, 10), S::Approved, 480, u"David Steiner"_s, u"r2"_s},
                                     {422, QDate(2025, 3, 11), S::Approved, 480, u"David Steiner"_s, u"r2"_s},
                                     {430, QDate(2025, 3, 26), S::Approved, 480, u"Bernd Maier"_s}};
        const QList<Sample> done{{440, QDate(2025, 3, 3), S::Rejected, 480, u"Chiara Novak"_s},
                                 {441, QDate(2025, 2, 20), S::Withdrawn, 120, u"Anna Gruber"_s, std::nullopt,
                                  TimeOffKind::EarlyEnd},
                                 {442, QDate(2025, 2, 11), S::Revoked, 600, u"David Steiner"_s}};
        // 1500 minutes are a balance of 25 h. The replies are built once and copied into the
        // handler, which is called after this constructor's locals are gone.
        const Json openJson = listOf(open, 1500);
        const Json approvedJson = listOf(approved);
        const Json doneJson = listOf(done);
        server.on("GET", u"/api/stations/7/time-off-requests"_s,
                  [openJson, approvedJson, doneJson](const HttpTestServer::Request &r) {
                      // Any status other than REQUESTED or APPROVED gets the decided requests, so
                      // the done tab depends on no exact query value.
                      const QString status = r.queryValue(u"status"_s);
                      return HttpTestServer::Reply::json(status == u"REQUESTED"_s   ? openJson
                                                         : status == u"APPROVED"_s ? approvedJson
                                                                                   : doneJson);
                  });
        server.on("GET", u"/api/stations/7/shift-types"_s, HttpTestServer::Reply::json(Json::array()));
        // The counts belong together: 4 open requests at station 7 match the samples above, and
        // with the 2 of station 12 they make the total of 6.
        server.on("GET", u"/api/me/time-off-approvals"_s,
                  HttpTestServer::Reply::json(Json{
                      {"openTimeOffRequests", 6},
                      {"stations", Json::array({Json{{"stationId", 7}, {"stationName", "Interne 3 – Kardiologie"}, {"openTimeOffRequests", 4}},
                                                Json{{"stationId", 12}, {"stationName", "Unfallchirurgie"}, {"openTimeOffRequests", 2}}})}}));
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        scope.overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
        Session session;
        session.user.id = 9;
        session.user.displayName = u"Maria Leitner"_s;
        MeOrganization organization;
        organization.organizationId = 3;
        organization.status = MembershipStatus::Active;
        organization.role = OrgRole::Member;
        // The right to decide comes from the station role here, as the organization role is plain
        // Member. Station 7 must match the routes above and the id given to the section.
        StationRoleRef membership;
        membership.stationId = 7;
        membership.role = StationRole::StationAdmin;
        organization.stations = {membership};
        session.organization = organization;
        session.station = StationChoice{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin};
        scope.overrideWithValue(sessionProvider, std::optional<Session>(session));
    }
};

void settle()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // The condition never holds, so this waits out its whole limit instead of returning early; the
    // rounds of events before and after it handle what is already queued.
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 400));
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

} // namespace

QStringList timeOffInboxGalleryPages()
{
    return {u"time-off-inbox-open"_s, u"time-off-inbox-approved"_s, u"time-off-inbox-done"_s};
}

QImage renderTimeOffInboxGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!timeOffInboxGalleryPages().contains(page))
        return {};
    // Created before the window, so it is destroyed after it: the section inside the window was
    // built on this scope.
    Backend backend;
    QWidget window;
    window.resize(windowSize);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *section = new TimeOffInboxSection(backend.scope, 7, std::chrono::seconds(30));
    column->addWidget(section);
    window.show();
    // The open tab's card is awaited for the other two pages as well, so the tab is switched on a
    // loaded section. A timeout yields a null image, just like an unknown name.
    if (!waitForWidget(&window, u"time-off-card-401"_s, 10000))
        return {};
    if (page == u"time-off-inbox-approved"_s)
        section->selectTab(TimeOffInboxTab::Approved);
    else if (page == u"time-off-inbox-done"_s)
        section->selectTab(TimeOffInboxTab::Done);
    settle();
    return window.grab().toImage();
}

void registerTimeOffInboxGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, timeOffInboxGalleryPages(), renderTimeOffInboxGalleryPage);
}
