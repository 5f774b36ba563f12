#include "core/stacks/qt_http_client.h"

#include <QIODevice>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cstring>

static_assert(kHttpTlsHandshakeFailed == QNetworkReply::SslHandshakeFailedError);

namespace {

// The body of a write, readable once. Qt's HTTP/1 stack sends a request
// again by itself when its connection closes before the answer came; for a
// write the server may have applied already, that makes one tap two. It can
// only do so after rewinding the body: this one cannot be rewound, so the
// stack gives up with ContentReSendError (a network failure to the caller)
// instead. A resend after a renewed token builds a new body.
class OnceBody final : public QIODevice {
public:
    explicit OnceBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override { return (m_data.size() - m_read) + QIODevice::bytesAvailable(); }
    [[nodiscard]] qint64 size() const override { return m_data.size(); }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char *out, qint64 maximum) override
    {
        const qint64 count = qMin(maximum, qint64(m_data.size()) - m_read);
        if (count <= 0)
            return -1;
        std::memcpy(out, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

class QtHttpExchange final : public HttpExchange {
public:
    QtHttpExchange(QNetworkReply *reply, bool followsRedirects) : m_reply(reply), m_followsRedirects(followsRedirects)
    {
        // A copy runs: the callback may end the exchange, and with it itself.
        const auto changed = [this] {
            if (const std::function<void()> onChange = m_onChange)
                onChange();
        };
        m_connections = {
            QObject::connect(reply, &QNetworkReply::finished, changed),
            QObject::connect(reply, &QNetworkReply::metaDataChanged, changed),
            QObject::connect(reply, &QIODevice::readyRead, changed),
            QObject::connect(reply, &QObject::destroyed, changed),
            QObject::connect(reply, &QNetworkReply::uploadProgress,
                             [this](qint64 sent, qint64) {
                                 if (const std::function<void(qint64)> onProgress = m_onUploadProgress)
                                     onProgress(sent);
                             }),
        };
    }

    ~QtHttpExchange() override
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
        if (!m_reply)
            return;
        QNetworkReply *reply = m_reply;
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }

    void setOnChange(std::function<void()> onChange) override { m_onChange = std::move(onChange); }
    void setOnUploadProgress(std::function<void(qint64)> onProgress) override { m_onUploadProgress = std::move(onProgress); }

    [[nodiscard]] std::optional<int> status() const override
    {
        const QVariant status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        if (!status.isValid())
            return std::nullopt;
        // A redirect that Qt follows is no answer yet: the next one comes.
        if (m_followsRedirects && status.toInt() / 100 == 3 && !m_reply->isFinished())
            return std::nullopt;
        return status.toInt();
    }

    [[nodiscard]] std::optional<qint64> announcedLength() const override
    {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        return length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt;
    }

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const override
    {
        if (!m_reply || !m_reply->hasRawHeader(name))
            return std::nullopt;
        return m_reply->rawHeader(name);
    }

    [[nodiscard]] bool isFinished() const override { return !m_reply || m_reply->isFinished(); }
    [[nodiscard]] qint64 bytesAvailable() const override { return m_reply ? m_reply->bytesAvailable() : 0; }
    QByteArray read(qint64 maximum) override { return m_reply ? m_reply->read(maximum) : QByteArray(); }
    QByteArray readAll() override { return m_reply ? m_reply->readAll() : QByteArray(); }

    [[nodiscard]] int error() const override
    {
        return m_reply ? int(m_reply->error()) : int(QNetworkReply::OperationCanceledError);
    }

    [[nodiscard]] QString failureText() const override
    {
        // Its manager went first and took it along.
        if (!m_reply)
            return QStringLiteral("the request was dropped");
        if (m_reply->error() == QNetworkReply::NoError)
            return {};
        return networkFailureText(int(m_reply->error()), m_reply->errorString());
    }

    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    QPointer<QNetworkReply> m_reply;
    bool m_followsRedirects = false;
    std::function<void()> m_onChange;
    std::function<void(qint64)> m_onUploadProgress;
    std::array<QMetaObject::Connection, 5> m_connections;
};

} // namespace

QtHttpClient::QtHttpClient() : m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Each reply belongs to its exchange.
    m_manager->setAutoDeleteReplies(false);
}

QtHttpClient::~QtHttpClient() = default;

std::unique_ptr<HttpExchange> QtHttpClient::send(const HttpRequest &outgoing)
{
    if (m_closed)
        return nullptr;
    QNetworkRequest request(outgoing.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         outgoing.redirects == HttpRequest::Redirects::Follow ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                             : QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : outgoing.headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = nullptr;
    switch (outgoing.bodyKind) {
    case HttpRequest::Body::None:
        reply = outgoing.method == "GET" ? m_manager->get(request) : m_manager->sendCustomRequest(request, outgoing.method);
        break;
    case HttpRequest::Body::Replayable:
        reply = m_manager->sendCustomRequest(request, outgoing.method, outgoing.body);
        break;
    case HttpRequest::Body::Once: {
        // The stack may not buffer it to send it again.
        request.setRawHeader("Content-Length", QByteArray::number(outgoing.body.size()));
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new OnceBody(outgoing.body);
        reply = m_manager->sendCustomRequest(request, outgoing.method, device);
        device->setParent(reply);
        break;
    }
    }
    if (outgoing.readBufferSize > 0)
        reply->setReadBufferSize(outgoing.readBufferSize);
    return std::make_unique<QtHttpExchange>(reply, outgoing.redirects == HttpRequest::Redirects::Follow);
}

void QtHttpClient::close()
{
    // A request still waiting would keep its coroutine, and with it its
    // client, alive for good: each ends now as an aborted transfer, and
    // nothing new goes out.
    m_closed = true;
    QList<QPointer<QNetworkReply>> open;
    for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        open.push_back(reply);
    for (const QPointer<QNetworkReply> &reply : open)
        if (reply && !reply->isFinished())
            reply->abort();
    m_manager->clearConnectionCache();
}

bool QtHttpClient::isBusy() const
{
    const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    return std::any_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) { return !reply->isFinished(); });
}

QString networkFailureText(int qtError, const QString &errorString)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(qtError);
    QString prefix;
    // Qt words these differently from the operating system; the offline
    // check looks for the system's words.
    if (errorString.contains(QLatin1String("Network unreachable"), Qt::CaseInsensitive)
        || errorString.contains(QLatin1String("Network is unreachable"), Qt::CaseInsensitive))
        prefix = QStringLiteral("Network is unreachable: ");
    else if (qtError == QNetworkReply::TemporaryNetworkFailureError || qtError == QNetworkReply::NetworkSessionFailedError)
        prefix = QStringLiteral("Network is down: ");
    return prefix + errorString + QStringLiteral(" (") + (name ? QString::fromLatin1(name) : QString::number(qtError)) + u')';
}

std::shared_ptr<HttpClient> makeHttpClient()
{
    return std::make_shared<QtHttpClient>();
}
