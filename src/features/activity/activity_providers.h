#pragma once

// The activity feed as other areas watch it: the newest entries, whether the
// log holds something not seen yet (the dot on "Log"), and when someone else
// last changed something (the roster reloads its month when that moves).
//
//   const bool dot = ref.watch(activityUnseenProvider);
//   scope.controller(activitySeenProvider).markSeen(latest);   // only forward
//
// A failed request reads as an empty feed: no dot, no reload.

#include "core/models/activity_models.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PreferencesStore;

// Has an actor, belongs to the plan, swaps, time off or sick reports, and is
// not one of the late entries or cover requests.
[[nodiscard]] bool activityLightsDot(const ActivityItem &item);

// "activity.<account>.lastSeenAt", or by user id when no account is known.
[[nodiscard]] QString activitySeenKey(const std::optional<QString> &accountId, qint64 userId);

[[nodiscard]] QCoro::Task<QList<ActivityItem>> loadActivityRecent(Ref ref);
[[nodiscard]] QCoro::Task<std::optional<QDateTime>> loadActivityLatest(Ref ref);
[[nodiscard]] QCoro::Task<std::optional<QDateTime>> loadActivityNewestByOthers(Ref ref);
[[nodiscard]] bool buildActivityUnseen(Ref &ref);

// The 20 newest entries, newest first; fetched again on news and on a return
// to the program. Empty without a user and after a failure.
extern const FutureProvider<QList<ActivityItem>> activityRecentProvider;

// The time of the newest entry that lights the dot, or none.
extern const FutureProvider<std::optional<QDateTime>> activityLatestProvider;

// The time of the newest entry that names an actor, or none.
extern const FutureProvider<std::optional<QDateTime>> activityNewestByOthersProvider;

// The time of the newest activity the user has seen, per account, stored in
// whole milliseconds since 1970 (UTC).
class ActivitySeenController final : public Controller<std::optional<QDateTime>> {
public:
    std::optional<QDateTime> build(Ref &ref) override;
    // Only ever moves forward; the write is not awaited.
    void markSeen(const QDateTime &time);

    [[nodiscard]] const QString &key() const { return m_key; }

private:
    QString m_key;
    std::shared_ptr<PreferencesStore> m_preferences;
};
extern const ControllerProvider<ActivitySeenController> activitySeenProvider;

// Something lights the dot that is later than the seen time; false while the
// feed loads or failed.
extern const Provider<bool> activityUnseenProvider;
