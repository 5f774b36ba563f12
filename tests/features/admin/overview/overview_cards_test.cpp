// The overview cards, headless against the loopback server with a fixed
// clock (Tuesday 10 March 2026, 09:00): the month cards and their row, today's
// duties, the staffing days, the failure view with its one retry, and the
// card of new colleagues.

#include "features/admin/overview/overview_cards.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/router/route_pages.h"
#include "core/session/session_controller.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/detail_page.h"

#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace overview_cards_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// March is the month of the fixed clock and April the one after it; the row of cards goes one
// month further, to May. The paths spell out station 7, which has to agree with kOverviewStation,
// the id the widgets are given.
const YearMonth kMarch(2026, 3);
const YearMonth kApril(2026, 4);
const QString kPlans = u"/api/stations/7/plans"_s;

const OverviewColors &tones()
{
    return DesignTokens::of().overview();
}

// A label draws its text in the WindowText role, so this is the colour to compare with the tones.
QColor colorOf(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// An accessible name wins over the text, so a label that has one is compared by it, whatever it
// shows. The order is that of the object tree, not of the positions on the screen, and the
// expected lists rely on it.
QStringList textsIn(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (auto *label : root->findChildren<QLabel *>(objectName))
        out << (label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
    return out;
}

// A login code as the server lists it. It expires at 18:00, the given number of days from the
// fixed today: 0 is still open at 09:00, a negative number is already past. Without a first name
// the prefill is an empty object, and the station is Json so that it can also be null.
Json invite(qint64 id, const char *first, int days, const char *kind = "PERSONAL_INVITE", Json station = 7)
{
    Json prefill = first ? Json{{"firstName", first}, {"lastName", "Huber"}} : Json::object();
    return {{"id", id},
            {"kind", kind},
            {"status", "ACTIVE"},
            {"organizationId", 3},
            {"stationId", station},
            {"prefill", prefill},
            {"expiresAt", QDateTime(kOverviewToday.addDays(days), QTime(18, 0)).toUTC().toString(Qt::ISODate).toStdString()}};
}

} // namespace

// Each test first registers the replies of the loopback server, then builds its widgets on the
// scope and puts them into the window with show(), and then waits for what the replies bring.
// Replies have to come first because the widgets load through the scope's API client on their own.
// Server, scope and window are new for each test, so request counts start at zero.
class OverviewCardsTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and for the data-driven ones
    // around each row.
    void init();
    void cleanup();

    void monthsWithoutPlanShowTheirFirstWriters();
    void aPlanInReviewWithoutFindingsUsesTheListsCounts();
    void overdueDeadline_data();
    void overdueDeadline();
    void groupedProgressWithAFinishedGroup();
    void groupsAreNamedAsTheGroupEditorNamesThem();
    void dutyCounts_data();
    void dutyCounts();
    void aTimeWindowShowsItsWholeLabel_data();
    void aTimeWindowShowsItsWholeLabel();
    void aKeptValueStaysAfterAFailedRefresh();
    void planRowWidth_data();
    void planRowWidth();
    void aFailingPlanListShowsTheFailureEverywhereAndOneRetryReloadsOnce();
    void staffingDaysOfAMonthWhosePlanFailed();
    void newColleagues();
    void openCodesThatFail();

private:
    // Looks the scope up at each call, so it follows m_env when a test replaces it. Valid only
    // between init() and cleanup().
    ProviderScope &scope() { return m_env->scope(); }
    void show(QWidget *content, int width = 1000);
    void servePlans(const Json &list) { m_server->on("GET", kPlans, Reply::json(list)); }
    void serveMonth(YearMonth month, Json plan)
    {
        // The path has the month without a leading zero, as in "plans/2026/3", while the object
        // names of the cards pad it: "plan-month-2026-03".
        m_server->on("GET", u"/api/stations/7/plans/%1/%2"_s.arg(month.year()).arg(month.month()), Reply::json(plan));
    }
    template<typename T = QWidget>
    T *waitNamed(const QString &name)
    {
        return waitForWidget<T>(m_window.get(), name);
    }

    // Declared in the order of dependence: the scope's client talks to the server and the widgets
    // use the scope. Destruction in reverse order matches cleanup().
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void OverviewCardsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return QDateTime(kOverviewToday, QTime(9, 0)); }});
    // Overridden before a widget can read it, so that requests go to the loopback server.
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // User 202 is the signed-in one, which is why the cards mark Max Moser with "(du)".
    Session session;
    session.user.id = 202;
    session.user.displayName = u"Max Moser"_s;
    scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
    // By default the preview of the first writers fails. A test that needs it registers its own
    // reply for the same path, which then takes the place of this one.
    m_server->on("GET", u"/api/stations/7/rotation/preview"_s, Reply::json(500, {{"code", "BOOM"}}));
    m_window = std::make_unique<QWidget>();
}

void OverviewCardsTest::cleanup()
{
    // The widgets go first because they hold on to the scope, then the scope with its client, and
    // the server last.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Hands the content over to the window, whose layout makes it a child and so its owner. Call it
// once per test: a widget takes only one layout.
void OverviewCardsTest::show(QWidget *content, int width)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The stretch takes the spare height of the 900 pixels, so that the cards are not pulled
    // apart.
    layout->addStretch(1);
    m_window->resize(width, 900);
    m_window->show();
}

void OverviewCardsTest::monthsWithoutPlanShowTheirFirstWriters()
{
    servePlans(Json::array());
    m_server->on("GET", u"/api/stations/7/rotation/preview"_s, [](const HttpTestServer::Request &request) {
        // Only the preview that starts in May succeeds, so May shows its writers while March and
        // April have to cope with the failure.
        if (request.queryValue(u"fromMonth"_s) != u"5"_s)
            return Reply::json(500, {{"code", "BOOM"}});
        return Reply::json(Json::array(
            {{{"year", 2026},
              {"month", 5},
              {"groups", Json::array({{{"group", 1}, {"name", "DGKP"}, {"firstWriter", {{"id", 201}, {"displayName", "Eva Berger"}}}},
                                      {{"group", 2}, {"name", "PFA / PA"}}})}}}));
    });
    show(new OverviewPlansRow(scope(), kOverviewStation));
    QWidget *march = waitNamed(u"plan-month-2026-03"_s);
    QVERIFY(march);
    QVERIFY(findWidget(march, u"plan-month-not-started"_s));
    QVERIFY(findByText(march, u"Noch kein Plan."_s));
    QVERIFY(findByText(march, u"Zum Plan"_s));
    QWidget *may = waitNamed(u"plan-month-2026-05"_s);
    QVERIFY(waitForText(may, u"Beginnt zu schreiben:"_s));
    QCOMPARE(textsIn(may, u"first-writer"_s), QStringList{u"DGKP · Eva B."_s});
    // The failed preview leaves the note alone.
    QVERIFY(waitUntil([&] { return m_server->count("GET", u"/api/stations/7/rotation/preview"_s) >= 3; }));
    QVERIFY(!findByText(march, u"Beginnt zu schreiben:"_s));
    const auto request = m_server->requests().last();
    // Each card asks for its own month alone, not for the whole span at once.
    QCOMPARE(request.queryValue(u"months"_s), u"1"_s);
    QVERIFY(!static_cast<OverviewCard *>(march)->isHighlighted());
}

void OverviewCardsTest::aPlanInReviewWithoutFindingsUsesTheListsCounts()
{
    // The list counts 2 violations and 1 warning. They are the only source of the findings here,
    // since the month's plan below has its validation removed.
    servePlans(Json::array({overviewPlanSummary(503, kMarch, "IN_REVIEW", 2, 1)}));
    Json plan = MonthPlanDto(overviewPlanFields(kMarch, PlanStatus::InReview)).toJson();
    plan.erase("validation");
    serveMonth(kMarch, plan);
    show(new OverviewPlansRow(scope(), kOverviewStation));
    auto *findings = waitNamed<QLabel>(u"plan-month-findings"_s);
    QVERIFY(findings);
    QCOMPARE(findings->text(), u"2 Verstöße · 1 Warnung"_s);
    // One violation is enough for the colour of an excess; the warning beside it does not soften
    // it.
    QCOMPARE(colorOf(findings), tones().excessText);
    QVERIFY(findByText(m_window.get(), u"Alle sind fertig – der Plan wartet auf die Freigabe."_s));
}

void OverviewCardsTest::overdueDeadline_data()
{
    // The status is needed twice, as the word in the list and as the enum in the plan. The enum
    // travels as an int and is cast back in the test.
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("planStatus");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<QString>("link");
    QTest::newRow("writing") << u"WRITING"_s << int(PlanStatus::Writing) << true << u"Zum Plan"_s;
    QTest::newRow("released") << u"RELEASED"_s << int(PlanStatus::Released) << false << u"Plan ansehen"_s;
}

void OverviewCardsTest::overdueDeadline()
{
    QFETCH(QString, status);
    QFETCH(int, planStatus);
    QFETCH(bool, overdue);
    servePlans(Json::array({overviewPlanSummary(503, kMarch, status.toUtf8().constData())}));
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch, PlanStatus(planStatus));
    // Yesterday, 9 March, so the deadline has passed by one day in both rows. Only the plan still
    // being written is overdue; a released one no longer has a deadline to miss.
    fields.deadline = kOverviewToday.addDays(-1);
    // A validation that is present but has no findings, so that the released row can say "Keine
    // Verstöße oder Warnungen".
    fields.validation = ValidationDto(ValidationSummaryDto{0, 0, 0, 0}, {}, {}, {DaySummaryDto{kOverviewToday, {}}});
    serveMonth(kMarch, MonthPlanDto(fields).toJson());
    show(new OverviewPlansRow(scope(), kOverviewStation));
    QWidget *card = waitNamed(u"plan-month-2026-03"_s);
    QVERIFY(card);
    // The card can be found before its plan has arrived, so the link is awaited separately.
    QTRY_VERIFY(findWidget(card, u"plan-month-open"_s));
    QTEST(static_cast<QPushButton *>(findWidget(card, u"plan-month-open"_s))->text(), "link");
    auto *line = findWidget<QLabel>(card, u"plan-month-overdue-text"_s);
    // The line must exist exactly when the row says overdue. The branches below then check the
    // text of whichever line is shown.
    QCOMPARE(bool(line), overdue);
    if (line)
        QCOMPARE(line->text(), u"Planungsfrist (R09) seit 09.03. überschritten"_s);
    else
        QCOMPARE(findWidget<QLabel>(card, u"plan-month-findings"_s)->text(), u"Keine Verstöße oder Warnungen"_s);
    QCOMPARE(static_cast<OverviewCard *>(card)->isHighlighted(), overdue);
}

void OverviewCardsTest::groupedProgressWithAFinishedGroup()
{
    servePlans(Json::array({overviewPlanSummary(503, kMarch, "WRITING")}));
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    // Group 1 has both turns finished. In group 2 Max (202) is writing and Paul (204) comes after
    // him.
    fields.writingOrder = {overviewTurn(201, "Eva Berger", 1, true, 1), overviewTurn(203, "Lena Auer", 2, true, 1),
                           overviewTurn(202, "Max Moser", 3, false, 2), overviewTurn(204, "Paul Gruber", 4, false, 2)};
    fields.currentWriterUserIds = QList<qint64>{202};
    serveMonth(kMarch, MonthPlanDto(fields).toJson());
    show(new OverviewPlansRow(scope(), kOverviewStation));
    QWidget *card = waitNamed(u"plan-month-2026-03"_s);
    // The figures differ in meaning from the bars: "1/2" says that the first of two is writing,
    // while the bar shows the finished share, 0 of 2, hence 0.0. The finished group has 2/2 and
    // 1.0.
    QTRY_COMPARE(textsIn(card, u"writing-progress-text"_s),
                 (QStringList{u"DGKP · fertig · 2/2"_s, u"PFA / PA · Max M. schreibt (du) · 1/2"_s}));
    QList<qreal> fractions;
    for (auto *bar : card->findChildren<QWidget *>(u"writing-progress-bar"_s))
        fractions << bar->property("fraction").toReal();
    QCOMPARE(fractions, (QList<qreal>{1.0, 0.0}));

    // The compact card of the same month: shorter lines, the status above, the whole card opens the plan.
    const OverviewPlanMonth month = scope().read(overviewPlansProvider(kOverviewStation)).value().first();
    // Never shown, so its texts must be in place as soon as it is constructed.
    PlanMonthCard compact(scope(), kOverviewStation, month, true);
    QCOMPARE(textsIn(&compact, u"writing-progress-text"_s),
             (QStringList{u"DGKP · fertig · 2/2"_s, u"PFA / PA · Max M. (du) · 1/2"_s}));
    QCOMPARE(compact.title(), u"März"_s);
    QVERIFY(!findWidget(&compact, u"plan-month-open"_s));
}

// The server names the groups in words; the cards name them by their
// qualifications, as the group editor and the rotation section do.
void OverviewCardsTest::groupsAreNamedAsTheGroupEditorNamesThem()
{
    // Qualifications decide the names: group 1 becomes "DGKP" and group 2 "PFA / PA", without
    // STUDENT and OTHER. The plan and the preview below carry the server's words, so a card that
    // took those over would fail here.
    m_server->on("GET", u"/api/stations/7/rotation"_s,
                 Reply::json(Json::parse(R"({"stationId": 7, "anchorYear": 2026, "anchorMonth": 1, "members": [],
                     "groupsEnabled": true, "writingMonths": [],
                     "groups": [{"group": 1, "name": "Diplompflege", "qualifications": ["DGKP"]},
                                {"group": 2, "name": "Assistenz", "qualifications": ["PFA", "PA", "STUDENT", "OTHER"]}]})")));
    m_server->on("GET", u"/api/stations/7/rotation/preview"_s, [](const HttpTestServer::Request &request) {
        // April has no plan and therefore names its first writers; March has one and shows its
        // progress instead.
        if (request.queryValue(u"fromMonth"_s) != u"4"_s)
            return Reply::json(500, {{"code", "BOOM"}});
        return Reply::json(Json::array(
            {{{"year", 2026},
              {"month", 4},
              {"groups", Json::array({{{"group", 1}, {"name", "Diplompflege"},
                                       {"firstWriter", {{"id", 201}, {"displayName", "Michael Berger"}}}},
                                      {{"group", 2}, {"name", "Assistenz"},
                                       {"firstWriter", {{"id", 204}, {"displayName", "Paul Gruber"}}}}})}}}));
    });
    servePlans(Json::array({overviewPlanSummary(503, kMarch, "WRITING")}));
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    // One member in each group and both writing at once, which gives "1/1" twice.
    fields.writingOrder = {overviewTurn(201, "Michael Berger", 1, false, 1), overviewTurn(204, "Paul Gruber", 2, false, 2)};
    fields.writingOrder[0].groupName = u"Diplompflege"_s;
    fields.writingOrder[1].groupName = u"Assistenz"_s;
    fields.currentWriterUserIds = QList<qint64>{201, 204};
    serveMonth(kMarch, MonthPlanDto(fields).toJson());
    show(new OverviewPlansRow(scope(), kOverviewStation));
    QWidget *march = waitNamed(u"plan-month-2026-03"_s);
    QVERIFY(march);
    QTRY_COMPARE(textsIn(march, u"writing-progress-text"_s),
                 (QStringList{u"DGKP · Michael B. schreibt · 1/1"_s, u"PFA / PA · Paul G. schreibt · 1/1"_s}));
    QWidget *april = waitNamed(u"plan-month-2026-04"_s);
    QVERIFY(april);
    QTRY_COMPARE(textsIn(april, u"first-writer"_s), (QStringList{u"DGKP · Michael B."_s, u"PFA / PA · Paul G."_s}));
}

void OverviewCardsTest::dutyCounts_data()
{
    QTest::addColumn<QList<StaffingStatusDto>>("statuses");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QColor>("color");
    // The status says 3 on duty, though the test assigns only two people: where there is a
    // requirement, the count comes from the status and not from the assignments.
    QTest::newRow("above its maximum") << QList<StaffingStatusDto>{overviewStatus(u"F"_s, 2, 3, false, 2)} << u"3/2"_s
                                       << tones().excessText;
    // Three are required and two are there, shown as "2/3": those present come first.
    QTest::newRow("short") << QList<StaffingStatusDto>{overviewStatus(u"F"_s, 3, 2, false)} << u"2/3"_s
                           << tones().attentionText;
    // Without a status there is nothing to measure against, so the card counts the two assignments
    // and shows a plain "2" in the quiet tone.
    QTest::newRow("without requirement") << QList<StaffingStatusDto>{} << u"2"_s << tones().quietText;
    QTest::newRow("met") << QList<StaffingStatusDto>{overviewStatus(u"F"_s, 2, 2, true)} << u"2/2"_s << tones().fineText;
}

void OverviewCardsTest::dutyCounts()
{
    QFETCH(QList<StaffingStatusDto>, statuses);
    servePlans(Json::array({overviewPlanSummary(503, kMarch, "WRITING")}));
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    // Two duties of type F today, the same in each row, so the names stay "Eva B., Max M."
    // whatever the count says.
    fields.assignments = {overviewDuty(201, kOverviewToday, u"F"_s, fields), overviewDuty(202, kOverviewToday, u"F"_s, fields)};
    if (!statuses.isEmpty())
        addStaffing(fields, kOverviewToday, statuses);
    serveMonth(kMarch, MonthPlanDto(fields).toJson());
    show(new TodayOnDutyCard(scope(), kOverviewStation, false));
    auto *count = waitNamed<QLabel>(u"duty-count"_s);
    QVERIFY(count);
    QTEST(count->text(), "count");
    QTEST(colorOf(count), "color");
    QCOMPARE(textsIn(m_window.get(), u"duty-names"_s), QStringList{u"Eva B., Max M."_s});
}

// A line without shift type ("Kernzeit 07:00–15:30") takes the room its row has.
void OverviewCardsTest::aTimeWindowShowsItsWholeLabel_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("width");
    // Each form of the card gets its own narrow width, since the room for the label depends on it.
    QTest::newRow("wide card") << false << 420;
    QTest::newRow("compact card") << true << 360;
}

void OverviewCardsTest::aTimeWindowShowsItsWholeLabel()
{
    QFETCH(bool, compact);
    QFETCH(int, width);
    const QString label = u"Kernzeit 07:00–15:30"_s;
    servePlans(Json::array({overviewPlanSummary(503, kMarch, "WRITING")}));
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    // Without a shift type the line has no short code to show and relies on the label set below.
    StaffingStatusDto window = overviewStatus(std::nullopt, 2, 2, true);
    window.label = label;
    addStaffing(fields, kOverviewToday, {window});
    serveMonth(kMarch, MonthPlanDto(fields).toJson());
    show(new TodayOnDutyCard(scope(), kOverviewStation, compact), width);
    auto *shown = waitNamed<QLabel>(u"duty-label"_s);
    QVERIFY(shown);
    // Retried because the text may settle only once the row has its final width. The empty tooltip
    // goes with it: nothing has been cut off that a tooltip would have to supply.
    QTRY_COMPARE(shown->text(), label);
    QVERIFY(shown->toolTip().isEmpty());
}

void OverviewCardsTest::aKeptValueStaysAfterAFailedRefresh()
{
    // The first load succeeds and the second one, caused by the reload below, fails.
    m_server->onSequence("GET", kPlans,
                         {Reply::json(Json::array({overviewPlanSummary(503, kMarch, "WRITING")})),
                          Reply::json(500, {{"code", "BOOM"}})});
    MonthPlanDto::Fields fields = overviewPlanFields(kMarch);
    fields.assignments = {overviewDuty(201, kOverviewToday, u"N"_s, fields)};
    fields.sickDays = {SickDayMarkDto{203, kOverviewToday, 5}};
    serveMonth(kMarch, MonthPlanDto(fields).toJson());
    auto *card = new TodayOnDutyCard(scope(), kOverviewStation, true);
    show(card);
    QVERIFY(waitNamed(u"duty-line-0"_s));
    QVERIFY(findByText(card, u"1 krank"_s));
    reloadOverviewPlans(scope(), kOverviewStation);
    // Wait for the error to arrive. Checked any earlier, the line would still be there merely
    // because the refresh was under way.
    QVERIFY(waitUntil([&] { return scope().read(overviewPlansProvider(kOverviewStation)).hasError(); }));
    QVERIFY(findWidget(card, u"duty-line-0"_s));
    QVERIFY(!findWidget(card, u"overview-failure"_s));
    // One load and one reload: at this point the failure has not set off a further request.
    QCOMPARE(m_server->count("GET", kPlans), 2);
}

void OverviewCardsTest::planRowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("arrangement");
    // The row changes its arrangement at 700 pixels: 699 still stacks the cards, 700 puts them
    // side by side.
    QTest::newRow("699") << 699 << u"overview-plans-stacked"_s;
    QTest::newRow("700") << 700 << u"overview-plans-side-by-side"_s;
}

void OverviewCardsTest::planRowWidth()
{
    QFETCH(int, width);
    QFETCH(QString, arrangement);
    servePlans(Json::array());
    show(new OverviewPlansRow(scope(), kOverviewStation), width);
    QVERIFY(waitNamed(arrangement));
    const auto cards = m_window->findChildren<PlanMonthCard *>();
    QCOMPARE(cards.size(), 3);
    // Positions mean nothing until the layout has run, and a width above zero shows that it has.
    QVERIFY(waitUntil([&] { return cards.at(0)->width() > 0; }));
    if (arrangement.endsWith(u"side-by-side"_s)) {
        QCOMPARE(cards.at(0)->y(), cards.at(2)->y());
        // One pixel of difference is allowed because the width seldom divides by three: 676
        // pixels, for example, leave a remainder of 1.
        QVERIFY(qAbs(cards.at(0)->width() - cards.at(2)->width()) <= 1);
        // QRect::right() is x + width − 1, hence the extra 1. A card at 0 with a width of 225 has
        // its right edge at 224; with the next one at 237 the gap is 237 − 224 − 1 = 12. The same
        // holds for bottom() below.
        QCOMPARE(cards.at(1)->x() - cards.at(0)->geometry().right() - 1, 12);
    } else {
        QCOMPARE(cards.at(0)->x(), cards.at(2)->x());
        QCOMPARE(cards.at(1)->y() - cards.at(0)->geometry().bottom() - 1, 12);
    }
    // The window is never widened by the row.
    QCOMPARE(m_window->width(), width);
}

void OverviewCardsTest::aFailingPlanListShowsTheFailureEverywhereAndOneRetryReloadsOnce()
{
    // The first answer fails and the second is an empty list, so a single retry is enough to clear
    // the page.
    m_server->onSequence("GET", kPlans, {Reply::json(500, {{"code", "BOOM"}}), Reply::json(Json::array())});
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    int rulesOpened = 0;
    column->addWidget(new TodayOnDutyCard(scope(), kOverviewStation, false));
    column->addWidget(new OverviewPlansRow(scope(), kOverviewStation));
    column->addWidget(new StaffingDaysCard(scope(), kOverviewStation, [&] { ++rulesOpened; }));
    column->addWidget(new StaffingStripCompact(scope(), kOverviewStation, {}));
    show(page);
    // Four widgets, one shared plan list: the one failed request has to show in each of them.
    QVERIFY(waitUntil([&] { return page->findChildren<QWidget *>(u"overview-failure"_s).size() == 4; }));
    QVERIFY(findByText(page, u"Die Dienstpläne konnten nicht geladen werden."_s));
    // The failures are made before they show: wait for the one to tap.
    QWidget *retry = waitForWidget(findWidget(page, u"overview-staffing"_s), u"overview-retry"_s);
    QVERIFY(retry);
    QVERIFY(click(retry));
    QVERIFY(waitUntil([&] { return page->findChildren<QWidget *>(u"overview-failure"_s).isEmpty(); }));
    QVERIFY(waitForText(page, u"Für März gibt es noch keinen Plan."_s));
    QVERIFY(waitForWidget(page, u"overview-plans-side-by-side"_s));
    // The failed load and the retry make two. If each widget loaded or retried for itself, the
    // count would be higher.
    QCOMPARE(m_server->count("GET", kPlans), 2);
    QVERIFY(clickNamed(page, u"overview-staffing-rules"_s));
    QCOMPARE(rulesOpened, 1);
}

void OverviewCardsTest::staffingDaysOfAMonthWhosePlanFailed()
{
    // Replaces the scope from init() to move the clock to 25 March, so that the days shown run
    // into April. This has to happen before a widget is built on the scope, and the new scope
    // needs the API client overridden again.
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return QDateTime(QDate(2026, 3, 25), QTime(9, 0)); }});
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The list does name a plan for April. It is the request for the month itself that fails
    // below.
    servePlans(Json::array({overviewPlanSummary(503, kMarch, "RELEASED"), overviewPlanSummary(504, kApril, "WRITING")}));
    MonthPlanDto::Fields march = overviewPlanFields(kMarch, PlanStatus::Released);
    // One N is required and none is assigned, which gives the label "−1 N". The other days of
    // March have no shortage and count as sufficiently staffed.
    addStaffing(march, QDate(2026, 3, 26), {overviewStatus(u"N"_s, 1, 0, false)});
    serveMonth(kMarch, MonthPlanDto(march).toJson());
    m_server->on("GET", u"/api/stations/7/plans/2026/4"_s, Reply::json(500, {{"code", "BOOM"}}));
    show(new StaffingDaysCard(scope(), kOverviewStation, {}));
    QWidget *today = waitNamed(u"staffing-day-2026-03-25"_s);
    QVERIFY(today);
    QCOMPARE(toolTipAsRead(today->toolTip()), u"Mi, 25.03.2026: ausreichend besetzt"_s);
    QWidget *tomorrow = findWidget(m_window.get(), u"staffing-day-2026-03-26"_s);
    QCOMPARE(tomorrow->property("label").toString(), u"−1 N"_s);
    QCOMPARE(toolTipAsRead(tomorrow->toolTip()), u"Do, 26.03.2026: −1 N"_s);
    QWidget *april = findWidget(m_window.get(), u"staffing-day-2026-04-01"_s);
    // A month whose plan could not be loaded is treated like one without a plan, rather than as
    // sufficiently staffed.
    QCOMPARE(april->property("state").toInt(), int(DayStaffingState::NoPlan));
    QCOMPARE(april->property("label").toString(), u"–"_s);
    QCOMPARE(toolTipAsRead(april->toolTip()), u"Mi, 01.04.2026: noch kein Plan"_s);
    // Fourteen days from 25 March to 7 April: seven in March and seven in April. The seven in
    // April are the "7 Tage" of the sentence below.
    QCOMPARE(m_window->findChildren<QWidget *>(QRegularExpression(u"^staffing-day-"_s)).size(), 14);
    QCOMPARE(findWidget<QLabel>(m_window.get(), u"staffing-sentence"_s)->text(),
             u"An 1 Tag fehlt Personal (Do 26.03.); für 7 Tage gibt es noch keinen Plan."_s);
}

void OverviewCardsTest::newColleagues()
{
    m_server->on("GET", u"/api/organizations/3/login-codes"_s,
                 Reply::json(Json::array({invite(1, "Julia", 1), invite(2, "Tobias", 0), invite(3, nullptr, 4),
                                          invite(4, "Nina", -2, "PERSONAL_LOGIN"), invite(5, "Lea", 6, "PERSONAL_INVITE", 9),
                                          invite(6, "Ida", 8, "PERSONAL_INVITE", nullptr), invite(7, "Eva", 9)})));
    m_server->on("GET", u"/api/stations/7/members"_s,
                 Reply::json(Json::array({{{"userId", 201}, {"displayName", "Eva Berger"}, {"role", "EMPLOYEE"}, {"weeklyMinutes", 2400},
                                           {"qualification", "DGKP"}},
                                          {{"userId", 202}, {"displayName", "Max Moser"}, {"role", "EMPLOYEE"}, {"weeklyMinutes", 1200}},
                                          {{"userId", 203}, {"displayName", "Lena Auer"}, {"role", "EMPLOYEE"}, {"qualification", "PA"}},
                                          {{"userId", 204}, {"displayName", "Paul Gruber"}, {"role", "EMPLOYEE"}, {"active", false}}}))
                     .delayed(150));
    int teamOpened = 0;
    auto *card = new NewColleaguesCard(scope(), 3, kOverviewStation, u"Interne 3"_s, [&] { ++teamOpened; }, false);
    show(card, 420);
    QVERIFY(waitForWidget(card, u"open-code-1"_s));
    // The members have not answered yet: no hint.
    QVERIFY(!findWidget(card, u"new-colleagues-hint"_s));
    QCOMPARE(textsIn(card, u"open-code-text"_s),
             (QStringList{u"Julia H. – noch nicht eingelöst · 1 Tag"_s, u"Tobias H. – noch nicht eingelöst · läuft heute ab"_s,
                          u"ohne Namen – noch nicht eingelöst · 4 Tage"_s}));
    QCOMPARE(findWidget<OverviewNote>(card, u"open-codes-more"_s)->text(), u"und 2 weitere"_s);
    // The codes are requested before the members, so they are the first request the server saw.
    const auto codes = m_server->requests().first();
    QCOMPARE(codes.path, u"/api/organizations/3/login-codes"_s);
    QCOMPARE(codes.queryValue(u"status"_s), u"ACTIVE"_s);
    QCOMPARE(codes.queryValue(u"stationId"_s), u"7"_s);

    QWidget *hint = waitForWidget(card, u"new-colleagues-hint"_s);
    QVERIFY(hint);
    QCOMPARE(findWidget<QLabel>(hint, u"new-colleagues-hint-text"_s)->text(),
             u"2 Personen im Team ohne Wochenstunden oder Qualifikation"_s);
    QVERIFY(click(hint));
    QCOMPARE(teamOpened, 1);

    // A narrow window opens the quick login codes as a page.
    QVERIFY(clickNamed(card, u"new-colleagues-create"_s));
    QVERIFY(waitUntil([&] {
        const auto pages = detailPagesOver(m_window.get());
        return !pages.isEmpty() && pages.last()->title() == u"Login-Codes erstellen"_s;
    }));
    QVERIFY(findWidget(detailPagesOver(m_window.get()).last(), u"quick-login-codes"_s));
}

void OverviewCardsTest::openCodesThatFail()
{
    m_server->on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(500, {{"code", "BOOM"}}));
    m_server->on("GET", u"/api/stations/7/members"_s, Reply::json(Json::array()));
    // Codes and members load separately: here the codes fail while the members answer with an
    // empty team, which gives no reason for a hint.
    show(new NewColleaguesCard(scope(), 3, kOverviewStation, u"Interne 3"_s, {}, true));
    QVERIFY(waitForText(m_window.get(), u"Offene Codes konnten nicht geladen werden."_s));
    QVERIFY(!findWidget(m_window.get(), u"new-colleagues-hint"_s));
    // The way to all codes stays open even though the card could not load its own.
    QVERIFY(clickNamed(m_window.get(), u"new-colleagues-all-codes"_s));
    QVERIFY(waitUntil([&] {
        const auto pages = detailPagesOver(m_window.get());
        return !pages.isEmpty() && pages.last()->title() == u"Login-Codes"_s;
    }));
}

VELMORANTHIX_TEST_MAIN(OverviewCardsTest)

} // namespace overview_cards_test
#include "overview_cards_test.moc"
