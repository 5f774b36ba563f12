/*
 * Declares the asynchronous calls for one station's calculator, each a task that yields a
 * StaffingCalculatorDto, and the provider that hands out the shared repository.
 */
#pragma once

// A station's staffing calculator with its preview.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/staffing_calculator_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

class StaffingCalculatorRepository final {
public:
    explicit StaffingCalculatorRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<StaffingCalculatorDto> get(qint64 stationId) const;
    // Like preview(), takes the input by value, so the task does not depend on the caller's object
    // staying alive.
    [[nodiscard]] QCoro::Task<StaffingCalculatorDto> save(qint64 stationId, CalculatorInput input) const;
    [[nodiscard]] QCoro::Task<StaffingCalculatorDto> preview(qint64 stationId, CalculatorInput input) const;

private:
    [[nodiscard]] static QString base(qint64 stationId);

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<StaffingCalculatorRepository>> staffingCalculatorRepositoryProvider;
