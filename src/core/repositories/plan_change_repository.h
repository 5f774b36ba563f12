/*
 * Declares a repository whose two public reads share one private request routine and one client,
 * plus the provider that supplies it.
 */
#pragma once

// A month's log of plan changes, of one station or of the user's own.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/calendar_types.h"
#include "core/models/plan_change_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

class PlanChangeRepository final {
public:
    explicit PlanChangeRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<PlanChanges> getStation(qint64 stationId, YearMonth month) const;
    [[nodiscard]] QCoro::Task<PlanChanges> getMine(YearMonth month) const;

private:
    // Keep path a value: the callers pass temporaries that are gone once they return the task, and
    // a reference would dangle.
    [[nodiscard]] QCoro::Task<PlanChanges> fetch(QString path, YearMonth month) const;

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<PlanChangeRepository>> planChangeRepositoryProvider;
