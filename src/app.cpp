#include "app.h"

#include "core/api/api_exception.h"
#include "core/auth/auth_controller.h"
#include "core/format/formatters.h"
#include "core/format/qt_translations.h"
#include "core/platform/app_launch.h"
#include "core/platform/license_registry.h"
#include "core/platform/start_trace.h"
#include "core/router/app_router.h"
#include "core/join/deep_link_handler.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "core/shell/app_shell.h"
#include "core/shell/feature_registry.h"
#include "core/shell/shell_pages.h"
#include "core/shell/shell_services.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/snack_bar.h"
#include "features/feature_list.h"

#include <QGuiApplication>
#include <QLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

Q_LOGGING_CATEGORY(lcApp, "velmoranthix.app")

namespace {

const AppTheme &appTheme()
{
    // Built once per run, on first use.
    static const AppTheme theme = buildAppTheme();
    return theme;
}

// Sends the targets of incoming links through the router, and the
// notifications and quick actions they name to the features that take them.
class RouterDeepLinkNavigator final : public DeepLinkNavigator {
public:
    RouterDeepLinkNavigator(Ref ref, DeepLinkTargets targets)
        : m_scope(&ref.scope()), m_ref(std::move(ref)), m_targets(std::move(targets))
    {
    }

    void go(const QString &location) override
    {
        if (m_scope)
            m_scope->read(appRouterProvider)->go(location);
    }
    void openNotificationById(qint64 id) override
    {
        if (m_scope && m_targets.openNotificationById)
            m_targets.openNotificationById(m_ref, id);
    }
    [[nodiscard]] bool storeQuickAction(const QUrl &link) override
    {
        return m_scope && m_targets.storeQuickAction && m_targets.storeQuickAction(*m_scope, link);
    }

private:
    QPointer<ProviderScope> m_scope;
    Ref m_ref;
    DeepLinkTargets m_targets;
};

// What the application itself adds before the features: the shell's
// placeholder and not-found pages, the providers of the hooks that core
// declares, and the link handler, the first service kept alive.
void registerAppParts(FeatureRegistry &registry)
{
    registry.pages() = shellRoutePages();
    registry.serve<ShellServices>(shellServicesProvider);
    registry.addScopeSetup([](ProviderScope &scope, const FeatureRegistry &features) {
        scope.overrideWith(deepLinkNavigatorProvider,
                           [targets = features.hooks<DeepLinkTargets>()](Ref &ref) -> std::shared_ptr<DeepLinkNavigator> {
                               return std::make_shared<RouterDeepLinkNavigator>(ref, targets);
                           });
    });
    registry.keepAlive(QStringLiteral("deep-links"), deepLinkHandlerProvider);
}

} // namespace

void writeOnSessionEnd(const std::shared_ptr<PreferencesStore> &preferences)
{
#if QT_CONFIG(sessionmanager)
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    // The desktop session may end the program without a quit: what waits is written now.
    const std::weak_ptr<PreferencesStore> store = preferences;
    QObject::connect(application, &QGuiApplication::commitDataRequest, application, [store] {
        if (const auto held = store.lock())
            held->writeNow();
    });
#else
    Q_UNUSED(preferences);
#endif
}

bool needsAutomaticServerBaseUrl(const PreferencesStore &preferences)
{
    const std::optional<QString> stored = preferences.getString(PreferenceKeys::serverBaseUrl());
    return !stored || stored->isEmpty();
}

const FeatureRegistry &appFeatures()
{
    static const FeatureRegistry registry = [] {
        FeatureRegistry features;
        registerAppParts(features);
        registerFeatures(features);
        return features;
    }();
    return registry;
}

RoutePages buildRoutePages()
{
    return appFeatures().pages();
}

void configureAppScope(ProviderScope &scope, std::shared_ptr<PreferencesStore> preferences,
                       std::optional<QString> automaticServerBaseUrl, PlatformRegistry *platform)
{
    scope.overrideWithValue(sharedPreferencesProvider, std::move(preferences));
    scope.overrideWithValue(automaticServerBaseUrlProvider, std::move(automaticServerBaseUrl));
    scope.overrideWithValue(platformRegistryProvider, platform);
    appFeatures().configure(scope);
    scope.setRetryPolicy(apiRetryPolicy);
    scope.setRetryDelays(apiRetryDelays());
}

VelmoranthixApp::VelmoranthixApp(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(&scope)
{
    setObjectName(QStringLiteral("velmoranthixRoot"));
    // A plain container to assistive technology; the window around it is the frame.
    if (parent)
        exposeAsAppWindow(parent->window());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The router first: it decides the first page from the sign-in state.
    (void)scope.read(appRouterProvider);
    for (const FeatureEntry<KeepAliveService> &service : appFeatures().entries<KeepAliveService>())
        m_services.push_back(service.value.start(scope));
    m_frame = new AppFrame(scope, buildRoutePages(), this);
    // One for every page: a press outside a focused text field takes its focus.
    new KeyboardDismiss(m_frame);
    layout->addWidget(m_frame);
    // The sign-in state starts restoring the session as soon as it is first read.
    (void)scope.read(authControllerProvider);
    showBrokenPreferencesNotice();
}

void VelmoranthixApp::showBrokenPreferencesNotice()
{
    // Damage found at the opening or later (a stored value that cannot be
    // read): the store keeps one copy per run, so the notice comes once.
    QPointer<VelmoranthixApp> self(this);
    m_scope->read(sharedPreferencesProvider)->setDamageListener([self](const QString &copy) {
        if (!self)
            return;
        // After the first page is in place: it stays until it is read.
        QTimer::singleShot(0, self, [self, text = brokenPreferencesNotice(copy)] {
            SnackBarMessage message;
            message.text = text;
            message.icon = Icon::Info;
            message.actionLabel = QStringLiteral("OK");
            message.persistent = true;
            showSnackBar(self, std::move(message));
        });
    });
}

VelmoranthixApp::~VelmoranthixApp()
{
    // Pages go before the scope they watch.
    delete m_frame;
    m_frame = nullptr;
    m_services.clear();
}

int runApplication(const AppLaunch &launch, PlatformRegistry *platform)
{
    if (!launch.window || !launch.window->layout())
        return 1;
    const QString dataDir = QString::fromStdString(launch.dataDir);
    startTrace("entry");
    initializeFormatting();
    (void)installQtTranslations(dataDir);
    startTrace("translations");
    // The first frame is the splash's page, empty while the accounts load: the
    // font files (and the system's font configuration they start) wait until
    // it is on screen. Text laid out before is measured again once they are in.
    auto fonts = [dataDir] {
        (void)loadApplicationFonts(dataDir);
        startTrace("fonts");
    };
    if (launch.afterFirstFrame)
        launch.afterFirstFrame(fonts);
    else
        fonts();
    addLicense(QString::fromLatin1(kUiFontLicenseName), [dataDir] { return uiFontLicenseText(dataDir); });
    setIconDataDir(dataDir);
    addLicense(QString::fromLatin1(kIconLicenseName), [dataDir] { return iconLicenseText(dataDir); });

    std::shared_ptr<PreferencesStore> preferences;
    try {
        preferences = PreferencesStore::openDefault();
    } catch (const std::exception &error) {
        qCCritical(lcApp) << "Die Einstellungen konnten nicht geöffnet werden:" << error.what();
        return 1;
    }
    if (!preferences)
        return 1;
    writeOnSessionEnd(preferences);
    startTrace("preferences");
    if (launch.afterFirstFrame) {
        // The first frame is the page colour of the palette: the style sheet
        // (parsed when the first widget asks for its style) comes after it.
        installAppTheme(appTheme(), AppThemeParts::WithoutStyleSheet);
        launch.afterFirstFrame([] {
            installAppStyleSheet(appTheme());
            startTrace("style sheet");
        });
    } else {
        installAppTheme(appTheme());
    }
    startTrace("theme");
    QWidget *window = launch.window;
    auto build = [window, platform, preferences](std::optional<QString> automatic) {
        auto *scope = new ProviderScope;
        configureAppScope(*scope, preferences, std::move(automatic), platform);
        auto *root = new VelmoranthixApp(*scope, window);
        // The scope is the root's last child, so the pages go first when the window closes.
        scope->setParent(root);
        window->layout()->addWidget(root);
        startTrace("root");
    };
    if (!needsAutomaticServerBaseUrl(*preferences)) {
        build(std::nullopt);
        return 0;
    }
    // Yields the built-in endpoint without waiting, so the root is in place on return.
    (void)resolveAutomaticServerBaseUrl().then([build](const QString &address) { build(address); });
    return 0;
}
