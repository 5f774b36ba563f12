/*
 * Registers the steps and openings that bring the administration pages into the state a screenshot
 * should show. Steps put JSON replies on the app's test server or wait until a page has its rows;
 * openings then click, scroll or trigger something in the window and return false when they can't
 * find it. The serve functions build the replies for one page each, and clickShown is the shared
 * way to click a control by its object name. Several steps write to the same paths of station 7
 * and organisation 3, so the order of registration matters.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/admin_overview_replies.h"

#include "core/models/common_enums.h"
#include "core/models/highlight_models.h"
#include "core/models/json_utils.h"
#include "core/models/me_models.h"
#include "core/models/shift_type_models.h"
#include "support/samples/admin_samples.h"
#include "support/samples/calculator_samples.h"
#include "support/app_fixture.h"
#include "support/samples/rotation_samples.h"
#include "support/samples/rule_samples.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include "features/admin/members/members_section.h"
#include "features/admin/team/team_focus.h"

#include <QAction>
#include <QTest>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using testing_support::AppFixture;

namespace {

// The highlight rules of station 7: the standards and one exception for
// the night type of the administration's sample shift types.
void serveHighlights(AppFixture &app)
{
    // Stays empty when the samples hold no active night type; the reply is then an empty rule list
    // instead of an error.
    std::optional<ShiftTypeDto> night;
    for (const Json &json : testing_support::sampleShiftTypes()) {
        const ShiftTypeDto type = ShiftTypeDto::fromJson(json);
        // The first match wins, so an inactive night type earlier in the samples is passed over.
        if (type.category == ShiftCategory::Night && type.active) {
            night = type;
            break;
        }
    }
    // Holds at most the one exception. The standard rule is not sent itself; it only provides the
    // exception's starting values.
    Json rules = Json::array();
    if (night) {
        // Starts from a copy of the built-in standard for requested time off, so whatever is not
        // set below keeps the standard's value.
        HighlightRuleDto exception = builtInHighlightRules().standardOf(HighlightKind::TimeOffRequested);
        exception.shiftTypeId = night->id;
        exception.ringStyle = LineStyle::Solid;
        exception.ringColor = QStringLiteral("#7B4FC9");
        exception.hatchStyle = LineStyle::Dashed;
        exception.hatchColor = QStringLiteral("#7B4FC9");
        Json json = exception.toJson();
        // The code is added to the finished JSON and comes from the same type as the id above, so
        // the two can't disagree.
        json["shiftTypeCode"] = night->code.toStdString();
        rules.push_back(json);
    }
    app.server().on("GET", QStringLiteral("/api/stations/7/highlights"), HttpTestServer::Reply::json({{"rules", rules}}));
}

// The narrow menu lies under the compact overview: scroll it up to its search field.
bool openAdminMenu(QWidget *window, const QString &query)
{
    // More than one field may carry this object name, for example in a hidden layout. Only a
    // visible one counts, and if several are visible the last one found is used.
    QLineEdit *search = nullptr;
    for (QLineEdit *field : window->findChildren<QLineEdit *>(QStringLiteral("admin-menu-search"))) {
        if (field->isVisible())
            search = field;
    }
    if (!search)
        return false;
    // An empty query means the menu should only be scrolled, with its entries unfiltered.
    if (!query.isEmpty())
        (void)testing_support::typeInto(search, query);
    // Typing can change which entries are shown. The pause lets the layout follow before the
    // field's position is measured below.
    screenshotSettle(300);
    // Climbs from the field to the nearest scroll area around it. If there is none, nothing is
    // scrolled and the menu still counts as opened.
    for (QWidget *parent = search->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            // The position is taken relative to the scrolled content, so it does not depend on how
            // far the area is scrolled already. A field at y = 300 gives 288, which leaves 12
            // pixels above it; a value below zero is limited by the scroll bar to its minimum.
            scroll->verticalScrollBar()->setValue(search->mapTo(scroll->widget(), QPoint()).y() - 12);
            break;
        }
    }
    // Without focus the field shows no blinking caret, which could otherwise make two pictures of
    // the same page differ.
    search->clearFocus();
    screenshotSettle(300);
    return true;
}


// The organisation's members, invitations and record: Sophie Bauer (the
// admin state's user, 102) and a ward's worth of people, one of them waiting.
void serveMembers(AppFixture &app)
{
    using Reply = HttpTestServer::Reply;
    // A station entry inside a member: the role here is the one at that station, separate from the
    // member's role in the organisation.
    const auto station = [](qint64 id, const char *name, const char *role) {
        return Json{{"stationId", id}, {"stationName", name}, {"role", role}};
    };
    // Builds one member entry. The stations come as a ready JSON array, which may be empty, and
    // the status is ACTIVE unless the caller says otherwise.
    const auto member = [](qint64 id, const char *name, const char *email, const char *role, Json stations,
                           const char *status = "ACTIVE") {
        // A missing address is written as JSON null by hand, because a JSON string can't be built
        // from a null pointer. The membership id is derived from the user id, so user 102 gets
        // membership 602.
        return Json{{"membershipId", 500 + id}, {"userId", id}, {"email", email ? Json(email) : Json(nullptr)},
                    {"displayName", name}, {"role", role}, {"status", status},
                    {"joinedAt", "2024-02-01T08:00:00Z"}, {"stations", std::move(stations)}};
    };
    const char *cardiology = "Interne 3 – Kardiologie";
    const char *surgery = "Chirurgie 1";
    // The entries cover the cases the list must draw: two stations (102, 104), no address (103),
    // no station (105, 107), and a pending membership without a station (108).
    Json members = Json::array({
        member(102, "Sophie Bauer", "sophie.bauer@klinikum-nord.at", "ORG_ADMIN",
               Json::array({station(7, cardiology, "EMPLOYEE"), station(9, surgery, "STATION_ADMIN")})),
        member(100, "Anna Gruber", "anna.gruber@klinikum-nord.at", "MEMBER", Json::array({station(7, cardiology, "EMPLOYEE")})),
        member(101, "Eva Berger", "eva.berger@klinikum-nord.at", "MEMBER",
               Json::array({station(7, cardiology, "STATION_ADMIN")})),
        member(103, "Lena Moser", nullptr, "MEMBER", Json::array({station(7, cardiology, "EMPLOYEE")})),
        member(104, "Max Huber", "max.huber@klinikum-nord.at", "MEMBER",
               Json::array({station(7, cardiology, "EMPLOYEE"), station(9, surgery, "EMPLOYEE")})),
        member(105, "Paul Steiner", "paul.steiner@klinikum-nord.at", "ORG_ADMIN", Json::array()),
        member(106, "Sara Wolf", "sara.wolf@klinikum-nord.at", "MEMBER", Json::array({station(9, surgery, "EMPLOYEE")})),
        member(107, "Jonas Leitner", "jonas.leitner@klinikum-nord.at", "MEMBER", Json::array()),
        member(108, "Marie Hofer", "marie.hofer@klinikum-nord.at", "MEMBER", Json::array(), "PENDING"),
    });
    // Station id and station role are passed as JSON values, so that an invitation can leave out
    // either of them with null. Every invitation is created by user 102.
    const auto invitation = [](qint64 id, const char *email, const char *role, Json stationId, Json stationRole,
                               const char *status, const char *at) {
        return Json{{"id", id}, {"email", email}, {"role", role}, {"stationId", std::move(stationId)},
                    {"stationRole", std::move(stationRole)}, {"status", status}, {"createdAt", at},
                    {"createdBy", {{"id", 102}, {"displayName", "Sophie Bauer"}}}};
    };
    // Newest first: two open, then two accepted. Invitation 29 names a station but no role there,
    // and 28 has neither. Invitation 29 went to the address of member 100, who is in the list
    // above.
    Json invitations = Json::array({
        invitation(31, "julia.pichler@example.at", "MEMBER", 7, "EMPLOYEE", "OPEN", "2026-03-09T08:15:00Z"),
        invitation(30, "felix.auer@example.at", "MEMBER", 9, "STATION_ADMIN", "OPEN", "2026-03-05T13:40:00Z"),
        invitation(29, "anna.gruber@klinikum-nord.at", "MEMBER", 7, nullptr, "ACCEPTED", "2026-02-20T10:05:00Z"),
        invitation(28, "it@klinikum-nord.at", "ORG_ADMIN", nullptr, nullptr, "ACCEPTED", "2026-01-12T09:00:00Z"),
    });
    app.server().on("GET", QStringLiteral("/api/organizations/3/members"), Reply::json(members));
    app.server().on("GET", QStringLiteral("/api/organizations/3/invitations"), Reply::json(invitations));
    // The totals are free numbers and are not counted from the lists: the reply speaks of 1284
    // members while nine are served.
    app.server().on("GET", QStringLiteral("/api/organizations/3"),
                    Reply::json({{"id", 3}, {"name", "Klinikum Nord"}, {"memberCount", 1284}, {"stationCount", 14},
                                 {"createdAt", "2024-02-01T08:00:00Z"}}));
}

// Station 7's team for "/admin/team": accounts, codes, protection markers
// and a member without wheel position; and the organisation's codes.
void serveTeam(AppFixture &app)
{
    using Reply = HttpTestServer::Reply;
    // Counted from the real clock in UTC and not from the sample day, so the codes run out 21 days
    // after the moment of the run, on whatever date it takes place.
    const QString soon = QDateTime::currentDateTimeUtc().addDays(21).toString(Qt::ISODate);
    // Builds the fields that each team member has. Markers and account data are added afterwards,
    // on those members that need them.
    const auto person = [](qint64 id, const char *name, const char *role, const char *qualification, int minutes,
                           Json position) {
        Json json = {{"userId", id}, {"displayName", name}, {"role", role}, {"weeklyMinutes", minutes},
                     {"rotationPosition", std::move(position)}};
        // Without a qualification the key is left out altogether, whereas a missing wheel position
        // is sent as null.
        if (qualification)
            json["qualification"] = qualification;
        return json;
    };
    Json team = Json::array();
    // Wheel positions count from 0. The first five members take 0 to 4 in the order of the list.
    team.push_back(person(201, "Eva Berger", "STATION_ADMIN", "DGKP", 2400, 0));
    // The extra keys must be set before push_back, because the array receives a copy of the
    // object; later changes to the variable would not reach the reply.
    Json anna = person(202, "Anna Gruber", "EMPLOYEE", "DGKP", 2310, 1);
    anna["nschgEligible"] = true;
    anna["accountStatus"] = "ACTIVE";
    anna["lastLoginAt"] = "2026-03-08T06:40:00Z";
    team.push_back(anna);
    Json lena = person(203, "Lena Moser", "EMPLOYEE", "STUDENT", 1200, 2);
    lena["gender"] = "FEMALE";
    lena["youth"] = true;
    team.push_back(lena);
    Json max = person(204, "Max Huber", "EMPLOYEE", "PFA", 1500, 3);
    max["partialRetirement"] = true;
    max["noNightShifts"] = true;
    // Carries a login code with the same expiry as the codes served below, where code 11 is the
    // personal login code under this member's name.
    max["loginCode"] = {{"status", "ACTIVE"}, {"expiresAt", soon.toStdString()}};
    team.push_back(max);
    Json sara = person(205, "Sara Wolf", "EMPLOYEE", "PA", 1950, 4);
    sara["pregnant"] = true;
    sara["gender"] = "FEMALE";
    team.push_back(sara);
    // The member without wheel position, and also the only one without a qualification.
    team.push_back(person(206, "Jonas Leitner", "EMPLOYEE", nullptr, 900, nullptr));
    // Fills the team up with seven plain members, 207 to 213. The range and the number of names
    // belong together: id - 207 is the index, so a longer loop needs more names.
    for (qint64 id = 207; id < 214; ++id) {
        static const char *names[] = {"Marie Hofer", "Paul Steiner", "Julia Pichler", "Felix Auer", "Nina Koller",
                                      "Tobias Lang", "Laura Brandl"};
        // The values are derived from the id to vary the rows. Id 207 is odd and gets DGKP, 1800 +
        // 60 * 2 = 1920 minutes and position 5, which follows on from position 4 above because 206
        // has none.
        team.push_back(person(id, names[id - 207], "EMPLOYEE", id % 2 ? "DGKP" : "PFA", 1800 + 60 * int(id % 5),
                              Json(id - 202)));
    }
    app.server().on("GET", QStringLiteral("/api/stations/7/members"), Reply::json(team));
    // Builds an active code of station 7. The expiry is captured by reference, which holds because
    // the lambda is used only within this function. A null name leaves out displayName, as for
    // code 13, an invitation that names nobody.
    const auto code = [&soon](qint64 id, const char *kind, const char *name) {
        Json json = {{"id", id}, {"kind", kind}, {"status", "ACTIVE"}, {"organizationId", 3}, {"stationId", 7},
                     {"stationName", "Kardiologie"}, {"expiresAt", soon.toStdString()},
                     {"createdAt", "2026-03-02T09:00:00Z"}, {"createdBy", {{"id", 201}, {"displayName", "Eva Berger"}}}};
        if (name)
            json["displayName"] = name;
        return json;
    };
    Json codes = Json::array({code(11, "PERSONAL_LOGIN", "Max Huber"), code(12, "PERSONAL_INVITE", "Julia Pichler"),
                              code(13, "PERSONAL_INVITE", nullptr)});
    // Index 1 is code 12. A change to the order of the array above would put the address on
    // another code.
    codes[1]["sentToEmail"] = "julia.pichler@example.at";
    app.server().on("GET", QStringLiteral("/api/organizations/3/login-codes"), Reply::json(codes));
}

// A click on the visible control of that name once it shows (a page still
// loading has none yet), then time to settle.
bool clickShown(QWidget *window, const QString &name, int settle = 500)
{
    // Covers both reasons for failure: no such control within the waiting limit, or a control that
    // could not be clicked. The pause below is spent only after a successful click, and callers
    // lengthen it where more has to open.
    QWidget *widget = testing_support::waitForWidget(window, name, 15000);
    if (!widget || !testing_support::click(widget))
        return false;
    screenshotSettle(settle);
    return true;
}

// The organisation's check rules: legal, employer and local rules, one of
// them off, one deviating from its default, and a custom rule.
void serveRules(AppFixture &app)
{
    using namespace rule_samples;
    // Wraps the sample builder rule() and passes one severity for both of its severity arguments,
    // so the rules made here don't differ in that respect. The source is set afterwards on the
    // finished rule.
    const auto make = [](const QString &id, const QString &name, RuleCategory category, RuleSeverity severity,
                         std::optional<QString> source, QList<RuleParamDto> params = {}) {
        RuleConfigDto r = rule(id, name, std::move(params), severity, severity, category);
        r.source = std::move(source);
        return r;
    };
    // 2160 minutes are 36 hours. Both numbers of the parameter are equal, so this rule does not
    // deviate from its default.
    RuleConfigDto weekly = make(QStringLiteral("AZG-09"), QStringLiteral("Wöchentliche Ruhezeit"), RuleCategory::Legal,
                                RuleSeverity::Violation, QStringLiteral("§ 19 ARG"),
                                {param(QStringLiteral("minWeeklyRestMinutes"), QStringLiteral("Wochenruhe"),
                                       ParamUnit::Minutes, 2160, 2160)});
    // The deviating rule: its parameter is the only one built in this function whose two numbers
    // differ, 1 and 2.
    RuleConfigDto weekends = make(QStringLiteral("DG-01"), QStringLiteral("Freie Wochenenden"), RuleCategory::Employer,
                                  RuleSeverity::Warning, QStringLiteral("BV Pflege 2026"),
                                  {param(QStringLiteral("minFreeWeekends"), QStringLiteral("Wochenenden"),
                                         ParamUnit::Count, 1, 2)});
    // Has no parameters, which the last argument's empty default allows, and is the rule that is
    // switched off.
    RuleConfigDto handover = make(QStringLiteral("DG-02"), QStringLiteral("Übergabezeit eingeplant"),
                                  RuleCategory::Employer, RuleSeverity::Info, QStringLiteral("BV Pflege 2026"));
    handover.enabled = false;
    RuleConfigDto local = make(QStringLiteral("OV-01"), QStringLiteral("Höchstens zwei Neue je Dienst"),
                               RuleCategory::Local, RuleSeverity::Warning, QStringLiteral("Stationsvereinbarung"),
                               {param(QStringLiteral("maxNewcomers"), QStringLiteral("Neue"), ParamUnit::Count, 2, 2)});
    // 780 minutes are 13 hours. The rule is built late but comes first in the list below.
    RuleConfigDto hours = make(QStringLiteral("AZG-02"), QStringLiteral("Höchstarbeitszeit je Dienst"),
                               RuleCategory::Legal, RuleSeverity::Block, QStringLiteral("§ 4 KA-AZG"),
                               {param(QStringLiteral("maxShiftMinutes"), QStringLiteral("Dienstlänge"),
                                      ParamUnit::Minutes, 780, 780)});
    // Starts as the sample custom rule of the template InRow; its id is then replaced, so the row
    // for it is named after E-01.
    RuleConfigDto custom = customRule(CustomRuleTemplate::InRow);
    custom.ruleId = QStringLiteral("E-01");
    Json list = Json::array();
    // The order in these braces is the order in the reply. The step admin-rules-loaded waits for
    // the row of AZG-04, an id that none of the rules built above has, so taking out dailyRest()
    // or nightsInRow() may leave that step waiting until its limit.
    for (const RuleConfigDto &r : {hours, dailyRest(), nightsInRow(), weekly, weekends, handover, local, custom})
        list.push_back(r.toJson());
    app.server().on("GET", QStringLiteral("/api/organizations/3/rules"), HttpTestServer::Reply::json(list));
    app.server().on("GET", QStringLiteral("/api/stations/7/shift-types"),
                    HttpTestServer::Reply::json(testing_support::sampleShiftTypes()));
}

// Station 7's staffing: a day and a night minimum, a window, a dependency of
// the day duty on the night count (two lines) and a weekend rule; both settings on.
void serveStaffing(AppFixture &app)
{
    // Lays the given fields over a set of defaults: an active requirement with an empty label and
    // a minimum of 1.
    const auto requirement = [](qint64 id, Json fields) {
        Json j = {{"id", id}, {"label", ""}, {"active", true}, {"minCount", 1}};
        // A given key replaces its default and a new key is added. Requirement 1 thus ends with a
        // minCount of 2 and keeps active and the empty label.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            j[it.key()] = it.value();
        return j;
    };
    const Json workdays = Json::array({"MON", "TUE", "WED", "THU", "FRI"});
    // Requirement 3 has no shift type and counts people in a time window instead. Requirements 4
    // and 5 form the dependency: with one person on type 3 at most three may be on type 1, with
    // two at most two. Their minCount of 0 must be spelled out, since the default of 1 would add a
    // minimum as well.
    const Json list = Json::array({
        requirement(1, {{"shiftTypeId", 1}, {"minCount", 2}, {"weekdays", workdays}, {"holidays", "EXCLUDE"}}),
        requirement(2, {{"shiftTypeId", 3}, {"minCount", 1}, {"qualification", "DGKP"}, {"blocking", true}}),
        requirement(3, {{"shiftTypeId", nullptr}, {"windowStart", "07:00"}, {"windowEnd", "19:30"}, {"minCount", 3}}),
        requirement(4, {{"shiftTypeId", 1}, {"minCount", 0}, {"maxCount", 3}, {"whenShiftTypeId", 3}, {"whenCount", 1}}),
        requirement(5, {{"shiftTypeId", 1}, {"minCount", 0}, {"maxCount", 2}, {"whenShiftTypeId", 3}, {"whenCount", 2}}),
        requirement(6, {{"shiftTypeId", 2}, {"minCount", 1}, {"maxCount", 1}, {"weekdays", Json::array({"SAT", "SUN"})}}),
    });
    // The rows on the page are numbered by this order, so staffing-row-0, for which
    // admin-staffing-loaded waits, stands for requirement 1.
    app.server().on("GET", QStringLiteral("/api/stations/7/staffing"), HttpTestServer::Reply::json(list));
    app.server().on("GET", QStringLiteral("/api/stations/7/staffing/settings"),
                    HttpTestServer::Reply::json({{"minDutyMinutes", 300}, {"minDutyActive", true}, {"maxWishFreePerMonth", 4}}));
    app.server().on("GET", QStringLiteral("/api/stations/7/shift-types"),
                    HttpTestServer::Reply::json(testing_support::sampleShiftTypes()));
}

} // namespace

// Steps check the state, and mostly the location, for themselves and return true where they don't
// apply, so that a run of another page carries on. A name ending in a colon takes an argument: the
// text after the first colon of run.open. Steps that serve a path again must stay behind the step
// whose reply they replace.
void registerAdminScreenshots(FeatureRegistry &registry)
{
    // The administration's sections: shift types of station 7, the
    // organisation's stations, the highlight rules.
    registry.add(QStringLiteral("admin-sections"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     // Applies to every page of the admin state, whatever the location. The steps
                     // for single pages add to these samples or serve some paths anew.
                     if (run.state == QStringLiteral("admin")) {
                         testing_support::serveAdminSamples(run.app.server());
                         serveHighlights(run.app);
                     }
                     return true;
                 }});
    // The overview with a to-do of each kind (and their badges beside a section).
    registry.add(QStringLiteral("admin-overview"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     // The prefix also matches the pages below /admin, such as /admin/team. These
                     // runs therefore get the overview's replies too, which is why the steps for
                     // team, rotation and join requests come later.
                     if (run.state != QStringLiteral("admin") || !run.location.startsWith(QStringLiteral("/admin")))
                         return true;
                     serveAdminOverviewReplies(run.app);
                     // The greeting names the user by first name.
                     MeDto me = run.user.me();
                     // Changes only this local copy and the reply made from it; run.user keeps its
                     // own names.
                     me.user.firstName = QStringLiteral("Sophie");
                     me.user.lastName = QStringLiteral("Bauer");
                     run.app.server().on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
                     return true;
                 }});
    // The join requests of organisation 3; --open join-station-sheet opens Lena Wagner's station choice.
    // After the members' replies, which serve the organisation's members without a request.
    registry.add(QStringLiteral("join-requests"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     // Other pages keep the replies of the members step, in which the organisation
                     // has no request waiting.
                     if (run.state == QStringLiteral("admin") && run.location.startsWith(QStringLiteral("/admin/requests")))
                         testing_support::serveJoinRequestSamples(run.app.server());
                     return true;
                 }});
    registry.add(QStringLiteral("join-station-sheet"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // The name is built from the constant of the samples, so
                                       // the opening follows if the id of that request changes
                                       // there.
                                       const QString name = QStringLiteral("join-request-station-")
                                           + QString::number(testing_support::kJoinNearby);
                                       QWidget *field = testing_support::waitForWidget(run.app.window(), name, 15000);
                                       if (!field || !testing_support::click(field))
                                           return false;
                                       screenshotSettle(400);
                                       return true;
                                   },
                                   .failure = QStringLiteral("Keine Stationswahl einer Beitrittsanfrage gefunden.")});
    // --open admin-menu scrolls the narrow menu to its search field; admin-search:TEXT also searches.
    const ScreenshotOpening menu{.open = [](ScreenshotRun &run) {
                                     // Takes everything after the first colon: "admin-search:Team"
                                     // searches for "Team". Plain "admin-menu" has no colon, which
                                     // gives an empty text, and then the menu is only scrolled.
                                     return openAdminMenu(run.app.window(), run.open.section(QLatin1Char(':'), 1));
                                 },
                                 .failure = QStringLiteral("Kein Verwaltungsmenü gefunden.")};
    registry.add(QStringLiteral("admin-menu"), menu);
    registry.add(QStringLiteral("admin-search:"), menu);

    // The members section: its lists and record; --open members-tab:invitations
    // or members-tab:organization switches the tab, member:ID opens a member,
    // delete-organization the deletion sheet of the organisation tab.
    registry.add(QStringLiteral("admin-members"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     // Has no check of the location, so the members, invitations and organisation
                     // record are there on every admin page.
                     if (run.state == QStringLiteral("admin"))
                         serveMembers(run.app);
                     return true;
                 }});
    registry.add(QStringLiteral("members-tab:"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // The argument becomes part of the object name:
                                       // members-tab:invitations clicks "tab-invitations".
                                       return clickShown(run.app.window(), QStringLiteral("tab-") + run.open.section(QLatin1Char(':'), 1));
                                   },
                                   .failure = QStringLiteral("Kein Reiter %1 gefunden.")});
    registry.add(QStringLiteral("member:"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // The list is looked up at once and not waited for, so it
                                       // has to be on the page by now.
                                       auto *list = testing_support::findWidget<MemberListView>(run.app.window(),
                                                                                               QStringLiteral("member-list"));
                                       // An argument that is not a number becomes 0. A missing
                                       // list gives an empty rectangle, so the check below covers
                                       // both cases and the list is not touched when it is null.
                                       const QRect row = list ? list->rectForUser(run.open.section(QLatin1Char(':'), 1).toLongLong())
                                                              : QRect();
                                       if (row.isEmpty())
                                           return false;
                                       // The rows are areas within the list and not widgets of
                                       // their own, so the click is sent to the viewport at the
                                       // centre of the member's rectangle.
                                       QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                                       screenshotSettle(600);
                                       return true;
                                   },
                                   .failure = QStringLiteral("Kein Mitglied %1 in der Liste.")});
    registry.add(QStringLiteral("delete-organization"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       return clickShown(run.app.window(), QStringLiteral("organization-delete"), 800);
                                   },
                                   .failure = QStringLiteral("Kein Löschen der Organisation gefunden.")});

    // The check rules of organisation 3: --open rule:ID opens a rule (its page
    // when narrow), rule-edit:ID switches it and opens it, custom-rule the
    // builder of a new custom rule, rule-filters the narrow filter sheet.
    registry.add(QStringLiteral("admin-rules"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     if (run.state == QStringLiteral("admin") && run.location.startsWith(QStringLiteral("/admin/rules")))
                         serveRules(run.app);
                     return true;
                 }});
    registry.add(QStringLiteral("admin-rules-loaded"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
                     // Returns early on other pages, where the row never appears and the wait
                     // would run to its full limit. On the rules page the result of the wait is
                     // dropped on purpose: a missing row costs time but does not fail the run.
                     if (run.state != QStringLiteral("admin") || !run.location.startsWith(QStringLiteral("/admin/rules")))
                         return true;
                     (void)testing_support::waitForWidget(run.app.window(), QStringLiteral("rule-row-AZG-04"), 8000);
                     screenshotSettle(400);
                     return true;
                 }});
    registry.add(QStringLiteral("rule:"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // rule:DG-01 clicks the control "rule-row-DG-01".
                                       return clickShown(run.app.window(),
                                                         QStringLiteral("rule-row-") + run.open.section(QLatin1Char(':'), 1), 700);
                                   },
                                   .failure = QStringLiteral("Keine Regel %1 in der Liste.")});
    registry.add(QStringLiteral("rule-edit:"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       const QString id = run.open.section(QLatin1Char(':'), 1);
                                       // The switch comes first because a narrow window opens the
                                       // rule as a page of its own, away from the list with the
                                       // switch. If the switch can't be clicked, the row is not
                                       // tried and the opening fails.
                                       return clickShown(run.app.window(), QStringLiteral("rule-row-enabled-") + id, 300)
                                           && clickShown(run.app.window(), QStringLiteral("rule-row-") + id, 700);
                                   },
                                   .failure = QStringLiteral("Keine Regel %1 mit Schalter in der Liste.")});
    registry.add(QStringLiteral("custom-rule"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       return clickShown(run.app.window(), QStringLiteral("rules-new-custom"), 900);
                                   },
                                   .failure = QStringLiteral("Kein Knopf „Eigene Regel“ gefunden.")});
    registry.add(QStringLiteral("rule-filters"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       return clickShown(run.app.window(), QStringLiteral("rules-filter-button"), 700);
                                   },
                                   .failure = QStringLiteral("Kein Filter-Knopf der Prüfregeln gefunden.")});
    // The station team: --open team-focus:ID highlights a member as a
    // notification does, team-batch starts batch mode, team-codes opens the
    // overview of every login code.
    // After the overview's replies, which serve a smaller team of station 7.
    registry.add(QStringLiteral("admin-team"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     // Only the team page gets the larger team; the other admin pages keep the one
                     // from the overview's replies.
                     if (run.state == QStringLiteral("admin") && run.location.startsWith(QStringLiteral("/admin/team")))
                         serveTeam(run.app);
                     return true;
                 }});
    registry.add(QStringLiteral("team-focus:"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // Sets the focus in the app's state directly instead of
                                       // clicking, the way a notification would lead to the
                                       // member. The argument is the user id, for example
                                       // team-focus:204.
                                       run.app.scope().controller(teamMemberFocusProvider)
                                           .set(TeamMemberFocus{run.open.section(QLatin1Char(':'), 1).toLongLong()});
                                       screenshotSettle(900);
                                       return true;
                                   },
                                   .failure = QStringLiteral("Kein Mitglied %1 im Team.")});
    // The team's actions are there, and enabled, once its list has loaded.
    const auto triggerAction = [](ScreenshotRun &run, const QString &name) {
        // Filled by the condition below and used after the wait. Each round looks the action up
        // again, so one that was replaced while the page loaded is not kept.
        QAction *action = nullptr;
        // The null check stands before isEnabled, as the action may not exist yet. On a timeout
        // the function returns before the pointer is used.
        if (!testing_support::waitUntil([&] {
                action = run.app.window()->findChild<QAction *>(name);
                return action && action->isEnabled();
            }, 15000))
            return false;
        // Triggers the action itself, so no menu has to be opened to reach it. A disabled action
        // would ignore this, hence the wait for isEnabled above.
        action->trigger();
        screenshotSettle(800);
        return true;
    };
    registry.add(QStringLiteral("team-batch"),
                 ScreenshotOpening{.open = [triggerAction](ScreenshotRun &run) {
                                       return triggerAction(run, QStringLiteral("team-login-codes-batch"));
                                   },
                                   .failure = QStringLiteral("Kein Eintrag für Codes mehrerer Personen.")});
    registry.add(QStringLiteral("team-codes"),
                 ScreenshotOpening{.open = [triggerAction](ScreenshotRun &run) {
                                       return triggerAction(run, QStringLiteral("team-login-codes-overview"));
                                   },
                                   .failure = QStringLiteral("Kein Eintrag für alle Login-Codes.")});

    // The writing-order wheel of station 7, whose writing phases of March and
    // April 2026 have begun: --open rotation-groups opens the group editor,
    // rotation-preview-tab the narrow tab "Vorschau", rotation-order the
    // preview scrolled to the selected month's order, rotation-apply-from
    // moves Eva Berger to the end and saves, which asks from when the new
    // order applies.
    // After the overview's replies, which serve another preview and team.
    registry.add(QStringLiteral("admin-rotation"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     // The list of fixed months is what marks March and April 2026 as begun.
                     if (run.state == QStringLiteral("admin") && run.location.startsWith(QStringLiteral("/admin/rotation")))
                         testing_support::serveRotationSamples(run.app.server(), {.fixed = {{2026, 3}, {2026, 4}}});
                     return true;
                 }});
    registry.add(QStringLiteral("admin-rotation-loaded"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
                     // Below, the wheel and the preview are waited for one after the other,
                     // because a row in one says nothing about the other. If neither shows up, the
                     // step spends both limits and still returns true.
                     if (run.state != QStringLiteral("admin") || !run.location.startsWith(QStringLiteral("/admin/rotation")))
                         return true;
                     (void)testing_support::waitForWidget(run.app.window(), QStringLiteral("rotation-row-201"), 8000);
                     (void)testing_support::waitForWidget(run.app.window(), QStringLiteral("rotation-preview-row-11"), 8000);
                     screenshotSettle(400);
                     return true;
                 }});
    registry.add(QStringLiteral("rotation-groups"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       return clickShown(run.app.window(), QStringLiteral("rotation-edit-groups"), 700);
                                   },
                                   .failure = QStringLiteral("Kein „Gruppen bearbeiten“ gefunden.")});
    registry.add(QStringLiteral("rotation-preview-tab"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       return clickShown(run.app.window(), QStringLiteral("rotation-tab-preview"), 700);
                                   },
                                   .failure = QStringLiteral("Kein Reiter „Vorschau“ gefunden (nur schmal).")});
    registry.add(QStringLiteral("rotation-order"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // Narrow, the preview is a tab of its own.
                                       if (QWidget *tab = testing_support::findWidget(run.app.window(),
                                                                                      QStringLiteral("rotation-tab-preview"));
                                           tab && tab->isVisible())
                                           (void)clickShown(run.app.window(), QStringLiteral("rotation-tab-preview"), 500);
                                       // Looked up only after the tab has been clicked. The
                                       // click's own result is not checked, since a missing scroll
                                       // area decides whether the opening fails.
                                       auto *scroll = run.app.window()->findChild<QScrollArea *>(
                                           QStringLiteral("rotation-preview-scroll"));
                                       if (!scroll)
                                           return false;
                                       // The order stands at the lower end of the preview. The
                                       // maximum is read now, after the tab was shown and laid
                                       // out, because the range depends on the content's height.
                                       scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                                       screenshotSettle(300);
                                       return true;
                                   },
                                   .failure = QStringLiteral("Keine Vorschau der Schreibreihenfolge gefunden.")});
    registry.add(QStringLiteral("rotation-apply-from"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // The number in the name is the user id of the row to move.
                                       // The action is not waited for: if it is missing or
                                       // disabled at this point, nothing is changed and the
                                       // opening fails.
                                       auto *action = run.app.window()->findChild<QAction *>(QStringLiteral("rotation-move-bottom-201"));
                                       if (!action || !action->isEnabled())
                                           return false;
                                       action->trigger();
                                       // The move has to reach the page before saving, since it is
                                       // the changed order that makes saving ask for a start
                                       // month.
                                       screenshotSettle(300);
                                       return clickShown(run.app.window(), QStringLiteral("rotation-save"), 700);
                                   },
                                   .failure = QStringLiteral("Keine Zeile von Eva Berger zum Verschieben gefunden.")});

    // The staffing requirements of station 7: --open staffing-row:KEY selects
    // the row of that local key (its page when narrow; the list is numbered
    // from 0 in the server's order).
    registry.add(QStringLiteral("admin-staffing"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     // The prefix also matches /admin/staffing/calculator, so a run of the
                     // calculator gets these replies as well as its own.
                     if (run.state == QStringLiteral("admin") && run.location.startsWith(QStringLiteral("/admin/staffing")))
                         serveStaffing(run.app);
                     return true;
                 }});
    registry.add(QStringLiteral("admin-staffing-loaded"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
                     // The calculator lies under the same prefix but has no staffing list; without
                     // the third condition its runs would wait for a row that does not come.
                     if (run.state != QStringLiteral("admin") || !run.location.startsWith(QStringLiteral("/admin/staffing"))
                         || run.location.startsWith(QStringLiteral("/admin/staffing/calculator")))
                         return true;
                     (void)testing_support::waitForWidget(run.app.window(), QStringLiteral("staffing-row-0"), 8000);
                     screenshotSettle(600);
                     return true;
                 }});
    registry.add(QStringLiteral("staffing-row:"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // staffing-row:2 clicks "staffing-row-2", the third row,
                                       // because the keys count from 0.
                                       return clickShown(run.app.window(),
                                                         QStringLiteral("staffing-row-") + run.open.section(QLatin1Char(':'), 1), 900);
                                   },
                                   .failure = QStringLiteral("Keine Besetzungsregel %1 in der Liste.")});
    // The staffing calculator of station 7; --open calc-legal unfolds the legal basis and scrolls to it,
    // calc-results scrolls the one-column form to the results.
    registry.add(QStringLiteral("calculator"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     if (run.state == QStringLiteral("admin")
                         && run.location.startsWith(QStringLiteral("/admin/staffing/calculator"))) {
                         // Loading and previewing get the same state, so a preview requested by
                         // the page brings back the numbers it already shows, whatever was
                         // entered.
                         const Json state = testing_support::sampleCalculatorState().toJson();
                         run.app.server().on("GET", QStringLiteral("/api/stations/7/staffing-calculator"),
                                             HttpTestServer::Reply::json(state));
                         run.app.server().on("POST", QStringLiteral("/api/stations/7/staffing-calculator/preview"),
                                             HttpTestServer::Reply::json(state));
                     }
                     return true;
                 }});
    registry.add(QStringLiteral("calc-legal"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // The link does both jobs, unfolding and scrolling, so one
                                       // click is enough; the longer pause leaves time for the
                                       // movement.
                                       return clickShown(run.app.window(), QStringLiteral("calc-legal-link"), 900);
                                   },
                                   .failure = QStringLiteral("Kein Rechner mit Rechtsgrundlage gefunden.")});
    registry.add(QStringLiteral("calc-results"),
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       // The bar belongs to the one-column form. In a wide window
                                       // the wait runs out and the opening fails with the text
                                       // below.
                                       return clickShown(run.app.window(), QStringLiteral("calc-bar-result"), 900);
                                   },
                                   .failure = QStringLiteral("Kein einspaltiger Rechner gefunden.")});
}
