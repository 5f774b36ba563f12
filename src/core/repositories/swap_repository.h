/*
 * Declares the asynchronous interface for swap requests and the provider of its shared instance.
 * Calls return tasks that must be awaited for their result, and the ones that change a swap yield
 * the SwapRequestDto from the reply, so a caller can show the new state without fetching it again.
 */
#pragma once

// Swap requests between colleagues: lists, one request, options and preview
// of a new one, its creation and the answers of target and lead.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/models/swap_option_models.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Keeps nothing but the client, so an instance can be shared freely between callers.
class SwapRepository final {
public:
    explicit SwapRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    // Without a state argument the box is listed with SwapState::All.
    [[nodiscard]] QCoro::Task<QList<SwapRequestDto>> getMySwaps(SwapBox box, SwapState state = SwapState::All) const;
    [[nodiscard]] QCoro::Task<QList<SwapRequestDto>> getStationSwaps(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> getSwap(qint64 swapId) const;
    // Asks by POST because the request travels as a JSON body.
    [[nodiscard]] QCoro::Task<SwapOptionsDto> options(qint64 planId, SwapOptionsRequest request) const;
    [[nodiscard]] QCoro::Task<SwapPreviewDto> preview(qint64 planId, SwapCreate request) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> create(qint64 planId, SwapCreate request) const;
    // The comment goes out unchanged, null included.
    [[nodiscard]] QCoro::Task<SwapRequestDto> accept(qint64 swapId, std::optional<QString> comment = std::nullopt) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> decline(qint64 swapId, std::optional<QString> comment = std::nullopt) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> approve(qint64 swapId, std::optional<QString> comment = std::nullopt) const;
    [[nodiscard]] QCoro::Task<SwapRequestDto> reject(qint64 swapId, std::optional<QString> comment = std::nullopt) const;
    // Takes no comment, unlike the four answers above.
    [[nodiscard]] QCoro::Task<SwapRequestDto> cancel(qint64 swapId) const;

private:
    // Common path of accept, decline, approve and reject; the action text is put into the URL
    // unencoded.
    [[nodiscard]] QCoro::Task<SwapRequestDto> action(qint64 swapId, QString action, std::optional<QString> comment) const;
    [[nodiscard]] static QString swapPath(qint64 swapId, const QString &rest = {});
    [[nodiscard]] static QString planSwapsPath(qint64 planId, const QString &rest = {});

    // Copied by each coroutine before it suspends, so a running request does not need this object.
    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<SwapRepository>> swapRepositoryProvider;
