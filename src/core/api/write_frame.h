#pragma once

// The one frame of a command's write. It waits for the request; then, only
// while the scope still exists, it runs afterSuccess after a success, or
// afterStale after a refusal that isStale says shows the data to be out of
// date; a failure then goes on unchanged. The scope is taken before the
// wait, since the commands object may be gone when the reply comes: a reply
// after the scope went reloads nothing.
//
// A reload takes the scope, and the server's answer where it wants it. One
// that must finish before the write completes (the own profile after a
// change of rights) returns a QCoro::Task<void>, which the frame awaits;
// such a task holds the scope by QPointer across its own waits and never
// throws. afterStale is by default afterSuccess; kNoStaleReload reloads
// nothing after any refusal. isStale is by default isStaleRefusal. A write
// without an answer (isUnknownOutcome) reloads as after a stale refusal.
//
//   QCoro::Task<SickReportDto> work = repository->create(stationId, request);
//   co_return co_await runWrite(scope, std::move(work), &reloadSick);
//
//   // The detail of the swap answered after success, of the one asked for after a stale refusal.
//   co_return co_await runWrite(
//       scope, std::move(work), [](ProviderScope &s, const SwapRequestDto &swap) { changed(s, swap.id); },
//       [swapId](ProviderScope &s) { changed(s, swapId); }, &showsStaleSwap);

#include "core/api/api_exception.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// 404, 409 and "INVALID_STATUS_TRANSITION": what was shown has changed meanwhile.
// A request that got no reply, or was never sent (ACCOUNT_CHANGED), is not stale.
[[nodiscard]] inline bool isStaleRefusal(const std::exception_ptr &error)
{
    const std::optional<ApiException> api = asApiException(error);
    return api
        && (api->statusCode() == 409 || api->statusCode() == 404 || api->code() == u"INVALID_STATUS_TRANSITION");
}

// A write that got no answer (its connection lost, its time run out) may
// have been applied or not: like a stale refusal, it reloads what it touched,
// so that the screen shows the server's state.
[[nodiscard]] inline bool isUnknownOutcome(const std::exception_ptr &error)
{
    const std::optional<ApiException> api = asApiException(error);
    return api && api->isNetworkError();  // status 0 and not an account switch: time-outs too
}

using StaleRefusalTest = bool (*)(const std::exception_ptr &);
using WriteReload = void (*)(ProviderScope &);

// As afterStale: no refusal reloads anything.
struct NoStaleReload {};
inline constexpr NoStaleReload kNoStaleReload{};

namespace write_frame_detail {

// The reload, with the answer where it takes one.
template<typename Reload, typename... Answer>
decltype(auto) callReload(Reload &reload, ProviderScope &scope, const Answer &...answer)
{
    if constexpr (std::is_invocable_v<Reload &, ProviderScope &, const Answer &...>)
        return std::invoke(reload, scope, answer...);
    else
        return std::invoke(reload, scope);
}

// Runs the reload; the task of one that waits, to be awaited.
template<typename Reload, typename... Answer>
std::optional<QCoro::Task<void>> startReload(Reload &reload, ProviderScope &scope, const Answer &...answer)
{
    if constexpr (std::is_void_v<decltype(callReload(reload, scope, answer...))>) {
        callReload(reload, scope, answer...);
        return std::nullopt;
    } else {
        return callReload(reload, scope, answer...);
    }
}

template<typename OnSuccess, typename OnStale>
std::optional<QCoro::Task<void>> startStaleReload(OnSuccess &afterSuccess, OnStale &afterStale, ProviderScope &scope)
{
    if constexpr (std::is_same_v<OnStale, std::nullptr_t> || std::is_pointer_v<OnStale>) {
        static_assert(std::is_invocable_v<OnSuccess &, ProviderScope &>,
                      "a reload that needs the answer cannot follow a refusal: give afterStale");
        if constexpr (std::is_pointer_v<OnStale>) {
            if (afterStale)
                return startReload(afterStale, scope);
        }
        return startReload(afterSuccess, scope);
    } else {
        return startReload(afterStale, scope);
    }
}

} // namespace write_frame_detail

template<typename T, typename OnSuccess, typename OnStale = std::nullptr_t>
QCoro::Task<T> runWrite(QPointer<ProviderScope> scope, QCoro::Task<T> work, OnSuccess afterSuccess,
                        OnStale afterStale = nullptr, StaleRefusalTest isStale = &isStaleRefusal)
{
    using Answer = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Answer> answer;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            answer.emplace();
        } else {
            answer.emplace(co_await std::move(work));
        }
    } catch (...) {
        failure = std::current_exception();
    }

    std::optional<QCoro::Task<void>> pending;
    if (failure) {
        if constexpr (!std::is_same_v<OnStale, NoStaleReload>) {
            if (scope && (isStale(failure) || isUnknownOutcome(failure)))
                pending = write_frame_detail::startStaleReload(afterSuccess, afterStale, *scope);
        }
        if (pending)
            co_await std::move(*pending);
        std::rethrow_exception(failure);
    }
    if (scope) {
        if constexpr (std::is_void_v<T>)
            pending = write_frame_detail::startReload(afterSuccess, *scope);
        else
            pending = write_frame_detail::startReload(afterSuccess, *scope, *answer);
    }
    if (pending)
        co_await std::move(*pending);
    if constexpr (std::is_void_v<T>)
        co_return;
    else
        co_return std::move(*answer);
}
