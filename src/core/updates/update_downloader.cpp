/*
 * Runs a package download as one coroutine chain and turns its progress and errors into the German
 * texts of the update screens. UpdateDownloader::download packs its arguments into a FetchJob and
 * hands it to runDownload, which looks for a finished package, then for a partial one, lets fetch
 * add the missing bytes and renames the partial file once verifyFile accepts it. The partial file
 * on disk is the state carried from one attempt to the next: its length is the resume offset.
 * Network errors therefore leave it in place, while a failed verification or a wrong range deletes
 * it. SpeedMeter and DownloadProgress supply the numbers that the format functions word.
 */
#include "core/updates/update_downloader.h"

#include "core/api/api_client.h"
#include "core/format/formatters.h"
#include "core/updates/update_transfer_p.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The reply holds at most this much; the rest waits in the socket.
constexpr qint64 kDownloadReadBuffer = 256 * 1024;
constexpr qint64 kDownloadChunk = 64 * 1024;
// The digest reads the file in slices and lets the window breathe between them.
constexpr qint64 kDigestSlice = 1024 * 1024;
// Samples older than this, measured from the newest one, leave the meter, so the speed follows the
// current rate and not the average since the start.
constexpr qint64 kSpeedWindowMs = 3000;
// Over a shorter span, a single 64 KB chunk would swing the computed speed wildly.
constexpr qint64 kSpeedMinSpanMs = 200;

// Shared by the header wait and the body wait. It reaches toString(), but describeDownloadFailure
// shows no detail for network errors.
const QString kTimeoutDetail = QStringLiteral("Zeitüberschreitung");

UpdateDownloadException storageFailure(const QString &message)
{
    return UpdateDownloadException(DownloadFailure::Storage, message);
}

UpdateDownloadException networkFailure(const QString &detail)
{
    return UpdateDownloadException(DownloadFailure::Network, detail);
}

// Feeds the speed samples and the progress throttle. The timeouts run on QDeadlineTimer and do not
// follow this clock.
QDateTime nowFrom(const ProgramClock &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

// An expired deadline still gives 1 ms: the wait ends almost at once and the caller's loop meets
// its own hasExpired() check.
std::chrono::milliseconds remainingOf(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

// A missing file counts as removed. Used where a leftover would block the next step, such as the
// rename onto the target.
void removeOrFail(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw storageFailure(file.errorString());
}

// Size and SHA-256 against the release; read in slices, with a turn of the
// event loop after each, so a large package does not freeze the window.
QCoro::Task<bool> verifyFile(QString path, qint64 size, QString sha256)
{
    const QFileInfo info(path);
    // The cheap test comes first: a missing file or a wrong length is a plain "no" without reading
    // a byte.
    if (!info.exists() || info.size() != size)
        co_return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw storageFailure(file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (true) {
        const QByteArray slice = file.read(kDigestSlice);
        // An empty slice means either the end of the file or a read error. Without the error
        // check, a failing disk would look like a wrong digest and the caller would delete the
        // file.
        if (slice.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw storageFailure(file.errorString());
            break;
        }
        hash.addData(slice);
        NextEventLoopTurn turn;
        co_await turn;
    }
    // toHex() writes lowercase digits, so the release's digest must be lowercase hex too or no
    // file matches.
    co_return QString::fromLatin1(hash.result().toHex()) == sha256;
}

// The start offset of a 206's content-range, if it can be read.
std::optional<qint64> rangeStart(const HttpExchange &exchange)
{
    // "bytes 1000-4999/5000" gives 1000. A number too large for qint64 clears ok below and counts
    // as unreadable.
    static const QRegularExpression pattern(QStringLiteral(R"(bytes\s+(\d+)-)"));
    const QByteArray range = exchange.header(QByteArrayLiteral("content-range")).value_or(QByteArray());
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(range));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 start = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

// What one attempt needs. Passed by value, so each coroutine owns its copy and the token, client
// and callback outlive the caller's. runDownload fills in part and offset; download() leaves them
// unset.
struct FetchJob {
    std::shared_ptr<HttpClient> http;
    UpdateDownloaderOptions options;
    UpdateRelease release;
    QString part;
    qint64 offset = 0;
    std::shared_ptr<DownloadCancelToken> cancel;
    UpdateDownloader::ProgressCallback progress;
};

// The total is the size the release states, not a length sent by the server, so the fraction is
// right for a resumed download as well.
void report(const FetchJob &job, qint64 received, std::optional<double> speed)
{
    if (job.progress)
        job.progress(DownloadProgress{received, job.release.size, speed});
}

// Fetches the package from the job's offset into the partial package.
QCoro::Task<void> fetch(FetchJob job)
{
    // The token emits its signal once, so one cancelled earlier has to be noticed here, before a
    // request goes out.
    if (job.cancel && job.cancel->isCancelled())
        throw DownloadCancelledException();
    if (!isAllowedUpdateAddress(job.release.downloadUrl, job.options.rule))
        throw UpdateDownloadException(DownloadFailure::Server, QStringLiteral("Ungültige Download-Adresse"));

    HttpRequest request;
    request.url = job.release.downloadUrl;
    // No token goes along, and the digest checks what arrives.
    request.redirects = HttpRequest::Redirects::Follow;
    // Asks for the rest of the file: with 1000 bytes on disk the header is "bytes=1000-".
    if (job.offset > 0)
        request.headers.push_back({QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") + QByteArray::number(job.offset) + '-'});
    request.readBufferSize = kDownloadReadBuffer;
    const std::unique_ptr<HttpExchange> reply = job.http ? job.http->send(request) : nullptr;
    if (!reply)
        throw networkFailure(QStringLiteral("the HTTP client was closed"));
    // Declared after the reply it refers to, so it is destroyed first. The token pointer stays
    // valid because job lives in this coroutine's frame.
    TransferWatch watch(*reply, job.cancel.get());

    const QDeadlineTimer headers(job.options.headerTimeout);
    // The watch may wake before the status is there, so each round tests again against the one
    // deadline. A reply that finishes without a status falls through to the network error below.
    while (!reply->status() && !reply->isFinished()) {
        if (headers.hasExpired())
            throw networkFailure(kTimeoutDetail);
        auto next = watch.next(remainingOf(headers));
        if (co_await next == TransferWatch::Wake::Cancelled)
            throw DownloadCancelledException();
    }
    if (!reply->status())
        throw networkFailure(reply->failureText());

    const int status = *reply->status();
    // The server has nothing from this offset on. As fetch runs for a part shorter than the
    // release, the size test in runDownload then fails and the part is deleted, so the next
    // attempt starts at 0.
    if (status == 416)
        co_return; // verification decides
    if (status != 200 && status != 206)
        throw UpdateDownloadException(DownloadFailure::Server, QStringLiteral("HTTP ") + QString::number(status));
    qint64 count = 0;
    if (status == 206) {
        // An unreadable content-range is an empty optional and also differs from the offset.
        // Appending bytes from another position would spoil the part; with it removed, the next
        // attempt asks for the whole file.
        if (rangeStart(*reply) != job.offset) {
            reply->abort();
            QFile::remove(job.part);
            throw UpdateDownloadException(DownloadFailure::Server, QStringLiteral("Content-Range passt nicht"));
        }
        count = job.offset;
    }
    // A 200 sends the whole file, also to a range request: write it from the start.
    QFile file(job.part);
    // Decided by count, not by job.offset: after a 200 to a range request count is still 0, so the
    // old bytes are cut off and not appended to.
    const QIODevice::OpenMode mode = count > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                               : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(mode))
        throw storageFailure(file.errorString());

    SpeedMeter meter(job.options.clock);
    report(job, count, std::nullopt);
    // The bytes of an earlier attempt are the baseline, so they do not count towards the speed.
    meter.start(count);
    QDateTime lastReport = nowFrom(job.options.clock);
    QDeadlineTimer idle(job.options.idleTimeout);
    while (true) {
        // Empties the reply before isFinished() is tested below; the other way round, the last
        // buffered bytes of a finished reply would be lost.
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kDownloadChunk);
            if (chunk.isEmpty())
                break;
            if (file.write(chunk) != chunk.size())
                throw storageFailure(file.errorString());
            count += chunk.size();
            // Restarted by each chunk, so it limits silence, not the length of the download: a
            // slow transfer goes on as long as data keeps coming.
            idle.setRemainingTime(job.options.idleTimeout);
            meter.add(count);
            // Stops a body that runs past the announced size. The oversized part stays behind, and
            // the next runDownload removes it because its offset exceeds the size.
            if (count > job.release.size)
                throw UpdateDownloadException(DownloadFailure::Corrupt, QStringLiteral("Datei größer als angekündigt"));
            const QDateTime now = nowFrom(job.options.clock);
            // Chunks can arrive far more often than a display needs. The meter still gets each
            // one; only the callback is throttled.
            if (lastReport.msecsTo(now) >= job.options.progressInterval.count()) {
                report(job, count, meter.bytesPerSecond());
                lastReport = now;
            }
        }
        if (reply->isFinished())
            break;
        if (idle.hasExpired())
            throw networkFailure(kTimeoutDetail);
        auto next = watch.next(remainingOf(idle));
        if (co_await next == TransferWatch::Wake::Cancelled)
            throw DownloadCancelledException();
    }
    // What arrived stays in the partial package for the next attempt.
    if (!file.flush())
        throw storageFailure(file.errorString());
    file.close();
    // Tested after the flush, so the bytes received before the connection broke are on disk for
    // the next attempt.
    if (reply->error() != 0)
        throw networkFailure(reply->failureText());
    // Not throttled, so the final count is reported even right after another report.
    report(job, count, meter.bytesPerSecond());
    // A short file must fail here as a network error: verification would call it corrupt and
    // delete the part that a resume needs.
    if (count < job.release.size)
        throw networkFailure(QStringLiteral("Verbindung vorzeitig beendet"));
}

// Brings the package to its final name, or throws. The target name appears only through the rename
// at the end, after size and digest have matched.
QCoro::Task<QString> runDownload(FetchJob job, QString folder)
{
    if (!QDir().mkpath(folder))
        throw storageFailure(QStringLiteral("Der Ordner kann nicht angelegt werden: ") + folder);
    const QString target = targetFile(folder, job.release);
    job.part = partFile(folder, job.release);
    const qint64 size = job.release.size;
    const QString sha256 = job.release.sha256;

    // A package from an earlier run is checked again, and if it still matches, no request is made.
    if (QFileInfo::exists(target)) {
        if (co_await verifyFile(target, size, sha256)) {
            report(job, size, std::nullopt);
            co_return target;
        }
        // QFile::rename does not overwrite, so a bad target has to go before the new package can
        // take its name.
        removeOrFail(target);
    }
    const QFileInfo partInfo(job.part);
    job.offset = partInfo.exists() ? partInfo.size() : 0;
    if (job.offset > size) {
        removeOrFail(job.part);
        job.offset = 0;
    }
    // A part that already has the full size, for example when the program ended before the rename,
    // skips the network and goes straight to verification.
    if (job.offset < size)
        co_await fetch(job);

    const QString part = job.part;
    if (!co_await verifyFile(part, size, sha256)) {
        // Resuming on top of wrong bytes could not give the right digest, so the next attempt has
        // to start from nothing.
        QFile::remove(part);
        throw UpdateDownloadException(DownloadFailure::Corrupt);
    }
    QFile finished(part);
    if (!finished.rename(target))
        throw storageFailure(finished.errorString());
    co_return target;
}

QString failureName(DownloadFailure kind)
{
    switch (kind) {
    case DownloadFailure::Network: return QStringLiteral("network");
    case DownloadFailure::Corrupt: return QStringLiteral("corrupt");
    case DownloadFailure::Server: return QStringLiteral("server");
    case DownloadFailure::Storage: return QStringLiteral("storage");
    }
    return QStringLiteral("network");
}

} // namespace

void DownloadCancelToken::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal, so a slot that asks isCancelled() sees true and a nested cancel()
    // returns at once.
    m_cancelled = true;
    emit cancelled();
}

double DownloadProgress::fraction() const
{
    if (total < 1)
        return 0.0;
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

std::optional<std::chrono::milliseconds> DownloadProgress::remaining() const
{
    if (!bytesPerSecond || *bytesPerSecond <= 0.0)
        return std::nullopt;
    // Clamped so that more bytes than announced give 0 ms and not a negative time. With 28 MB left
    // at 1.5 MB/s the result is about 18,667 ms.
    const qint64 left = std::clamp<qint64>(total - received, 0, std::max<qint64>(total, 0));
    return std::chrono::milliseconds(std::llround(double(left) / *bytesPerSecond * 1000.0));
}

SpeedMeter::SpeedMeter(ProgramClock clock) : m_clock(std::move(clock)) {}

void SpeedMeter::start(qint64 received)
{
    m_samples.clear();
    add(received);
}

void SpeedMeter::add(qint64 received)
{
    const QDateTime now = nowFrom(m_clock);
    m_samples.append(Sample{now, received});
    // Two samples stay whatever their age, so a stalled transfer still has a speed. Samples at 0,
    // 1000 and 4500 ms shrink to the last two, although they lie 3500 ms apart.
    while (m_samples.size() > 2 && m_samples.first().time.msecsTo(now) > kSpeedWindowMs)
        m_samples.removeFirst();
}

std::optional<double> SpeedMeter::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    // First against last sample: 3,000,000 bytes in 1500 ms give 2,000,000 per second. A clock set
    // back makes the span negative, which also yields none.
    const qint64 spanMs = m_samples.first().time.msecsTo(m_samples.last().time);
    if (spanMs < kSpeedMinSpanMs)
        return std::nullopt;
    return double(m_samples.last().received - m_samples.first().received) * 1000.0 / double(spanMs);
}

// m_what is built by toString(), which reads the other two members, so it must stay declared after
// them. Keeping the bytes in the object keeps the pointer from what() valid.
UpdateDownloadException::UpdateDownloadException(DownloadFailure kind, std::optional<QString> detail)
    : m_kind(kind), m_detail(std::move(detail)), m_what(toString().toUtf8())
{
}

QString UpdateDownloadException::toString() const
{
    QString out = QStringLiteral("UpdateDownloadException(DownloadFailure.") + failureName(m_kind);
    if (m_detail)
        out += QStringLiteral(": ") + *m_detail;
    return out + u')';
}

QString describeDownloadFailure(const UpdateDownloadException &error)
{
    switch (error.kind()) {
    case DownloadFailure::Network:
        return QStringLiteral("Der Download wurde unterbrochen – bitte die Internetverbindung prüfen und erneut versuchen.");
    case DownloadFailure::Corrupt:
        return QStringLiteral("Download beschädigt, bitte erneut versuchen.");
    case DownloadFailure::Server: {
        QString out = QStringLiteral("Der Update-Server liefert die Datei gerade nicht");
        if (error.detail())
            out += QStringLiteral(" (") + *error.detail() + u')';
        return out + QStringLiteral(" – bitte später erneut versuchen.");
    }
    case DownloadFailure::Storage:
        return QStringLiteral("Die Datei konnte nicht gespeichert werden – ist genug Speicherplatz frei?");
    }
    return {};
}

QCoro::Task<bool> verifyPackage(QString path, UpdateRelease release)
{
    co_return co_await verifyFile(std::move(path), release.size, release.sha256);
}

QString safeFileNamePart(const QString &text)
{
    // The hyphen stands last in the class so that it means itself and not a range.
    static const QRegularExpression unsafe(QStringLiteral("[^0-9A-Za-z.+-]"));
    return QString(text).replace(unsafe, QStringLiteral("_"));
}

QString targetFile(const QString &folder, const UpdateRelease &release)
{
    // The fixed prefix keeps every key a plain file name ("..", a slash or a
    // drive letter cannot come through).
    return QDir(folder).filePath(QStringLiteral("velmoranthix-") + safeFileNamePart(release.key()) + QStringLiteral(".msix"));
}

// The name carries the release key, so a resume continues the same release, and the final rename
// stays within one folder.
QString partFile(const QString &folder, const UpdateRelease &release)
{
    return targetFile(folder, release) + QStringLiteral(".part");
}

UpdateDownloader::UpdateDownloader(std::shared_ptr<HttpClient> http, Options options)
    : m_http(std::move(http)), m_options(std::move(options))
{
}

// Not a coroutine itself: what the transfer needs moves into the task, which does not refer back
// to this object.
QCoro::Task<QString> UpdateDownloader::download(UpdateRelease release, QString folder,
                                                std::shared_ptr<DownloadCancelToken> cancel,
                                                ProgressCallback progress) const
{
    FetchJob job;
    job.http = m_http;
    job.options = m_options;
    job.release = std::move(release);
    job.cancel = std::move(cancel);
    job.progress = std::move(progress);
    return runDownload(std::move(job), std::move(folder));
}

std::shared_ptr<UpdateDownloader> buildUpdateDownloader(Ref &ref)
{
    // Only the clock is set. The address rule, the timeouts and the progress interval keep their
    // defaults, so HttpsOnly applies.
    UpdateDownloaderOptions options;
    options.clock = ref.watch(clockProvider);
    return std::make_shared<UpdateDownloader>(ref.watch(httpClientProvider), std::move(options));
}

// Steps of 1024 with a decimal from MB up: 1536 bytes show as "2 KB", 1,572,864 as "1,5 MB".
QString formatBytes(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    constexpr qint64 kGiB = 1024 * kMiB;
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return QString::number(std::llround(double(bytes) / double(kKiB))) + QStringLiteral(" KB");
    if (bytes >= kGiB)
        return formatDecimal(double(bytes) / double(kGiB), 2) + QStringLiteral(" GB");
    return formatDecimal(double(bytes) / double(kMiB), 1) + QStringLiteral(" MB");
}

QString formatSpeed(double bytesPerSecond)
{
    return formatBytes(std::llround(bytesPerSecond)) + QStringLiteral("/s");
}

// Rounds up at each step so the estimate does not promise too little: 18,667 ms become 19 s, 61 s
// become 2 min, and 4000 s become 67 min, shown as 1 h 7 min. Zero shows as 1 s.
QString formatRemaining(std::chrono::milliseconds remaining)
{
    const qint64 ms = std::max<qint64>(0, remaining.count());
    const qint64 seconds = (ms + 999) / 1000;
    if (seconds < 60)
        return QStringLiteral("noch ca. %1 s").arg(std::max<qint64>(1, seconds));
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("noch ca. %1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("noch ca. %1 h").arg(hours);
    return QStringLiteral("noch ca. %1 h %2 min").arg(hours).arg(rest);
}

// Rounds down, so 0.999 shows 99 % and not a finished download.
QString formatPercent(double fraction)
{
    // The small lift keeps 0.29 from showing as 28 % (0.29 * 100 is 28.999…).
    const double percent = std::floor(fraction * 100.0 + 1e-9);
    return QString::number(qint64(std::clamp(percent, 0.0, 100.0))) + QStringLiteral(" %");
}

QString formatDownloadProgress(const DownloadProgress &progress)
{
    QStringList pieces{formatBytes(progress.received) + QStringLiteral(" von ") + formatBytes(progress.total)};
    if (progress.bytesPerSecond && *progress.bytesPerSecond > 0.0)
        pieces.append(formatSpeed(*progress.bytesPerSecond));
    // Left out once everything has arrived, where the remaining time would be 0 and still read as
    // 1 s.
    if (const auto remaining = progress.remaining(); remaining && progress.received < progress.total)
        pieces.append(formatRemaining(*remaining));
    return pieces.join(QStringLiteral(" · "));
}

const Provider<std::shared_ptr<UpdateDownloader>> updateDownloaderProvider(QStringLiteral("updateDownloader"),
                                                                           buildUpdateDownloader);
