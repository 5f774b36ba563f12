/*
 * Renders the time-off block of a roster cell in three states, loaded from a loopback server under
 * a fixed clock. The month plan brings markers that carry request ids, and each request's details
 * have a route of their own, so markers and requests have to agree. The page is shown first so
 * that the sections can load, waits for the buttons that depend on the answers, and is then hidden
 * and drawn to an image.
 */
#include "gallery/time_off_cell_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/plan_models.h"
#include "core/platform/platform_registry.h"
#include "core/models/time_off_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "features/time_off/time_off_cell_section.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The clock, the markers and the requests hang on this day. The plan route and the plan key name
// March 2025 separately, so a day in another month means changing them too.
const QDate kToday(2025, 3, 12);
constexpr qint64 kLead = 100;
constexpr qint64 kColleague = 101;

// Kind, new end and the 150 minutes repeat what request() sets; change both together, or plan and
// details contradict each other.
TimeOffMarkerDto marker(qint64 requestId, qint64 userId, QDate date, TimeOffStatus status)
{
    TimeOffMarkerDto m;
    m.requestId = requestId;
    m.userId = userId;
    m.date = date;
    m.kind = TimeOffKind::EarlyEnd;
    m.newEnd = LocalTime(13, 0);
    m.status = status;
    m.minutes = 150;
    return m;
}

TimeOffRequestDto request(qint64 id, QDate date, TimeOffStatus status)
{
    TimeOffRequestDto r;
    r.id = id;
    r.date = date;
    r.kind = TimeOffKind::EarlyEnd;
    r.newEnd = LocalTime(13, 0);
    r.status = status;
    r.minutes = 150;
    r.user.id = kColleague;
    r.user.displayName = u"Maria Gruber"_s;
    r.station = TimeOffStationRef{kRosterFixtureStation, u"Interne 3"_s};
    r.accountType = TimeOffAccountRef{5, u"NACHT_GUT"_s, u"NG"_s, u"Nachtgutstunden"_s};
    r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    return r;
}

// scope is bound to env and so must come after it. The server is declared first and is therefore
// destroyed last, after the client that talks to it.
struct Backend {
    HttpTestServer server;
    // Stops the time at 9:30 on kToday, so the cell for today stays today whenever the gallery
    // runs.
    testing_support::TestScope env{{.clock = [] { return QDateTime(kToday, QTime(9, 30)); }}};
    ProviderScope &scope = env.scope();
    PlatformRegistry registry;

    Backend()
    {
        registry.add<HomeWidgetAdapter>(std::make_shared<testing_support::FakeHomeWidgetAdapter>());
        scope.overrideWithValue(platformRegistryProvider, &registry);
        MonthPlanDto::Fields f = rosterFixturePlan({.people = 2, .groups = 0, .poolPeople = 0})->fields();
        f.timeOffRequests = {marker(61, kColleague, kToday, TimeOffStatus::Requested),
                             marker(62, kColleague, kToday.addDays(2), TimeOffStatus::Approved)};
        // The paths spell out station 7, while the session and the plan key use
        // kRosterFixtureStation; the two have to be the same number.
        server.on("GET", u"/api/stations/7/plans/2025/3"_s,
                  HttpTestServer::Reply::json(MonthPlanDto(std::move(f)).toJson()));
        // 120 minutes in the balance against 150 requested leave the member 30 short.
        TimeOffRequestDto waiting = request(61, kToday, TimeOffStatus::Requested);
        waiting.comment = u"Arzttermin am Nachmittag"_s;
        waiting.balanceBeforeMinutes = 120;
        waiting.permissions.approve = true;
        waiting.permissions.reject = true;
        server.on("GET", u"/api/stations/7/time-off-requests/61"_s, HttpTestServer::Reply::json(waiting.toJson()));
        TimeOffRequestDto decided = request(62, kToday.addDays(2), TimeOffStatus::Approved);
        // The reference has to exist before its fields are written through the arrow.
        decided.decidedBy = UserRef();
        decided.decidedBy->id = kLead;
        decided.decidedBy->displayName = u"Lea Leitner"_s;
        decided.decisionComment = u"Passt, Nachmittag ist gut besetzt."_s;
        decided.permissions.revoke = true;
        server.on("GET", u"/api/stations/7/time-off-requests/62"_s, HttpTestServer::Reply::json(decided.toJson()));
        scope.overrideWithValue(apiClientProvider,
                                std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        // The user is a plain member of the organisation, so the session's lead role comes from
        // the station entry alone.
        Session session;
        session.user.id = kLead;
        session.user.displayName = u"Lea Leitner"_s;
        MeOrganization organization;
        organization.organizationId = 3;
        organization.status = MembershipStatus::Active;
        organization.role = OrgRole::Member;
        StationRoleRef membership;
        membership.stationId = kRosterFixtureStation;
        membership.role = StationRole::StationAdmin;
        organization.stations = {membership};
        session.organization = organization;
        session.station = StationChoice{kRosterFixtureStation, u"Interne 3"_s, StationRole::StationAdmin};
        scope.overrideWithValue(sessionProvider, std::optional<Session>(session));
    }
};

} // namespace

QStringList timeOffCellGalleryPages()
{
    return {u"time-off-cell"_s};
}

QImage renderTimeOffCellGalleryPage(const QString &page, QSize windowSize)
{
    if (page != u"time-off-cell"_s)
        return {};
    // Declared before the content so that it outlives the sections, which work on its scope.
    Backend backend;
    const PlanKey key(kRosterFixtureStation, YearMonth(2025, 3));
    QVBoxLayout *layout = nullptr;
    std::unique_ptr<QWidget> content(galleryPage(u"NG im Dienstplan: Zellen"_s, &layout));
    // Adds one titled section for a cell. The block is 480 pixels wide, or the window less 48 when
    // that is smaller, so 352 in a window of 400.
    const auto section = [&](const QString &title, CellRef cell, TimeOffSectionOptions options) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new TimeOffCellSection(backend.scope, key, cell, std::move(options), body));
        // A fixed width beside a stretch. A vertical layout asks a child for its height at the
        // layout's own width, never at the child's fixed one: set straight into the section, the
        // block got the height of unwrapped lines and cut the first one as it wrapped.
        body->setFixedWidth(qMin(480, windowSize.width() - 48));
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(body);
        row->addStretch(1);
        layout->addWidget(gallerySection(title, holder));
    };
    // The three cells are the lead's own on 12 March without a marker, the colleague's on the same
    // day with request 61, and the colleague's on 14 March with request 62.
    section(u"Eigener Dienst heute: die Anfrage-Knöpfe"_s, CellRef(kLead, kToday), {});
    section(u"Beantragt, Sicht der Stationsleitung"_s, CellRef(kColleague, kToday), {});
    section(u"Genehmigt, kompakt (Karte)"_s, CellRef(kColleague, kToday.addDays(2)), {.compact = true});
    layout->addStretch(1);
    content->resize(windowSize);
    // The approve button hangs on the answer for request 61, the revoke button on that for 62. A
    // wait that runs out after 10 seconds is ignored, and the page is drawn with what has arrived.
    content->show();
    (void)testing_support::waitForWidget(content.get(), u"cell-time-off-approve"_s, 10000);
    (void)testing_support::waitForWidget(content.get(), u"cell-time-off-revoke"_s, 10000);
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    content->hide();
    return renderGalleryContent(content.get(), windowSize);
}

void registerTimeOffCellGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, timeOffCellGalleryPages(), renderTimeOffCellGalleryPage);
}
