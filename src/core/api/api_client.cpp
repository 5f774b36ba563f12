#include "core/api/api_client.h"

#include "core/models/json_utils.h"

#include "core/api/http_client.h"
#include "core/api/server_address.h"

#include <QLoggingCategory>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <coroutine>
#include <utility>

Q_LOGGING_CATEGORY(lcApi, "velmoranthix.api")

struct ApiClient::Config {
    QString baseUrl;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<ApiAuthenticator> authenticator;
    SendGate canSend;
    std::function<void()> onUnauthorized;
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

namespace {

using ConfigPtr = std::shared_ptr<const ApiClient::Config>;

const QByteArray kAcceptJson = QByteArrayLiteral("application/json");
const QByteArray kAcceptAny = QByteArrayLiteral("*/*");
const QByteArray kAcceptPdf = QByteArrayLiteral("application/pdf, application/json");
const QByteArray kAcceptLanguage = QByteArrayLiteral("de-AT");
const QByteArray kJsonContentType = QByteArrayLiteral("application/json; charset=utf-8");
// Far above every reply of the server (plans, documents, pictures): a larger
// body is refused instead of being held in memory.
constexpr qint64 kMaxBodyBytes = qint64(64) * 1024 * 1024;

struct MultipartForm {
    QByteArray contentType;
    QByteArray body;
};

struct OutgoingRequest {
    QString method;
    QString path;
    ApiQuery query;
    QByteArray accept = kAcceptJson;
    std::optional<Json> body;
    // An upload: sent instead of a JSON body, reporting its progress.
    std::optional<MultipartForm> form;
    ApiClient::Progress progress;
    // Each of the two waits lasts this many times the client's time-out.
    int timeoutFactor = 1;
    bool authenticated = true;
};

struct RawReply {
    int status = 0;
    QByteArray body;
    std::optional<QString> contentType;
    std::optional<QByteArray> location;

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status <= 299; }
    [[nodiscard]] bool isRedirect() const { return status >= 300 && status <= 399; }
    // Malformed UTF-8 is replaced, not refused.
    [[nodiscard]] QString text() const { return QString::fromUtf8(body); }
};

// Kept out of the coroutines: the logging macro's locals must not live in a frame.
// Method, path and status only: bodies and tokens are never logged.
void logRefusal(const QString &method, const QString &path, const ApiException &error)
{
    qCDebug(lcApi).noquote() << method << path << "->" << error.toString();
}

// Where it points, host and port only: the rest of the address may carry
// anything.
void logRedirect(const QString &method, const QString &path, const QUrl &requested, const RawReply &reply)
{
    const QUrl target = requested.resolved(QUrl::fromEncoded(reply.location.value_or(QByteArray())));
    QString where = reply.location && !target.host().isEmpty() ? target.host() : QStringLiteral("(keines)");
    if (reply.location && target.port() != -1)
        where += u':' + QString::number(target.port());
    qCWarning(lcApi).noquote() << method << path << "->" << reply.status << "Weiterleitung nicht gefolgt, Ziel:" << where;
}

ApiException notSignedIn()
{
    return ApiException(401, QStringLiteral("UNAUTHORIZED"), QStringLiteral("Bitte erneut anmelden."));
}

bool isInvalidCredentials(const ApiException &error)
{
    return error.code() == QLatin1String("INVALID_CREDENTIALS");
}

// The account-change gate: asked before the first send and again before a
// resend, since the account may change while a token is renewed.
bool mayBeSent(const ApiClient::Config &config, const OutgoingRequest &outgoing)
{
    return !outgoing.authenticated || !config.canSend || config.canSend(outgoing.method, outgoing.path);
}

QUrl resolveUrl(const QString &baseUrl, const QString &path, const ApiQuery &query)
{
    const QString fullPath = path.startsWith(u'/') ? path : QStringLiteral("/") + path;
    QUrl url(baseUrl + fullPath);
    if (!url.isValid())
        throw ModelError::formatError(QStringLiteral("Ungültige Server-Adresse"), url.errorString());
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (value.isAbsent())
            continue;
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value.text());
    }
    if (!encoded.isEmpty())
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

std::exception_ptr timeoutCause(std::chrono::milliseconds limit)
{
    return std::make_exception_ptr(TimeoutFailure(limit));
}

// Watches one exchange for both waits: for it to reach a point (its
// headers, then its end) or for the time to run out. One timer and one
// callback serve both waits. The coroutine is resumed from inside the
// exchange's or the timer's signal; the watch itself is released with
// deleteLater(), never inside its own signal.
class ReplyWatch final : public QObject {
public:
    enum class Until { Headers, Finished };

    explicit ReplyWatch(HttpExchange &exchange) : m_exchange(exchange)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(true); });
        exchange.setOnChange([this] {
            checkSize();
            if (m_handle && reached(m_until))
                finish(false);
        });
    }

    // The body announced or received so far went past the limit; the exchange was aborted.
    [[nodiscard]] bool tooLarge() const { return m_tooLarge; }

    struct Awaiter {
        ReplyWatch *watch;
        Until until;
        std::chrono::milliseconds limit;

        [[nodiscard]] bool await_ready() const { return watch->reached(until); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            watch->m_handle = handle;
            watch->m_until = until;
            watch->m_timedOut = false;
            watch->m_timer.start(limit);
        }
        // True when the time ran out.
        [[nodiscard]] bool await_resume() const { return watch->m_timedOut; }
    };

    [[nodiscard]] Awaiter wait(Until until, std::chrono::milliseconds limit) { return Awaiter{this, until, limit}; }

    // Stops everything; nothing reaches the waiter after this. Before the
    // exchange goes.
    void release()
    {
        m_handle = nullptr;
        m_timer.stop();
        m_exchange.setOnChange({});
        deleteLater();
    }

private:
    [[nodiscard]] bool reached(Until until) const
    {
        if (m_exchange.isFinished())
            return true;
        return until == Until::Headers && m_exchange.status().has_value();
    }

    void checkSize()
    {
        if (m_tooLarge || m_exchange.isFinished())
            return;
        if (m_exchange.announcedLength().value_or(0) <= kMaxBodyBytes && m_exchange.bytesAvailable() <= kMaxBodyBytes)
            return;
        m_tooLarge = true;
        m_exchange.abort();
    }

    void finish(bool timedOut)
    {
        const auto handle = std::exchange(m_handle, nullptr);
        if (!handle)
            return;
        m_timer.stop();
        m_timedOut = timedOut;
        handle.resume();
    }

    HttpExchange &m_exchange;
    QTimer m_timer;
    std::coroutine_handle<> m_handle;
    Until m_until = Until::Headers;
    bool m_timedOut = false;
    bool m_tooLarge = false;
};

ApiException networkFailure(const QString &text)
{
    return ApiException::network(std::make_exception_ptr(NetworkFailure(text)));
}

ApiException bodyTooLarge(const HttpExchange &exchange)
{
    return ApiException(exchange.status().value_or(0), QStringLiteral("RESPONSE_TOO_LARGE"),
                        QStringLiteral("Die Antwort des Servers ist zu groß."));
}

// Qt's words go to the log only: they name the certificate's fault.
ApiException insecureConnection(const QUrl &url, const QString &text)
{
    qCWarning(lcApi).noquote() << "Sichere Verbindung zu" << url.host() << "nicht geprüft:" << text;
    return ApiException::insecureConnection(std::make_exception_ptr(NetworkFailure(text)));
}

RawReply readReply(HttpExchange &exchange, const QUrl &url)
{
    const std::optional<int> status = exchange.status();
    const int error = exchange.error();
    if (error == kHttpTlsHandshakeFailed)
        throw insecureConnection(url, exchange.failureText());
    // Qt reports statuses outside 2xx as errors from 201 up; below that the
    // transfer itself failed (also after the headers had arrived).
    if (!status || (error != 0 && error < 200))
        throw networkFailure(exchange.failureText());
    RawReply out;
    out.status = *status;
    out.body = exchange.readAll();
    if (const std::optional<QByteArray> type = exchange.header(QByteArrayLiteral("content-type")))
        out.contentType = QString::fromLatin1(*type);
    out.location = exchange.header(QByteArrayLiteral("location"));
    return out;
}

// Releases the watch when the frame ends, however it ends.
struct ReplyWatchRelease {
    ReplyWatch *watch;
    ~ReplyWatchRelease() { watch->release(); }
};

QCoro::Task<RawReply> awaitReply(std::unique_ptr<HttpExchange> exchange, QUrl url, std::chrono::milliseconds limit)
{
    // Destroyed after the watch: the exchange is aborted when unfinished (a
    // time-out, or the caller's failure).
    const std::unique_ptr<HttpExchange> owned = std::move(exchange);
    auto *watch = new ReplyWatch(*owned);
    const ReplyWatchRelease release{watch};
    const bool headersTimedOut = co_await watch->wait(ReplyWatch::Until::Headers, limit);
    if (headersTimedOut)
        throw ApiException::timeout(timeoutCause(limit));
    const bool bodyTimedOut = co_await watch->wait(ReplyWatch::Until::Finished, limit);
    if (watch->tooLarge())
        throw bodyTooLarge(*owned);
    if (bodyTimedOut)
        throw ApiException::timeout(timeoutCause(limit));
    co_return readReply(*owned, url);
}

// POST, PATCH and DELETE change the server each time they arrive: their
// bodies are sent once, never again by the transport on its own (a lost
// connection would make one tap two). Our own resend after a renewed token
// builds a new request.
bool isOneShotWrite(const QString &method)
{
    return method == QLatin1String("POST") || method == QLatin1String("PATCH") || method == QLatin1String("DELETE");
}

// Not a coroutine: the request is built and handed on before it returns.
QCoro::Task<RawReply> perform(const ConfigPtr &config, const OutgoingRequest &outgoing, const std::optional<QString> &token)
{
    HttpRequest request;
    request.method = outgoing.method.toLatin1();
    request.url = resolveUrl(config->baseUrl, outgoing.path, outgoing.query);
    if (outgoing.form)
        request.headers.push_back({QByteArrayLiteral("Content-Type"), outgoing.form->contentType});
    request.headers.push_back({QByteArrayLiteral("Accept"), outgoing.accept});
    request.headers.push_back({QByteArrayLiteral("Accept-Language"), kAcceptLanguage});
    if (token && !token->isEmpty())
        request.headers.push_back({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    if (outgoing.body) {
        request.headers.push_back({QByteArrayLiteral("Content-Type"), kJsonContentType});
        request.body = QByteArray::fromStdString(outgoing.body->dump());
    }
    if (outgoing.form) {
        request.bodyKind = HttpRequest::Body::Once;
        request.body = outgoing.form->body;
    } else if (isOneShotWrite(outgoing.method)) {
        request.bodyKind = HttpRequest::Body::Once;
    } else if (outgoing.body || request.method != "GET") {
        request.bodyKind = HttpRequest::Body::Replayable;
    }
    std::unique_ptr<HttpExchange> exchange = config->http ? config->http->send(request) : nullptr;
    if (!exchange)
        throw networkFailure(QStringLiteral("the HTTP client was closed"));
    if (outgoing.form) {
        // A resend reports its progress from the start again.
        if (outgoing.progress)
            outgoing.progress(0.0);
        const qint64 total = outgoing.form->body.size();
        if (outgoing.progress && total > 0) {
            exchange->setOnUploadProgress([progress = outgoing.progress, total](qint64 sent) {
                if (sent > 0)
                    progress(double(qMin(sent, total)) / double(total));
            });
        }
    }
    return awaitReply(std::move(exchange), request.url, config->timeout * outgoing.timeoutFactor);
}

// The server check, the gate, the token, one resend after a 401, and the error mapping.
QCoro::Task<RawReply> exchange(ConfigPtr config, OutgoingRequest outgoing)
{
    // Every request, with a token or without: a code, a password or the
    // answer to one never travels in the clear to another computer.
    requireSecureServer(config->baseUrl);
    if (!mayBeSent(*config, outgoing))
        throw ApiException::accountChanged();
    std::optional<QString> token;
    if (outgoing.authenticated && config->authenticator) {
        const auto authenticator = config->authenticator;
        token = co_await authenticator->accessToken();
    }
    const bool sentToken = token && !token->isEmpty();
    if (!sentToken)
        token.reset();
    // A route that needs the account's token is never sent without one (after
    // a failed renewal, or signed out): the server would only refuse it.
    if (outgoing.authenticated && config->authenticator && !sentToken)
        throw notSignedIn();

    RawReply reply = co_await perform(config, outgoing, token);
    if (reply.status == 401 && sentToken && config->authenticator) {
        ApiException first = ApiException::fromResponse(reply.status, reply.text());
        if (!isInvalidCredentials(first)) {
            const auto authenticator = config->authenticator;
            const auto renewed = co_await authenticator->renewAfterUnauthorized(*token);
            if (!renewed || renewed->isEmpty())
                throw first;
            if (!mayBeSent(*config, outgoing))
                throw ApiException::accountChanged();
            reply = co_await perform(config, outgoing, renewed);
        }
    }
    if (reply.isSuccess())
        co_return reply;
    // Never followed (the transport returns it): the token would go along to
    // whatever address it names.
    if (reply.isRedirect()) {
        logRedirect(outgoing.method, outgoing.path, resolveUrl(config->baseUrl, outgoing.path, outgoing.query), reply);
        throw ApiException::invalidResponse(reply.status, reply.text());
    }

    ApiException error = ApiException::fromResponse(reply.status, reply.text());
    logRefusal(outgoing.method, outgoing.path, error);
    if (reply.status == 401 && sentToken && !isInvalidCredentials(error) && config->onUnauthorized)
        config->onUnauthorized();
    throw error;
}

QCoro::Task<Json> sendJson(ConfigPtr config, OutgoingRequest outgoing)
{
    const RawReply reply = co_await exchange(std::move(config), std::move(outgoing));
    co_return decodeReplyJson(reply.status, reply.body);
}

QCoro::Task<ByteReply> sendForBytes(ConfigPtr config, OutgoingRequest outgoing)
{
    RawReply reply = co_await exchange(std::move(config), std::move(outgoing));
    co_return ByteReply{std::move(reply.body), std::move(reply.contentType)};
}

QCoro::Task<QByteArray> sendForDocument(ConfigPtr config, OutgoingRequest outgoing)
{
    RawReply reply = co_await exchange(std::move(config), std::move(outgoing));
    if (reply.body.isEmpty())
        throw ApiException(reply.status, QStringLiteral("INVALID_RESPONSE"), QStringLiteral("Unerwartete Antwort vom Server."),
                           {}, QString());
    co_return std::move(reply.body);
}

// The file name inside a quoted header parameter: quotes and backslashes
// escaped, line breaks removed, so it cannot end the header or add one.
QByteArray quotedFileName(const QString &fileName)
{
    QByteArray out;
    for (const char c : fileName.toUtf8()) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

MultipartForm buildForm(const QByteArray &bytes, const QString &fileName)
{
    const QByteArray boundary = QByteArrayLiteral("velmoranthix-")
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    MultipartForm form;
    form.contentType = QByteArrayLiteral("multipart/form-data; boundary=") + boundary;
    form.body.reserve(bytes.size() + 256);
    form.body += "--" + boundary + "\r\n";
    form.body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + quotedFileName(fileName) + "\"\r\n";
    form.body += "Content-Type: application/octet-stream\r\n\r\n";
    form.body += bytes;
    form.body += "\r\n--" + boundary + "--\r\n";
    return form;
}

} // namespace

Json decodeReplyJson(int status, const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return nullptr;
    std::exception_ptr failure;
    try {
        // Straight from the reply's bytes: large bodies are not copied into texts first.
        return Json::parse(body.cbegin(), body.cend());
    } catch (const Json::exception &) {
        // Not only syntax: a number beyond a double ("1e999") is refused as out of range.
        failure = std::current_exception();
    }
    // What the parser refused is read as text: blanks beyond ASCII still make
    // an empty body, and malformed UTF-8 is replaced, not refused.
    const QString text = QString::fromUtf8(body);
    if (text.trimmed().isEmpty())
        return nullptr;
    if (!body.isValidUtf8()) {
        try {
            return Json::parse(text.toStdString());
        } catch (const Json::exception &) {
            failure = std::current_exception();
        }
    }
    throw ApiException::invalidResponse(status, text, failure);
}

QString QueryValue::text() const
{
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&m_value))
        return QString::number(*number);
    if (const auto *flag = std::get_if<bool>(&m_value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

ApiClient::ApiClient(const QString &baseUrl, std::shared_ptr<HttpClient> http, Options options)
{
    auto config = std::make_shared<Config>();
    config->baseUrl = normalizeBaseUrl(baseUrl);
    config->http = std::move(http);
    config->authenticator = std::move(options.authenticator);
    config->canSend = std::move(options.canSend);
    config->onUnauthorized = std::move(options.onUnauthorized);
    config->timeout = options.timeout;
    m_config = std::move(config);
}

QString ApiClient::normalizeBaseUrl(const QString &url)
{
    QString out = url.trimmed();
    while (out.endsWith(u'/'))
        out.chop(1);
    return out;
}

QString ApiClient::pathSegment(const QString &id)
{
    // An empty id would name the collection, and "." and ".." are path steps
    // even when percent-encoded (URL normalisation decodes them): no such id
    // may change which resource is called.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw ModelError::formatError(QStringLiteral("Ungültige Kennung"), id);
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

const QString &ApiClient::baseUrl() const { return m_config->baseUrl; }
std::chrono::milliseconds ApiClient::timeout() const { return m_config->timeout; }
const std::shared_ptr<ApiAuthenticator> &ApiClient::authenticator() const { return m_config->authenticator; }
const std::shared_ptr<HttpClient> &ApiClient::httpClient() const { return m_config->http; }

QUrl ApiClient::resolve(const QString &path, const ApiQuery &query) const
{
    return resolveUrl(m_config->baseUrl, path, query);
}

QCoro::Task<Json> ApiClient::send(QString method, QString path, ApiQuery query, std::optional<Json> body,
                                  bool authenticated) const
{
    OutgoingRequest outgoing;
    outgoing.method = std::move(method);
    outgoing.path = std::move(path);
    outgoing.query = std::move(query);
    outgoing.body = std::move(body);
    outgoing.authenticated = authenticated;
    return sendJson(m_config, std::move(outgoing));
}

QCoro::Task<Json> ApiClient::get(QString path, ApiQuery query) const
{
    return send(QStringLiteral("GET"), std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<Json> ApiClient::post(QString path) const
{
    return post(std::move(path), std::nullopt);
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> body, ApiQuery query, bool authenticated) const
{
    return send(QStringLiteral("POST"), std::move(path), std::move(query), std::move(body), authenticated);
}

QCoro::Task<Json> ApiClient::put(QString path, Json body) const
{
    return send(QStringLiteral("PUT"), std::move(path), {}, std::move(body));
}

QCoro::Task<Json> ApiClient::del(QString path) const
{
    return del(std::move(path), std::nullopt);
}

QCoro::Task<Json> ApiClient::del(QString path, std::optional<Json> body, ApiQuery query) const
{
    return send(QStringLiteral("DELETE"), std::move(path), std::move(query), std::move(body));
}

QCoro::Task<ByteReply> ApiClient::getBytes(QString path) const
{
    OutgoingRequest outgoing;
    outgoing.method = QStringLiteral("GET");
    outgoing.path = std::move(path);
    outgoing.accept = kAcceptAny;
    return sendForBytes(m_config, std::move(outgoing));
}

QCoro::Task<QByteArray> ApiClient::postForBytes(QString path, Json body) const
{
    OutgoingRequest outgoing;
    outgoing.method = QStringLiteral("POST");
    outgoing.path = std::move(path);
    outgoing.accept = kAcceptPdf;
    outgoing.body = std::move(body);
    return sendForDocument(m_config, std::move(outgoing));
}

QCoro::Task<Json> ApiClient::postMultipart(QString path, QByteArray bytes, QString fileName, Progress progress) const
{
    OutgoingRequest outgoing;
    outgoing.method = QStringLiteral("POST");
    outgoing.path = std::move(path);
    outgoing.form = buildForm(bytes, fileName);
    outgoing.progress = std::move(progress);
    outgoing.timeoutFactor = kUploadTimeoutFactor;
    return sendJson(m_config, std::move(outgoing));
}

const Provider<std::shared_ptr<HttpClient>> httpClientProvider(
    QStringLiteral("httpClient"), [](Ref &ref) -> std::shared_ptr<HttpClient> {
        auto http = makeHttpClient();
        std::weak_ptr<HttpClient> weak = http;
        ref.onDispose([weak] {
            if (const auto alive = weak.lock())
                alive->close();
        });
        return http;
    });
