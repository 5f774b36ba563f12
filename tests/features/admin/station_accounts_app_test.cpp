// The station's accounts in the whole signed-in program: a lead of the
// selected station reaches the section at "/admin/accounts", opens the
// takeover, takes over one balance, and is back at the table with the new
// balance.

#include "core/widgets/detail_page.h"
#include "core/widgets/raw_paste_line_edit.h"
#include "features/admin/station_accounts/balance_takeover_view.h"
#include "features/admin/station_accounts/station_accounts_section.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace station_accounts_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The id doubles as sort order, so the types list in id order. The organization id 3 matches the
// account-types path the test stubs. The name is read as UTF-8 because "Überstunden" has an
// umlaut; the code is plain ASCII.
Json typeJson(qint64 id, const char *code, const char *name)
{
    AccountTypeDto type;
    type.id = id;
    type.organizationId = 3;
    type.code = QString::fromLatin1(code);
    type.name = QString::fromUtf8(name);
    type.sortOrder = id;
    return type.toJson();
}

// Only Anna has a balance, for account type 2; Ben's empty list covers a member without any. The
// projected minutes repeat the balance, so rowsJson(480) describes eight hours in both fields.
Json rowsJson(qint64 overtime)
{
    StationAccountRowDto anna{.userId = 4, .displayName = u"Anna Huber"_s, .balances = {}};
    anna.balances.append({.accountTypeId = 2, .code = u"UEBERSTUNDEN"_s, .balanceMinutes = overtime,
                          .projectedMinutes = overtime});
    StationAccountRowDto ben{.userId = 5, .displayName = u"Ben Maier"_s, .balances = {}};
    return Json::array({anna.toJson(), ben.toJson()});
}

} // namespace

class StationAccountsAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void aLeadTakesOverABalance();
};

void StationAccountsAppTest::aLeadTakesOverABalance()
{
    AppFixture app;
    FixtureUser lead;
    // Station 7 has to match the station in the stubbed paths below.
    lead.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    app.signIn(lead);
    // This date comes back in the takeover message as 10.03.2025.
    app.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    app.server().on("GET", u"/api/organizations/3/account-types"_s,
                    Reply::json(Json::array({typeJson(1, "URLAUB", "Urlaub"), typeJson(2, "UEBERSTUNDEN", "Überstunden")})));
    // The first answer fills the table when the section opens, the second is the reload after the
    // takeover. 480 and 600 differ so that the last check cannot pass on the old rows.
    app.server().onSequence("GET", u"/api/stations/7/accounts"_s, {Reply::json(rowsJson(480)), Reply::json(rowsJson(600))});
    // The answer carries no entries, so the new balance in the table can only come from the second
    // GET.
    app.server().on("POST", u"/api/stations/7/account-balances"_s, Reply::json(201, Json::array()));
    QVERIFY(app.start(u"/admin/accounts"_s, QSize(1280, 820)));
    auto *section = qobject_cast<StationAccountsSection *>(app.waitForScreen(u"station-accounts-section"_s));
    QVERIFY(section);
    // The table may not exist yet while the accounts load, hence the null check before its rows
    // are counted.
    QVERIFY(waitUntil([&] { return section->table() && section->table()->content().rows.size() == 2; }));

    // A layout decided again may leave its old content for a moment: the shown button is clicked.
    QVERIFY(waitUntil([&] { return clickNamed(section, u"balance-takeover-open"_s); }));
    auto *view = qobject_cast<BalanceTakeoverView *>(app.waitForScreen(u"balance-takeover"_s));
    QVERIFY(view);
    auto *page = qobject_cast<DetailPage *>(waitForWidget(app.window(), u"detail-page"_s));
    QVERIFY(page);
    QCOMPARE(page->title(), u"Konten der Station · Stände erfassen"_s);
    // The cell is addressed by user id 4 and account type id 2, the one pair for which rowsJson
    // supplies a balance.
    QVERIFY(typeInto(view->cell(4, 2), u"10"_s));
    QVERIFY(clickNamed(view, u"takeover-submit"_s));
    QWidget *confirm = waitForWidget(app.window(), u"takeover-confirm"_s);
    QVERIFY(confirm && clickNamed(confirm, u"takeover-confirm-submit"_s));
    QVERIFY(waitUntil([&] {
        return app.snackText() == u"Übernommen – 1 Buchung „Übernahme“ zum 10.03.2025 angelegt."_s;
    }));
    // The page has closed and the table shows the reloaded balance.
    QVERIFY(waitForWidgetGone(app.window(), u"balance-takeover"_s));
    // The reload arrives some time after the page closes, so the value is polled. The first row is
    // Anna's, and balanceFor is checked for null before it is read.
    QVERIFY(waitUntil([&] {
        const StationAccountBalanceDto *balance = section->table()->content().rows.first().balanceFor(2);
        return balance && balance->balanceMinutes == 600;
    }));
    QCOMPARE(app.location(), u"/admin/accounts"_s);
}

VELMORANTHIX_TEST_MAIN(StationAccountsAppTest)

} // namespace station_accounts_app_test
#include "station_accounts_app_test.moc"
