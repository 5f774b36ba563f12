// Starts the program's root against a loopback server in a chosen state and
// window size and writes what the window shows as PNG:
//
//   screenshot --state admin --size 1280x820 --location /plan --out docs/images/shell-wide.png
//
// States: admin, member (signed in, with an organisation; the plan shows the
// roster fixture of March 2025, the member writing its first row), pending (a join
// request waits), login (no stored account), offline (the server does not answer),
// slow (the server never answers the restore: the start page with its hint),
// accounts (two stored accounts, the active one signed out: the account chooser),
// servers (the sign-in page with the server switcher open on two servers; with
// --location that page instead, e.g. /server) and servers-add (the same with
// the form for another address filled in).
// --push puts a page above the one shown; --open station-menu or account-panel opens the header's station menu or the
// panel of the user badge before the picture is taken; on /plan --open findings, print-dialog, staffing-card,
// writing-order or plain-order open parts of the plan review (plan_review_open.h), and
// --open gap-menu:DAY the staffing gap menu of that day of the
// roster. --select cell:USER:YYYY-MM-DD, day:YYYY-MM-DD or row:USER selects in the roster as a tap does (the detail
// panel when wide, a sheet when narrow); --today YYYY-MM-DD sets the program clock.
// The plan's history (--location /plan/7/2025/3/history) shows a generated history of the released fixture plan;
// --open cell-history opens the history of a cell changed before and after the release.
// --open swap-wizard, swap-wizard-option or swap-wizard-ready opens the swap wizard for the
// member's 12 March at its colleague, option or ready step (swap_wizard_open.h).
// On /plan --open time-off-early, -full, -free, -vacation, -result, -range or -range-picker opens the
// time-off sheets (time_off_open.h).
// On /plan (admin) --open time-off-editor-requested, time-off-editor-approved or time-off-revoke-dialog opens the
// cell editor on a colleague's time off, or the revocation dialog over it (time_off_cell_open.h).
// On /market --open forum-market shows the market, market-form also the offer form (market_replies.h).
// The admin state also serves highlight rules and shift types of station 7 (--location /admin/highlights),
// and on --location /admin the overview of 10 March 2026 with a to-do of each kind. --open admin-menu
// scrolls the narrow menu to its search field; --open admin-search:TEXT also searches for TEXT.
// --no-email serves notification settings of an account without an e-mail address.
// "/notifications" lists notifications of today, yesterday and earlier; --no-news leaves it empty.
// Onboarding: newcomer (signed in, no organisation: "/onboarding"), join-request (a
// pending request with its station, way and time: "/pending"), no-email (a member
// without e-mail address: the prompt above the plan) and verify (signed out,
// just registered with a development code: "/verify"); --open found-org opens
// the founding form on "/onboarding" (the sheet on narrow windows).
// Settings: --open multi-server, edit-profile, password, phone, delete-account, about or server-test
// (settings_open.h) on "/settings" or "/settings/app".
// The log ("/log") shows March 2025 of its replies; --open log-change opens the
// detail of its first change.
// The self-update: --update available, mandatory, downloading, failed, ready or not-packaged brings the
// update into that phase (the banner below the page); --open update-dialog opens its dialog, --open
// update-tiles lays the settings tiles over the page (screenshot/update_states.h).
// On "/my-shifts" --open sick-cards shows the member's active report and two cover requests (sick3_open.h).

#include "core/auth/server_profiles.h"
#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/highlight_models.h"
#include "core/models/me_models.h"
#include "core/models/plan_models.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"
#include "features/auth/server_switcher.h"
#include "screenshot/notification_centre_replies.h"
#include "screenshot/activity_log_replies.h"
#include "screenshot/admin_overview_replies.h"
#include "screenshot/swap_replies.h"
#include "screenshot/notification_replies.h"
#include "screenshot/plan_review_open.h"
#include "screenshot/settings_open.h"
#include "screenshot/swap_wizard_open.h"
#include "screenshot/time_off_open.h"
#include "screenshot/time_off_cell_open.h"
#include "screenshot/market_replies.h"
#include "screenshot/my_time_off_replies.h"
#include "screenshot/update_states.h"
#include "screenshot/sick3_open.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "support/grid_helpers.h"
#include "features/plan/widgets/plan_sheets.h"
#include "support/admin_samples.h"
#include "support/app_fixture.h"
#include "support/history_fixture.h"
#include "support/roster_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>

using testing_support::AppFixture;
using testing_support::FixtureUser;

namespace {

const QStringList kScreenshotStates{QStringLiteral("admin"),   QStringLiteral("member"), QStringLiteral("pending"),
                                    QStringLiteral("login"),   QStringLiteral("offline"), QStringLiteral("slow"),
                                    QStringLiteral("accounts"), QStringLiteral("servers"), QStringLiteral("servers-add"),
                                    // Onboarding
                                    QStringLiteral("newcomer"), QStringLiteral("join-request"), QStringLiteral("no-email"),
                                    QStringLiteral("verify")};

FixtureUser screenshotUser(const QString &state)
{
    FixtureUser user;
    user.role = state == QStringLiteral("admin") ? OrgRole::OrgAdmin : OrgRole::Member;
    user.status = state == QStringLiteral("pending") ? MembershipStatus::Pending : MembershipStatus::Active;
    user.stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee},
                     {9, QStringLiteral("Chirurgie 1"), StationRole::StationAdmin}};
    // A person of the roster fixture: the member writes the first row.
    user.id = kRosterFixtureFirstUser + (state == QStringLiteral("admin") ? 2 : 0);
    user.displayName = state == QStringLiteral("admin") ? QStringLiteral("Sophie Bauer") : QStringLiteral("Anna Gruber");
    // Onboarding
    if (state == QStringLiteral("newcomer"))
        user.withOrganization = false;
    if (state == QStringLiteral("join-request")) {
        user.status = MembershipStatus::Pending;
        user.stations = {};
    }
    if (state == QStringLiteral("no-email"))
        user.email.reset();
    return user;
}

// Where the pictures of the history look: the released fixture plan's history, newest first.
// One cell of it changed before and after the release: the first person on 10 March.
QList<PlanHistoryEntryDto> screenshotHistory(const MonthPlanDto &plan)
{
    QList<PlanHistoryEntryDto> entries = historyFixtureEntries(plan, {.count = 90, .seed = 3});
    const PlanEmployeeDto &person = plan.employees().constFirst();
    const UserRef who{person.userId, person.displayName, person.gender};
    PlanHistoryEntryDto own;
    own.id = 9001;
    own.timestamp = QDateTime(QDate(2025, 2, 10), QTime(19, 42));
    own.user = who;
    own.userRole = HistoryUserRole::Employee;
    own.action = PlanHistoryAction::AssignmentSet;
    own.targetUser = who;
    own.date = QDate(2025, 3, 10);
    own.newValue = QStringLiteral("T");
    PlanHistoryEntryDto late = own;
    late.id = 9002;
    late.timestamp = QDateTime(QDate(2025, 3, 2), QTime(7, 15));
    late.user = kHistoryFixtureLead;
    late.userRole = HistoryUserRole::StationAdmin;
    late.oldValue = QStringLiteral("T");
    late.newValue = QStringLiteral("F 07:00–13:00 (Zusatzdienst)");
    late.comment = QStringLiteral("Mit ihr telefonisch abgesprochen");
    late.afterRelease = true;
    entries << own << late;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PlanHistoryEntryDto &a, const PlanHistoryEntryDto &b) { return a.timestamp > b.timestamp; });
    return entries;
}

// The history of the plan, or of one cell when the request names it.
void serveHistory(AppFixture &app, const MonthPlanDto &plan)
{
    const QList<PlanHistoryEntryDto> entries = screenshotHistory(plan);
    app.server().on("GET", QStringLiteral("/api/plans/:id/history"), [entries](const HttpTestServer::Request &request) {
        const QString user = request.queryValue(QStringLiteral("userId"));
        const QString date = request.queryValue(QStringLiteral("date"));
        Json list = Json::array();
        for (const PlanHistoryEntryDto &entry : entries) {
            if (!user.isEmpty() && (!entry.targetUser || QString::number(entry.targetUser->id) != user))
                continue;
            if (!date.isEmpty() && (!entry.date || entry.date->toString(Qt::ISODate) != date))
                continue;
            list.push_back(entry.toJson());
        }
        return HttpTestServer::Reply::json(list);
    });
}

// The roster fixture (March 2025, station 7) and the station's plan list;
// released for the pictures of its history.
void servePlan(AppFixture &app, bool history)
{
    const MonthPlanPtr plan = history ? historyFixturePlan(rosterFixturePlan()) : rosterFixturePlan();
    if (history)
        serveHistory(app, *plan);
    app.server().on("GET", QStringLiteral("/api/stations/7/plans/2025/3"), HttpTestServer::Reply::json(plan->toJson()));
    PlanSummaryDto summary;
    summary.id = plan->id();
    summary.year = plan->year();
    summary.month = plan->month();
    summary.status = plan->status();
    app.server().on("GET", QStringLiteral("/api/stations/7/plans"), HttpTestServer::Reply::json(Json::array({summary.toJson()})));
}

// The highlight rules of station 7: the standards and one exception for
// the night type of the administration's sample shift types.
void serveHighlights(AppFixture &app)
{
    std::optional<ShiftTypeDto> night;
    for (const Json &json : testing_support::sampleShiftTypes()) {
        const ShiftTypeDto type = ShiftTypeDto::fromJson(json);
        if (type.category == ShiftCategory::Night && type.active) {
            night = type;
            break;
        }
    }
    Json rules = Json::array();
    if (night) {
        HighlightRuleDto exception = builtInHighlightRules().standardOf(HighlightKind::TimeOffRequested);
        exception.shiftTypeId = night->id;
        exception.ringStyle = LineStyle::Solid;
        exception.ringColor = QStringLiteral("#7B4FC9");
        exception.hatchStyle = LineStyle::Dashed;
        exception.hatchColor = QStringLiteral("#7B4FC9");
        Json json = exception.toJson();
        json["shiftTypeCode"] = night->code.toStdString();
        rules.push_back(json);
    }
    app.server().on("GET", QStringLiteral("/api/stations/7/highlights"), HttpTestServer::Reply::json({{"rules", rules}}));
}

// My shifts: the member's own entries of March 2025 at station 7, as
// GET /me/shifts answers them for the asked month.
void serveMyShifts(AppFixture &app)
{
    const auto shift = [](int day, const char *code, ShiftCategory category, std::optional<LocalTime> start,
                          std::optional<LocalTime> end, const char *color) {
        MyShiftDto s;
        s.planId = kRosterFixturePlanId;
        s.stationId = kRosterFixtureStation;
        s.stationName = QStringLiteral("Interne 3 – Kardiologie");
        s.date = QDate(2025, 3, day);
        s.custom = false;
        s.code = QString::fromLatin1(code);
        s.name = category == ShiftCategory::Night ? QStringLiteral("Nachtdienst")
                 : category == ShiftCategory::Free ? QStringLiteral("Frei")
                                                    : QStringLiteral("Tagdienst");
        s.category = category;
        s.color = QString::fromLatin1(color);
        s.start = start;
        s.end = end;
        s.workMinutes = start && end ? 660 : 0;
        s.planStatus = PlanStatus::Released;
        return s;
    };
    const auto colleague = [](qint64 id, const char *name, ColleagueRelation relation, int from, int until) {
        ColleagueDto c;
        c.userId = id;
        c.displayName = QString::fromUtf8(name);
        c.date = QDate(2025, 3, 10);
        c.start = LocalTime(from, 0);
        c.end = LocalTime(until, 0);
        c.overlapFrom = LocalTime(std::max(from, 7), 0);
        c.overlapUntil = LocalTime(std::min(until, 19), 0);
        c.relation = relation;
        return c;
    };
    QList<MyShiftDto> shifts;
    for (int day : {3, 4, 6})
        shifts << shift(day, "T", ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), "#1E7FE6");
    MyShiftDto sick = shift(5, "T", ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), "#1E7FE6");
    sick.sick = SickMarkDto{31};
    shifts << sick;
    shifts << shift(8, "X", ShiftCategory::Free, std::nullopt, std::nullopt, "#7C8FA3");
    MyShiftDto next = shift(10, "T", ShiftCategory::Day, LocalTime(7, 0), LocalTime(19, 0), "#1E7FE6");
    next.colleagues = {colleague(kRosterFixtureFirstUser + 1, "Lukas Berger", ColleagueRelation::SameShift, 7, 19),
                       colleague(kRosterFixtureFirstUser + 2, "Sophie Bauer", ColleagueRelation::Overlap, 10, 22),
                       colleague(kRosterFixtureFirstUser + 3, "Maria Steiner", ColleagueRelation::Overlap, 7, 13)};
    shifts << next;
    MyShiftDto night = shift(12, "ND", ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), "#2F4253");
    Finding rest;
    rest.ruleId = QStringLiteral("R03");
    rest.severity = Severity::Warning;
    rest.title = QStringLiteral("Ruhezeit unter 11 Stunden");
    night.findings = {rest};
    shifts << night;
    shifts << shift(13, "ND", ShiftCategory::Night, LocalTime(19, 0), LocalTime(7, 0), "#2F4253");
    for (int day : {17, 18, 24, 25, 27})
        shifts << shift(day, "F", ShiftCategory::Day, LocalTime(7, 0), LocalTime(13, 0), "#5AA9F0");
    MyShiftDto own = shift(20, "", ShiftCategory::Day, LocalTime(9, 0), LocalTime(15, 30), "");
    own.custom = true;
    own.code.reset();
    own.name = QStringLiteral("09:00–15:30");
    shifts << own;
    Json all = Json::array();
    for (const MyShiftDto &s : shifts)
        all.push_back(s.toJson());
    app.server().on("GET", QStringLiteral("/api/me/shifts"), [all](const HttpTestServer::Request &request) {
        const QDate from = QDate::fromString(request.queryValue(QStringLiteral("from")), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(QStringLiteral("to")), Qt::ISODate);
        Json list = Json::array();
        for (const Json &entry : all) {
            const QDate date = QDate::fromString(QString::fromStdString(entry["date"].get<std::string>()), Qt::ISODate);
            if (date >= from && date <= to)
                list.push_back(entry);
        }
        return HttpTestServer::Reply::json(list);
    });
}

// The state's server routes and stored accounts.
void prepare(AppFixture &app, const QString &state, bool history, bool hasEmail)
{
    if (state.startsWith(QStringLiteral("servers")))
        app.server().on("GET", QStringLiteral("/api/health"), HttpTestServer::Reply::json({{"status", "UP"}}));
    if (state == QStringLiteral("login") || state.startsWith(QStringLiteral("servers")))
        return;
    // Onboarding
    if (state == QStringLiteral("verify")) {
        app.server().on("POST", QStringLiteral("/api/auth/register"),
                        HttpTestServer::Reply::json(201, Json{{"userId", 12},
                                                              {"email", "nora.neu@klinikum-nord.at"},
                                                              {"verificationRequired", true},
                                                              {"devVerificationCode", "482913"}}));
        return;
    }
    app.signIn(screenshotUser(state));
    if (state == QStringLiteral("join-request")) {
        MeDto me = screenshotUser(state).me();
        JoinRequestDto request;
        request.stationId = 7;
        request.stationName = QStringLiteral("Interne 3 – Kardiologie");
        request.via = JoinVia::Qr;
        request.requestedAt = QDateTime(QDate(2025, 3, 3), QTime(9, 41));
        me.organizations.first().joinRequest = request;
        app.server().on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
    }
    servePlan(app, history);
    // The administration's sections: shift types of station 7, the
    // organisation's stations, the highlight rules.
    if (state == QStringLiteral("admin")) {
        testing_support::serveAdminSamples(app.server());
        serveHighlights(app);
    }
    serveMyShifts(app);
    // No swap requests: the Forum and administration badges stay empty.
    app.server().on("GET", QStringLiteral("/api/me/swaps"), HttpTestServer::Reply::json(Json::array()));
    serveNotificationReplies(app, hasEmail);
    serveActivityLogReplies(app);
    if (state == QStringLiteral("offline")) {
        HttpTestServer::Reply drop;
        drop.dropConnection = true;
        app.server().on("*", QStringLiteral("/api/*"), drop);
    } else if (state == QStringLiteral("slow")) {
        HttpTestServer::Reply stall;
        stall.stall = true;
        app.server().on("*", QStringLiteral("/api/*"), stall);
    } else if (state == QStringLiteral("accounts")) {
        StoredAccount first = app.signedInAccount();
        first.tokens.reset();
        first.sessionExpired = true;
        first.email = QStringLiteral("anna.huber@klinikum-nord.at");
        first.organisationName = QStringLiteral("Klinikum Nord");
        StoredAccount second = app.signedInAccount();
        second.id = QStringLiteral("8b2d4e61-3a7c-4f09-b1d2-6e5f7a8c9d10");
        second.userId = 5;
        second.displayName = QStringLiteral("Bernd Koller");
        second.email = QStringLiteral("bernd.koller@klinikum-nord.at");
        second.organisationName = QStringLiteral("Klinikum Nord");
        second.stationLead = true;
        StoredAccounts accounts;
        accounts.accounts = {first, second};
        accounts.activeId = first.id;
        app.storeAccounts(accounts);
    }
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

namespace {

// The narrow menu lies under the compact overview: scroll it up to its search field.
bool openAdminMenu(QWidget *window, const QString &query)
{
    QLineEdit *search = nullptr;
    for (QLineEdit *field : window->findChildren<QLineEdit *>(QStringLiteral("admin-menu-search"))) {
        if (field->isVisible())
            search = field;
    }
    if (!search)
        return false;
    if (!query.isEmpty())
        (void)testing_support::typeInto(search, query);
    (void)testing_support::waitUntil([] { return false; }, 300);
    for (QWidget *parent = search->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            scroll->verticalScrollBar()->setValue(search->mapTo(scroll->widget(), QPoint()).y() - 12);
            break;
        }
    }
    search->clearFocus();
    (void)testing_support::waitUntil([] { return false; }, 300);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoranthix"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("state"), kScreenshotStates.join(QStringLiteral(", ")), QStringLiteral("state"),
                      QStringLiteral("admin")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("width x height in logical pixels"), QStringLiteral("size"),
                      QStringLiteral("1280x820")});
    parser.addOption({QStringLiteral("location"), QStringLiteral("where to go once signed in"),
                      QStringLiteral("location")});
    parser.addOption({QStringLiteral("push"), QStringLiteral("a page to open above the one shown"),
                      QStringLiteral("location")});
    parser.addOption({QStringLiteral("open"),
                      QStringLiteral("station-menu, account-panel, gap-menu:DAY, ") + planReviewOpenings().join(QStringLiteral(", "))
                          + QStringLiteral(", ") + settingsOpenings().join(QStringLiteral(", ")),
                      QStringLiteral("what")});
    parser.addOption({QStringLiteral("select"), QStringLiteral("cell:USER:DATE, day:DATE or row:USER"),
                      QStringLiteral("what")});
    parser.addOption({QStringLiteral("today"), QStringLiteral("the program clock's day"), QStringLiteral("date")});
    parser.addOption({QStringLiteral("update"), updatePhases().join(QStringLiteral(", ")), QStringLiteral("phase")});
    parser.addOption({QStringLiteral("no-email"), QStringLiteral("the account has no e-mail address (notification settings)")});
    parser.addOption({QStringLiteral("no-news"), QStringLiteral("the notification centre's list is empty")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write"), QStringLiteral("file"),
                      QStringLiteral("screenshot.png")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("the data folder with the fonts and icons"), QStringLiteral("dir"),
                      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"))});
    parser.process(application);

    const QString state = parser.value(QStringLiteral("state"));
    if (!kScreenshotStates.contains(state)) {
        err() << "Unbekannter Zustand: " << state << " (" << kScreenshotStates.join(QStringLiteral(", ")) << ")\n";
        return 2;
    }
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0) {
        err() << "--size erwartet BREITExHÖHE, z. B. 1280x820\n";
        return 2;
    }

    initializeFormatting();
    (void)loadApplicationFonts(parser.value(QStringLiteral("data")));
    setIconDataDir(parser.value(QStringLiteral("data")));
    installAppTheme(buildAppTheme());

    AppFixture app;
    const bool history = parser.value(QStringLiteral("location")).endsWith(QStringLiteral("/history"));
    prepare(app, state, history, !parser.isSet(QStringLiteral("no-email")));
    if (settingsOpenings().contains(parser.value(QStringLiteral("open"))))
        prepareSettingsOpening(app, parser.value(QStringLiteral("open")));
    // Swaps III: the swap requests, only on the swap pages so the other pictures keep their badges.
    if (parser.value(QStringLiteral("location")).startsWith(QStringLiteral("/my-shifts")))
        serveSwapReplies(app, state);
    // Swaps II
    if (swapWizardOpenings().contains(parser.value(QStringLiteral("open"))))
        prepareSwapWizardOpening(app);
    // Time off II
    if (timeOffOpenings().contains(parser.value(QStringLiteral("open"))))
        prepareTimeOffOpening(app);
    // Time off III
    if (timeOffCellOpenings().contains(parser.value(QStringLiteral("open"))))
        prepareTimeOffCellOpening(app);
    // Swaps and market VI
    if (parser.value(QStringLiteral("location")).startsWith(QStringLiteral("/market")))
        serveMarketReplies(app, state);
    // Time off IV: the member's own requests.
    if (parser.value(QStringLiteral("location")).startsWith(QStringLiteral("/accounts/time-off")))
        serveMyTimeOffReplies(app);
    // Sick reports III
    if (sickOpenings().contains(parser.value(QStringLiteral("open"))))
        prepareSickOpening(app);
    // Admin console V: the overview with a to-do of each kind (and their badges beside a section).
    if (state == QStringLiteral("admin") && parser.value(QStringLiteral("location")).startsWith(QStringLiteral("/admin"))) {
        serveAdminOverviewReplies(app);
        // The greeting names the user by first name.
        MeDto me = screenshotUser(state).me();
        me.user.firstName = QStringLiteral("Sophie");
        me.user.lastName = QStringLiteral("Bauer");
        app.server().on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
    }
    // Settings and updates II
    const QString updatePhase = parser.value(QStringLiteral("update"));
    std::shared_ptr<void> updateRun;
    if (!updatePhase.isEmpty()) {
        if (!updatePhases().contains(updatePhase)) {
            err() << "Unbekannter Update-Stand: " << updatePhase << "\n";
            return 1;
        }
        updateRun = prepareUpdate(app, updatePhase);
    }
    if (parser.isSet(QStringLiteral("today")))
        app.setNow(QDateTime(QDate::fromString(parser.value(QStringLiteral("today")), Qt::ISODate), QTime(9, 0)));
    // Activity and notifications II: the centre's list.
    serveNotificationCentre(app,
                            parser.isSet(QStringLiteral("today"))
                                ? QDate::fromString(parser.value(QStringLiteral("today")), Qt::ISODate)
                                : QDate::currentDate(),
                            parser.isSet(QStringLiteral("no-news")));
    (void)app.start({}, QSize(size.at(0).toInt(), size.at(1).toInt()));
    // The slow start never settles: wait for its hint instead.
    const bool settled = state == QStringLiteral("slow") ? !testing_support::waitUntil([] { return false; }, 5600)
                                                         : app.waitUntilStarted();
    if (!settled)
        err() << "Der Start ist nicht fertig geworden.\n";
    if (parser.isSet(QStringLiteral("location")))
        app.router().go(parser.value(QStringLiteral("location")));
    // The plan shows the month of the roster fixture.
    if (settled && app.location() == QStringLiteral("/plan") && (state == QStringLiteral("admin") || state == QStringLiteral("member")
                                                                || state == QStringLiteral("no-email"))) {
        app.scope().controller(planMonthProvider).set(YearMonth(kRosterFixtureFirstDay.year(), kRosterFixtureFirstDay.month()));
        (void)testing_support::waitForWidget(app.window(), QStringLiteral("roster-grid"), 10000);
    }
    // The log shows the month of its replies.
    if (settled && app.location() == QStringLiteral("/log"))
        showActivityLogMonth(app);
    if (parser.isSet(QStringLiteral("push")))
        app.router().push(parser.value(QStringLiteral("push")));
    if (settled && !updatePhase.isEmpty() && !driveUpdate(app, updatePhase)) {
        err() << "Update-Stand nicht erreicht: " << updatePhase << "\n";
        return 1;
    }
    // Onboarding: registers through the form, which then shows "/verify".
    if (settled && state == QStringLiteral("verify")) {
        app.router().go(QStringLiteral("/register"));
        (void)testing_support::waitForWidget(app.window(), QStringLiteral("register-first-name"), 5000);
        (void)testing_support::typeIntoNamed(app.window(), QStringLiteral("register-first-name"), QStringLiteral("Nora"));
        (void)testing_support::typeIntoNamed(app.window(), QStringLiteral("register-last-name"), QStringLiteral("Neu"));
        (void)testing_support::typeIntoNamed(app.window(), QStringLiteral("register-email"),
                                             QStringLiteral("nora.neu@klinikum-nord.at"));
        (void)testing_support::typeIntoNamed(app.window(), QStringLiteral("register-password"), QStringLiteral("geheim123"));
        (void)testing_support::typeIntoNamed(app.window(), QStringLiteral("register-password-repeat"),
                                             QStringLiteral("geheim123"));
        (void)testing_support::clickNamed(app.window(), QStringLiteral("register-submit"));
        (void)testing_support::waitForWidget(app.window(), QStringLiteral("verify-code"), 5000);
    }
    if (state.startsWith(QStringLiteral("servers"))) {
        // A second server remembered by its own name; it does not answer from here.
        app.scope()
            .controller(serverProfilesProvider)
            .rename(QStringLiteral("https://dienstplan.klinikum-sued.example/api"), QStringLiteral("Klinikum Süd"));
        // Over the sign-in page, or on the page given (e.g. the server page "/server").
        if (!parser.isSet(QStringLiteral("location")))
            showServerSwitcher(app.window(), app.scope());
        if (state == QStringLiteral("servers-add")) {
            (void)testing_support::clickText(app.window(), QStringLiteral("Anderen Server hinzufügen"));
            (void)testing_support::typeIntoNamed(app.window(), QStringLiteral("serverAddressField"),
                                                 QStringLiteral("https://dienstplan.lkh-nord.example/api"));
        }
        (void)testing_support::waitUntil([] { return false; }, 1500);
    }
    // Lets the last layout and paint settle.
    (void)testing_support::waitUntil([] { return false; }, 300);
    auto *planScreen = testing_support::findWidget<PlanScreen>(app.window(), QStringLiteral("plan-screen"));
    PlanView *planView = planScreen ? planScreen->view() : nullptr;
    if (parser.isSet(QStringLiteral("select"))) {
        const QStringList parts = parser.value(QStringLiteral("select")).split(QLatin1Char(':'));
        if (!planView || parts.size() < 2) {
            err() << "--select braucht den Dienstplan und cell:…, day:… oder row:…\n";
            return 1;
        }
        if (parts.at(0) == QStringLiteral("cell") && parts.size() == 3)
            planView->state().onCellTap(CellRef(parts.at(1).toLongLong(), QDate::fromString(parts.at(2), Qt::ISODate)));
        else if (parts.at(0) == QStringLiteral("day"))
            planView->state().showDay(QDate::fromString(parts.at(1), Qt::ISODate));
        else if (parts.at(0) == QStringLiteral("row"))
            planView->state().showRow(parts.at(1).toLongLong());
        (void)testing_support::waitUntil([] { return false; }, 600);
    }
    const QString open = parser.value(QStringLiteral("open"));
    QWidget *opener = nullptr;
    if (settingsOpenings().contains(open)) {
        if (!openSettingsPart(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (updateOpenings().contains(open)) {
        if (!openUpdateView(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (marketOpenings().contains(open)) {
        if (!openMarketView(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (swapWizardOpenings().contains(open)) {
        if (!openSwapWizardStep(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (sickOpenings().contains(open)) {
        // Sick reports III
        if (!openSick(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (timeOffOpenings().contains(open)) {
        // Time off II
        if (!openTimeOff(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (timeOffCellOpenings().contains(open)) {
        // Time off III
        if (!openTimeOffCell(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (planReviewOpenings().contains(open)) {
        if (!openPlanReview(app, open)) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
    } else if (open.startsWith(QStringLiteral("gap-menu:"))) {
        const QString day = open.section(QLatin1Char(':'), 1);
        RosterGridView *grid = planView ? planView->gridCard()->grid() : nullptr;
        const QString cell = QStringLiteral("staffing-") + day;
        if (!grid || (!testing_support::clickElement(grid, cell, QStringLiteral("staffing-gap-") + day)
                      && !testing_support::clickElement(grid, cell, QStringLiteral("staffing-market-") + day))) {
            err() << "Kein Lückenknopf am Tag " << day << "\n";
            return 1;
        }
        (void)testing_support::waitUntil([] { return false; }, 600);
    } else if (open == QStringLiteral("found-org")) {
        // Onboarding: the toggle on wide windows, the sheet on narrow ones.
        if (!testing_support::clickNamed(app.window(), QStringLiteral("onboarding-found-toggle"))
            && !testing_support::clickNamed(app.window(), QStringLiteral("onboarding-found-sheet"))) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
        (void)testing_support::waitUntil([] { return false; }, 600);
    } else if (open == QStringLiteral("admin-menu") || open.startsWith(QStringLiteral("admin-search:"))) {
        if (!openAdminMenu(app.window(), open.section(QLatin1Char(':'), 1))) {
            err() << "Kein Verwaltungsmenü gefunden.\n";
            return 1;
        }
    } else if (open == QStringLiteral("log-change")) {
        if (!openActivityLogChange(app)) {
            err() << "Keine Änderung zum Öffnen gefunden.\n";
            return 1;
        }
        (void)testing_support::waitUntil([] { return false; }, 600);
    } else if (open == QStringLiteral("cell-history")) {
        QWidget *page = testing_support::waitForWidget(app.window(), QStringLiteral("plan-history"), 10000);
        const MonthPlanPtr plan = historyFixturePlan(rosterFixturePlan());
        const std::optional<CellRef> cell = CellRef(plan->employees().constFirst().userId, QDate(2025, 3, 10));
        if (!page) {
            err() << "Kein Verlauf zum Öffnen gefunden.\n";
            return 1;
        }
        openCellHistory(page, app.scope(), PlanKey(7, YearMonth(2025, 3)), *cell);
        (void)testing_support::waitUntil([] { return false; }, 800);
    } else if (!open.isEmpty()) {
        const QString name = open == QStringLiteral("station-menu") ? QStringLiteral("station-switcher")
                                                                      : QStringLiteral("user-badge");
        QWidget *control = nullptr;
        for (QWidget *widget : app.window()->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                control = widget;
        }
        if (!control) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
        opener = control;
        QMetaObject::invokeMethod(control, "click");
        (void)testing_support::waitUntil([] { return false; }, 400);
    }
    QImage picture = app.window()->grab().toImage();
    // A popup menu is a window of its own: lay it over the picture under the
    // control that opened it (the headless screen is smaller than the window
    // and would have pushed the menu aside).
    if (QWidget *popup = QApplication::activePopupWidget()) {
        QPoint at = app.window()->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        if (opener)
            at = opener->mapTo(app.window(), QPoint(0, opener->height()));
        at.setX(std::clamp(at.x(), 0, std::max(0, app.window()->width() - popup->width())));
        QPainter painter(&picture);
        painter.drawPixmap(at, popup->grab());
    }
    // Time off II: a picker dialog is a window of its own too; lay it centred over the picture.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != app.window() && top->isVisible() && qobject_cast<QDialog *>(top)) {
            QPainter painter(&picture);
            painter.fillRect(picture.rect(), QColor(0, 0, 0, 80));
            const QPoint at((app.window()->width() - top->width()) / 2,
                            std::max(0, (app.window()->height() - top->height()) / 2));
            painter.drawPixmap(at, top->grab());
        }
    }
    const QString out = parser.value(QStringLiteral("out"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!picture.save(out)) {
        err() << "Das Bild konnte nicht geschrieben werden: " << out << "\n";
        return 1;
    }
    QTextStream(stdout) << out << " (" << app.location() << ")\n";
    return 0;
}
