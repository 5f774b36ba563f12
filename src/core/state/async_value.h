#pragma once

#include <exception>
#include <optional>
#include <utility>

// The state of something fetched: loading, data or error. While it reloads,
// or after a reload failed, the previous data stays available so screens can
// keep showing it.
template<typename T>
class AsyncValue {
public:
    enum class Status { Loading, Data, Error };

    AsyncValue() = default; // loading, nothing yet

    [[nodiscard]] static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_value = std::move(previous);
        return v;
    }
    [[nodiscard]] static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = Status::Data;
        v.m_value = std::move(value);
        return v;
    }
    [[nodiscard]] static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_status = Status::Error;
        v.m_error = std::move(error);
        v.m_value = std::move(previous);
        return v;
    }

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool isLoading() const { return m_status == Status::Loading; }
    [[nodiscard]] bool hasError() const { return m_status == Status::Error; }
    [[nodiscard]] bool hasData() const { return m_status == Status::Data; }
    // Data now or from before a reload.
    [[nodiscard]] bool hasValue() const { return m_value.has_value(); }
    [[nodiscard]] bool isRefreshing() const { return isLoading() && hasValue(); }

    // Only valid when hasValue().
    [[nodiscard]] const T &value() const { return *m_value; }
    [[nodiscard]] const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    [[nodiscard]] const std::optional<T> &optionalValue() const { return m_value; }
    [[nodiscard]] std::exception_ptr error() const { return m_error; }

    // The same data, marked as loading again.
    [[nodiscard]] AsyncValue asLoading() const { return loading(m_value); }

    // Calls exactly one of the three; loading wins over stale data only when
    // there is none.
    template<typename OnData, typename OnLoading, typename OnError>
    auto when(OnData &&onData, OnLoading &&onLoading, OnError &&onError) const
    {
        if (m_status == Status::Error)
            return onError(m_error);
        if (m_value)
            return onData(*m_value);
        return onLoading();
    }

    // Equal when the status, the data and the very same error agree: a
    // provider that settles to an equal value tells nobody.
    friend bool operator==(const AsyncValue &a, const AsyncValue &b)
        requires requires(const T &value) { bool(value == value); }
    {
        return a.m_status == b.m_status && a.m_error == b.m_error && a.m_value == b.m_value;
    }

private:
    Status m_status = Status::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};
