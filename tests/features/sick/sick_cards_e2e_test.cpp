// End to end through the router: "/my-shifts" shows the member's active
// report and open cover request, and accepting sends one answer after which
// the card leaves; on "/plan" a lead's note on a colleague's sick cell opens
// the administration's sick reports with the focus set, the lead's own note
// the own report.

#include "core/models/cover_models.h"
#include "core/models/plan_models.h"
#include "core/models/sick_models.h"
#include "core/router/app_router.h"
#include "core/widgets/detail_page.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_cell_note.h"

#include "core/session/month_cursor.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_ui_env.h"

#include <QFloat16>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <tuple>

namespace sick_cards_e2e_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The roster fixture's first two users. They decide whose sick cell is clicked and are also the
// ids put into the sick marks.
constexpr qint64 kLead = kRosterFixtureFirstUser;
constexpr qint64 kColleague = kRosterFixtureFirstUser + 1;
// A Monday and the Wednesday after it; the weekday and date in the expected note title follow from
// the second.
const QDate kPlanToday(2025, 3, 3);
const QDate kSickDay(2025, 3, 5);

// The shown note in the plan's detail panel (an old panel may wait for its deletion).
SickCellNote *shownNote(QWidget *root)
{
    // isVisibleTo(root) does not depend on whether root itself is shown. With no visible note the
    // function gives null, so the caller can keep polling.
    for (SickCellNote *note : root->findChildren<SickCellNote *>(u"sick-cell-note"_s))
        if (note->isVisibleTo(root))
            return note;
    return nullptr;
}

} // namespace

class SickCardsE2eTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }

    void myShiftsShowsTheCardsAndAccepts();
    void leadOpensSickCellNotes_data();
    void leadOpensSickCellNotes();
};

void SickCardsE2eTest::myShiftsShowsTheCardsAndAccepts()
{
    const QDate today(2025, 3, 10);
    AppFixture app;
    app.setNow(QDateTime(today, QTime(9, 0)));
    app.signIn(FixtureUser{});
    SickReportDto active = sick_samples::report({.id = 5, .from = today, .until = today.addDays(1),
                                                 .days = {{today, SickDayState::Marked}}});
    active.user.id = 4;
    active.permissions.end = true;
    CoverRequestDto request = sick_samples::coverRequest(31);
    request.user.id = 4;
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    app.server().on("GET", u"/api/me/sick-reports"_s, Reply::json(Json::array({active.toJson()})));
    app.server().on("GET", u"/api/me/cover-requests"_s, Reply::json(Json::array({request.toJson()})));
    // The route is swapped inside the handler, before the answer is returned, so a list read set
    // off by the answer can no longer find request 31. app and request are captured by reference
    // and have to live as long as the server may call this.
    app.server().on("POST", u"/api/cover-requests/31/accept"_s, [&](const HttpTestServer::Request &) {
        // Once accepted, the server lists it no longer.
        app.server().on("GET", u"/api/me/cover-requests"_s, Reply::json(Json::array()));
        CoverRequestDto accepted = request;
        accepted.status = CoverRequestStatus::Accepted;
        return Reply::json(accepted.toJson());
    });
    QVERIFY(app.start(u"/my-shifts"_s, QSize(1280, 820)));

    QVERIFY(waitForWidget(app.window(), u"sick-active-card"_s));
    auto *accept = waitForWidget<QPushButton>(app.window(), u"cover-accept-31"_s);
    QVERIFY(accept);
    QVERIFY(click(accept));
    // A second press on the same button straight after the first, to show that accepting is sent
    // once.
    QTest::mouseClick(accept, Qt::LeftButton);
    QVERIFY(waitForWidgetGone(app.window(), u"cover-request-31"_s));
    QCOMPARE(app.server().count("POST", u"/api/cover-requests/31/accept"_s), 1);
    // Without a comment the key is still sent, with null as its value.
    QCOMPARE(app.server().last("POST", u"/api/cover-requests/31/accept"_s)->json(), Json({{"comment", nullptr}}));
    QVERIFY(findWidget(app.window(), u"sick-active-card"_s));
}

void SickCardsE2eTest::leadOpensSickCellNotes_data()
{
    QTest::addColumn<qint64>("userId");
    QTest::newRow("a colleague's note") << kColleague;
    QTest::newRow("the lead's own note") << kLead;
}

// Runs the same click for two people. The colleague's note has to change the route and set the
// focus; the lead's own has to open the report in place.
void SickCardsE2eTest::leadOpensSickCellNotes()
{
    QFETCH(qint64, userId);
    const bool own = userId == kLead;
    // Must match the ids in the two sick marks below, because the report is served under the id
    // that the clicked mark carries.
    const qint64 reportId = own ? 902 : 901;
    AppFixture app;
    FixtureUser lead;
    lead.id = kLead;
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    app.setNow(QDateTime(kPlanToday, QTime(9, 0)));

    // Takes the fixture plan's fields, replaces the sick days and builds a new plan from the
    // result. Both marks are there in either row, so the clicked cell alone decides which report
    // opens.
    MonthPlanDto::Fields fields = rosterFixturePlan({.people = 8, .groups = 2})->fields();
    fields.sickDays = {SickDayMarkDto{kColleague, kSickDay, 901}, SickDayMarkDto{kLead, kSickDay, 902}};
    app.server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(MonthPlanDto(std::move(fields)).toJson()));
    PlanSummaryDto summary;
    summary.id = kRosterFixturePlanId;
    summary.year = 2025;
    summary.month = 3;
    summary.status = PlanStatus::Writing;
    app.server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array({summary.toJson()})));
    // The mark holds only a person, a day and a report id. The end shown in the title, 6 March,
    // comes from this report: 5 March plus one day.
    SickReportDto report = sick_samples::report({.id = reportId, .from = kSickDay, .until = kSickDay.addDays(1)});
    report.user.id = userId;
    app.server().on("GET", u"/api/sick-reports/%1"_s.arg(reportId), Reply::json(report.toJson()));

    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    app.scope().controller(planMonthProvider).set(YearMonth(2025, 3));
    RosterGridView *grid = nullptr;
    // The screen, its view and the snapshot may not exist yet, so each pass looks the grid up anew
    // and fails at the first one missing.
    QVERIFY(waitUntil([&] {
        auto *screen = findWidget<PlanScreen>(app.window(), u"plan-screen"_s);
        grid = screen && screen->view() ? screen->view()->gridCard()->grid() : nullptr;
        return grid && grid->isVisible() && grid->snapshot();
    }, 10000));
    // The cell key is made of the user id and the ISO date, so it ends in 2025-03-05 in both rows.
    QVERIFY(clickKey(grid, u"cell-%1-%2"_s.arg(userId).arg(kSickDay.toString(Qt::ISODate))));
    SickCellNote *note = nullptr;
    QVERIFY(waitUntil([&] { return (note = shownNote(app.window())) != nullptr; }));
    QVERIFY(note->canOpen());
    QCOMPARE(note->isOwn(), own);
    QVERIFY(waitUntil([&] { return note->title() == u"Krank gemeldet ab Mi 05.03. (bis Do 06.03.)"_s; }));
    // The section may take the focus at once: keep what was set.
    QList<std::optional<qint64>> foci;
    const ProviderSubscription focus = app.scope().listen(
        sickReportFocusProvider, [&](const std::optional<qint64> &id) { foci.append(id); });
    QVERIFY(click(note));
    // The own report opens without leaving the plan: the route stays at /plan and the focus is not
    // touched.
    if (own) {
        QVERIFY(waitForWidget(app.window(), u"sick-report-detail"_s));
        QCOMPARE(app.router().location(), u"/plan"_s);
        QVERIFY(foci.isEmpty());
        return;
    }
    // No wait here: the focus and the route have to be set by the time click() returns.
    QVERIFY(!foci.isEmpty());
    QCOMPARE(foci.first(), std::optional<qint64>(901));
    QCOMPARE(app.router().location(), u"/admin/sick-reports"_s);
}

VELMORANTHIX_TEST_MAIN(SickCardsE2eTest)

} // namespace sick_cards_e2e_test
#include "sick_cards_e2e_test.moc"
