#include "app.h"

#include "core/api/api_exception.h"
#include "core/auth/auth_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/format/formatters.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/system_notifier.h"
#include "core/platform/app_launch.h"
#include "core/platform/license_registry.h"
#include "core/router/app_router.h"
#include "core/session/deep_link_handler.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/settings/settings_controller.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_pages.h"
#include "core/shell/shell_services.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "features/activity/activity_pages.h"
#include "features/activity/activity_providers.h"
#include "features/admin/admin_pages.h"
#include "features/auth/account_switcher.h"
#include "features/auth/auth_pages.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/my_shifts/my_shifts_pages.h"
#include "features/notifications/notification_navigation.h"
#include "features/notifications/notification_pages.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/time_off_cell_section.h"
#include "features/time_off/time_off_providers.h"
#include "features/auth/email_prompt.h"
#include "features/onboarding/onboarding_pages.h"
#include "features/plan/plan_pages.h"
#include "features/auth/server_switcher.h"
#include "features/market/market_providers.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_services.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/sick/sick_report_screen.h"
#include "features/swaps/swap_providers.h"
#include "features/swaps/swap_pages.h"
#include "features/market/market_screen.h"
#include "features/swaps/swap_wizard.h"
#include "features/time_off/time_off_request_form.h"
#include "features/time_off/my_time_off_screen.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "features/plan/plan_controller.h"
#include "features/quick_actions/quick_action.h"
#include "core/updates/update_controller.h"
#include "features/updates/update_banner.h"
#include "features/updates/update_tiles.h"

#include <QLayout>
#include <QLoggingCategory>
#include <QPointer>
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

// Sends the targets of incoming links through the router.
class RouterDeepLinkNavigator final : public DeepLinkNavigator {
public:
    explicit RouterDeepLinkNavigator(Ref ref) : m_scope(&ref.scope()), m_ref(std::move(ref)) {}

    void go(const QString &location) override
    {
        if (m_scope)
            m_scope->read(appRouterProvider)->go(location);
    }
    void openNotificationById(qint64 id) override
    {
        if (m_scope)
            runNotificationOpening(::openNotificationById(m_ref, id));
    }
    [[nodiscard]] bool storeQuickAction(const QUrl &link) override
    {
        const std::optional<QuickAction> action = quickActionFromUri(link);
        if (!action || !m_scope)
            return false;
        m_scope->controller(pendingQuickActionProvider).set(*action);
        return true;
    }

private:
    QPointer<ProviderScope> m_scope;
    Ref m_ref;
};

} // namespace

bool needsAutomaticServerBaseUrl(const PreferencesStore &preferences)
{
    const std::optional<QString> stored = preferences.getString(PreferenceKeys::serverBaseUrl());
    return !stored || stored->isEmpty();
}

RoutePages buildRoutePages()
{
    RoutePages pages = shellRoutePages();
    registerAuthPages(pages);
    registerOnboardingPages(pages);
    registerPlanPages(pages);
    registerAdminPages(pages);
    registerMyShiftsPages(pages);
    registerNotificationPages(pages);
    registerSettingsPages(pages);
    registerActivityPages(pages);
    registerSwapPages(pages);
    registerMarketPages(pages);
    registerTimeOffPages(pages);
    return pages;
}

std::vector<KeepAliveService> keepAliveServices()
{
    // Each later subsystem adds its service here: the link handler, the
    // notification poller, the tap handler of system notifications, the push
    // hook (none on this platform), the home-widget synchroniser and the
    // update controller (observed through its fixed "supported" flag only).
    return {
        [](ProviderScope &scope) { return scope.listen(deepLinkHandlerProvider, [](const auto &) {}); },
        [](ProviderScope &scope) { return scope.listen(notificationPollerProvider, [](const auto &) {}); },
        [](ProviderScope &scope) { return scope.listen(systemNotificationTapHandlerProvider, [](const auto &) {}); },
        [](ProviderScope &scope) { return scope.listen(iosPushProvider, [](const auto &) {}); },
        [](ProviderScope &scope) { return scope.listen(homeWidgetSyncHandlerProvider, [](const auto &) {}); },
        [](ProviderScope &scope) { return scope.listen(updateSupportedProvider, [](const auto &) {}); },
    };
}

SettingsServices signInSettingsServices()
{
    SettingsServices services;
    services.runAccountAction = [](QWidget *context, ProviderScope &scope, SettingsAccountAction kind,
                                   QString arg) -> QCoro::Task<void> {
        AccountAction action;
        switch (kind) {
        case SettingsAccountAction::SwitchTo: action = {.kind = AccountActionKind::SwitchTo, .accountId = arg}; break;
        case SettingsAccountAction::Add: action = {.kind = AccountActionKind::Add}; break;
        case SettingsAccountAction::Logout: action = {.kind = AccountActionKind::Logout}; break;
        case SettingsAccountAction::LogoutAll: action = {.kind = AccountActionKind::LogoutAll}; break;
        case SettingsAccountAction::Remove: action = {.kind = AccountActionKind::Remove, .accountId = arg}; break;
        case SettingsAccountAction::SwitchServer:
            action = {.kind = AccountActionKind::SwitchServer, .serverBaseUrl = arg};
            break;
        }
        co_await AccountActionRunner::of(scope).run(context, action);
    };
    services.orderedAccounts = [](const AccountsState &accounts, const QString &serverBaseUrl) {
        return orderedAccounts(accounts, serverBaseUrl);
    };
    services.accountTile = [](const StoredAccount &account, bool active, QWidget *trailing,
                              QWidget *parent) -> QAbstractButton * {
        return new AccountTile(account, {.active = active, .highlightActive = false, .large = false, .trailing = trailing},
                               parent);
    };
    services.showOwnEmailDialog = [](QWidget *context, ProviderScope &scope, std::optional<QString> current,
                                     std::optional<QString> pending, std::function<void(std::optional<QString>)> onResult) {
        showOwnEmailDialog(context, scope, std::move(current), std::move(pending), std::move(onResult));
    };
    services.pendingEmailText = [](const QString &address) { return pendingEmailText(address); };
    services.pendingChangeText = [](const QString &current, const QString &pending) {
        return pendingChangeText(current, pending);
    };
    services.showServerSwitcher = [](QWidget *context, ProviderScope &scope) { showServerSwitcher(context, scope); };
    services.serverSwitcherPanel = [](ProviderScope &scope, std::function<void(QString)> onPick,
                                      QWidget *parent) -> QWidget * {
        auto *panel = new ServerSwitcherPanel(scope, parent);
        QObject::connect(panel, &ServerSwitcherPanel::picked, panel,
                         [onPick = std::move(onPick)](const ServerPick &pick) { onPick(pick.baseUrl); });
        return panel;
    };
    services.runServerPick = [](ProviderScope &scope, QString baseUrl) -> QCoro::Task<void> {
        const ServerPick pick{baseUrl};
        co_await ServerPickRunner::of(scope).run(pick);
    };
    services.updateTiles = [](ProviderScope &scope, QWidget *parent) { return updateSettingsTiles(scope, parent); };
    return services;
}

void configureAppScope(ProviderScope &scope, std::shared_ptr<PreferencesStore> preferences,
                       std::optional<QString> automaticServerBaseUrl, PlatformRegistry *platform)
{
    scope.overrideWithValue(sharedPreferencesProvider, std::move(preferences));
    scope.overrideWithValue(automaticServerBaseUrlProvider, std::move(automaticServerBaseUrl));
    scope.overrideWithValue(platformRegistryProvider, platform);
    scope.overrideWith(shellServicesProvider, [](Ref &) {
        ShellServices services;
        services.showAccountSwitcher = [](QWidget *context, ProviderScope &scope) { showAccountSwitcher(context, scope); };
        services.unreadNotifications = [](Ref &ref) { return ref.watch(unreadNotificationsProvider); };
        services.activityUnseen = [](Ref &ref) { return ref.watch(activityUnseenProvider); };
        // Swaps: the Forum's incoming requests and the administration's approvals.
        services.incomingOpenSwapCount = [](Ref &ref) { return ref.watch(incomingOpenSwapCountProvider); };
        services.pendingApprovalCount = [](Ref &ref) { return ref.watch(pendingApprovalCountProvider); };
        // Time off: the requests awaiting the signed-in lead in all stations.
        services.openTimeOffApprovalCount = [](Ref &ref) { return ref.watch(openTimeOffApprovalCountProvider); };
        // Market: the offers of the chosen station that wait for the signed-in person.
        services.marketBadgeCount = [](Ref &ref) { return ref.watch(marketBadgeCountProvider); };
        services.emailPrompt = [](ProviderScope &scope, bool wide, QWidget *parent) -> QWidget * {
            return new EmailPromptCard(scope, wide ? QMargins(24, 12, 24, 4) : QMargins(12, 8, 12, 4), parent);
        };
        services.updateBanner = [](ProviderScope &scope, bool wide, QWidget *parent) -> QWidget * {
            return new UpdateBanner(scope, wide, parent);
        };
        return services;
    });
    scope.overrideWith(settingsServicesProvider, [](Ref &) { return signInSettingsServices(); });
    // One field per feature: each fills the step of the quick actions it owns.
    scope.overrideWith(quickActionTargetsProvider, [](Ref &) {
        QuickActionTargets targets;
        targets.holdPlan = [](ProviderScope &scope, QuickActionPlanKey key) {
            return holdPlanLoaded(scope, PlanKey(key.stationId, key.month));
        };
        // My shifts: the session, the month shown and the openers of the day's requests.
        targets.session = [](ProviderScope &scope) -> std::optional<QuickActionSessionView> {
            const std::optional<Session> session = scope.read(sessionProvider);
            if (!session)
                return std::nullopt;
            QuickActionSessionView view;
            view.userId = session->user.id;
            if (session->station)
                view.selected = QuickActionStationChoice{session->station->id, session->station->role.has_value()};
            if (session->organization) {
                for (const StationRoleRef &station : session->organization->stations)
                    view.available.append(QuickActionStationChoice{station.stationId, true});
            }
            return view;
        };
        targets.myShiftsMonth = [](ProviderScope &scope) -> YearMonth { return scope.read(myShiftsMonthProvider); };
        targets.openSickReport = [](QWidget *context, ProviderScope &scope) -> QCoro::Task<void> {
            openSickReport(context, scope);
            co_return;
        };
        targets.openVacationRequest = [](QWidget *context, ProviderScope &scope, QuickActionPlanKey key, qint64 user,
                                         QDate day) {
            return openVacationRequest(context, scope, PlanKey(key.stationId, key.month), CellRef(user, day));
        };
        targets.openTimeOffRequest = [](QWidget *context, ProviderScope &scope, QuickActionPlanKey key, qint64 user,
                                        QDate day) {
            return openTimeOffRequest(context, scope, PlanKey(key.stationId, key.month), CellRef(user, day));
        };
        targets.openSwapWizard = [](QWidget *context, ProviderScope &scope, QuickActionPlanKey key) {
            return openSwapWizard(context, scope, PlanKey(key.stationId, key.month));
        };
        return targets;
    });
    scope.overrideWith(myShiftOpenersProvider, [](Ref &) {
        MyShiftOpeners openers;
        openers.openCellEditor = [](QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell) {
            (void)openCellEditor(context, scope, key, cell);
        };
        openers.openCellHistory = [](QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell) {
            (void)openCellHistory(context, scope, key, cell);
        };
        openers.openSickReport = [](QWidget *context, ProviderScope &scope) { openSickReport(context, scope); };
        return openers;
    });
    scope.overrideWith(timeOffRequestOpenerProvider, [](Ref &) -> TimeOffRequestOpener {
        return [](QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell) {
            runReported(context, [context = QPointer<QWidget>(context), scope = QPointer<ProviderScope>(&scope), key,
                                  cell]() -> QCoro::Task<void> {
                if (context && scope)
                    co_await openTimeOffRequest(context, *scope, key, cell);
            });
        };
    });
    scope.overrideWith(deepLinkNavigatorProvider, [](Ref &ref) -> std::shared_ptr<DeepLinkNavigator> {
        return std::make_shared<RouterDeepLinkNavigator>(ref);
    });
    scope.setRetryPolicy(apiRetryPolicy);
    scope.setRetryDelays(apiRetryDelays());
}

VelmoranthixApp::VelmoranthixApp(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(&scope)
{
    setObjectName(QStringLiteral("velmoranthixRoot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The router first: it decides the first page from the sign-in state.
    (void)scope.read(appRouterProvider);
    for (const KeepAliveService &service : keepAliveServices())
        m_services.push_back(service(scope));
    m_frame = new AppFrame(scope, buildRoutePages(), this);
    // One for every page: a press outside a focused text field takes its focus.
    new KeyboardDismiss(m_frame);
    layout->addWidget(m_frame);
    // The sign-in state starts restoring the session as soon as it is first read.
    (void)scope.read(authControllerProvider);
}

VelmoranthixApp::~VelmoranthixApp()
{
    // Pages go before the scope they watch.
    delete m_frame;
    m_frame = nullptr;
    m_services.clear();
}

int runApplication(const AppLaunch &launch)
{
    if (!launch.window || !launch.window->layout())
        return 1;
    const QString dataDir = QString::fromStdString(launch.dataDir);
    initializeFormatting();
    (void)loadApplicationFonts(dataDir);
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
    installAppTheme(appTheme());
    QWidget *window = launch.window;
    PlatformRegistry *platform = launch.platform;
    auto build = [window, platform, preferences](std::optional<QString> automatic) {
        auto *scope = new ProviderScope;
        configureAppScope(*scope, preferences, std::move(automatic), platform);
        auto *root = new VelmoranthixApp(*scope, window);
        // The scope is the root's last child, so the pages go first when the window closes.
        scope->setParent(root);
        window->layout()->addWidget(root);
    };
    if (!needsAutomaticServerBaseUrl(*preferences)) {
        build(std::nullopt);
        return 0;
    }
    // Yields the built-in endpoint without waiting, so the root is in place on return.
    (void)resolveAutomaticServerBaseUrl().then([build](const QString &address) { build(address); });
    return 0;
}
