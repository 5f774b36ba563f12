/*
 * Fetches the signed-in user's activity as one page, with the entry limit sent as a query
 * parameter.
 */
#include "core/repositories/activity_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

QCoro::Task<ActivityPage> ActivityRepository::getActivity() const
{
    // Keeps the client alive across the wait even if the repository is released meanwhile.
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("limit"), kActivityLimit});
    const Json reply = co_await client->get(QStringLiteral("/me/activity"), std::move(query));
    co_return decodeObject<ActivityPage>(reply);
}

const Provider<std::shared_ptr<ActivityRepository>> activityRepositoryProvider(
    QStringLiteral("activityRepository"),
    [](Ref &ref) { return std::make_shared<ActivityRepository>(ref.watch(apiClientProvider)); });
