#pragma once

// A station's rules for highlighting sick and requested cells, and
// stationHighlightsProvider, which holds them for the plan grid.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/highlight_models.h"
#include "core/state/provider.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

class HighlightRepository final {
public:
    explicit HighlightRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<HighlightRules> getHighlights(qint64 stationId) const;
    // Sends all rules of the station at once.
    [[nodiscard]] QCoro::Task<HighlightRules> saveHighlights(qint64 stationId, QList<HighlightRuleDto> rules) const;

private:
    [[nodiscard]] static QString highlightsPath(qint64 stationId);

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<HighlightRepository>> highlightRepositoryProvider;

// The rules a station's grid paints with. When they cannot be fetched the
// grid gets the built-in set and no error; the failure stays in `loadFailure`
// so that an editor can show it and never saves the built-in set over the
// station's real rules.
struct StationHighlights {
    HighlightRules rules;
    std::exception_ptr loadFailure;

    [[nodiscard]] bool isBuiltInFallback() const { return loadFailure != nullptr; }
};

[[nodiscard]] QCoro::Task<StationHighlights> loadStationHighlights(Ref ref, qint64 stationId);

extern const FutureProviderFamily<StationHighlights, qint64> stationHighlightsProvider;
