/*
 * Drives the row of plan status buttons through its dialogs against a stubbed HTTP server and
 * checks both what the user sees and which JSON bodies reach the server. A test sets the role,
 * registers a reply for the status path where a request is expected, then calls showRow, which
 * puts the row in the fixture's window and subscribes it to the plan controller. Clicks then open
 * the comment dialog, confirming it posts the move, and the controller's new plan returns to the
 * row through that subscription. The work is asynchronous, so the tests poll with waitUntil before
 * they read dialogs, snack texts or recorded requests.
 */
#include "features/plan/plan_status_flow.h"

#include "core/models/wire_enum.h"
#include "core/widgets/modal_overlay.h"
#include "features/plan/plan_providers.h"
#include "plan_flow_fixture.h"

#include "support/settle.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace plan_status_flow_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace plan_flow;

namespace {

// Stubs, request counts and body lookups share this one path, so a reply registered for it answers
// exactly the requests that the tests count.
const QString kStatusPath = u"/api/plans/%1/status"_s.arg(kRosterFixturePlanId);

// Returns the object names of the visible status buttons from left to right, so one list
// comparison checks both the choice of moves and their order. Without a row the list is empty, the
// same result as for a row that offers no moves.
QStringList statusButtons(QWidget *root)
{
    QStringList names;
    const auto row = root->findChild<PlanActionRow *>();
    if (!row)
        return names;
    // In the order the row lays them out.
    QList<QPushButton *> buttons = row->findChildren<QPushButton *>();
    // findChildren follows the object tree, which need not match the layout, hence the sort by x.
    // The positions are mapped to the window because buttons may sit in different parents, whose
    // local coordinates cannot be compared.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    for (QPushButton *button : buttons) {
        // isVisible is true only if the ancestors are shown too, so the row and its window must be
        // on screen before this is called. The name prefix leaves out other buttons of the row,
        // such as the history button.
        if (button->isVisible() && button->objectName().startsWith(u"status-"_s))
            names << button->objectName();
    }
    return names;
}

QWidget *openDialog(QWidget *root)
{
    return overlayContent(root, u"comment-dialog"_s);
}

// Gives an empty string while no dialog or title exists, which lets waitUntil poll it before and
// between dialogs without a null check.
QString dialogTitle(QWidget *root)
{
    QWidget *dialog = openDialog(root);
    auto *title = dialog ? findWidget<QLabel>(dialog, u"comment-dialog-title"_s) : nullptr;
    return title ? title->text() : QString();
}

// Builds the body of the 409 reply that asks for an acknowledgement. With nullopt the summary key
// is left out entirely instead of being sent as zero, so the client has to find the count
// elsewhere.
Json ackRefusal(std::optional<qint64> violations)
{
    Json body{{"status", 409}, {"error", "VIOLATIONS_REQUIRE_ACK"}, {"message", "Bitte bestätigen."}};
    if (violations)
        body["summary"] = Json{{"violations", *violations}, {"warnings", 0}, {"unclear", 0}, {"infos", 0}};
    return body;
}

} // namespace

// Qt Test runs init and cleanup around each data row, not just around each test function, so
// roles, stubs, recorded requests and subscriptions do not carry over from one row to the next.
class PlanStatusFlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Fixture::initTheme(); }
    void init() { m_fx = std::make_unique<Fixture>(); }
    void cleanup() { m_fx.reset(); }

    // --- The action row ---------------------------------------------------

    void actionRow_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<PlanStatus>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("history");

        QTest::newRow("member while writing") << Role::Member << PlanStatus::Writing << QStringList() << false;
        QTest::newRow("member in review") << Role::Member << PlanStatus::InReview << QStringList() << false;
        QTest::newRow("lead while writing") << Role::StationAdmin << PlanStatus::Writing
                                            << QStringList{u"status-IN_REVIEW"_s} << true;
        QTest::newRow("lead in review") << Role::StationAdmin << PlanStatus::InReview
                                        << QStringList{u"status-WRITING"_s, u"status-RELEASED"_s} << true;
        QTest::newRow("lead released") << Role::StationAdmin << PlanStatus::Released
                                       << QStringList{u"status-IN_REVIEW"_s, u"status-CLOSED"_s} << true;
        // Closed is final for a station admin, who keeps the history button, while the
        // organisation admin in the next row may step back to released.
        QTest::newRow("lead closed: no reopening") << Role::StationAdmin << PlanStatus::Closed << QStringList() << true;
        QTest::newRow("organisation admin closed") << Role::OrgAdmin << PlanStatus::Closed
                                                   << QStringList{u"status-RELEASED"_s} << true;
    }

    void actionRow()
    {
        QFETCH(Role, role);
        QFETCH(PlanStatus, status);
        QFETCH(QStringList, buttons);
        QFETCH(bool, history);

        m_fx->setRole(role);
        auto *row = showRow(smallPlan(status));
        QCOMPARE(statusButtons(m_fx->window.get()), buttons);
        QWidget *historyButton = findWidget(row, u"open-history"_s);
        // A missing button and a hidden one both count as no history, so the row is free to do
        // either.
        QCOMPARE(historyButton && historyButton->isVisible(), history);
        // Everybody sees the finding chips; the menu closes the row.
        QVERIFY(row->findChild<QWidget *>(u"validation-chips"_s));
        QVERIFY(findWidget(row, u"plan-menu"_s));
        // The primary move is the filled one.
        for (const QString &name : buttons) {
            auto *button = findWidget<QPushButton>(row, name);
            const bool filled = button->property("themeVariant").toString() == themeVariantName(ThemeVariant::FilledButton);
            // The same target can be a step forward or back, so the current status decides.
            // IN_REVIEW is filled when coming from Writing but not from Released, and RELEASED is
            // filled from InReview but not when an organisation admin reopens a closed plan.
            // CLOSED is offered only as a forward move and needs no status check.
            const bool primary = (name == u"status-IN_REVIEW"_s && status == PlanStatus::Writing)
                || (name == u"status-RELEASED"_s && status == PlanStatus::InReview) || name == u"status-CLOSED"_s;
            QCOMPARE(filled, primary);
        }
    }

    void staffingBadge_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("staffing");
        QTest::addColumn<bool>("allStaffed");
        QTest::addColumn<QString>("badge"); // empty: none

        QTest::newRow("lead, a gap every day") << Role::StationAdmin << true << false << u"31 Tage unterbesetzt"_s;
        QTest::newRow("lead, every day staffed") << Role::StationAdmin << true << true << u"Besetzung überall erfüllt"_s;
        QTest::newRow("lead, no staffing lines") << Role::StationAdmin << false << false << QString();
        QTest::newRow("member never") << Role::Member << true << false << QString();
    }

    void staffingBadge()
    {
        QFETCH(Role, role);
        QFETCH(bool, staffing);
        QFETCH(bool, allStaffed);
        QFETCH(QString, badge);

        m_fx->setRole(role);
        MonthPlanPtr plan = smallPlan(PlanStatus::Writing, staffing);
        if (allStaffed) {
            // The plan is shared and const, so the day summaries are changed in a copy and a new
            // plan is built around them. Flag, gaps and both head counts are changed together to
            // keep each line consistent, whichever of them the badge reads. The other validation
            // parts and the plan version are carried over.
            QList<DaySummaryDto> days = plan->validation().daySummaries();
            for (DaySummaryDto &day : days) {
                for (StaffingStatusDto &line : day.staffing) {
                    line.ok = true;
                    line.gaps.clear();
                    line.actual = line.required;
                    line.qualifiedActual = line.required;
                }
            }
            const ValidationDto &v = plan->validation();
            plan = std::make_shared<const MonthPlanDto>(
                plan->copyWith(ValidationDto(v.summary(), v.findings(), v.employeeSummaries(), days), plan->version()));
        }
        auto *row = showRow(plan);
        QWidget *shown = findWidget(row, u"staffing-badge"_s);
        // A missing badge is compared as an empty string, which is what the rows without a badge
        // expect.
        QCOMPARE(shown ? shown->accessibleName() : QString(), badge);
    }

    // --- One move -------------------------------------------------------------

    void comment_data()
    {
        QTest::addColumn<QString>("typed");
        // Holds JSON text as dump() prints it, so a real string carries its quotes. A comment
        // consisting of the word null would read "null" in quotes and could not pass for an absent
        // one.
        QTest::addColumn<QString>("sent"); // "null" when absent

        QTest::newRow("nothing typed") << QString() << u"null"_s;
        QTest::newRow("only blanks") << u"   \n  "_s << u"null"_s;
        // Only the outer blanks go. The tags inside must reach the server unchanged, neither
        // stripped nor escaped.
        QTest::newRow("a comment, trimmed") << u"  Alles eingetragen <b>ok</b> "_s << u"\"Alles eingetragen <b>ok</b>\""_s;
    }

    void comment()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);

        m_fx->setRole(Role::StationAdmin);
        m_fx->server->on("POST", kStatusPath, Reply::json(smallPlan(PlanStatus::InReview)->toJson()));
        QWidget *row = showRow(smallPlan(PlanStatus::Writing));
        QVERIFY(clickNamed(row, u"status-IN_REVIEW"_s));
        QVERIFY(waitUntil([&] { return openDialog(m_fx->window.get()); }));
        QCOMPARE(dialogTitle(m_fx->window.get()), u"Zur Prüfung übergeben?"_s);
        if (!typed.isEmpty())
            QVERIFY(typeIntoNamed(openDialog(m_fx->window.get()), u"comment-field"_s, typed));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-confirm"_s));

        QVERIFY(waitUntil([&] { return m_fx->snackText() == u"Status geändert: In Prüfung."_s; }));
        const QList<Json> bodies = m_fx->bodies("POST", kStatusPath);
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(QString::fromStdString(bodies[0]["status"].dump()), u"\"IN_REVIEW\""_s);
        QCOMPARE(QString::fromStdString(bodies[0]["comment"].dump()), sent);
        QVERIFY(bodies[0]["acknowledgeViolations"].is_null());
        // The reply moved the plan: the row offers the moves of review.
        QVERIFY(waitUntil([&] { return statusButtons(m_fx->window.get()).size() == 2; }));
    }

    void cancelSendsNothing()
    {
        m_fx->setRole(Role::StationAdmin);
        QWidget *row = showRow(smallPlan(PlanStatus::Writing));
        QVERIFY(clickNamed(row, u"status-IN_REVIEW"_s));
        QVERIFY(waitUntil([&] { return openDialog(m_fx->window.get()); }));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-cancel"_s));
        QVERIFY(waitUntil([&] { return !openDialog(m_fx->window.get()); }));
        // Closing the dialog does not prove that nothing was sent. Settling first gives a stray
        // request time to arrive, otherwise a count of 0 could simply be read too early.
        QVERIFY(settle(m_fx->scope()));
        QCOMPARE(m_fx->count("POST", kStatusPath), 0);
        QCOMPARE(m_fx->snackText(), QString());
    }

    // A refusal other than the request for acknowledgement ends the move: the server's own message
    // appears in the snack, no second dialog opens, and the row keeps the button of Writing
    // because the plan did not change.
    void refusalIsShown()
    {
        m_fx->setRole(Role::StationAdmin);
        m_fx->server->on("POST", kStatusPath,
                         Reply::json(409, Json{{"status", 409}, {"error", "INVALID_STATUS_TRANSITION"},
                                               {"message", "Der Plan wurde inzwischen geändert."}}));
        QWidget *row = showRow(smallPlan(PlanStatus::Writing));
        QVERIFY(clickNamed(row, u"status-IN_REVIEW"_s));
        QVERIFY(waitUntil([&] { return openDialog(m_fx->window.get()); }));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-confirm"_s));
        QVERIFY(waitUntil([&] { return m_fx->snackText() == u"Der Plan wurde inzwischen geändert."_s; }));
        QVERIFY(!openDialog(m_fx->window.get()));
        QCOMPARE(statusButtons(m_fx->window.get()), QStringList{u"status-IN_REVIEW"_s});
    }

    // --- Releasing despite violations --------------------------------------------

    void acknowledge_data()
    {
        QTest::addColumn<int>("inError"); // -1: the refusal carries no summary
        QTest::addColumn<QString>("title");

        QTest::newRow("one violation") << 1 << u"Plan enthält 1 Verstoß – trotzdem freigeben?"_s;
        QTest::newRow("three violations") << 3 << u"Plan enthält 3 Verstöße – trotzdem freigeben?"_s;
        // The row's plan holds 2 violations in all three cases. The counts 1 and 3 differ from
        // that on purpose, so their titles show that the refusal's summary wins, and the 2 here
        // shows the fallback to the held plan.
        QTest::newRow("no summary: the held plan's count") << -1 << u"Plan enthält 2 Verstöße – trotzdem freigeben?"_s;
    }

    void acknowledge()
    {
        QFETCH(int, inError);
        QFETCH(QString, title);

        m_fx->setRole(Role::StationAdmin);
        const std::optional<qint64> count = inError < 0 ? std::nullopt : std::optional<qint64>(inError);
        m_fx->server->on("POST", kStatusPath, [count](const HttpTestServer::Request &request) {
            // The first request carries no flag and is refused, the repeated one carries it and
            // gets the released plan. Any boolean passes here, so the check that it is really true
            // comes from the recorded body at the end.
            if (request.json()["acknowledgeViolations"].is_boolean())
                return Reply::json(smallPlan(PlanStatus::Released)->toJson());
            return Reply::json(409, ackRefusal(count));
        });
        QWidget *row = showRow(withViolations(smallPlan(PlanStatus::InReview), 2));
        QVERIFY(clickNamed(row, u"status-RELEASED"_s));
        QVERIFY(waitUntil([&] { return openDialog(m_fx->window.get()); }));
        // Blanks in the first dialog do not block confirming and are sent as a null comment,
        // unlike in the acknowledgement dialog that follows, where a reason is required.
        QVERIFY(typeIntoNamed(openDialog(m_fx->window.get()), u"comment-field"_s, u"  "_s));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-confirm"_s));

        // Both dialogs use the same object names, so only the title tells that the second has
        // replaced the first. The dialog and its confirm button are looked up after this wait,
        // since earlier pointers could belong to the closed one.
        QVERIFY(waitUntil([&] { return dialogTitle(m_fx->window.get()) == title; }));
        QWidget *dialog = openDialog(m_fx->window.get());
        auto *confirm = findWidget<QPushButton>(dialog, u"comment-dialog-confirm"_s);
        QCOMPARE(confirm->text(), u"Trotzdem freigeben"_s);
        // A blank reason cannot be confirmed.
        QVERIFY(!confirm->isEnabled());
        QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u"   "_s));
        QVERIFY(!confirm->isEnabled());
        QVERIFY(typeIntoNamed(dialog, u"comment-field"_s, u" Personalnot, mit PDL abgesprochen "_s));
        QVERIFY(confirm->isEnabled());
        QVERIFY(click(confirm));

        QVERIFY(waitUntil([&] { return m_fx->snackText() == u"Plan freigegeben – Bestätigung wurde protokolliert."_s; }));
        const QList<Json> bodies = m_fx->bodies("POST", kStatusPath);
        QCOMPARE(bodies.size(), 2);
        QVERIFY(bodies[0]["comment"].is_null());
        QVERIFY(bodies[0]["acknowledgeViolations"].is_null());
        QCOMPARE(QString::fromStdString(bodies[1]["status"].dump()), u"\"RELEASED\""_s);
        QCOMPARE(QString::fromStdString(bodies[1]["comment"].dump()), u"\"Personalnot, mit PDL abgesprochen\""_s);
        QCOMPARE(bodies[1]["acknowledgeViolations"].dump(), std::string("true"));
    }

    void acknowledgeCancelled()
    {
        m_fx->setRole(Role::StationAdmin);
        m_fx->server->on("POST", kStatusPath, Reply::json(409, ackRefusal(1)));
        QWidget *row = showRow(smallPlan(PlanStatus::InReview));
        QVERIFY(clickNamed(row, u"status-RELEASED"_s));
        QVERIFY(waitUntil([&] { return openDialog(m_fx->window.get()); }));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-confirm"_s));
        QVERIFY(waitUntil([&] { return dialogTitle(m_fx->window.get()).startsWith(u"Plan enthält 1"_s); }));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-cancel"_s));
        QVERIFY(waitUntil([&] { return !openDialog(m_fx->window.get()); }));
        QVERIFY(settle(m_fx->scope()));
        // The single request is the first attempt that was refused. Cancelling the acknowledgement
        // sends no second one, and the empty snack shows that the refusal is not reported as an
        // error either.
        QCOMPARE(m_fx->count("POST", kStatusPath), 1);
        QCOMPARE(m_fx->snackText(), QString());
    }

    void screenGoneMeanwhile()
    {
        m_fx->setRole(Role::StationAdmin);
        // The delay keeps the reply outstanding while the row is deleted. Waiting below for the
        // request to be counted makes sure the deletion falls after sending and not before it.
        m_fx->server->on("POST", kStatusPath, Reply::json(smallPlan(PlanStatus::InReview)->toJson()).delayed(200));
        QWidget *row = showRow(smallPlan(PlanStatus::Writing));
        QVERIFY(clickNamed(row, u"status-IN_REVIEW"_s));
        QVERIFY(waitUntil([&] { return openDialog(m_fx->window.get()); }));
        QVERIFY(clickNamed(openDialog(m_fx->window.get()), u"comment-dialog-confirm"_s));
        QVERIFY(waitUntil([&] { return m_fx->count("POST", kStatusPath) == 1; }));
        // Deleting the row by hand is allowed although the window is its parent, because a QObject
        // removes itself from its parent when destroyed. The subscription made in showRow outlives
        // it.
        delete row;
        // The request still moves the plan, silently.
        QVERIFY(waitUntil([&] {
            const auto plan = m_fx->scope().read(planControllerProvider(kKey));
            return plan.hasValue() && plan.value()->status() == PlanStatus::InReview;
        }));
        QCOMPARE(m_fx->snackText(), QString());
    }

private:
    // Serves the plan first and builds the row from what holdPlan returns, not from the argument,
    // so row and controller start from the same plan. The window owns the returned row, so callers
    // do not delete it unless that is the point of the test.
    PlanActionRow *showRow(const MonthPlanPtr &plan)
    {
        m_fx->servePlan(plan);
        const MonthPlanPtr held = m_fx->holdPlan();
        auto *row = new PlanActionRow(m_fx->scope(), kKey, held, {}, {}, m_fx->window.get());
        // No layout surrounds the row, so it gets its size here. The width spreads the buttons
        // out, and statusButtons relies on their x positions.
        row->setGeometry(0, 0, 1280, 60);
        row->show();
        // The plan screen hands every new plan of the controller to the row.
        m_fx->held.push_back(std::make_shared<ProviderSubscription>(m_fx->scope().listen(
            planControllerProvider(kKey), [row = QPointer<PlanActionRow>(row)](const AsyncValue<MonthPlanPtr> &value) {
                // The QPointer turns null when the row is deleted, as in screenGoneMeanwhile, and
                // later plans are then ignored. States without a value are skipped too, so the row
                // keeps its last plan meanwhile.
                if (row && value.hasValue())
                    row->setPlan(value.value());
            })));
        // Lets pending layout and show events run, so that visibility and positions are settled
        // before a test reads them or clicks.
        QCoreApplication::processEvents();
        return row;
    }

    // Holds the window, server and scope of the current data row, and is null outside init and
    // cleanup.
    std::unique_ptr<Fixture> m_fx;
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// below, after the full class definition.
VELMORANTHIX_TEST_MAIN(PlanStatusFlowTest)

} // namespace plan_status_flow_test
#include "plan_status_flow_test.moc"
