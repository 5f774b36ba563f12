/*
 * Takes pictures of the station team's real forms while they talk to a loopback server with canned
 * answers. A render call sets up the backend, puts the form for the page name into a window, waits
 * for the first request where the form loads data, then clicks or types until the state to be
 * shown is reached, and grabs the window. Each wait must come before the step that relies on it. A
 * step that fails logs a warning and yields a null image instead of a half-finished picture.
 */
#include "gallery/team_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/json_utils.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "features/admin/team/employee_create_form.h"
#include "features/admin/team/member_profile_form.h"
#include "features/admin/widgets/admin_card.h"

#include "support/http_test_server.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// The routes in TeamBackend spell these two ids out as 3 and 7, so a new value here needs new
// paths there.
constexpr qint64 kTeamOrg = 3;
constexpr qint64 kTeamStation = 7;
constexpr int kTeamDetailWidth = 700;

// Holds the keys common to the station's members, to which callers add their own; 2310 weekly
// minutes are 38.5 hours.
Json teamMember(qint64 userId, const char *name, const char *role, qint64 position)
{
    return {{"userId", userId}, {"displayName", name}, {"role", role}, {"weeklyMinutes", 2310},
            {"qualification", "DGKP"}, {"employmentLaw", "W_BEDG"}, {"rotationPosition", position},
            {"active", true}, {"nschgEligible", true}};
}

// User 21 is the one the login-link route answers for, so the id must match that path. The active
// login code is what the question page builds on.
Json accountMember()
{
    Json json = teamMember(21, "Eva Maria Berger", "EMPLOYEE", 3);
    json["email"] = "eva.berger@example.at";
    json["accountStatus"] = "INVITED";
    json["emailEditable"] = true;
    json["gender"] = "FEMALE";
    json["loginLinkSentAt"] = "2026-03-02T17:05:00Z";
    json["phone"] = "+436641234567";
    json["phoneDisplay"] = "0664 123 4567";
    json["loginCode"] = {{"status", "ACTIVE"}, {"expiresAt", "2026-04-01T21:59:00Z"}};
    return json;
}

// Leaves out the account status, the login link and the login code, and adds limits on duty; 540
// minutes cap the day at 9 hours.
Json plainMember()
{
    Json json = teamMember(22, "Lena Moser", "EMPLOYEE", 0);
    json["email"] = "lena.moser@example.at";
    json["gender"] = "FEMALE";
    json["pregnant"] = true;
    json["noNightShifts"] = true;
    json["maxDailyMinutes"] = 540;
    return json;
}

Json orgMember(qint64 userId, const char *name, const char *status, const char *email)
{
    return {{"membershipId", 100 + userId}, {"userId", userId}, {"displayName", name}, {"email", email},
            {"role", "MEMBER"}, {"status", status}, {"joinedAt", "2025-01-10T08:00:00Z"}, {"stations", Json::array()}};
}

// The signed-in user 9 is in neither member list. The station stands both among the organisation's
// roles and as the chosen station, and the two must name the same id.
Session teamSession()
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kTeamOrg;
    organization.organizationName = u"Klinikum Nord"_s;
    organization.status = MembershipStatus::Active;
    organization.role = OrgRole::OrgAdmin;
    organization.stations = {StationRoleRef{kTeamStation, u"Chirurgie 2"_s, StationRole::StationAdmin}};
    session.organization = organization;
    session.station = StationChoice{kTeamStation, u"Chirurgie 2"_s, StationRole::StationAdmin};
    return session;
}

// Members are destroyed in reverse order, so the scope with its client goes before the server it
// talks to.
struct TeamBackend {
    HttpTestServer server;
    ProviderScope scope;

    TeamBackend()
    {
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        scope.overrideWithValue(sessionProvider, std::optional<Session>(teamSession()));
        server.on("GET", u"/api/stations/7/members"_s,
                  Reply::json(Json::array({teamMember(20, "Paul Gruber", "STATION_ADMIN", 0), accountMember(),
                                           plainMember()})));
        // Gives the add form a mixed choice: user 20 is already in the station, 31 is pending, 30
        // and 32 are active and not yet in the station.
        server.on("GET", u"/api/organizations/3/members"_s,
                  Reply::json(Json::array({orgMember(20, "Paul Gruber", "ACTIVE", "paul@example.at"),
                                           orgMember(30, "Anna Huber", "ACTIVE", "anna.huber@example.at"),
                                           orgMember(31, "Jonas Wimmer", "PENDING", "jonas@example.at"),
                                           orgMember(32, "Sophie Leitner", "ACTIVE", "sophie@example.at")})));
        server.on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(Json::array()));
        server.on("POST", u"/api/stations/7/members/21/login-link"_s,
                  Reply::json({{"sentTo", "eva.berger@example.at"},
                               {"devCode", "482913"},
                               {"devLink", "http://localhost:8080/auth/verify?token=dev-482913"}}));
    }
};

// Picks the form by page name. The employee form is the fallback, so a page listed without its own
// branch here would show that form.
QWidget *teamForm(const QString &page, TeamBackend &backend)
{
    if (page == u"team-member-account" || page == u"team-login-code-question")
        return new MemberProfileForm(backend.scope, kTeamOrg, kTeamStation, StationMemberDto::fromJson(accountMember()));
    if (page == u"team-member-profile")
        return new MemberProfileForm(backend.scope, kTeamOrg, kTeamStation, StationMemberDto::fromJson(plainMember()));
    if (page == u"team-member-add")
        return new MemberProfileForm(backend.scope, kTeamOrg, kTeamStation, std::nullopt);
    return new EmployeeCreateForm(backend.scope, kTeamStation, {});
}

// Runs the queued events, then lets 300 ms pass: the condition is never true, so the wait ends by
// its time limit and its result says nothing.
void settleTeamPage()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 300));
}

} // namespace

QStringList teamGalleryPages()
{
    return {u"team-member-account"_s, u"team-member-profile"_s, u"team-member-add"_s, u"team-employee-form"_s,
            u"team-login-code-question"_s};
}

QImage renderTeamGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!teamGalleryPages().contains(page))
        return {};
    // Declared before the window so that it outlives the form, which works on its scope.
    TeamBackend backend;
    const bool wide = isWideWidth(windowSize.width());
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *row = new QHBoxLayout(&window);
    const int margin = wide ? DesignTokens::kSpaceXl : 0;
    row->setContentsMargins(margin, margin, margin, margin);
    QWidget *form = teamForm(page, backend);
    auto *card = new AdminCard(form, DesignTokens::kSpaceL);
    if (wide)
        card->setFixedWidth(kTeamDetailWidth);
    // In a narrow window the card's stretch lets it fill the row; in a wide one it keeps its 700
    // pixels and the empty stretch behind it holds it to the left.
    row->addWidget(card, wide ? 0 : 1);
    if (wide)
        row->addStretch(1);
    window.show();
    // The employee form asks the server for nothing until it saves.
    if (page != u"team-employee-form" && !waitUntil([&] { return !backend.server.requests().isEmpty(); }, 5000)) {
        qWarning("%s: the station's members were not asked for", qPrintable(page));
        return {};
    }
    // A logged request proves that the server was asked, not that the form has handled the answer,
    // so it gets time before any widget is looked for.
    settleTeamPage();
    if (page == u"team-member-account") {
        if (!clickNamed(&window, u"account-send-login-link"_s) || !waitForWidget(&window, u"account-dev-box"_s)) {
            qWarning("team-member-account: the development box did not appear");
            return {};
        }
    } else if (page == u"team-login-code-question") {
        // The question before a new code replaces the active one.
        if (!clickNamed(&window, u"member-create-login-code"_s) || !waitForWidget(&window, u"create-login-code"_s)) {
            qWarning("team-login-code-question: the question did not open");
            return {};
        }
    } else if (page == u"team-member-add") {
        if (!waitForWidget(&window, u"member-candidate"_s)) {
            qWarning("team-member-add: no candidates");
            return {};
        }
    } else if (page == u"team-employee-form") {
        // Stops at the first field that cannot be filled. The form is filled but not saved, so the
        // picture shows it ready to send.
        if (!typeIntoNamed(&window, u"employee-first-name"_s, u"Sophie"_s)
            || !typeIntoNamed(&window, u"employee-last-name"_s, u"Leitner"_s)
            || !typeIntoNamed(&window, u"employee-email"_s, u"sophie.leitner@example.at"_s)
            || !clickNamed(&window, u"gender-female"_s)) {
            qWarning("team-employee-form: the form could not be filled");
            return {};
        }
    }
    // The input above has queued events of its own, which must be handled before the grab.
    settleTeamPage();
    return window.grab().toImage();
}

void registerTeamGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, teamGalleryPages(), renderTeamGalleryPage);
}
