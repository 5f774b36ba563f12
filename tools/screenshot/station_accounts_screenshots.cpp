// The station's accounts at /admin/accounts: the table on sample balances;
// --open accounts-booking:ID opens the booking dialog of a member with 7 hours typed;
// --open accounts-person:ID opens a member (a panel when wide, a page when
// narrow), balance-takeover the takeover page with changed and invalid
// values, takeover-confirm its confirmation.

#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "core/models/account_models.h"
#include "core/shell/feature_registry.h"
#include "core/widgets/raw_paste_line_edit.h"
#include "features/admin/station_accounts/balance_takeover_view.h"
#include "features/admin/station_accounts/station_accounts_section.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// The organisation id 3 is the one in the routes of serveStationAccounts(). The id doubles as the
// sort order, so types 1 to 4 sort in the order in which sampleTypes() returns them.
AccountTypeDto sampleType(qint64 id, const QString &code, const QString &name, const QString &color)
{
    AccountTypeDto type;
    type.id = id;
    type.organizationId = 3;
    type.code = code;
    type.name = name;
    type.color = color;
    type.sortOrder = id;
    return type;
}

QList<AccountTypeDto> sampleTypes()
{
    AccountTypeDto overtime = sampleType(2, u"UEBERSTUNDEN"_s, u"Überstunden"_s, u"#1666C2"_s);
    // 4800 minutes are the 80 hours of the description. User 102 holds 4860 minutes of this type,
    // one hour above the cap, and user 103 holds -480, which allowNegative makes room for.
    overtime.capMinutes = 4800;
    overtime.allowNegative = true;
    overtime.description = u"Mehrstunden über dem Soll, höchstens 80 Stunden"_s;
    AccountTypeDto holiday = sampleType(1, u"URLAUB"_s, u"Urlaub"_s, u"#1B6A3C"_s);
    AccountTypeDto night = sampleType(3, u"NACHT_GUT"_s, u"Nachtgutstunden"_s, u"#5E35B1"_s);
    AccountTypeDto care = sampleType(4, u"PFLEGEFREI"_s, u"Pflegefreistellung"_s, u"#C2185B"_s);
    return {holiday, overtime, night, care};
}

// The code stays empty; the id alone ties a balance to its type here.
StationAccountBalanceDto balance(qint64 typeId, qint64 minutes, qint64 projected)
{
    return {.accountTypeId = typeId, .code = {}, .balanceMinutes = minutes, .projectedMinutes = projected};
}

// Serves the sample data for organisation 3 and station 7: the types, the station's table, and the
// balances and entries of a single member. The takeover cells refer to these users and types, so a
// change of ids here has to be carried over to openTakeover() and "takeover-confirm".
void serveStationAccounts(testing_support::AppFixture &app)
{
    Json types = Json::array();
    for (const AccountTypeDto &type : sampleTypes())
        types.push_back(type.toJson());
    app.server().on("GET", u"/api/organizations/3/account-types"_s, Reply::json(types));
    // Times are in minutes, the balance first and the projected one second: 9600 and 8640 are 160
    // and 144 hours. The rows mix positive, negative and zero values, and some leave out a type
    // altogether, such as type 4 for user 102, where user 101 has an explicit zero.
    const QList<StationAccountRowDto> rows{
        {101, u"Anna Huber"_s, {balance(1, 9600, 8640), balance(2, 750, 930), balance(3, 120, 120), balance(4, 0, 0)}},
        {102, u"Bernd Maier"_s, {balance(1, 12000, 12000), balance(2, 4860, 5100), balance(3, 0, 60)}},
        {103, u"Clara Lechner"_s, {balance(1, 4800, 3840), balance(2, -480, -240), balance(4, 960, 960)}},
        {104, u"Daniel Steiner"_s, {balance(1, 10080, 10080), balance(3, -60, -60)}},
        {105, u"Eva Berger"_s, {balance(1, 7200, 6720), balance(2, 2400, 2400), balance(3, 360, 480), balance(4, 480, 480)}},
        {106, u"Felix Gruber"_s, {balance(1, 11040, 11040), balance(2, 60, 60)}},
        {107, u"Lena Auer"_s, {balance(1, 2880, 2880), balance(2, 1320, 1500), balance(3, 90, 90)}},
    };
    Json body = Json::array();
    for (const StationAccountRowDto &row : rows)
        body.push_back(row.toJson());
    app.server().on("GET", u"/api/stations/7/accounts"_s, Reply::json(body));
    // Answered by a function because the balances depend on the user id in the path.
    app.server().on("GET", u"/api/organizations/3/users/:user/accounts"_s, [](const HttpTestServer::Request &request) {
        const qint64 userId = request.param(u"user"_s).toLongLong();
        Json balances = Json::array();
        for (const AccountTypeDto &type : sampleTypes()) {
            // Types 3 and 4 are left out, so a single member gets two balances.
            if (type.id > 2)
                continue;
            AccountBalanceDto b;
            b.accountType = type;
            // Adding the user id gives members different overtime: 851 minutes for user 101, 854
            // for user 104. The balance of type 1 is 9600 for all of them.
            b.balanceMinutes = type.id == 1 ? 9600 : 750 + userId;
            b.projectedMinutes = b.balanceMinutes;
            balances.push_back(b.toJson());
        }
        return Reply::json(balances);
    });
    app.server().on("GET", u"/api/organizations/3/users/:user/accounts/:type/entries"_s, Reply::json(Json::array()));
}

// Also the first half of "takeover-confirm". The button may be there before it can be used, so it
// is waited for twice, first to appear and then to be enabled; a failed wait or click ends the
// opening with false.
bool openTakeover(ScreenshotRun &run)
{
    QWidget *button = testing_support::waitForWidget(run.app.window(), u"balance-takeover-open"_s);
    if (!button || !testing_support::waitUntil([&] { return button->isEnabled(); }) || !testing_support::click(button))
        return false;
    auto *view = qobject_cast<BalanceTakeoverView *>(testing_support::waitForWidget(run.app.window(), u"balance-takeover"_s));
    if (!view)
        return false;
    // Cells are addressed by user id and account type id. 14:00 is 840 minutes against the 750
    // served for user 101, and -6:30 is -390 against -480 for user 103; 200 and 120, taken as
    // hours, equal the served 12000 and 7200 minutes. 1:5 is the invalid value.
    view->cell(101, 2)->setText(u"14:00"_s);
    view->cell(102, 1)->setText(u"200"_s);
    view->cell(103, 2)->setText(u"-6:30"_s);
    view->cell(104, 3)->setText(u"1:5"_s);
    view->cell(105, 1)->setText(u"120"_s);
    screenshotSettle(500);
    return true;
}

} // namespace

void registerStationAccountsScreenshots(FeatureRegistry &registry)
{
    // Returns true in either case, because a step that does not apply must not end the run. The
    // prefix also takes in pages below /admin/accounts.
    registry.add(u"station-accounts"_s, ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     if (run.state == u"admin"_s && run.location.startsWith(u"/admin/accounts"_s))
                         serveStationAccounts(run.app);
                     return true;
                 }});
    registry.add(u"accounts-person:"_s,
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       auto *table = qobject_cast<AccountsTable *>(
                                           testing_support::waitForWidget(run.app.window(), u"station-accounts-table"_s));
                                       // The table can exist before its rows have arrived, and the
                                       // click below needs the row.
                                       if (!table || !testing_support::waitUntil([&] { return !table->content().rows.isEmpty(); }))
                                           return false;
                                       // section() from 1 gives all that follows the first colon:
                                       // "accounts-person:101" clicks the key "account-row-101".
                                       if (!testing_support::clickKey(table, u"account-row-"_s + run.open.section(u':', 1)))
                                           return false;
                                       screenshotSettle(800);
                                       return true;
                                   },
                                   .failure = u"Keine Person %1 in der Tabelle."_s});
    // The booking dialog of a member with hours typed: its summary shown.
    registry.add(u"accounts-booking:"_s,
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       auto *table = qobject_cast<AccountsTable *>(
                                           testing_support::waitForWidget(run.app.window(), u"station-accounts-table"_s));
                                       if (!table || !testing_support::waitUntil([&] { return !table->content().rows.isEmpty(); }))
                                           return false;
                                       // The booking button is looked for after the member's row
                                       // has been clicked, so this opening begins with the same
                                       // steps as "accounts-person:".
                                       if (!testing_support::clickKey(table, u"account-row-"_s + run.open.section(u':', 1)))
                                           return false;
                                       QWidget *book = testing_support::waitForWidget(run.app.window(), u"add-booking"_s);
                                       if (!book || !testing_support::waitUntil([&] { return book->isEnabled(); })
                                           || !testing_support::clickNamed(run.app.window(), u"add-booking"_s))
                                           return false;
                                       QWidget *dialog = testing_support::waitForWidget(run.app.window(), u"booking-dialog"_s);
                                       if (!dialog || !testing_support::typeIntoNamed(dialog, u"booking-minutes"_s, u"7"_s))
                                           return false;
                                       screenshotSettle(800);
                                       return true;
                                   },
                                   .failure = u"Kein Buchungsdialog für Person %1."_s});
    // Uses openTakeover() as it is, so the invalid cell stays in the picture.
    registry.add(u"balance-takeover"_s, ScreenshotOpening{.open = openTakeover,
                                                          .failure = u"Keine Übernahme der Stände gefunden."_s});
    registry.add(u"takeover-confirm"_s,
                 ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                       if (!openTakeover(run))
                                           return false;
                                       // The invalid value out of the way: the confirmation needs none.
                                       auto *view = testing_support::findWidget<BalanceTakeoverView>(run.app.window(),
                                                                                                    u"balance-takeover"_s);
                                       // The same cell that openTakeover() filled with 1:5. The
                                       // view is used without a check because openTakeover() has
                                       // just found it under this name.
                                       view->cell(104, 3)->setText(u"1:30"_s);
                                       if (!testing_support::clickNamed(view, u"takeover-submit"_s))
                                           return false;
                                       screenshotSettle(600);
                                       // The click alone does not count as success; the
                                       // confirmation has to appear.
                                       return testing_support::waitForWidget(run.app.window(), u"takeover-confirm"_s) != nullptr;
                                   },
                                   .failure = u"Keine Bestätigung der Übernahme gefunden."_s});
}
