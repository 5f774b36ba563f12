#include "core/updates/update_transfer_p.h"

#include "core/updates/update_downloader.h"

#include <QNetworkReply>

#include <utility>

TransferWatch::TransferWatch(QNetworkReply *reply, DownloadCancelToken *token) : m_reply(reply), m_token(token)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { wake(Wake::TimedOut); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { wake(Wake::Reply); });
    connect(reply, &QIODevice::readyRead, this, [this] { wake(Wake::Reply); });
    connect(reply, &QNetworkReply::finished, this, [this] { wake(Wake::Reply); });
    connect(reply, &QObject::destroyed, this, [this] { wake(Wake::Reply); });
    if (token)
        connect(token, &DownloadCancelToken::cancelled, this, [this] { wake(Wake::Cancelled); });
}

TransferWatch::~TransferWatch()
{
    m_handle = nullptr;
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
    if (!m_handle || m_resumeQueued)
        return;
    m_timer.stop();
    m_wake = why;
    m_resumeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resumeQueued = false;
            if (const auto handle = std::exchange(m_handle, nullptr))
                handle.resume();
        },
        Qt::QueuedConnection);
}

void NextEventLoopTurn::await_suspend(std::coroutine_handle<> handle) const
{
    QTimer::singleShot(0, [handle] { handle.resume(); });
}

ReplyRelease::ReplyRelease(QNetworkReply *reply) : m_reply(reply) {}

ReplyRelease::~ReplyRelease()
{
    if (!m_reply)
        return;
    if (!m_reply->isFinished())
        m_reply->abort();
    m_reply->deleteLater();
}
