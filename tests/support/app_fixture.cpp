/*
 * Runs the whole application inside a test, against a loopback server and fake platform services.
 * signIn() or storeAccounts() prepares the stored accounts, then start() builds preferences, scope
 * and window in that order, since each needs the one before. stop() takes only the scope and
 * window down; server, storage and preferences file live as long as the fixture, so restart()
 * finds what the last run left.
 */
#include "support/app_fixture.h"

#include "core/settings/program_clock.h"

#include "app.h"
#include "core/models/station_models.h"
#include "core/platform/platform_registry.h"
#include "core/router/app_router.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"
#include "support/settle.h"
#include "support/widget_helpers.h"

#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace testing_support {

MeDto FixtureUser::me() const
{
    MeDto me;
    me.user.id = id;
    me.user.firstName = QStringLiteral("Anna");
    me.user.lastName = QStringLiteral("Huber");
    me.user.displayName = displayName;
    me.user.email = email;
    me.user.emailVerified = email.has_value();
    me.user.gender = Gender::Female;
    me.user.createdAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    MeOrganization membership;
    membership.organizationId = 3;
    membership.organizationName = QStringLiteral("Klinikum Nord");
    membership.role = role;
    membership.status = status;
    membership.stations = stations;
    // Otherwise the list stays empty, and signIn() then serves no stations either.
    if (withOrganization)
        me.organizations = {membership};
    return me;
}

AppFixture::AppFixture()
    : m_server(std::make_unique<HttpTestServer>()), m_storage(std::make_shared<InMemorySecureStorage>()),
      m_links(std::make_shared<FakeLinkLauncher>()), m_pdf(std::make_shared<FakePdfDocuments>()),
      m_registry(std::make_unique<PlatformRegistry>())
{
    // Registered under the interface types, while the fixture keeps the same objects under their
    // fake types, so a test can inspect what the program did with them.
    m_registry->add<SecureStorage>(m_storage);
    m_registry->add<LinkLauncher>(m_links);
    m_registry->add<PdfDocuments>(m_pdf);
}

AppFixture::~AppFixture()
{
    stop();
    // Nothing calls the server once the run is gone. Left to member order, it would outlive the
    // registry and the fakes.
    m_server.reset();
}

void AppFixture::stop()
{
    // Pages before the scope they watch, the scope before the server it calls.
    m_window.reset();
    // The window owned the root as its child and has just deleted it.
    m_root = nullptr;
    m_scope.reset();
}

QString AppFixture::apiUrl() const
{
    return m_server->url(QStringLiteral("/api"));
}

StoredAccount AppFixture::signedInAccount() const
{
    StoredAccount account;
    account.id = QStringLiteral("3f1c7a52-8f0e-4c1e-9a55-0d2b6c1f4e77");
    account.serverBaseUrl = apiUrl();
    account.userId = 4;
    account.email = QStringLiteral("anna@example.at");
    account.displayName = QStringLiteral("Anna Huber");
    account.tokens = StoredTokens{QStringLiteral("access-1"), std::nullopt, std::nullopt, std::nullopt};
    account.lastUsedAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    return account;
}

// The station list is derived from the same memberships as the /api/me answer, so the two agree.
// The default user yields one station, 7, in organisation 3.
void AppFixture::signIn(const FixtureUser &user)
{
    const MeDto me = user.me();
    m_server->on("GET", QStringLiteral("/api/me"), HttpTestServer::Reply::json(me.toJson()));
    // An explicit array, so that a user without stations gets an empty list and not null.
    Json stations = Json::array();
    for (const MeOrganization &organization : me.organizations) {
        for (const StationRoleRef &ref : organization.stations) {
            StationDto station;
            station.id = ref.stationId;
            station.organizationId = organization.organizationId;
            station.name = ref.stationName;
            stations.push_back(station.toJson());
        }
    }
    m_server->on("GET", QStringLiteral("/api/organizations/3/stations"), HttpTestServer::Reply::json(stations));
    StoredAccounts accounts;
    accounts.accounts = {signedInAccount()};
    // signedInAccount() names user 4; a FixtureUser with id 9 needs 9 here too, to match /api/me.
    // Email and display name of the account stay Anna's.
    accounts.accounts.first().userId = user.id;
    accounts.activeId = accounts.accounts.constFirst().id;
    storeAccounts(accounts);
}

void AppFixture::storeAccounts(const StoredAccounts &accounts)
{
    SecureAccountStore store(m_storage);
    // Runs the event loop until the write has finished, so a following start() finds the accounts.
    QCoro::waitFor(store.write(accounts));
}

QString AppFixture::preferencesPath() const
{
    return m_dir.filePath(QStringLiteral("preferences.ini"));
}

bool AppFixture::restart(QSize size)
{
    // The old run goes first: start() replaces the scope before the window, and the old pages
    // would lose the scope they still watch.
    stop();
    return start({}, size) && waitUntilStarted();
}

bool AppFixture::start(const QString &location, QSize size)
{
    auto preferences = PreferencesStore::openAt(preferencesPath());
    // Written before the scope is configured, so the program finds the loopback address from its
    // first read.
    preferences->setString(PreferenceKeys::serverBaseUrl(), apiUrl());
    m_scope = std::make_unique<ProviderScope>();
    configureAppScope(*m_scope, preferences, std::nullopt, m_registry.get());
    // The clock holds a copy of the time and stands still for the whole run; a later setNow() does
    // not reach it.
    if (m_now)
        m_scope->overrideWithValue(clockProvider, ProgramClock([now = *m_now] { return now; }));
    // Must come before the root is built, so that no page has read a value the test wants to
    // override.
    if (m_scopeSetup)
        m_scopeSetup(*m_scope);
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Velmoranthix"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new VelmoranthixApp(*m_scope, m_window.get());
    layout->addWidget(m_root);
    m_window->resize(size);
    m_window->show();
    // The window has the keyboard, as the program's window has after its start.
    m_window->activateWindow();
    (void)QTest::qWaitForWindowActive(m_window.get());
    // True here means only that the window was shown; the start may still be on the splash page.
    // restart() therefore waits itself.
    if (location.isEmpty())
        return true;
    if (!waitUntilStarted())
        return false;
    router().go(location);
    return true;
}

QWidget *AppFixture::waitForScreen(const QString &objectName, int timeoutMs) const
{
    return waitForWidget(m_window.get(), objectName, timeoutMs);
}

bool AppFixture::waitUntilStarted(int timeoutMs) const
{
    // Any location other than the splash page counts as started, whichever page the start chose.
    return waitUntil([this] { return location() != QStringLiteral("/splash"); }, timeoutMs);
}

void AppFixture::prepareLook()
{
    installAppTheme(buildAppTheme());
    // One minute outlasts the default waits of this fixture (20 seconds at most), so a message is
    // still there to be read.
    SnackBar::setDisplayTime(std::chrono::minutes(1));
}

QString AppFixture::snackText() const
{
    SnackBar *bar = m_window ? SnackBar::current(m_window.get()) : nullptr;
    return bar ? bar->text() : QString();
}

bool AppFixture::settle() const
{
    return m_scope ? testing_support::settle(*m_scope) : testing_support::settle();
}

AppRouter &AppFixture::router() const
{
    // Needs a running scope: before start() or after stop() there is none to read from. location()
    // and waitUntilStarted() depend on it too.
    return *m_scope->read(appRouterProvider);
}

QString AppFixture::location() const
{
    return router().location();
}

} // namespace testing_support
