#pragma once

// Waiting on one reply of the update service with limits of our own: the
// check and the download wake on the reply's signals, a timer or the cancel
// signal. The coroutine is resumed from a queued call, never inside the
// reply's own signal, so it may abort or release the reply freely.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>

class DownloadCancelToken;
class QNetworkReply;

class TransferWatch final : public QObject {
public:
    enum class Wake { Reply, TimedOut, Cancelled };

    // The token may be null (the update check cannot be cancelled).
    TransferWatch(QNetworkReply *reply, DownloadCancelToken *token);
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

    QPointer<QNetworkReply> m_reply;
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

// Aborts an unfinished reply and releases it later, however the frame ends.
class ReplyRelease final {
public:
    explicit ReplyRelease(QNetworkReply *reply);
    ReplyRelease(const ReplyRelease &) = delete;
    ReplyRelease &operator=(const ReplyRelease &) = delete;
    ~ReplyRelease();

private:
    QPointer<QNetworkReply> m_reply;
};
