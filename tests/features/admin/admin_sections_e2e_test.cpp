// The stations and shift types sections through the router, on the
// administration screen, in the whole signed-in program against the loopback
// server.

#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/limited_text_edit.h"
#include "features/admin/widgets/admin_list.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

namespace admin_sections_e2e_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// A station as the server lists it, in organisation 3 like the paths below. Without the last
// argument it has an empty list of admins.
Json station(qint64 id, const std::string &name, int members, Json admins = Json::array())
{
    return {{"id", id}, {"organizationId", 3}, {"name", name}, {"memberCount", members}, {"admins", std::move(admins)}};
}

// The organisation role lets this user manage station 8 as well, where the station role alone is
// that of an employee.
FixtureUser admin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}, {8, u"Chirurgie"_s, StationRole::Employee}};
    return user;
}

} // namespace

class AdminSectionsE2eTest final : public QObject {
    Q_OBJECT

private slots:
    void stationsThroughTheRouter();
    void manageTeamSelectsTheOtherStationFirst();
    void shiftTypesOfTheSelectedStation();
    void aNarrowWindowKeepsItsWidth();
    void stationSectionsAtTheirRoutes_data();
    void stationSectionsAtTheirRoutes();
};

// Creates, renames and deletes one station through the form. The JSON list acts as the server's
// store: the handlers share it by reference, so a later GET returns what the earlier requests made
// of it.
void AdminSectionsE2eTest::stationsThroughTheRouter()
{
    AppFixture app;
    app.signIn(admin());
    Json list = Json::array({station(7, "Interne 3 – Kardiologie", 12, Json::array({{{"id", 4}, {"displayName", "Anna Huber"}}})),
                             station(8, "Chirurgie", 3)});
    app.server().on("GET", u"/api/organizations/3/stations"_s, [&list](const HttpTestServer::Request &) { return Reply::json(list); });
    app.server().on("POST", u"/api/organizations/3/stations"_s, [&list](const HttpTestServer::Request &request) {
        // The new station gets the fixed id 30, which the PUT and DELETE paths rely on, and 1234
        // members, a number large enough to need a thousands separator in the delete question.
        Json created = station(30, request.json()["name"].get<std::string>(), 1234);
        list.push_back(created);
        return Reply::json(created);
    });
    app.server().on("PUT", u"/api/stations/30"_s, [&list](const HttpTestServer::Request &request) {
        // Index 2 is the created station: two are in the list from the start and the POST appends
        // the third. Another station in the starting list would shift it.
        list[2]["name"] = request.json()["name"];
        return Reply::json(list[2]);
    });
    app.server().on("DELETE", u"/api/stations/30"_s, [&list](const HttpTestServer::Request &) {
        list.erase(2);
        return Reply::empty();
    });
    QVERIFY(app.start(u"/admin/stations"_s, QSize(1280, 820)));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"stations-section"_s));
    QVERIFY(waitForText(window, u"Verwaltung · Stationen"_s));
    QVERIFY(waitForWidget(window, u"station-8"_s));

    QVERIFY(clickNamed(window, u"new-station"_s));
    QVERIFY(waitForWidget(window, u"new-station-form"_s));
    QVERIFY(typeIntoNamed(window, u"station-name"_s, u"Geburtshilfe"_s));
    // Nothing but blanks and a line break, to see that such a description counts as none.
    findWidget<LimitedTextEdit>(window, u"station-description"_s)->setText(u" \n "_s);
    QVERIFY(clickNamed(window, u"save-station"_s));
    QVERIFY(waitForWidget(window, u"station-form-30"_s));
    // After saving, the new station must also be the selected one in the list, not just open in
    // the form.
    QVERIFY(waitUntil([&] {
        auto *tile = findWidget<AdminListTile>(window, u"station-30"_s);
        return tile && tile->isSelected();
    }));
    // Takes the first POST to the stations path from the server's record, because the handler
    // itself keeps just the name.
    const auto posts = [&] {
        for (const auto &request : app.server().requests()) {
            if (request.method == "POST" && request.path == u"/api/organizations/3/stations"_s)
                return request.json();
        }
        return Json();
    }();
    // The blank description has to reach the server as null and not as blanks or an empty string.
    QVERIFY(posts["description"].is_null());

    QVERIFY(typeIntoNamed(window, u"station-name"_s, u"Geburtshilfe Nord"_s));
    QVERIFY(clickNamed(window, u"save-station"_s));
    QVERIFY(waitUntil([&] {
        auto *title = findWidget<QLabel>(window, u"station-form-title"_s);
        return title && title->text() == u"Geburtshilfe Nord"_s;
    }));

    QVERIFY(clickNamed(window, u"delete-station"_s));
    auto *message = waitForWidget<QLabel>(window, u"confirm-dialog-message"_s);
    QVERIFY(message);
    // 1234 is written with a no-break space, U+00A0, between the 1 and the 234. An ordinary space
    // would not match, and could break the number across two lines.
    QVERIFY2(message->text().contains(u"ihre 1\u00A0234 Mitglieder"_s), qPrintable(message->text()));
    QVERIFY(clickNamed(window, u"confirm-dialog-confirm"_s));
    // With its station gone, the form must give way to the prompt to choose one.
    QVERIFY(waitForText(window, u"Station auswählen"_s));
    QVERIFY(waitForWidgetGone(window, u"station-30"_s));
}

// The order is what counts here: the other station must be selected before the team page opens, or
// that page would begin with the station selected before.
void AdminSectionsE2eTest::manageTeamSelectsTheOtherStationFirst()
{
    AppFixture app;
    app.signIn(admin());
    QVERIFY(app.start(u"/admin/stations"_s, QSize(1280, 820)));
    QWidget *window = app.window();
    QVERIFY(waitForWidget(window, u"station-8"_s));
    QCOMPARE(app.scope().read(currentStationIdProvider), std::optional<qint64>(7));
    std::optional<qint64> stationWhenLeaving;
    // Records the station at the moment the location first becomes "/admin/team". A check after
    // the navigation would also pass if the station were switched too late.
    connect(&app.router(), &AppRouter::changed, this, [&] {
        // Once a value is stored, later router changes leave it alone.
        if (app.location() == u"/admin/team"_s && !stationWhenLeaving)
            stationWhenLeaving = app.scope().read(sessionControllerProvider).stationId;
    });
    QVERIFY(clickNamed(window, u"station-8"_s));
    QVERIFY(waitForWidget(window, u"station-form-8"_s));
    QVERIFY(clickNamed(window, u"manage-team"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/team"_s; }));
    QCOMPARE(stationWhenLeaving, std::optional<qint64>(8));
    QVERIFY(waitUntil([&] { return app.scope().read(currentStationIdProvider) == std::optional<qint64>(8); }));
}

// Loads one shift type for the selected station 7 and checks its line. The 690 work minutes must
// appear as 11:30 h, although the times span twelve hours.
void AdminSectionsE2eTest::shiftTypesOfTheSelectedStation()
{
    AppFixture app;
    app.signIn(admin());
    app.server().on("GET", u"/api/stations/7/shift-types"_s,
                    Reply::json(Json::array({{{"id", 1}, {"stationId", 7}, {"code", "T"}, {"name", "Tagdienst"},
                                              {"category", "DAY"}, {"startTime", "07:00"}, {"endTime", "19:00"},
                                              {"color", "#DCEBFB"}, {"sortOrder", 1}, {"workMinutes", 690}}})));
    app.server().on("GET", u"/api/organizations/3/account-types"_s, Reply::json(Json::array()));
    QVERIFY(app.start(u"/admin/shift-types"_s, QSize(1280, 820)));
    QWidget *window = app.window();
    QVERIFY(app.waitForScreen(u"shift-types-section"_s));
    QVERIFY(waitForText(window, u"Verwaltung · Dienstarten"_s));
    QVERIFY(waitForText(window, u"Tagdienst · 07:00–19:00 · 11:30 h Arbeit"_s));
}

// Written for a bug: the narrow bar's title beside the switcher and the badge
// widened a 400 px window. The narrow page carries the section's short title.
void AdminSectionsE2eTest::aNarrowWindowKeepsItsWidth()
{
    AppFixture app;
    app.signIn(admin());
    // Empty lists are enough, as the test measures the bar and not the rows.
    app.server().on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
    app.server().on("GET", u"/api/organizations/3/account-types"_s, Reply::json(Json::array()));
    QVERIFY(app.start(u"/admin/shift-types"_s, QSize(400, 700)));
    QVERIFY(app.waitForScreen(u"shift-types-section"_s));
    QCOMPARE(app.window()->width(), 400);
    QLabel *title = nullptr;
    for (QLabel *label : app.window()->findChildren<QLabel *>(u"page-title"_s)) {
        if (label->isVisible())
            title = label;
    }
    QVERIFY(title);
    // The short title stands without the "Verwaltung · " that the wide layout puts before it.
    QCOMPARE(title->accessibleName(), u"Dienstarten"_s);
    QVERIFY(title->width() <= app.window()->width());
}

// Each row names a location, the widget that must appear there and the title of the wide layout.
void AdminSectionsE2eTest::stationSectionsAtTheirRoutes_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("heading");
    QTest::newRow("swap approvals") << u"/admin/swaps"_s << u"swap-approvals-section"_s << u"Verwaltung · Tauschfreigaben"_s;
    QTest::newRow("time-off inbox") << u"/admin/time-off"_s << u"time-off-inbox"_s << u"Verwaltung · NG-Anträge"_s;
    QTest::newRow("sick reports") << u"/admin/sick-reports"_s << u"sick-reports-section"_s
                                  << u"Verwaltung · Krankmeldungen"_s;
    QTest::newRow("station contacts") << u"/admin/contacts"_s << u"station-contacts-section"_s
                                      << u"Verwaltung · Erreichbarkeit"_s;
}

// The sections mounted from other features: the real one at its route, no stand-in.
void AdminSectionsE2eTest::stationSectionsAtTheirRoutes()
{
    QFETCH(QString, location);
    QFETCH(QString, section);
    QFETCH(QString, heading);
    AppFixture app;
    app.signIn(admin());
    // Starts outside the administration, so the section is reached by navigating within the
    // running program and not as its first page.
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    app.router().go(location);
    // Compared without waiting: the location must be the requested one right after the call, with
    // no redirect for this user.
    QCOMPARE(app.location(), location);
    QWidget *shown = app.waitForScreen(section);
    QVERIFY(shown);
    QVERIFY(waitForText(app.window(), heading));
    // The section must still be there once everything has settled, so one that shows briefly and
    // is then replaced would fail.
    QVERIFY(app.settle());
    QVERIFY(shown->isVisible());
}

VELMORANTHIX_TEST_MAIN(AdminSectionsE2eTest)

} // namespace admin_sections_e2e_test
#include "admin_sections_e2e_test.moc"
