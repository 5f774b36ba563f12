// The features as the program registers them: every route has its screen
// (or is meant to have none yet), every hook slot that screens read is
// filled, and a feature that claims another one's part fails at start.

#include "app.h"
#include "core/router/app_routes.h"
#include "core/router/route_pages.h"
#include "core/join/deep_link_handler.h"
#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "core/state/provider.h"
#include "core/updates/update_controller.h"
#include "features/feature_list.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/quick_actions/quick_action.h"
#include "features/settings/settings_services.h"
#include "features/time_off/time_off_cell_section.h"

#include "support/test_main.h"

#include <QTest>

#include <stdexcept>

namespace feature_list_test {

// Routes without a screen of their own, on purpose: the password sign-in is
// redirected to the sign-in page's tab; the time accounts are still to come.
const QList<RouteId> kIntendedPlaceholders{RouteId::PasswordLogin};

// A scratch feature claiming what another feature registered.
void claimPlanRoute(FeatureRegistry &registry)
{
    // The page builder is a dummy: the claim has to fail at registration, so what it would build
    // plays no part. The same holds for the callables in the claims below.
    registry.pages().set(RouteId::Plan, [](const RoutePage &, ProviderScope &) -> QWidget * { return nullptr; });
}
void claimSickQuickAction(FeatureRegistry &registry)
{
    registry.fill(&QuickActionTargets::openSickReport,
                  [](QWidget *, ProviderScope &) -> QCoro::Task<void> { co_return; });
}
void claimMarketBadge(FeatureRegistry &registry)
{
    registry.fill(&ShellServices::marketBadgeCount, [](Ref &) { return 0; });
}
void claimCellEditorOpener(FeatureRegistry &registry)
{
    registry.fill(&MyShiftOpeners::openCellEditor, [](QWidget *, ProviderScope &, PlanKey, CellRef) {});
}
void claimUpdateTiles(FeatureRegistry &registry)
{
    registry.fill(&SettingsServices::updateTiles, [](ProviderScope &, QWidget *) { return QList<QWidget *>(); });
}
void claimQuickActionLinks(FeatureRegistry &registry)
{
    registry.fill(&DeepLinkTargets::storeQuickAction, [](ProviderScope &, const QUrl &) { return false; });
}
void serveQuickActionTargets(FeatureRegistry &registry)
{
    // Claims the serving of the whole hook type, where the claims above that use fill() take one
    // slot of it each.
    registry.serve<QuickActionTargets>(quickActionTargetsProvider);
}
void keepUpdatesAlive(FeatureRegistry &registry)
{
    // The name is the one the real entry carries, the last in the list that
    // servicesStartWithTheLinkHandler expects.
    registry.keepAlive(QStringLiteral("updates"), updateSupportedProvider);
}

// The "claim" column of aFeatureClaimingAnotherOnesPartFails_data holds indexes into this array,
// so both orders must match: 3 is claimCellEditorOpener and its row is "the plan's opener for my
// shifts". Add a new claim at the end, with a row for the next number; nothing checks the index
// against the array's size.
const FeatureRegistry::EntryFunction kScratchClaims[] = {
    claimPlanRoute,   claimSickQuickAction,  claimMarketBadge,        claimCellEditorOpener,
    claimUpdateTiles, claimQuickActionLinks, serveQuickActionTargets, keepUpdatesAlive};

// The checks of what is registered read the program's own list through appFeatures(). The claims
// that must fail go to a registry built for each row instead, so a half-done registration can't
// reach the other checks.
class FeatureListTest : public QObject {
    Q_OBJECT

private slots:
    void everyRouteHasAScreenOrAnIntendedPlaceholder()
    {
        const RoutePages &pages = appFeatures().pages();
        // Walks the numbers from 0 up to, but not including, NotFound. This relies on the
        // enumerators being numbered without gaps and on NotFound coming last: a route declared
        // after it would go unchecked.
        for (int id = 0; id < int(RouteId::NotFound); ++id) {
            const RouteId route = RouteId(id);
            const QByteArray what = "route " + QByteArray::number(id);
            // Checked both ways, so the list of placeholders can't go stale: a route left on it
            // after getting its screen fails just like a route that lacks one.
            if (kIntendedPlaceholders.contains(route))
                QVERIFY2(!pages.has(route), what + " has a screen now: take it off the placeholders");
            else
                QVERIFY2(pages.has(route), what + " has no screen");
        }
    }

    // Read through the providers of a configured scope: the features fill
    // the slots and the hooks' owners serve them.
    void everyHookSlotIsFilled_data()
    {
        // All reading happens here, and a row carries only the answer. An empty slot thus fails
        // under its own name and doesn't hide the ones after it.
        QTest::addColumn<bool>("filled");
        ProviderScope scope;
        // Has to come before the reads below, which ask this scope for what the features put into
        // it.
        appFeatures().configure(scope);
        const ShellServices shell = scope.read(shellServicesProvider);
        // The conversion to bool asks whether the slot holds something to call; nothing is called.
        // The rows are written by hand, so a new member of a hook struct needs a new row here or
        // goes unnoticed.
        QTest::newRow("ShellServices::unreadNotifications") << bool(shell.unreadNotifications);
        QTest::newRow("ShellServices::marketBadgeCount") << bool(shell.marketBadgeCount);
        QTest::newRow("ShellServices::incomingOpenSwapCount") << bool(shell.incomingOpenSwapCount);
        QTest::newRow("ShellServices::adminOpenTotal") << bool(shell.adminOpenTotal);
        QTest::newRow("ShellServices::activityUnseen") << bool(shell.activityUnseen);
        QTest::newRow("ShellServices::updateBanner") << bool(shell.updateBanner);
        QTest::newRow("ShellServices::showAccountSwitcher") << bool(shell.showAccountSwitcher);
        QTest::newRow("ShellServices::emailPrompt") << bool(shell.emailPrompt);
        // The day picker has a default of its own (pickQuickActionDay).
        const QuickActionTargets targets = scope.read(quickActionTargetsProvider);
        QTest::newRow("QuickActionTargets::session") << bool(targets.session);
        QTest::newRow("QuickActionTargets::myShiftsMonth") << bool(targets.myShiftsMonth);
        QTest::newRow("QuickActionTargets::holdPlan") << bool(targets.holdPlan);
        QTest::newRow("QuickActionTargets::openSickReport") << bool(targets.openSickReport);
        QTest::newRow("QuickActionTargets::openVacationRequest") << bool(targets.openVacationRequest);
        QTest::newRow("QuickActionTargets::openTimeOffRequest") << bool(targets.openTimeOffRequest);
        QTest::newRow("QuickActionTargets::openSwapWizard") << bool(targets.openSwapWizard);
        const SettingsServices settings = scope.read(settingsServicesProvider);
        QTest::newRow("SettingsServices::runAccountAction") << bool(settings.runAccountAction);
        QTest::newRow("SettingsServices::orderedAccounts") << bool(settings.orderedAccounts);
        QTest::newRow("SettingsServices::accountTile") << bool(settings.accountTile);
        QTest::newRow("SettingsServices::showOwnEmailDialog") << bool(settings.showOwnEmailDialog);
        QTest::newRow("SettingsServices::pendingEmailText") << bool(settings.pendingEmailText);
        QTest::newRow("SettingsServices::pendingChangeText") << bool(settings.pendingChangeText);
        QTest::newRow("SettingsServices::showServerSwitcher") << bool(settings.showServerSwitcher);
        QTest::newRow("SettingsServices::serverSwitcherPanel") << bool(settings.serverSwitcherPanel);
        QTest::newRow("SettingsServices::runServerPick") << bool(settings.runServerPick);
        QTest::newRow("SettingsServices::updateTiles") << bool(settings.updateTiles);
        const MyShiftOpeners openers = scope.read(myShiftOpenersProvider);
        QTest::newRow("MyShiftOpeners::openCellEditor") << bool(openers.openCellEditor);
        QTest::newRow("MyShiftOpeners::openCellHistory") << bool(openers.openCellHistory);
        // A slot apart from QuickActionTargets::openSickReport above, despite the same member
        // name; either can be empty while the other is filled.
        QTest::newRow("MyShiftOpeners::openSickReport") << bool(openers.openSickReport);
        // This provider's value is the opener itself, not a struct of slots, so the read result is
        // converted directly.
        QTest::newRow("timeOffRequestOpener") << bool(scope.read(timeOffRequestOpenerProvider));
        // Taken from the registry and not from the scope: these two rows show that the slots are
        // filled, but say nothing about a provider handing them out.
        const DeepLinkTargets links = appFeatures().hooks<DeepLinkTargets>();
        QTest::newRow("DeepLinkTargets::openNotificationById") << bool(links.openNotificationById);
        QTest::newRow("DeepLinkTargets::storeQuickAction") << bool(links.storeQuickAction);
    }

    void everyHookSlotIsFilled()
    {
        QFETCH(bool, filled);
        QVERIFY(filled);
    }

    // Compares the whole list with its order, so a service that is added, dropped, renamed or
    // moved fails here, not only one that gets ahead of "deep-links".
    void servicesStartWithTheLinkHandler()
    {
        QStringList names;
        for (const FeatureEntry<KeepAliveService> &service : appFeatures().entries<KeepAliveService>())
            names << service.name;
        QCOMPARE(names, (QStringList{"deep-links", "notification-poller", "notification-taps", "push", "home-widget",
                                     "updates"}));
    }

    void aFeatureClaimingAnotherOnesPartFails_data()
    {
        QTest::addColumn<int>("claim");
        QTest::newRow("the plan's route") << 0;
        QTest::newRow("the sick report's quick action") << 1;
        QTest::newRow("the market's badge") << 2;
        QTest::newRow("the plan's opener for my shifts") << 3;
        QTest::newRow("the update tiles of the settings") << 4;
        QTest::newRow("the quick actions' links") << 5;
        QTest::newRow("serving the quick action targets") << 6;
        QTest::newRow("the update controller kept alive") << 7;
    }

    void aFeatureClaimingAnotherOnesPartFails()
    {
        QFETCH(int, claim);
        FeatureRegistry registry;
        // The real features must be in first: in an empty registry the scratch claim would be the
        // first of its kind and meet no owner. The call also stays outside the macro below, so an
        // exception from the real list isn't taken for the expected one.
        registerFeatures(registry);
        // Only std::logic_error or a class derived from it passes; another exception, or none,
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.registerFeature(QStringLiteral("scratch"), kScratchClaims[claim]));
    }
};

VELMORANTHIX_TEST_MAIN(FeatureListTest)

} // namespace feature_list_test
#include "feature_list_test.moc"
