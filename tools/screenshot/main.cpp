// Starts the program's root against a loopback server in a chosen state and
// window size and writes what the window shows as PNG:
//
//   screenshot --state admin --size 1280x820 --location /plan --out docs/images/shell-wide.png
//
// States: admin, member (signed in, with an organisation; the plan shows the
// roster fixture of March 2025, the member writing its first row), pending (a join
// request waits), login (no stored account), offline (the server does not answer),
// untrusted (the account's server shows a certificate nobody trusts),
// slow (the server never answers the restore: the start page with its hint), password (no stored account; the
// server signs in any e-mail address and password as the member, for walking the sign-in into the plan),
// accounts (two stored accounts, the active one signed out: the account chooser),
// servers (the sign-in page with the server switcher open on two servers; with
// --location that page instead, e.g. /server) and servers-add (the same with
// the form for another address filled in), servers-insecure (with a server
// remembered on plain http, shown with the reason).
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
// --fail PATH answers the GET requests of PATH (a pattern of the loopback server, e.g. /api/me/swaps*) with a
// server error: the page's failed load.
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
//
// The --open values and the steps of a run come from the features' files,
// one per feature, listed in screenshot_list.cpp (screenshot_registry.h).

#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"
#include "screenshot/update_states.h"

#include "core/format/formatters.h"
#include "core/format/qt_translations.h"
#include "core/models/organization_enums.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/tls_test_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>

using testing_support::AppFixture;
using testing_support::FixtureUser;

namespace {

const QStringList kScreenshotStates{QStringLiteral("admin"),   QStringLiteral("member"), QStringLiteral("pending"),
                                    QStringLiteral("login"),   QStringLiteral("offline"), QStringLiteral("untrusted"), QStringLiteral("slow"), QStringLiteral("password"),
                                    QStringLiteral("accounts"), QStringLiteral("servers"), QStringLiteral("servers-add"),
                                    QStringLiteral("servers-insecure"),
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

// The state's server routes and stored accounts; the features' answers of
// the signed-in states come from their Replies steps.
bool prepare(const FeatureRegistry &registry, ScreenshotRun &run)
{
    AppFixture &app = run.app;
    const QString &state = run.state;
    if (state.startsWith(QStringLiteral("servers")))
        app.server().on("GET", QStringLiteral("/api/health"), HttpTestServer::Reply::json({{"status", "UP"}}));
    if (state == QStringLiteral("login") || state.startsWith(QStringLiteral("servers")))
        return true;
    // Onboarding
    if (state == QStringLiteral("verify")) {
        app.server().on("POST", QStringLiteral("/api/auth/register"),
                        HttpTestServer::Reply::json(201, Json{{"userId", 12},
                                                              {"email", "nora.neu@klinikum-nord.at"},
                                                              {"verificationRequired", true},
                                                              {"devVerificationCode", "482913"}}));
        return true;
    }
    app.signIn(run.user);
    if (state == QStringLiteral("join-request")) {
        MeDto me = run.user.me();
        JoinRequestDto request;
        request.stationId = 7;
        request.stationName = QStringLiteral("Interne 3 – Kardiologie");
        request.via = JoinVia::Qr;
        request.requestedAt = QDateTime(QDate(2025, 3, 3), QTime(9, 41));
        me.organizations.first().joinRequest = request;
        app.server().on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
    }
    if (!runScreenshotStage(registry, ScreenshotStage::Replies, run))
        return false;
    if (state == QStringLiteral("password")) {
        app.storeAccounts({});
        const Json me = run.user.me().toJson();
        app.server().on("POST", QStringLiteral("/api/auth/login"),
                        HttpTestServer::Reply::json(Json{{"accessToken", "access-1"},
                                                         {"expiresAt", "2099-01-01T00:00:00Z"},
                                                         {"refreshToken", "refresh-1"},
                                                         {"user", me["user"]}}));
    }
    if (state == QStringLiteral("untrusted")) {
        // Lives for the run: the account's server, behind a self-signed certificate.
        static TlsTestServer untrusted;
        StoredAccount account = app.signedInAccount();
        account.serverBaseUrl = untrusted.url(QStringLiteral("/api"));
        StoredAccounts accounts;
        accounts.accounts = {account};
        accounts.activeId = account.id;
        app.storeAccounts(accounts);
    } else if (state == QStringLiteral("offline")) {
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
    return true;
}

// The value's opening names: a family as "name…", the fallback not at all.
QString openingNames(const FeatureRegistry &registry)
{
    QStringList names;
    for (const FeatureEntry<ScreenshotOpening> &opening : registry.entries<ScreenshotOpening>()) {
        if (!opening.name.isEmpty())
            names << (opening.name.endsWith(QLatin1Char(':')) ? opening.name + QStringLiteral("…") : opening.name);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoranthix"));
    FeatureRegistry registry;
    registerScreenshots(registry);
    QTextStream &err = screenshotErrors();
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
    parser.addOption({QStringLiteral("open"), openingNames(registry), QStringLiteral("what")});
    parser.addOption({QStringLiteral("select"), QStringLiteral("cell:USER:DATE, day:DATE or row:USER"),
                      QStringLiteral("what")});
    parser.addOption({QStringLiteral("today"), QStringLiteral("the program clock's day"), QStringLiteral("date")});
    parser.addOption({QStringLiteral("update"), updatePhases().join(QStringLiteral(", ")), QStringLiteral("phase")});
    parser.addOption({QStringLiteral("no-email"), QStringLiteral("the account has no e-mail address (notification settings)")});
    parser.addOption({QStringLiteral("no-news"), QStringLiteral("the notification centre's list is empty")});
    parser.addOption({QStringLiteral("fail"), QStringLiteral("GET requests of this path fail with a server error"),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("stay"),
                      QStringLiteral("keep the program running that many seconds after the picture (to try it by "
                                     "hand or with a screen reader)"),
                      QStringLiteral("seconds")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write"), QStringLiteral("file"),
                      QStringLiteral("screenshot.png")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("the data folder with the fonts and icons"), QStringLiteral("dir"),
                      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"))});
    parser.process(application);

    const QString state = parser.value(QStringLiteral("state"));
    if (!kScreenshotStates.contains(state)) {
        err << "Unbekannter Zustand: " << state << " (" << kScreenshotStates.join(QStringLiteral(", ")) << ")\n";
        return 2;
    }
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0) {
        err << "--size erwartet BREITExHÖHE, z. B. 1280x820\n";
        return 2;
    }

    initializeFormatting();
    (void)installQtTranslations(parser.value(QStringLiteral("data")));
    (void)loadApplicationFonts(parser.value(QStringLiteral("data")));
    setIconDataDir(parser.value(QStringLiteral("data")));
    installAppTheme(buildAppTheme());

    AppFixture app;
    const FixtureUser user = screenshotUser(state);
    ScreenshotRun run{.app = app,
                      .options = parser,
                      .state = state,
                      .location = parser.value(QStringLiteral("location")),
                      .open = parser.value(QStringLiteral("open")),
                      .user = user};
    const FeatureEntry<ScreenshotOpening> *opening = findScreenshotOpening(registry, run.open);
    if (!prepare(registry, run))
        return 1;
    if (opening && opening->value.prepare)
        opening->value.prepare(run);
    if (!runScreenshotStage(registry, ScreenshotStage::BeforeStart, run))
        return 1;
    // A page whose load failed: its list answers with a server error.
    if (parser.isSet(QStringLiteral("fail"))) {
        app.server().on("GET", parser.value(QStringLiteral("fail")),
                        HttpTestServer::Reply::json(500, Json{{"code", "INTERNAL_ERROR"}, {"message", "Interner Fehler"}}));
    }
    // The self-update: its routes, fake platform and overrides before the start.
    const QString updatePhase = parser.value(QStringLiteral("update"));
    std::shared_ptr<void> updateRun;
    if (!updatePhase.isEmpty()) {
        if (!updatePhases().contains(updatePhase)) {
            err << "Unbekannter Update-Stand: " << updatePhase << "\n";
            return 1;
        }
        updateRun = prepareUpdate(app, updatePhase);
    }
    if (parser.isSet(QStringLiteral("today")))
        app.setNow(QDateTime(QDate::fromString(parser.value(QStringLiteral("today")), Qt::ISODate), QTime(9, 0)));
    (void)app.start({}, QSize(size.at(0).toInt(), size.at(1).toInt()));
    // The slow start never settles: wait for its hint instead.
    run.settled = state == QStringLiteral("slow") ? !testing_support::waitUntil([] { return false; }, 5600)
                                                  : app.waitUntilStarted();
    if (!run.settled)
        err << "Der Start ist nicht fertig geworden.\n";
    if (parser.isSet(QStringLiteral("location")))
        app.router().go(run.location);
    if (!runScreenshotStage(registry, ScreenshotStage::AtLocation, run))
        return 1;
    if (parser.isSet(QStringLiteral("push")))
        app.router().push(parser.value(QStringLiteral("push")));
    if (run.settled && !updatePhase.isEmpty() && !driveUpdate(app, updatePhase)) {
        err << "Update-Stand nicht erreicht: " << updatePhase << "\n";
        return 1;
    }
    if (!runScreenshotStage(registry, ScreenshotStage::AfterStart, run))
        return 1;
    // Lets the page load and its last layout and paint settle (the slow start never does).
    const bool restless = state == QStringLiteral("slow");
    if (restless)
        screenshotSettle(300);
    else if (!screenshotSettleWindow(app.window()))
        err << "Die Seite ist nicht zur Ruhe gekommen.\n";
    if (!runScreenshotStage(registry, ScreenshotStage::Settled, run))
        return 1;
    if (opening && !opening->value.open(run)) {
        const QString argument = opening->name.endsWith(QLatin1Char(':')) ? run.open.mid(opening->name.size()) : QString();
        if (opening->value.failure.isEmpty())
            err << "Nichts zum Öffnen gefunden: " << run.open << "\n";
        else if (opening->value.failure.contains(QStringLiteral("%1")))
            err << opening->value.failure.arg(argument) << "\n";
        else
            err << opening->value.failure << "\n";
        return 1;
    }
    // What the opening showed may still load or move.
    if (opening && !restless)
        (void)screenshotSettleWindow(app.window(), 10000);
    QImage picture = app.window()->grab().toImage();
    // A popup menu is a window of its own: lay it over the picture under the
    // control that opened it (the headless screen is smaller than the window
    // and would have pushed the menu aside).
    if (QWidget *popup = QApplication::activePopupWidget()) {
        QPoint at = app.window()->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        if (run.popupOpener)
            at = run.popupOpener->mapTo(app.window(), QPoint(0, run.popupOpener->height()));
        at.setX(std::clamp(at.x(), 0, std::max(0, app.window()->width() - popup->width())));
        QPainter painter(&picture);
        painter.drawPixmap(at, popup->grab());
    }
    // A picker dialog is a window of its own too; lay it centred over the picture.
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
        err << "Das Bild konnte nicht geschrieben werden: " << out << "\n";
        return 1;
    }
    QTextStream(stdout) << out << " (" << app.location() << ")\n";
    if (parser.isSet(QStringLiteral("stay")))
        (void)testing_support::waitUntil([] { return false; }, parser.value(QStringLiteral("stay")).toInt() * 1000);
    return 0;
}
