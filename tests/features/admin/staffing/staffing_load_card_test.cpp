// The staffing load card headless against the loopback server: station 7's
// plan of March 2026 (the overview samples' plan) read through the plan
// repository. The hints of a missing plan, a failed load and a window, the
// skeleton while loading, the strip's cells with their keys, tooltips and
// red weekend numbers, the compact form, and a failed reload that keeps
// the plan.

#include "features/admin/staffing/staffing_preview.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "features/admin/staffing/staffing_rule.h"

#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace staffing_load_card_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

const YearMonth kMarch(2026, 3);
// The card asks this list first and reads the month's own plan only when the list names that
// month, so a test with a plan has to answer both paths.
const QString kPlans = u"/api/stations/7/plans"_s;
const QString kMarchPlan = u"/api/stations/7/plans/2026/3"_s;

using W = StaffingWeekday;

// At most one F on Monday to Friday.
StaffingRuleDraftPtr weekdayMaximum(StaffingTarget target = StaffingTarget::ShiftType,
                                    std::optional<qint64> typeId = 1)
{
    // The defaults give a countable rule. Passing nullopt as typeId stands for a shift type not
    // chosen yet, and StaffingTarget::Window for a rule the preview cannot count.
    StaffingRuleDraftOptions options;
    options.bound = StaffingBound::AtMost;
    // Saturday and Sunday are outside the filter, so the strip also has days on which the rule
    // does not apply.
    const StaffingDays days{{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri}, StaffingMonthDays::All, StaffingHolidays::AsSunday};
    return std::make_shared<StaffingRuleDraft>(days, 1, QString(), 1, std::nullopt, typeId, target,
                                               std::optional(LocalTime(19, 30)), std::optional(LocalTime(7, 0)),
                                               options);
}

QStringList hintsIn(QWidget *root)
{
    // All hints are gathered, so comparing with a list of one also proves that no second hint is
    // there, and an empty list means none at all.
    QStringList texts;
    for (auto *label : root->findChildren<QLabel *>(u"staffing-strip-hint"_s))
        texts << label->text();
    return texts;
}

} // namespace

class StaffingLoadCardTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test, so requests counted by the server and
    // cached plans do not carry over.
    void init();
    void cleanup();

    void aMonthWithoutPlanGivesTheHint();
    void aFailedLoadGivesItsHintAndNoRetry();
    void loadingShowsSkeletonRows();
    void aWindowGivesItsHint();
    void cellsCarryKeysTooltipsAndRedWeekends();
    void theCompactForm();
    void newInputsAreComputedAgain();
    void aFailedReloadKeepsThePlan();
    void holidayNotesLine();

private:
    ProviderScope &scope() { return m_env->scope(); }
    StaffingLoadCard *show(QList<StaffingRuleDraftPtr> drafts, bool compact = false, int width = 760);
    void serveMarch();

    // Declared in the order of creation. Members are destroyed in reverse, which gives the same
    // order as cleanup: window, scope, server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void StaffingLoadCardTest::init()
{
    // The server comes first because its address goes into the client below. Both overrides must
    // stand before show() builds a card that reads from the scope.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    Session session;
    // User 202 is also one of the two persons with a duty on the 2nd.
    session.user.id = 202;
    scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
    m_window = std::make_unique<QWidget>();
}

void StaffingLoadCardTest::cleanup()
{
    // The card was given a reference to the scope, so the window goes before the scope, and the
    // server goes last because the client points at it.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Call it once per test: it gives m_window a layout, and Qt does not replace a layout that is
// already set. The window owns the returned card.
StaffingLoadCard *StaffingLoadCardTest::show(QList<StaffingRuleDraftPtr> drafts, bool compact, int width)
{
    auto *card = new StaffingLoadCard(scope(), kOverviewStation, kMarch, std::move(drafts), {}, compact);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(card);
    // The stretch takes the spare height of the window, so the card is not pulled to 600 pixels.
    layout->addStretch(1);
    m_window->resize(width, 600);
    m_window->show();
    return card;
}

// Two F on Monday the 2nd, one on Tuesday the 3rd.
void StaffingLoadCardTest::serveMarch()
{
    // The sample plan serves as the base and only its duties are replaced, which makes the
    // expected counts 2 on the 2nd, 1 on the 3rd and 0 elsewhere.
    MonthPlanDto::Fields plan = overviewPlanFields(kMarch);
    plan.assignments = {overviewDuty(201, QDate(2026, 3, 2), u"F"_s, plan),
                        overviewDuty(202, QDate(2026, 3, 2), u"F"_s, plan),
                        overviewDuty(203, QDate(2026, 3, 3), u"F"_s, plan)};
    // The summary repeats the plan's id and month; without it the card would stop at the hint for
    // a missing plan.
    m_server->on("GET", kPlans, Reply::json(Json::array({overviewPlanSummary(plan.id, kMarch, "WRITING")})));
    m_server->on("GET", kMarchPlan, Reply::json(MonthPlanDto(plan).toJson()));
}

void StaffingLoadCardTest::aMonthWithoutPlanGivesTheHint()
{
    // The list is not empty but names April only, so the month has to be compared and not just the
    // presence of a plan.
    m_server->on("GET", kPlans, Reply::json(Json::array({overviewPlanSummary(9, YearMonth(2026, 4), "WRITING")})));
    auto *card = show({weekdayMaximum()});
    const QString expected = u"Für "_s + formatYearMonth(kMarch)
                             + u" gibt es noch keinen Plan – die Vorschau erscheint mit den ersten Einträgen."_s;
    // The reply arrives through the event loop, so the check is repeated until the hint is there.
    QTRY_COMPARE(hintsIn(card), QStringList{expected});
    QVERIFY(!card->findChild<QWidget *>(u"staffing-strip-1"_s));
    QVERIFY(!card->findChild<QLabel *>(u"staffing-strip-summary"_s)->isVisibleTo(card));
    QCOMPARE(m_server->count("GET", kMarchPlan), 0);  // the list said there is none
}

void StaffingLoadCardTest::aFailedLoadGivesItsHintAndNoRetry()
{
    m_server->on("GET", kPlans, Reply::json(500, {{"code", "BOOM"}}));
    auto *card = show({weekdayMaximum()});
    QTRY_COMPARE(hintsIn(card),
                 QStringList{u"Der Plan für "_s + formatYearMonth(kMarch) + u" konnte nicht geladen werden."_s});
    // No button of any kind, hence nothing to retry with.
    QVERIFY(card->findChildren<QAbstractButton *>().isEmpty());
    QVERIFY(!card->findChild<QWidget *>(u"staffing-strip-legend"_s));
}

void StaffingLoadCardTest::loadingShowsSkeletonRows()
{
    // The delay keeps the answer away long enough for the two checks right after show() to meet
    // the loading state.
    m_server->on("GET", kPlans, Reply::json(Json::array()).delayed(400));
    auto *card = show({weekdayMaximum()});
    QVERIFY(card->findChild<QWidget *>(u"staffing-strip-loading"_s));
    QVERIFY(hintsIn(card).isEmpty());
    // The late answer is an empty list, so the skeleton ends in a single hint.
    QTRY_COMPARE(hintsIn(card).size(), 1);
}

void StaffingLoadCardTest::aWindowGivesItsHint()
{
    serveMarch();
    // The first rule could be previewed by itself; one window among the rules is enough to give up
    // the whole preview.
    auto *card = show({weekdayMaximum(), weekdayMaximum(StaffingTarget::Window, std::nullopt)});
    QTRY_COMPARE(hintsIn(card), QStringList{u"Die Vorschau gibt es nur für Dienstarten und Tag- oder Nachtdienste."_s});
    QVERIFY(!card->load());
}

void StaffingLoadCardTest::cellsCarryKeysTooltipsAndRedWeekends()
{
    serveMarch();
    auto *card = show({weekdayMaximum()});
    // The strip appears only after both replies. Once one cell is there, the others are looked up
    // without waiting.
    QWidget *monday = waitForWidget(card, u"staffing-strip-2"_s);
    QVERIFY(monday);
    // Two entered where one is allowed: 2/1 reads as too many.
    QCOMPARE(toolTipAsRead(monday->toolTip()), formatDateWithWeekday(QDate(2026, 3, 2)) + u": 2/1 zu viele"_s);
    // The same height is used further down: a row starts 38 plus a gap of 4 below the one before
    // it.
    QCOMPARE(monday->height(), 38);
    QVERIFY(monday->width() >= 16 && monday->width() <= 48);
    // 1 March 2026 is a Sunday and outside the rule, yet its number keeps the red of a weekend.
    QWidget *sunday = card->findChild<QWidget *>(u"staffing-strip-1"_s);
    QCOMPARE(toolTipAsRead(sunday->toolTip()), formatDateWithWeekday(QDate(2026, 3, 1)) + u": gilt nicht"_s);
    QCOMPARE(sunday->palette().color(QPalette::WindowText), staffingColors().alert);
    QWidget *tuesday = card->findChild<QWidget *>(u"staffing-strip-3"_s);
    QCOMPARE(toolTipAsRead(tuesday->toolTip()), formatDateWithWeekday(QDate(2026, 3, 3)) + u": 1/1 voll"_s);
    // On a weekday the number takes the colour of the load, here that of a full day.
    QCOMPARE(tuesday->palette().color(QPalette::WindowText), staffingLoadColors(StaffingDayLoad::Full).text);
    QVERIFY(card->findChild<QWidget *>(u"staffing-strip-31"_s));
    // There is one cell per day of the month and no filler after the 31st.
    QVERIFY(!card->findChild<QWidget *>(u"staffing-strip-32"_s));
    // Sixteen to a row at this width: the 17th starts the second row.
    QCOMPARE(card->findChild<QWidget *>(u"staffing-strip-17"_s)->y(), sunday->y() + 38 + 4);

    QCOMPARE(card->findChild<QLabel *>(u"staffing-strip-summary"_s)->text(),
             u"Am 2.3. sind 2 eingetragen – erlaubt ist 1."_s);
    QCOMPARE(card->findChild<QLabel *>(u"staffing-strip-unit"_s)->text(), u"eingetragen / erlaubt"_s);
    QWidget *legend = card->findChild<QWidget *>(u"staffing-strip-legend"_s);
    QVERIFY(legend && legend->isVisibleTo(card));
    QVERIFY(findByText(legend, u"zu viele"_s));
    QVERIFY(hintsIn(card).isEmpty());
}

void StaffingLoadCardTest::theCompactForm()
{
    serveMarch();
    auto *card = show({weekdayMaximum()}, true, 360);
    QWidget *monday = waitForWidget(card, u"staffing-strip-2"_s);
    QVERIFY(monday);
    // The compact cells are 26 high instead of 38.
    QCOMPARE(monday->height(), 26);
    // The short summary replaces the sentence: the 3rd is the full day, the 2nd the one with too
    // many.
    QCOMPARE(card->findChild<QLabel *>(u"staffing-strip-summary"_s)->text(), u"März: 1 Tag voll, 1 Tag zu viele"_s);
    // The legend is not built at all in this form, while the unit label exists and is merely
    // hidden, hence the two kinds of check.
    QVERIFY(!card->findChild<QWidget *>(u"staffing-strip-legend"_s));
    QVERIFY(!card->findChild<QLabel *>(u"staffing-strip-unit"_s)->isVisibleTo(card));
}

void StaffingLoadCardTest::newInputsAreComputedAgain()
{
    serveMarch();
    auto *card = show({weekdayMaximum()});
    QVERIFY(waitForWidget(card, u"staffing-strip-2"_s));
    // Only the rules change. The hint is compared at once, without waiting, so the card must
    // compute again within this call.
    card->setRequirements({weekdayMaximum(StaffingTarget::ShiftType, std::nullopt)}, {});
    QCOMPARE(hintsIn(card), QStringList{u"Bitte zuerst eine Dienstart wählen."_s});
    QVERIFY(!card->load());
    QCOMPARE(m_server->count("GET", kMarchPlan), 1);  // the plan is not read again
}

void StaffingLoadCardTest::aFailedReloadKeepsThePlan()
{
    serveMarch();
    auto *card = show({weekdayMaximum()});
    // The plan has to be loaded before the answer is swapped, otherwise this would test a failed
    // first load.
    QVERIFY(waitForWidget(card, u"staffing-strip-2"_s));
    m_server->on("GET", kPlans, Reply::json(500, {{"code", "BOOM"}}));
    // Dropping the cached result makes the provider ask the server again, which now answers with
    // the error.
    scope().invalidate(staffingPreviewPlanProvider(PlanKey(kOverviewStation, kMarch)));
    // Waits until the failure has really arrived; the checks below would also pass while the
    // reload was still under way.
    QTRY_VERIFY(scope().read(staffingPreviewPlanProvider(PlanKey(kOverviewStation, kMarch))).hasError());
    // On a first load the same error gives a hint. Here the earlier plan is still at hand, so the
    // card goes on showing its load.
    QVERIFY(hintsIn(card).isEmpty());
    QVERIFY(card->load().has_value());
}

void StaffingLoadCardTest::holidayNotesLine()
{
    // January 2025, Monday to Saturday: both holidays fall out as Sundays.
    const StaffingDays days{{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri, W::Sat}, StaffingMonthDays::All,
                            StaffingHolidays::AsSunday};
    // This widget takes the computed notes directly, so the test needs neither the server nor a
    // card.
    StaffingHolidayNotes notes(StaffingDayPreview::of(days, YearMonth(2025, 1)).notes);
    auto *text = notes.findChild<QLabel *>(u"staffing-holiday-notes-text"_s);
    QVERIFY(text);
    QCOMPARE(text->text(),
             u"Neujahr 1.1. ausgenommen (wie Sonntag) · Heilige Drei Könige 6.1. ausgenommen (wie Sonntag)"_s);
    // Plain text keeps Qt from guessing the format and reading a name as markup.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->palette().color(QPalette::WindowText), staffingColors().alert);
    QVERIFY(!notes.isHidden());

    // With every day chosen, a holiday counted as a Sunday is still included, so there is nothing
    // to note and the line stays hidden.
    const StaffingHolidayNotes none(StaffingDayPreview::of(StaffingDays::everyDay(), YearMonth(2025, 1)).notes);
    QVERIFY(none.isHidden());
}

VELMORANTHIX_TEST_MAIN(StaffingLoadCardTest)

} // namespace staffing_load_card_test

#include "staffing_load_card_test.moc"
