#pragma once

// Runs coroutines from test slots and waits for them on the event loop
// (never a sleep), keeping the result or the failure.

#include "core/api/api_exception.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace task_runner {

struct Nothing {};

template<typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, Nothing, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;

    [[nodiscard]] bool ok() const { return done && !error; }
    // The ApiException it failed with; an empty optional otherwise.
    [[nodiscard]] std::optional<ApiException> apiError() const { return error ? asApiException(error) : std::nullopt; }
    [[nodiscard]] QString errorCode() const
    {
        const auto api = apiError();
        return api ? api->code() : QString();
    }
};

template<typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value.emplace();
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Starts the task; it runs on while the test goes on.
template<typename T>
[[nodiscard]] std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    auto running = drive<T>(std::move(task), out);
    Q_UNUSED(running);
    return out;
}

template<typename T>
[[nodiscard]] bool waitDone(const std::shared_ptr<Outcome<T>> &outcome, int timeoutMs = 5000)
{
    return testing_support::waitUntil([&] { return outcome->done; }, timeoutMs);
}

// Starts the task and waits until it ends.
template<typename T>
[[nodiscard]] Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 5000)
{
    auto out = start<T>(std::move(task));
    (void)waitDone(out, timeoutMs);
    return *out;
}

} // namespace task_runner
