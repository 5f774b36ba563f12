/*
 * Loads the newest log entries and derives everything else from them. The latest and
 * newest-by-others loaders await the future of activityRecentProvider and pick one time each, so
 * they share its request. activityUnseenProvider compares the latest time with the one
 * ActivitySeenController remembers, and markSeen() puts the dot out by moving that time forward. A
 * failed fetch is logged and becomes an empty list, so the derived providers see no error from it.
 */
#include "features/activity/activity_providers.h"

#include "core/api/api_exception.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/activity_repository.h"
#include "core/session/app_resume_tick.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"

#include <QLoggingCategory>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcActivity, "velmoranthix.activity")

std::optional<qint64> signedInUserId(Ref &ref)
{
    const std::optional<UserDto> user = ref.watch(currentUserProvider);
    if (!user)
        return std::nullopt;
    return user->id;
}

} // namespace

bool activityLightsDot(const ActivityItem &item)
{
    if (!item.actor)
        return false;
    // The two switches default in opposite ways. A category not listed lights nothing, while
    // within the four listed ones a type does unless it is named below, so a new type lights the
    // dot until it is added to the second switch.
    switch (item.category()) {
    case ActivityCategory::Plan:
    case ActivityCategory::Swap:
    case ActivityCategory::TimeOff:
    case ActivityCategory::Sick:
        break;
    default:
        return false;
    }
    switch (item.type()) {
    case ActivityType::LateEntered:
    case ActivityType::LateRemoved:
    case ActivityType::CoverRequested:
    case ActivityType::CoverAccepted:
    case ActivityType::CoverDeclined:
        return false;
    default:
        return true;
    }
}

QString activitySeenKey(const std::optional<QString> &accountId, qint64 userId)
{
    // An empty account id counts as none, so the key falls back to the user id.
    if (accountId && !accountId->isEmpty())
        return PreferenceKeys::activityLastSeenAtFor(*accountId);
    return PreferenceKeys::activityLastSeenAtForUser(userId);
}

// The revision and the resume tick are watched for their changes only: either one runs the loader
// again. The user is watched too, so signing in or out does the same, and without a user no
// request is made.
QCoro::Task<QList<ActivityItem>> loadActivityRecent(Ref ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    if (!signedInUserId(ref))
        co_return QList<ActivityItem>{};
    const auto repository = ref.watch(activityRepositoryProvider);
    try {
        const ActivityPage page = co_await repository->getActivity();
        co_return page.items;
    } catch (...) {
        // A request dropped because the account changed is no failure.
        if (!isAccountChanged(std::current_exception()))
            qCDebug(lcActivity).noquote() << QStringLiteral("Log konnte nicht abgefragt werden: ")
                                                 + describeError(std::current_exception());
    }
    co_return QList<ActivityItem>{};
}

QCoro::Task<std::optional<QDateTime>> loadActivityLatest(Ref ref)
{
    const QList<ActivityItem> items = co_await ref.future(activityRecentProvider);
    // The list runs newest first, so the first match is the newest one.
    for (const ActivityItem &item : items) {
        if (activityLightsDot(item))
            co_return item.at;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QDateTime>> loadActivityNewestByOthers(Ref ref)
{
    const QList<ActivityItem> items = co_await ref.future(activityRecentProvider);
    // Wider than the dot's rule: late entries and cover requests count here too if they have an
    // actor.
    for (const ActivityItem &item : items) {
        if (item.actor)
            co_return item.at;
    }
    co_return std::nullopt;
}

bool buildActivityUnseen(Ref &ref)
{
    const AsyncValue<std::optional<QDateTime>> latest = ref.watch(activityLatestProvider);
    if (!latest.hasValue() || latest.hasError() || !latest.value())
        return false;
    const std::optional<QDateTime> seen = ref.watch(activitySeenProvider);
    // Strictly later: with 10:00 seen, a latest entry at 10:05 lights the dot and one at 10:00
    // does not. With nothing stored, the latest entry counts as unseen.
    return !seen || *latest.value() > *seen;
}

// A change of account or user runs this again, so the key and the remembered time switch together.
std::optional<QDateTime> ActivitySeenController::build(Ref &ref)
{
    const std::optional<QString> accountId = ref.watch(activeAccountIdProvider);
    const std::optional<qint64> userId = signedInUserId(ref);
    m_preferences = ref.watch(sharedPreferencesProvider);
    // Nobody to remember it for: nothing is read or written.
    m_key = accountId || userId ? activitySeenKey(accountId, userId.value_or(0)) : QString();
    if (m_key.isEmpty() || !m_preferences)
        return std::nullopt;
    const std::optional<qint64> stored = m_preferences->getInt(m_key);
    if (!stored)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*stored, Qt::UTC);
}

void ActivitySeenController::markSeen(const QDateTime &time)
{
    if (!time.isValid())
        return;
    if (const std::optional<QDateTime> &seen = state(); seen && time <= *seen)
        return;
    // The state goes first, so the dot goes out even when there is no store or the write fails;
    // the time is then just not kept for the next start.
    setState(time.toUTC());
    if (m_key.isEmpty() || !m_preferences)
        return;
    try {
        m_preferences->setInt(m_key, time.toMSecsSinceEpoch());
    } catch (const std::exception &error) {
        qCWarning(lcActivity).noquote() << QStringLiteral("Einstellung konnte nicht gespeichert werden: ")
                                               + QString::fromUtf8(error.what());
    }
}

const FutureProvider<QList<ActivityItem>> activityRecentProvider(QStringLiteral("activityRecent"),
                                                                 loadActivityRecent,
                                                                 ProviderBase::Lifetime::AutoDispose);

const FutureProvider<std::optional<QDateTime>> activityLatestProvider(QStringLiteral("activityLatest"),
                                                                      loadActivityLatest,
                                                                      ProviderBase::Lifetime::AutoDispose);

const FutureProvider<std::optional<QDateTime>> activityNewestByOthersProvider(
    QStringLiteral("activityNewestByOthers"), loadActivityNewestByOthers, ProviderBase::Lifetime::AutoDispose);

const ControllerProvider<ActivitySeenController> activitySeenProvider(QStringLiteral("activitySeen"));

const Provider<bool> activityUnseenProvider(QStringLiteral("activityUnseen"), buildActivityUnseen,
                                            ProviderBase::Lifetime::AutoDispose);
