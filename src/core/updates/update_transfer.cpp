/*
 * Parks a coroutine and resumes it through a queued call at the first change of the exchange,
 * timeout or cancel signal.
 */
#include "core/updates/update_transfer_p.h"

#include "core/api/http_client.h"
#include "core/updates/update_downloader.h"

#include <utility>

TransferWatch::TransferWatch(HttpExchange &exchange, DownloadCancelToken *token) : m_exchange(exchange), m_token(token)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { wake(Wake::TimedOut); });
    exchange.setOnChange([this] { wake(Wake::Reply); });
    if (token)
        connect(token, &DownloadCancelToken::cancelled, this, [this] { wake(Wake::Cancelled); });
}

TransferWatch::~TransferWatch()
{
    // Nothing may resume the coroutine from here on, and the exchange must drop its callback,
    // which points to this object.
    m_handle = nullptr;
    m_exchange.setOnChange({});
}

bool TransferWatch::cancelled() const
{
    return m_token && m_token->isCancelled();
}

void TransferWatch::suspend(std::coroutine_handle<> handle, std::chrono::milliseconds limit)
{
    m_handle = handle;
    m_wake = Wake::Reply;
    m_timer.start(limit);
}

void TransferWatch::wake(Wake why)
{
    // The first cause wins; later ones are dropped, so one wait is not resumed twice.
    if (!m_handle || m_resumeQueued)
        return;
    m_timer.stop();
    m_wake = why;
    m_resumeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resumeQueued = false;
            // Cleared before resuming, because the coroutine may start its next wait or destroy
            // the watch inside that call.
            if (const auto handle = std::exchange(m_handle, nullptr))
                handle.resume();
        },
        Qt::QueuedConnection);
}

void NextEventLoopTurn::await_suspend(std::coroutine_handle<> handle) const
{
    QTimer::singleShot(0, [handle] { handle.resume(); });
}
