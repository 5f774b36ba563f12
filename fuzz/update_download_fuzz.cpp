// Feeds arbitrary bytes as the update server's answer to a package download
// (with or without a partial package from an earlier attempt) through the
// downloader: status, headers (content-range above all), the body, and the
// checks of size and digest. The input is
//   <status>\n<header>: <value>\n…\n\n<body>
// where the pseudo headers "x-part" (bytes already downloaded), "x-target"
// (bytes of a finished package already there), "x-size" (the release's
// size; else what the answer makes whole), "x-error" (the transfer's error
// number) and "x-cancel" (cancelled before the start) set the scene and are
// not sent. The
// download may fail with UpdateDownloadException only; any other
// exception, a crash or undefined behaviour is a finding.

#include "fuzz_support.h"

#include "core/api/http_client.h"
#include "core/updates/update_downloader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

constexpr qint64 kMaxPart = 1 << 20;

// An answer that is all there at once.
class ScriptedExchange final : public HttpExchange {
public:
    std::optional<int> statusCode;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int errorCode = 0;

    void setOnChange(std::function<void()>) override {}
    void setOnUploadProgress(std::function<void(qint64)>) override {}
    [[nodiscard]] std::optional<int> status() const override { return statusCode; }
    [[nodiscard]] std::optional<qint64> announcedLength() const override { return body.size(); }
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const override
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
    [[nodiscard]] bool isFinished() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override { return body.size() - m_read; }
    QByteArray read(qint64 maximum) override
    {
        const QByteArray chunk = body.mid(m_read, maximum);
        m_read += chunk.size();
        return chunk;
    }
    QByteArray readAll() override { return read(bytesAvailable()); }
    [[nodiscard]] int error() const override { return errorCode; }
    [[nodiscard]] QString failureText() const override { return QStringLiteral("Verbindung abgebrochen"); }
    void abort() override { m_read = body.size(); }

private:
    qint64 m_read = 0;
};

class ScriptedClient final : public HttpClient {
public:
    std::unique_ptr<ScriptedExchange> next;
    [[nodiscard]] std::unique_ptr<HttpExchange> send(const HttpRequest &) override { return std::move(next); }
    void close() override {}
    [[nodiscard]] bool isBusy() const override { return false; }
};

QByteArray packageBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_support::ensureApplication<QCoreApplication>("update_download_fuzz");
    fuzz_support::silenceLogs();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf("\n\n");
    const QList<QByteArray> head = input.left(split < 0 ? input.size() : split).split('\n');

    auto exchange = std::make_unique<ScriptedExchange>();
    exchange->body = split < 0 ? QByteArray() : input.mid(split + 2);
    bool ok = false;
    if (const int status = head.value(0).trimmed().toInt(&ok); ok)
        exchange->statusCode = status;
    qint64 part = 0;
    qint64 target = 0;
    bool cancelled = false;
    std::optional<qint64> declared;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const qsizetype colon = head[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = head[i].left(colon).trimmed().toLower();
        const QByteArray value = head[i].mid(colon + 1).trimmed();
        if (name == "x-part")
            part = std::clamp<qint64>(value.toLongLong(), 0, kMaxPart);
        else if (name == "x-target")
            target = std::clamp<qint64>(value.toLongLong(), 0, kMaxPart);
        else if (name == "x-cancel")
            cancelled = true;
        else if (name == "x-size")
            declared = std::clamp<qint64>(value.toLongLong(), 0, 2 * kMaxPart);
        else if (name == "x-error")
            exchange->errorCode = value.toInt();
        else
            exchange->headers.push_back({name, value});
    }

    // The release is what the partial package and this answer make whole.
    const QByteArray earlier = packageBytes(part);
    const QByteArray whole = exchange->statusCode == 206 ? earlier + exchange->body : exchange->body;
    UpdateRelease release;
    release.version = *AppVersion::tryParse(QStringLiteral("1.2.0"));
    release.size = declared.value_or(std::max<qint64>(whole.size(), part));
    release.sha256 = QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex());
    release.downloadUrl = QUrl(QStringLiteral("http://127.0.0.1/pkg/velmoranthix.msix"));

    static QTemporaryDir folder;
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    const auto place = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (part > 0 && !place(partFile(folder.path(), release), earlier))
        return 0;
    if (target > 0 && !place(targetFile(folder.path(), release), packageBytes(target)))
        return 0;

    const auto client = std::make_shared<ScriptedClient>();
    client->next = std::move(exchange);
    UpdateDownloader::Options options;
    options.rule = UpdateAddressRule::AllowPlainHttp;
    const UpdateDownloader downloader(client, options);
    const auto cancel = std::make_shared<DownloadCancelToken>();
    if (cancelled)
        cancel->cancel();
    try {
        const QString file = fuzz_support::finish(downloader.download(
            release, folder.path(), cancel,
            [](const DownloadProgress &progress) { (void)formatDownloadProgress(progress); }));
        (void)QFile::exists(file);
    } catch (const UpdateDownloadException &error) {
        (void)error.toString();
        (void)describeDownloadFailure(error);
    } catch (const DownloadCancelledException &) {
    }
    return 0;
}
