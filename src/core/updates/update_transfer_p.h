#pragma once

// Waiting on one exchange with the update service with limits of our own:
// the check and the download wake on the exchange's changes, a timer or the
// cancel signal. The coroutine is resumed from a queued call, never inside
// the exchange's own signal, so it may abort or release the exchange freely.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>

class DownloadCancelToken;
class HttpExchange;

class TransferWatch final : public QObject {
public:
    enum class Wake { Reply, TimedOut, Cancelled };

    // The token may be null (the update check cannot be cancelled). The
    // exchange outlives the watch.
    TransferWatch(HttpExchange &exchange, DownloadCancelToken *token);
    ~TransferWatch() override;

    struct Awaiter {
        TransferWatch *watch;
        std::chrono::milliseconds limit;

        [[nodiscard]] bool await_ready() const { return watch->cancelled(); }
        void await_suspend(std::coroutine_handle<> handle) { watch->suspend(handle, limit); }
        [[nodiscard]] Wake await_resume() const { return watch->cancelled() ? Wake::Cancelled : watch->m_wake; }
    };

    // Until the reply changes (headers, data, its end), the limit runs out or
    // the token fires. Name the awaiter before awaiting it.
    [[nodiscard]] Awaiter next(std::chrono::milliseconds limit) { return Awaiter{this, limit}; }

    [[nodiscard]] bool cancelled() const;

private:
    void suspend(std::coroutine_handle<> handle, std::chrono::milliseconds limit);
    void wake(Wake why);

    HttpExchange &m_exchange;
    QPointer<DownloadCancelToken> m_token;
    QTimer m_timer;
    std::coroutine_handle<> m_handle;
    Wake m_wake = Wake::Reply;
    bool m_resumeQueued = false;
};

// Resumes on the next turn of the event loop, so that long work leaves room
// for the window. Name it before awaiting it.
struct NextEventLoopTurn {
    [[nodiscard]] bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const {}
};
