#pragma once

// The server's health endpoint; the connection test makes one on the spot
// with a plain client for the address to test.

#include "core/api/api_client.h"
#include "core/models/system_models.h"

#include <QCoro/QCoroTask>

#include <memory>

class SystemRepository final {
public:
    explicit SystemRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<HealthDto> getHealth() const;

private:
    std::shared_ptr<ApiClient> m_client;
};
