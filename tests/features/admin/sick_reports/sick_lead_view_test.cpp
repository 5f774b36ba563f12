// The lead's view of one report: the state pill's day counts (also across
// the change to summer time), the duty states and their pills, the staffing
// squares, the duties' summary, the call button, what a withdrawn report and
// one without permissions show, "Im Plan zeigen", and the time texts.

#include "features/admin/sick_reports/sick_report_lead_view.h"

#include "core/session/session_controller.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "features/plan/plan_providers.h"
#include "features/sick/widgets/sick_attachments.h"

#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../../sick/sick_samples.h"
#include "../../sick/sick_ui_env.h"

#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <memory>

#include <time.h>

namespace sick_lead_view_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// A fixed day instead of the machine's date. Rows built with addDays(-1) or addDays(1) and the
// clock handed to SickUiEnv count from the same day, so past, today and future keep their meaning
// on whatever day the test runs.
const QDate kToday(2025, 3, 14); // a Friday
const QDateTime kNow(kToday, QTime(10, 0));
// Differs from kStation so that showInPlan can tell a change of station from no change.
constexpr qint64 kOtherStation = 8;

// The ok flag and the two counts are independent of each other: a caller may pass false with equal
// counts, or false with none at all. dutyState_data needs both to reach the pill that names no
// number.
std::optional<StaffingInfoDto> staffing(bool ok, std::optional<qint64> required = std::nullopt,
                                        std::optional<qint64> actual = std::nullopt)
{
    StaffingInfoDto s;
    s.ok = ok;
    s.required = required;
    s.actual = actual;
    s.text = u"Besetzung"_s;
    return s;
}

// Leaving out info means that nothing is known about the staffing, which the duty rows treat
// differently from staffing(false). coveredBy stays unset here, so a test for a taken-over duty
// fills it in afterwards.
SickDayDto day(qint64 id, QDate date, SickDayState state, std::optional<StaffingInfoDto> info = std::nullopt)
{
    SickDayDto d;
    d.id = id;
    d.date = date;
    d.stationId = kStation;
    d.state = state;
    d.staffing = info;
    d.originalCode = u"T"_s;
    return d;
}

UserRef person(qint64 id, const QString &name)
{
    UserRef user;
    user.id = id;
    user.displayName = name;
    return user;
}

// The report runs from 13 to 17 March, so kToday falls inside it and the first day differs from
// today. The user id 200 comes back in showInPlan as the user of the plan focus. The server paths
// used in this file are written for report 5, so the sample's id has to be 5 as well.
SickReportDto leadReport()
{
    SickReportDto r = report({.from = kToday.addDays(-1), .until = kToday.addDays(3)});
    r.user = person(200, u"Eva Berger"_s);
    r.createdAt = QDateTime(kToday, QTime(6, 45));
    return r;
}

} // namespace

// reportState, dutyState, squares and when call the functions or the widget directly and need no
// environment. The other tests build a SickUiEnv, give its server the replies, place the view and
// then look for widgets by object name. Qt Test runs a slot once per row of its _data slot, so
// each row starts from its own values.
class SickLeadViewTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each row too, also when a QVERIFY has left the test early. Server,
    // scope and router of one row are gone before the next begins, so no session, focus or
    // location carries over.
    void cleanup() { m_env.reset(); }

    void reportState_data();
    void reportState();
    void dutyState_data();
    void dutyState();
    void squares_data();
    void squares();
    void when_data();
    void when();

    void dutiesSummary_data();
    void dutiesSummary();
    void callButton_data();
    void callButton();
    void withdrawnReport();
    void permissionsDecideTheActions_data();
    void permissionsDecideTheActions();
    void showInPlan();
    void showInPlanWithoutDays();

private:
    // Callers check the returned pointer before they use it, because the wait for the view can
    // fail.
    QWidget *placeView(const SickReportDto &report, bool wide);

    // Empty in the tests that need no view. In the others it has to stay alive until the last
    // check, since they read the session, the plan focus and the router's location from it.
    std::unique_ptr<SickUiEnv> m_env;
};

void SickLeadViewTest::initTestCase()
{
    // The summer-time case needs a zone that changes on 30 March 2025.
    qputenv("TZ", "Europe/Vienna");
    // Changing the environment variable alone is not enough: tzset() makes the C library read TZ
    // again. The UTC row of when_data depends on it too, as 23:30 UTC is 00:30 only one hour east
    // of UTC.
    tzset();
}

QWidget *SickLeadViewTest::placeView(const SickReportDto &report, bool wide)
{
    // The environment comes first because the view is built from its scope, and the replies are
    // registered before the view is placed so that its first requests already find them.
    m_env = std::make_unique<SickUiEnv>(session({.role = Role::StationAdmin, .stations = {kStation, kOtherStation}}),
                                        kNow, QSize(wide ? 1100 : 420, 800));
    // The fresh report is the one handed in; the suggestions find nobody.
    m_env->server().on("GET", u"/api/sick-reports/5"_s, Reply::json(report.toJson()));
    m_env->server().on("GET", u"/api/sick-reports/5/cover-suggestions"_s,
                       Reply::json(Json{{"sickReportId", 5}, {"date", "2025-03-14"}, {"stationId", kStation},
                                        {"shift", Json::object()}, {"candidates", Json::array()}}));
    // The same report is handed to the constructor and served as the reply, so a check sees the
    // same values whichever copy the view shows at that moment.
    auto *view = m_env->place(new SickReportLeadView(m_env->scope(), report.id, report, wide));
    // The name carries the report's id, so this wait and the paths above fit report 5 and no
    // other.
    return waitForWidget(view, u"sick-lead-5"_s);
}

void SickLeadViewTest::reportState_data()
{
    QTest::addColumn<SickReportDto>("report");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("fill");

    const QColor red(0xFFFDE3E4), green(0xFFE8F5EC), grey(0xFFEEF1F4);
    const QDate monday(2025, 3, 10);
    // 10 to 12 March are three days. On the 14th a plain count would give 5; the label stops at
    // the last planned day, "Tag 3 von 3".
    QTest::newRow("seen after the planned end")
        << report({.from = monday, .until = monday.addDays(2)}) << monday.addDays(4) << u"Krank · Tag 3 von 3"_s << red;
    QTest::newRow("begins today, end set") << report({.from = monday, .until = monday.addDays(2)}) << monday
                                           << u"Krank · Tag 1 von 3"_s << red;
    // Without an end there is no total, so the "von" part is left out.
    QTest::newRow("begins today, open end") << report({.from = monday}) << monday << u"Krank · Tag 1"_s << red;
    // A start after today has no day number yet; the label names weekday and date of the start
    // instead.
    QTest::newRow("begins tomorrow") << report({.from = monday.addDays(1)}) << monday << u"Krank ab Di 11.03."_s << red;
    // The status decides before the dates do: this report begins today and would be "Tag 1" if it
    // were active.
    QTest::newRow("ended") << report({.status = SickReportStatus::Ended, .from = monday}) << monday
                           << u"Gesund gemeldet"_s << green;
    QTest::newRow("withdrawn") << report({.status = SickReportStatus::Withdrawn, .from = monday}) << monday
                               << u"Zurückgezogen"_s << grey;
    // 30 March 2025 has 23 hours in Vienna.
    QTest::newRow("across summer time")
        << report({.from = QDate(2025, 3, 29), .until = QDate(2025, 4, 1)}) << QDate(2025, 3, 31)
        << u"Krank · Tag 3 von 4"_s << red;
    // 26 October 2025 has 25 hours in Vienna. The 25th, 26th and 27th are three calendar days, so
    // the label says day 3 although 49 hours lie between the first and the last midnight.
    QTest::newRow("back across summer time")
        << report({.from = QDate(2025, 10, 25)}) << QDate(2025, 10, 27) << u"Krank · Tag 3"_s << red;
}

void SickLeadViewTest::reportState()
{
    QFETCH(SickReportDto, report);
    QFETCH(QDate, today);
    QFETCH(QString, label);
    QFETCH(QColor, fill);
    // Day numbers have to come from calendar dates, not from elapsed hours. From midnight on 29
    // March to midnight on 31 March only 47 hours pass; cut down to whole days that is 1, which
    // would give "Tag 2" where the row expects "Tag 3".
    const SickReportStateLabel state = sickReportState(report, today);
    QCOMPARE(state.label, label);
    QCOMPARE(state.fill, fill);
}

// The rows fix an order of precedence: a replacement first, then a change by hand, then a past
// date, and the staffing last. Where two of these apply to one day, the row's name says which
// wins.
void SickLeadViewTest::dutyState_data()
{
    QTest::addColumn<SickDayDto>("day");
    QTest::addColumn<SickDutyState>("state");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<bool>("needsCover");

    const QDate past = kToday.addDays(-1);
    const QDate future = kToday.addDays(1);
    // This day is past, kept and two people short all at once, so the row passes only if coveredBy
    // is looked at before any of them.
    SickDayDto replaced = day(1, past, SickDayState::Kept, staffing(false, 3, 1));
    replaced.coveredBy = person(3, u"Max Gruber"_s);
    QTest::newRow("taken over beats kept and past") << replaced << SickDutyState::Replaced << u"Ersatz: Max Gruber"_s
                                                    << false;
    QTest::newRow("kept beats past") << day(2, past, SickDayState::Kept) << SickDutyState::Manual
                                     << u"von Hand geändert"_s << false;
    // Two people are missing here, yet a day changed by hand asks for no cover.
    QTest::newRow("kept in the future") << day(2, future, SickDayState::Kept, staffing(false, 3, 1))
                                        << SickDutyState::Manual << u"von Hand geändert"_s << false;
    QTest::newRow("past without information") << day(3, past, SickDayState::Marked) << SickDutyState::Past
                                              << u"vorbei"_s << false;
    // For a past day the shortage is still named in the pill, but needsCover stays false: nobody
    // can be found for a day that is over.
    QTest::newRow("past and short") << day(3, past, SickDayState::Marked, staffing(false, 3, 1))
                                    << SickDutyState::Past << u"vorbei · unterbesetzt"_s << false;
    // The boundary of "past": today still counts as a day that can be covered. Missing staffing
    // information leads to "offen" and to a need for cover, not to "gedeckt".
    QTest::newRow("today without information") << day(4, kToday, SickDayState::Marked) << SickDutyState::Open
                                               << u"offen"_s << true;
    QTest::newRow("staffed") << day(5, future, SickDayState::Marked, staffing(true, 3, 3)) << SickDutyState::Covered
                             << u"gedeckt"_s << false;
    // 3 required minus 1 present gives the 2 in the pill.
    QTest::newRow("short by two") << day(6, future, SickDayState::Marked, staffing(false, 3, 1))
                                  << SickDutyState::Missing << u"2 fehlt"_s << true;
    // The ok flag outweighs the counts. 2 minus 2 would read "0 fehlt", so the pill falls back to
    // the word without a number, and cover is still needed.
    QTest::newRow("short by nothing counted") << day(7, future, SickDayState::Marked, staffing(false, 2, 2))
                                              << SickDutyState::Missing << u"unterbesetzt"_s << true;
    QTest::newRow("short, numbers unknown") << day(7, future, SickDayState::Marked, staffing(false))
                                            << SickDutyState::Missing << u"unterbesetzt"_s << true;
}

void SickLeadViewTest::dutyState()
{
    QFETCH(SickDayDto, day);
    QFETCH(SickDutyState, state);
    QFETCH(QString, pill);
    QFETCH(bool, needsCover);
    // State, pill and need for cover are separate functions. Checking all three on the same day
    // keeps the text and the decision about suggestions in step with the state.
    QCOMPARE(sick_lead::dutyState(day, kToday), state);
    QCOMPARE(sick_lead::dutyPill(day, kToday).label, pill);
    QCOMPARE(sick_lead::needsCover(day, kToday), needsCover);
}

// The number of squares is the larger of required and actual, at most 8, and the filled ones are
// the actual count under the same limit: 3/1 gives 3 with 1 filled, 2/4 gives 4 with 4 filled.
void SickLeadViewTest::squares_data()
{
    QTest::addColumn<std::optional<qint64>>("required");
    QTest::addColumn<std::optional<qint64>>("actual");
    QTest::addColumn<int>("squares");
    QTest::addColumn<int>("filled");
    using N = std::optional<qint64>;
    QTest::newRow("3/1") << N(3) << N(1) << 3 << 1;
    QTest::newRow("2/4") << N(2) << N(4) << 4 << 4;
    // 12 required are cut to 8 squares, while the 5 present stay 5; the filled count is not scaled
    // down in proportion.
    QTest::newRow("12/5") << N(12) << N(5) << 8 << 5;
    QTest::newRow("9/9") << N(9) << N(9) << 8 << 8;
    // With nothing required there is nothing to compare with, so no squares appear, although two
    // people are present.
    QTest::newRow("no requirement") << N(0) << N(2) << 0 << 0;
    QTest::newRow("no count") << N(3) << N() << 0 << 0;
}

void SickLeadViewTest::squares()
{
    QFETCH(std::optional<qint64>, required);
    QFETCH(std::optional<qint64>, actual);
    QFETCH(int, squares);
    QFETCH(int, filled);
    // Built without a parent and without being shown: the counts have to be right from the
    // constructor on, not only after painting.
    const SickStaffingLine line(required, actual, u"Besetzung"_s);
    QCOMPARE(line.squares(), squares);
    QCOMPARE(line.filledSquares(), filled);
    // Decoration only: no child widget stands for a square.
    QCOMPARE(line.findChildren<QWidget *>().size(), 1);
}

void SickLeadViewTest::when_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("text");
    QTest::newRow("today") << QDateTime(kToday, QTime(6, 5)) << u"heute 06:05"_s;
    // Only the current day gets a word; the day before is already written as a date, without a
    // year.
    QTest::newRow("yesterday") << QDateTime(kToday.addDays(-1), QTime(22, 40)) << u"13.03. 22:40"_s;
    // 23:30 UTC on the 13th is already the 14th in Vienna.
    QTest::newRow("utc, local today") << QDateTime(kToday.addDays(-1), QTime(23, 30), QTimeZone::utc())
                                      << u"heute 00:30"_s;
}

void SickLeadViewTest::when()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, text);
    // The reference time is passed in. "heute" means the same local calendar day as kNow, not the
    // last 24 hours: 22:40 the evening before is less than twelve hours back and still gets its
    // date.
    QCOMPARE(sick_lead::when(instant, kNow), text);
}

void SickLeadViewTest::dutiesSummary_data()
{
    QTest::addColumn<QList<SickDayDto>>("days");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("emptyText");

    const QDate future = kToday.addDays(1);
    // A skipped duty does not count as one. The list has an entry, yet the summary is "keine" and
    // the text for an empty list appears.
    QTest::newRow("none") << QList<SickDayDto>{day(9, future, SickDayState::Skipped)} << u"keine"_s << true;
    // The second day has no staffing information, but it was kept by hand and so needs no cover.
    // Were it merely marked, it would count as open, as the next row shows.
    QTest::newRow("all covered") << QList<SickDayDto>{day(1, future, SickDayState::Marked, staffing(true, 2, 2)),
                                                      day(2, future, SickDayState::Kept)}
                                 << u"alle gedeckt"_s << false;
    // The summary counts duties, not missing people: the first day lacks two and the second has no
    // count, and each adds one, which gives "2 offen". The third is staffed and adds nothing.
    QTest::newRow("short and unknown count") << QList<SickDayDto>{
        day(1, future, SickDayState::Marked, staffing(false, 3, 1)), day(2, future.addDays(1), SickDayState::Marked),
        day(3, future.addDays(2), SickDayState::Marked, staffing(true, 2, 2))}
                                             << u"2 offen"_s << false;
}

void SickLeadViewTest::dutiesSummary()
{
    QFETCH(QList<SickDayDto>, days);
    QFETCH(QString, summary);
    QFETCH(bool, emptyText);
    SickReportDto r = leadReport();
    r.days = days;
    // Granted in each row, so differences in the suggestion blocks below come from the days and
    // not from the permission.
    r.permissions.requestCover = true;
    QWidget *view = placeView(r, true);
    QVERIFY(view);
    auto *pill = findWidget<Pill>(view, u"sick-lead-duties-summary"_s);
    QVERIFY(pill);
    QCOMPARE(pill->text(), summary);
    QCOMPARE(findWidget(view, u"sick-lead-duties-empty"_s) != nullptr, emptyText);
    // Suggestions only under the days that need cover.
    int blocks = 0;
    for (const SickDayDto &d : days) {
        // Skipped days are left out of the row check, in line with the "none" row, where they do
        // not count as duties.
        if (d.state == SickDayState::Skipped)
            continue;
        QVERIFY(findWidget(view, u"sick-lead-duty-%1"_s.arg(d.id)));
        const bool block = findWidget(view, u"sick-lead-suggestions-%1"_s.arg(d.id)) != nullptr;
        // Compared in both directions: a block missing under a day that needs cover fails just
        // like one under a day that does not. The expected value comes from needsCover, which the
        // dutyState test checks against fixed values.
        QCOMPARE(block, sick_lead::needsCover(d, kToday));
        blocks += block;
    }
    // The summary and the blocks have to agree. In the other two rows both sides are false; in the
    // last one the text and the two blocks have to appear together.
    QCOMPARE(summary == u"2 offen"_s, blocks == 2);
}

// An empty label stands for "no button expected", so one column describes both whether the button
// exists and what it says.
void SickLeadViewTest::callButton_data()
{
    QTest::addColumn<std::optional<QString>>("phone");
    QTest::addColumn<std::optional<QString>>("display");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("label");
    using T = std::optional<QString>;
    // Two spaces count as no number, and the display text does not bring the button back, since
    // there would be nothing to dial.
    QTest::newRow("blank phone") << T(u"  "_s) << T(u"0664 123"_s) << true << QString();
    QTest::newRow("no phone") << T() << T() << true << QString();
    // Without a display form the label falls back to the number itself.
    QTest::newRow("phone without display") << T(u"+43664123"_s) << T() << true << u"Anrufen · +43664123"_s;
    QTest::newRow("phone with display") << T(u"+43664123"_s) << T(u"0664 123"_s) << true << u"Anrufen · 0664 123"_s;
    // The narrow view has the same data as the row above but drops the number from the label.
    QTest::newRow("narrow") << T(u"+43664123"_s) << T(u"0664 123"_s) << false << u"Anrufen"_s;
}

void SickLeadViewTest::callButton()
{
    QFETCH(std::optional<QString>, phone);
    QFETCH(std::optional<QString>, display);
    QFETCH(bool, wide);
    QFETCH(QString, label);
    SickReportDto r = leadReport();
    r.userPhone = phone;
    r.userPhoneDisplay = display;
    QWidget *view = placeView(r, wide);
    QVERIFY(view);
    auto *call = findWidget<QPushButton>(view, u"sick-lead-call"_s);
    // A missing button is a valid result here, so its presence is compared with the row instead of
    // being required, and the text is read only if the button exists.
    QCOMPARE(call != nullptr, !label.isEmpty());
    if (call)
        QCOMPARE(call->text(), label);
}

void SickLeadViewTest::withdrawnReport()
{
    SickReportDto r = leadReport();
    // Status, time and person are set together because the history entry checked at the end is put
    // together from all three.
    r.status = SickReportStatus::Withdrawn;
    r.endedAt = QDateTime(kToday, QTime(8, 15));
    r.endedBy = person(200, u"Eva Berger"_s);
    QWidget *view = placeView(r, true);
    QVERIFY(view);
    QCOMPARE(findWidget<Pill>(view, u"sick-lead-state"_s)->text(), u"Zurückgezogen"_s);
    // The attachments section has to be missing for a withdrawn report;
    // permissionsDecideTheActions expects exactly one for a report that is still active.
    QCOMPARE(view->findChildren<SickAttachmentsSection *>().size(), 0);
    QWidget *history = findWidget(view, u"sick-lead-history"_s);
    QVERIFY(history);
    QStringList titles;
    for (const QLabel *label : history->findChildren<QLabel *>(u"sick-lead-history-title"_s))
        titles.append(label->text());
    // Comparing the whole list also fails on an additional entry or on a changed order, not just
    // on a missing title.
    QCOMPARE(titles, (QStringList{u"Krank gemeldet"_s, u"Zurückgezogen"_s}));
    // The time is written as sick_lead::when writes it, so 08:15 on kToday becomes "heute 08:15".
    QVERIFY(findByText(history, u"· Eva Berger · heute 08:15"_s));
}

// The three permissions are switched together. The second column decides which widget is built:
// the view alone, or the whole screen with its bottom bar.
void SickLeadViewTest::permissionsDecideTheActions_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("wide");
    QTest::newRow("none, wide") << false << true;
    QTest::newRow("none, narrow screen") << false << false;
    QTest::newRow("all, wide") << true << true;
    QTest::newRow("all, narrow screen") << true << false;
}

void SickLeadViewTest::permissionsDecideTheActions()
{
    QFETCH(bool, allowed);
    QFETCH(bool, wide);
    SickReportDto r = leadReport();
    if (allowed) {
        r.permissions.extend = true;
        r.permissions.withdraw = true;
        r.permissions.acknowledge = true;
    }
    // The wide view carries the acknowledge button itself, and without the permission the button
    // is not there at all. The narrow screen below keeps it in a bar that is hidden instead.
    if (wide) {
        QWidget *view = placeView(r, true);
        QVERIFY(view);
        QCOMPARE(findWidget(view, u"sick-lead-menu"_s) != nullptr, allowed);
        QCOMPARE(findWidget(view, u"sick-lead-acknowledge"_s) != nullptr, allowed);
        QCOMPARE(view->findChildren<SickAttachmentsSection *>().size(), 1);
        return;
    }
    // placeView is no help here: it places the bare view, and the bottom bar belongs to the screen
    // around it.
    m_env = std::make_unique<SickUiEnv>(session({.role = Role::StationAdmin}), kNow, QSize(420, 800));
    m_env->server().on("GET", u"/api/sick-reports/5"_s, Reply::json(r.toJson()));
    auto *screen = m_env->place(new SickReportLeadScreen(m_env->scope(), r.id, r));
    QVERIFY(waitForWidget(screen, u"sick-lead-5"_s));
    QCOMPARE(findWidget(screen, u"sick-lead-menu"_s) != nullptr, allowed);
    // The acknowledge button is the bottom bar's only, never the view's.
    QCOMPARE(screen->findChildren<QPushButton *>(u"sick-lead-acknowledge"_s).size(), 1);
    // The bar exists in both narrow rows, so its hidden state is compared rather than its
    // presence. isHidden() asks about the bar itself, regardless of whether the widgets around it
    // are shown.
    QCOMPARE(!findWidget(screen, u"sick-lead-bottom-bar"_s)->isHidden(), allowed);
    // Not yet acknowledged and active: "neu".
    QVERIFY(!findWidget(screen, u"sick-lead-new"_s)->isHidden());
}

void SickLeadViewTest::showInPlan()
{
    SickReportDto r = leadReport();
    // Today's duty is the first in the list and the nearest in time, but it already has a
    // replacement. Taking simply the first day would lead to kStation and 14 March, and the checks
    // below would fail.
    SickDayDto covered = day(1, kToday, SickDayState::Marked, staffing(true, 2, 2));
    covered.coveredBy = person(3, u"Max Gruber"_s);
    SickDayDto open = day(2, kToday.addDays(2), SickDayState::Marked, staffing(false, 3, 1));
    // The open duty lies at another station than the covered one, so the session's station shows
    // which of the two was chosen.
    open.stationId = kOtherStation;
    r.days = {covered, open};
    m_env = std::make_unique<SickUiEnv>(session({.role = Role::StationAdmin, .stations = {kStation, kOtherStation}}),
                                        kNow, QSize(420, 800));
    m_env->server().on("GET", u"/api/sick-reports/5"_s, Reply::json(r.toJson()));
    // The suggestions fail on purpose: the way to the plan must work without them.
    m_env->server().on("GET", u"/api/sick-reports/5/cover-suggestions"_s, Reply::json(500, Json::object()));
    // Stands in for the section from which the report's page is opened; detailHostOf finds the
    // host of the pages starting from this widget.
    auto *section = m_env->place(new QWidget);
    section->setObjectName(u"section"_s);
    openSickReportLeadScreen(section, m_env->scope(), r.id, r);
    QVERIFY(waitUntil([&] { return detailPagesOver(detailHostOf(section)).size() == 1; }));
    QWidget *page = detailPagesOver(detailHostOf(section)).first();
    QVERIFY(clickNamed(page, u"sick-lead-plan"_s));

    // The open day wins over the earlier covered one: its station and date.
    QCOMPARE(m_env->scope().read(sessionControllerProvider).stationId, std::optional<qint64>(kOtherStation));
    const PlanFocusPtr focus = m_env->scope().read(planFocusProvider);
    // Checked first, because the lines below read through the pointer.
    QVERIFY(focus);
    QCOMPARE(focus->day(), kToday.addDays(2));
    QCOMPARE(focus->userId(), std::optional<qint64>(200));
    // Jumping to the plan also closes the report's page. The page need not be gone right after the
    // click, so the test waits for it.
    QVERIFY(waitUntil([&] { return detailPagesOver(detailHostOf(section)).isEmpty(); }));
    QCOMPARE(m_env->router().location(), u"/plan"_s);
}

void SickLeadViewTest::showInPlanWithoutDays()
{
    SickReportDto r = leadReport();
    // Without stations on the report there is none to change to, so the session has to keep its
    // own.
    r.stations.clear();
    QWidget *view = placeView(r, true);
    QVERIFY(view);
    // Read before the click; afterwards there would be nothing left to compare with.
    const std::optional<qint64> before = m_env->scope().read(sessionControllerProvider).stationId;
    QVERIFY(clickNamed(view, u"sick-lead-plan"_s));
    QCOMPARE(m_env->scope().read(sessionControllerProvider).stationId, before);
    const PlanFocusPtr focus = m_env->scope().read(planFocusProvider);
    QVERIFY(focus);
    // With no duty to aim at, the plan opens on the report's first day, 13 March, and not on
    // today.
    QCOMPARE(focus->day(), r.from);
    QCOMPARE(m_env->router().location(), u"/plan"_s);
}

VELMORANTHIX_TEST_MAIN(SickLeadViewTest)

} // namespace sick_lead_view_test
#include "sick_lead_view_test.moc"
