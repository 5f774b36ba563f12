#pragma once

// Keeps the home-screen widget's snapshot current. For the signed-in member
// it loads four parts (the entries of the load range, the open incoming swap
// requests, the writing turn, the month's figures), keeps them in a cache,
// builds the snapshot and stores it through the platform's bridge; after a
// sign-out or an account switch it stores the signed-out snapshot. On this
// desktop the bridge is disabled, and every operation returns at once.
//
// Commands that change the member's duties start `refresh` after a write and
// do not wait for it:
//
//   (void)ref.read(homeWidgetSyncProvider)->refresh();
//
// The root keeps homeWidgetSyncHandlerProvider alive, which wires the
// triggers (sign-in state, unread count, notification revision, resume and
// the months that myShiftsProvider loads).

#include "core/home_widget/home_widget_snapshot.h"
#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HomeWidgetAdapter;
class HomeWidgetDataSource;

// What the synchroniser reads at the moment it needs it, without watching.
struct HomeWidgetReaders {
    std::function<std::optional<MeDto>()> me;
    std::function<qint64()> unread;
    std::function<std::optional<qint64>()> stationId;
    // False once the provider that made the synchroniser was released or
    // rebuilt: then it writes nothing, not even the signed-out snapshot.
    std::function<bool()> current;
};

class HomeWidgetSync final : public std::enable_shared_from_this<HomeWidgetSync> {
public:
    HomeWidgetSync(std::shared_ptr<HomeWidgetAdapter> adapter, std::shared_ptr<HomeWidgetDataSource> dataSource,
                   ProgramClock clock, HomeWidgetReaders readers);
    ~HomeWidgetSync();
    HomeWidgetSync(const HomeWidgetSync &) = delete;
    HomeWidgetSync &operator=(const HomeWidgetSync &) = delete;

    [[nodiscard]] bool isEnabled() const;
    // Prepares the bridge once; every call waits for that one start.
    [[nodiscard]] QCoro::Task<void> initialize();
    // Loads every part and writes the snapshot. One pass runs at a time; any
    // number of calls during a pass give exactly one more.
    [[nodiscard]] QCoro::Task<void> refresh();
    // Loads only the entries, then writes.
    [[nodiscard]] QCoro::Task<void> refreshShifts();
    // A month of entries that the own-shifts screens loaded.
    [[nodiscard]] QCoro::Task<void> acceptMonthShifts(YearMonth month, QList<MyShiftDto> entries);
    // Writes without loading when the count differs from the last one written.
    [[nodiscard]] QCoro::Task<void> updateUnreadCount(qint64 count);
    [[nodiscard]] QCoro::Task<void> writeLoggedOut();

    // Rises with each change of the cached member and each signed-out snapshot.
    [[nodiscard]] quint64 generation() const { return m_generation; }

private:
    struct Completion;
    template<typename T>
    using Attempt = std::optional<T>; // none: the load failed (already logged)

    [[nodiscard]] static QCoro::Task<void> waitFor(std::shared_ptr<Completion> completion);
    [[nodiscard]] static QCoro::Task<void> refreshLoop(std::shared_ptr<HomeWidgetSync> self,
                                                       std::shared_ptr<Completion> run);
    [[nodiscard]] QCoro::Task<void> refreshOnce();
    template<typename T>
    [[nodiscard]] static QCoro::Task<Attempt<T>> attempt(QString part, QCoro::Task<T> load);
    quint64 adoptUser(qint64 userId);
    void resetCache(std::optional<qint64> userId);
    [[nodiscard]] QCoro::Task<void> writeSnapshot(quint64 generation);
    [[nodiscard]] QCoro::Task<void> write(const HomeWidgetSnapshot &snapshot);
    [[nodiscard]] static QCoro::Task<void> storeStep(std::shared_ptr<HomeWidgetSync> self,
                                                     std::shared_ptr<Completion> previous,
                                                     std::shared_ptr<Completion> step, QString text);
    [[nodiscard]] static QCoro::Task<void> guard(QString step, QCoro::Task<void> action);
    // Completes done once the action has ended.
    [[nodiscard]] static QCoro::Task<void> settle(QCoro::Task<void> action, std::shared_ptr<Completion> done);

    std::shared_ptr<HomeWidgetAdapter> m_adapter;
    std::shared_ptr<HomeWidgetDataSource> m_dataSource;
    ProgramClock m_clock;
    HomeWidgetReaders m_readers;

    // The cache, of m_userId's data only.
    std::optional<qint64> m_userId;
    std::optional<QList<MyShiftDto>> m_shifts;
    std::optional<HomeWidgetRange> m_shiftsRange;
    qint64 m_openSwapRequests = 0;
    bool m_writingTurn = false;
    QString m_writingTurnLabel;
    std::optional<HomeWidgetMonthFigures> m_monthFigures;
    std::optional<qint64> m_lastUnread;
    quint64 m_generation = 0;

    std::shared_ptr<Completion> m_refreshing;
    bool m_again = false;
    std::shared_ptr<Completion> m_initializing;
    std::shared_ptr<Completion> m_writeChain; // the last queued store; none before the first
};

// The registered bridge; the disabled one when the host registered none.
[[nodiscard]] std::shared_ptr<HomeWidgetAdapter> buildHomeWidgetAdapter(Ref &ref);
extern const Provider<std::shared_ptr<HomeWidgetAdapter>> homeWidgetAdapterProvider;

// A new synchroniser with an empty cache whenever the bridge, the data source
// (another account or server) or the clock changes.
[[nodiscard]] std::shared_ptr<HomeWidgetSync> buildHomeWidgetSync(Ref &ref);
extern const Provider<std::shared_ptr<HomeWidgetSync>> homeWidgetSyncProvider;

// The active account the trigger handler saw last, for the whole run.
struct HomeWidgetAccount {
    std::optional<QString> lastSeen;
};
extern const Provider<std::shared_ptr<HomeWidgetAccount>> homeWidgetAccountProvider;

// Building it wires the triggers; it stops at once when the bridge is
// disabled. The application root keeps it alive for the run.
class HomeWidgetTriggers;
[[nodiscard]] std::shared_ptr<HomeWidgetTriggers> buildHomeWidgetSyncHandler(Ref &ref);
extern const Provider<std::shared_ptr<HomeWidgetTriggers>> homeWidgetSyncHandlerProvider;
