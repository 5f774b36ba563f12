// The sick reports section in the whole signed-in program, for a station
// lead: a report that another screen asked for opens once, "Erreichbarkeit"
// goes to the contacts through the router, and the contacts save there.

#include "core/router/app_router.h"
#include "core/state/provider.h"
#include "core/widgets/snack_bar.h"
#include "features/admin/sick_reports/sick_report_lead_view.h"
#include "features/admin/sick_reports/sick_reports_section.h"
#include "features/admin/station_contacts/station_contacts_section.h"
#include "features/sick/sick_providers.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace sick_reports_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The user's id is derived from the report's, 51 giving 71, so the two cannot be mistaken for each
// other. Both reports are acknowledged and have no end date; they differ in id, name and status.
Json reportJson(qint64 id, const std::string &name, const std::string &status)
{
    return {{"id", id},
            {"user", {{"id", 20 + id}, {"displayName", name}}},
            {"stations", Json::array({{{"id", 7}, {"name", "Interne 3 – Kardiologie"}}})},
            {"from", "2026-03-09"},
            {"status", status},
            {"acknowledgedAt", "2026-03-09T07:00:00Z"}};
}

} // namespace

// One long scenario rather than separate tests: each step starts from the session, focus and
// location that the step before has left.
class SickReportsAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void aLeadFollowsAFocusAndTheContacts();
};

void SickReportsAppTest::aLeadFollowsAFocusAndTheContacts()
{
    AppFixture app;
    FixtureUser lead;
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    app.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // The report asked for later, 52, is the ended one, so showing it requires leaving the list of
    // current reports.
    app.server().on("GET", u"/api/stations/7/sick-reports"_s,
                    Reply::json(Json::array({reportJson(51, "Bernd Maier", "ACTIVE"),
                                             reportJson(52, "Clara Lechner", "ENDED")})));
    app.server().on("GET", u"/api/stations/7/contacts"_s,
                    Reply::json({{"stationId", 7}, {"notifyOnSickReport", true}, {"contacts", Json::array()}}));
    // The reply is fixed and does not follow from what is sent, so the request body has to be
    // checked separately at the end.
    app.server().on("PUT", u"/api/stations/7/contacts"_s,
                    Reply::json({{"stationId", 7}, {"notifyOnSickReport", false}, {"contacts", Json::array()}}));
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin"_s; }));

    // What the cell note and the notifications do before they go to the section.
    app.scope().controller(sickReportFocusProvider).set(qint64(52));
    // Declared after app and therefore destroyed before it: the sections inside work with the
    // app's scope.
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *section = new SickReportsSection(app.scope(), 7);
    layout->addWidget(section);
    page.resize(1280, 760);
    page.show();
    // The cast gives null both when the wait finds nothing and when the widget is of another type,
    // so one check covers both.
    auto *view = qobject_cast<SickReportLeadView *>(waitForWidget(&page, u"sick-lead-view"_s));
    QVERIFY(view);
    QCOMPARE(view->reportId(), qint64(52));
    QVERIFY(section->showsDone());
    // Acting on the focus clears it; otherwise a later rebuild would open the same report again.
    QCOMPARE(app.scope().read(sickReportFocusProvider), std::nullopt);

    QVERIFY(clickNamed(&page, u"sick-edit-contacts"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/contacts"_s; }));

    // The click before changed the router's location but not this page, so the test adds the
    // target section itself.
    auto *contacts = new StationContactsSection(app.scope(), 7);
    layout->addWidget(contacts);
    QVERIFY(waitForWidget(&page, u"contacts-notify"_s));
    // The server said true, so this one click turns the setting to false.
    QVERIFY(clickNamed(&page, u"contacts-notify"_s));
    QVERIFY(clickNamed(&page, u"contacts-save"_s));
    QVERIFY(waitUntil([&] {
        const SnackBar *bar = SnackBar::current(&page);
        return bar && bar->text() == u"Erreichbarkeit gespeichert."_s;
    }));
    // Read after the success message, by which time the request has reached the server.
    const Json sent = app.server().last("PUT", u"/api/stations/7/contacts"_s)->json();
    // An exact comparison: the station is given by the path and must not appear in the body.
    QCOMPARE(sent, (Json{{"contacts", Json::array()}, {"notifyOnSickReport", false}}));
    QCOMPARE(app.server().last("PUT", u"/api/stations/7/contacts"_s)->header("Authorization"), QByteArray("Bearer access-1"));
}

VELMORANTHIX_TEST_MAIN(SickReportsAppTest)

} // namespace sick_reports_app_test
#include "sick_reports_app_test.moc"
