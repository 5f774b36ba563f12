#pragma once

// The one road from the program to a server. A client holds one server's
// base address, the account's token holder and the account-change gate; each
// call is one HTTP exchange that ends in decoded JSON or an ApiException.
//
//   auto client = std::make_shared<ApiClient>(baseUrl, http, ApiClient::Options{.authenticator = tokens});
//   const Json me = co_await client->get("/me");
//   co_await client->put("/stations/" + ApiClient::pathSegment(id), body);
//
// Every call keeps what it needs alive by itself: a request under way
// completes even when the client that started it has been replaced.
// Ids put into a path go through pathSegment() so that a text id can never
// change which resource is called.

#include "core/api/api_exception.h"
#include "core/api/http_client.h"
#include "core/models/json_fwd.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>


// What the client asks of an account's token holder.
class ApiAuthenticator {
public:
    virtual ~ApiAuthenticator() = default;
    // The token for the next request, renewed first when it is due; none without tokens.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    // A token for the one resend after a 401 to refusedToken; none when there is none.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> renewAfterUnauthorized(QString refusedToken) = 0;
};

// One query value: absent values are left out, the others sent as text.
class QueryValue final {
public:
    QueryValue(std::nullopt_t) {} // NOLINT: implicit by design
    QueryValue(QString text) : m_value(std::move(text)) {} // NOLINT
    QueryValue(const char *text) : m_value(QString::fromUtf8(text)) {} // NOLINT
    QueryValue(int number) : m_value(qint64(number)) {} // NOLINT
    QueryValue(qint64 number) : m_value(number) {} // NOLINT
    QueryValue(bool flag) : m_value(flag) {} // NOLINT
    template<typename T>
    QueryValue(const std::optional<T> &value) // NOLINT
    {
        if (value)
            *this = QueryValue(*value);
    }

    [[nodiscard]] bool isAbsent() const { return std::holds_alternative<std::monostate>(m_value); }
    // Integers in decimal, booleans as "true" and "false".
    [[nodiscard]] QString text() const;

private:
    std::variant<std::monostate, QString, qint64, bool> m_value;
};

// Query entries in the order they are sent.
using ApiQuery = QList<std::pair<QString, QueryValue>>;

struct ByteReply {
    QByteArray bytes;
    std::optional<QString> contentType;
};

class ApiClient;

// Decides per request (method, path) whether it may be sent.
using ApiSendGate = std::function<bool(const QString &method, const QString &path)>;

struct ApiClientOptions {
    std::shared_ptr<ApiAuthenticator> authenticator;
    ApiSendGate canSend;
    std::function<void()> onUnauthorized;
    // Each of the two waits: for the reply to begin, then for its body.
    std::chrono::milliseconds timeout{20000};
};

class ApiClient final {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{20000};
    // Uploads wait this many times the time-out, for each of the two waits.
    static constexpr int kUploadTimeoutFactor = 6;

    using SendGate = ApiSendGate;
    using Options = ApiClientOptions;
    // Receives fractions from 0 to 1.
    using Progress = std::function<void(double)>;

    ApiClient(const QString &baseUrl, std::shared_ptr<HttpClient> http, Options options = {});

    // Without surrounding blanks and trailing slashes.
    [[nodiscard]] static QString normalizeBaseUrl(const QString &url);
    // An id as one percent-encoded path segment ("a/b" becomes "a%2Fb").
    // Throws ModelError (format) for an empty id and for "." and "..".
    [[nodiscard]] static QString pathSegment(const QString &id);
    [[nodiscard]] static QString pathSegment(qint64 id) { return QString::number(id); }

    [[nodiscard]] const QString &baseUrl() const;
    [[nodiscard]] std::chrono::milliseconds timeout() const;
    [[nodiscard]] const std::shared_ptr<ApiAuthenticator> &authenticator() const;
    [[nodiscard]] const std::shared_ptr<HttpClient> &httpClient() const;

    // Throws ModelError (format) when base address and path make no valid URI.
    [[nodiscard]] QUrl resolve(const QString &path, const ApiQuery &query = {}) const;

    // The decoded reply; JSON null when its body is empty or blank.
    // (No default for a body: an optional Json would need the full JSON
    // header here. The overloads without one stand in for it.)
    [[nodiscard]] QCoro::Task<Json> send(QString method, QString path, ApiQuery query, std::optional<Json> body,
                                         bool authenticated = true) const;
    [[nodiscard]] QCoro::Task<Json> get(QString path, ApiQuery query = {}) const;
    [[nodiscard]] QCoro::Task<Json> post(QString path) const;
    // authenticated false: no gate, no token, no renewal (the sign-in endpoints).
    [[nodiscard]] QCoro::Task<Json> post(QString path, std::optional<Json> body, ApiQuery query = {},
                                         bool authenticated = true) const;
    [[nodiscard]] QCoro::Task<Json> put(QString path, Json body) const;
    // DELETE ("delete" is taken by the language).
    [[nodiscard]] QCoro::Task<Json> del(QString path) const;
    [[nodiscard]] QCoro::Task<Json> del(QString path, std::optional<Json> body, ApiQuery query = {}) const;

    // The body as it came (also empty) with its content type.
    [[nodiscard]] QCoro::Task<ByteReply> getBytes(QString path) const;
    // A rendered document; an empty body is an INVALID_RESPONSE.
    [[nodiscard]] QCoro::Task<QByteArray> postForBytes(QString path, Json body) const;
    // One multipart part "file"; progress runs from 0 to 1 as the body goes out.
    [[nodiscard]] QCoro::Task<Json> postMultipart(QString path, QByteArray bytes, QString fileName,
                                                  Progress progress = {}) const;

    struct Config;

private:
    std::shared_ptr<const Config> m_config;
};

// A reply's body as JSON: null for an empty body (blanks included); a body
// that is no JSON fails as ApiException::invalidResponse with that status.
[[nodiscard]] Json decodeReplyJson(int status, const QByteArray &body);

// The one HTTP connection pool of the run, shared by every ApiClient.
extern const Provider<std::shared_ptr<HttpClient>> httpClientProvider;
