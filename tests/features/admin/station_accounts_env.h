/*
 * Gives a test a running HTTP server, a provider scope whose API client points at that server, and
 * a visible window to put widgets in. Free functions build records and turn lists of them into the
 * JSON the server is told to answer with. Account types and station balances share the code "T"
 * plus id, which lets them be matched without further setup. The look is installed once per
 * program, while each environment object brings its own server, scope and window and takes them
 * down in the reverse order.
 */
#pragma once

// The loopback server, scope and window of the station accounts tests: the
// program clock fixed on 10 March 2025, the program's look, messages that
// stay until replaced, and JSON of the account records.
//
//   StationAccountsEnv::prepareLook();        // once, in initTestCase
//   m_env = std::make_unique<StationAccountsEnv>();
//   m_env->server().on("GET", u"/api/organizations/3/account-types"_s, Reply::json(typesJson({...})));

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"

#include "support/http_test_server.h"
#include "support/test_scope.h"
#include "../accounts/account_samples.h"

#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace station_accounts_env {

inline const QDate kToday(2025, 3, 10);

// The code is derived from the id: id 2 gives "T2", the same code stationBalance writes for
// account type 2. The id is also the sort order, so types sort by id whatever order a test lists
// them in.
inline AccountTypeDto accountType(qint64 id, const QString &name, bool active = true, bool payable = false)
{
    AccountTypeDto type = account_samples::accountType(QStringLiteral("T%1").arg(id), name, id);
    type.active = active;
    type.payable = payable;
    type.sortOrder = id;
    return type;
}

inline Json typesJson(const QList<AccountTypeDto> &types)
{
    // Starting from Json::array() makes an empty list come out as [] and not as null; the other
    // list helpers do the same.
    Json array = Json::array();
    for (const AccountTypeDto &type : types)
        array.push_back(type.toJson());
    return array;
}

inline Json balancesJson(const QList<AccountBalanceDto> &balances)
{
    Json array = Json::array();
    for (const AccountBalanceDto &balance : balances)
        array.push_back(balance.toJson());
    return array;
}

inline Json entriesJson(const QList<AccountEntryDto> &entries)
{
    Json array = Json::array();
    for (const AccountEntryDto &entry : entries)
        array.push_back(entry.toJson());
    return array;
}

// One member's row of the station's table.
inline StationAccountBalanceDto stationBalance(qint64 accountTypeId, qint64 minutes, std::optional<qint64> projected = {})
{
    // Without a projected value the balance itself is used: (2, 480) projects 480, while (2, 480,
    // 0) projects 0, because value_or looks only at whether a value was given.
    return {.accountTypeId = accountTypeId, .code = QStringLiteral("T%1").arg(accountTypeId), .balanceMinutes = minutes,
            .projectedMinutes = projected.value_or(minutes)};
}

inline StationAccountRowDto stationRow(qint64 userId, const QString &name, QList<StationAccountBalanceDto> balances = {})
{
    return {.userId = userId, .displayName = name, .balances = std::move(balances)};
}

inline Json rowsJson(const QList<StationAccountRowDto> &rows)
{
    Json array = Json::array();
    for (const StationAccountRowDto &row : rows)
        array.push_back(row.toJson());
    return array;
}

// What a booking's POST answers: the entry as the server made it.
inline Json createdEntryJson(qint64 id, qint64 userId)
{
    // The minutes are fixed at 60 and the date at kToday, whatever the test has posted.
    AccountEntryDto entry = account_samples::entry({.id = id, .date = kToday, .minutes = 60});
    entry.userId = userId;
    return entry.toJson();
}

class StationAccountsEnv final {
public:
    StationAccountsEnv()
        : m_server(std::make_unique<HttpTestServer>()),
          m_env(std::make_unique<testing_support::TestScope>(testing_support::TestScopeOptions{
              .clock = [] { return QDateTime(kToday, QTime(10, 0)); }}))
    {
        // The override is in place before a test can show a widget, so widgets built on this scope
        // talk to the loopback server.
        scope().overrideWithValue(apiClientProvider,
                                  std::make_shared<ApiClient>(m_server->url(QStringLiteral("/api")), makeHttpClient()));
        m_window = std::make_unique<QWidget>();
        // The window owns the layout. Zero margins leave a shown widget the whole window.
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_window->resize(900, 820);
        m_window->show();
    }
    ~StationAccountsEnv()
    {
        // The window goes first because its widgets may still use the scope, then the scope with
        // the API client, and last the server that client points at.
        m_window.reset();
        m_env.reset();
        m_server.reset();
    }

    static void prepareLook()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme lives until the program ends and a repeated call does not build it
        // again.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        // A minute is longer than the waits of a test, so a message can still be read after other
        // steps.
        SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
    }

    [[nodiscard]] HttpTestServer &server() { return *m_server; }
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] QWidget *window() { return m_window.get(); }
    template<typename W>
    W *show(W *widget)
    {
        // Adding to the layout makes the window the widget's parent, so it is deleted with the
        // window unless a test deletes it earlier.
        m_window->layout()->addWidget(widget);
        widget->show();
        return widget;
    }
    // The short message shown now; empty without one.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_window.get());
        return bar ? bar->text() : QString();
    }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

} // namespace station_accounts_env
