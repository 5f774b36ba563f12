/*
 * Prepares and opens the parts of the settings pages. Before the start, prepareSettingsOpening()
 * puts fixed answers on the test server and, for two of the names, stores extra accounts; once the
 * page stands, openSettingsPart() finds the matching control and clicks it. Both take a name from
 * settingsOpenings(), and "multi-server" needs no click because its work is done by the stored
 * accounts.
 */
#include "screenshot/settings_open.h"

#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/settings/settings_controller.h"
#include "core/state/provider.h"

#include "support/app_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QWidget>

using namespace testing_support;

// A name added here also needs its branch in openSettingsPart(), since the last case there takes
// whatever is left and opens "settings-about".
const QStringList &settingsOpenings()
{
    static const QStringList openings{QStringLiteral("multi-server"), QStringLiteral("edit-profile"),
                                      QStringLiteral("password"),     QStringLiteral("phone"),
                                      QStringLiteral("delete-account"), QStringLiteral("about"),
                                      QStringLiteral("server-test")};
    return openings;
}

void prepareSettingsOpening(AppFixture &app, const QString &what)
{
    app.server().on("GET", QStringLiteral("/api/health"), HttpTestServer::Reply::json({{"status", "UP"}, {"version", "2.4.0"}}));
    // The empty list reports no organisation that blocks the deletion of the account.
    app.server().on("GET", QStringLiteral("/api/me/deletion-check"),
                    HttpTestServer::Reply::json({{"blockingOrganizations", Json::array()}}));
    if (what != QStringLiteral("multi-server") && what != QStringLiteral("server-test"))
        return;
    StoredAccounts accounts;
    const StoredAccount own = app.signedInAccount();
    StoredAccount other;
    other.id = QStringLiteral("7a0b5c1e-8f6d-4c3b-9a2e-1d0f5e4c3b2a");
    other.serverBaseUrl = QStringLiteral("https://dienstplan.klinikum-sued.example/api");
    other.email = QStringLiteral("berta.gruber@klinikum-sued.example");
    other.displayName = QStringLiteral("Berta Gruber");
    other.organisationName = QStringLiteral("Klinikum Süd");
    other.tokens = StoredTokens{QStringLiteral("access-2"), std::nullopt, std::nullopt, std::nullopt};
    other.lastUsedAt = QDateTime(QDate(2024, 12, 20), QTime(7, 0), Qt::UTC);
    // Copied from the own account so that fields such as the server and the tokens stay the same;
    // the fields set below make it a separate account whose session has run out.
    StoredAccount expired = own;
    expired.id = QStringLiteral("2f9c1d3e-4b5a-4e6f-8a7b-9c0d1e2f3a4b");
    expired.email = QStringLiteral("a.huber@klinikum-nord.at");
    expired.displayName = QStringLiteral("Anna Huber (Station 2)");
    expired.sessionExpired = true;
    expired.lastUsedAt = QDateTime(QDate(2024, 11, 2), QTime(7, 0), Qt::UTC);
    accounts.accounts = {own, expired, other};
    // The signed-in user stays the active one of the three.
    accounts.activeId = own.id;
    app.storeAccounts(accounts);
}

bool openSettingsPart(AppFixture &app, const QString &what)
{
    if (what == QStringLiteral("multi-server"))
        return true;
    if (what == QStringLiteral("server-test")) {
        // Turned on before the search, as the card's test needs the advanced options.
        app.scope().controller(advancedOptionsProvider).set(true);
        QWidget *test = waitForWidget(app.window(), QStringLiteral("server-card-test"), 5000);
        if (!test || !click(test))
            return false;
        // The picture needs the result widget to be there; what the result says is not checked.
        return waitForWidget(app.window(), QStringLiteral("connection-result"), 5000) != nullptr;
    }
    // The page is built again while the session settles.
    (void)waitUntil([] { return false; }, 1500);
    const QString entry = what == QStringLiteral("edit-profile")     ? QStringLiteral("settings-profile")
                          : what == QStringLiteral("password")       ? QStringLiteral("settings-password")
                          : what == QStringLiteral("phone")          ? QStringLiteral("settings-phone")
                          : what == QStringLiteral("delete-account") ? QStringLiteral("delete-account-entry")
                                                                     : QStringLiteral("settings-about");
    // Searched for after the pause, since a control found earlier could belong to a page that has
    // been replaced in the meantime.
    QWidget *control = waitForWidget(app.window(), entry, 5000);
    if (!control || !click(control))
        return false;
    (void)waitUntil([] { return false; }, 700);
    return true;
}
