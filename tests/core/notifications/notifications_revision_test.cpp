// The revision that tells lists about new notifications.

#include "core/notifications/notifications_revision.h"

#include "support/test_main.h"

#include <QCoro/QCoroTimer>
#include <QTest>

namespace notifications_revision_test {

using namespace std::chrono_literals;

namespace {

// Counts how often the provider body runs. It is global because the provider is, so init sets it
// back before each test.
int g_revisionFetches = 0;

// A list that fetches again on news, as the swap and time-off lists do.
const FutureProvider<int> revisionWatchingListProvider("revisionWatchingList", [](Ref ref) -> QCoro::Task<int> {
    // Watched before the first co_await, so the dependency is in place while the fetch is still
    // waiting, and the result is the revision seen at the start.
    const int revision = ref.watch(notificationsRevisionProvider);
    ++g_revisionFetches;
    // A real suspension, so the fetch ends in a later turn of the event loop, as a network request
    // would.
    co_await QCoro::sleepFor(1ms);
    co_return revision;
});

} // namespace

class NotificationsRevisionTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { g_revisionFetches = 0; }

    void startsAtZeroAndCountsEachBump()
    {
        ProviderScope scope;
        QCOMPARE(scope.read(notificationsRevisionProvider), 0);
        // Receives changes only: the expected list is 1, 2 without the starting 0.
        QList<int> seen;
        const ProviderSubscription subscription
            = scope.listen(notificationsRevisionProvider, [&seen](const int &revision) { seen << revision; });
        scope.controller(notificationsRevisionProvider).bump();
        scope.controller(notificationsRevisionProvider).bump();
        QCOMPARE(scope.read(notificationsRevisionProvider), 2);
        QCOMPARE(seen, (QList<int>{1, 2}));
    }

    void watchingListsFetchAgainOnEveryBump()
    {
        ProviderScope scope;
        // The subscription keeps the list in use, so a bump makes it fetch again.
        const ProviderSubscription subscription = scope.listen(revisionWatchingListProvider, [](const AsyncValue<int> &) {});
        QTRY_VERIFY(scope.read(revisionWatchingListProvider).hasData());
        QCOMPARE(g_revisionFetches, 1);
        scope.controller(notificationsRevisionProvider).bump();
        // The fetch after the bump needs time, so this waits for its data before the value and the
        // count are compared.
        QTRY_COMPARE(scope.read(revisionWatchingListProvider).status(), AsyncValue<int>::Status::Data);
        QCOMPARE(scope.read(revisionWatchingListProvider).value(), 1);
        QCOMPARE(g_revisionFetches, 2);
    }

    void keptWhileNothingWatchesIt()
    {
        ProviderScope scope;
        {
            // Ends with the inner block, which leaves the revision without a listener.
            const ProviderSubscription subscription = scope.listen(notificationsRevisionProvider, [](const int &) {});
            scope.controller(notificationsRevisionProvider).bump();
        }
        // A release would start it again at 0 and hide the news from the next watcher.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        // Asked before read, because a read creates the state when there is none.
        QVERIFY(scope.exists(notificationsRevisionProvider));
        QCOMPARE(scope.read(notificationsRevisionProvider), 1);
    }

    void everyRunStartsAtZero()
    {
        {
            // The count belongs to its scope, so the bump here does not reach the second one.
            ProviderScope first;
            first.controller(notificationsRevisionProvider).bump();
        }
        ProviderScope second;
        QCOMPARE(second.read(notificationsRevisionProvider), 0);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(NotificationsRevisionTest)

} // namespace notifications_revision_test
#include "notifications_revision_test.moc"
