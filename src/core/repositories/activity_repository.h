/*
 * Gives shared access to the user's activity page; each call sends a new request, as nothing is
 * cached.
 */
#pragma once

// The newest entries of the signed-in user's activity log.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

class ActivityRepository final {
public:
    // Sent with each request. No page or offset goes along, so older entries cannot be reached
    // through this class.
    static constexpr int kActivityLimit = 20;

    explicit ActivityRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<ActivityPage> getActivity() const;

private:
    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<ActivityRepository>> activityRepositoryProvider;
