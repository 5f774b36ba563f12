#pragma once

// A wait for an outside service (keyring, session bus, a timer) that always
// ends: on the awaited signal, when the object that would send it goes, when
// the context goes (the owner of the work), or after the limit. A coroutine
// parked on a bare qCoro(object, signal) stays suspended for ever when the
// object is deleted first, and with it every frame that awaits it.
//
//   auto *job = new ReadPasswordJob(service, QCoreApplication::instance());
//   const ServiceWait outcome = co_await awaitServiceSignal(job, &Job::finished);
//   if (outcome != ServiceWait::Answered)
//       throw SecureStorageError(...);   // the job is gone: do not touch it
//
// Header-only: the late-loaded stacks module uses it without linking the
// platform library.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>

enum class ServiceWait { Answered, Gone, TimedOut };

namespace service_wait_detail {

// Resumes the waiting coroutine at once from the signal, the destruction or
// the timer: a wait that ends with its owner must not need the event loop,
// which may have stopped already.
class Wait final {
public:
    Wait(QObject *source, QObject *context, std::chrono::milliseconds limit)
    {
        if (!source) {
            m_result = ServiceWait::Gone;
            return;
        }
        m_links[0] = QObject::connect(source, &QObject::destroyed, &m_receiver, [this] { finish(ServiceWait::Gone); });
        if (context && context != source)
            m_links[1] = QObject::connect(context, &QObject::destroyed, &m_receiver, [this] { finish(ServiceWait::Gone); });
        if (limit.count() >= 0) {
            m_timer.setSingleShot(true);
            m_timer.setInterval(limit);
            QObject::connect(&m_timer, &QTimer::timeout, &m_receiver, [this] { finish(ServiceWait::TimedOut); });
            m_timer.start();
        }
    }
    Wait(const Wait &) = delete;
    Wait &operator=(const Wait &) = delete;
    ~Wait()
    {
        for (const QMetaObject::Connection &link : m_links)
            QObject::disconnect(link);
    }

    template<typename T, typename Signal>
    void listen(T *source, Signal signal)
    {
        if (!m_result)
            m_links[2] = QObject::connect(source, signal, &m_receiver, [this] { finish(ServiceWait::Answered); });
    }

    [[nodiscard]] bool ended() const noexcept { return m_result.has_value(); }
    void waitWith(std::coroutine_handle<> handle) noexcept { m_waiting = handle; }
    [[nodiscard]] ServiceWait result() const noexcept { return m_result.value_or(ServiceWait::Gone); }

private:
    void finish(ServiceWait result)
    {
        if (m_result)
            return;
        m_result = result;
        m_timer.stop();
        for (const QMetaObject::Connection &link : m_links)
            QObject::disconnect(link);
        const std::coroutine_handle<> waiting = m_waiting;
        m_waiting = {};
        // The resumed coroutine may end and destroy this wait: nothing after this line.
        if (waiting)
            waiting.resume();
    }

    QObject m_receiver;
    QTimer m_timer;
    QMetaObject::Connection m_links[3];
    std::optional<ServiceWait> m_result;
    std::coroutine_handle<> m_waiting;
};

struct Awaiter {
    Wait *wait;
    [[nodiscard]] bool await_ready() const noexcept { return wait->ended(); }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { wait->waitWith(handle); }
    [[nodiscard]] ServiceWait await_resume() const noexcept { return wait->result(); }
};

} // namespace service_wait_detail

// Waits for one emission of signal from source. Gone when source or context
// is destroyed first (the caller must not touch source then), TimedOut after
// limit (none when negative).
template<typename T, typename Signal>
[[nodiscard]] QCoro::Task<ServiceWait> awaitServiceSignal(T *source, Signal signal, QObject *context = nullptr,
                                                          std::chrono::milliseconds limit = std::chrono::milliseconds(-1))
{
    // Named: GCC 12 destroys a temporary awaiter with members twice.
    service_wait_detail::Wait wait(source, context, limit);
    wait.listen(source, signal);
    service_wait_detail::Awaiter awaiter{&wait};
    const ServiceWait result = co_await awaiter;
    co_return result;
}
