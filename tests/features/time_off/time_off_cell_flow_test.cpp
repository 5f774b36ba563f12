// A station lead decides a colleague's time off from the roster, the whole
// program against the loopback server at "/plan": the cell's badge, the
// marker view in the cell editor, the decision, and the badge once the plan
// has reloaded.

#include "core/session/month_cursor.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/roster/roster_snapshot.h"
#include "features/time_off/time_off_cell_section.h"

#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_plan_samples.h"

#include <QFloat16>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace time_off_cell_flow_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace time_off_plan_samples;
using Reply = HttpTestServer::Reply;

namespace {

constexpr qint64 kRequest = 300;
const QString kRequestPath = u"/api/stations/7/time-off-requests/300"_s;
const QString kCellKey = u"cell-101-2025-03-10"_s;

// What the server holds of the colleague's early end on Monday: the plan's
// marker and the request follow it; a revoked request leaves no marker.
struct Served {
    TimeOffStatus status = TimeOffStatus::Requested;
};

TimeOffRequestDto request(TimeOffStatus status)
{
    TimeOffRequestDto r = day({.id = kRequest, .date = kMonday, .status = status, .minutes = 120,
                               .kind = TimeOffKind::EarlyEnd, .newEnd = LocalTime(13, 0), .userId = kColleague});
    r.user.displayName = u"Bernd Koller"_s;
    r.comment = u"Arzttermin"_s;
    const bool open = status == TimeOffStatus::Requested;
    r.permissions = permissions(open, open, status == TimeOffStatus::Approved, false);
    return r;
}

Json planJson(TimeOffStatus status)
{
    MonthPlanDto::Fields f = planWith(Entry::Day, kColleague, kMonday).fields();
    if (status == TimeOffStatus::Requested || status == TimeOffStatus::Approved) {
        TimeOffMarkerDto marker;
        marker.requestId = kRequest;
        marker.userId = kColleague;
        marker.date = kMonday;
        marker.kind = TimeOffKind::EarlyEnd;
        marker.newEnd = LocalTime(13, 0);
        marker.status = status;
        marker.minutes = 120;
        marker.stationId = kStation;
        f.timeOffRequests = {marker};
    }
    return MonthPlanDto(std::move(f)).toJson();
}

FixtureUser lead()
{
    FixtureUser user;
    user.id = kMe;
    user.displayName = u"Anna Huber"_s;
    user.stations = {{kStation, u"Chirurgie 2"_s, StationRole::StationAdmin}};
    return user;
}

// The badge the grid paints in the colleague's Monday; none without one.
std::optional<TimeOffCellBadge> badgeIn(RosterGridView *grid)
{
    const RosterSnapshotPtr &snapshot = grid->snapshot();
    if (!snapshot)
        return std::nullopt;
    const std::optional<QPoint> at = snapshot->findKey(kCellKey);
    if (!at)
        return std::nullopt;
    const CellVisual &visual = snapshot->visual(at->y(), at->x());
    for (quint32 i = visual.firstMark; i < visual.firstMark + visual.markCount; ++i) {
        const CellMark &mark = snapshot->markSpecs().at(snapshot->placedMarks().at(i).spec);
        if (mark.kind == CellMarkKind::TimeOffBadge)
            return std::get<TimeOffCellBadge>(mark.data);
    }
    return std::nullopt;
}

QString badgeText(RosterGridView *grid)
{
    const std::optional<TimeOffCellBadge> badge = badgeIn(grid);
    return badge ? badge->text : QString();
}

} // namespace

class TimeOffCellFlowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init();
    void cleanup();

    void leadApprovesInTheCellEditor_data();
    void leadApprovesInTheCellEditor();
    void leadRevokesInTheCellEditor();
    void editorGrowsWithTheRequest_data();
    void editorGrowsWithTheRequest();

private:
    // Signed in as the lead on "/plan" in March 2025, the grid shown.
    [[nodiscard]] bool openPlan(QSize size);
    // Taps the colleague's Monday as often as the layout needs for the editor.
    [[nodiscard]] QWidget *openEditor(int taps);
    [[nodiscard]] int posts(const QString &path) const { return m_app->server().count("POST", path); }

    std::unique_ptr<AppFixture> m_app;
    std::shared_ptr<Served> m_served;
    RosterGridView *m_grid = nullptr;
};

void TimeOffCellFlowTest::init()
{
    m_app = std::make_unique<AppFixture>();
    m_served = std::make_shared<Served>();
    m_app->signIn(lead());
    m_app->setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    HttpTestServer &server = m_app->server();
    const std::shared_ptr<Served> served = m_served;
    server.on("GET", kPlanPath, [served](const HttpTestServer::Request &) {
        return Reply::json(planJson(served->status));
    });
    server.on("GET", kRequestPath, [served](const HttpTestServer::Request &) {
        return Reply::json(request(served->status).toJson());
    });
    // The decision takes a moment, long enough for a second press.
    server.on("POST", kRequestPath + u"/approve"_s, [served](const HttpTestServer::Request &) {
        served->status = TimeOffStatus::Approved;
        return Reply::json(request(TimeOffStatus::Approved).toJson()).delayed(300);
    });
    server.on("POST", kRequestPath + u"/revoke"_s, [served](const HttpTestServer::Request &) {
        served->status = TimeOffStatus::Revoked;
        return Reply::json(request(TimeOffStatus::Revoked).toJson());
    });
    server.on("GET", u"/api/stations/7/time-off-requests"_s, Reply::json(Json::array()));
    server.on("GET", u"/api/organizations/3/users/101/accounts"_s,
              Reply::json(accountsJson({balance(u"NACHT_GUT"_s, true, true, 600)})));
}

void TimeOffCellFlowTest::cleanup()
{
    m_grid = nullptr;
    m_app.reset();
}

bool TimeOffCellFlowTest::openPlan(QSize size)
{
    if (!m_app->start(u"/plan"_s, size))
        return false;
    m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 3));
    return waitUntil([this] {
        auto *screen = findWidget<PlanScreen>(m_app->window(), u"plan-screen"_s);
        PlanView *view = screen ? screen->view() : nullptr;
        m_grid = view ? view->gridCard()->grid() : nullptr;
        return m_grid && m_grid->isVisible() && badgeIn(m_grid);
    }, 10000);
}

QWidget *TimeOffCellFlowTest::openEditor(int taps)
{
    for (int i = 0; i < taps; ++i) {
        if (!clickKey(m_grid, kCellKey))
            return nullptr;
    }
    return waitForWidget(m_app->window(), u"cell-editor"_s);
}

void TimeOffCellFlowTest::leadApprovesInTheCellEditor_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("taps");
    // Wide, the first tap selects (the detail panel shows the marker too), the second edits.
    QTest::newRow("wide") << QSize(1280, 820) << 2;
    QTest::newRow("narrow") << QSize(400, 700) << 1;
}

void TimeOffCellFlowTest::leadApprovesInTheCellEditor()
{
    QFETCH(QSize, size);
    QFETCH(int, taps);
    QVERIFY(openPlan(size));
    QCOMPARE(badgeText(m_grid), u"NG?"_s);
    QVERIFY(badgeIn(m_grid)->requested);

    QWidget *editor = openEditor(taps);
    QVERIFY(editor);
    auto *approve = waitForWidget<QPushButton>(editor, u"cell-time-off-approve"_s);
    QVERIFY(approve);
    QVERIFY(findWidget(editor, u"cell-time-off-reject"_s));

    // A double press: the second one finds the decision running.
    QTest::mouseClick(approve, Qt::LeftButton);
    QTest::mouseClick(approve, Qt::LeftButton);
    QCOMPARE(approve->text(), u"Wird genehmigt …"_s);
    // Every view of this request waits for it, the detail panel's as well.
    const QList<QPushButton *> decisions = m_app->window()->findChildren<QPushButton *>(u"cell-time-off-approve"_s)
        + m_app->window()->findChildren<QPushButton *>(u"cell-time-off-reject"_s);
    for (QPushButton *button : decisions)
        QVERIFY2(!button->isEnabled(), qPrintable(button->text()));

    QVERIFY(waitUntil([this] { return m_app->snackText() == u"Genehmigt – Bernd Koller ist benachrichtigt."_s; }));
    QVERIFY(waitUntil([this] { return badgeText(m_grid) == u"NG 2h"_s; }));
    QVERIFY(!badgeIn(m_grid)->requested);
    QCOMPARE(posts(kRequestPath + u"/approve"_s), 1);
    QCOMPARE(posts(kRequestPath + u"/reject"_s), 0);

    // The editor stays and shows the decided request with what may follow.
    QVERIFY(editor->isVisible());
    QVERIFY(waitForWidget(editor, u"cell-time-off-revoke"_s));
    QVERIFY(findWidget(editor, u"cell-time-off-frame"_s));
    QVERIFY(!findWidget(editor, u"cell-time-off-approve"_s));
}

void TimeOffCellFlowTest::editorGrowsWithTheRequest_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("request at once") << 0;
    QTest::newRow("request after the editor opened") << 400;
}

// Written for a bug: when the request came after the editor had opened, the
// dialog kept the height it opened with and scrolled its content, though the
// window had room for all of it.
void TimeOffCellFlowTest::editorGrowsWithTheRequest()
{
    QFETCH(int, delayMs);
    m_app->server().on("GET", kRequestPath, Reply::json(request(TimeOffStatus::Requested).toJson()).delayed(delayMs));
    QVERIFY(openPlan(QSize(1280, 820)));
    QWidget *editor = openEditor(2);
    QVERIFY(editor);
    QVERIFY(waitForWidget(editor, u"cell-time-off-approve"_s));
    auto *scroll = findWidget<QScrollArea>(editor, u"cell-editor-scroll"_s);
    QVERIFY(scroll);
    QVERIFY(waitUntil([&] { return scroll->verticalScrollBar()->maximum() == 0; }));
    QVERIFY(m_app->settle());
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
}

void TimeOffCellFlowTest::leadRevokesInTheCellEditor()
{
    m_served->status = TimeOffStatus::Approved;
    QVERIFY(openPlan(QSize(1280, 820)));
    QCOMPARE(badgeText(m_grid), u"NG 2h"_s);
    QWidget *editor = openEditor(2);
    QVERIFY(editor);
    QVERIFY(waitForWidget(editor, u"cell-time-off-revoke"_s));
    QVERIFY(clickNamed(editor, u"cell-time-off-revoke"_s));

    // The dialog opens over the editor; the reason is required.
    QWidget *dialog = waitForWidget(m_app->window(), u"time-off-revoke-dialog"_s);
    QVERIFY(dialog);
    auto *confirm = findWidget<QPushButton>(dialog, u"revoke-confirm"_s);
    QVERIFY(!confirm->isEnabled());
    QVERIFY(!findWidget(dialog, u"revoke-replacement"_s)); // an early end brings its duty back
    QVERIFY(clickNamed(dialog, u"revoke-preset-Personalausfall"_s));
    QVERIFY(confirm->isEnabled());
    QVERIFY(clickNamed(dialog, u"revoke-confirm"_s));

    QVERIFY(waitUntil([this] { return m_app->snackText() == u"Widerrufen – Bernd Koller ist benachrichtigt."_s; }));
    const std::optional<HttpTestServer::Request> sent = m_app->server().last("POST", kRequestPath + u"/revoke"_s);
    QVERIFY(sent);
    QCOMPARE(sent->json(), (Json{{"reason", "Personalausfall"}, {"replacementShiftTypeId", nullptr}}));
    QCOMPARE(posts(kRequestPath + u"/revoke"_s), 1);

    // The plan reloads without the marker: no badge, and the editor offers new requests.
    QVERIFY(waitUntil([this] { return !badgeIn(m_grid); }));
    QVERIFY(waitForWidget(editor, u"cell-time-off-earlyEnd"_s));
    QVERIFY(!findWidget(editor, u"cell-time-off-line"_s));
}

VELMORANTHIX_TEST_MAIN(TimeOffCellFlowTest)

} // namespace time_off_cell_flow_test
#include "time_off_cell_flow_test.moc"
