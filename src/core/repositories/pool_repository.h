/*
 * Declares the asynchronous calls that read a station's pool people and change duties in a plan,
 * all on one shared ApiClient. Both duty changes answer with the same PoolDutyChangeResponse type,
 * so callers can handle them alike.
 */
#pragma once

// The people of a station's pool and their duties in a plan.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/pool_models.h"
#include "core/state/provider.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

class PoolRepository final {
public:
    explicit PoolRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<PoolPersonDto>> getPeople(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<PoolDutyChangeResponse> upsertDuty(qint64 planId, PoolDutyUpsert upsert) const;
    [[nodiscard]] QCoro::Task<PoolDutyChangeResponse> deleteDuty(qint64 planId, qint64 dutyId) const;

private:
    [[nodiscard]] static QString dutiesPath(qint64 planId);

    std::shared_ptr<ApiClient> m_client;
};

// Extern, because a const at namespace scope would otherwise be local to each file.
extern const Provider<std::shared_ptr<PoolRepository>> poolRepositoryProvider;
