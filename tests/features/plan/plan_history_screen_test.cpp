// The plan history page end to end: the real route, the signed-in fixture and
// a small fixture plan with a scripted history on the loopback server.

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/plan/history/history_filters.h"
#include "features/plan/history/history_list.h"
#include "features/plan/history/plan_history_screen.h"
#include "support/app_fixture.h"
#include "support/history_fixture.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

namespace plan_history_screen_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The signed-in fixture user carries this id and so does kAnna, which is why entries that target
// Anna count as the reader's own in the tests below.
constexpr qint64 kMe = kRosterFixtureFirstUser;
const UserRef kAnna{kMe, u"Anna Gruber"_s, Gender::Female};
const UserRef kBen{kMe + 1, u"Ben Mohr"_s, Gender::Male};
const UserRef kLead = kHistoryFixtureLead;

// Local times; 3 February 2025 is a Monday.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

PlanHistoryEntryDto entry(qint64 id, PlanHistoryAction action, std::optional<UserRef> author,
                          std::optional<UserRef> target, const QDateTime &when, std::optional<QDate> day = std::nullopt)
{
    // The new value defaults to a shift code, which suits the assignment entries. Status entries
    // must overwrite it, as smallHistory() does with RELEASED and WRITING. Without a day the entry
    // belongs to no roster cell.
    PlanHistoryEntryDto e;
    e.id = id;
    e.timestamp = when;
    e.user = author;
    e.action = action;
    e.targetUser = target;
    e.date = day;
    e.newValue = u"T"_s;
    return e;
}

// Newest first: a swap of Anna and Ben after the release, the release, an own
// entry of Anna, a change by the lead to Ben's cell, the start of writing.
QList<PlanHistoryEntryDto> smallHistory()
{
    auto swapA = entry(6, PlanHistoryAction::SwapApplied, kLead, kAnna, at(3, 4, 9), QDate(2025, 3, 10));
    swapA.comment = u"Tausch #77"_s;
    swapA.afterRelease = true;
    // Copying swapA gives both halves the same time, author, day and comment. They differ only in
    // id and target user, so the list can treat 6 and 5 as one swap between two people.
    auto swapB = swapA;
    swapB.id = 5;
    swapB.targetUser = kBen;
    auto release = entry(4, PlanHistoryAction::StatusChanged, kLead, std::nullopt, at(2, 24, 10));
    release.oldValue = u"IN_REVIEW"_s;
    release.newValue = u"RELEASED"_s;
    // Entered on 3 February for the cell of 4 March, a Tuesday. The two dates differ on purpose:
    // the list groups by the first, while the title of the cell history shows the second as "Di
    // 04.03.".
    auto own = entry(3, PlanHistoryAction::AssignmentSet, kAnna, kAnna, at(2, 3, 14, 5), QDate(2025, 3, 4));
    // Shares the calendar day of entry 3 but targets Ben, so the person filter and the date search
    // can be told apart.
    auto lead = entry(2, PlanHistoryAction::AssignmentSet, kLead, kBen, at(2, 3, 11), QDate(2025, 3, 5));
    lead.oldValue = u"F"_s;
    // Has no author and no target, so the page must also cope with an entry that names nobody.
    auto start = entry(1, PlanHistoryAction::StatusChanged, std::nullopt, std::nullopt, at(2, 1, 8));
    start.newValue = u"WRITING"_s;
    return {swapA, swapB, release, own, lead, start};
}

// Builds the body the history endpoint answers with: a bare array in the order given, with no
// sorting here. Callers therefore pass the entries newest first.
Json listJson(const QList<PlanHistoryEntryDto> &entries)
{
    Json list = Json::array();
    for (const auto &e : entries)
        list.push_back(e.toJson());
    return list;
}

// The signed-in user with admin rights on station 7, the station in the route that open() starts
// on. Despite the name this is Anna, not kLead, who only appears as an author in the history.
FixtureUser lead()
{
    FixtureUser user;
    user.id = kMe;
    user.displayName = u"Anna Gruber"_s;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// Same person and same station as lead(); only the role differs, so a different outcome can come
// from the role alone.
FixtureUser member()
{
    FixtureUser user = lead();
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::Employee}};
    return user;
}

// The value labels share one object name across the tiles, so the tile's frame is found first and
// the label is searched inside it. A missing tile or label gives an empty string, which makes the
// comparison fail instead of crashing the test.
QString summaryValue(QWidget *root, const QString &tile)
{
    QWidget *frame = findWidget(root, u"history-summary-"_s + tile);
    auto *value = frame ? frame->findChild<QLabel *>(u"history-summary-value"_s) : nullptr;
    return value ? value->text() : QString();
}

// Works like summaryValue() but reads the caption, which changes between singular and plural with
// the count.
QString summaryLabel(QWidget *root, const QString &tile)
{
    QWidget *frame = findWidget(root, u"history-summary-"_s + tile);
    auto *label = frame ? frame->findChild<QLabel *>(u"history-summary-label"_s) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

class PlanHistoryScreenTest : public QObject {
    Q_OBJECT

private:
    // Created anew before each test function and each data row, so routes, sign-in and window
    // state don't carry over from one to the next.
    std::unique_ptr<AppFixture> m_app;
    MonthPlanPtr m_plan;
    // Borrowed from the window, not owned. Only waitForList() sets it, and cleanup() clears it
    // before the fixture goes, so it never outlives the window.
    PlanHistoryScreen *m_screen = nullptr;

    // Signs in, scripts the server and starts the app on the history route for March 2025. All
    // answers are registered before start(), because the page begins to load as soon as the app
    // runs. The result is that of start(); it says nothing about whether the page has loaded, so
    // callers still have to wait.
    [[nodiscard]] bool open(const FixtureUser &user, const Reply &history, QSize size = QSize(1280, 820))
    {
        m_plan = historyFixturePlan(rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0}));
        m_app->signIn(user);
        m_app->server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(m_plan->toJson()));
        m_app->server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
        // The :id placeholder stands for whichever id the fixture plan has, so the tests need not
        // know it.
        m_app->server().on("GET", u"/api/plans/:id/history"_s, history);
        return m_app->start(AppRoutes::planHistory(7, 2025, 3), size);
    }

    // Waits up to ten seconds until the list is visible and has at least one row, and returns null
    // on timeout. It also sets m_screen, which shownKeys() dereferences, so a test has to call
    // this successfully first. Tests that expect an error or an empty history wait for other
    // widgets, since no rows would come.
    [[nodiscard]] HistoryListView *waitForList()
    {
        HistoryListView *view = nullptr;
        // Screen and list are looked up again on every poll, so a page that is built late is still
        // found.
        const bool shown = waitUntil([&] {
            m_screen = findWidget<PlanHistoryScreen>(m_app->window(), u"plan-history"_s);
            view = m_screen && m_screen->list() ? m_screen->list()->view() : nullptr;
            return view && view->isVisible() && view->model()->rowCount() > 0;
        }, 10000);
        return shown ? view : nullptr;
    }

    // Returns the keys of the change and milestone rows in list order. Other rows, such as day
    // headers and gaps, are skipped, so the expected lists depend only on the entries that pass
    // the filters.
    [[nodiscard]] QStringList shownKeys() const
    {
        QStringList keys;
        const HistoryListModel *model = m_screen->list()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QString key = model->keyOf(i);
            if (key.startsWith(u"history-row-"_s) || key.startsWith(u"history-milestone-"_s))
                keys << key;
        }
        return keys;
    }

private slots:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup()
    {
        m_screen = nullptr;
        m_app.reset();
    }

    void leadSeesThePage()
    {
        QVERIFY(open(lead(), Reply::json(listJson(smallHistory()))));
        HistoryListView *view = waitForList();
        QVERIFY(view);
        // Both halves of the swap keep a row of their own; they are merged in the swap count, not
        // in the list.
        QCOMPARE(shownKeys(), (QStringList{u"history-row-6"_s, u"history-row-5"_s, u"history-milestone-4"_s,
                                          u"history-row-3"_s, u"history-row-2"_s, u"history-milestone-1"_s}));
        QCOMPARE(findWidget<QLabel>(m_app->window(), u"history-title-text"_s)->text(), u"Verlauf · März 2025"_s);
        // The summary: the swap counts twice among the changes and once as a swap.
        QCOMPARE(summaryValue(m_app->window(), u"changes"_s), u"4"_s);
        // Only the two swap halves carry the after-release flag, and each counts.
        QCOMPARE(summaryValue(m_app->window(), u"after-release"_s), u"2"_s);
        QCOMPARE(summaryValue(m_app->window(), u"swaps"_s), u"1"_s);
        // One swap takes the singular; emptyHistoryHasItsOwnState() expects the plural "Tausche"
        // for zero.
        QCOMPARE(summaryLabel(m_app->window(), u"swaps"_s), u"Tausch"_s);
        // The swap names its partner; the row's accessible text is the description.
        const QModelIndex swapRow = view->indexAt(view->rectForKey(u"history-row-6"_s).center());
        // The entry has no old value, which shows as a dash before the arrow.
        QCOMPARE(swapRow.data(Qt::AccessibleTextRole).toString(), u"Anna Gruber · 10.03.: – → T (Tausch)"_s);
        // Entry 6 itself knows only the lead as author and Anna as target, so Ben has to come from
        // the other half, entry 5.
        QCOMPARE(m_screen->list()->model()->partiesOf(m_screen->list()->model()->entry(0)),
                 (std::optional(SwapParties{kLead, kBen})));
    }

    void memberIsSentToThePlan()
    {
        QVERIFY(open(member(), Reply::json(listJson(smallHistory()))));
        // The redirect happens after the start, so the location is polled rather than read once.
        QVERIFY(waitUntil([&] { return m_app->location() == u"/plan"_s; }, 10000));
        QVERIFY(!findWidget(m_app->window(), u"plan-history"_s));
    }

    // The plan loads but its history is refused. Unlike the member, this user stays on the route
    // and sees the error inside the page.
    void forbiddenShowsTheError()
    {
        QVERIFY(open(lead(), Reply::json(403, Json{{"code", "FORBIDDEN"}, {"message", "Kein Zugriff"}})));
        QVERIFY(waitUntil([&] {
            auto *screen = findWidget<PlanHistoryScreen>(m_app->window(), u"plan-history"_s);
            return screen && screen->findChild<ErrorView *>() && screen->findChild<ErrorView *>()->isVisible();
        }, 10000));
        QCOMPARE(m_app->location(), AppRoutes::planHistory(7, 2025, 3));
    }

    void planFailureOffersRetry()
    {
        // The setup is spelled out because open() would answer the plan request successfully. The
        // plan is built now but served only for the retry.
        m_plan = historyFixturePlan(rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0}));
        m_app->signIn(lead());
        m_app->server().on("GET", u"/api/stations/7/plans/2025/3"_s,
                           Reply::json(500, Json{{"code", "INTERNAL_ERROR"}, {"message", "kaputt"}}));
        m_app->server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
        m_app->server().on("GET", u"/api/plans/:id/history"_s, Reply::json(listJson(smallHistory())));
        QVERIFY(m_app->start(AppRoutes::planHistory(7, 2025, 3), QSize(1280, 820)));
        ErrorView *error = nullptr;
        // The button is part of the condition, so the click further down can rely on the pointer
        // and the button being there.
        QVERIFY(waitUntil([&] {
            auto *screen = findWidget<PlanHistoryScreen>(m_app->window(), u"plan-history"_s);
            error = screen ? screen->findChild<ErrorView *>() : nullptr;
            return error && error->isVisible() && error->emptyState() && error->emptyState()->actionButton();
        }, 10000));
        // The history address needs the plan's id, so no history request may go out while the plan
        // has failed to load.
        QCOMPARE(m_app->server().count("GET", u"/api/plans/:id/history"_s), 0);

        // "Erneut versuchen" loads the plan again, and then its history.
        m_app->server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(m_plan->toJson()));
        // From here on error must not be used: a successful retry removes the view, as the check
        // for a missing ErrorView below shows.
        QTest::mouseClick(error->emptyState()->actionButton(), Qt::LeftButton);
        QVERIFY(waitForList());
        QVERIFY(!m_screen->findChild<ErrorView *>());
        QCOMPARE(findWidget<QLabel>(m_app->window(), u"history-title-text"_s)->text(), u"Verlauf · März 2025"_s);
    }

    // The filters add up through this test: swaps off, then Ben off, then a search. Each expected
    // list therefore builds on the step before, while the summary keeps counting the whole
    // history.
    void filtersNarrowTheListButNotTheSummary()
    {
        QVERIFY(open(lead(), Reply::json(listJson(smallHistory()))));
        QVERIFY(waitForList());
        QWidget *window = m_app->window();

        auto *swaps = findWidget<QCheckBox>(window, u"history-kind-swaps"_s);
        QVERIFY(swaps);
        swaps->setChecked(false);
        QCOMPARE(shownKeys(), (QStringList{u"history-milestone-4"_s, u"history-row-3"_s, u"history-row-2"_s,
                                          u"history-milestone-1"_s}));
        QCOMPARE(summaryValue(window, u"changes"_s), u"4"_s);
        QCOMPARE(summaryValue(window, u"swaps"_s), u"1"_s);

        // Hiding Ben hides the change to his cell, not the entries he made (none here).
        findWidget<QCheckBox>(window, u"history-person-%1"_s.arg(kBen.id))->setChecked(false);
        QCOMPARE(shownKeys(), (QStringList{u"history-milestone-4"_s, u"history-row-3"_s, u"history-milestone-1"_s}));

        // The lead made changes but is the target of none: listed with 0.
        auto *leadCount = findWidget<QLabel>(window, u"history-person-%1-count"_s.arg(kLead.id));
        QVERIFY(leadCount);
        QCOMPARE(leadCount->text(), u"0"_s);

        // Typing " 03.02 " finds the entries of that day; then nothing passes.
        QVERIFY(typeIntoNamed(window, u"history-search"_s, u" 03.02 "_s));
        // Entry 2 is from 3 February as well and stays out only because Ben is still hidden. The
        // spaces around the typed date must not prevent the match.
        QCOMPARE(shownKeys(), (QStringList{u"history-row-3"_s}));
        QVERIFY(typeIntoNamed(window, u"history-search"_s, u"niemand"_s));
        QVERIFY(waitForWidget(window, u"history-filtered-empty"_s));
        // A filter that lets nothing through has a different state from a history without entries,
        // and only the first may show.
        QVERIFY(!findWidget(window, u"history-empty"_s));
        QCOMPARE(summaryValue(window, u"changes"_s), u"4"_s);
    }

    void failedRefreshKeepsListAndFilters()
    {
        QVERIFY(open(lead(), Reply::json(listJson(smallHistory()))));
        QVERIFY(waitForList());
        QWidget *window = m_app->window();
        findWidget<QCheckBox>(window, u"history-kind-process"_s)->setChecked(false);
        QVERIFY(typeIntoNamed(window, u"history-search"_s, u"anna"_s));
        const QStringList before = shownKeys();
        // Turning off the process kind removes both milestones. Row 5 targets Ben yet matches
        // "anna" as the other half of her swap, while row 2, from the lead to Ben, drops out.
        QCOMPARE(before, (QStringList{u"history-row-6"_s, u"history-row-5"_s, u"history-row-3"_s}));

        m_app->server().on("GET", u"/api/plans/:id/history"_s,
                           Reply::json(500, Json{{"code", "INTERNAL_ERROR"}, {"message", "kaputt"}}));
        // Taken before the refresh so that the first load isn't counted; the later comparison then
        // proves exactly one new request.
        const int requests = m_app->server().count("GET", u"/api/plans/:id/history"_s);
        RefreshAction *refresh = m_screen->refreshAction();
        // The spy has to exist before the trigger, or the signal could be missed. Its first
        // argument tells whether the refresh succeeded.
        QSignalSpy finished(refresh, &RefreshAction::finished);
        refresh->trigger();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        QCOMPARE(m_app->server().count("GET", u"/api/plans/:id/history"_s), requests + 1);
        // A failed first load puts an ErrorView on the page, but a failed refresh must leave the
        // loaded rows in place and report through the snack bar instead.
        QVERIFY(!m_screen->findChild<ErrorView *>());
        QCOMPARE(shownKeys(), before);
        QCOMPARE(findWidget<QLineEdit>(window, u"history-search"_s)->text(), u"anna"_s);
        QVERIFY(!findWidget<QCheckBox>(window, u"history-kind-process"_s)->isChecked());
        QVERIFY(SnackBar::current(window));
        QVERIFY(!SnackBar::current(window)->text().isEmpty());
    }

    void emptyHistoryHasItsOwnState()
    {
        QVERIFY(open(lead(), Reply::json(Json::array())));
        QVERIFY(waitForWidget(m_app->window(), u"history-empty"_s, 10000));
        QCOMPARE(summaryLabel(m_app->window(), u"swaps"_s), u"Tausche"_s);
    }

    void phoneRowsOpenTheCellHistory()
    {
        QVERIFY(open(lead(), Reply::json(listJson(smallHistory())), QSize(400, 700)));
        HistoryListView *view = waitForList();
        QVERIFY(view);
        // The page must fit the narrow window, not widen it with the wide bar.
        QCOMPARE(m_app->window()->width(), 400);
        // The search field is expected to exist but stay hidden at this width.
        QVERIFY(!findWidget<QLineEdit>(m_app->window(), u"history-search"_s)->isVisible());
        const HistoryListModel *model = view->historyModel();
        // Goes from key to row through the geometry: the centre of the key's rectangle is looked
        // up in the view.
        const auto rowOf = [&](const QString &key) {
            return view->indexAt(view->rectForKey(key).center()).row();
        };
        // Entry 3 has a person and a day and so points to a cell; the release has neither.
        QVERIFY(model->isTappable(rowOf(u"history-row-3"_s)));
        QVERIFY(!model->isTappable(rowOf(u"history-milestone-4"_s)));

        // The quick filter "Status" keeps the milestones only.
        QVERIFY(clickNamed(m_app->window(), u"history-filter-status"_s));
        QCOMPARE(shownKeys(), (QStringList{u"history-milestone-4"_s, u"history-milestone-1"_s}));
        QVERIFY(clickNamed(m_app->window(), u"history-filter-mine"_s));
        // "Mine" replaces the status filter instead of adding to it, as the two together would
        // leave nothing. Rows 6 and 3 target Anna; rows 5 and 2 target Ben.
        QCOMPARE(shownKeys(), (QStringList{u"history-row-6"_s, u"history-row-3"_s}));

        // The rectangle is in viewport coordinates, so the row is scrolled into view before it is
        // measured, and the click goes to the viewport, not to the view itself.
        view->scrollToKey(u"history-row-3"_s);
        const QRect rect = view->rectForKey(u"history-row-3"_s);
        QVERIFY(rect.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QWidget *sheet = waitForWidget(m_app->window(), u"cell-history"_s, 5000);
        QVERIFY(sheet);
        QVERIFY(findWidget<QLabel>(sheet, u"cell-history-title"_s)->text().endsWith(u"Di 04.03."_s));
    }

    // Written for a bug: the rows opened on a click only.
    void phoneRowsOpenFromTheKeyboard_data()
    {
        // The key travels as an int and is turned back into Qt::Key in the test. Return and keypad
        // Enter are separate key codes, so each needs its own row.
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Return") << u"history-row-3"_s << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << u"history-row-3"_s << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << u"history-row-3"_s << int(Qt::Key_Space) << true;
        QTest::newRow("a milestone stays shut") << u"history-milestone-4"_s << int(Qt::Key_Return) << false;
    }

    void phoneRowsOpenFromTheKeyboard()
    {
        QFETCH(QString, row);
        QFETCH(int, key);
        QFETCH(bool, opens);
        QVERIFY(open(lead(), Reply::json(listJson(smallHistory())), QSize(400, 700)));
        HistoryListView *view = waitForList();
        QVERIFY(view);
        view->scrollToKey(row);
        const QModelIndex index = view->indexAt(view->rectForKey(row).center());
        QVERIFY(index.isValid());
        view->setFocus(Qt::TabFocusReason);
        // Set after the focus, so the row under test is the current one whatever taking the focus
        // selected.
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key(key));
        if (opens) {
            QWidget *sheet = waitForWidget(m_app->window(), u"cell-history"_s, 5000);
            QVERIFY(sheet);
            QVERIFY(findWidget<QLabel>(sheet, u"cell-history-title"_s)->text().endsWith(u"Di 04.03."_s));
        } else {
            // An absent sheet can't be waited for, so the app is first left to settle; otherwise
            // the check could pass merely because it came too early.
            QVERIFY(m_app->settle());
            QVERIFY(!findWidget(m_app->window(), u"cell-history"_s));
        }
    }

    // Written for a bug: the list's 10 px gaps were list items without a
    // name, and every row offered a toggle that ticked nothing.
    void rowsToAssistiveTechnology_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(400, 700);
    }

    void rowsToAssistiveTechnology()
    {
        QFETCH(QSize, size);
        // The limit only has to lie between the two widths of the data rows, 400 and 1280.
        const bool narrow = size.width() < 700;
        QVERIFY(open(lead(), Reply::json(listJson(smallHistory())), size));
        HistoryListView *view = waitForList();
        QVERIFY(view);
        const HistoryListModel *model = view->historyModel();
        // Qt's accessibility cache owns this interface and those of the rows, so the test must not
        // delete them.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Verlauf"_s);
        // Gaps remain children of the list, as separators. That keeps child i and model row i in
        // step, which the loop below depends on.
        QCOMPARE(list->childCount(), model->rowCount());
        const QString press = QAccessibleActionInterface::pressAction();
        int separators = 0;
        for (int i = 0; i < model->rowCount(); ++i) {
            QAccessibleInterface *row = list->child(i);
            const QStringList actions = row->actionInterface()->actionNames();
            QVERIFY(!actions.contains(QAccessibleActionInterface::toggleAction()));
            switch (model->row(i).type) {
            case HistoryListRow::Type::Header:
                QCOMPARE(row->role(), QAccessible::Heading);
                QCOMPARE(row->text(QAccessible::Name), model->row(i).text);
                break;
            case HistoryListRow::Type::Change:
            case HistoryListRow::Type::Milestone:
                QCOMPARE(row->role(), QAccessible::ListItem);
                QCOMPARE(row->text(QAccessible::Name), model->index(i).data(Qt::AccessibleTextRole).toString());
                // The comparison above would also hold for two empty strings, so the name is
                // checked on its own.
                QVERIFY(!row->text(QAccessible::Name).isEmpty());
                // Only a phone's change row with a person and a day opens the cell's history.
                QCOMPARE(actions.contains(press), narrow && model->isTappable(i));
                break;
            case HistoryListRow::Type::Gap:
            case HistoryListRow::Type::End:
                ++separators;
                QCOMPARE(row->role(), QAccessible::Separator);
                QVERIFY(row->text(QAccessible::Name).isEmpty());
                QVERIFY(!row->state().focusable);
                break;
            }
        }
        // Makes sure the separator branch ran at all; without a gap in the list its checks would
        // prove nothing.
        QVERIFY(separators > 0);

        // The arrow keys pass over the gaps.
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(model->index(0));
        // One press per row is enough to reach the bottom, so the later rounds also check that the
        // current row stays on a real entry instead of moving onto the end row.
        for (int i = 0; i < model->rowCount(); ++i) {
            QVERIFY(view->currentIndex().isValid());
            const HistoryListRow::Type type = model->row(view->currentIndex().row()).type;
            QVERIFY(type != HistoryListRow::Type::Gap && type != HistoryListRow::Type::End);
            QTest::keyClick(view, Qt::Key_Down);
        }

        if (!narrow)
            return;
        view->scrollToKey(u"history-row-3"_s);
        // childAt() expects screen coordinates, hence the mapping from the viewport.
        QAccessibleInterface *row = list->childAt(
            view->viewport()->mapToGlobal(view->rectForKey(u"history-row-3"_s).center()).x(),
            view->viewport()->mapToGlobal(view->rectForKey(u"history-row-3"_s).center()).y());
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        // The press action has to open the same sheet as a click or a key does.
        row->actionInterface()->doAction(press);
        QWidget *sheet = waitForWidget(m_app->window(), u"cell-history"_s, 5000);
        QVERIFY(sheet);
        QVERIFY(findWidget<QLabel>(sheet, u"cell-history-title"_s)->text().endsWith(u"Di 04.03."_s));
    }

    void headersFollowTheListOrder()
    {
        // Today is passed in, so the "Heute" header doesn't depend on the clock of the machine.
        const QDate today(2025, 2, 4);
        const QList<PlanHistoryEntryDto> entries{
            entry(1, PlanHistoryAction::AssignmentSet, kLead, kAnna, at(2, 3, 9)),
            entry(2, PlanHistoryAction::AssignmentSet, kLead, kBen, at(2, 4, 9)),
            entry(3, PlanHistoryAction::AssignmentSet, kLead, kAnna, at(2, 3, 8))};
        QStringList headers;
        for (const HistoryListRow &row : historyListRows(entries, today, true)) {
            if (row.type == HistoryListRow::Type::Header)
                headers << row.text;
        }
        // The entries run 3, 4, 3 February. A header starts whenever the day changes from one
        // entry to the next, so the 3rd appears twice and is not gathered into one group.
        QCOMPARE(headers, (QStringList{u"Montag, 03.02.2025"_s, u"Heute · Dienstag, 04.02.2025"_s,
                                      u"Montag, 03.02.2025"_s}));
        // With false as the last argument the header takes the short form in capitals.
        QCOMPARE(historyDayHeader(today, today, false), u"HEUTE · DI 04.02."_s);
    }

    void pinsTheDayHeader()
    {
        // Three hundred entries make the list long enough to scroll through several days.
        QVERIFY(open(lead(), Reply::json(listJson(historyFixtureEntries(
                                 *historyFixturePlan(rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0})),
                                 {.count = 300})))));
        HistoryListView *view = waitForList();
        QVERIFY(view);
        // At the top nothing is pinned yet.
        QCOMPARE(view->pinnedHeader(), QString());
        const HistoryListModel *model = view->historyModel();
        // Returns the next header row after the given one, or -1 if there is none. Starting from 0
        // skips row 0 itself, so the first result is the second day's header. The check on both
        // results catches a list with too few days.
        const auto headerAfter = [model](int from) {
            for (int i = from + 1; i < model->rowCount(); ++i) {
                if (model->row(i).type == HistoryListRow::Type::Header)
                    return i;
            }
            return -1;
        };
        const int second = headerAfter(0);
        const int third = headerAfter(second);
        QVERIFY(second > 0 && third > 0);
        // Scroll to a place relative to a header's top; the rows may still be laid
        // out again while the window settles, so measure and scroll until it holds.
        const auto pinnedAt = [view, model](int header, int offset) {
            // visualRect() moves with the scrolling, so adding the bar's value gives a position
            // that doesn't. A header seen at 120 while the bar is at 400 lies at 520, and an
            // offset of 50 scrolls to 570.
            const int top = view->visualRect(model->index(header)).top() + view->verticalScrollBar()->value();
            view->verticalScrollBar()->setValue(top + offset);
            return view->pinnedHeader();
        };
        // Into the second day: its header is pinned, not the first one's.
        QTRY_COMPARE(pinnedAt(second, 50), model->row(second).text);
        // The next header pushes it away: just above the third header, the second is still pinned.
        QTRY_COMPARE(pinnedAt(third, -10), model->row(second).text);
    }

    void wideSubtitleNamesTheReleaser_data()
    {
        QTest::addColumn<MonthPlanDto::Fields>("plan");
        QTest::addColumn<QString>("subtitle");
        // Each case is a copy of an earlier one with a few fields changed, so the order of these
        // blocks matters: what a copy does not change it inherits.
        MonthPlanDto::Fields released =
            historyFixturePlan(rosterFixturePlan({.people = 2, .groups = 0, .poolPeople = 0}))->fields();
        released.stationName = u"Chirurgie 2"_s;
        QTest::newRow("released") << released << u"Chirurgie 2 · Plan freigegeben am 24.02. von Lena Berg"_s;
        MonthPlanDto::Fields closed = released;
        closed.status = PlanStatus::Closed;
        // The last status change now belongs to whoever closed the plan, not to the releaser. That
        // name must not appear as the releaser, so only the date is left.
        closed.statusChangedBy = UserRef{60, u"Otto Schluss"_s, Gender::Male};
        QTest::newRow("closed names nobody") << closed << u"Chirurgie 2 · Plan freigegeben am 24.02."_s;
        MonthPlanDto::Fields review = released;
        // The release date is still set and still shown, but the status is no longer released, so
        // the last status change isn't taken as the release.
        review.status = PlanStatus::InReview;
        QTest::newRow("back in review") << review << u"Chirurgie 2 · Plan freigegeben am 24.02."_s;
        MonthPlanDto::Fields acknowledged = closed;
        // Copied from the closed plan, so statusChangedBy is still the person who closed it. The
        // releaser's name can therefore come only from the acknowledgement.
        acknowledged.releaseAcknowledgement = ReleaseAcknowledgementDto{u"ok"_s, 2, kLead, kHistoryFixtureRelease};
        QTest::newRow("acknowledged") << acknowledged << u"Chirurgie 2 · Plan freigegeben am 24.02. von Lena Berg"_s;
        MonthPlanDto::Fields writing = released;
        // Without a release date the subtitle falls back to the name of the phase.
        writing.releasedAt.reset();
        writing.status = PlanStatus::Writing;
        QTest::newRow("not released") << writing << u"Chirurgie 2 · Schreibphase"_s;
    }

    void wideSubtitleNamesTheReleaser()
    {
        QFETCH(MonthPlanDto::Fields, plan);
        // QTEST compares the result with the "subtitle" column of the current data row.
        QTEST(historyWideSubtitle(MonthPlanDto(plan)), "subtitle");
    }
};

VELMORANTHIX_TEST_MAIN(PlanHistoryScreenTest)

} // namespace plan_history_screen_test
#include "plan_history_screen_test.moc"
