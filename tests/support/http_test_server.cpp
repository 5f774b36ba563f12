/*
 * Serves scripted HTTP replies on the loopback interface and records what clients sent. Bytes from
 * a socket collect in its connection's buffer until a whole request is there; the request is then
 * routed to a handler at once, logged and announced, and its reply is queued. Replies leave one at
 * a time in request order, and the busy flag guards the front of the queue while delays, pieces or
 * stalls play out. All of it runs on Qt signals and timers, so the thread's event loop must turn
 * for anything to be answered.
 */
#include "support/http_test_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <deque>
#include <exception>
#include <utility>

namespace {

// A request head larger than this is refused; no client of ours sends one.
constexpr qsizetype kMaxRequestHead = 64 * 1024;

// Returns the first match, ignoring case. An absent header and an empty one both give an empty
// value; hasHeaderIn tells them apart.
QByteArray headerIn(const HttpTestServer::HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool hasHeaderIn(const HttpTestServer::HeaderList &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Strips one pair of surrounding quotes and resolves backslash escapes inside them, so "a\"b"
// becomes a"b. A value without quotes is only trimmed and keeps its backslashes.
QByteArray unquote(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        value = value.mid(1, value.size() - 2);
        QByteArray plain;
        plain.reserve(value.size());
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            plain.append(value[i]);
        }
        return plain;
    }
    return value;
}

// The parameter of a header value such as `form-data; name="file"` or
// `multipart/form-data; boundary=xyz`; empty when absent.
QByteArray headerParameter(const QByteArray &value, const QByteArray &name)
{
    // Split on ';' outside quotes: a quoted file name may contain one.
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"')
            quoted = !quoted;
        // An escaped character is copied together with its backslash, so an escaped quote does not
        // end the quoted stretch. Quotes and escapes stay in the piece for unquote to resolve.
        if (c == '\\' && quoted && i + 1 < value.size()) {
            current.append(c);
            current.append(value[++i]);
            continue;
        }
        if (c == ';' && !quoted) {
            pieces.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    pieces.append(current);
    // Piece 0 is the value itself, such as form-data, and not a parameter.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces[i].indexOf('=');
        if (equals < 0)
            continue;
        if (pieces[i].left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return unquote(pieces[i].mid(equals + 1));
    }
    return {};
}

// Splits at line feeds and drops a carriage return before them. A bad line clears ok but the
// others are still parsed: readFrom refuses such a request, while parseMultipart ignores the flag.
HttpTestServer::HeaderList parseHeaderLines(const QByteArray &block, bool *ok)
{
    HttpTestServer::HeaderList headers;
    *ok = true;
    if (block.isEmpty())
        return headers;
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray trimmedLine = line.endsWith('\r') ? line.chopped(1) : line;
        if (trimmedLine.isEmpty())
            continue;
        const qsizetype colon = trimmedLine.indexOf(':');
        // Covers both a missing colon and an empty name. Only the first colon splits, so "Host:
        // a:80" keeps a:80 as its value.
        if (colon <= 0) {
            *ok = false;
            continue;
        }
        headers.emplaceBack(trimmedLine.left(colon).trimmed(), trimmedLine.mid(colon + 1).trimmed());
    }
    return headers;
}

// Walks from delimiter to delimiter and cuts out what lies between. Text before the first
// delimiter is skipped, and an empty boundary gives no parts.
QList<HttpTestServer::MultipartPart> parseMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<HttpTestServer::MultipartPart> parts;
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;  // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, not to the data, so it is
        // part of the search and stays out of the part.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;  // truncated body: keep the complete parts
        const QByteArray raw = body.mid(pos, next - pos);
        HttpTestServer::MultipartPart part;
        qsizetype dataStart = 0;
        if (raw.startsWith("\r\n")) {
            dataStart = 2;  // no headers at all
        } else {
            const qsizetype headEnd = raw.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                bool ok = true;
                part.headers = parseHeaderLines(raw.left(headEnd), &ok);
                dataStart = headEnd + 4;
            } else {
                // Without a blank line there is no end of headers to go by: the part is kept with
                // no headers and no data.
                dataStart = raw.size();
            }
        }
        part.data = raw.mid(dataStart);
        const QByteArray disposition = headerIn(part.headers, "Content-Disposition");
        part.name = headerParameter(disposition, "name");
        part.fileName = headerParameter(disposition, "filename");
        part.contentType = headerIn(part.headers, "Content-Type");
        parts.append(part);
        // Steps over the line break only, so that pos is at the delimiter again, as the top of the
        // loop expects.
        pos = next + 2;
    }
    return parts;
}

// Reduces a request target to its path with the percent escapes kept: "/a%2Fb?x=1" gives "/a%2Fb".
// A full URL is cut down to its path, and "*" stays as it is.
QByteArray pathOfTarget(const QByteArray &target)
{
    QByteArray path = target;
    if (!path.startsWith('/') && path != "*")
        path = QUrl::fromEncoded(target).path(QUrl::FullyEncoded).toLatin1();
    const qsizetype question = path.indexOf('?');
    if (question >= 0)
        path.truncate(question);
    const qsizetype hash = path.indexOf('#');
    if (hash >= 0)
        path.truncate(hash);
    return path;
}

QByteArray queryOfTarget(const QByteArray &target)
{
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return {};
    QByteArray query = target.mid(question + 1);
    const qsizetype hash = query.indexOf('#');
    if (hash >= 0)
        query.truncate(hash);
    return query;
}

// Segments are split before decoding, so an encoded "/" stays inside its segment.
QStringList decodedSegments(const QByteArray &rawPath)
{
    // A leading slash yields an empty first segment. Patterns are split the same way, so the two
    // line up.
    QStringList segments;
    for (const QByteArray &segment : rawPath.split('/'))
        segments.append(QUrl::fromPercentEncoding(segment));
    return segments;
}

// Compares piece by piece: "/users/:id" takes "/users/7" and captures id as 7, but refuses
// "/users/" because a parameter needs text. params is written only on a match.
bool matchSegments(const QString &pattern, const QStringList &segments, QHash<QString, QString> *params)
{
    const QStringList wanted = pattern.split(QLatin1Char('/'));
    QHash<QString, QString> captured;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QString &piece = wanted[i];
        if (piece == QLatin1String("*") && i == wanted.size() - 1) {
            captured.insert(QStringLiteral("*"), segments.mid(i).join(QLatin1Char('/')));
            if (params)
                *params = captured;
            return true;
        }
        if (i >= segments.size())
            return false;
        if (piece.startsWith(QLatin1Char(':')) && piece.size() > 1) {
            if (segments[i].isEmpty())
                return false;
            captured.insert(piece.mid(1), segments[i]);
        } else if (piece != segments[i]) {
            return false;
        }
    }
    // The loop has covered the whole pattern; segments left over mean the path is longer.
    if (wanted.size() != segments.size())
        return false;
    if (params)
        *params = captured;
    return true;
}

bool methodMatches(const QByteArray &wanted, const QByteArray &method)
{
    return wanted == "*" || wanted.compare(method, Qt::CaseInsensitive) == 0;
}

// Judges a logged request by the same rules as routing, so patterns given to count and last may
// hold parameters and a final "*".
bool requestMatches(const HttpTestServer::Request &request, const QByteArray &method, const QString &pattern)
{
    return methodMatches(method, request.method)
        && matchSegments(pattern, decodedSegments(pathOfTarget(request.rawTarget)), nullptr);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// HTTP allows no body with these statuses. sendReply then leaves out the body and adds no
// Content-Length, even if the reply was given a body.
bool statusHasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// The common JSON shape for refused requests, missing routes and handlers that threw.
HttpTestServer::Reply errorReply(int status, const char *code, const QString &message)
{
    return HttpTestServer::Reply::json(status, Json{{"code", code}, {"message", message.toStdString()}});
}

} // namespace

// ---- Request, part, reply -------------------------------------------------

QByteArray HttpTestServer::MultipartPart::header(const QByteArray &name) const
{
    return headerIn(headers, name);
}

QByteArray HttpTestServer::Request::header(const QByteArray &name) const
{
    return headerIn(headers, name);
}

bool HttpTestServer::Request::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

// The first value wins if the key repeats, and a missing key gives an empty string.
QString HttpTestServer::Request::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// An empty body gives JSON null. Exceptions are switched off, so malformed text gives a discarded
// value, which a handler can test for.
Json HttpTestServer::Request::json() const
{
    if (body.isEmpty())
        return Json();
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// The pointer leads into this request's own list, so it must not outlive the request. The first
// part of that name wins.
const HttpTestServer::MultipartPart *HttpTestServer::Request::part(const QByteArray &name) const
{
    for (const auto &candidate : parts) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

// Sets no Content-Length; sendReply works it out from the body.
HttpTestServer::Reply HttpTestServer::Reply::json(int status, const Json &body)
{
    Reply reply;
    reply.status = status;
    reply.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::json(const Json &body)
{
    return json(200, body);
}

HttpTestServer::Reply HttpTestServer::Reply::bytes(int status, QByteArray body, QByteArray contentType)
{
    Reply reply;
    reply.status = status;
    if (!contentType.isEmpty())
        reply.headers.emplaceBack("Content-Type", std::move(contentType));
    reply.body = std::move(body);
    return reply;
}

HttpTestServer::Reply HttpTestServer::Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

// Works on a copy, like the modifiers below, so calls can be chained and a stored reply reused.
// The header is appended, not replaced: using the same name twice sends two lines.
HttpTestServer::Reply HttpTestServer::Reply::withHeader(QByteArray name, QByteArray value) const
{
    Reply copy = *this;
    copy.headers.emplaceBack(std::move(name), std::move(value));
    return copy;
}

// Holds back the whole reply, head included.
HttpTestServer::Reply HttpTestServer::Reply::delayed(int ms) const
{
    Reply copy = *this;
    copy.delayMs = ms;
    return copy;
}

// Splits only the body: 10 bytes with inPieces(4, 5) go out as 4, 4 and 2 bytes, 5 ms apart.
HttpTestServer::Reply HttpTestServer::Reply::inPieces(int bytes, int intervalMs) const
{
    Reply copy = *this;
    copy.pieceBytes = bytes;
    copy.pieceIntervalMs = intervalMs;
    return copy;
}

// Closes the connection after this many body bytes, although the Content-Length added by sendReply
// still states the full size. Zero sends the head alone.
HttpTestServer::Reply HttpTestServer::Reply::cutAfter(qsizetype bytes) const
{
    Reply copy = *this;
    copy.cutAfterBytes = bytes;
    return copy;
}

// ---- Connections ------------------------------------------------------------

struct HttpTestServer::Connection {
    // One request read and its finished reply, waiting for its turn. A refused request has a reply
    // here but an empty request.
    struct Pending {
        Request request;
        Reply reply;
        bool closeAfter = false;
    };

    int id = 0;
    // Not deleted along with this struct: closeConnection or the server's destructor sees to the
    // socket.
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    // A deque, because adding requests at the back leaves references to the front valid while it
    // is being answered.
    std::deque<Pending> queue;
    bool busy = false;      // the front of the queue is being answered
    bool closed = false;
    bool refusing = false;  // a malformed request was seen: read nothing more
};

HttpTestServer::HttpTestServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpTestServer::acceptConnections);
    // Port 0 lets the system pick a free port, so servers running side by side do not collide;
    // port() tells which one it was.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("HttpTestServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

HttpTestServer::~HttpTestServer()
{
    for (const auto &connection : m_connections) {
        connection->closed = true;
        // Signals are cut before the abort, which would otherwise call closeConnection and change
        // the list during this loop.
        QObject::disconnect(connection->socket, nullptr, this, nullptr);
        connection->socket->abort();
        delete connection->socket;
    }
    m_connections.clear();
}

QUrl HttpTestServer::baseUrl() const
{
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(QStringLiteral("127.0.0.1"));
    base.setPort(port());
    return base;
}

// Adds a slash if the path lacks one, so "a/b" and "/a/b" give the same URL. The path is appended
// unencoded, and a query may follow it.
QString HttpTestServer::url(const QString &path) const
{
    QString base = baseUrl().toString();
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base + path;
}

quint16 HttpTestServer::port() const
{
    return m_server->serverPort();
}

// Routes are searched from the newest back, so a test can override an earlier route by registering
// the same pattern again.
void HttpTestServer::on(const QByteArray &method, const QString &pathPattern, Handler handler)
{
    m_routes.push_back({method, pathPattern, std::move(handler)});
}

void HttpTestServer::on(const QByteArray &method, const QString &pathPattern, const Reply &reply)
{
    on(method, pathPattern, [reply](const Request &) { return reply; });
}

// Replies in turn and then repeats the last one: A, B gives A, B, B. An empty list answers 204.
void HttpTestServer::onSequence(const QByteArray &method, const QString &pathPattern, QList<Reply> replies)
{
    if (replies.isEmpty())
        replies.append(Reply::empty(204));
    // The position is shared because route() runs a copy of the handler; a counter held by value
    // would start at zero in each copy.
    auto next = std::make_shared<qsizetype>(0);
    on(method, pathPattern, [replies = std::move(replies), next](const Request &) {
        const Reply reply = replies.at(std::min(*next, replies.size() - 1));
        ++*next;
        return reply;
    });
}

// Drops the routes only. The log and open connections stay, and later requests get 404 until new
// routes are set.
void HttpTestServer::clearRoutes()
{
    m_routes.clear();
}

// Counts requests that were read whole, including those that found no route. Refused ones never
// reach the log.
int HttpTestServer::count(const QByteArray &method, const QString &pathPattern) const
{
    int n = 0;
    for (const auto &request : m_log) {
        if (requestMatches(request, method, pathPattern))
            ++n;
    }
    return n;
}

// Returns a copy of the newest match, which later requests do not alter.
std::optional<HttpTestServer::Request> HttpTestServer::last(const QByteArray &method,
                                                            const QString &pathPattern) const
{
    for (auto it = m_log.crbegin(); it != m_log.crend(); ++it) {
        if (requestMatches(*it, method, pathPattern))
            return *it;
    }
    return std::nullopt;
}

// A connection leaves this count as soon as its closing starts, even if its socket still has data
// to flush.
int HttpTestServer::openConnections() const
{
    return int(m_connections.size());
}

void HttpTestServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        auto connection = std::make_shared<Connection>();
        connection->id = ++m_connectionCounter;
        connection->socket = socket;
        m_connections.push_back(connection);
        // The slots hold the connection weakly, so the socket does not keep it alive. The pointer
        // locked in a slot keeps it valid until the slot ends, even if it is closed meanwhile.
        const std::weak_ptr<Connection> weak = connection;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (const auto locked = weak.lock())
                readFrom(locked);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            if (const auto locked = weak.lock())
                closeConnection(locked, false);
        });
        // Any socket error ends the connection, so a reset in the middle of
        // a reply can never leave it half open with data waiting to flush.
        connect(socket, &QTcpSocket::errorOccurred, this, [this, weak] {
            if (const auto locked = weak.lock())
                closeConnection(locked, true);
        });
        // Bytes that came in before the slots were connected may raise no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0)
            readFrom(connection);
    }
}

// Takes in what has arrived and cuts whole requests off the front of the buffer, as one read may
// bring half a request or several. An incomplete request stays in the buffer untouched and is
// parsed from its start at the next read. Only once no whole request is left does answering begin.
void HttpTestServer::readFrom(const std::shared_ptr<Connection> &connection)
{
    if (connection->closed)
        return;
    const QByteArray received = connection->socket->readAll();
    m_bytesReceived += received.size();
    connection->buffer.append(received);
    while (!connection->refusing && !connection->closed) {
        QByteArray &buffer = connection->buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // The limit applies only while the end of the head has not been seen.
            if (buffer.size() > kMaxRequestHead) {
                connection->refusing = true;
                Connection::Pending refused;
                refused.reply = errorReply(431, "BAD_REQUEST", QStringLiteral("request head too large"));
                refused.closeAfter = true;
                // The refusal waits in the queue like any reply, so requests read earlier are
                // answered before it.
                connection->queue.push_back(std::move(refused));
            }
            break;
        }

        const QByteArray head = buffer.left(headEnd);
        const qsizetype lineEnd = head.indexOf("\r\n");
        const QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
        const QList<QByteArray> words = requestLine.simplified().split(' ');
        bool headersOk = true;
        const HeaderList headers = parseHeaderLines(lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2), &headersOk);

        // Queues a 400 and stops all further reading. No route runs, nothing is logged and no
        // signal is sent for the request.
        auto refuse = [&](const QString &why) {
            connection->refusing = true;
            Connection::Pending refused;
            refused.reply = errorReply(400, "BAD_REQUEST", why);
            refused.closeAfter = true;
            connection->queue.push_back(std::move(refused));
        };
        if (words.size() != 3 || !words[2].startsWith("HTTP/1.") || !headersOk) {
            refuse(QStringLiteral("malformed request head"));
            break;
        }

        const qsizetype bodyStart = headEnd + 4;
        QByteArray body;
        qsizetype consumed = 0;
        // Chunked coding is checked first, so a Content-Length sent along with it is ignored.
        if (headerIn(headers, "Transfer-Encoding").toLower().contains("chunked")) {
            qsizetype pos = bodyStart;
            bool complete = false;
            bool malformed = false;
            // Each turn takes one chunk. For "5\r\nhello\r\n0\r\n\r\n" the first size line ends at
            // 1, the data starts at 3 and pos moves to 10, where the zero chunk ends the body and
            // 15 bytes are used up.
            while (true) {
                const qsizetype sizeEnd = buffer.indexOf("\r\n", pos);
                if (sizeEnd < 0)
                    break;
                QByteArray sizeText = buffer.mid(pos, sizeEnd - pos);
                // Anything after a semicolon is a chunk extension and not part of the hexadecimal
                // size.
                const qsizetype extension = sizeText.indexOf(';');
                if (extension >= 0)
                    sizeText.truncate(extension);
                bool ok = false;
                const qlonglong chunkSize = sizeText.trimmed().toLongLong(&ok, 16);
                if (!ok || chunkSize < 0) {
                    malformed = true;
                    break;
                }
                if (chunkSize == 0) {
                    // The last chunk's line, optional trailers, then an empty line.
                    const qsizetype trailerEnd = buffer.indexOf("\r\n\r\n", sizeEnd);
                    // The search starts at the line break of the size line itself, so it succeeds
                    // at once if there are no trailers.
                    if (trailerEnd >= 0) {
                        consumed = trailerEnd + 4;
                        complete = true;
                    }
                    break;
                }
                // The chunk counts only when its data and the line break after it are both there.
                if (buffer.size() < sizeEnd + 2 + chunkSize + 2)
                    break;
                body.append(buffer.mid(sizeEnd + 2, chunkSize));
                pos = sizeEnd + 2 + chunkSize + 2;
            }
            if (malformed) {
                refuse(QStringLiteral("malformed chunked body"));
                break;
            }
            // More bytes are needed. Nothing has been removed from the buffer, and the body
            // gathered so far is thrown away and built again next time.
            if (!complete)
                break;
        } else {
            // Without a Content-Length the body is empty, as in a usual GET.
            qlonglong length = 0;
            if (hasHeaderIn(headers, "Content-Length")) {
                bool ok = false;
                length = headerIn(headers, "Content-Length").toLongLong(&ok);
                if (!ok || length < 0) {
                    refuse(QStringLiteral("bad Content-Length"));
                    break;
                }
            }
            if (buffer.size() - bodyStart < length)
                break;
            body = buffer.mid(bodyStart, length);
            consumed = bodyStart + length;
        }
        // Removes exactly this request; one sent right behind it is now at the front for the next
        // turn.
        buffer.remove(0, consumed);

        Request request;
        request.method = words[0];
        request.rawTarget = words[1];
        const QByteArray rawPath = pathOfTarget(request.rawTarget);
        // The decoded path is for handlers and messages. Routing goes back to the raw target,
        // where an encoded slash can still be told from a real one.
        request.path = QUrl::fromPercentEncoding(rawPath);
        request.query = QUrlQuery(QString::fromUtf8(queryOfTarget(request.rawTarget)));
        request.headers = headers;
        request.body = std::move(body);
        request.connectionId = connection->id;
        const QByteArray contentType = request.header("Content-Type");
        if (contentType.trimmed().toLower().startsWith("multipart/"))
            request.parts = parseMultipart(request.body, headerParameter(contentType, "boundary"));

        // HTTP/1.1 connections stay open unless the client says close, HTTP/1.0 ones close unless
        // it says keep-alive.
        const QByteArray connectionHeader = request.header("Connection").toLower();
        const bool closeAfter = connectionHeader.contains("close")
            || (words[2] == "HTTP/1.0" && !connectionHeader.contains("keep-alive"));
        dispatch(connection, std::move(request));
        // dispatch has just put this request at the back. Its flag is only ever raised here, so a
        // close asked for by the reply itself is kept.
        if (!connection->queue.empty())
            connection->queue.back().closeAfter = connection->queue.back().closeAfter || closeAfter;
    }
    answerNext(connection);
}

// Runs the handler as soon as the request is read, even if earlier replies are still waiting.
// Delays therefore hold back the sending and not the handler.
void HttpTestServer::dispatch(const std::shared_ptr<Connection> &connection, Request request)
{
    Connection::Pending pending;
    pending.reply = route(request);
    for (const auto &[name, value] : pending.reply.headers) {
        if (name.compare("Connection", Qt::CaseInsensitive) == 0 && value.toLower().contains("close"))
            pending.closeAfter = true;
    }
    // Copied after routing, so the queue, the log and the signal all carry the captured
    // parameters.
    pending.request = request;
    connection->queue.push_back(std::move(pending));
    m_log.append(request);
    // Sent last, so a slot that calls count() or last() already finds this request.
    emit requestReceived(request);
}

// Calls each route as a request would, with the sample in place of the parameters: "/a/:id" and
// "7" ask for "/a/7". The handlers really run, so a sequence moves on by one, but nothing is
// logged. The sample must not be empty or hold a slash, or parameters will not match. A route
// hidden by a newer one yields the newer one's reply.
QList<std::pair<QString, HttpTestServer::Reply>> HttpTestServer::sampleReplies(const QString &sample)
{
    QList<std::pair<QString, Reply>> replies;
    for (const Route &entry : m_routes) {
        QStringList path;
        for (const QString &segment : entry.pattern.split(u'/')) {
            if (segment.startsWith(u':'))
                path.push_back(sample);
            else if (segment != QLatin1String("*"))
                path.push_back(segment);
        }
        Request request;
        request.method = entry.method == "*" ? QByteArray("GET") : entry.method;
        request.path = path.join(u'/');
        // Routing reads only the raw target, so the path is encoded again with its slashes left
        // alone.
        request.rawTarget = QUrl::toPercentEncoding(request.path, "/");
        replies.push_back({QString::fromLatin1(request.method) + u' ' + entry.pattern, route(request)});
    }
    return replies;
}

// The newest matching route wins. Its captures are stored in the request before the handler sees
// it.
HttpTestServer::Reply HttpTestServer::route(Request &request)
{
    const QStringList segments = decodedSegments(pathOfTarget(request.rawTarget));
    Handler handler;
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        QHash<QString, QString> params;
        if (methodMatches(it->method, request.method) && matchSegments(it->pattern, segments, &params)) {
            request.params = std::move(params);
            // A copy: the handler may register routes while it runs.
            handler = it->handler;
            break;
        }
    }
    // Reached when no route matched. The reply names method and path, which helps to find a
    // missing route in a failing test.
    if (!handler) {
        return errorReply(404, "NOT_FOUND",
                          QStringLiteral("no route for %1 %2")
                              .arg(QString::fromLatin1(request.method), request.path));
    }
    // Qt does not support exceptions passing through its event loop, so a throwing handler becomes
    // a 500 reply and a warning.
    try {
        return handler(request);
    } catch (const std::exception &error) {
        qWarning("HttpTestServer: handler for %s %s threw: %s", request.method.constData(),
                 qPrintable(request.path), error.what());
        return errorReply(500, "HANDLER_FAILED", QString::fromLocal8Bit(error.what()));
    } catch (...) {
        qWarning("HttpTestServer: handler for %s %s threw", request.method.constData(),
                 qPrintable(request.path));
        return errorReply(500, "HANDLER_FAILED", QStringLiteral("handler threw"));
    }
}

// Starts the reply at the front of the queue unless one is already under way. It is called after
// reading and after each finished reply, so the queue moves on by itself.
void HttpTestServer::answerNext(const std::shared_ptr<Connection> &connection)
{
    if (connection->closed || connection->busy || connection->queue.empty())
        return;
    // Set before the branches: a delayed or stalled reply holds its place, and later reads cannot
    // start another.
    connection->busy = true;
    const Reply &reply = connection->queue.front().reply;
    // Aborted before a single byte of this reply is written.
    if (reply.dropConnection) {
        closeConnection(connection, true);
        return;
    }
    if (reply.stall)
        return;  // stays busy: this and every later request on the connection go unanswered
    if (reply.delayMs > 0) {
        later(connection, reply.delayMs, [this](const std::shared_ptr<Connection> &open) { sendReply(open); });
        return;
    }
    sendReply(connection);
}

void HttpTestServer::later(const std::shared_ptr<Connection> &connection, int ms,
                           std::function<void(const std::shared_ptr<Connection> &)> step)
{
    // Timed on the server, not the socket: the step always runs (or dies
    // with the server), so a test can wait until none is left.
    ++m_pendingTimers;
    // A waiting step does not keep its connection alive; if that has closed by then, the step is
    // skipped.
    const std::weak_ptr<Connection> weak = connection;
    QTimer::singleShot(ms, this, [this, weak, step = std::move(step)] {
        // Counted down before the step, which may start a timer of its own, and also when the
        // connection is gone.
        --m_pendingTimers;
        if (const auto locked = weak.lock(); locked && !locked->closed)
            step(locked);
    });
}

// Writes the head and then picks one way to send the body. The connection must be busy and its
// queue not empty, as answerNext ensures.
void HttpTestServer::sendReply(const std::shared_ptr<Connection> &connection)
{
    const Connection::Pending &pending = connection->queue.front();
    const Reply &reply = pending.reply;
    const bool noBody = statusHasNoBody(reply.status);
    const bool head = pending.request.method == "HEAD";

    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // A length set by the reply is left as it is, so a test can announce a size that differs from
    // the body.
    if (!noBody && !hasHeaderIn(reply.headers, "Content-Length")
        && !hasHeaderIn(reply.headers, "Transfer-Encoding"))
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (pending.closeAfter && !hasHeaderIn(reply.headers, "Connection"))
        out += "Connection: close\r\n";
    out += "\r\n";
    connection->socket->write(out);

    // A HEAD reply still states the length of the body it leaves out. Pieces, cuts and body delays
    // have no effect here.
    if (noBody || head) {
        finishReply(connection);
        return;
    }
    // Pieces and cuts go before a stalled or delayed body if a reply asks for both.
    if (reply.pieceBytes > 0 || reply.cutAfterBytes >= 0) {
        sendBodyPieces(connection, 0);
        return;
    }
    // The head goes out, the body never does. The connection stays busy, so later requests on it
    // wait too.
    if (reply.stallBody) {
        connection->socket->flush();
        return;
    }
    if (reply.bodyDelayMs > 0) {
        connection->socket->flush();
        later(connection, reply.bodyDelayMs, [this](const std::shared_ptr<Connection> &open) {
            // The reply is looked up again when the timer fires. It is still at the front, because
            // only finishReply takes it off.
            open->socket->write(open->queue.front().reply.body);
            finishReply(open);
        });
        return;
    }
    connection->socket->write(reply.body);
    finishReply(connection);
}

// Writes one piece and calls itself through a timer for the next. With 10 bytes, pieces of 4 and a
// cut at 5, end is 5: it writes 4 bytes, then 1, then closes.
void HttpTestServer::sendBodyPieces(const std::shared_ptr<Connection> &connection, qsizetype offset)
{
    const Reply &reply = connection->queue.front().reply;
    const bool cut = reply.cutAfterBytes >= 0;
    const qsizetype end = cut ? std::min(reply.cutAfterBytes, reply.body.size()) : reply.body.size();
    // Without a piece size, a cut reply is written in one go up to the cut.
    const qsizetype step = reply.pieceBytes > 0 ? qsizetype(reply.pieceBytes) : end - offset;
    const qsizetype count = std::min(step, end - offset);
    if (count > 0)
        connection->socket->write(reply.body.mid(offset, count));
    offset += count;
    if (offset >= end) {
        if (cut)
            closeConnection(connection, false);  // a graceful close still delivers what was written
        else
            finishReply(connection);
        return;
    }
    // Pushes this piece out now, so that it does not wait in the buffer to be joined by the next.
    connection->socket->flush();
    later(connection, reply.pieceIntervalMs,
          [this, offset](const std::shared_ptr<Connection> &open) { sendBodyPieces(open, offset); });
}

void HttpTestServer::finishReply(const std::shared_ptr<Connection> &connection)
{
    // Read before the pop, which destroys the entry.
    const bool closeAfter = connection->queue.front().closeAfter;
    connection->queue.pop_front();
    connection->busy = false;
    // Replies still queued behind a closing one are never sent.
    if (closeAfter) {
        closeConnection(connection, false);
        return;
    }
    answerNext(connection);
}

// Ends a connection once; further calls return at once. With abort, unsent data is dropped,
// otherwise it is still delivered.
void HttpTestServer::closeConnection(const std::shared_ptr<Connection> &connection, bool abort)
{
    if (connection->closed)
        return;
    connection->closed = true;
    QTcpSocket *socket = connection->socket;
    // Cut first, so that the signals raised by closing do not come back into the server.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (abort) {
        socket->abort();
        socket->deleteLater();
    } else {
        // Deleting a closing socket would cut off what is still buffered.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The deletion is connected beforehand because the socket may disconnect during this call.
        // The state check after it covers a socket that was already down and sends no signal.
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }
    // Drops the list's hold on the connection. Callers have their own pointer, so it lives until
    // they return.
    std::erase(m_connections, connection);
}
