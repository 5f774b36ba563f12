// The to-do cards headless against the loopback server (Tuesday 10 March
// 2026, a lead of station 7): the decisions on each row with their guard
// against a second start, failures, the cover sheet, the empty and loading
// states, and the compact rows.

#include "features/admin/overview/admin_todo_card.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/router/app_router.h"
#include "core/settings/program_clock.h"
#include "core/shell/shell_navigation.h"
#include "core/widgets/pill.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"
#include "features/sick/sick_providers.h"

#include "support/samples/admin_todo_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace admin_todo_card_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace admin_todo_samples;
using namespace testing_support;

namespace {

// The same constants register answers and count requests, so the paths must match what the client
// sends. The ids in them belong to the samples used below: swap 41 and time-off request 51, both
// under station 7.
const QString kSwaps = u"/api/stations/7/swaps"_s;
const QString kTimeOff = u"/api/stations/7/time-off-requests"_s;
const QString kSwapApprove = u"/api/swaps/41/approve"_s;
const QString kTimeOffApprove = u"/api/stations/7/time-off-requests/51/approve"_s;

} // namespace

// Each test runs on a fresh server, scope and window built by init(). The usual course is serve(),
// then showRow(), then taps by object name, with the outcome read from the row's busy state, the
// snack bar and the server's request counts. Answers are registered before a widget is created,
// because the widgets load their lists themselves.
class AdminTodoCardTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aCancelledDialogSendsNothing_data();
    void aCancelledDialogSendsNothing();
    void aSecondTapDuringADecisionSendsNothing_data();
    void aSecondTapDuringADecisionSendsNothing();
    void aFailedSwapDecisionShowsTheSwapErrorAndClearsBusy();
    void aRefusedTimeOffDecisionClearsBusyAndKeepsTheRow();
    void buttonsFollowThePermissions();
    void coverOpensTheSuggestions();
    void emptyLoadingAndCompact();

private:
    // Valid between init() and cleanup(), while m_env holds a scope.
    ProviderScope &scope() { return m_env->scope(); }
    void serve(const QList<SickReportDto> &reports, const QList<SwapRequestDto> &swaps,
               const QList<TimeOffRequestDto> &requests);
    AdminTodoRow *showRow(const QString &id, bool compact = false);
    // Looks once without waiting and gives null when no such button exists. That makes it fit for
    // checking absence, but the row has to be there already.
    QPushButton *button(const QString &name) { return findWidget<QPushButton>(m_window.get(), name); }
    // Waits for the control before clicking, so a row that is still loading is no problem. False
    // means that the control did not turn up or that the click failed.
    bool tap(const QString &name)
    {
        QWidget *control = waitForWidget(m_window.get(), name);
        return control && click(control);
    }

    // Declared in order of dependence: the scope's client talks to the server, and the widgets use
    // the scope. Members are destroyed in reverse, which matches the order in cleanup().
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void AdminTodoCardTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme object outlives this function and lasts for the whole run.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    // A minute is far longer than the delays used here, so a message cannot vanish before the
    // failure tests have read it.
    SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
}

void AdminTodoCardTest::init()
{
    // The server comes first because the API client below needs its address. The overrides have to
    // be in place before a widget reads the providers.
    m_server = std::make_unique<HttpTestServer>();
    // With the clock fixed, the widgets work with the same day as the samples, which are dated
    // relative to kToday.
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [] { return kNow; }});
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWithValue(sessionProvider, std::optional<Session>(viewer(Viewer::Lead)));
    scope().overrideWith(appRouterProvider, [](Ref &) { return std::make_shared<AppRouter>(); });
    // One open request at station 7. The to-do list asks for time off only when this summary
    // reports open requests, so with a count of 0 the row ng-51 would not appear.
    m_server->on("GET", u"/api/me/time-off-approvals"_s, Reply::json(approvalsJson(1, {{7, 1}})));
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    // A layout created with a parent installs itself on that widget and belongs to it, so the
    // pointer need not be kept. The tests fetch it again through layout().
    new QVBoxLayout(m_window.get());
}

void AdminTodoCardTest::cleanup()
{
    // The widgets hold a reference to the scope, so they go first. The scope with its client
    // follows, and the server they talked to is last.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Answers the three station lists at once. An empty argument still registers a reply with an empty
// list, so that source loads normally and adds no rows.
void AdminTodoCardTest::serve(const QList<SickReportDto> &reports, const QList<SwapRequestDto> &swaps,
                              const QList<TimeOffRequestDto> &requests)
{
    m_server->on("GET", u"/api/stations/7/sick-reports"_s, Reply::json(listJson(reports)));
    m_server->on("GET", kSwaps, Reply::json(listJson(swaps)));
    m_server->on("GET", kTimeOff, Reply::json(listJson(requests)));
}

AdminTodoRow *AdminTodoCardTest::showRow(const QString &id, bool compact)
{
    // The cast gives both branches of the conditional a common type, as the two card classes do
    // not convert to each other. The card starts without a parent; adding it to the layout hands
    // it to m_window, which deletes it in cleanup().
    QWidget *card = compact ? static_cast<QWidget *>(new AdminTodoCompact(scope())) : new AdminTodoCard(scope());
    m_window->layout()->addWidget(card);
    m_window->show();
    // The search stays inside the new card. The result is null if the row does not appear, so
    // callers check it before use.
    return waitForWidget<AdminTodoRow>(card, id);
}

// These are the decisions that open the comment dialog first. Time-off approval is missing because
// it sends at once, as the "asks" column of the next table shows.
void AdminTodoCardTest::aCancelledDialogSendsNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("path");
    QTest::newRow("swap approval") << u"swap-41-approve"_s << kSwapApprove;
    QTest::newRow("swap rejection") << u"swap-41-reject"_s << u"/api/swaps/41/reject"_s;
    QTest::newRow("time-off rejection") << u"ng-51-reject"_s << u"/api/stations/7/time-off-requests/51/reject"_s;
}

void AdminTodoCardTest::aCancelledDialogSendsNothing()
{
    QFETCH(QString, control);
    QFETCH(QString, path);
    serve({}, {swap(41)}, {request(51, kLedStation, kToday.addDays(3))});
    m_server->on("POST", path, Reply::json(500, {{"error", "UNEXPECTED"}}));
    // The row id is the first two parts of the button name: "swap-41-approve" gives "swap-41".
    AdminTodoRow *row = showRow(control.section(u'-', 0, 1));
    QVERIFY(row);
    QVERIFY(tap(control));
    QWidget *dialog = waitForWidget(m_window.get(), u"comment-dialog"_s);
    QVERIFY(dialog);
    // An open dialog alone does not make the row busy; that starts when the decision is confirmed.
    QVERIFY(!row->isBusy());
    QVERIFY(clickNamed(dialog, u"comment-dialog-cancel"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"comment-dialog"_s));
    // A count of 0 right after the click would prove little, since a request could still be on its
    // way. The check therefore waits until the dialog is gone and the scope has settled.
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", path), 0);
    QVERIFY(!row->isBusy());
    // The row may decide again.
    QVERIFY(tap(control));
    QVERIFY(waitForWidget(m_window.get(), u"comment-dialog"_s));
}

void AdminTodoCardTest::aSecondTapDuringADecisionSendsNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asks");
    QTest::newRow("swap approval") << u"swap-41-approve"_s << kSwapApprove << true;
    QTest::newRow("time-off approval") << u"ng-51-approve"_s << kTimeOffApprove << false;
}

void AdminTodoCardTest::aSecondTapDuringADecisionSendsNothing()
{
    QFETCH(QString, control);
    QFETCH(QString, path);
    QFETCH(bool, asks);
    serve({}, {swap(41)}, {request(51, kLedStation, kToday.addDays(3))});
    // The delay of 400 ms keeps the row busy long enough to observe it and to tap again. Both
    // approvals are answered in both cases, and the data row picks the one that is used.
    m_server->on("POST", kSwapApprove, Reply::json(swap(41, SwapStatus::Applied).toJson()).delayed(400));
    TimeOffResultDto result;
    TimeOffRequestDto approved = request(51, kLedStation, kToday.addDays(3), std::nullopt, TimeOffStatus::Approved);
    result.requests = {approved};
    m_server->on("POST", kTimeOffApprove, Reply::json(result.toJson()).delayed(400));
    AdminTodoRow *row = showRow(control.section(u'-', 0, 1));
    QVERIFY(row);

    QVERIFY(tap(control));
    if (asks) {
        QWidget *dialog = waitForWidget(m_window.get(), u"comment-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    }
    // Busy is awaited first, because the disabled button and the busy mark are then checked
    // without waiting.
    QVERIFY(waitUntil([&] { return row->isBusy(); }));
    QVERIFY(!button(control)->isEnabled());
    QVERIFY(findWidget(row, u"todo-busy"_s)->isVisible());
    // A tap that reaches the button anyway starts nothing.
    emit button(control)->clicked(false);
    QVERIFY(settle());
    QVERIFY(!findWidget(m_window.get(), u"comment-dialog"_s));
    // The row turns busy before the server has necessarily seen the request, so the first POST is
    // awaited. The exact count at the end then shows that no second one followed.
    QVERIFY(waitUntil([&] { return m_server->count("POST", path) == 1; }));
    QVERIFY(waitUntil([&] { return !row || !row->isBusy(); }));
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", path), 1);
}

// The message must be the swap wording for PLAN_CLOSED and not the server's own text "Plan zu".
void AdminTodoCardTest::aFailedSwapDecisionShowsTheSwapErrorAndClearsBusy()
{
    serve({}, {swap(41)}, {});
    m_server->on("POST", kSwapApprove, Reply::json(409, {{"error", "PLAN_CLOSED"}, {"message", "Plan zu"}}).delayed(200));
    AdminTodoRow *row = showRow(u"swap-41"_s);
    QVERIFY(row);
    QVERIFY(tap(u"swap-41-approve"_s));
    QWidget *dialog = waitForWidget(m_window.get(), u"comment-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return row->isBusy(); }));
    // There is no snack bar until the refusal arrives, so the pointer is tested before its text is
    // read.
    QVERIFY(waitUntil([&] {
        return SnackBar::current(row)
            && SnackBar::current(row)->text() == u"Der Monat ist bereits abgeschlossen – Tausche sind nicht mehr möglich."_s;
    }));
    // Checked without waiting: once the message can be read, the row must already be free again.
    // The busy mark stays in the widget tree and is merely hidden, so it can still be looked up.
    QVERIFY(!row->isBusy());
    QVERIFY(button(u"swap-41-approve"_s)->isEnabled());
    QVERIFY(!findWidget(row, u"todo-busy"_s)->isVisible());
}

void AdminTodoCardTest::aRefusedTimeOffDecisionClearsBusyAndKeepsTheRow()
{
    serve({}, {}, {request(51, kLedStation, kToday.addDays(3))});
    m_server->on("POST", kTimeOffApprove,
                 Reply::json(409, {{"error", "INVALID_STATUS_TRANSITION"}, {"message", "Schon entschieden."}}).delayed(200));
    AdminTodoRow *row = showRow(u"ng-51"_s);
    QVERIFY(row);
    QVERIFY(tap(u"ng-51-approve"_s));
    QVERIFY(waitUntil([&] { return row->isBusy(); }));
    // The first GET filled the card, and the second is the reload after the refusal. It returns
    // the same open request, because the registered answer has not changed.
    QVERIFY(waitUntil([&] { return m_server->count("GET", kTimeOff) >= 2; }));
    QVERIFY(waitUntil([&] { return !row->isBusy(); }));
    QVERIFY(settle(scope()));
    // Compares pointers, not ids: a reload that still contains the request has to keep the
    // existing row widget instead of building a new one.
    QCOMPARE(findWidget<AdminTodoRow>(m_window.get(), u"ng-51"_s), row);
    QVERIFY(button(u"ng-51-approve"_s)->isEnabled());
    QVERIFY(SnackBar::current(row));
}

void AdminTodoCardTest::buttonsFollowThePermissions()
{
    // The two reports each lack one condition for the cover button: 31 has an open day but no
    // permission, 32 has no open day. Both are unacknowledged, which keeps 32 in the list even
    // without an open day.
    SickReportDto noCover = sickReport(31, u"Eva Berger"_s, false, {sickDay(kToday)});
    noCover.permissions.requestCover = false;
    SickReportDto noOpenDay = sickReport(32, u"Paul Gruber"_s, false, {});
    SwapRequestDto approveOnly = swap(41);
    approveOnly.permissions.reject = false;
    TimeOffRequestDto open = request(51, kLedStation, kToday.addDays(3));
    open.permissions.approve = false;
    serve({noCover, noOpenDay}, {approveOnly}, {open});
    QVERIFY(showRow(u"sick-31"_s));
    // Time off arrives last in the chain of summary first and station list second, so its row is
    // awaited separately before the buttons are looked up.
    QVERIFY(waitForWidget(m_window.get(), u"ng-51"_s));
    QVERIFY(button(u"sick-31-view"_s));
    QVERIFY(!button(u"sick-31-cover"_s));
    QVERIFY(button(u"sick-32-view"_s));
    QVERIFY(!button(u"sick-32-cover"_s));
    QVERIFY(button(u"swap-41-approve"_s));
    QVERIFY(!button(u"swap-41-reject"_s));
    QVERIFY(button(u"ng-51-reject"_s));
    QVERIFY(!button(u"ng-51-approve"_s));
}

void AdminTodoCardTest::coverOpensTheSuggestions()
{
    // An acknowledged report is listed here because tomorrow's duty is still open. No answer for
    // the suggestions is registered; the test ends once the sheet is there.
    serve({sickReport(31, u"Eva Berger"_s, true, {sickDay(kToday.addDays(1))})}, {}, {});
    QVERIFY(showRow(u"sick-31"_s));
    QVERIFY(tap(u"sick-31-cover"_s));
    QVERIFY(waitForWidget(m_window.get(), u"cover-suggestions"_s));
}

void AdminTodoCardTest::emptyLoadingAndCompact()
{
    // The delay leaves time to see the loading state. The report is new and has no open day, so
    // its full row offers the view button.
    m_server->on("GET", u"/api/stations/7/sick-reports"_s,
                 Reply::json(listJson(QList<SickReportDto>{sickReport(31, u"Eva Berger"_s, false, {})})).delayed(300));
    m_server->on("GET", kSwaps, Reply::json(Json::array()));
    m_server->on("GET", kTimeOff, Reply::json(Json::array()));
    auto *card = new AdminTodoCard(scope());
    auto *compact = new AdminTodoCompact(scope());
    m_window->layout()->addWidget(card);
    m_window->layout()->addWidget(compact);
    m_window->show();
    QVERIFY(waitForWidget(card, u"overview-loading"_s));
    // No rows yet must not read as nothing to do: the empty text stays hidden while a source is
    // loading.
    QVERIFY(!findWidget(card, u"admin-todos-empty"_s)->isVisible());

    // Both cards contain a row with this id, so lookups start at one card and not at the window.
    QWidget *row = waitForWidget(compact, u"sick-31"_s);
    QVERIFY(row);
    QCOMPARE(card->rowIds(), QStringList{u"sick-31"_s});
    QCOMPARE(findWidget<Pill>(card, u"admin-todos-count"_s)->text(), u"1"_s);
    // Compact rows carry no buttons; the whole row is the tap target.
    QVERIFY(row->findChildren<QPushButton *>().isEmpty());
    QVERIFY(findWidget(card, u"sick-31-view"_s));

    // A tap on the compact row opens the report's section.
    QVERIFY(click(row));
    QVERIFY(waitUntil([&] { return scope().read(appRouterProvider)->location() == u"/admin/sick-reports"_s; }));

    // The new answer has to be registered before the invalidation, or the reload could still fetch
    // the old report.
    m_server->on("GET", u"/api/stations/7/sick-reports"_s, Reply::json(Json::array()));
    scope().invalidate(stationSickReportsProvider(kLedStation));
    QVERIFY(waitForText(card, u"Nichts zu erledigen"_s));
    QVERIFY(!findWidget(card, u"admin-todos-count"_s)->isVisible());
    QVERIFY(!findWidget(card, u"overview-loading"_s)->isVisible());
    QVERIFY(card->rowIds().isEmpty());
}

// The class has Q_OBJECT in a source file, so its .moc must be included after the class
// definition, as done at the end.
VELMORANTHIX_TEST_MAIN(AdminTodoCardTest)

} // namespace admin_todo_card_test
#include "admin_todo_card_test.moc"
