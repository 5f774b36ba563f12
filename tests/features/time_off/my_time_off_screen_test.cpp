// The member's own time-off requests: how they are sorted into sections, and
// the screen at "/accounts/time-off" in the whole program against the
// loopback server (focus, balance header, reload, withdraw, open in the plan).

#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/plan/plan_providers.h"
#include "features/time_off/my_time_off_screen.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_request_card.h"

#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "time_off_samples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace my_time_off_screen_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace time_off_samples;
using Reply = HttpTestServer::Reply;

namespace {

const QString kRequests = u"/api/me/time-off-requests"_s;
const QString kAccounts = u"/api/organizations/3/users/100/accounts"_s;
// Both the clock of the app and the split into sections use this day, so 05.03.2025 is the border
// between past and coming days.
const QDate kToday(2025, 3, 5);

// Without a group the request stands alone and its card key is the id, such as #4. The fourth
// permission is granted only while the request is still open, so a decided request doesn't carry
// it.
TimeOffRequestDto request(qint64 id, QDate date, TimeOffStatus status, std::optional<QString> group = std::nullopt)
{
    TimeOffRequestDto r = day({.id = id, .date = date, .groupId = std::move(group), .status = status});
    r.permissions = permissions(false, false, false, status == TimeOffStatus::Requested);
    return r;
}

// Builds one request per status on consecutive days with consecutive ids, all in the same group.
// For example, firstId 16 from 20.01. with three statuses gives 16, 17 and 18 on 20.01., 21.01.
// and 22.01.
QList<TimeOffRequestDto> range(qint64 firstId, QDate from, const QList<TimeOffStatus> &statuses, const QString &group)
{
    QList<TimeOffRequestDto> days;
    for (int i = 0; i < statuses.size(); ++i)
        days.append(request(firstId + i, from.addDays(i), statuses.at(i), group));
    return days;
}

Json listJson(const QList<TimeOffRequestDto> &requests)
{
    // Created as an array on purpose: a default Json value is null, so an empty list would be
    // served as null instead of [].
    Json list = Json::array();
    for (const TimeOffRequestDto &r : requests)
        list.push_back(r.toJson());
    return list;
}

// Keeps the order of the groups, so comparing the keys checks the sorting as well as the
// membership.
QStringList keysOf(const QList<TimeOffGroup> &groups)
{
    QStringList keys;
    for (const TimeOffGroup &g : groups)
        keys.append(g.key());
    return keys;
}

// Anna Huber (100) at station 7, and at station 9 too.
FixtureUser member()
{
    // The session starts at station 7. The second station is there so that opening the plan for a
    // request of station 9 has something to switch to.
    FixtureUser user;
    user.id = kMe;
    user.stations = {{kStation, u"Chirurgie 2"_s, StationRole::Employee}, {9, u"Interne 5"_s, StationRole::Employee}};
    return user;
}

// The header is expected to show 750 minutes as 12:30 h, and the 900 passed to balance() as the
// forecast of 15:00 h.
AccountBalanceDto nightCredit()
{
    AccountBalanceDto b = balance(u"NACHT_GUT"_s, true, true, 900);
    b.accountType.name = u"Nachtgutstunden"_s;
    b.accountType.timeOffLabel = u"NG"_s;
    b.balanceMinutes = 750;
    return b;
}

} // namespace

class MyTimeOffScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }

    void split_data();
    void split();

    void showsSectionsWithCounts();
    void emptyListShowsTheEmptyState();
    void focusHighlightsTheRangeAndScrollsToIt();
    void balanceHeader_data();
    void balanceHeader();
    void failedReloadKeepsTheList();
    void withdrawRunsOnceAndClearsItsMarkAfterAFailure();
    void openPlanSelectsTheRequestsStationFirst();
    void anOpenedPageTakesTheKeyboard_data();
    void anOpenedPageTakesTheKeyboard();

private:
    // Signed in at kToday, the requests and accounts served, the screen shown.
    MyTimeOffScreen *open(AppFixture &app, const QList<TimeOffRequestDto> &requests, const QString &location = u"/accounts/time-off"_s,
                          QSize size = QSize(1280, 820));
};

// The user, the clock and the route must be in place before the start, because the screen loads
// its requests as soon as it is shown. A test that needs further routes registers them before
// calling this. The result is null if the start fails or the screen doesn't appear, so callers
// check it first.
MyTimeOffScreen *MyTimeOffScreenTest::open(AppFixture &app, const QList<TimeOffRequestDto> &requests,
                                           const QString &location, QSize size)
{
    app.signIn(member());
    app.setNow(QDateTime(kToday, QTime(9, 0)));
    app.server().on("GET", kRequests, Reply::json(listJson(requests)));
    if (!app.start(location, size))
        return nullptr;
    return qobject_cast<MyTimeOffScreen *>(app.waitForScreen(u"my-time-off-screen"_s));
}

void MyTimeOffScreenTest::split_data()
{
    QTest::addColumn<QList<TimeOffRequestDto>>("days");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("upcoming");
    QTest::addColumn<QStringList>("done");

    using S = TimeOffStatus;
    // The days are 08.03. to 10.03., and only the middle one is undecided. That one day puts the
    // whole group under open, and the group is not split over two sections.
    QTest::newRow("one requested day keeps a range open")
        << range(1, kToday.addDays(3), {S::Approved, S::Requested, S::Approved}, u"g"_s) << QStringList{u"g"_s}
        << QStringList{} << QStringList{};
    // 28.02. and 01.03., so the last approved day is already over.
    QTest::newRow("approved before today is done")
        << range(1, kToday.addDays(-5), {S::Approved, S::Approved}, u"g"_s) << QStringList{} << QStringList{}
        << QStringList{u"g"_s};
    // 04.03. to 06.03.: the range has begun, but it is not done while an approved day is today or
    // later.
    QTest::newRow("approved across today is upcoming")
        << range(1, kToday.addDays(-1), {S::Approved, S::Approved, S::Approved}, u"g"_s) << QStringList{}
        << QStringList{u"g"_s} << QStringList{};
    // The border itself: an approved day equal to today still counts as upcoming.
    QTest::newRow("approved today is upcoming")
        << QList<TimeOffRequestDto>{request(4, kToday, S::Approved)} << QStringList{} << QStringList{u"#4"_s}
        << QStringList{};
    // 04.03. is approved and 05.03. withdrawn. The later day is not before today, but being
    // withdrawn it doesn't keep the group upcoming; the only approved day is past.
    QTest::newRow("a past approved day beside a withdrawn later one is done")
        << range(1, kToday.addDays(-1), {S::Approved, S::Withdrawn}, u"g"_s) << QStringList{} << QStringList{}
        << QStringList{u"g"_s};
    // The dates are 14.03., 13.02. and 09.03., so newest first gives #1, #3, #2. Two of them are
    // still to come, which doesn't matter once they are withdrawn or rejected.
    QTest::newRow("withdrawn, rejected and revoked are done, newest first")
        << QList<TimeOffRequestDto>{request(1, kToday.addDays(9), S::Withdrawn), request(2, kToday.addDays(-20), S::Revoked),
                                    request(3, kToday.addDays(4), S::Rejected)}
        << QStringList{} << QStringList{} << QStringList{u"#1"_s, u"#3"_s, u"#2"_s};
    // Open holds 14.03. and 07.03., upcoming 13.03. and 06.03. Both lists are given newest first,
    // so each must be turned round.
    QTest::newRow("open and upcoming oldest first")
        << QList<TimeOffRequestDto>{request(1, kToday.addDays(9), S::Requested), request(2, kToday.addDays(2), S::Requested),
                                    request(3, kToday.addDays(8), S::Approved), request(4, kToday.addDays(1), S::Approved)}
        << QStringList{u"#2"_s, u"#1"_s} << QStringList{u"#4"_s, u"#3"_s} << QStringList{};
}

void MyTimeOffScreenTest::split()
{
    QFETCH(QList<TimeOffRequestDto>, days);
    QFETCH(QStringList, open);
    QFETCH(QStringList, upcoming);
    QFETCH(QStringList, done);
    // The split gets today as an argument, so these rows need neither the app nor its clock.
    const MyTimeOffSplit split = splitMyTimeOff(days, kToday);
    QCOMPARE(keysOf(split.open), open);
    QCOMPARE(keysOf(split.upcoming), upcoming);
    QCOMPARE(keysOf(split.done), done);
}

void MyTimeOffScreenTest::showsSectionsWithCounts()
{
    using S = TimeOffStatus;
    // The three days from 10.03. form one open card, those from 04.03. to 06.03. one upcoming
    // card. The three single requests are all done: one is approved but past, one withdrawn, one
    // rejected.
    QList<TimeOffRequestDto> requests = range(1, QDate(2025, 3, 10), {S::Requested, S::Approved, S::Approved}, u"g-open"_s);
    requests += range(4, QDate(2025, 3, 4), {S::Approved, S::Approved, S::Approved}, u"g-across"_s);
    requests += {request(7, QDate(2025, 3, 1), S::Approved), request(8, QDate(2025, 3, 20), S::Withdrawn),
                 request(9, QDate(2025, 3, 15), S::Rejected)};
    AppFixture app;
    MyTimeOffScreen *screen = open(app, requests);
    QVERIFY(screen);
    // The card list can still be missing while the requests load, so the pointer is checked before
    // its keys.
    QVERIFY(waitUntil([screen] { return screen->cards() && !screen->cards()->keys().isEmpty(); }));
    // The headings sit in the same list as the cards, under keys of their own. The done cards
    // follow by date: 20.03., 15.03., 01.03.
    QCOMPARE(screen->cards()->keys(),
             QStringList({u"my-time-off-open"_s, u"g-open"_s, u"my-time-off-upcoming"_s, u"g-across"_s,
                          u"my-time-off-done"_s, u"#8"_s, u"#9"_s, u"#7"_s}));
    // The cast is unchecked, so this may only be called with the key of a heading, not with that
    // of a card.
    const auto heading = [screen](const QString &key) {
        return static_cast<QLabel *>(screen->cards()->widgetFor(key))->text();
    };
    // The number counts cards, not days: the open range has three days and still counts as one.
    QCOMPARE(heading(u"my-time-off-open"_s), u"Offen – wartet auf die Stationsleitung (1)"_s);
    QCOMPARE(heading(u"my-time-off-upcoming"_s), u"Genehmigt – kommende Tage (1)"_s);
    QCOMPARE(heading(u"my-time-off-done"_s), u"Erledigt (3)"_s);
    QVERIFY(!findWidget(screen, u"my-time-off-empty"_s));
    QCOMPARE(app.location(), u"/accounts/time-off"_s);
}

void MyTimeOffScreenTest::emptyListShowsTheEmptyState()
{
    AppFixture app;
    MyTimeOffScreen *screen = open(app, {});
    QVERIFY(screen);
    auto *empty = waitForWidget(screen, u"my-time-off-empty"_s);
    QVERIFY(empty);
    QCOMPARE(empty->findChild<EmptyState *>()->title(), u"Noch keine Anträge"_s);
    // With no requests the headings are left out too, so the list has no keys at all.
    QVERIFY(screen->cards()->keys().isEmpty());
}

void MyTimeOffScreenTest::focusHighlightsTheRangeAndScrollsToIt()
{
    // Enough done cards above and below that the range's card must be scrolled to.
    using S = TimeOffStatus;
    QList<TimeOffRequestDto> requests;
    // The done section runs newest first, so these February days come above the range of 20.01. to
    // 22.01., and the December days further down come below it.
    for (int i = 0; i < 8; ++i)
        requests.append(request(100 + i, QDate(2025, 2, 1 + i), S::Rejected));
    requests += range(16, QDate(2025, 1, 20), {S::Withdrawn, S::Withdrawn, S::Withdrawn}, u"g-focus"_s);
    for (int i = 0; i < 6; ++i)
        requests.append(request(200 + i, QDate(2024, 12, 1 + i), S::Rejected));
    AppFixture app;
    // 17 is the middle day of the range, so the screen has to find the card through the group and
    // not by a card of its own.
    MyTimeOffScreen *screen = open(app, requests, u"/accounts/time-off?request=17"_s);
    QVERIFY(screen);
    // The card is the group's, and its first day's id is the highlighted one.
    QVERIFY(waitUntil([screen] { return screen->highlightedRequest() == 16; }));
    // Started only once the highlight has been seen, so the measured time can be a little shorter
    // than the highlight really lasts. The lower limit further down has to allow for that.
    QElapsedTimer since;
    since.start();
    auto *card = dynamic_cast<TimeOffRequestCard *>(screen->cards()->widgetFor(u"g-focus"_s));
    QVERIFY(card);
    QVERIFY(card->fields().highlighted);
    auto *area = findWidget<QScrollArea>(screen, u"my-time-off"_s);
    QVERIFY(area);
    // The top of the card should come to rest a tenth of the way down the visible area. With a
    // viewport 600 high that is 60, and 57 to 63 would pass.
    const int target = area->viewport()->height() / 10;
    QVERIFY2(waitUntil([&] { return qAbs(card->mapTo(area->viewport(), QPoint(0, 0)).y() - target) <= 3; }, 1500),
             qPrintable(QString::number(card->mapTo(area->viewport(), QPoint(0, 0)).y())));
    // The scroll must have finished while the highlight is still on, since the highlight has to
    // last at least 1700 ms by the same timer.
    QVERIFY(since.elapsed() < 1500);
    // The highlight goes away by itself. The card has to lose its mark together with the screen's
    // own value.
    QVERIFY(waitUntil([screen] { return !screen->highlightedRequest(); }, 4000));
    QVERIFY2(since.elapsed() >= 1700, qPrintable(QString::number(since.elapsed())));
    QVERIFY(!card->fields().highlighted);
    // Taken once: a reload does not highlight again.
    app.scope().invalidate(myTimeOffRequestsProvider);
    // Waiting for the second request proves that the reload really ran. Without it the last check
    // could pass on the state from before the reload.
    QVERIFY(waitUntil([&app] { return app.server().count("GET", kRequests) >= 2; }));
    QVERIFY(app.settle());
    QVERIFY(!screen->highlightedRequest());
}

void MyTimeOffScreenTest::balanceHeader_data()
{
    QTest::addColumn<bool>("accountsLoad");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("forecast");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");

    // The balance of 750 minutes reads 12:30 h and the forecast of 900 minutes reads 15:00 h. The
    // caption is the name sent with the account.
    QTest::newRow("balance") << true << u"Nachtgutstunden"_s << u"12:30 h"_s
                             << u"Prognose 15:00 h – inkl. genehmigter NG"_s << u"Meine NG-Anträge"_s << u"NG planen"_s;
    // Until the accounts arrive the header uses a caption of its own and a dash for the amount. An
    // empty forecast means that the label is not there.
    QTest::newRow("accounts not loaded") << false << u"Nachtdienst-Gutstunden"_s << u"–"_s << QString()
                                         << u"Meine NG-Anträge"_s << u"NG planen"_s;
}

void MyTimeOffScreenTest::balanceHeader()
{
    QFETCH(bool, accountsLoad);
    QFETCH(QString, caption);
    QFETCH(QString, amount);
    QFETCH(QString, forecast);
    QFETCH(QString, title);
    QFETCH(QString, button);
    AppFixture app;
    if (accountsLoad)
        app.server().on("GET", kAccounts, Reply::json(Json::array({nightCredit().toJson()})));
    else
        app.server().on("GET", kAccounts, Reply::json(Json::array()).delayed(60000));
    MyTimeOffScreen *screen = open(app, {request(1, QDate(2025, 3, 10), TimeOffStatus::Requested)});
    QVERIFY(screen);
    QVERIFY(waitForWidget(screen, u"my-time-off-balance"_s));
    // The forecast label shows that the accounts have arrived. In the other row nothing on the
    // screen changes, so the request reaching the server is the sign to go on.
    if (accountsLoad)
        QVERIFY(waitUntil([screen] { return findWidget(screen, u"my-time-off-forecast"_s); }));
    else
        QVERIFY(waitUntil([&app] { return app.server().count("GET", kAccounts) == 1; }));
    QCOMPARE(findWidget<QLabel>(screen, u"my-time-off-caption"_s)->text(), caption);
    QCOMPARE(findWidget<QLabel>(screen, u"my-time-off-balance"_s)->text(), amount);
    auto *forecastLabel = findWidget<QLabel>(screen, u"my-time-off-forecast"_s);
    // A missing label is read as an empty text, so one comparison serves both rows.
    QCOMPARE(forecastLabel ? forecastLabel->text() : QString(), forecast);
    QCOMPARE(findWidget<QPushButton>(screen, u"my-time-off-plan"_s)->text(), button);
    QVERIFY(findWidget<QLabel>(screen, u"my-time-off-hint"_s)->text().endsWith(u"„Ganzer Tag mit NG“."_s));
    QVERIFY(findByText(screen, title));
}

void MyTimeOffScreenTest::failedReloadKeepsTheList()
{
    AppFixture app;
    // Shared with the handler, which reads it afresh for each request. Changing it switches the
    // replies of a running server between the list and an error.
    auto fail = std::make_shared<bool>(false);
    const QList<TimeOffRequestDto> requests{request(1, QDate(2025, 3, 10), TimeOffStatus::Requested)};
    app.signIn(member());
    app.setNow(QDateTime(kToday, QTime(9, 0)));
    app.server().on("GET", kRequests, [fail, requests](const HttpTestServer::Request &) {
        return *fail ? Reply::json(500, Json{{"code", "INTERNAL_ERROR"}, {"message", "Server kaputt"}})
                     : Reply::json(listJson(requests));
    });
    QVERIFY(app.start(u"/accounts/time-off"_s));
    auto *screen = qobject_cast<MyTimeOffScreen *>(app.waitForScreen(u"my-time-off-screen"_s));
    QVERIFY(screen);
    QVERIFY(waitForWidget(screen, u"time-off-card-1"_s));
    // The pointer is kept to compare it after the failed reload: the same widget must still be
    // there, not a new card that looks alike.
    QWidget *card = findWidget(screen, u"time-off-card-1"_s);

    *fail = true;
    // The refresh button is looked up from the scaffold, not from the screen like the cards and
    // notices.
    QVERIFY(clickNamed(screen->scaffold(), u"my-time-off-refresh"_s));
    auto *notice = waitForWidget<NoticeBox>(screen, u"my-time-off-refresh-error"_s);
    QVERIFY(notice);
    QCOMPARE(notice->tone(), NoticeTone::Violation);
    QCOMPARE(notice->message(), u"Aktualisieren fehlgeschlagen: Server kaputt"_s);
    QCOMPARE(findWidget(screen, u"time-off-card-1"_s), card);
    // The full error view must not take the place of a list that has already loaded. The notice is
    // the only report, so no snack bar appears either.
    QVERIFY(!findWidget(screen, u"my-time-off-error"_s));
    QVERIFY(waitUntil([screen] { return !screen->refreshAction()->isBusy(); }));
    QCOMPARE(app.snackText(), QString());

    // The next good reload takes the notice away.
    *fail = false;
    QVERIFY(clickNamed(screen->scaffold(), u"my-time-off-refresh"_s));
    QVERIFY(waitForWidgetGone(screen, u"my-time-off-refresh-error"_s));
}

void MyTimeOffScreenTest::withdrawRunsOnceAndClearsItsMarkAfterAFailure()
{
    AppFixture app;
    const QString withdrawPath = u"/api/stations/7/time-off-requests/30/withdraw"_s;
    // The delay leaves time to see the button in its waiting state before the refusal arrives.
    app.server().on("POST", withdrawPath,
                    Reply::json(409, Json{{"code", "INVALID_STATUS_TRANSITION"}, {"message", "Schon entschieden"}}).delayed(400));
    MyTimeOffScreen *screen = open(app, {request(30, QDate(2025, 3, 12), TimeOffStatus::Requested)});
    QVERIFY(screen);
    auto *button = waitForWidget<QPushButton>(screen, u"time-off-withdraw-30"_s);
    QVERIFY(button);
    QVERIFY(click(button));
    QWidget *dialog = waitForWidget(app.window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    // A tap while the question is open asks nothing more.
    button->click();
    QVERIFY(app.settle());
    QCOMPARE(app.window()->findChildren<QWidget *>(u"confirm-dialog"_s).size(), 1);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));

    // The button is looked up again in each round, so a card rebuilt in between can't leave a
    // stale pointer.
    QVERIFY(waitUntil([screen] {
        auto *b = findWidget<QPushButton>(screen, u"time-off-withdraw-30"_s);
        return b && !b->isEnabled() && b->text() == u"Wird zurückgezogen …"_s;
    }));
    // click() does nothing on a disabled button, so no second request may follow. The count of one
    // at the end checks this.
    findWidget<QPushButton>(screen, u"time-off-withdraw-30"_s)->click();
    // The failure clears the mark; the card is the same one.
    QVERIFY(waitUntil([screen] {
        auto *b = findWidget<QPushButton>(screen, u"time-off-withdraw-30"_s);
        return b && b->isEnabled() && b->text() == u"Zurückziehen"_s;
    }, 5000));
    QCOMPARE(app.server().count("POST", withdrawPath), 1);
    // A closed dialog may still exist for a while, so a hidden one counts as gone.
    QVERIFY(!findWidget(app.window(), u"confirm-dialog"_s) || !findWidget(app.window(), u"confirm-dialog"_s)->isVisible());
}

void MyTimeOffScreenTest::openPlanSelectsTheRequestsStationFirst()
{
    TimeOffRequestDto elsewhere = request(40, QDate(2025, 4, 2), TimeOffStatus::Approved);
    // Moves the request to station 9, while the session is at station 7.
    elsewhere.station = TimeOffStationRef{9, u"Interne 5"_s};
    AppFixture app;
    MyTimeOffScreen *screen = open(app, {elsewhere});
    QVERIFY(screen);
    QVERIFY(waitForWidget(screen, u"time-off-open-plan-40"_s));
    // Fixes the starting point; without it the later check for station 9 could pass without a
    // switch.
    QCOMPARE(app.scope().read(sessionProvider)->station->id, kStation);
    QVERIFY(clickNamed(screen, u"time-off-open-plan-40"_s));
    QVERIFY(waitUntil([&app] { return app.location() == u"/plan"_s; }));
    QCOMPARE(app.scope().read(sessionProvider)->station->id, 9);
    // The focus carries the day and the user to the plan, so that it can open at the requested day
    // and not merely at the right station.
    const PlanFocusPtr focus = app.scope().read(planFocusProvider);
    QVERIFY(focus);
    QCOMPARE(focus->day(), QDate(2025, 4, 2));
    QCOMPARE(focus->userId(), std::optional<qint64>(kMe));
}

void MyTimeOffScreenTest::anOpenedPageTakesTheKeyboard_data()
{
    // The wide window shows the rail and the narrow one the bottom bar. The item has the same name
    // in both, so one test body covers the two layouts.
    QTest::addColumn<QSize>("size");
    QTest::newRow("rail") << QSize(1280, 820);
    QTest::newRow("bottom bar") << QSize(400, 700);
}

// A destination chosen in the rail or bar takes the ring; a page opened from
// a page takes the keyboard, so Escape leaves it at once, and the page shown
// again takes it back.
void MyTimeOffScreenTest::anOpenedPageTakesTheKeyboard()
{
    QFETCH(QSize, size);
    AppFixture app;
    app.signIn(member());
    app.setNow(QDateTime(kToday, QTime(9, 0)));
    // With no requests there are no cards to take the focus, yet it must still land inside the
    // page.
    app.server().on("GET", kRequests, Reply::json(listJson({})));
    QVERIFY(app.start(u"/my-shifts"_s, size));
    QVERIFY(app.waitForScreen(u"my-shifts-screen"_s));
    // A QPointer turns null if the navigation deletes the item, so the later check fails cleanly
    // instead of reading a dead widget.
    QPointer<QWidget> item = waitForWidget(app.window(), u"nav-/accounts"_s);
    QVERIFY(item);
    QVERIFY(click(item));
    QWidget *accounts = app.waitForScreen(u"accounts-screen"_s);
    QVERIFY(accounts);
    // Focus moves through the event loop, so this and the later focus checks are retried for a
    // while.
    QTRY_VERIFY(item && QApplication::focusWidget() == item);

    // Pushed on top of the accounts page, which stays below. That is why Escape leads back to
    // /accounts and why the accounts pointer is used again at the end.
    app.router().push(u"/accounts/time-off"_s);
    QWidget *screen = app.waitForScreen(u"my-time-off-screen"_s);
    QVERIFY(screen);
    QTRY_VERIFY(QApplication::focusWidget() && screen->isAncestorOf(QApplication::focusWidget()));
    // The key goes to the widget that holds the focus, as a real key press would, so leaving works
    // without a click into the page first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(app.location(), u"/accounts"_s);
    QTRY_VERIFY(QApplication::focusWidget() && accounts->isAncestorOf(QApplication::focusWidget()));
}

VELMORANTHIX_TEST_MAIN(MyTimeOffScreenTest)

} // namespace my_time_off_screen_test
#include "my_time_off_screen_test.moc"
