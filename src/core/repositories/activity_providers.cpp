/*
 * Derives a single time from the activity page: the first entry with an actor decides.
 */
#include "core/repositories/activity_providers.h"

#include "core/repositories/activity_repository.h"

QCoro::Task<std::optional<QDateTime>> loadActivityNewestByOthers(Ref ref)
{
    const auto repository = ref.watch(activityRepositoryProvider);
    const ActivityPage page = co_await repository->getActivity();
    // Relies on the reply's order: the result is the newest time only if newer entries come first.
    // Without a match the result is empty.
    for (const ActivityItem &item : page.items) {
        if (item.actor)
            co_return item.at;
    }
    co_return std::nullopt;
}
