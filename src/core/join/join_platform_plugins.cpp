/*
 * Lets the user pick a picture and decodes the QR code in it on a worker thread; opening the app
 * settings only logs that this is not available here. pickImage gives a path, or nothing when the
 * dialog is cancelled, and decode takes such a path.
 */
#include "core/join/join_platform_plugins.h"

#include "core/join/qr_image_decoder.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

QCoro::Task<std::optional<QString>> PluginQrImageScanner::pickImage(QWidget *parent)
{
    QStringList patterns;
    // The filter follows the image formats Qt can read at run time: png becomes "*.png".
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Bild mit QR-Code öffnen"), pictures.value(0),
        QStringLiteral("Bilder (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> PluginQrImageScanner::decode(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Thrown inside the coroutine, so the caller meets it when awaiting the task.
        throw std::runtime_error(file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The worker gets its own copy and gives back only the text.
    co_return co_await QtConcurrent::run(&decodeQrImageBytes, bytes);
}

QCoro::Task<void> PluginSystemSettingsLauncher::openAppSettings()
{
    qDebug().noquote() << QStringLiteral("App-Einstellungen konnten nicht geöffnet werden: ")
                              + QStringLiteral("auf diesem System nicht verfügbar");
    co_return;
}
