/*
 * Checks the plan screen's menu, its wide and narrow headers and the flow for reporting a
 * colleague sick, against the shared fixture. Each test sets a role first, then builds the widget
 * on the fixture's scope and hands it a plan or a null one. Actions are triggered through the menu
 * or by clicking named widgets, and the outcome is read from providers, recorded requests or the
 * widget tree. Work that finishes later is polled with waitUntil, so the checks don't depend on a
 * fixed delay.
 */
#include "features/plan/widgets/plan_header.h"

#include "core/session/month_cursor.h"
#include "core/settings/settings_controller.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/pill.h"
#include "core/widgets/plan_status_chip.h"
#include "features/plan/plan_providers.h"
#include "plan_flow_fixture.h"

#include "support/settle.h"
#include "support/test_main.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace plan_header_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace plan_flow;

namespace {

// The entries' keys in order, "-" for a divider, "(x)" around a disabled one.
QStringList entriesOf(QMenu *menu)
{
    // Reads object names rather than labels, so the expected lists don't depend on translated
    // text. A divider, a disabled menu-writing-order and an enabled menu-legend come out as "-",
    // "(menu-writing-order)" and "menu-legend".
    QStringList names;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            names << u"-"_s;
        else
            names << (action->isEnabled() ? action->objectName() : u"("_s + action->objectName() + u")"_s);
    }
    return names;
}

// Null when the menu has no such entry, which currentMonth uses to check that an entry is gone.
QAction *entry(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// A widget that doesn't exist counts as not visible, so a negative check passes both for a hidden
// widget and for one that was never created.
bool visible(QWidget *root, const QString &name)
{
    QWidget *widget = findWidget(root, name);
    return widget && widget->isVisible();
}

// The station's plan list as the server would send it, with ids counting up from 500: three months
// get 500, 501 and 502.
Json planList(const QList<YearMonth> &months)
{
    Json list = Json::array();
    qint64 id = 500;
    for (const YearMonth &month : months)
        list.push_back(Json{{"id", id++}, {"year", month.year()}, {"month", month.month()}, {"status", "WRITING"}});
    return list;
}

} // namespace

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included at the end of the
// file, after the class.
class PlanHeaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Fixture::initTheme(); }
    // QtTest runs init and cleanup around each data row too, so no row sees the requests,
    // overrides or month left by the row before.
    void init() { m_fx = std::make_unique<Fixture>(); }
    void cleanup() { m_fx.reset(); }

    // --- The plan menu -------------------------------------------------------

    void menuEntries_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("member"); // of the selected station
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("loaded");
        // Carried as an int and cast back to PlanStatus in menuEntries.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("otherMonth");
        QTest::addColumn<QStringList>("entries");

        // Splits at single spaces. Where a list is spread over several literals, the space at the
        // end of a piece matters: without it two neighbouring keys would merge into one.
        const auto list = [](const QString &joined) { return joined.split(u' '); };
        QTest::newRow("narrow lead") << Role::StationAdmin << true << true << true << int(PlanStatus::Writing) << false
                                     << list(u"menu-history status-IN_REVIEW - menu-writing-order menu-legend "
                                             "menu-reload - menu-print menu-csv - menu-sick-report menu-sick-report-for"_s);
        // The plan is in review and the user may edit, yet neither menu-history nor a status entry
        // is expected: compact is false, and those belong to the narrow menu.
        QTest::newRow("wide lead: no history, no moves")
            << Role::StationAdmin << true << false << true << int(PlanStatus::InReview) << false
            << list(u"menu-writing-order menu-legend menu-reload - menu-print menu-csv - menu-sick-report "
                    "menu-sick-report-for"_s);
        // With a null plan the status move, print, CSV and the report for others drop out, and the
        // writing order is listed but disabled. The print section vanishes with its divider, so no
        // two dividers meet.
        QTest::newRow("narrow lead before the plan loads")
            << Role::StationAdmin << true << true << false << int(PlanStatus::Writing) << false
            << list(u"menu-history - (menu-writing-order) menu-legend menu-reload - menu-sick-report"_s);
        // Same as the row before, except that month-today appears once the selected month is no
        // longer the clock's month.
        QTest::newRow("another month") << Role::StationAdmin << true << true << false << int(PlanStatus::Writing)
                                       << true
                                       << list(u"menu-history - (menu-writing-order) menu-legend month-today "
                                               "menu-reload - menu-sick-report"_s);
        // Without a station role there is no menu-sick-report for oneself, but the report for
        // others stays. From Closed, the organisation admin is offered the way back to Released.
        QTest::newRow("organisation admin, closed, no station role")
            << Role::OrgAdmin << false << true << true << int(PlanStatus::Closed) << false
            << list(u"menu-history status-RELEASED - menu-writing-order menu-legend menu-reload - menu-print "
                    "menu-csv - menu-sick-report-for"_s);
        // The counterpart to the row above: on the same closed plan a station admin gets no status
        // entry, and the history section holds just one item.
        QTest::newRow("lead, closed: no reopening")
            << Role::StationAdmin << true << true << true << int(PlanStatus::Closed) << false
            << list(u"menu-history - menu-writing-order menu-legend menu-reload - menu-print menu-csv - "
                    "menu-sick-report menu-sick-report-for"_s);
        // The plan is loaded, so print, CSV and the report for others are missing because of the
        // role, not for lack of a plan.
        QTest::newRow("member, wide") << Role::Member << true << false << true << int(PlanStatus::Writing) << false
                                      << list(u"menu-writing-order menu-legend menu-reload - menu-sick-report"_s);
    }

    void menuEntries()
    {
        QFETCH(Role, role);
        QFETCH(bool, member);
        QFETCH(bool, compact);
        QFETCH(bool, loaded);
        QFETCH(int, status);
        QFETCH(bool, otherMonth);
        QFETCH(QStringList, entries);

        m_fx->setRole(role, member);
        // Moves the selected month from March to April 2025 while the button still gets kKey, so
        // month-today must follow planMonthProvider and not the button's key.
        if (otherMonth)
            m_fx->scope().controller(planMonthProvider).next();
        PlanMenuButton button(m_fx->scope(), compact, m_fx->window.get());
        button.setPlan(kKey, loaded ? smallPlan(PlanStatus(status)) : MonthPlanPtr());
        // The window is the menu's parent, but the unique_ptr deletes it first, at the end of the
        // test; Qt then takes it off the parent's list of children.
        std::unique_ptr<QMenu> menu(button.buildMenu(m_fx->window.get()));
        QCOMPARE(entriesOf(menu.get()), entries);
        QCOMPARE(button.toolTip(), u"Weitere Aktionen"_s);
    }

    void menuMovesTheStatus()
    {
        m_fx->setRole(Role::StationAdmin);
        const QString statusPath = u"/api/plans/%1/status"_s.arg(kRosterFixturePlanId);
        // The GET reply below stays at Writing, so a later InReview in the provider can only have
        // come from this POST reply.
        m_fx->server->on("POST", statusPath, Reply::json(smallPlan(PlanStatus::InReview)->toJson()));
        m_fx->servePlan(smallPlan(PlanStatus::Writing));
        // Keeps the plan's provider alive for the whole test, so the status move has a loaded plan
        // to update and the final wait reads that same one.
        const MonthPlanPtr plan = m_fx->holdPlan();
        PlanMenuButton button(m_fx->scope(), true, m_fx->window.get());
        button.setPlan(kKey, plan);
        std::unique_ptr<QMenu> menu(button.buildMenu(m_fx->window.get()));
        entry(menu.get(), u"status-IN_REVIEW"_s)->trigger();
        QWidget *dialog = nullptr;
        // The assignment inside the condition keeps the dialog that ended the wait; while none is
        // open it yields null, which counts as false.
        QVERIFY(waitUntil([&] { return (dialog = overlayContent(m_fx->window.get(), u"comment-dialog"_s)); }));
        QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
        QVERIFY(waitUntil([&] {
            const auto held = m_fx->scope().read(planControllerProvider(kKey));
            return held.hasValue() && held.value()->status() == PlanStatus::InReview;
        }));
        // The confirmed dialog must send the move exactly once.
        QCOMPARE(m_fx->count("POST", statusPath), 1);
    }

    void currentMonth()
    {
        m_fx->setRole(Role::StationAdmin);
        // Two steps back from March 2025 select January 2025, so the jump has to return to the
        // clock's month and not merely go one month forward.
        m_fx->scope().controller(planMonthProvider).previous();
        m_fx->scope().controller(planMonthProvider).previous();
        PlanMenuButton button(m_fx->scope(), true, m_fx->window.get());
        button.setPlan(kKey, MonthPlanPtr());
        std::unique_ptr<QMenu> menu(button.buildMenu(m_fx->window.get()));
        QAction *today = entry(menu.get(), u"month-today"_s);
        QVERIFY(today);
        QCOMPARE(today->text(), u"Aktueller Monat"_s);
        today->trigger();
        QCOMPARE(YearMonth(m_fx->scope().read(planMonthProvider)), YearMonth(2025, 3));
        // Entries are chosen when the menu is built, so a second menu is needed to see that
        // month-today has gone.
        std::unique_ptr<QMenu> again(button.buildMenu(m_fx->window.get()));
        QVERIFY(!entry(again.get(), u"month-today"_s));
    }

    void reloadDiscardsTheNeighbours()
    {
        m_fx->setRole(Role::StationAdmin);
        // January puts the neighbours on both sides of a year change: December 2025 and February
        // 2026.
        const PlanKey january(kRosterFixtureStation, YearMonth(2026, 1));
        const QString dec = u"/api/stations/7/plans/2025/12"_s;
        const QString jan = u"/api/stations/7/plans/2026/1"_s;
        const QString feb = u"/api/stations/7/plans/2026/2"_s;
        // Lists all three months, so that both neighbours of January count as existing plans.
        m_fx->server->on("GET", u"/api/stations/7/plans"_s,
                         Reply::json(planList({YearMonth(2025, 12), YearMonth(2026, 1), YearMonth(2026, 2)})));
        // One body serves all three paths, since the test counts requests and does not look at the
        // days inside.
        for (const QString &path : {dec, jan, feb})
            m_fx->server->on("GET", path, Reply::json(smallPlan()->toJson()));
        const MonthPlanPtr plan = m_fx->holdPlan(january);
        QVERIFY(plan);
        m_fx->held.push_back(std::make_shared<ProviderSubscription>(
            m_fx->scope().listen(planNeighboursProvider(january), [](const AsyncValue<PlanNeighbours> &) {})));
        // Waits for the first fetch of both neighbours before reloading. Otherwise a late first
        // request could be mistaken for the reload.
        QVERIFY(waitUntil([&] { return m_fx->count("GET", dec) == 1 && m_fx->count("GET", feb) == 1; }));
        // Loading the neighbours must not have fetched January a second time.
        QCOMPARE(m_fx->count("GET", jan), 1);

        PlanMenuButton button(m_fx->scope(), false, m_fx->window.get());
        button.setPlan(january, plan);
        std::unique_ptr<QMenu> menu(button.buildMenu(m_fx->window.get()));
        entry(menu.get(), u"menu-reload"_s)->trigger();
        // Each month stood at one request before the trigger, so two or more means it was fetched
        // again. Reloading January alone would leave December and February at 1 and end the wait
        // in failure.
        const bool again = waitUntil([&] {
            return m_fx->count("GET", jan) >= 2 && m_fx->count("GET", dec) >= 2 && m_fx->count("GET", feb) >= 2;
        });
        QVERIFY2(again, qPrintable(u"fetched: Dec %1, Jan %2, Feb %3"_s.arg(m_fx->count("GET", dec))
                                       .arg(m_fx->count("GET", jan))
                                       .arg(m_fx->count("GET", feb))));
        // The neighbour days were built again from the fresh plans.
        QVERIFY(waitUntil([&] { return m_fx->scope().read(planNeighboursProvider(january)).hasData(); }));
    }

    // --- The headers --------------------------------------------------------------

    void wideHeader()
    {
        m_fx->setRole(Role::StationAdmin);
        // Owned by the window, which deletes it when cleanup resets the fixture.
        auto *header = new PlanHeaderRow(m_fx->scope(), m_fx->window.get());
        header->setGeometry(0, 0, 1180, 80);
        header->show();
        // No plan has been set yet, so there is no status to show.
        QVERIFY(!visible(header, u"plan-status"_s));
        QVERIFY(visible(header, u"station-switcher"_s));
        auto *organization = findWidget<QLabel>(header, u"plan-header-organization"_s);
        QVERIFY(organization);
        // Plain text shows the tags in the name as they are; the next check expects them
        // literally.
        QCOMPARE(organization->textFormat(), Qt::PlainText);
        QCOMPARE(organization->text(), u"Klinikum <b>Nord</b>"_s);
        QVERIFY(visible(header, u"notification-bell"_s));
        QVERIFY(visible(header, u"user-badge"_s));

        header->setPlan(smallPlan(PlanStatus::InReview));
        QVERIFY(waitUntil([&] { return visible(header, u"plan-status"_s); }));
        auto *chip = findWidget<Pill>(header, u"plan-status"_s);
        QCOMPARE(chip->text(), enumLabel(PlanStatus::InReview));

        // The click must reach the shared month first; the switcher then catches up, and it is
        // looked up afresh on each poll in case the header replaces it.
        QVERIFY(clickNamed(header, u"month-next"_s));
        QCOMPARE(YearMonth(m_fx->scope().read(planMonthProvider)), YearMonth(2025, 4));
        QVERIFY(waitUntil([&] {
            auto *switcher = findWidget<MonthSwitcher>(header, u"month-switcher"_s);
            return switcher && switcher->month() == YearMonth(2025, 4);
        }));
    }

    void switcherFollowsAdvancedOptions()
    {
        m_fx->setRole(Role::Member);
        auto *header = new PlanHeaderRow(m_fx->scope(), m_fx->window.get());
        header->setGeometry(0, 0, 1180, 80);
        header->show();
        QVERIFY(!visible(header, u"station-switcher"_s));
        QVERIFY(!findWidget(header, u"plan-header-organization"_s));
        // Turned on while the header is already showing, so the switcher has to appear without
        // building a new header.
        m_fx->scope().controller(advancedOptionsProvider).set(true);
        QVERIFY(waitUntil([&] { return visible(header, u"station-switcher"_s); }));
    }

    void narrowHeader_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("switcher");

        QTest::newRow("member: title, no menu") << Role::Member << false << false;
        QTest::newRow("lead: switcher and menu") << Role::StationAdmin << true << true;
    }

    void narrowHeader()
    {
        QFETCH(Role, role);
        QFETCH(bool, menu);
        QFETCH(bool, switcher);

        m_fx->setRole(role);
        // The window shrinks along with the header, so that code asking for the window's width
        // also sees a narrow one.
        m_fx->window->resize(400, 700);
        auto *header = new NarrowPlanHeader(m_fx->scope(), m_fx->window.get());
        header->setGeometry(0, 0, 400, 110);
        header->show();
        header->setPlan(kKey, MonthPlanPtr());
        QVERIFY(waitUntil([&] { return visible(header, u"month-bar"_s); }));
        QCOMPARE(visible(header, u"plan-menu"_s), menu);
        QCOMPARE(visible(header, u"station-switcher"_s), switcher);
        // Title and station switcher exclude each other: a member sees the title, a lead the
        // switcher.
        QCOMPARE(visible(header, u"plan-title"_s), !switcher);
        QVERIFY(!visible(header, u"plan-status"_s));
        // The same header goes from no plan to a released one, which must bring up the status
        // chip.
        header->setPlan(kKey, smallPlan(PlanStatus::Released));
        QVERIFY(waitUntil([&] { return visible(header, u"plan-status"_s); }));
    }

    // --- Reporting a colleague sick ---------------------------------------------------

    void reportSomebodySick_data()
    {
        QTest::addColumn<bool>("leaveFirst");
        QTest::newRow("chosen: the report opens") << false;
        QTest::newRow("the screen left while picking: nothing") << true;
    }

    // The leading :: in the call below reaches the free function; without it the name would
    // resolve to this slot.
    void reportSomebodySick()
    {
        QFETCH(bool, leaveFirst);

        m_fx->setRole(Role::StationAdmin);
        const MonthPlanPtr plan = smallPlan();
        // A separate child of the window, so that one row can delete the screen while the window
        // that shows the overlays lives on.
        auto *screen = new QWidget(m_fx->window.get());
        screen->setGeometry(0, 0, 1280, 820);
        screen->show();
        ::reportSomebodySick(screen, m_fx->scope(), plan);
        QWidget *picker = nullptr;
        QVERIFY(waitUntil([&] { return (picker = overlayContent(m_fx->window.get(), u"sick-pick-person"_s)); }));
        QVERIFY(findByText(picker, u"Wer ist krank?"_s));
        QStringList rows;
        for (QWidget *row : picker->findChildren<QWidget *>()) {
            // The picker's own name, sick-pick-person, shares the prefix, so the last character
            // decides: sick-pick-12 is a row, a name ending in a letter is not. The prefix test
            // comes first, which also keeps back() away from an empty name.
            if (row->objectName().startsWith(u"sick-pick-"_s) && row->objectName().back().isDigit())
                rows << row->objectName();
        }
        QStringList expected;
        for (const PlanEmployeeDto &person : plan->employees())
            expected << u"sick-pick-"_s + QString::number(person.userId);
        // Compares order as well as content: the rows must follow the plan's list of employees.
        QCOMPARE(rows, expected);

        const PlanEmployeeDto &chosen = plan->employees().at(1);
        if (leaveFirst)
            delete screen; // the picker goes with it, choosing nobody
        else
            QVERIFY(clickNamed(picker, u"sick-pick-"_s + QString::number(chosen.userId)));
        QVERIFY(waitUntil([&] { return !overlayContent(m_fx->window.get(), u"sick-pick-person"_s); }));
        if (leaveFirst) {
            // Lets pending work run before checking that no report is there; without it the check
            // could pass simply because the report had not opened yet.
            QVERIFY(settle());
            QVERIFY(!findWidget(m_fx->window.get(), u"sick-report"_s));
        } else {
            // The report opens once the picker has gone.
            // The report page lies over the window, titled with the person.
            QVERIFY(waitUntil([&] {
                auto *page = m_fx->window->findChild<DetailPage *>();
                return page && findWidget(page, u"sick-report"_s)
                    && page->title() == u"Krank melden: "_s + chosen.displayName;
            }));
        }
    }

private:
    std::unique_ptr<Fixture> m_fx;
};

VELMORANTHIX_TEST_MAIN(PlanHeaderTest)

} // namespace plan_header_test
#include "plan_header_test.moc"
