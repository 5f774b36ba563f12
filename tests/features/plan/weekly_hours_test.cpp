/*
 * Checks the weekly hours sheet, its week rows and the hours indicator against month plans built
 * by hand. The builders nest: week values go into an employee summary, and summaries and findings
 * go into a plan. The sheet tests put that plan as JSON on a local HTTP server and let the sheet
 * fetch it, while the indicator tests hand the plan object straight to the widget. Because the
 * sheet fills in later, its tests first wait for a widget that exists only after loading and then
 * check the rest without waiting. Server, scope and window are built afresh around each test.
 */
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/state_views.h"
#include "features/plan/widgets/weeks_sheet.h"
#include "features/plan/widgets/writing_hours.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace weekly_hours_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Used both for the signed-in session and for the first employee of the plan, which is how the
// widgets come to say "Meine Wochen".
constexpr qint64 kMe = 7;
constexpr qint64 kColleague = 8;
// Station and month must agree with kPlanPath and with the fields set in plan(); a sheet opened
// for another key would ask for a path that has no reply registered.
const PlanKey kKey(4, YearMonth(2026, 3));
const QString kPlanPath = u"/api/stations/4/plans/2026/3"_s;

// Status is taken as given and not worked out from work and max, so the caller must pass values
// that fit together or deliberately do not.
WeekSummaryDto week(qint64 isoWeek, WeekStatus status, qint64 work, std::optional<qint64> max, bool partial = false)
{
    WeekSummaryDto w;
    w.isoWeek = isoWeek;
    // ISO week 2 of 2026 begins on Monday 5 January, so that date is the anchor. Week 11 gives 5
    // January + 63 days = 9 March, and adding 6 days ends it on Sunday 15 March. The formula holds
    // for weeks of 2026 only.
    w.from = QDate(2026, 1, 5).addDays((isoWeek - 2) * 7);
    w.to = w.from.addDays(6);
    w.status = status;
    w.workMinutes = work;
    w.maxMinutes = max;
    w.partial = partial;
    return w;
}

// The four minute figures are independent inputs; nothing here makes remaining equal target minus
// planned. That lets a row combine figures such as 600 remaining with 30 over.
EmployeeSummaryDto summary(qint64 userId, qint64 target, qint64 planned, qint64 remaining, qint64 over,
                           QList<WeekSummaryDto> weeks = {})
{
    EmployeeSummaryDto s;
    s.userId = userId;
    s.targetMinutes = target;
    s.plannedWorkMinutes = planned;
    s.remainingMinutes = remaining;
    s.overMinutes = over;
    s.weeks = std::move(weeks);
    return s;
}

// Without a date the finding belongs to the employee's whole row; with one it belongs to a single
// day. The tests on the average section depend on this difference.
Finding rowFinding(const QString &ruleId, const QString &title, std::optional<QDate> date = std::nullopt)
{
    Finding f;
    f.ruleId = ruleId;
    f.severity = Severity::Warning;
    f.userId = kMe;
    f.date = date;
    f.title = title;
    return f;
}

// Both employees are in the plan whatever summaries are passed, so a name can be looked up even
// for someone who has no summary.
MonthPlanDto plan(QList<EmployeeSummaryDto> summaries, QList<Finding> findings = {})
{
    MonthPlanDto::Fields f;
    f.id = 12;
    f.stationId = 4;
    f.year = 2026;
    f.month = 3;
    PlanEmployeeDto me;
    me.userId = kMe;
    me.displayName = u"Anna Huber"_s;
    PlanEmployeeDto colleague;
    colleague.userId = kColleague;
    colleague.displayName = u"Bernd Koller"_s;
    f.employees = {me, colleague};
    // Findings and summaries are moved in, as the parameters are taken by value and not used
    // again; the other two lists stay empty.
    f.validation = ValidationDto({}, std::move(findings), std::move(summaries), {});
    return MonthPlanDto(std::move(f));
}

// Four consecutive weeks sharing one maximum, or none when max is empty. Week 12 is the near one
// with 2700 minutes and week 13 is partial, so callers can rely on the row names week-10 to
// week-13.
QList<WeekSummaryDto> fourWeeks(std::optional<qint64> max)
{
    return {week(10, WeekStatus::Ok, 2400, max), week(11, WeekStatus::Ok, 2400, max),
            week(12, WeekStatus::Near, 2700, max), week(13, WeekStatus::Ok, 1200, max, true)};
}

// A missing label yields an empty string instead of a crash, so this can be polled before the
// sheet has loaded. It also means that comparing with an empty string passes both for an absent
// label and for an empty one.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

class WeeklyHoursTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static storage keeps the theme alive after this function returns, for the whole run of
        // tests.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        ReducedMotion::setRequested(true);
    }

    void init()
    {
        // A new server for each test, so a reply registered by one test cannot answer a request of
        // the next. It comes before the scope because the API client needs its address.
        m_server = std::make_unique<HttpTestServer>();
        m_env = std::make_unique<TestScope>();
        m_env->scope().overrideWithValue(apiClientProvider,
                                         std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
        Session session;
        session.user.id = kMe;
        session.user.displayName = u"Anna Huber"_s;
        // The session carries the same id as the plan's first employee; the overrides are set
        // before any widget reads from the scope.
        m_env->scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
        // The visibility checks need a window that is really on screen. If this fails, Qt Test
        // skips the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Order matters: the window owns widgets that were given the scope, so it goes first, then
        // the scope with the client, and last the server that client talks to.
        m_window.reset();
        m_env.reset();
        m_server.reset();
    }

    // The sentence names a number only if all weeks share one maximum. Mixed values, or a gap in
    // some weeks, point to the rows below instead, and no maximum at all says that nothing is
    // checked.
    void limitSentence_data()
    {
        QTest::addColumn<QList<WeekSummaryDto>>("weeks");
        QTest::addColumn<QString>("sentence");

        // 2880 / 60 is exactly 48, so the minutes are dropped; 2850 leaves 30 minutes over and
        // prints as 47:30.
        QTest::newRow("one maximum of 2880") << fourWeeks(2880) << u"Höchstens 48 h Arbeit pro Kalenderwoche (Mo–So)."_s;
        QTest::newRow("one maximum of 2850") << fourWeeks(2850)
                                             << u"Höchstens 47:30 h Arbeit pro Kalenderwoche (Mo–So)."_s;
        // The other three weeks still agree on 2880, yet one week without a value is enough to
        // lose the single number.
        QList<WeekSummaryDto> someUnchecked = fourWeeks(2880);
        someUnchecked[1].maxMinutes.reset();
        QTest::newRow("some weeks without maximum") << someUnchecked
                                                    << u"Wochenhöchstarbeitszeit je Woche siehe unten."_s;
        QList<WeekSummaryDto> two = fourWeeks(2880);
        two[3].maxMinutes = 2400;
        QTest::newRow("two maxima") << two << u"Wochenhöchstarbeitszeit je Woche siehe unten."_s;
        QTest::newRow("no maximum") << fourWeeks(std::nullopt) << u"Die Wochenhöchstarbeitszeit wird nicht geprüft."_s;
        // An empty list reads the same as weeks without a maximum; the extra hint for it is
        // checked in the test body.
        QTest::newRow("no weeks") << QList<WeekSummaryDto>{} << u"Die Wochenhöchstarbeitszeit wird nicht geprüft."_s;
    }

    void limitSentence()
    {
        QFETCH(QList<WeekSummaryDto>, weeks);
        QFETCH(QString, sentence);

        serve(plan({summary(kMe, 9600, 7200, 2400, 0, weeks)}));
        WeeksSheet *sheet = openSheet(kMe);
        // Waits for the plan to arrive. The checks below need no waiting because they look at
        // widgets of the same loaded state.
        QTRY_COMPARE(labelText(sheet, u"weeks-limit"_s), sentence);
        for (const WeekSummaryDto &w : weeks)
            QVERIFY(findWidget(sheet, u"week-"_s + QString::number(w.isoWeek)));
        // Compares two booleans, so the hint must be there without weeks and must be absent with
        // them.
        QCOMPARE(findWidget(sheet, u"weeks-empty"_s) != nullptr, weeks.isEmpty());
        if (weeks.isEmpty())
            QCOMPARE(labelText(sheet, u"weeks-empty"_s), u"Für diesen Monat liegen noch keine Wochenwerte vor."_s);
    }

    // The eyebrow drops the name for the user's own weeks and puts it before the month for others.
    // Id 99 is not among the plan's employees, so the general word "Mitarbeiter" stands in for the
    // name.
    void heading_data()
    {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("eyebrow");
        QTest::addColumn<QString>("title");

        QTest::newRow("the user himself") << kMe << u"März 2026"_s << u"Meine Wochen"_s;
        QTest::newRow("a colleague") << kColleague << u"Bernd Koller · März 2026"_s << u"Wochen"_s;
        QTest::newRow("nobody of the plan") << qint64(99) << u"Mitarbeiter · März 2026"_s << u"Wochen"_s;
    }

    void heading()
    {
        QFETCH(qint64, userId);
        QFETCH(QString, eyebrow);
        QFETCH(QString, title);

        // No summaries are needed: the heading is made from the employee list, the month and the
        // session.
        serve(plan({}));
        WeeksSheet *sheet = openSheet(userId);
        PanelHeading *heading = nullptr;
        // The assignment sits inside the condition, so each retry searches again and the pointer
        // is set once the heading exists. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((heading = findWidget<PanelHeading>(sheet, u"panel-heading"_s)));
        QCOMPARE(heading->eyebrow(), eyebrow);
        QCOMPARE(heading->title(), title);
    }

    // The hours line needs a summary with a target; without a summary there is nothing to count.
    void hoursLine_data()
    {
        QTest::addColumn<std::optional<EmployeeSummaryDto>>("personSummary");
        QTest::addColumn<bool>("line");

        QTest::newRow("with a target") << std::optional(summary(kMe, 9600, 7200, 2400, 0)) << true;
        // 7200 minutes are planned, but with a target of 0 there is no line, so the target decides
        // and not the planned hours.
        QTest::newRow("target 0") << std::optional(summary(kMe, 0, 7200, 0, 0)) << false;
        QTest::newRow("no summary") << std::optional<EmployeeSummaryDto>() << false;
    }

    void hoursLine()
    {
        QFETCH(std::optional<EmployeeSummaryDto>, personSummary);
        QFETCH(bool, line);

        // Turns the optional into a list of one entry or none, so the plan without a summary is
        // served like the others.
        serve(plan(personSummary ? QList<EmployeeSummaryDto>{*personSummary} : QList<EmployeeSummaryDto>{}));
        WeeksSheet *sheet = openSheet(kMe);
        // This label appears in all three cases once the plan is loaded. Waiting for it first
        // makes a missing hours-line mean "not shown" and not "not loaded yet".
        QTRY_VERIFY(findWidget(sheet, u"weeks-limit"_s));
        QCOMPARE(findWidget(sheet, u"hours-line"_s) != nullptr, line);
        QCOMPARE(labelText(sheet, u"weeks-limit"_s), u"Die Wochenhöchstarbeitszeit wird nicht geprüft."_s);
        QCOMPARE(labelText(sheet, u"weeks-empty"_s), u"Für diesen Monat liegen noch keine Wochenwerte vor."_s);
        // 7200 minutes are 120:00 and 9600 are 160:00. The parts are joined by no-break spaces, so
        // a search with plain spaces would not match.
        if (line)
            QVERIFY(labelText(sheet, u"hours-line-text"_s).contains(u"120:00\u00A0von\u00A0160:00\u00A0h"_s));
    }

    // Only row findings of the 17-week average; a monthly limit and a day's finding stay out.
    void averageFindingsOnly()
    {
        // Three findings for the same person, of which just the first has both the rule R28D and
        // no date. The second fails on the rule and the third on the date.
        serve(plan({summary(kMe, 9600, 7200, 2400, 0, fourWeeks(2880))},
                   {rowFinding(u"R28D"_s, u"Durchschnitt überschritten"_s), rowFinding(u"R10"_s, u"Monatssoll"_s),
                    rowFinding(u"R28D"_s, u"An einem Tag"_s, QDate(2026, 3, 4))}));
        WeeksSheet *sheet = openSheet(kMe);
        QTRY_VERIFY(findWidget(sheet, u"finding-card-list"_s));
        QVERIFY(findByText(sheet, u"Durchschnitt Ø 48 h über 17 Wochen"_s));
        QStringList titles;
        for (QLabel *title : sheet->findChildren<QLabel *>(u"finding-title"_s))
            titles << title->text();
        // Comparing the whole list, and not just looking for the title, also catches a finding
        // that should have been left out.
        QCOMPARE(titles, QStringList{u"Durchschnitt überschritten"_s});
    }

    // The counterpart to the test above: with R10 as the only finding, neither the section title
    // nor the card list may be built.
    void noAverageSectionWithoutItsFindings()
    {
        serve(plan({summary(kMe, 9600, 7200, 2400, 0, fourWeeks(2880))}, {rowFinding(u"R10"_s, u"Monatssoll"_s)}));
        WeeksSheet *sheet = openSheet(kMe);
        // The two negative checks below would pass on a sheet that is still loading, so the loaded
        // state has to be reached first.
        QTRY_VERIFY(findWidget(sheet, u"weeks-limit"_s));
        QVERIFY(!findWidget(sheet, u"detail-section-title"_s));
        QVERIFY(!findWidget(sheet, u"finding-card-list"_s));
        QVERIFY(labelText(sheet, u"weeks-counting"_s).endsWith(u"Es wird nie gesperrt."_s));
    }

    void loadingUntilThePlanIsHeld()
    {
        // Registered directly and not through serve(), because the reply needs a delay of 300 ms
        // that leaves time to see the loading state.
        m_server->on("GET", kPlanPath,
                     HttpTestServer::Reply::json(plan({summary(kMe, 9600, 7200, 2400, 0)}).toJson()).delayed(300));
        WeeksSheet *sheet = openSheet(kMe);
        // Checked straight after opening, without waiting, while the reply is still held back.
        QVERIFY(sheet->findChild<LoadingView *>());
        QVERIFY(!findWidget(sheet, u"weeks-limit"_s));
        QTRY_VERIFY(findWidget(sheet, u"weeks-limit"_s));
        // The loading view has to be gone once the content is there, not merely covered by it.
        QVERIFY(!sheet->findChild<LoadingView *>());
    }

    void weekRows_data()
    {
        QTest::addColumn<QList<WeekSummaryDto>>("weeks");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("note");

        // 3000 - 2880 = 120 minutes, hence +2:00 h in the note.
        QTest::newRow("over the maximum") << QList{week(11, WeekStatus::Over, 3000, 2880)} << u"50:00 h"_s
                                          << u"/ max. 48 h"_s << true << u"+2:00 h über dem Höchstmaß"_s;
        // Without a maximum there is nothing to measure against, so limit, bar and note all
        // disappear although the status is Over.
        QTest::newRow("over without a maximum") << QList{week(11, WeekStatus::Over, 3000, std::nullopt)}
                                                << u"50:00 h"_s << QString() << false << QString();
        // Both remarks apply here and are joined by a middle dot, with the status first; the next
        // row has only the partial remark.
        QTest::newRow("near and partial") << QList{week(11, WeekStatus::Near, 2700, 2880, true)}
                                          << u"45:00 h"_s << u"/ max. 48 h"_s << true
                                          << u"fast erreicht · Nachbarmonat noch offen – kann noch steigen"_s;
        QTest::newRow("partial ok") << QList{week(11, WeekStatus::Ok, 1200, 2880, true)} << u"20:00 h"_s << u"/ max. 48 h"_s
                                    << true << u"Nachbarmonat noch offen – kann noch steigen"_s;
    }

    void weekRows()
    {
        QFETCH(QList<WeekSummaryDto>, weeks);
        QFETCH(QString, work);
        QFETCH(QString, limit);
        QFETCH(bool, bar);
        QFETCH(QString, note);

        // The row is built alone from one week, without server or sheet. All data rows use week
        // 11, which is why name and label can be fixed in the body.
        WeekRow row(weeks.first());
        QCOMPARE(row.objectName(), u"week-11"_s);
        QCOMPARE(labelText(&row, u"week-label"_s), u"KW 11 · 09.03.–15.03."_s);
        QCOMPARE(labelText(&row, u"week-work"_s), work);
        QCOMPARE(labelText(&row, u"week-max"_s), limit);
        // Checks only whether a bar exists; how far it is filled is a matter for the text tests of
        // weekProgress.
        QCOMPARE(findWidget(&row, u"week-progress"_s) != nullptr, bar);
        QCOMPARE(labelText(&row, u"week-note"_s), note);
    }

    void indicatorStates_data()
    {
        QTest::addColumn<EmployeeSummaryDto>("personSummary");
        QTest::addColumn<HoursState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<double>("progress");

        const QColor white(Qt::white);
        const QColor plainBorder(0xD5, 0xDE, 0xE7);
        // 7200 of 9600 minutes gives a progress of 0.75, and the missing 2400 minutes read as
        // 40:00 h.
        QTest::newRow("remaining") << summary(kMe, 9600, 7200, 2400, 0) << HoursState::Remaining
                                   << u"Noch 40:00 h einzutragen · 120:00\u00A0von\u00A0160:00\u00A0h"_s << white
                                   << plainBorder << 0.75;
        // Both remaining (600) and over (30) are set, and over must win. 9630 / 9600 is above 1,
        // so the bar stops at 1.0 while the text still shows 160:30.
        QTest::newRow("over wins over remaining")
            << summary(kMe, 9600, 9630, 600, 30) << HoursState::Over
            << u"+0:30 h über Soll · 160:30\u00A0von\u00A0160:00\u00A0h"_s << white << QColor(0xF0, 0xC2, 0x7A) << 1.0;
        QTest::newRow("reached") << summary(kMe, 9600, 9600, 0, 0) << HoursState::Reached
                                 << u"Soll erreicht · 160:00\u00A0von\u00A0160:00\u00A0h"_s << QColor(0xF2, 0xF8, 0xF4)
                                 << QColor(0xA7, 0xD8, 0xB8) << 1.0;
    }

    void indicatorStates()
    {
        QFETCH(EmployeeSummaryDto, personSummary);
        QFETCH(HoursState, state);
        QFETCH(QString, text);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(double, progress);

        auto held = std::make_shared<const MonthPlanDto>(plan({personSummary}));
        // The window is the parent and deletes the indicator in cleanup(), so it is not deleted
        // here.
        auto *indicator = new WritingHoursIndicator(m_env->scope(), kKey, held, kMe, true, m_window.get());
        indicator->show();
        // isShown() is the indicator's own answer, isVisible() is Qt's and also needs the visible
        // parent window; both have to agree.
        QVERIFY(indicator->isShown());
        QVERIFY(indicator->isVisible());
        QVERIFY(indicator->state() == state);
        QCOMPARE(indicator->hoursText(), text);
        QCOMPARE(indicator->cardFill(), fill);
        QCOMPARE(indicator->cardBorder(), border);
        QVERIFY(indicator->accessibleName().endsWith(u". Wochen anzeigen"_s));
        auto *bar = findWidget<HoursBar>(indicator, u"writing-hours-progress"_s);
        // A relative comparison works because the expected values are 0.75 and 1.0; qFuzzyCompare
        // is not suited to comparing with 0.
        QVERIFY(qFuzzyCompare(bar->value(), progress));
        QCOMPARE(bar->height(), 4);
    }

    void indicatorHiddenWithoutTarget()
    {
        // Hours are planned, but no target: nothing to measure them against.
        auto held = std::make_shared<const MonthPlanDto>(plan({summary(kMe, 0, 7200, 0, 0)}));
        // show() is not called in this test, so the last check proves that setPlan() makes the
        // widget visible by itself.
        auto *indicator = new WritingHoursIndicator(m_env->scope(), kKey, held, kMe, true, m_window.get());
        QVERIFY(!indicator->isShown());
        QVERIFY(!indicator->isVisible());
        // The colleague is in the plan but has no summary, which hides the strip form just as a
        // missing target hides the card.
        auto *nobody = new WritingHoursIndicator(m_env->scope(), kKey, held, kColleague, false, m_window.get());
        QVERIFY(!nobody->isVisible());
        // A new plan with a target shows it again.
        indicator->setPlan(std::make_shared<const MonthPlanDto>(plan({summary(kMe, 9600, 7200, 2400, 0)})));
        QVERIFY(indicator->isVisible());
    }

    void criticalWeekPill_data()
    {
        QTest::addColumn<QList<WeekSummaryDto>>("weeks");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("tooltip");

        // Week 11 is near and comes earlier, but an over week takes precedence, so the pill names
        // week 12 with 3000 minutes = 50:00 h. Only without an over week does the first near one
        // count.
        QTest::newRow("the first over, after a near week")
            << QList{week(10, WeekStatus::Ok, 2400, 2880), week(11, WeekStatus::Near, 2700, 2880),
                     week(12, WeekStatus::Over, 3000, 2880), week(13, WeekStatus::Near, 2700, 2880)}
            << u"writing-hours-week-OVER"_s << u"KW 12: 50:00 h – Wochenhöchstarbeitszeit überschritten"_s;
        QTest::newRow("near only") << QList{week(10, WeekStatus::Ok, 2400, 2880), week(11, WeekStatus::Near, 2700, 2880)}
                                   << u"writing-hours-week-NEAR"_s
                                   << u"KW 11: 45:00 h – Wochenhöchstarbeitszeit fast erreicht"_s;
        QTest::newRow("all ok") << QList{week(10, WeekStatus::Ok, 2400, 2880)} << QString() << QString();
    }

    void criticalWeekPill()
    {
        QFETCH(QList<WeekSummaryDto>, weeks);
        QFETCH(QString, pill);
        QFETCH(QString, tooltip);

        auto held = std::make_shared<const MonthPlanDto>(plan({summary(kMe, 9600, 7200, 2400, 0, weeks)}));
        // The same expectations hold for the card and for the strip. The indicator lives on the
        // stack and is gone before the next pass.
        for (const bool card : {true, false}) {
            WritingHoursIndicator indicator(m_env->scope(), kKey, held, kMe, card);
            // Searching by the common prefix finds a pill of whichever status, so the size check
            // also catches a second or a wrong one.
            const QList<Pill *> pills =
                indicator.findChildren<Pill *>(QRegularExpression(u"^writing-hours-week-"_s));
            QCOMPARE(pills.size(), pill.isEmpty() ? 0 : 1);
            if (!pill.isEmpty()) {
                QCOMPARE(pills.first()->objectName(), pill);
                // The expected text goes through plainToolTip() as well, so the test does not
                // depend on how that function wraps it.
                QCOMPARE(pills.first()->toolTip(), plainToolTip(tooltip));
            }
        }
    }

    // The strip carries the link and a bar of 220 by 5, whereas the card has no link and a bar 4
    // high.
    void stripShowsTheLink()
    {
        auto held = std::make_shared<const MonthPlanDto>(plan({summary(kMe, 9600, 7200, 2400, 0)}));
        auto *strip = new WritingHoursIndicator(m_env->scope(), kKey, held, kMe, false, m_window.get());
        strip->show();
        QCOMPARE(labelText(strip, u"writing-hours-link"_s), u"Meine Wochen"_s);
        auto *bar = findWidget<HoursBar>(strip, u"writing-hours-progress"_s);
        QCOMPARE(bar->width(), 220);
        QCOMPARE(bar->height(), 5);
        WritingHoursIndicator card(m_env->scope(), kKey, held, kMe, true);
        QVERIFY(!findWidget(&card, u"writing-hours-link"_s));
    }

    void tapOpensTheWeeks()
    {
        const MonthPlanDto held = plan({summary(kMe, 9600, 7200, 2400, 0, fourWeeks(2880))});
        // The sheet opened by the click fetches the plan itself, so the server must hold the same
        // plan that the indicator was given.
        serve(held);
        auto *indicator = new WritingHoursIndicator(m_env->scope(), kKey, std::make_shared<const MonthPlanDto>(held),
                                                    kMe, true, m_window.get());
        // The window has no layout to size its children, so the indicator gets its size by hand
        // before it is clicked.
        indicator->resize(600, indicator->sizeHint().height());
        indicator->show();
        QVERIFY(click(indicator));
        auto *sheet = waitForWidget(m_window.get(), u"weeks-sheet"_s);
        QVERIFY(sheet);
        // The sheet appears before its content; the week row shows that the plan has been loaded
        // as well.
        QTRY_VERIFY(findWidget(sheet, u"week-12"_s));
        QCOMPARE(findWidget<PanelHeading>(sheet, u"panel-heading"_s)->title(), u"Meine Wochen"_s);
    }

private:
    // Must run before the sheet is opened, as the sheet asks for this path; it answers with the
    // same JSON form that the model writes.
    void serve(const MonthPlanDto &held) { m_server->on("GET", kPlanPath, HttpTestServer::Reply::json(held.toJson())); }

    // Returns at once, usually while the plan is still loading, so callers wait before checking
    // content. The window owns the sheet, and the callback does nothing.
    WeeksSheet *openSheet(qint64 userId)
    {
        auto *sheet = new WeeksSheet(m_env->scope(), kKey, userId, [] {}, m_window.get());
        sheet->resize(520, 700);
        sheet->show();
        return sheet;
    }

    // Declared in this order so that destruction in reverse matches cleanup(): window, scope,
    // server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

VELMORANTHIX_TEST_MAIN(WeeklyHoursTest)

} // namespace weekly_hours_test
#include "weekly_hours_test.moc"
