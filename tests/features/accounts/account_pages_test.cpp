// The account pages in the whole program against the loopback server: the
// detail page ("/accounts/entries/<id>") with its figures, chart, sections
// and bookings, and the accounts screen ("/accounts") in both layouts; plus
// the pure rules of the third figure, the bars and the list rows.

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/shell/shell_scaffold.h"
#include "core/widgets/pill.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "features/accounts/account_detail_screen.h"
#include "features/accounts/account_detail_view.h"
#include "features/accounts/accounts_providers.h"
#include "features/accounts/accounts_screen.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/time_off/time_off_range_form.h"

#include "account_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/settle.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

namespace account_pages_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace account_samples;
using Reply = HttpTestServer::Reply;

namespace {

// Day the program's clock is set to in start(), and the day passed to the pure functions. The
// credits and requests of the samples lie around it, so distances such as 20 or 60 days ahead hold
// whenever the tests run.
const QDate kToday(2025, 3, 5);
// The ids in this path have to be those of kOrganization and kMe, with which the tests address the
// same account in the providers. Otherwise the program would ask for paths the server has no reply
// for.
const QString kAccounts = u"/api/organizations/3/users/100/accounts"_s;
const QString kRequests = u"/api/me/time-off-requests"_s;

// Used both to register the reply and to count the requests, so the two cannot drift apart.
QString entriesPath(qint64 typeId)
{
    return kAccounts + u"/"_s + QString::number(typeId) + u"/entries"_s;
}

// The signed-in user gets the id that the served accounts belong to.
FixtureUser member()
{
    FixtureUser user;
    user.id = kMe;
    return user;
}

// Written through the DTO's own toJson(), so the replies follow the format the program reads.
// Starting from Json::array() makes an empty list "[]" and not null.
Json balancesJson(const QList<AccountBalanceDto> &balances)
{
    Json list = Json::array();
    for (const AccountBalanceDto &b : balances)
        list.push_back(b.toJson());
    return list;
}

Json entriesJson(const QList<AccountEntryDto> &entries)
{
    Json list = Json::array();
    for (const AccountEntryDto &e : entries)
        list.push_back(e.toJson());
    return list;
}

// An account that is not marked as usable for time off. The name is the same for each code, so
// tests that serve several of them find their widgets by code or id.
AccountBalanceDto plain(qint64 id = 1, const QString &code = u"UEBERSTUNDEN"_s, qint64 minutes = 600)
{
    return balanceOf(accountType(code, u"Überstunden"_s, id), minutes);
}

// The counterpart of plain(): usable for time off, which brings the planning buttons and other
// labels.
AccountBalanceDto nightCredit(qint64 id = 2)
{
    AccountTypeDto type = accountType(u"NACHT_GUT"_s, u"Nachtgutstunden"_s, id);
    type.timeOffUsable = true;
    return balanceOf(type, 750);
}

AccountBalanceDto holiday(qint64 id = 3)
{
    return balanceOf(accountType(u"URLAUB"_s, u"Urlaub"_s, id), 9600);
}

// Returns an empty text when there is no such label, so a comparison fails with both texts printed
// instead of reading a null pointer.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : QString();
}

// The shown widget of that name (a page below keeps its own, hidden).
QWidget *shown(QWidget *root, const QString &name)
{
    // isVisible() is false as soon as a parent is hidden, so the widgets of a page below the
    // current one are passed over.
    for (QWidget *w : root->findChildren<QWidget *>(name)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// Like labelText(), but for names that exist on several pages at once.
QString shownText(QWidget *root, const QString &name)
{
    auto *label = qobject_cast<QLabel *>(shown(root, name));
    return label ? label->text() : QString();
}

// Counts by the exact path and without regard to the method. Tests compare it before and after a
// step to see that a load really went out.
int countRequests(AppFixture &app, const QString &path)
{
    int n = 0;
    for (const HttpTestServer::Request &r : app.server().requests())
        n += r.path == path ? 1 : 0;
    return n;
}

} // namespace

// The first tests call pure functions and need no program. The others each build an AppFixture of
// their own, with its server and provider scope, so replies and overrides do not pass from one
// test to the next.
class AccountPagesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }

    void thirdFigure_data();
    void thirdFigure();
    void barHeights_data();
    void barHeights();
    void listFacts_data();
    void listFacts();
    void attentionLabels_data();
    void attentionLabels();

    void detailOfAnUnknownType();
    void detailWithoutOrganisationLoadsNothing();
    void twoFiguresStandSideBySide_data();
    void twoFiguresStandSideBySide();
    void holidayQuotaBecomesALineWhenNarrow();
    void accountNotForTimeOff();
    void failedBookingsReloadKeepsTheList();
    void bookingsByMonthNewestFirst();
    void legendNamesTheExpiryLineOnlyWithOne();
    void myRequestsOpensTheTimeOffPage();
    void timeOffFollowsTheAccount_data();
    void timeOffFollowsTheAccount();
    void plannedRequestsOutliveAFailedReload();
    void plannedBadgeHoldsItsName_data();
    void plannedBadgeHoldsItsName();
    void figuresShareTheirLines();

    void accountsWithoutOrganisation();
    void threeAttentions();
    void attentionOpensDetailOrSheet();
    void pillSelectsAndReloadFallsBack();
    void refreshReloadsBookingsAndRequests();
    void wideLayoutIsHeldToItsColumn();

private:
    // Signed in at kToday with these balances and bookings served.
    bool start(AppFixture &app, const QList<AccountBalanceDto> &balances, const QString &location, QSize size,
               const QHash<qint64, QList<AccountEntryDto>> &entries = {});
};

// Sign-in, clock and replies are set up before app.start(), because the first page loads its data
// as soon as it opens. Overrides through setScopeSetup() have to come before this call as well.
bool AccountPagesTest::start(AppFixture &app, const QList<AccountBalanceDto> &balances, const QString &location,
                             QSize size, const QHash<qint64, QList<AccountEntryDto>> &entries)
{
    app.signIn(member());
    app.setNow(QDateTime(kToday, QTime(9, 0)));
    app.server().on("GET", kAccounts, Reply::json(balancesJson(balances)));
    // An account without bookings in the hash gets an empty list, so its page still receives a
    // valid reply.
    for (const AccountBalanceDto &b : balances)
        app.server().on("GET", entriesPath(b.accountType.id),
                        Reply::json(entriesJson(entries.value(b.accountType.id))));
    // Registers an empty list of requests. A test that needs requests has to register its own
    // reply after start().
    app.server().on("GET", kRequests, Reply::json(Json::array()));
    return app.start(location, size);
}

// The rows follow the precedence of the third figure: quota, cap, credits expiring by the end of
// the forecast, next expiry, nothing.
void AccountPagesTest::thirdFigure_data()
{
    QTest::addColumn<AccountBalanceDto>("balance");
    QTest::addColumn<bool>("withQuota");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    // Has a cap of 6000 minutes, 100:00 h, and is used twice: with a quota of 12000 minutes the
    // quota's 200:00 h is shown, without one the cap.
    AccountBalanceDto capped = plain();
    capped.accountType.capMinutes = 6000;
    QTest::newRow("quota first") << capped << true << u"Jahreskontingent"_s << u"200:00 h"_s;
    QTest::newRow("cap") << capped << false << u"Obergrenze"_s << u"100:00 h"_s;

    // Two credits by the forecast's end add up; a later one within 92 days does not.
    AccountBalanceDto expiring = plain();
    // 120 + 60 = 180 minutes, 3:00 h. The credit of 31 March expires on the last day of the
    // forecast and is included; that of 20 May is 76 days ahead and is not.
    expiring.projectedUntil = QDate(2025, 3, 31);
    expiring.upcomingExpiries = {credit(120, QDate(2025, 3, 10)), credit(60, QDate(2025, 3, 31)),
                                 credit(30, QDate(2025, 5, 20))};
    QTest::newRow("until the forecast") << expiring << false << u"Verfällt bis 31.03."_s << u"3:00 h"_s;

    // The credit lies within the 92 days but after the forecast's end. The figure then names the
    // month of the next expiry instead of an amount.
    AccountBalanceDto later = plain();
    later.projectedUntil = QDate(2025, 3, 31);
    later.upcomingExpiries = {credit(30, QDate(2025, 5, 20))};
    QTest::newRow("after the forecast: the next") << later << false << u"Nächster Verfall"_s << u"05/2025"_s;

    // 31 December is outside the 92 days, so the list of near expiries is empty and nextExpiry()
    // alone supplies the month.
    AccountBalanceDto far = plain();
    far.upcomingExpiries = {credit(30, QDate(2025, 12, 31))};
    QTest::newRow("far ahead") << far << false << u"Nächster Verfall"_s << u"12/2025"_s;

    QTest::newRow("none") << plain() << false << QString() << QString();
}

void AccountPagesTest::thirdFigure()
{
    QFETCH(AccountBalanceDto, balance);
    QFETCH(bool, withQuota);
    QFETCH(QString, label);
    QFETCH(QString, value);
    const std::optional<QuotaFigures> quota =
        withQuota ? std::optional(QuotaFigures{.allotmentMinutes = 12000}) : std::nullopt;
    // Both expiry arguments come from the real functions, not from fixed lists, so the table also
    // covers how the three work together.
    const std::optional<AccountFigure> third = accountThirdFigure(balance, quota, expiriesWithin(balance, kToday, 92),
                                                                  nextExpiry(balance, kToday));
    if (label.isEmpty()) {
        // An empty label in the table stands for no figure.
        QVERIFY(!third);
        return;
    }
    QVERIFY(third);
    QCOMPARE(third->label, label);
    QCOMPARE(third->value, value);
}

// The largest magnitude fills the full height of 60, the others are scaled to it, and no bar is
// lower than 6.
void AccountPagesTest::barHeights_data()
{
    QTest::addColumn<QList<qint64>>("minutes");
    QTest::addColumn<QList<int>>("heights");
    // 300 of 600 gives 30. The month of 0 would have no height and is raised to 6, so it stays
    // visible.
    QTest::newRow("a month of 0") << QList<qint64>{600, 0, 300} << QList<int>{60, 6, 30};
    // The largest value is 0 here and cannot be divided by, so a scale of 1 takes its place.
    QTest::newRow("all 0: scale 1") << QList<qint64>{0, 0, 0} << QList<int>{6, 6, 6};
    // -600 sets the scale by its size and fills the height. 60 gives exactly 6, and 1 would give
    // 0.1 and is raised to 6.
    QTest::newRow("negative by magnitude") << QList<qint64>{-600, 60, 1} << QList<int>{60, 6, 6};
}

void AccountPagesTest::barHeights()
{
    QFETCH(QList<qint64>, minutes);
    QFETCH(QList<int>, heights);
    QList<AccountMonthValue> months;
    // Months are numbered from January by position, which limits a row to twelve values.
    for (qsizetype i = 0; i < minutes.size(); ++i)
        months.append(AccountMonthValue{.month = YearMonth(2025, int(i) + 1), .minutes = minutes.at(i)});
    QCOMPARE(AccountMonthChart::barHeights(months, 60), heights);
}

void AccountPagesTest::listFacts_data()
{
    QTest::addColumn<AccountBalanceDto>("balance");
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("facts");

    // 5 March plus 60 days is 4 May, hence "05/2025".
    AccountBalanceDto sixtyDays = plain();
    sixtyDays.upcomingExpiries = {credit(120, kToday.addDays(60))};
    QTest::newRow("expiry 60 days ahead") << sixtyDays << 0 << QStringList{u"nächster Verfall 05/2025"_s};
    // 20 days ahead is 25 March; an expiry this near is left out of the facts.
    AccountBalanceDto soon = plain();
    soon.upcomingExpiries = {credit(120, kToday.addDays(20))};
    QTest::newRow("soon expiry: none") << soon << 0 << QStringList{};
    // Sets everything at once to fix the order of the facts: planned, forecast, cap, open
    // requests. 600 minutes are 10:00 h and 3000 are 50:00 h. The planned usage is shown even at
    // 0:00 h, which the rows of plain() do not have.
    AccountBalanceDto night = nightCredit();
    night.projectedMinutes = 600;
    night.accountType.capMinutes = 3000;
    QTest::newRow("all facts") << night << 2
                               << QStringList{u"geplant 0:00 h"_s, u"Prognose 10:00 h"_s, u"Obergrenze 50:00 h"_s,
                                              u"2 Anträge offen"_s};
    // One open request takes the singular.
    QTest::newRow("one request") << nightCredit() << 1 << QStringList{u"geplant 0:00 h"_s, u"1 Antrag offen"_s};
}

void AccountPagesTest::listFacts()
{
    QFETCH(AccountBalanceDto, balance);
    QFETCH(int, open);
    QFETCH(QStringList, facts);
    QCOMPARE(accountListFacts(balance, kToday, open), facts);
}

void AccountPagesTest::attentionLabels_data()
{
    QTest::addColumn<AccountBalanceDto>("balance");
    // The kind is stored as a number and turned back into the enum in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::newRow("expiry, not for time off") << plain() << int(AccountAttentionKind::Expiry) << u"Details"_s;
    // Planning is offered where both hold: the attention is an expiry and the account can be used
    // for time off. The rows before and after each lack one of the two.
    QTest::newRow("expiry of NACHT_GUT") << nightCredit() << int(AccountAttentionKind::Expiry) << u"NG planen"_s;
    QTest::newRow("negative of NACHT_GUT") << nightCredit() << int(AccountAttentionKind::Negative) << u"Details"_s;
}

void AccountPagesTest::attentionLabels()
{
    QFETCH(AccountBalanceDto, balance);
    QFETCH(int, kind);
    QFETCH(QString, label);
    AccountAttention attention;
    attention.balance = balance;
    attention.kind = AccountAttentionKind(kind);
    QCOMPARE(accountAttentionActionLabel(attention), label);
}

// Account 99 is in the address but not among the balances served, as after a type was removed. The
// page can say so once the balances have arrived, so the test waits for the text before it looks
// at the rest.
void AccountPagesTest::detailOfAnUnknownType()
{
    AppFixture app;
    QVERIFY(start(app, {plain()}, u"/accounts/entries/99"_s, QSize(1280, 820)));
    auto *screen = qobject_cast<AccountDetailScreen *>(app.waitForScreen(u"account-detail-screen"_s));
    QVERIFY(screen);
    QVERIFY(waitForText(screen, u"Konto nicht gefunden"_s));
    QVERIFY(findByText(screen, u"Diese Kontoart gibt es in deiner Organisation nicht (mehr)."_s));
    // Without an account there is no name to show, and the title falls back to the general word.
    QCOMPARE(screen->title(), u"Konto"_s);
    QVERIFY(findByText(screen, u"Konto"_s));
}

void AccountPagesTest::detailWithoutOrganisationLoadsNothing()
{
    AppFixture app;
    // An empty owner is the state of a member without an organisation. The override has to be in
    // place before start() opens the page.
    app.setScopeSetup([](ProviderScope &scope) {
        scope.overrideWithValue(myAccountOwnerProvider, std::optional<AccountOwner>());
    });
    QVERIFY(start(app, {plain()}, u"/accounts/entries/1"_s, QSize(1280, 820)));
    auto *screen = qobject_cast<AccountDetailScreen *>(app.waitForScreen(u"account-detail-screen"_s));
    QVERIFY(screen);
    QVERIFY(waitForText(screen, u"Keine Organisation"_s));
    // Nothing is loading, so no spinner may remain beside the message.
    QVERIFY(screen->findChildren<LoadingView *>().isEmpty());
    // The reply is registered, so a count of 0 means that the page did not ask, not that the
    // server could not answer.
    QCOMPARE(countRequests(app, kAccounts), 0);
    // The button keeps its place but cannot be pressed, since there is nothing to load again.
    QVERIFY(screen->refreshAction()->button()->isVisible());
    QVERIFY(!screen->refreshAction()->button()->isEnabled());
}

void AccountPagesTest::twoFiguresStandSideBySide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1280, 820);
    QTest::newRow("narrow") << QSize(400, 700);
}

// plain() has no quota, cap or expiry, so there is no third figure and the two others share the
// line in both layouts.
void AccountPagesTest::twoFiguresStandSideBySide()
{
    QFETCH(QSize, size);
    AppFixture app;
    QVERIFY(start(app, {plain()}, u"/accounts/entries/1"_s, size));
    QWidget *balance = waitForWidget(app.window(), u"account-detail-balance"_s, 10000);
    QVERIFY(balance);
    QWidget *projection = findWidget(app.window(), u"account-detail-projection"_s);
    QVERIFY(projection);
    QVERIFY(!findWidget(app.window(), u"account-detail-third"_s));
    // Before the layout has run, positions say nothing; a width above 0 shows that it has.
    QTRY_VERIFY(balance->width() > 0);
    // Global positions compare the figures even if they do not share a parent widget.
    QCOMPARE(balance->mapToGlobal(QPoint()).y(), projection->mapToGlobal(QPoint()).y());
    QVERIFY(balance->mapToGlobal(QPoint()).x() < projection->mapToGlobal(QPoint()).x());
    QCOMPARE(labelText(balance, u"account-detail-balance-label"_s), u"Saldo"_s);
    QCOMPARE(labelText(balance, u"account-detail-balance-value"_s), u"10:00 h"_s);
}

// At 500 px the third figure leaves the row and becomes a line of text below, while balance and
// projection stay side by side. The label ends in a colon and a blank because the value follows on
// the same line. The 12000 minutes allotted in January give 200:00 h.
void AccountPagesTest::holidayQuotaBecomesALineWhenNarrow()
{
    AppFixture app;
    const QList<AccountEntryDto> entries{
        entry({.id = 1, .date = QDate(2025, 1, 1), .minutes = 12000, .kind = AccountEntryKind::Allotment})};
    QVERIFY(start(app, {holiday()}, u"/accounts/entries/3"_s, QSize(500, 760), {{3, entries}}));
    QTRY_VERIFY_WITH_TIMEOUT(findWidget(app.window(), u"account-detail-third-label"_s), 10000);
    QCOMPARE(labelText(app.window(), u"account-detail-third-label"_s), u"Jahreskontingent: "_s);
    QCOMPARE(labelText(app.window(), u"account-detail-third-value"_s), u"200:00 h"_s);
    QWidget *balance = findWidget(app.window(), u"account-detail-balance"_s);
    QWidget *projection = findWidget(app.window(), u"account-detail-projection"_s);
    QCOMPARE(balance->mapToGlobal(QPoint()).y(), projection->mapToGlobal(QPoint()).y());
}

// Looks at one account twice, on its own narrow page and in the wide panel, because the label of
// the balance differs between them. The night credit then shows the other case in the same panel.
void AccountPagesTest::accountNotForTimeOff()
{
    AppFixture app;
    QVERIFY(start(app, {plain(), nightCredit()}, u"/accounts/entries/1"_s, QSize(400, 700)));
    QVERIFY(waitForWidget(app.window(), u"account-detail-balance"_s, 10000));
    QVERIFY(!findWidget(app.window(), u"account-time-off-actions"_s));
    QCOMPARE(labelText(app.window(), u"account-detail-balance-label"_s), u"Saldo"_s);

    // The wide panel names its account, so the figure reads as booked.
    app.router().go(u"/accounts"_s);
    // The window is widened so that the accounts screen uses the layout with the list and the
    // detail panel side by side.
    app.window()->resize(1280, 820);
    auto *screen = qobject_cast<AccountsScreen *>(app.waitForScreen(u"accounts-screen"_s));
    QVERIFY(screen);
    QTRY_VERIFY(shown(screen, u"account-detail-name"_s));
    // The balances come by name: "Nachtgutstunden" first.
    screen->select(1);
    // The selected account follows asynchronously, so the label is polled rather than read once.
    QTRY_COMPARE(shownText(screen, u"account-detail-balance-label"_s), u"Saldo (gebucht)"_s);
    QTRY_VERIFY(!shown(screen, u"account-time-off-actions"_s));

    // The night credit is for time off: its buttons stand in the heading and its balance is "today's".
    screen->select(2);
    QTRY_VERIFY(shown(screen, u"account-time-off-plan"_s));
    QCOMPARE(qobject_cast<QPushButton *>(shown(screen, u"account-time-off-plan"_s))->text(), u"NG planen"_s);
    QTRY_COMPARE(shownText(screen, u"account-detail-balance-label"_s), u"Verfügbar heute"_s);
}

void AccountPagesTest::failedBookingsReloadKeepsTheList()
{
    AppFixture app;
    QVERIFY(start(app, {plain()}, u"/accounts/entries/1"_s, QSize(1280, 820)));
    // Replaces the empty reply of start(): the first request gets one booking, the next one an
    // error. The invalidation below fetches the booking, the refresh after it runs into the error.
    app.server().onSequence(
        "GET", entriesPath(1),
        {Reply::json(entriesJson({entry({.id = 7, .date = QDate(2025, 2, 3), .minutes = 60})})),
         Reply::json(500, Json{{"code", "INTERNAL"}})});
    app.scope().invalidate(accountEntriesProvider(AccountRef{{kOrganization, kMe}, 1}));
    QVERIFY(waitForWidget(app.window(), u"account-entry-7"_s, 10000));
    auto *screen = qobject_cast<AccountDetailScreen *>(app.waitForScreen(u"account-detail-screen"_s));
    // Taken before the refresh, so the wait below can tell its request from earlier ones.
    const int before = countRequests(app, entriesPath(1));
    screen->refreshAction()->trigger();
    // Waiting for the request first matters: isBusy() could still be false before the reload has
    // begun, and the test would end without having seen the error.
    QTRY_VERIFY(countRequests(app, entriesPath(1)) > before);
    QTRY_VERIFY(!screen->refreshAction()->isBusy());
    // The booking loaded earlier stays, and the error does not take the place of the list.
    QVERIFY(findWidget(app.window(), u"account-entry-7"_s));
    QVERIFY(!findWidget(app.window(), u"account-bookings-error"_s));
}

// Bookings are served oldest first, so the expected order cannot come from passing the reply
// through.
void AccountPagesTest::bookingsByMonthNewestFirst()
{
    AppFixture app;
    const QList<AccountEntryDto> entries{entry({.id = 1, .date = QDate(2025, 1, 10), .minutes = 60}),
                                         entry({.id = 2, .date = QDate(2025, 2, 3), .minutes = 30}),
                                         entry({.id = 3, .date = QDate(2025, 2, 20), .minutes = -30})};
    QVERIFY(start(app, {plain()}, u"/accounts/entries/1"_s, QSize(1280, 820), {{1, entries}}));
    QVERIFY(waitForWidget(app.window(), u"account-entry-1"_s, 10000));
    QWidget *section = findWidget(app.window(), u"account-bookings"_s);
    QStringList order;
    // Qt returns child widgets in the order they were added, which is the order from top to bottom
    // as long as the section adds its rows that way. Rows inserted later or raised would need a
    // comparison of positions.
    for (QWidget *child : section->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The "2" lets the month headings through, whose names go on with the year, and keeps out
        // others such as account-bookings-error.
        if (child->objectName().startsWith(u"account-bookings-2"_s) || child->objectName().startsWith(u"account-entry-"_s))
            order << child->objectName();
    }
    QCOMPARE(order, (QStringList{u"account-bookings-2025-02"_s, u"account-entry-3"_s, u"account-entry-2"_s,
                                 u"account-bookings-2025-01"_s, u"account-entry-1"_s}));
    // Searched from the parent, since findChildren() looks below a widget and not at the widget
    // itself.
    QCOMPARE(labelText(findWidget(app.window(), u"account-bookings-2025-02"_s)->parentWidget(),
                       u"account-bookings-2025-02"_s),
             u"Februar 2025"_s);
    // The heading counts the bookings of all months together.
    QCOMPARE(labelText(section, u"section-trailing"_s), u"3"_s);
}

void AccountPagesTest::legendNamesTheExpiryLineOnlyWithOne()
{
    const QString plainLegend = u"Dunkel = gebucht, hell = Prognose aus offenen Plänen."_s;
    AppFixture app;
    // A second account with an expiry in the current month; the first has none, so one run shows
    // both forms of the legend.
    AccountBalanceDto expiring = plain(4, u"ZEIT"_s);
    expiring.upcomingExpiries = {credit(60, QDate(2025, 3, 20))};
    QVERIFY(start(app, {plain(), expiring}, u"/accounts/entries/1"_s, QSize(1280, 820)));
    QVERIFY(waitForWidget(app.window(), u"account-chart-legend"_s, 10000));
    QCOMPARE(labelText(app.window(), u"account-chart-legend"_s), plainLegend);
    auto *chart = findWidget<AccountMonthChart>(app.window(), u"account-chart"_s);
    QVERIFY(chart);
    QVERIFY(chart->accessibleName().startsWith(u"Verlauf des Saldos"_s));
    QVERIFY(chart->barKeys().contains(u"account-chart-2025-03"_s));

    // push() leaves the first page alive below the new one. From here on the widgets exist twice,
    // which is why the visible ones are asked for.
    app.router().push(AppRoutes::accountEntries(4));
    QTRY_VERIFY_WITH_TIMEOUT(shown(app.window(), u"account-expiring-2025-03-20"_s), 10000);
    QCOMPARE(shownText(app.window(), u"account-chart-legend"_s), plainLegend + u" Orange Linie = Verfall im Monat."_s);
}

void AccountPagesTest::myRequestsOpensTheTimeOffPage()
{
    AppFixture app;
    QVERIFY(start(app, {nightCredit()}, u"/accounts/entries/2"_s, QSize(400, 700)));
    auto *button = waitForWidget<QPushButton>(app.window(), u"account-time-off-requests"_s, 10000);
    QVERIFY(button);
    QVERIFY(findWidget(app.window(), u"account-time-off-plan"_s));
    QVERIFY(click(button));
    // The address carries the account, so the page that opens shows the requests of this account
    // and not of another.
    QTRY_COMPARE(app.location(), AppRoutes::myTimeOffOfAccount(2));
    QVERIFY(app.waitForScreen(u"my-time-off-screen"_s));
}

// Both time-off buttons of the night-credit account lead to that account,
// also when the vacation account comes first and is usable for time off too.
void AccountPagesTest::timeOffFollowsTheAccount_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrow") << QSize(400, 700);
    QTest::newRow("wide") << QSize(1280, 820);
}

void AccountPagesTest::timeOffFollowsTheAccount()
{
    QFETCH(QSize, size);
    // Comes first in the list, is usable for time off and has another label. A button that took
    // the first suitable account would show "Urlaub" in the checks below.
    AccountBalanceDto vacation = balanceOf(accountType(u"URLAUB"_s, u"Urlaub"_s, 3), 12000);
    vacation.accountType.timeOffUsable = true;
    vacation.accountType.timeOffLabel = u"Urlaub"_s;
    // 600 and -360 minutes are the 10:00 h and -6:00 h expected in the sheet.
    const AccountBalanceDto night = balanceOf(nightCredit(2).accountType, 600, -360);
    TimeOffRequestDto nightDay = request({.id = 41, .date = QDate(2025, 3, 20), .accountTypeId = 2});
    TimeOffRequestDto vacationDay = request({.id = 42, .date = QDate(2025, 3, 24), .accountTypeId = 3, .label = u"Urlaub"_s});
    // The code is set to match accountTypeId 3, so that the request is consistent as one of the
    // vacation account.
    vacationDay.accountType.code = u"URLAUB"_s;
    AppFixture app;
    app.server().on("GET", kRequests, Reply::json(Json::array({nightDay.toJson(), vacationDay.toJson()})));
    // The answer to the submission. The sheet needs a result before it offers the way to the
    // member's requests.
    TimeOffResultDto result;
    result.requests = {request({.id = 43, .date = QDate(2025, 3, 17), .accountTypeId = 2})};
    app.server().on("POST", u"/api/stations/7/time-off-requests"_s, Reply::json(result.toJson()));
    QVERIFY(start(app, {vacation, night}, u"/accounts/entries/2"_s, size));
    // Registered again, because start() has put the empty list in its place.
    app.server().on("GET", kRequests, Reply::json(Json::array({nightDay.toJson(), vacationDay.toJson()})));

    // The sheet: title, balance, button and the code sent.
    auto *plan = waitForWidget<QPushButton>(app.window(), u"account-time-off-plan"_s, 10000);
    QVERIFY(plan);
    QVERIFY(click(plan));
    auto *form = waitForWidget<TimeOffRangeForm>(app.window(), u"time-off-range-sheet"_s, 10000);
    QVERIFY(form);
    QVERIFY(waitForText(form, u"NG planen"_s));
    QVERIFY(waitForText(form, u"NG-Guthaben: 10:00 h · Prognose -6:00 h"_s));
    QVERIFY(waitForText(form, u"NG beantragen"_s));
    // Sets the days directly on the form instead of clicking through the calendar, which is not
    // what this test is about.
    form->setRange({QDate(2025, 3, 17), QDate(2025, 3, 18)});
    QVERIFY(clickNamed(form, u"time-off-submit"_s));
    auto *mine = waitForWidget<QPushButton>(app.window(), u"time-off-open-mine"_s, 10000);
    QVERIFY(mine);
    const auto sent = app.server().last("POST", u"/api/stations/7/time-off-requests"_s);
    QVERIFY(sent);
    // The label on the button is not enough: the request must also be sent for this account's
    // code.
    QCOMPARE(sent->json().at("accountTypeCode"), Json("NACHT_GUT"));
    QCOMPARE(mine->text(), u"Meine NG-Anträge"_s);

    // Its requests: the account's title, balance and list, and the way back.
    QVERIFY(click(mine));
    QTRY_COMPARE(app.location(), AppRoutes::myTimeOffOfAccount(2));
    QWidget *screen = app.waitForScreen(u"my-time-off-screen"_s);
    QVERIFY(screen);
    QVERIFY(waitForText(screen, u"Meine NG-Anträge"_s));
    QTRY_COMPARE(shownText(screen, u"my-time-off-balance"_s), u"10:00 h"_s);
    QVERIFY(waitForWidget(screen, u"time-off-card-41"_s, 10000));
    // The server returns both requests; the page shows those of its account and leaves out the
    // vacation day.
    QVERIFY(!shown(screen, u"time-off-card-42"_s));
    QCOMPARE(qobject_cast<QPushButton *>(shown(screen, u"my-time-off-plan"_s))->text(), u"NG planen"_s);
    QVERIFY(shown(screen, u"my-time-off-back"_s));
    // The key goes to the focused widget, so the screen takes the focus before Escape is pressed.
    screen->setFocus();
    QVERIFY(pressKey(screen, Qt::Key_Escape));
    QTRY_COMPARE(app.location(), AppRoutes::accountEntries(2));
}

// A failed reload of the requests keeps the planned ones on the account's page.
void AccountPagesTest::plannedRequestsOutliveAFailedReload()
{
    AppFixture app;
    const TimeOffRequestDto planned = request({.id = 51, .date = QDate(2025, 3, 20), .accountTypeId = 2});
    QVERIFY(start(app, {nightCredit(2)}, u"/accounts/entries/2"_s, QSize(1280, 820)));
    // Registered after start(), which serves an empty list; the invalidation then loads this
    // request.
    app.server().on("GET", kRequests, Reply::json(Json::array({planned.toJson()})));
    app.scope().invalidate(myTimeOffRequestsProvider);
    QVERIFY(waitForWidget(app.window(), u"account-planned"_s, 10000));
    // Remembers the names of the planned rows, so the check after the failure can look for the
    // same row and not just for the section.
    const QStringList before = [&] {
        QStringList keys;
        for (QWidget *w : findWidget(app.window(), u"account-planned"_s)->findChildren<QWidget *>())
            if (w->objectName().startsWith(u"account-planned-"_s))
                keys << w->objectName();
        return keys;
    }();
    QVERIFY(!before.isEmpty());
    const int asked = countRequests(app, kRequests);
    app.server().on("GET", kRequests, Reply::json(500, Json{{"code", "INTERNAL"}}));
    app.scope().invalidate(myTimeOffRequestsProvider);
    // Three waits in this order: the request has gone out, the provider holds the error, and the
    // widgets have followed. Checking earlier would find the old rows simply because nothing had
    // happened yet.
    QTRY_VERIFY(countRequests(app, kRequests) > asked);
    QTRY_VERIFY(app.scope().read(myTimeOffRequestsProvider).hasError());
    QVERIFY(settle(app.scope()));
    QVERIFY(findWidget(app.window(), u"account-planned"_s));
    QVERIFY(findWidget(app.window(), before.first()));
}

void AccountPagesTest::plannedBadgeHoldsItsName_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1280, 820);
    QTest::newRow("narrow") << QSize(400, 700);
}

// Written for a bug: the badge of a vacation request read "Urla…".
void AccountPagesTest::plannedBadgeHoldsItsName()
{
    QFETCH(QSize, size);
    AppFixture app;
    QVERIFY(start(app, {nightCredit(2)}, u"/accounts/entries/2"_s, size));
    // Two labels of different length and two states: the open request gets a question mark behind
    // its label, which makes "Urlaub?" the longest text.
    const TimeOffRequestDto asked = request({.id = 52, .date = QDate(2025, 3, 20), .accountTypeId = 2, .label = u"Urlaub"_s});
    const TimeOffRequestDto granted = request({.id = 53, .date = QDate(2025, 3, 21), .status = TimeOffStatus::Approved,
                                               .accountTypeId = 2, .label = u"NG"_s});
    app.server().on("GET", kRequests, Reply::json(Json::array({asked.toJson(), granted.toJson()})));
    app.scope().invalidate(myTimeOffRequestsProvider);
    QVERIFY(waitForWidget(app.window(), u"account-planned"_s, 10000));
    // Lets the reload finish first; otherwise the section could be rebuilt while its badges are
    // being measured.
    QVERIFY(settle(app.scope()));
    // The section of now: a reload builds it again.
    QWidget *section = waitForWidget(app.window(), u"account-planned"_s);
    QVERIFY(section);
    const QList<Pill *> badges = section->findChildren<Pill *>(u"account-planned-badge"_s);
    QCOMPARE(badges.size(), 2);
    QStringList texts;
    for (const Pill *badge : badges) {
        texts << badge->text();
        // The size hint is the width the full text needs. A narrower badge would have to shorten
        // it.
        QVERIFY2(badge->width() >= badge->sizeHint().width(), qPrintable(badge->text()));
        // One width for all: the titles beside them stand in one column.
        QCOMPARE(badge->width(), badges.first()->width());
    }
    QVERIFY(texts.contains(u"Urlaub?"_s));
}

// Every figure's label and value stand on the same lines, whichever figure carries a note.
void AccountPagesTest::figuresShareTheirLines()
{
    AppFixture app;
    AccountBalanceDto vacation = holiday(3);
    // 10080 minutes at the target of 480 set below are 21 work days, which gives this figure a
    // note that the balance may not have.
    vacation.projectedMinutes = 10080;
    vacation.projectedUntil = QDate(2025, 12, 31);
    // A daily target gives the projection its note of work days.
    app.setScopeSetup([](ProviderScope &scope) {
        // Replaces the target with a fixed 480 minutes. The lambda is a coroutine and captures
        // nothing, so nothing can go out of scope while it is suspended.
        scope.overrideWith(myDailyTargetMinutesProvider, [](Ref) -> QCoro::Task<std::optional<qint64>> {
            co_return std::optional<qint64>(480);
        });
    });
    AccountEntryDto allotment = entry({.id = 5, .date = QDate(2025, 1, 1), .minutes = 12000,
                                       .kind = AccountEntryKind::Allotment});
    // The booking must name account 3, under which it is served, for the quota to become the third
    // figure.
    allotment.accountTypeId = 3;
    QVERIFY(start(app, {vacation}, u"/accounts/entries/3"_s, QSize(1280, 820), {{3, {allotment}}}));
    QVERIFY(waitForWidget(app.window(), u"account-detail-projection-note"_s, 10000));
    QVERIFY(waitForWidget(app.window(), u"account-detail-third-value"_s, 10000));
    // Measures from the window's top edge, so figures in different parents can be compared. A
    // widget that is not shown gives -1, which is no position inside the window.
    const auto top = [&](const QString &name) {
        QWidget *w = shown(app.window(), name);
        return w ? w->mapTo(app.window(), QPoint(0, 0)).y() : -1;
    };
    // Waits until the projection is laid out, so that the comparisons below do not read positions
    // from before the first layout.
    QTRY_VERIFY(top(u"account-detail-projection-value"_s) > 0);
    QCOMPARE(top(u"account-detail-balance-label"_s), top(u"account-detail-projection-label"_s));
    QCOMPARE(top(u"account-detail-third-label"_s), top(u"account-detail-projection-label"_s));
    QCOMPARE(top(u"account-detail-balance-value"_s), top(u"account-detail-projection-value"_s));
    QCOMPARE(top(u"account-detail-third-value"_s), top(u"account-detail-projection-value"_s));
}

// The same state as on the detail page, reached through the list: the message appears and the
// refresh button is visible but disabled.
void AccountPagesTest::accountsWithoutOrganisation()
{
    AppFixture app;
    app.setScopeSetup([](ProviderScope &scope) {
        scope.overrideWithValue(myAccountOwnerProvider, std::optional<AccountOwner>());
    });
    QVERIFY(start(app, {plain()}, u"/accounts"_s, QSize(1280, 820)));
    auto *screen = qobject_cast<AccountsScreen *>(app.waitForScreen(u"accounts-screen"_s));
    QVERIFY(screen);
    QVERIFY(waitForText(screen, u"Keine Organisation"_s));
    QVERIFY(screen->refreshAction()->button()->isVisible());
    QVERIFY(!screen->refreshAction()->button()->isEnabled());
}

void AccountPagesTest::threeAttentions()
{
    // Three negative balances give three attentions, one more than the narrow layout shows as
    // cards.
    AccountBalanceDto a = plain(1, u"A"_s, -60);
    AccountBalanceDto b = plain(2, u"B"_s, -30);
    AccountBalanceDto c = plain(3, u"C"_s, -10);
    // Each size gets a program of its own, so the second run does not inherit widgets of the first
    // layout.
    for (const QSize size : {QSize(400, 700), QSize(1280, 820)}) {
        AppFixture app;
        QVERIFY(start(app, {a, b, c}, u"/accounts"_s, size));
        auto *screen = qobject_cast<AccountsScreen *>(app.waitForScreen(u"accounts-screen"_s));
        QVERIFY(screen);
        if (size.width() < kAccountsWideWidth) {
            QVERIFY(waitForWidget(screen, u"account-card-C"_s, 10000));
            // Two of the three attentions become cards, and the pill belongs to the wide layout.
            QCOMPARE(screen->findChildren<AccountAttentionCard *>().size(), 2);
            QVERIFY(!findWidget(screen, u"accounts-attention-pill"_s));
        } else {
            QVERIFY(waitForWidget(screen, u"account-row-C"_s, 10000));
            // The wide layout gathers the attentions in a single pill and shows no cards.
            QTRY_COMPARE(screen->findChildren<QWidget *>(u"accounts-attention-pill"_s).size(), 1);
            QVERIFY(screen->findChildren<AccountAttentionCard *>().isEmpty());
        }
    }
}

void AccountPagesTest::attentionOpensDetailOrSheet()
{
    AccountBalanceDto overtime = plain(1, u"UEBERSTUNDEN"_s);
    // Both accounts expire within a week, so both get a card. They differ in their use for time
    // off, which decides what the button does.
    overtime.upcomingExpiries = {credit(60, kToday.addDays(5))};
    AccountBalanceDto night = nightCredit(2);
    night.upcomingExpiries = {credit(120, kToday.addDays(7))};
    AppFixture app;
    QVERIFY(start(app, {overtime, night}, u"/accounts"_s, QSize(400, 700)));
    auto *details = waitForWidget<QPushButton>(app.window(), u"account-attention-action-UEBERSTUNDEN"_s, 10000);
    QVERIFY(details);
    auto *plan = findWidget<QPushButton>(app.window(), u"account-attention-action-NACHT_GUT"_s);
    QVERIFY(plan);
    QVERIFY(plan->text().startsWith(u"NG planen"_s));
    QVERIFY(details->text().startsWith(u"Details"_s));

    // The member has a station: the range sheet opens.
    QVERIFY(click(plan));
    QTRY_VERIFY_WITH_TIMEOUT(shown(app.window(), u"time-off-range-pick"_s), 10000);

    // The sheet has to be closed before the other card is clicked, since it lies over the page.
    QVERIFY(pressKey(Qt::Key_Escape));
    QTRY_VERIFY(!shown(app.window(), u"time-off-range-pick"_s));
    QVERIFY(click(details));
    QTRY_COMPARE(app.location(), AppRoutes::accountEntries(1));
}

// Goes through the selection of the wide layout: first account by default, by click, by the pill,
// and after the selected account is gone.
void AccountPagesTest::pillSelectsAndReloadFallsBack()
{
    AccountBalanceDto first = plain(1, u"A"_s);
    AccountBalanceDto second = plain(2, u"B"_s, -30);
    AccountBalanceDto third = plain(3, u"C"_s);
    AppFixture app;
    QVERIFY(start(app, {first, second, third}, u"/accounts"_s, QSize(1280, 820)));
    auto *screen = qobject_cast<AccountsScreen *>(app.waitForScreen(u"accounts-screen"_s));
    QVERIFY(screen);
    QTRY_COMPARE(screen->shownAccountType(), std::optional<qint64>(1));
    // Moves the selection away from the first account to C, so that the jump to B below can come
    // from nothing but the pill.
    QVERIFY(click(findWidget(screen, u"account-row-C"_s)));
    QTRY_COMPARE(screen->shownAccountType(), std::optional<qint64>(3));

    // The pill names B's negative balance.
    auto *pill = waitForWidget(app.window(), u"accounts-attention-pill"_s);
    QVERIFY(pill);
    QVERIFY(click(pill));
    QTRY_COMPARE(screen->shownAccountType(), std::optional<qint64>(2));

    // A reload without B: the first account.
    app.server().on("GET", kAccounts, Reply::json(balancesJson({first, third})));
    screen->refreshAction()->trigger();
    QTRY_COMPARE(screen->shownAccountType(), std::optional<qint64>(1));
    QTRY_VERIFY(!findWidget(screen, u"account-row-B"_s));
}

void AccountPagesTest::refreshReloadsBookingsAndRequests()
{
    AppFixture app;
    QVERIFY(start(app, {plain(1, u"A"_s), holiday(3), nightCredit(2)}, u"/accounts"_s, QSize(400, 700)));
    auto *screen = qobject_cast<AccountsScreen *>(app.waitForScreen(u"accounts-screen"_s));
    QVERIFY(screen);
    QVERIFY(waitForWidget(screen, u"account-card-URLAUB"_s, 10000));
    // The first load has to be over before the log is cleared. A late request of it would
    // otherwise be counted as the reload.
    QTRY_VERIFY(countRequests(app, kRequests) >= 1);
    app.server().clearLog();
    // F5 stands for the refresh action and must reach balances, requests and the bookings of the
    // vacation account, not just the list itself.
    QVERIFY(pressKey(screen, Qt::Key_F5));
    QTRY_VERIFY(countRequests(app, kAccounts) >= 1);
    QTRY_VERIFY(countRequests(app, kRequests) >= 1);
    QTRY_VERIFY(countRequests(app, entriesPath(3)) >= 1);
    // The action stays busy until its loads are done, so this also shows that none of them hangs.
    QTRY_VERIFY(!screen->refreshAction()->isBusy());
}

// On a window wider than the column the wide layout keeps 1320 px and stands in the middle.
void AccountPagesTest::wideLayoutIsHeldToItsColumn()
{
    AppFixture app;
    QVERIFY(start(app, {plain(1, u"A"_s), plain(2, u"B"_s)}, u"/accounts"_s, QSize(1900, 900)));
    auto *screen = qobject_cast<AccountsScreen *>(app.waitForScreen(u"accounts-screen"_s));
    QVERIFY(screen);
    QVERIFY(waitForWidget(screen, u"account-row-B"_s, 10000));
    // Looked up each time: a reload may build the layout again.
    const auto wideWidth = [&] {
        QWidget *now = shown(screen, u"accounts-wide"_s);
        return now ? now->width() : -1;
    };
    // Polled, because the width is right only after the layout has run.
    QTRY_COMPARE(wideWidth(), 1320);
    QWidget *wide = shown(screen, u"accounts-wide"_s);
    QVERIFY(wide);
    QWidget *around = wide->parentWidget();
    const int left = wide->geometry().left();
    // QRect::right() is left + width - 1, hence the extra 1. In a parent of 1900 px a column of
    // 1320 px from x = 290 has right() = 1609, and 1900 - 1609 - 1 = 290 on the other side.
    const int right = around->width() - wide->geometry().right() - 1;
    // One pixel of difference is allowed, as an odd remainder cannot be split evenly.
    QVERIFY2(std::abs(left - right) <= 1, qPrintable(u"%1 / %2"_s.arg(left).arg(right)));
}

VELMORANTHIX_TEST_MAIN(AccountPagesTest)

} // namespace account_pages_test
#include "account_pages_test.moc"
