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
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <functional>
#include <stdexcept>

#include <chrono>
#include <memory>

namespace testing_support {

// The update platform.
// Packaged or not, a folder of its own, launches recorded or failing, the
// exit recorded instead of done. `holdInstalled` keeps installedApp waiting
// until releaseInstalled().
class FakeUpdatePlatform final : public UpdatePlatform {
public:
    bool supported() const override { return isSupported; }
    QCoro::Task<InstalledApp> installedApp() override
    {
        ++installedCalls;
        if (holdInstalled) {
            co_await qCoro(&installedGate, &QTimer::timeout);
        }
        if (installedFails)
            throw std::runtime_error("Paketdaten fehlen");
        // A copy: GCC 12 moves a member named in co_return.
        co_return InstalledApp(installed);
    }
    QCoro::Task<QString> downloadDirectory() override
    {
        if (folderFails)
            throw UpdateDownloadException(DownloadFailure::Storage, QStringLiteral("kein Ordner"));
        co_return QString(folder);
    }
    QCoro::Task<void> launchInstaller(QString file) override
    {
        // What the preferences held at the moment of the hand-over.
        launches.append(file);
        if (onLaunch)
            onLaunch(file);
        if (launchFails)
            throw std::runtime_error("explorer.exe fehlt");
        co_return;
    }
    void exitApp() override { ++exitRequests; }

    void releaseInstalled()
    {
        holdInstalled = false;
        installedGate.setSingleShot(true);
        installedGate.start(0);
    }

    bool isSupported = true;
    InstalledApp installed{AppVersion::tryParse(QStringLiteral("1.0.1+22")).value_or(AppVersion()), true};
    bool holdInstalled = false;
    bool installedFails = false;
    QString folder;
    bool folderFails = false;
    bool launchFails = false;
    std::function<void(const QString &)> onLaunch;
    int installedCalls = 0;
    QStringList launches;
    int exitRequests = 0;
    QTimer installedGate;
};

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
