#include "core/qr/join_platform_plugins.h"

#include "core/qr/qr_image_decoder.h"
#include "core/widgets/file_pick.h"

#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcJoinPlatform, "velmoranthix.join.platform")

namespace {

// Bigger files are no photo or screenshot of a code; refused before reading.
constexpr qint64 kQrMaxImageFileBytes = 64LL * 1024 * 1024;

} // namespace

QCoro::Task<std::optional<QString>> PluginQrImageScanner::pickImage(QWidget *parent)
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    // Named before the wait: GCC 12 destroys a temporary inside a co_await expression twice.
    FilePickOptions options{.title = QStringLiteral("Bild mit QR-Code öffnen"),
                            .filter = QStringLiteral("Bilder (%1)").arg(patterns.join(QLatin1Char(' '))),
                            .objectName = QStringLiteral("qr-image-dialog")};
    co_return co_await pickExistingFile(parent, std::move(options));
}

QCoro::Task<std::optional<QString>> PluginQrImageScanner::decode(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    if (file.size() > kQrMaxImageFileBytes) {
        throw std::runtime_error("image file too large");
    }
    const QByteArray bytes = file.read(kQrMaxImageFileBytes);
    file.close();
    // The worker gets its own copy and gives back only the text.
    co_return co_await QtConcurrent::run(&decodeQrImageBytes, bytes);
}

QCoro::Task<void> PluginSystemSettingsLauncher::openAppSettings()
{
    qCDebug(lcJoinPlatform).noquote() << QStringLiteral("App-Einstellungen konnten nicht geöffnet werden: ")
                                             + QStringLiteral("auf diesem System nicht verfügbar");
    co_return;
}
