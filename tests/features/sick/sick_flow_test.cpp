// End to end through the router: the own shifts page marks the day of an
// active report, and extending it from there sends one change and reloads
// the shown lists before the outcome.

#include "features/sick/sick_dialogs.h"

#include "core/models/me_models.h"
#include "core/models/plan_enums.h"
#include "core/models/sick_models.h"
#include "core/widgets/snack_bar.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"

#include <QFloat16>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

namespace sick_flow_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

class SickFlowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void ownShiftsMarkAndExtend();
};

void SickFlowTest::ownShiftsMarkAndExtend()
{
    const QDate today(2025, 3, 10);
    AppFixture app;
    app.setNow(QDateTime(today, QTime(9, 0)));
    app.signIn(FixtureUser{});
    SickReportDto active = sick_samples::report(
        {.id = 5, .from = today, .until = today.addDays(1), .days = {{today, SickDayState::Marked}}});
    active.user.id = 4;
    // A duty in the month, so that the page shows its calendar.
    MyShiftDto duty;
    duty.planId = 901;
    duty.stationId = 7;
    duty.stationName = u"Interne 3 – Kardiologie"_s;
    duty.date = today.addDays(-7);
    duty.code = u"T"_s;
    duty.shiftTypeId = 1;
    duty.name = u"Tagdienst"_s;
    duty.category = ShiftCategory::Day;
    duty.color = u"#1E7FE6"_s;
    duty.start = LocalTime(7, 0);
    duty.end = LocalTime(15, 0);
    duty.workMinutes = 480;
    duty.planStatus = PlanStatus::Released;
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(Json::array({duty.toJson()})));
    app.server().on("GET", u"/api/me/sick-reports"_s, Reply::json(Json::array({active.toJson()})));
    SickReportResultDto answer;
    answer.report = active;
    answer.affected = {SickDayDto{}};
    app.server().on("POST", u"/api/sick-reports/5/extend"_s, Reply::json(answer.toJson()));
    QVERIFY(app.start(u"/my-shifts"_s, QSize(1280, 820)));

    // The calendar is rebuilt as its lists arrive: the day is found again on
    // every look, never kept.
    const auto sickMark = [&] {
        QWidget *day = findWidget(app.window(), u"calendar-day-2025-03-10"_s);
        return day ? findWidget(day, u"calendar-sick"_s) : nullptr;
    };
    QVERIFY(waitForWidget(app.window(), u"calendar-day-2025-03-10"_s));
    QVERIFY(waitUntil([&] { return sickMark() != nullptr; }));
    const int loadsBefore = app.server().count("GET", u"/api/me/sick-reports"_s);

    // The screen stays while its lists reload (its calendar is rebuilt).
    const QPointer<QWidget> page = findWidget(app.window(), u"my-shifts-screen"_s);
    QVERIFY(page);
    bool done = false;
    [](QCoro::Task<void> work, bool *done) -> QCoro::Task<void> {
        co_await std::move(work);
        *done = true;
    }(extendSickReport(page, app.scope(), active), &done);
    const QPointer<QWidget> dialog = waitForWidget(app.window(), u"sick-extend-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"sick-extend-1"_s));
    QVERIFY(waitUntil([&] { return done; }));
    QCOMPARE(app.server().count("POST", u"/api/sick-reports/5/extend"_s), 1);
    QCOMPARE(app.server().last("POST", u"/api/sick-reports/5/extend"_s)->json(), Json({{"until", "2025-03-12"}}));
    QVERIFY(page && SnackBar::current(page));
    QCOMPARE(SnackBar::current(page)->text(), u"Verlängert bis Mi 12.03. · 1 Dienst krank markiert"_s);
    QVERIFY(waitUntil([&] { return app.server().count("GET", u"/api/me/sick-reports"_s) > loadsBefore; }));
}

VELMORANTHIX_TEST_MAIN(SickFlowTest)

} // namespace sick_flow_test
#include "sick_flow_test.moc"
