#pragma once

// HTTP exchanges, in QtCore's types only. The program's client lives in the
// stacks module with QtNetwork (core/stacks/qt_http_client.*), which the
// first frame does not wait for; ApiClient and the self-update speak to it
// through these two interfaces.
//
//   const std::unique_ptr<HttpExchange> exchange = http->send(request);
//   exchange->setOnChange([&] { ... });   // headers, data, the end
//
// Header-only: the module implements it without a second copy of core_api.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct HttpRequest {
    enum class Body {
        None,
        // The transport may send it again by itself (a lost keep-alive connection).
        Replayable,
        // Sent once and never again: for writes the server may already have applied.
        Once,
    };

    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Body bodyKind = Body::None;
    QByteArray body;
    // The most the exchange holds unread; 0 for no limit (the rest waits in the socket).
    qint64 readBufferSize = 0;

    enum class Redirects {
        // A 3xx is the answer: the request's headers (its token) never go to
        // the address it names.
        Answer,
        // Followed, never from https to http: for requests without a token.
        Follow,
    };
    Redirects redirects = Redirects::Answer;
};

// Qt's error number for a TLS handshake that failed, an untrusted
// certificate among its causes (QNetworkReply::SslHandshakeFailedError).
inline constexpr int kHttpTlsHandshakeFailed = 6;

// One exchange under way. Destroying it ends it: unfinished, it is aborted,
// and no callback runs after that.
class HttpExchange {
public:
    HttpExchange() = default;
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;
    virtual ~HttpExchange() = default;

    // After each change: the headers, more of the body, the end (also an
    // abort, which calls it at once). Runs inside the transport's signal.
    virtual void setOnChange(std::function<void()> onChange) = 0;
    // The bytes of the body sent so far.
    virtual void setOnUploadProgress(std::function<void(qint64 sent)> onProgress) = 0;

    // Once the headers are in.
    [[nodiscard]] virtual std::optional<int> status() const = 0;
    [[nodiscard]] virtual std::optional<qint64> announcedLength() const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> header(const QByteArray &name) const = 0;
    [[nodiscard]] virtual bool isFinished() const = 0;
    [[nodiscard]] virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maximum) = 0;
    virtual QByteArray readAll() = 0;
    // Qt's network error number (QNetworkReply::NetworkError): 0 for none,
    // below 200 when the transfer itself failed (also for an exchange whose
    // client went first and dropped it).
    [[nodiscard]] virtual int error() const = 0;
    // The error worded so that looksOffline() recognises a device without network.
    [[nodiscard]] virtual QString failureText() const = 0;
    virtual void abort() = 0;
};

class HttpClient {
public:
    HttpClient() = default;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;
    virtual ~HttpClient() = default;

    // Null once closed, or when the client cannot be had on this device.
    [[nodiscard]] virtual std::unique_ptr<HttpExchange> send(const HttpRequest &request) = 0;
    // Ends the exchanges under way at once (aborted: failures to their
    // callers), refuses new ones and drops its connections.
    virtual void close() = 0;
    // An exchange has not finished yet.
    [[nodiscard]] virtual bool isBusy() const = 0;
};

// The HTTP client that every ApiClient of the run shares. The program's
// loads the stacks module with its first exchange (core/stacks_loader);
// tests and tools get the module's client directly (core/stacks).
[[nodiscard]] std::shared_ptr<HttpClient> makeHttpClient();
