#pragma once

// The self-update against the loopback server: the check and the package
// download go to the test server over plain HTTP, the platform is a fake,
// and the timers are short. Call before the scope is first used.
//
//   auto platform = std::make_shared<FakeUpdatePlatform>();
//   useLoopbackUpdates(scope, server, platform);
//   server.on("GET", u"/app/updates/windows"_s, Reply::json(updateAnswer(release)));

#include "core/api/api_client.h"
#include "core/models/json_utils.h"
#include "core/updates/update_controller.h"
#include "core/updates/update_downloader.h"
#include "core/updates/update_platform.h"
#include "core/updates/update_repository.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"

#include <QCryptographicHash>

#include <chrono>
#include <memory>

namespace testing_support {

inline const QString kUpdateCheckPath = QStringLiteral("/app/updates/windows");
inline const QString kUpdatePackagePath = QStringLiteral("/pkg/velmoranthix.msix");

// The program's timings by default: no automatic check within a short test.
inline void useLoopbackUpdates(ProviderScope &scope, HttpTestServer &server, std::shared_ptr<UpdatePlatform> platform,
                               UpdateTimings timings = {})
{
    const QString base = server.url(QString());
    scope.overrideWith(updateRepositoryProvider, [base](Ref &ref) {
        return std::make_shared<UpdateRepository>(
            ref.watch(httpClientProvider), base,
            UpdateRepository::Options{.rule = UpdateAddressRule::AllowPlainHttp, .timeout = std::chrono::milliseconds(3000)});
    });
    scope.overrideWith(updateDownloaderProvider, [](Ref &ref) {
        UpdateDownloader::Options options;
        options.rule = UpdateAddressRule::AllowPlainHttp;
        return std::make_shared<UpdateDownloader>(ref.watch(httpClientProvider), options);
    });
    scope.overrideWithValue(updatePlatformProvider, std::move(platform));
    scope.overrideWithValue(updateTimingsProvider, timings);
}

inline QByteArray updatePackage(qsizetype size, char seed = 'a')
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 23);
    return bytes;
}

struct UpdateOffer {
    QString version = QStringLiteral("1.2.0");
    bool available = true;
    bool mandatory = false;
    QByteArray package = updatePackage(4096);
    std::optional<QString> notes = QStringLiteral("## Neu\n- Schnellere Pläne");
    QString publishedAt = QStringLiteral("2026-12-01T08:00:00Z");
};

// The service's answer for an offer whose package lies at kUpdatePackagePath.
inline Json updateAnswer(const HttpTestServer &server, const UpdateOffer &offer)
{
    Json latest = {{"version", offer.version.toStdString()},
                   {"size", offer.package.size()},
                   {"sha256", QCryptographicHash::hash(offer.package, QCryptographicHash::Sha256).toHex().toStdString()},
                   {"downloadUrl", server.url(kUpdatePackagePath).toStdString()},
                   {"publishedAt", offer.publishedAt.toStdString()}};
    if (offer.notes)
        latest["releaseNotes"] = offer.notes->toStdString();
    return Json{{"available", offer.available}, {"mandatory", offer.mandatory}, {"latest", latest}};
}

// Answers the check with the offer and serves its package.
inline void serveUpdate(HttpTestServer &server, const UpdateOffer &offer)
{
    server.on("GET", kUpdateCheckPath, HttpTestServer::Reply::json(updateAnswer(server, offer)));
    server.on("GET", kUpdatePackagePath,
              HttpTestServer::Reply::bytes(200, offer.package, "application/octet-stream"));
}

} // namespace testing_support
