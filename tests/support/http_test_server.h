#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests of the real network code.
// It listens on a random port as soon as it is constructed; each test routes
// the requests it expects and reads back what the client sent:
//
//   HttpTestServer server;
//   server.on("GET", "/api/plans/:month", [](const HttpTestServer::Request &request) {
//       return HttpTestServer::Reply::json({{"month", request.param("month").toStdString()}});
//   });
//   server.on("POST", "/api/login", HttpTestServer::Reply::json(401, {{"code", "BAD_LOGIN"}}));
//   server.onSequence("GET", "/api/me", {Reply::empty(503), Reply::json(me)});
//   ... drive the client against server.url("/api") ...
//   QCOMPARE(server.count("GET", "/api/plans/:month"), 1);
//
// Patterns match the decoded path without the query: a ":name" segment matches
// one segment (read it with Request::param), a trailing "*" matches the rest.
// The method "*" matches every method. The latest registration that matches a
// request answers it, so a test can override a fixture's defaults. Unmatched
// requests get 404 {"code":"NOT_FOUND"}. Delays run on timers, never blocking.
//
// Requests on one connection are answered in order (keep-alive and pipelining);
// a delayed or stalled reply holds back the later ones on the same connection,
// as it would on a real server. The client may abort at any time.

#include "core/models/json_utils.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

class HttpTestServer final : public QObject {
    Q_OBJECT

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    // One part of a multipart body (multipart/form-data and the like).
    struct MultipartPart {
        QByteArray name;         // from Content-Disposition
        QByteArray fileName;     // from Content-Disposition, empty when absent
        QByteArray contentType;  // empty when the part has none
        HeaderList headers;      // in the order sent
        QByteArray data;
        [[nodiscard]] QByteArray header(const QByteArray &name) const;
    };

    struct Request {
        QByteArray method;
        QString path;            // percent-decoded, without the query
        QByteArray rawTarget;    // the request target as sent, query included
        QUrlQuery query;
        HeaderList headers;      // in the order received, names as sent
        QByteArray body;         // chunked bodies arrive here decoded
        QList<MultipartPart> parts;  // filled for multipart bodies
        QHash<QString, QString> params;  // ":name" captures of the matching route; "*" holds the rest
        int connectionId = 0;    // which connection carried it, counted from 1

        // The first header of that name, compared case-insensitively; empty when absent.
        [[nodiscard]] QByteArray header(const QByteArray &name) const;
        [[nodiscard]] bool hasHeader(const QByteArray &name) const;
        [[nodiscard]] QString param(const QString &name) const { return params.value(name); }
        // The decoded query value, empty when absent.
        [[nodiscard]] QString queryValue(const QString &key) const;
        // The body as JSON: null for an empty body, a discarded value
        // (is_discarded()) when it is not JSON.
        [[nodiscard]] Json json() const;
        // The first multipart part with that name, or nullptr.
        [[nodiscard]] const MultipartPart *part(const QByteArray &name) const;
    };

    struct Reply {
        int status = 200;
        HeaderList headers;      // Content-Length is added unless given
        QByteArray body;
        int delayMs = 0;         // before the status line
        bool stall = false;      // never answer
        int bodyDelayMs = 0;     // headers first, the body this much later
        bool stallBody = false;  // headers, then nothing
        bool dropConnection = false;  // close without answering (clients may resend; each try is logged)
        int pieceBytes = 0;      // the body in pieces of this size …
        int pieceIntervalMs = 0; // … one every this many milliseconds
        qsizetype cutAfterBytes = -1;  // close the connection after this much of the body (its length announced whole)

        [[nodiscard]] static Reply json(int status, const Json &body);
        [[nodiscard]] static Reply json(const Json &body);
        [[nodiscard]] static Reply bytes(int status, QByteArray body, QByteArray contentType);
        [[nodiscard]] static Reply empty(int status = 204);

        // Chainable tweaks: Reply::json(body).withHeader("ETag", "\"3\"").delayed(500).
        [[nodiscard]] Reply withHeader(QByteArray name, QByteArray value) const;
        [[nodiscard]] Reply delayed(int ms) const;
        // A body that trickles in: Reply::bytes(…).inPieces(1024, 50).
        [[nodiscard]] Reply inPieces(int bytes, int intervalMs) const;
        // A connection lost midway: the client sees fewer bytes than announced.
        [[nodiscard]] Reply cutAfter(qsizetype bytes) const;
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    // "http://127.0.0.1:PORT"
    [[nodiscard]] QUrl baseUrl() const;
    // baseUrl() plus the path, e.g. url("/api") -> "http://127.0.0.1:PORT/api".
    [[nodiscard]] QString url(const QString &path) const;
    [[nodiscard]] quint16 port() const;

    void on(const QByteArray &method, const QString &pathPattern, Handler handler);
    void on(const QByteArray &method, const QString &pathPattern, const Reply &reply);
    // Answers with the replies in order; the last one repeats.
    void onSequence(const QByteArray &method, const QString &pathPattern, QList<Reply> replies);
    // Forgets every route (the log stays).
    void clearRoutes();
    // Each route's answer to a request of its method (GET for "*") without
    // a body, every ":name" of its pattern set to sample, named "METHOD
    // pattern": the fuzz seeds are the fixtures' replies. Nothing goes over
    // the network.
    [[nodiscard]] QList<std::pair<QString, Reply>> sampleReplies(const QString &sample = QStringLiteral("1"));

    // Every complete request in the order received, whether answered or not.
    [[nodiscard]] QList<Request> requests() const { return m_log; }
    [[nodiscard]] int count(const QByteArray &method, const QString &pathPattern) const;
    // The latest request matching method and pattern, if any.
    [[nodiscard]] std::optional<Request> last(const QByteArray &method, const QString &pathPattern) const;
    void clearLog() { m_log.clear(); }

    // Connections currently open (accepted and not yet closed).
    [[nodiscard]] int openConnections() const;
    // Connections accepted since the start.
    [[nodiscard]] int acceptedConnections() const { return m_connectionCounter; }
    // Bytes read from all connections since the start.
    [[nodiscard]] qint64 bytesReceived() const { return m_bytesReceived; }
    // Timed steps (delays, late bodies, body pieces) set and not yet run; a
    // step whose connection has gone runs as nothing.
    [[nodiscard]] int pendingTimers() const { return m_pendingTimers; }

signals:
    void requestReceived(const HttpTestServer::Request &request);

private:
    struct Connection;
    struct Route {
        QByteArray method;
        QString pattern;
        Handler handler;
    };

    void acceptConnections();
    void readFrom(const std::shared_ptr<Connection> &connection);
    void dispatch(const std::shared_ptr<Connection> &connection, Request request);
    void answerNext(const std::shared_ptr<Connection> &connection);
    void sendReply(const std::shared_ptr<Connection> &connection);
    void finishReply(const std::shared_ptr<Connection> &connection);
    // The body from offset on, in timed pieces, cut where the reply says.
    void sendBodyPieces(const std::shared_ptr<Connection> &connection, qsizetype offset);
    void closeConnection(const std::shared_ptr<Connection> &connection, bool abort);
    // Runs step after ms while the connection is still open.
    void later(const std::shared_ptr<Connection> &connection, int ms,
               std::function<void(const std::shared_ptr<Connection> &)> step);
    [[nodiscard]] Reply route(Request &request);

    QTcpServer *m_server = nullptr;
    std::vector<Route> m_routes;
    QList<Request> m_log;
    std::vector<std::shared_ptr<Connection>> m_connections;
    int m_connectionCounter = 0;
    qint64 m_bytesReceived = 0;
    int m_pendingTimers = 0;
};
