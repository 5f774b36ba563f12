/*
 * Keeps the stored widget snapshot in step with the member who is signed in. The handler at the
 * end ties sign-in state, unread count, app resume and loaded months to a HomeWidgetSync, which
 * loads the parts, caches them and builds a snapshot from the cache. Overlapping refreshes are
 * merged into one running loop, and writes pass through a chain that stores them in the order they
 * were asked for. A generation number, raised at a change of member or a sign-out, lets late
 * results be recognised and dropped. The shared state has no locks and expects a single thread.
 */
#include "core/home_widget/home_widget_sync.h"

#include "core/api/failure_text.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/home_widget/home_widget_data_source.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/notifications_revision.h"
#include "core/platform/home_widget_adapter.h"
#include "core/platform/platform_registry.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/session/app_resume_tick.h"
#include "core/session/session_controller.h"

#include <QLoggingCategory>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

// Failures are written in their text form only (failureLogText): an
// ApiException's carries status, code and message, never a body, a header or a token.
Q_LOGGING_CATEGORY(lcHomeWidget, "velmoranthix.homewidget")

// A step that others wait for: each waiter is resumed once it is done.
struct HomeWidgetSync::Completion {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    void complete()
    {
        // Set before anyone is resumed: a waiter that comes back to this step, or one that starts
        // waiting meanwhile, then passes straight through.
        done = true;
        // Moved out first, so the loop works on a local list and not on a member that resumed
        // coroutines could reach.
        const auto resumed = std::exchange(waiters, {});
        for (const auto handle : resumed)
            handle.resume();
    }
};

namespace {
// Holds a plain pointer: the waiting frame keeps the completion.
template<typename C>
struct CompletionAwaiter {
    C *completion;
    [[nodiscard]] bool await_ready() const noexcept { return completion->done; }
    void await_suspend(std::coroutine_handle<> handle) { completion->waiters.push_back(handle); }
    void await_resume() const noexcept {}
};
} // namespace

HomeWidgetSync::HomeWidgetSync(std::shared_ptr<HomeWidgetAdapter> adapter,
                               std::shared_ptr<HomeWidgetDataSource> dataSource, ProgramClock clock,
                               HomeWidgetReaders readers)
    : m_adapter(std::move(adapter)), m_dataSource(std::move(dataSource)), m_clock(std::move(clock)),
      m_readers(std::move(readers))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

HomeWidgetSync::~HomeWidgetSync() = default;

bool HomeWidgetSync::isEnabled() const
{
    return m_adapter && m_adapter->isEnabled();
}

QCoro::Task<void> HomeWidgetSync::waitFor(std::shared_ptr<Completion> completion)
{
    if (!completion)
        co_return;
    CompletionAwaiter<Completion> awaiter{completion.get()};
    co_await awaiter;
}

QCoro::Task<void> HomeWidgetSync::initialize()
{
    if (!isEnabled())
        co_return;
    // Starts the adapter once for this object. m_initializing stays set afterwards, so later calls
    // find it done and go on at once; a start that failed is logged by guard and counts as done
    // too.
    if (!m_initializing) {
        m_initializing = std::make_shared<Completion>();
        auto started = settle(guard(QStringLiteral("Initialisierung"), m_adapter->initialize()), m_initializing);
        Q_UNUSED(started);
    }
    co_await waitFor(m_initializing);
}

QCoro::Task<void> HomeWidgetSync::refresh()
{
    if (!isEnabled())
        co_return;
    if (m_refreshing) {
        // The running pass may already have read older data, so one more pass is asked for. Three
        // calls during a pass still lead to a single further pass, and all of them return when the
        // loop has ended.
        m_again = true;
        co_await waitFor(m_refreshing);
        co_return;
    }
    auto run = std::make_shared<Completion>();
    // Must be set before the loop starts: the loop runs at once, may even end before it returns,
    // and then clears this member. Set afterwards, it would keep a finished run, and later calls
    // would load nothing.
    m_refreshing = run;
    // Runs on by itself; every caller waits for the same end.
    auto loop = refreshLoop(shared_from_this(), run);
    Q_UNUSED(loop);
    co_await waitFor(run);
}

QCoro::Task<void> HomeWidgetSync::refreshLoop(std::shared_ptr<HomeWidgetSync> self, std::shared_ptr<Completion> run)
{
    do {
        // Cleared before the pass and not after it, so a request that arrives during the pass is
        // still seen by the loop's condition.
        self->m_again = false;
        try {
            co_await self->refreshOnce();
        } catch (...) {
            qCWarning(lcHomeWidget).noquote()
                << QStringLiteral("Home-Widget (Aktualisierung) fehlgeschlagen: ") + failureLogText(std::current_exception());
        }
    } while (self->m_again);
    // Cleared before complete(), so a waiter that asks for a refresh as soon as it resumes starts
    // a new run and does not join this finished one.
    if (self->m_refreshing == run)
        self->m_refreshing.reset();
    run->complete();
}

// Turns a failed load into an empty result, so one missing part does not stop the others. Where
// the loaded value is itself optional, an empty outer level means the load failed, an empty inner
// one that there is nothing to show.
template<typename T>
QCoro::Task<HomeWidgetSync::Attempt<T>> HomeWidgetSync::attempt(QString part, QCoro::Task<T> load)
{
    try {
        co_return co_await std::move(load);
    } catch (...) {
        qCWarning(lcHomeWidget).noquote() << QStringLiteral("Widget-Daten (%1) konnten nicht geladen werden: ").arg(part)
                                                 + failureLogText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> HomeWidgetSync::refreshOnce()
{
    const std::optional<MeDto> me = m_readers.me();
    if (!me) {
        co_await writeLoggedOut();
        co_return;
    }
    const quint64 generation = adoptUser(me->user.id);
    const QDateTime now = m_clock();
    const HomeWidgetRange range = homeWidgetLoadRange(now);
    const std::optional<qint64> stationId = m_readers.stationId();

    // The tasks start at once, so the four loads run side by side.
    auto shiftsLoad = attempt(QStringLiteral("Dienste"), m_dataSource->myShifts(range.first, range.second));
    auto swapsLoad = attempt(QStringLiteral("Tauschanfragen"), m_dataSource->openIncomingSwapCount());
    auto turnLoad = attempt(QStringLiteral("Schreibreihenfolge"), m_dataSource->writingTurn(*me));
    std::optional<QCoro::Task<Attempt<std::optional<HomeWidgetMonthFigures>>>> monthLoad;
    if (stationId) {
        monthLoad.emplace(attempt(QStringLiteral("Monat"),
                                  m_dataSource->monthFigures(*me, *stationId, YearMonth::fromDate(now.date()))));
    }
    const Attempt<QList<MyShiftDto>> shifts = co_await std::move(shiftsLoad);
    const Attempt<qint64> swaps = co_await std::move(swapsLoad);
    const Attempt<std::optional<QString>> turn = co_await std::move(turnLoad);
    Attempt<std::optional<HomeWidgetMonthFigures>> month;
    if (monthLoad)
        month = co_await std::move(*monthLoad);

    // Another member or a sign-out came meanwhile: these results are not theirs.
    if (generation != m_generation)
        co_return;
    if (shifts) {
        m_shifts = *shifts;
        m_shiftsRange = range;
    }
    if (swaps)
        m_openSwapRequests = *swaps;
    // Three cases: without a station old figures are dropped, a failed load keeps them, and a load
    // that succeeded replaces them, also with none.
    if (!stationId)
        m_monthFigures.reset();
    else if (month)
        m_monthFigures = *month;
    if (turn) {
        m_writingTurn = turn->has_value();
        m_writingTurnLabel = turn->value_or(QString());
    }
    co_await writeSnapshot(generation);
}

// Called before a load starts; its result is compared once the load has ended. If member 7 is
// cached under generation 4, adopting member 9 empties the cache and returns 5, so results of
// loads begun under 4 are dropped.
quint64 HomeWidgetSync::adoptUser(qint64 userId)
{
    if (m_userId != userId) {
        ++m_generation;
        resetCache(userId);
    }
    return m_generation;
}

// Leaves m_generation alone, so callers raise it themselves. With m_shifts empty, writeSnapshot
// writes nothing until shifts of the new member have arrived.
void HomeWidgetSync::resetCache(std::optional<qint64> userId)
{
    m_userId = userId;
    m_shifts.reset();
    m_shiftsRange.reset();
    m_monthFigures.reset();
    m_lastUnread.reset();
    m_openSwapRequests = 0;
    m_writingTurn = false;
    m_writingTurnLabel.clear();
}

QCoro::Task<void> HomeWidgetSync::writeSnapshot(quint64 generation)
{
    if (!m_shifts || generation != m_generation)
        co_return;
    // The member is read again because the session can change before adoptUser has been called; a
    // cache of one member must not be written for another.
    const std::optional<MeDto> me = m_readers.me();
    if (!me || me->user.id != m_userId)
        co_return;
    const qint64 unread = m_readers.unread();
    m_lastUnread = unread;
    const HomeWidgetSnapshot snapshot = buildHomeWidgetSnapshot(
        m_monthFigures, m_clock(), m_openSwapRequests, *m_shifts, unread, m_writingTurn, m_writingTurnLabel);
    co_await write(snapshot);
}

QCoro::Task<void> HomeWidgetSync::write(const HomeWidgetSnapshot &snapshot)
{
    // Encoded now: a later store never carries a newer state than its call saw.
    QString text = snapshot.encode();
    auto previous = m_writeChain;
    auto step = std::make_shared<Completion>();
    // With writes A, B and C, C waits for B and B for A. The member is set before storeStep
    // starts, so a write that comes in meanwhile queues behind this one.
    m_writeChain = step;
    auto queued = storeStep(shared_from_this(), std::move(previous), step, std::move(text));
    Q_UNUSED(queued);
    co_await waitFor(step);
}

namespace {
QCoro::Task<void> saveAndRedraw(std::shared_ptr<HomeWidgetAdapter> adapter, QString text)
{
    co_await adapter->save(QString::fromLatin1(kHomeWidgetSnapshotKey), std::move(text));
    co_await adapter->updateWidgets();
}
} // namespace

QCoro::Task<void> HomeWidgetSync::storeStep(std::shared_ptr<HomeWidgetSync> self, std::shared_ptr<Completion> previous,
                                            std::shared_ptr<Completion> step, QString text)
{
    co_await waitFor(std::move(previous));
    co_await self->initialize();
    // Named, not a temporary of the co_await expression (the GCC 12 pitfall).
    QCoro::Task<void> store = saveAndRedraw(self->m_adapter, std::move(text));
    // guard logs a failed store and returns normally, so the step completes and the writes behind
    // it are not held up.
    co_await guard(QStringLiteral("Speichern"), std::move(store));
    if (self->m_writeChain == step)
        self->m_writeChain.reset();
    step->complete();
}

QCoro::Task<void> HomeWidgetSync::guard(QString step, QCoro::Task<void> action)
{
    try {
        co_await std::move(action);
    } catch (...) {
        qCWarning(lcHomeWidget).noquote() << QStringLiteral("Home-Widget (%1) fehlgeschlagen: ").arg(step)
                                                 + failureLogText(std::current_exception());
    }
}

// Completes only when the action returns normally, so an action that can throw has to go through
// guard first, as initialize does.
QCoro::Task<void> HomeWidgetSync::settle(QCoro::Task<void> action, std::shared_ptr<Completion> done)
{
    co_await std::move(action);
    done->complete();
}

QCoro::Task<void> HomeWidgetSync::writeLoggedOut()
{
    // A replaced synchroniser reads no member; its late pass must not sign
    // out the widget of the member its successor serves.
    if (!isEnabled() || (m_readers.current && !m_readers.current()))
        co_return;
    // Raised so that loads still running drop their results. With no member left in the cache, the
    // same user signing in again also counts as new.
    ++m_generation;
    resetCache(std::nullopt);
    co_await write(HomeWidgetSnapshot::signedOut(m_clock()));
}

QCoro::Task<void> HomeWidgetSync::updateUnreadCount(qint64 count)
{
    // Without shifts there is nothing to write yet, and the refresh that brings them reads the
    // count itself. The count passed in serves only for the comparison; writeSnapshot asks the
    // reader for the current one.
    if (!isEnabled() || !m_shifts || (m_lastUnread && *m_lastUnread == count) || !m_readers.me())
        co_return;
    co_await writeSnapshot(m_generation);
}

QCoro::Task<void> HomeWidgetSync::acceptMonthShifts(YearMonth month, QList<MyShiftDto> entries)
{
    if (!isEnabled())
        co_return;
    const std::optional<MeDto> me = m_readers.me();
    if (!me)
        co_return;
    const QDateTime now = m_clock();
    const HomeWidgetRange range = homeWidgetLoadRange(now);
    // A month that does not touch the load range is ignored. On 10 March 2025 the range is 1 March
    // to 10 April, so March and April are taken, February and May are not.
    if (month.lastDay() < range.first || month.firstDay() > range.second)
        co_return;
    const quint64 generation = adoptUser(me->user.id);
    // The load range moves with the day: shifts loaded on 10 March 2025 reach to 10 April, so on
    // 11 March, when 11 April is needed, they no longer cover it.
    const bool covered = m_shifts && m_shiftsRange && m_shiftsRange->first <= range.first
                         && m_shiftsRange->second >= range.second;
    if (!covered) {
        // The month alone stands in only when it holds the whole month range.
        const HomeWidgetRange monthRange = homeWidgetMonthRange(now);
        // On 10 March 2025 the month range is 1 to 31 March and March alone will do; on 28 March
        // it ends on 3 April, so the whole load range is fetched and the passed entries are not
        // used.
        if (month.firstDay() > monthRange.first || month.lastDay() < monthRange.second) {
            co_await refreshShifts();
            co_return;
        }
    }
    if (!m_shifts) {
        m_shifts = entries;
        m_shiftsRange = HomeWidgetRange(month.firstDay(), month.lastDay());
    } else {
        // The new list replaces the cached month entirely, so an entry deleted there disappears
        // and an empty list empties the month. m_shiftsRange stays as it was loaded.
        m_shifts->removeIf([&](const MyShiftDto &entry) { return month.contains(entry.date); });
        m_shifts->append(entries);
        std::stable_sort(m_shifts->begin(), m_shifts->end(),
                         [](const MyShiftDto &a, const MyShiftDto &b) { return a.date < b.date; });
    }
    co_await writeSnapshot(generation);
}

QCoro::Task<void> HomeWidgetSync::refreshShifts()
{
    if (!isEnabled())
        co_return;
    const std::optional<MeDto> me = m_readers.me();
    if (!me)
        co_return;
    const quint64 generation = adoptUser(me->user.id);
    const HomeWidgetRange range = homeWidgetLoadRange(m_clock());
    auto load = attempt(QStringLiteral("Dienste"), m_dataSource->myShifts(range.first, range.second));
    const Attempt<QList<MyShiftDto>> shifts = co_await std::move(load);
    if (generation == m_generation && shifts) {
        m_shifts = *shifts;
        m_shiftsRange = range;
    }
    co_await writeSnapshot(generation);
}

// ---------------------------------------------------------------------------
// Providers

std::shared_ptr<HomeWidgetAdapter> buildHomeWidgetAdapter(Ref &ref)
{
    const PlatformRegistry *registry = ref.watch(platformRegistryProvider);
    std::shared_ptr<HomeWidgetAdapter> adapter = registry ? registry->get<HomeWidgetAdapter>() : nullptr;
    if (!adapter)
        adapter = std::make_shared<UnsupportedHomeWidgetAdapter>();
    return adapter;
}

namespace {
// Reads through the build's Ref: once the synchroniser's provider is
// released or rebuilt, the Ref is stale and the readers give nothing.
template<typename Read>
auto readOr(const Ref &ref, Read read, decltype(read(ref)) fallback)
{
    try {
        return read(ref);
    } catch (const StaleRefError &) {
        return fallback;
    }
}
} // namespace

std::shared_ptr<HomeWidgetSync> buildHomeWidgetSync(Ref &ref)
{
    HomeWidgetReaders readers;
    // Copied, because the readers outlive this call. They use read and not watch, so each call
    // gets the value of that moment.
    const Ref build = ref;
    readers.me = [build]() {
        return readOr(build, [](const Ref &r) { return r.read(meProvider); }, std::optional<MeDto>());
    };
    readers.unread = [build]() {
        return readOr(build, [](const Ref &r) { return qint64(r.read(unreadNotificationsProvider)); }, qint64(0));
    };
    readers.stationId = [build]() {
        return readOr(
            build,
            [](const Ref &r) {
                const std::optional<Session> session = r.read(sessionProvider);
                return session && session->station ? std::optional<qint64>(session->station->id) : std::nullopt;
            },
            std::optional<qint64>());
    };
    readers.current = [build]() { return build.isCurrent(); };
    return std::make_shared<HomeWidgetSync>(ref.watch(homeWidgetAdapterProvider), ref.watch(homeWidgetDataSourceProvider),
                                            ref.watch(clockProvider), std::move(readers));
}

// What the handler wired; dropping it ends every registration.
class HomeWidgetTriggers final {
public:
    ~HomeWidgetTriggers() { clear(); }

    // Runs on disposal and again from the destructor; the emptied hook makes the second run do
    // nothing.
    void clear()
    {
        subscriptions.clear();
        if (hook)
            hook->clear(hookRegistration);
        hook.reset();
    }

    std::vector<ProviderSubscription> subscriptions;
    std::shared_ptr<MyShiftsMonthHook> hook;
    quint64 hookRegistration = 0;
};

namespace {
std::optional<qint64> userIdOf(const AuthState &state)
{
    return state.me ? std::optional<qint64>(state.me->user.id) : std::nullopt;
}
} // namespace

std::shared_ptr<HomeWidgetTriggers> buildHomeWidgetSyncHandler(Ref &ref)
{
    const std::shared_ptr<HomeWidgetSync> sync = ref.watch(homeWidgetSyncProvider);
    auto triggers = std::make_shared<HomeWidgetTriggers>();
    if (!sync->isEnabled())
        return triggers;
    (void)sync->initialize();

    // A change of account writes the signed-out snapshot before anything of the new member.
    const std::shared_ptr<HomeWidgetAccount> account = ref.read(homeWidgetAccountProvider);
    const std::optional<QString> activeAccountId = ref.watch(activeAccountIdProvider);
    // Nothing is written on the first build, when lastSeen is empty. It is kept in an object of
    // its own provider, so a rebuild of this handler can compare the new account with the former
    // one.
    if (account->lastSeen && account->lastSeen != activeAccountId)
        (void)sync->writeLoggedOut();
    account->lastSeen = activeAccountId;

    ProviderScope &scope = ref.scope();
    const std::weak_ptr<HomeWidgetSync> weak = sync;
    auto previous = std::make_shared<std::optional<AuthState>>();
    triggers->subscriptions.push_back(scope.listen(
        authControllerProvider,
        [weak, previous](const AuthState &state) {
            // The listener gets only the new state, so the last one is kept here. It is stored
            // before any return, also for states that lead to no action.
            const std::optional<AuthState> before = std::exchange(*previous, state);
            const auto sync = weak.lock();
            if (!sync)
                return;
            if (state.status == AuthStatus::Authenticated) {
                // A new state of the same member loads nothing. A different id, or a sign-in after
                // any other status, does.
                const bool sameMember = before && before->status == AuthStatus::Authenticated
                                        && userIdOf(*before) == userIdOf(state);
                if (!sameMember)
                    (void)sync->refresh();
            } else if (state.status == AuthStatus::Unauthenticated
                       && (!before || before->status != AuthStatus::Unauthenticated)) {
                (void)sync->writeLoggedOut();
            }
        },
        true));
    triggers->subscriptions.push_back(scope.listen(unreadNotificationsProvider, [weak](const int &count) {
        if (const auto sync = weak.lock())
            (void)sync->updateUnreadCount(count);
    }));
    const auto refresh = [weak](const int &) {
        if (const auto sync = weak.lock())
            (void)sync->refresh();
    };
    triggers->subscriptions.push_back(scope.listen(notificationsRevisionProvider, refresh));
    triggers->subscriptions.push_back(scope.listen(appResumeTickProvider, refresh));

    triggers->hook = ref.read(myShiftsMonthHookProvider);
    triggers->hookRegistration = triggers->hook->set([weak](YearMonth month, const QList<MyShiftDto> &shifts) {
        if (const auto sync = weak.lock())
            (void)sync->acceptMonthShifts(month, shifts);
    });
    ref.onDispose([triggers] { triggers->clear(); });
    return triggers;
}

const Provider<std::shared_ptr<HomeWidgetAdapter>> homeWidgetAdapterProvider(QStringLiteral("homeWidgetAdapter"),
                                                                             buildHomeWidgetAdapter);

const Provider<std::shared_ptr<HomeWidgetSync>> homeWidgetSyncProvider(QStringLiteral("homeWidgetSync"),
                                                                       buildHomeWidgetSync);

const Provider<std::shared_ptr<HomeWidgetAccount>> homeWidgetAccountProvider(
    QStringLiteral("homeWidgetAccount"), [](Ref &) { return std::make_shared<HomeWidgetAccount>(); });

const Provider<std::shared_ptr<HomeWidgetTriggers>> homeWidgetSyncHandlerProvider(
    QStringLiteral("homeWidgetSyncHandler"), buildHomeWidgetSyncHandler);
