#pragma once

#include "core/api/http_client.h"

class QNetworkAccessManager;

// HTTP through QtNetwork: one connection pool for every exchange of the client.
class QtHttpClient final : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;

    [[nodiscard]] std::unique_ptr<HttpExchange> send(const HttpRequest &request) override;
    void close() override;
    [[nodiscard]] bool isBusy() const override;

    // For tests that look at the transport's own replies.
    [[nodiscard]] QNetworkAccessManager &manager() const { return *m_manager; }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    bool m_closed = false;
};

// The cause text of a failed transfer (Qt's error and text), worded so that
// looksOffline() recognises a device without network.
[[nodiscard]] QString networkFailureText(int qtError, const QString &errorString);
