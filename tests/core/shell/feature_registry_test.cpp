/*
 * Exercises FeatureRegistry, where named features claim routes, fill members of hook structs,
 * serve those structs through providers, keep services alive and add named entries. Claims are
 * made inside the callback given to registerFeature; the tests then read them back from the
 * registry, from a ProviderScope it has configured, or from the exception that a repeated claim
 * raises. The claim functions sit in a table that the data rows address by index, so the two must
 * stay in step. Registries and scopes are local to each test, while the build counter is shared by
 * the whole process.
 */
#include "core/router/route_pages.h"
#include "core/shell/feature_registry.h"
#include "core/shell/shell_navigation.h"
#include "core/shell/shell_services.h"
#include "core/state/provider.h"

#include "support/test_main.h"

#include <QTest>

#include <stdexcept>

namespace feature_registry_test {

// A hook struct as a feature's state library declares one.
struct ProbeOpeners {
    // Two slots with one signature let a test fill one and leave the other empty, or fill each
    // from a different feature.
    std::function<void(int)> openFirst;
    std::function<void(int)> openSecond;
};

// An entry kind as the tools declare one.
struct ProbePage {
    // Tells entries apart when they are read back: the tests add 1 and 2.
    int number = 0;
};

// Counts the builds of probeProvider. It outlives each test, so a test that compares it has to
// reset it first.
int probeBuilds = 0;
inline const Provider<int> probeProvider(QStringLiteral("registryProbe"), [](Ref &) { return ++probeBuilds; });
// A fixed 2, so a hook that watches it and adds 1 must give 3.
inline const Provider<int> otherProbeProvider(QStringLiteral("registryOtherProbe"), [](Ref &) { return 2; });
// Its own value has both functions empty; a filled slot read through a scope must therefore have
// come from the registry.
inline const Provider<ProbeOpeners> probeOpenersProvider(QStringLiteral("registryProbeOpeners"),
                                                         [](Ref &) { return ProbeOpeners{}; });

// Each claims one thing; run by two features, the second claim must fail.
void claimRoute(FeatureRegistry &registry)
{
    // The tests ask only whether a route has a builder and never run it, so a null widget is
    // enough.
    registry.pages().set(RouteId::Log, [](const RoutePage &, ProviderScope &) -> QWidget * { return nullptr; });
}
void claimShellBadge(FeatureRegistry &registry)
{
    // The member pointer carries both the struct type and the slot, so no name is needed to
    // identify the claim.
    registry.fill(&ShellServices::marketBadgeCount, [](Ref &) { return 1; });
}
void claimOpener(FeatureRegistry &registry)
{
    registry.fill(&ProbeOpeners::openFirst, [](int) {});
}
void claimServing(FeatureRegistry &registry)
{
    // Claims the struct as a whole for one provider, which is separate from filling its slots.
    registry.serve<ProbeOpeners>(probeOpenersProvider);
}
void claimKeepAlive(FeatureRegistry &registry)
{
    registry.keepAlive(QStringLiteral("probe"), probeProvider);
}
void claimEntry(FeatureRegistry &registry)
{
    registry.add(QStringLiteral("probe-page"), ProbePage{1});
}

// The position is the test's "claim" value: index 3 is claimServing, for example. A new function
// belongs at the end, together with a new data row.
const FeatureRegistry::EntryFunction kClaims[] = {claimRoute,     claimShellBadge, claimOpener,
                                                  claimServing,   claimKeepAlive,  claimEntry};

class FeatureRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondClaimOfOneThingFails_data()
    {
        // Column names and types must match the QFETCH lines of the test function.
        QTest::addColumn<int>("claim");
        QTest::addColumn<bool>("namesTheFirst"); // the route table knows no owners
        QTest::newRow("route") << 0 << false;
        QTest::newRow("shell badge") << 1 << true;
        QTest::newRow("opener slot") << 2 << true;
        QTest::newRow("serving a hook struct") << 3 << true;
        QTest::newRow("service kept alive") << 4 << true;
        QTest::newRow("named entry") << 5 << true;
    }

    // Runs the same claim under two feature names and inspects the error of the second. A fresh
    // registry for each row keeps the rows independent.
    void aSecondClaimOfOneThingFails()
    {
        QFETCH(int, claim);
        QFETCH(bool, namesTheFirst);
        FeatureRegistry registry;
        // Stands outside the try block because the first claim has to succeed.
        registry.registerFeature(QStringLiteral("plan"), kClaims[claim]);
        QString message;
        try {
            registry.registerFeature(QStringLiteral("market"), kClaims[claim]);
        } catch (const std::logic_error &error) {
            // Filled only when a std::logic_error arrives, so an empty message below means that
            // the second claim went through.
            message = QString::fromUtf8(error.what());
        }
        QVERIFY2(!message.isEmpty(), "the second claim passed");
        // The quotation marks are part of the search, so the feature must appear as a quoted name.
        QVERIFY2(message.contains(QStringLiteral("\"market\"")), qPrintable(message));
        // Compared in both directions: the route row also fails if the message does name "plan".
        QCOMPARE(message.contains(QStringLiteral("\"plan\"")), namesTheFirst);
        // The failed entry is over: later claims are nobody's.
        QVERIFY(registry.currentFeature().isEmpty());
    }

    // Two features share a hook struct, an entry kind and the route table without conflict as long
    // as slot, name and route differ.
    void claimsOfDifferentThingsStandSideBySide()
    {
        FeatureRegistry registry;
        registry.registerFeature(QStringLiteral("a"), [](FeatureRegistry &r) {
            r.fill(&ProbeOpeners::openFirst, [](int) {});
            r.fill(&ShellServices::marketBadgeCount, [](Ref &) { return 1; });
            r.add(QStringLiteral("probe"), ProbePage{1});
            r.pages().set(RouteId::Log, [](const RoutePage &, ProviderScope &) -> QWidget * { return nullptr; });
        });
        registry.registerFeature(QStringLiteral("b"), [](FeatureRegistry &r) {
            r.fill(&ProbeOpeners::openSecond, [](int) {});
            r.fill(&ShellServices::incomingOpenSwapCount, [](Ref &) { return 2; });
            // The same name in another kind of entry.
            r.keepAlive(QStringLiteral("probe"), probeProvider);
            r.add(QStringLiteral("other"), ProbePage{2});
            r.pages().set(RouteId::Market, [](const RoutePage &, ProviderScope &) -> QWidget * { return nullptr; });
        });
        // One struct comes back with both slots set, although "a" filled the first and "b" the
        // second.
        const ProbeOpeners openers = registry.hooks<ProbeOpeners>();
        QVERIFY(openers.openFirst);
        QVERIFY(openers.openSecond);
        QCOMPARE(registry.entries<ProbePage>().size(), std::size_t(2));
        // Entries keep registration order and remember their feature, so index 1 is the one from
        // "b".
        QCOMPARE(registry.entries<ProbePage>().at(1).feature, QStringLiteral("b"));
        QCOMPARE(registry.entry<ProbePage>(QStringLiteral("other"))->number, 2);
        // An unknown name gives an empty result instead of an exception.
        QVERIFY(!registry.entry<ProbePage>(QStringLiteral("missing")));
        QVERIFY(registry.pages().has(RouteId::Log) && registry.pages().has(RouteId::Market));
        // A kind nobody filled is an empty struct.
        QVERIFY(!registry.hooks<ShellServices>().activityUnseen);
    }

    // Follows hooks from the registry into a scope: features fill them, configure hands them over,
    // and providers read from the scope see them.
    void aConfiguredScopeReadsTheFilledHooks()
    {
        FeatureRegistry registry;
        registry.registerFeature(QStringLiteral("shell"), [](FeatureRegistry &r) {
            // Serving comes before any slot is filled here; the later fills still count because
            // configure runs after all the registrations.
            r.serve<ShellServices>(shellServicesProvider);
            r.serve<ProbeOpeners>(probeOpenersProvider);
        });
        registry.registerFeature(QStringLiteral("market"), [](FeatureRegistry &r) {
            // Gives 2 + 1 = 3. The hook gets the Ref of the scope, so it can watch other
            // providers.
            r.fill(&ShellServices::marketBadgeCount, [](Ref &ref) { return ref.watch(otherProbeProvider) + 1; });
        });
        registry.registerFeature(QStringLiteral("swaps"), [](FeatureRegistry &r) {
            r.fill(&ShellServices::incomingOpenSwapCount, [](Ref &) { return 4; });
            r.fill(&ProbeOpeners::openSecond, [](int) {});
        });
        ProviderScope scope;
        registry.configure(scope);
        // The Forum's badge adds the market's offers and the incoming swaps.
        QCOMPARE(scope.read(shellBadgesProvider).value(7), 7);
        // A served struct may have gaps: nobody filled openFirst, so it stays empty and a caller
        // has to test it before the call.
        QVERIFY(!scope.read(probeOpenersProvider).openFirst);
        QVERIFY(scope.read(probeOpenersProvider).openSecond);
        // Without the registry's set-up a scope keeps the providers' own values.
        ProviderScope plain;
        QCOMPARE(plain.read(shellBadgesProvider).value(7), 0);
    }

    // Checks the order of the kept services, then starts the first by hand to see that its
    // provider is built once.
    void servicesKeptAliveStartInTheOrderAdded()
    {
        FeatureRegistry registry;
        registry.registerFeature(QStringLiteral("first"), [](FeatureRegistry &r) {
            r.keepAlive(QStringLiteral("probe"), probeProvider);
        });
        registry.registerFeature(QStringLiteral("second"), [](FeatureRegistry &r) {
            r.keepAlive(QStringLiteral("other"), otherProbeProvider);
        });
        const auto &services = registry.entries<KeepAliveService>();
        QCOMPARE(services.size(), std::size_t(2));
        QCOMPARE(services.at(0).name, QStringLiteral("probe"));
        QCOMPARE(services.at(1).feature, QStringLiteral("second"));
        // Clears builds left by earlier tests, so that the 1 below counts this start alone.
        probeBuilds = 0;
        ProviderScope scope;
        // Declared after the scope, so the subscription is destroyed before the scope it belongs
        // to.
        ProviderSubscription kept = services.at(0).value.start(scope);
        // Starting the service builds its provider and holds it.
        QVERIFY(kept.isActive());
        QCOMPARE(probeBuilds, 1);
    }
};

VELMORANTHIX_TEST_MAIN(FeatureRegistryTest)

} // namespace feature_registry_test
#include "feature_registry_test.moc"
