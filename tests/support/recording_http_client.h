#pragma once

// The real HTTP client, noting the address of every request handed to it:
// for tests that a request never left (a stand-in of the transport seam,
// which the real client behind it still serves).

#include "core/api/http_client.h"

#include <QList>
#include <QUrl>

#include <memory>

namespace testing_support {

class RecordingHttpClient final : public HttpClient {
public:
    explicit RecordingHttpClient(std::shared_ptr<HttpClient> inner) : m_inner(std::move(inner)) {}
    std::unique_ptr<HttpExchange> send(const HttpRequest &request) override
    {
        urls << request.url;
        return m_inner->send(request);
    }
    void close() override { m_inner->close(); }
    [[nodiscard]] bool isBusy() const override { return m_inner->isBusy(); }

    QList<QUrl> urls;

private:
    std::shared_ptr<HttpClient> m_inner;
};

} // namespace testing_support
