#pragma once

// A TLS listener on 127.0.0.1 with a self-signed certificate, for tests of
// what the client does when it cannot verify the server. It speaks no HTTP:
// a client that checks its peer never gets past the handshake.
//
//   TlsTestServer server;
//   ... drive the client against server.url("/api") ...
//   QTRY_VERIFY(server.handshakesStarted() > 0);

#include <QObject>
#include <QString>

class QSslServer;

class TlsTestServer final : public QObject {
public:
    explicit TlsTestServer(QObject *parent = nullptr);
    ~TlsTestServer() override;

    // "https://127.0.0.1:PORT" plus the path.
    [[nodiscard]] QString url(const QString &path) const;
    // Clients that reached the handshake (so the connection itself worked).
    [[nodiscard]] int handshakesStarted() const { return m_started; }
    // Handshakes that completed: a client that accepted the certificate.
    [[nodiscard]] int handshakesCompleted() const { return m_completed; }

private:
    QSslServer *m_server = nullptr;
    int m_started = 0;
    int m_completed = 0;
};
