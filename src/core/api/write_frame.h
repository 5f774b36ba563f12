#pragma once

// The frame of a command's write: after success it reloads what the write
// changed, after a refusal that says the data shown is out of date it
// reloads too, and then the failure goes on unchanged. The scope is taken
// before the wait, since the commands object may be gone when the reply
// comes; a reply after the scope went reloads nothing.
//
//   QCoro::Task<SickReportDto> work = repository->create(stationId, request);
//   co_return co_await runWrite(scope, std::move(work), &reloadSick);

#include "core/api/api_exception.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <type_traits>

// 404, 409 and "INVALID_STATUS_TRANSITION": what was shown has changed meanwhile.
[[nodiscard]] inline bool isStaleRefusal(const std::exception_ptr &error)
{
    const std::optional<ApiException> api = asApiException(error);
    return api
        && (api->statusCode() == 409 || api->statusCode() == 404 || api->code() == u"INVALID_STATUS_TRANSITION");
}

using WriteReload = void (*)(ProviderScope &);

// afterStale defaults to afterSuccess.
template<typename T>
QCoro::Task<T> runWrite(QPointer<ProviderScope> scope, QCoro::Task<T> work, WriteReload afterSuccess,
                        WriteReload afterStale = nullptr)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            if (scope)
                afterSuccess(*scope);
            co_return;
        } else {
            T result = co_await std::move(work);
            if (scope)
                afterSuccess(*scope);
            co_return result;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (scope && isStaleRefusal(failure))
        (afterStale ? afterStale : afterSuccess)(*scope);
    std::rethrow_exception(failure);
}
