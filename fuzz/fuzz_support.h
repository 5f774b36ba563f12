#pragma once

// What each fuzz target does before its first input: an application object
// where the readers need one, and no log lines (writing them costs more than
// the reading under test, and the replay stays quiet).

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace fuzz_support {

// The replay program makes one for all targets; a libFuzzer program has none
// until its target makes it.
template<typename Application>
void ensureApplication(const char *name)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    static const std::unique_ptr<Application> app =
        QCoreApplication::instance() ? nullptr : std::make_unique<Application>(argc, argv);
}

inline void silenceLogs()
{
    static const bool silenced = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return true;
    }();
    Q_UNUSED(silenced);
}

// Runs the task to its end on the event loop and gives its result or
// throws its failure. (QCoro::waitFor never returns when the task ends
// before the loop starts.)
template<typename T>
T finish(QCoro::Task<T> task)
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> result;
    std::exception_ptr failure;
    bool done = false;
    const auto run = [](QCoro::Task<T> &task, std::optional<Value> &result, std::exception_ptr &failure,
                        bool &done) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    QCoro::Task<void> runner = run(task, result, failure, done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace fuzz_support
