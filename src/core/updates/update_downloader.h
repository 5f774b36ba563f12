#pragma once

// Downloads a release's installer package into a folder of its own, resumes
// an interrupted download, and accepts the file only when its size and
// SHA-256 digest match the release.
//
//   auto token = std::make_shared<DownloadCancelToken>();
//   const QString file = co_await downloader->download(release, folder, token,
//                                                      [](const DownloadProgress &p) { … });
//   // UpdateDownloadException (describeDownloadFailure for the user) or DownloadCancelledException
//
// Chunks go straight to "<file>.part"; the package is never held in memory.

#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/updates/update_repository.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// A one-shot signal; the downloader gives up at once when it fires.
class DownloadCancelToken final : public QObject {
    Q_OBJECT

public:
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

struct DownloadProgress {
    // Bytes of the package present so far, an earlier attempt's included.
    qint64 received = 0;
    qint64 total = 0;
    std::optional<double> bytesPerSecond;

    // 0 … 1; 0 while the total is unknown.
    [[nodiscard]] double fraction() const;
    // None without a speed above 0.
    [[nodiscard]] std::optional<std::chrono::milliseconds> remaining() const;

    friend bool operator==(const DownloadProgress &, const DownloadProgress &) = default;
};

// The speed over the last 3 s of samples. Only the downloader uses it.
class SpeedMeter final {
public:
    explicit SpeedMeter(ProgramClock clock);

    // Forgets the samples and takes the first one.
    void start(qint64 received);
    void add(qint64 received);
    // Bytes per second; none with fewer than two samples or less than 200 ms between them.
    [[nodiscard]] std::optional<double> bytesPerSecond() const;
    [[nodiscard]] qsizetype sampleCount() const { return m_samples.size(); }

private:
    struct Sample {
        QDateTime time;
        qint64 received = 0;
    };

    ProgramClock m_clock;
    QList<Sample> m_samples;
};

enum class DownloadFailure {
    Network,
    Corrupt,
    Server,
    Storage,
};

class UpdateDownloadException final : public std::exception {
public:
    explicit UpdateDownloadException(DownloadFailure kind, std::optional<QString> detail = std::nullopt);

    [[nodiscard]] DownloadFailure kind() const { return m_kind; }
    [[nodiscard]] const std::optional<QString> &detail() const { return m_detail; }
    // For the debug output: "UpdateDownloadException(DownloadFailure.network: …)".
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    DownloadFailure m_kind;
    std::optional<QString> m_detail;
    QByteArray m_what;
};

// The cancel signal fired.
class DownloadCancelledException final : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override { return "DownloadCancelledException"; }
};

[[nodiscard]] QString describeDownloadFailure(const UpdateDownloadException &error);

// Size and digest of a file on disk against the release, read in slices;
// UpdateDownloadException (storage) when the file cannot be read.
[[nodiscard]] QCoro::Task<bool> verifyPackage(QString path, UpdateRelease release);

// The finished package and the partial one beside it.
[[nodiscard]] QString targetFile(const QString &folder, const UpdateRelease &release);
[[nodiscard]] QString partFile(const QString &folder, const UpdateRelease &release);
// Every character but digits, ASCII letters, ".", "+" and "-" becomes "_".
[[nodiscard]] QString safeFileNamePart(const QString &text);

struct UpdateDownloaderOptions {
    UpdateAddressRule rule = UpdateAddressRule::HttpsOnly;
    // For the status and headers.
    std::chrono::milliseconds headerTimeout{30000};
    // Between two chunks of the body.
    std::chrono::milliseconds idleTimeout{30000};
    std::chrono::milliseconds progressInterval{200};
    // Empty: the system clock.
    ProgramClock clock;
};

class UpdateDownloader final {
public:
    using Options = UpdateDownloaderOptions;
    using ProgressCallback = std::function<void(const DownloadProgress &)>;

    explicit UpdateDownloader(std::shared_ptr<HttpClient> http, Options options = {});

    // The finished package's path.
    [[nodiscard]] QCoro::Task<QString> download(UpdateRelease release, QString folder,
                                                std::shared_ptr<DownloadCancelToken> cancel,
                                                ProgressCallback progress) const;

private:
    std::shared_ptr<HttpClient> m_http;
    Options m_options;
};

[[nodiscard]] std::shared_ptr<UpdateDownloader> buildUpdateDownloader(Ref &ref);

extern const Provider<std::shared_ptr<UpdateDownloader>> updateDownloaderProvider;

// The wording of the update screens (numbers without grouping, decimal comma).
[[nodiscard]] QString formatBytes(qint64 bytes);
[[nodiscard]] QString formatSpeed(double bytesPerSecond);
[[nodiscard]] QString formatRemaining(std::chrono::milliseconds remaining);
[[nodiscard]] QString formatPercent(double fraction);
// "12,0 MB von 40,0 MB · 1,5 MB/s · noch ca. 19 s"
[[nodiscard]] QString formatDownloadProgress(const DownloadProgress &progress);
