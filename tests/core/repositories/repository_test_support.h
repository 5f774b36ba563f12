#pragma once

// The shared fixture of the repository tests: a loopback server, a client
// with a token, and one table row per operation saying what must go out
// (method, path as sent, query as sent, body) and what comes back from a
// recorded answer.

#include "core/api/api_client.h"
#include "core/models/json_utils.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"

#include "core/api/http_client.h"
#include <QTimeZone>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace repository_testing {

// Hands out a fixed token, so that every request carries one.
class FixedToken final : public ApiAuthenticator {
public:
    QCoro::Task<std::optional<QString>> accessToken() override { co_return QStringLiteral("TOKEN"); }
    QCoro::Task<std::optional<QString>> renewAfterUnauthorized(QString) override { co_return std::nullopt; }
};

// What an operation must send. `path` is the target as sent, before
// decoding, so an encoded segment is checked as such; `query` is the query
// text as sent ("" for none). `body` none means no body at all.
struct Sent {
    QByteArray method;
    QString path;
    QString query;
    std::optional<Json> body;
    bool withToken = true;
};

// Runs one operation and gives its result in JSON form (see toResult), so a
// row can compare it with the recorded answer.
using Call = std::function<QCoro::Task<Json>(std::shared_ptr<ApiClient>)>;

template<typename T>
    requires requires(const T &value) { value.toJson(); }
[[nodiscard]] Json toResult(const T &value)
{
    return value.toJson();
}
template<typename T>
[[nodiscard]] Json toResult(const std::shared_ptr<const T> &value)
{
    return toResult(*value);
}
template<typename T>
[[nodiscard]] Json toResult(const QList<T> &list)
{
    Json out = Json::array();
    for (const T &element : list)
        out.push_back(toResult(element));
    return out;
}
[[nodiscard]] inline Json toResult(const QByteArray &bytes) { return bytes.toStdString(); }
[[nodiscard]] inline Json toResult(const QUrl &url) { return url.toString().toStdString(); }

template<typename T>
QCoro::Task<Json> result(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        co_return Json("done");
    } else {
        const T value = co_await std::move(task);
        co_return toResult(value);
    }
}

class Fixture {
public:
    Fixture()
        : m_server(std::make_unique<HttpTestServer>()), m_http(makeHttpClient())
    {
    }

    [[nodiscard]] HttpTestServer &server() { return *m_server; }
    [[nodiscard]] std::shared_ptr<ApiClient> client(const QString &prefix = QStringLiteral("/api")) const
    {
        ApiClient::Options options;
        options.authenticator = std::make_shared<FixedToken>();
        return std::make_shared<ApiClient>(m_server->url(prefix), m_http, options);
    }

    // Answers every request with `reply`, runs the call and checks the one
    // request it made and the result it described.
    void verify(const Call &call, const Sent &sent, const HttpTestServer::Reply &reply, const Json &expected)
    {
        m_server->clearRoutes();
        m_server->clearLog();
        m_server->on("*", QStringLiteral("/*"), reply);
        const auto outcome = task_runner::run(call(client()));
        QVERIFY2(outcome.done, "the call did not finish");
        QVERIFY2(!outcome.error, qPrintable(describeError(outcome.error)));
        QCOMPARE(m_server->requests().size(), 1);
        const HttpTestServer::Request request = m_server->requests().first();
        QCOMPARE(request.method, sent.method);
        const QByteArray target = request.rawTarget;
        const qsizetype mark = target.indexOf('?');
        QCOMPARE(QString::fromLatin1(mark < 0 ? target : target.left(mark)), QStringLiteral("/api") + sent.path);
        QCOMPARE(QString::fromLatin1(mark < 0 ? QByteArray() : target.mid(mark + 1)), sent.query);
        if (sent.body) {
            QCOMPARE(QString::fromStdString(request.json().dump()), QString::fromStdString(sent.body->dump())); // keys in the order written
        } else {
            QVERIFY2(request.body.isEmpty(), request.body.constData());
            QVERIFY(!request.hasHeader("Content-Type"));
        }
        QCOMPARE(request.hasHeader("Authorization"), sent.withToken);
        QCOMPARE(QString::fromStdString(outcome.value->dump()), QString::fromStdString(expected.dump()));
    }

    // The failure the call ends with when the server refuses it.
    [[nodiscard]] std::optional<ApiException> refusal(const Call &call, int status, const Json &body)
    {
        m_server->clearRoutes();
        m_server->on("*", QStringLiteral("/*"), HttpTestServer::Reply::json(status, body));
        const auto outcome = task_runner::run(call(client()));
        return outcome.apiError();
    }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace repository_testing

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(repository_testing::Sent)
Q_DECLARE_METATYPE(repository_testing::Call)
Q_DECLARE_METATYPE(HttpTestServer::Reply)

namespace repository_testing {

inline const QDateTime kStamp(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

// A recorded answer: the record's own JSON form after `fill` set what the
// row looks for (and what the reader requires).
template<typename T, typename Fill>
[[nodiscard]] Json recorded(Fill fill)
{
    T record{};
    fill(record);
    return record.toJson();
}

template<typename T, typename Fill>
[[nodiscard]] Json recordedList(Fill fill)
{
    return Json::array({recorded<T>(fill)});
}

} // namespace repository_testing

namespace repository_testing {

// The columns of every request table: the call, what it sends, the answer
// and the result expected from that answer.
inline void addRequestColumns()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<Sent>("sent");
    QTest::addColumn<HttpTestServer::Reply>("reply");
    QTest::addColumn<Json>("expected");
}

// A row whose result is the recorded answer itself.
inline void addRow(const char *name, const Call &call, const Sent &sent, const Json &answer)
{
    QTest::newRow(name) << call << sent << HttpTestServer::Reply::json(answer) << answer;
}

inline void addRow(const char *name, const Call &call, const Sent &sent, const HttpTestServer::Reply &reply, const Json &expected)
{
    QTest::newRow(name) << call << sent << reply << expected;
}

} // namespace repository_testing

namespace repository_testing {

// The body of every request test slot: checks the current row.
inline void verifyRequestRow(Fixture &fixture)
{
    QFETCH(Call, call);
    QFETCH(Sent, sent);
    QFETCH(HttpTestServer::Reply, reply);
    QFETCH(Json, expected);
    fixture.verify(call, sent, reply, expected);
}

} // namespace repository_testing
