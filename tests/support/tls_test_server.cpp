#include "support/tls_test_server.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace {

// Made once with openssl (CN and IP 127.0.0.1, valid until 2126); it belongs to nothing but these tests.
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUMSH5vJA1qCTgTikP4inN1kzXpDEwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNzIxMzMyMVoYDzIxMjYxMTIz
MjEzMzIxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQDZkTuHzK/O7OFhcgUz3QwQrEoioJAhtIr/m27XLDePn4iYqJVl5BK
JbTl7I+LXkPvQ3D5rnLCTi2yzN8FCKd9o2QwYjAdBgNVHQ4EFgQUs5hQ+hyu3+8x
oEy29bjiiGgxzL0wHwYDVR0jBBgwFoAUs5hQ+hyu3+8xoEy29bjiiGgxzL0wDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IE7cTcX9n+3GhO7KKSCqXTBVO/JlR20CyiewpnWTh6G+AiEA7Tm27MOOpvpjYbut
D5NIuEfzfwffuB6i54X+oc9I56k=
-----END CERTIFICATE-----
)";

constexpr char kPrivateKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgYziAejTWx8QZfDcQ
S0et7r2yygurnUHkpeYOYSdG9v6hRANCAAQDZkTuHzK/O7OFhcgUz3QwQrEoioJA
htIr/m27XLDePn4iYqJVl5BKJbTl7I+LXkPvQ3D5rnLCTi2yzN8FCKd9
-----END PRIVATE KEY-----
)";

} // namespace

TlsTestServer::TlsTestServer(QObject *parent) : QObject(parent), m_server(new QSslServer(this))
{
    if (!QSslSocket::supportsSsl())
        qFatal("TlsTestServer: no TLS backend");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
    configuration.setPrivateKey(QSslKey(QByteArray(kPrivateKey), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    connect(m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_started; });
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (m_server->hasPendingConnections()) {
            ++m_completed;
            m_server->nextPendingConnection()->deleteLater();
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("TlsTestServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

TlsTestServer::~TlsTestServer() = default;

QString TlsTestServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:") + QString::number(m_server->serverPort()) + path;
}
