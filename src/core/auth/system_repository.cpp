/*
 * Fetches /health and decodes the reply, holding its own client reference across the await.
 */
#include "core/auth/system_repository.h"

#include "core/models/json_utils.h"

QCoro::Task<HealthDto> SystemRepository::getHealth() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/health"));
    co_return HealthDto::fromJson(asJsonMap(reply));
}
