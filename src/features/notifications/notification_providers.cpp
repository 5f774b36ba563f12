/*
 * Holds the state behind the notification settings and the notification list, and the helpers that
 * group and time the tiles. Both controllers show a change at once and let the server's answer
 * confirm or undo it. Settings changes are kept as functions over the last confirmed record and
 * sent one request at a time; the list marks its loaded page read in the background and updates
 * the badge. Work that outlasts a wait checks a ControllerToken, and for settings also a
 * generation number, before it touches the controller.
 */
#include "features/notifications/notification_providers.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/api/failure_text.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/format/formatters.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/notification_repository.h"
#include "core/settings/preferences_store.h"
#include "core/settings/program_clock.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNotificationList, "velmoranthix.notifications.list")

// One operation's wait for the request that carries its change.
class NotificationSettingsSave final : public QObject {
    Q_OBJECT

public:
    // Lets save see that the result came before it began to wait; the signal would not be emitted
    // again.
    bool done = false;
    std::exception_ptr error;

    // The first result stands and later calls do nothing. Both fields are set before the signal,
    // because a waiter may resume inside the emit and read them.
    void finish(std::exception_ptr failure)
    {
        if (done)
            return;
        done = true;
        error = std::move(failure);
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

namespace {

// Applies the changes in the order they were asked for, each to the result of the one before. A
// reset queued after a toggle therefore works on the toggled record.
NotificationSettingsDto applyAll(NotificationSettingsDto record, const auto &pending)
{
    for (const auto &p : pending)
        record = p.change(record);
    return record;
}

// A null error ends the waiting operations normally, without an exception for their callers.
void finishAll(const auto &pending, const std::exception_ptr &error)
{
    for (const auto &p : pending)
        p.save->finish(error);
}

} // namespace

NotificationSettingsController::NotificationSettingsController() = default;

NotificationSettingsController::~NotificationSettingsController()
{
    // Operations still waiting end quietly: their page is gone.
    finishAll(m_sending, nullptr);
    finishAll(m_waiting, nullptr);
}

QCoro::Task<NotificationSettingsDto> NotificationSettingsController::build(Ref ref)
{
    // The new number makes a request still under way drop its answer. With m_confirmed empty, save
    // ignores changes until the new record has arrived.
    ++m_generation;
    m_confirmed.reset();
    finishAll(m_sending, nullptr);
    finishAll(m_waiting, nullptr);
    m_sending.clear();
    m_waiting.clear();
    const std::shared_ptr<NotificationRepository> repository = ref.watch(notificationRepositoryProvider);
    NotificationSettingsDto settings = co_await repository->getSettings();
    if (ref.isCurrent())
        m_confirmed = settings;
    co_return settings;
}

// Needs m_confirmed to be set. Changes being sent come before those still waiting, which keeps the
// order in which the user made them.
NotificationSettingsDto NotificationSettingsController::shown() const
{
    return applyAll(applyAll(*m_confirmed, m_sending), m_waiting);
}

QCoro::Task<void> NotificationSettingsController::setTypePush(QString typeWire, bool push)
{
    // Named first: GCC 12 destroys a lambda written inside the co_await twice.
    Change change = [typeWire, push](const NotificationSettingsDto &d) { return d.withTypePush(typeWire, push); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::setTypeEmail(QString typeWire, bool email)
{
    Change change = [typeWire, email](const NotificationSettingsDto &d) { return d.withTypeEmail(typeWire, email); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::setEmailEnabled(bool enabled)
{
    Change change = [enabled](const NotificationSettingsDto &d) { return d.copyWith(enabled, std::nullopt); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::resetToRecommended()
{
    Change change = [](const NotificationSettingsDto &d) { return d.recommended(); };
    co_await save(std::move(change));
}

// Shows the change at once, then waits for the request that carries it and rethrows that request's
// failure. Without a loaded record the change is dropped quietly.
QCoro::Task<void> NotificationSettingsController::save(Change change)
{
    if (!m_confirmed || !state().hasData())
        co_return;
    const auto wait = std::make_shared<NotificationSettingsSave>();
    m_waiting.append({std::move(change), wait});
    setData(shown());
    // A filled m_sending means a request is running. Of three quick changes the first goes out
    // alone; the other two gather in m_waiting and share the next request.
    if (m_sending.isEmpty())
        send();
    if (!wait->done)
        co_await qCoro(wait.get(), &NotificationSettingsSave::finished);
    if (wait->error)
        std::rethrow_exception(wait->error);
}

// Must be called with m_sending empty and m_confirmed set. Sends the whole record, built from the
// confirmed one and every change that was waiting.
void NotificationSettingsController::send()
{
    m_sending = std::move(m_waiting);
    m_waiting.clear();
    const NotificationSettingsDto record = applyAll(*m_confirmed, m_sending);
    const std::shared_ptr<NotificationRepository> repository = ref().read(notificationRepositoryProvider);
    // Captures nothing, because the coroutine outlives the lambda object; self is a plain pointer
    // and may be used after the wait only once the token and the generation have been checked.
    auto run = [](NotificationSettingsController *self, ControllerToken life, quint64 generation,
                  std::shared_ptr<NotificationRepository> repository,
                  NotificationSettingsDto record) -> QCoro::Task<void> {
        std::optional<NotificationSettingsDto> answer;
        std::exception_ptr error;
        try {
            answer = co_await repository->updateSettings(std::move(record));
        } catch (...) {
            error = std::current_exception();
        }
        // A released or rebuilt controller applies nothing.
        if (!life.alive() || self->m_generation != generation)
            co_return;
        // Taken out before shown() runs. After a success the answer becomes the new base; after a
        // failure the base stays, so the failed changes vanish from view while those still waiting
        // remain.
        const QList<Pending> sent = std::move(self->m_sending);
        self->m_sending.clear();
        if (answer)
            self->m_confirmed = *answer;
        self->setData(self->shown());
        finishAll(sent, error);
        // Checked again because setData and the resumed callers may have released or rebuilt the
        // controller, or started a new request through save.
        if (life.alive() && self->m_generation == generation && self->m_sending.isEmpty() &&
            !self->m_waiting.isEmpty())
            self->send();
    };
    (void)run(this, token(), m_generation, repository, record);
}

namespace {

bool higherIdFirst(const NotificationDto &a, const NotificationDto &b)
{
    return a.id > b.id;
}

bool holds(const QList<NotificationDto> &items, qint64 id)
{
    return std::any_of(items.cbegin(), items.cend(), [id](const NotificationDto &n) { return n.id == id; });
}

// Marks the shown page read: one by one while the page holds fewer than
// the server's total, else all at once. Afterwards the badge shows what the
// server still counts; a failure stops it, leaves the badge alone and is
// handed to failed (an account change is no failure).
QCoro::Task<void> markShownRead(QPointer<ProviderScope> scope, std::shared_ptr<NotificationRepository> repository,
                                NotificationPageDto page, std::function<void(std::exception_ptr)> failed)
{
    qint64 unread = 0;
    std::exception_ptr failure;
    try {
        // markAllRead would also mark unread notifications the page does not hold. With 3 items of
        // a total of 5, the three are therefore marked singly, one request after another.
        if (page.items.size() < page.total) {
            for (const NotificationDto &item : page.items)
                (void)co_await repository->markRead(item.id);
        } else {
            unread = (co_await repository->markAllRead()).unreadCount;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isAccountChanged(failure))
            co_return;
        qCWarning(lcNotificationList).noquote()
            << QStringLiteral("Benachrichtigungen konnten nicht als gelesen markiert werden: ") + failureLogText(failure);
        failed(failure);
        co_return;
    }
    // The scope may have gone while the requests ran; the QPointer is null then.
    if (scope)
        scope->controller(unreadNotificationsProvider).set(unread);
}

void markSeen(const Ref &ref, const NotificationPageDto &page)
{
    const std::optional<UserDto> user = ref.read(currentUserProvider);
    if (!user || page.items.isEmpty())
        return;
    // Compares all ids, so the page need not be sorted: 41, 57 and 49 give 57. The start value
    // needs the check for an empty page above.
    qint64 highest = page.items.first().id;
    for (const NotificationDto &item : page.items)
        highest = std::max(highest, item.id);
    markNotificationsSeen(*ref.read(sharedPreferencesProvider), user->id, highest, ref.read(activeAccountIdProvider));
}

} // namespace

QCoro::Task<NotificationList> NotificationListController::build(Ref ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    // Tiles shown before a reload were marked read by then and may be missing from the new page,
    // so they are kept. If 12 and 11 were shown and the server returns 14, the list becomes 14,
    // 12, 11; for an id in both, the server's version wins.
    QList<NotificationDto> remembered;
    if (state().hasValue())
        remembered = state().value().items;
    const std::shared_ptr<NotificationRepository> repository = ref.watch(notificationRepositoryProvider);
    const NotificationPageDto page = co_await repository->getNotifications(100, 0, true);
    if (!ref.isCurrent())
        co_return NotificationList{};
    markSeen(ref, page);
    if (page.items.isEmpty()) {
        ref.controller(unreadNotificationsProvider).set(0);
    } else {
        // The marking is not awaited, so the list appears without it. Its failure may arrive after
        // the controller has gone, hence the token beside the captured this.
        const ControllerToken life = token();
        (void)markShownRead(&ref.scope(), repository, page, [this, life](std::exception_ptr failure) {
            if (life.alive())
                noteMarkFailure(describeError(failure));
        });
    }
    NotificationList list{page.items, m_markFailures, m_markFailure};
    for (const NotificationDto &item : std::as_const(remembered)) {
        if (!holds(page.items, item.id))
            list.items.append(item);
    }
    std::stable_sort(list.items.begin(), list.items.end(), higherIdFirst);
    co_return list;
}

// Replaces the old list with a loading state, so that the next build has no tiles from the last
// visit to remember.
void NotificationListController::startVisit()
{
    setState(AsyncValue<NotificationList>::loading());
}

// The text and the count are stored in members first: if no list is there yet, build copies them
// into the next one. The growing count lets a reader tell a second failure with the same text from
// the first.
void NotificationListController::noteMarkFailure(QString text)
{
    m_markFailure = QStringLiteral("Benachrichtigungen konnten nicht als gelesen markiert werden. ") + text;
    ++m_markFailures;
    if (!state().hasValue())
        return;
    NotificationList list = state().value();
    list.markFailures = m_markFailures;
    list.markFailure = m_markFailure;
    setData(std::move(list));
}

// Swaps the item with the same id. If it is not in the list, the state stays untouched, so a late
// answer does not bring back a deleted tile.
void NotificationListController::replace(const NotificationDto &notification)
{
    if (!state().hasValue())
        return;
    NotificationList list = state().value();
    bool changed = false;
    for (NotificationDto &item : list.items) {
        if (item.id == notification.id) {
            item = notification;
            changed = true;
        }
    }
    if (changed)
        setData(std::move(list));
}

QCoro::Task<void> NotificationListController::markRead(NotificationDto notification)
{
    if (notification.isRead())
        co_return;
    const ControllerToken life = token();
    replace(notification.markedRead(programNow(ref().scope())));
    const std::shared_ptr<NotificationRepository> repository = ref().read(notificationRepositoryProvider);
    std::optional<NotificationDto> answer;
    std::exception_ptr error;
    try {
        answer = co_await repository->markRead(notification.id);
    } catch (...) {
        error = std::current_exception();
    }
    // The server's version replaces the local guess; after a failure the original comes back and
    // the tile is unread again.
    if (life.alive())
        replace(answer ? *answer : notification);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> NotificationListController::remove(NotificationDto notification)
{
    if (!state().hasValue())
        co_return;
    const ControllerToken life = token();
    NotificationList list = state().value();
    list.items.removeIf([&](const NotificationDto &item) { return item.id == notification.id; });
    setData(std::move(list));
    const std::shared_ptr<NotificationRepository> repository = ref().read(notificationRepositoryProvider);
    std::exception_ptr error;
    try {
        co_await repository->del(notification.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // Only this one comes back: other deletes and rebuilds meanwhile stay.
    if (life.alive() && state().hasValue() && !holds(state().value().items, notification.id)) {
        NotificationList restored = state().value();
        // The list runs from high to low ids, so the item belongs before the first lower one: 7
        // returns between 9 and 4. With no lower id it goes to the end.
        const auto place = std::find_if(restored.items.begin(), restored.items.end(),
                                        [&](const NotificationDto &item) { return item.id < notification.id; });
        restored.items.insert(place, notification);
        setData(std::move(restored));
    }
    std::rethrow_exception(error);
}

QString notificationGroupLabel(NotificationGroup group)
{
    switch (group) {
    case NotificationGroup::Today:
        return QStringLiteral("Heute");
    case NotificationGroup::Yesterday:
        return QStringLiteral("Gestern");
    case NotificationGroup::Earlier:
        break;
    }
    return QStringLiteral("Früher");
}

// Compares calendar days in local time, not spans of 24 hours. If today is Wednesday, Tuesday is
// yesterday and Monday is earlier; a time in the future counts as today.
NotificationGroup notificationGroupOf(const QDateTime &createdAt, const QDate &today)
{
    const QDate day = createdAt.toLocalTime().date();
    if (day >= today)
        return NotificationGroup::Today;
    if (day < today.addDays(-1))
        return NotificationGroup::Earlier;
    return NotificationGroup::Yesterday;
}

// For today and yesterday the group already tells the day, so the clock time is enough.
QString notificationTime(const QDateTime &createdAt, const QDate &today)
{
    if (notificationGroupOf(createdAt, today) == NotificationGroup::Earlier)
        return formatTimestamp(createdAt);
    return formatClock(createdAt);
}

#include "notification_providers.moc"

const ControllerProvider<NotificationSettingsController> notificationSettingsProvider(
    QStringLiteral("notificationSettings"), ProviderBase::Lifetime::AutoDispose);

const ControllerProvider<NotificationListController> notificationListProvider(
    QStringLiteral("notificationList"), ProviderBase::Lifetime::AutoDispose);
