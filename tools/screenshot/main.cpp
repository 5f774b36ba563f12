// Starts the program's root against a loopback server in a chosen state and
// window size and writes what the window shows as PNG:
//
//   screenshot --state admin --size 1280x820 --location /plan --out docs/images/shell-wide.png
//
// States: admin, member (signed in, with an organisation), pending (a join
// request waits), login (no stored account), offline (the server does not answer),
// slow (the server never answers the restore: the start page with its hint),
// accounts (two stored accounts, the active one signed out: the account chooser).
// --push puts a page above the one shown; --open station-menu or account-panel opens the header's station menu or the
// panel of the user badge before the picture is taken.

#include "app.h"

#include "core/auth/stored_accounts.h"
#include "core/models/me_models.h"
#include "core/models/station_models.h"
#include "core/platform/platform_registry.h"
#include "core/platform/secure_storage.h"
#include "core/router/app_router.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/format/formatters.h"
#include "support/http_test_server.h"
#include "support/wait.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

MeDto sampleUser(const QString &state)
{
    MeDto me;
    me.user.id = 4;
    me.user.firstName = QStringLiteral("Anna");
    me.user.lastName = QStringLiteral("Huber");
    me.user.displayName = QStringLiteral("Anna Huber");
    me.user.gender = Gender::Female;
    me.user.createdAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    MeOrganization membership;
    membership.organizationId = 3;
    membership.organizationName = QStringLiteral("Klinikum Nord");
    membership.role = state == QStringLiteral("admin") ? OrgRole::OrgAdmin : OrgRole::Member;
    membership.status = state == QStringLiteral("pending") ? MembershipStatus::Pending : MembershipStatus::Active;
    membership.stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee},
                           {9, QStringLiteral("Chirurgie 1"), StationRole::StationAdmin}};
    me.organizations = {membership};
    return me;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoranthix"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("state"), QStringLiteral("admin, member, pending, login, offline, slow or accounts"),
                      QStringLiteral("state"), QStringLiteral("admin")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("width x height in logical pixels"), QStringLiteral("size"),
                      QStringLiteral("1280x820")});
    parser.addOption({QStringLiteral("location"), QStringLiteral("where to go once signed in"),
                      QStringLiteral("location")});
    parser.addOption({QStringLiteral("push"), QStringLiteral("a page to open above the one shown"),
                      QStringLiteral("location")});
    parser.addOption({QStringLiteral("open"), QStringLiteral("station-menu or account-panel"), QStringLiteral("what")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write"), QStringLiteral("file"),
                      QStringLiteral("screenshot.png")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("the data folder with the fonts"), QStringLiteral("dir"),
                      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"))});
    parser.process(application);

    const QString state = parser.value(QStringLiteral("state"));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (size.size() != 2 || size.at(0).toInt() <= 0 || size.at(1).toInt() <= 0) {
        err() << "--size erwartet BREITExHÖHE, z. B. 1280x820\n";
        return 2;
    }

    initializeFormatting();
    (void)loadApplicationFonts(parser.value(QStringLiteral("data")));
    installAppTheme(buildAppTheme());

    HttpTestServer server;
    if (state == QStringLiteral("offline")) {
        HttpTestServer::Reply drop;
        drop.dropConnection = true;
        server.on("*", QStringLiteral("/api/*"), drop);
    } else if (state == QStringLiteral("slow")) {
        HttpTestServer::Reply stall;
        stall.stall = true;
        server.on("*", QStringLiteral("/api/*"), stall);
    } else {
        const MeDto me = sampleUser(state);
        server.on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
        Json stations = Json::array();
        for (const StationRoleRef &ref : me.organizations.constFirst().stations) {
            StationDto station;
            station.id = ref.stationId;
            station.organizationId = me.organizations.constFirst().organizationId;
            station.name = ref.stationName;
            stations.push_back(station.toJson());
        }
        server.on("GET", QStringLiteral("/api/organizations/3/stations"), HttpTestServer::Reply::json(stations));
    }

    auto storage = std::make_shared<InMemorySecureStorage>();
    if (state != QStringLiteral("login")) {
        StoredAccount account;
        account.id = QStringLiteral("3f1c7a52-8f0e-4c1e-9a55-0d2b6c1f4e77");
        account.serverBaseUrl = server.url(QStringLiteral("/api"));
        account.userId = 4;
        account.displayName = QStringLiteral("Anna Huber");
        account.tokens = StoredTokens{QStringLiteral("screenshot-token"), std::nullopt, std::nullopt, std::nullopt};
        StoredAccounts accounts;
        accounts.accounts = {account};
        accounts.activeId = account.id;
        if (state == QStringLiteral("accounts")) {
            accounts.accounts[0].tokens.reset();
            accounts.accounts[0].sessionExpired = true;
            accounts.accounts[0].email = QStringLiteral("anna.huber@klinikum-nord.at");
            accounts.accounts[0].organisationName = QStringLiteral("Klinikum Nord");
            StoredAccount second = account;
            second.id = QStringLiteral("8b2d4e61-3a7c-4f09-b1d2-6e5f7a8c9d10");
            second.userId = 5;
            second.displayName = QStringLiteral("Bernd Koller");
            second.email = QStringLiteral("bernd.koller@klinikum-nord.at");
            second.organisationName = QStringLiteral("Klinikum Nord");
            second.stationLead = true;
            accounts.accounts.append(second);
        }
        SecureAccountStore store(storage);
        QCoro::waitFor(store.write(accounts));
    }
    PlatformRegistry registry;
    registry.add<SecureStorage>(storage);

    QTemporaryDir dir;
    auto preferences = PreferencesStore::openAt(dir.filePath(QStringLiteral("prefs.ini")));
    preferences->setString(PreferenceKeys::serverBaseUrl(), server.url(QStringLiteral("/api")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmoranthix"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scope = new ProviderScope;
    configureAppScope(*scope, preferences, std::nullopt, &registry);
    auto *root = new VelmoranthixApp(*scope, &window);
    scope->setParent(root);
    layout->addWidget(root);
    window.resize(size.at(0).toInt(), size.at(1).toInt());
    window.show();

    const auto router = scope->read(appRouterProvider);
    const bool slow = state == QStringLiteral("slow");
    const bool settled = slow ? !testing_support::waitUntil([] { return false; }, 5600)
                              : testing_support::waitUntil([&] { return router->location() != QStringLiteral("/splash"); }, 20000);
    if (!settled)
        err() << "Der Start ist nicht fertig geworden.\n";
    if (parser.isSet(QStringLiteral("location")))
        router->go(parser.value(QStringLiteral("location")));
    if (parser.isSet(QStringLiteral("push")))
        router->push(parser.value(QStringLiteral("push")));
    (void)testing_support::waitUntil([] { return false; }, 300);
    const QString open = parser.value(QStringLiteral("open"));
    if (!open.isEmpty()) {
        const QString name = open == QStringLiteral("station-menu") ? QStringLiteral("station-switcher")
                                                                      : QStringLiteral("user-badge");
        QWidget *control = nullptr;
        for (QWidget *widget : window.findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                control = widget;
        }
        if (!control) {
            err() << "Nichts zum Öffnen gefunden: " << open << "\n";
            return 1;
        }
        QMetaObject::invokeMethod(control, "click");
        (void)testing_support::waitUntil([] { return false; }, 400);
    }
    QImage picture = window.grab().toImage();
    // A popup menu is a window of its own: lay it over the picture where it opened.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        QPainter painter(&picture);
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    const QString out = parser.value(QStringLiteral("out"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!picture.save(out)) {
        err() << "Das Bild konnte nicht geschrieben werden: " << out << "\n";
        return 1;
    }
    QTextStream(stdout) << out << " (" << router->location() << ")\n";
    return 0;
}
