// The calculator end to end through the router with a signed-in station
// administrator, opened from the staffing section: adopting the result leaves
// without the leave question and the section shows the two new unsaved
// requirements; opened directly, leaving goes to the staffing section; a
// dirty page asks before a system back; reopening loads afresh.

#include "features/admin/admin_leave_guard.h"
#include "features/admin/calculator/staffing_suggestion.h"
#include "features/admin/staffing/calculator/staffing_calculator_screen.h"
#include "features/admin/staffing/staffing_section.h"

#include "core/router/app_router.h"
#include "core/state/provider.h"

#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/samples/calculator_samples.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace staffing_calculator_app_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

const QString kCalculator = u"/api/stations/7/staffing-calculator"_s;
// A route of the app's own router; kCalculator and kStaffing beside it are request paths on the
// test server.
const QString kLocation = u"/admin/staffing/calculator"_s;
const QString kStaffing = u"/api/stations/7/staffing"_s;

// Two requirements of station 7, no settings, no plan.
void serveStaffing(HttpTestServer &server)
{
    // The two entries become the two drafts that openFromStaffing() waits for; adopting then has
    // to bring the count from 2 to 4.
    server.on("GET", kStaffing,
              Reply::json(Json::array({{{"id", 11}, {"shiftTypeId", 1}, {"minCount", 2}, {"label", ""}, {"active", true}},
                                       {{"id", 12}, {"shiftTypeId", 3}, {"minCount", 1}, {"label", ""}, {"active", true}}})));
    server.on("GET", kStaffing + u"/settings"_s,
              Reply::json({{"minDutyMinutes", nullptr}, {"minDutyActive", false}, {"maxWishFreePerMonth", nullptr}}));
    server.on("GET", u"/api/stations/7/shift-types"_s, Reply::json(sampleShiftTypes()));
    server.on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
}

FixtureUser stationAdmin()
{
    FixtureUser user;
    // The station id 7 has to match the id in the request paths above, otherwise the app would ask
    // for paths that have no reply.
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// The shown widget of that name (pages below keep theirs).
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name, int timeoutMs = 8000)
{
    // Stays null when the time runs out, because the result of waitUntil() is dropped; callers
    // test the pointer instead.
    T *found = nullptr;
    (void)waitUntil(
        [&] {
            for (T *widget : root->findChildren<T *>(name)) {
                if (widget->isVisible()) {
                    found = widget;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// run has its own app and server replies.
class StaffingCalculatorAppTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void adoptingHandsTheSuggestionOverAndLeaves();
    void openedDirectlyLeavingGoesToTheStaffingSection();
    void aSystemBackWhileDirtyAsksFirst();
    void theBranchTabWhileDirtyAsksFirst_data();
    void theBranchTabWhileDirtyAsksFirst();
    void reopeningLoadsAfresh();
    void theNarrowTitleIsWhole();

private:
    [[nodiscard]] bool openFromStaffing(QSize size = QSize(1280, 820));

    std::unique_ptr<AppFixture> m_app;
    // The timings as they were before the test; cleanup() puts them back.
    CalculatorTimings m_timings;
};

void StaffingCalculatorAppTest::init()
{
    // calculatorTimings() hands out shared state that outlives a test, so the copy must be taken
    // before the next line shortens the debounce.
    m_timings = calculatorTimings();
    calculatorTimings().previewDebounce = 50ms;
    m_app = std::make_unique<AppFixture>();
    m_app->signIn(stationAdmin());
    // The load and the preview answer with the same sample, so the figures shown do not depend on
    // what a test types. Both replies are registered before the app starts and can ask.
    m_app->server().on("GET", kCalculator, Reply::json(sampleCalculatorState().toJson()));
    m_app->server().on("POST", kCalculator + u"/preview"_s, Reply::json(sampleCalculatorState().toJson()));
    serveStaffing(m_app->server());
}

void StaffingCalculatorAppTest::cleanup()
{
    // The app goes first, so that no calculator page is alive while the shared timings change
    // back.
    m_app.reset();
    calculatorTimings() = m_timings;
}

// Starts on the staffing section and enters the calculator through its button, so the section lies
// beneath it in the history. Returns false at the first step that fails and true once the
// residents field of level 3 is visible.
bool StaffingCalculatorAppTest::openFromStaffing(QSize size)
{
    if (!m_app->start(u"/admin/staffing"_s, size))
        return false;
    auto *section = shown<StaffingSection>(m_app->window(), u"staffing-section"_s);
    // Seeing the section is not enough: two drafts show that its data has arrived.
    if (!section || !waitUntil([&] { return section->drafts().size() == 2; }))
        return false;
    if (!click(shown(m_app->window(), u"open-staffing-calculator"_s)))
        return false;
    return shown(m_app->window(), u"calc-residents-3"_s) != nullptr;
}

void StaffingCalculatorAppTest::adoptingHandsTheSuggestionOverAndLeaves()
{
    QVERIFY(openFromStaffing());
    QCOMPARE(m_app->location(), kLocation);
    // Gives the page unsaved input. On an untouched page the leave question would be missing
    // anyway, and its absence further down would prove nothing.
    QVERIFY(typeInto(shown<QLineEdit>(m_app->window(), u"calc-residents-3"_s), u"9"_s));
    QVERIFY(click(shown(m_app->window(), u"calc-adopt"_s)));
    QVERIFY(waitForText(m_app->window(), u"Als Besetzungsvorgabe übernehmen?"_s));
    QVERIFY(clickText(m_app->window(), u"Übernehmen"_s));

    QTRY_COMPARE(m_app->location(), u"/admin/staffing"_s);
    QVERIFY(!findByText(m_app->window(), u"Änderungen verwerfen?"_s));
    // shown() waits out its whole limit when it finds nothing. With the default of 8000 ms a
    // single try would outlast the 5 s that QTRY_VERIFY allows, hence the 200.
    QTRY_VERIFY(!shown(m_app->window(), u"calc-residents-3"_s, 200));

    // The section takes the suggestion: two new requirements, unsaved.
    auto *section = shown<StaffingSection>(m_app->window(), u"staffing-section"_s);
    QVERIFY(section);
    // The expected figures come from the same sample that the preview replies with, so they hold
    // although a 9 was typed.
    const StaffingSuggestion suggestion = StaffingSuggestion::of(7, sampleCalculatorState().result);
    QTRY_COMPARE(section->drafts().size(), 4);
    // Indexes 0 and 1 are the requirements from the server; the new ones follow at 2 for all
    // persons and at 3 for the DGKP persons.
    QCOMPARE(section->drafts().at(2)->count(), std::optional<qint64>(suggestion.persons));
    QCOMPARE(section->drafts().at(3)->count(), std::optional<qint64>(suggestion.dgkpPersons));
    QVERIFY(section->isDirty());
    QVERIFY(!m_app->scope().read(pendingStaffingSuggestionProvider));  // taken
    // Adopting writes nothing to the server, neither the requirements nor the calculator's own
    // input.
    QCOMPARE(m_app->server().count("PUT", kStaffing), 0);
    QCOMPARE(m_app->server().count("PUT", kCalculator), 0);
}

void StaffingCalculatorAppTest::openedDirectlyLeavingGoesToTheStaffingSection()
{
    // Started on the calculator itself, so there is no staffing page beneath it to go back to.
    QVERIFY(m_app->start(kLocation));
    QVERIFY(shown(m_app->window(), u"calc-residents-3"_s));
    QVERIFY(click(shown(m_app->window(), u"calc-back"_s)));
    QTRY_COMPARE(m_app->location(), u"/admin/staffing"_s);
}

void StaffingCalculatorAppTest::aSystemBackWhileDirtyAsksFirst()
{
    QVERIFY(openFromStaffing());
    QVERIFY(typeInto(shown<QLineEdit>(m_app->window(), u"calc-residents-3"_s), u"12"_s));
    shown(m_app->window(), u"calc-residents-3"_s)->clearFocus();
    QTest::keyClick(m_app->window(), Qt::Key_Left, Qt::AltModifier);
    QVERIFY(waitForText(m_app->window(), u"Änderungen verwerfen?"_s));
    QCOMPARE(m_app->location(), kLocation);
    QVERIFY(clickText(m_app->window(), u"Verwerfen"_s));
    QTRY_COMPARE(m_app->location(), u"/admin/staffing"_s);
    // The discarded page must not leave its mark in the guard, which would still report unsaved
    // changes after the page is gone.
    QVERIFY(!m_app->scope().read(adminLeaveGuardProvider)->hasUnsavedChanges());
}

void StaffingCalculatorAppTest::theBranchTabWhileDirtyAsksFirst_data()
{
    QTest::addColumn<QSize>("size");
    // The navigation entry has the same name at both sizes, so one test body serves both rows.
    QTest::newRow("rail") << QSize(1280, 820);
    QTest::newRow("bar") << QSize(400, 700);
}

// Answers the question both ways in one run: cancelling keeps the page and the typed 12,
// confirming then leads to the overview.
void StaffingCalculatorAppTest::theBranchTabWhileDirtyAsksFirst()
{
    QFETCH(QSize, size);
    QVERIFY(openFromStaffing(size));
    QVERIFY(typeInto(shown<QLineEdit>(m_app->window(), u"calc-residents-3"_s), u"12"_s));
    // "Verwaltung" again goes back to the overview, dropping the page: not without asking.
    QVERIFY(click(shown(m_app->window(), u"nav-/admin"_s)));
    QWidget *dialog = shown(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog && findByText(dialog, u"Änderungen verwerfen?"_s));
    QVERIFY(clickNamed(dialog, u"confirm-dialog-cancel"_s));
    QVERIFY(waitForWidgetGone(m_app->window(), u"confirm-dialog"_s));
    // Lets outstanding work finish first, so that a navigation which came late in spite of the
    // cancel would still be noticed.
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->location(), kLocation);
    QCOMPARE(shown<QLineEdit>(m_app->window(), u"calc-residents-3"_s)->text(), u"12"_s);

    QVERIFY(click(shown(m_app->window(), u"nav-/admin"_s)));
    // Looked up anew, because the first dialog is gone and its pointer must not be used again.
    dialog = shown(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QTRY_COMPARE(m_app->location(), u"/admin"_s);
    QTRY_VERIFY(!m_app->scope().read(adminLeaveGuardProvider)->hasUnsavedChanges());
    QCOMPARE(m_app->server().count("PUT", kCalculator), 0);
}

// Written for a bug: at 400 px the bar read "Besetzungsvorgaben-Rech…".
void StaffingCalculatorAppTest::theNarrowTitleIsWhole()
{
    QVERIFY(m_app->start(kLocation, QSize(400, 700)));
    QVERIFY(shown(m_app->window(), u"calc-residents-3"_s));
    QLabel *title = nullptr;
    // The assignment sits inside the condition, so every retry searches again and title holds the
    // label once the check passes.
    QTRY_VERIFY((title = shown<QLabel>(m_app->window(), u"page-title"_s)) != nullptr);
    QCOMPARE(title->accessibleName(), u"Besetzungsvorgaben-Rechner"_s);
    // The visible text may be broken into lines, so the breaks are taken out before comparing;
    // text() returns a copy and the label keeps its own. The accessible name above must hold the
    // title unbroken.
    QTRY_COMPARE(title->text().remove(u'\n'), u"Besetzungsvorgaben-Rechner"_s);
    QVERIFY(title->width() < m_app->window()->width());
    // Every line of it within the label.
    for (const QString &line : title->text().split(u'\n'))
        QVERIFY(title->fontMetrics().horizontalAdvance(line) <= title->width());
    // One line break means two lines, so two line spacings must fit into the label's height.
    QVERIFY(title->fontMetrics().lineSpacing() * int(title->text().count(u'\n') + 1) <= title->height());
}

void StaffingCalculatorAppTest::reopeningLoadsAfresh()
{
    QVERIFY(openFromStaffing());
    QVERIFY(click(shown(m_app->window(), u"calc-back"_s)));
    QTRY_COMPARE(m_app->location(), u"/admin/staffing"_s);
    // The old page must be gone and all requests finished before they are counted, otherwise a
    // late one could pass for the reload.
    QTRY_VERIFY(!shown(m_app->window(), u"calc-residents-3"_s, 200));
    QVERIFY(m_app->settle());
    // Taken as a base instead of assuming a number; the check below then asks for exactly one more
    // load.
    const int loads = m_app->server().count("GET", kCalculator);
    m_app->router().push(kLocation);
    QVERIFY(shown(m_app->window(), u"calc-residents-3"_s));
    QTRY_COMPARE(m_app->server().count("GET", kCalculator), loads + 1);
}

VELMORANTHIX_TEST_MAIN(StaffingCalculatorAppTest)

}  // namespace staffing_calculator_app_test

#include "staffing_calculator_app_test.moc"
