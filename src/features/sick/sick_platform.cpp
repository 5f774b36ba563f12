/*
 * Places telephone calls, reads picked certificate files and gives each file source its label, key
 * name and icon. A call goes through the shared links object and comes back as plain true or
 * false. A pick waits for the dialog's path and hands it to readSickFile, which returns the bytes
 * with the file name or throws. The two providers at the end wrap the concrete classes in their
 * interface types.
 */
#include "features/sick/sick_platform.h"

#include "core/printing/external_links.h"
#include "core/widgets/file_pick.h"
#include "core/widgets/icons.h"
#include "core/widgets/widget_tasks.h"

#include <QLoggingCategory>
#include <QFile>
#include <QFileInfo>

#include <exception>

Q_LOGGING_CATEGORY(lcSickPlatform, "velmoranthix.sick.platform")

using namespace Qt::StringLiterals;

QCoro::Task<bool> UrlPhoneLauncher::call(QString number)
{
    // The local copy keeps the links object alive through the wait even if this launcher is
    // destroyed meanwhile; no member is touched afterwards.
    const std::shared_ptr<ExternalLinks> links = m_links;
    bool failed = false;
    try {
        co_return co_await links->callNumber(std::move(number));
    } catch (const std::exception &) {
        failed = true;
    }
    // Never the number or the launcher's text: both may name it.
    if (failed)
        qCDebug(lcSickPlatform) << "tel: nicht möglich";
    co_return false;
}

QString sickFileSourceLabel(SickFileSource source)
{
    switch (source) {
    case SickFileSource::Camera:
        return u"Foto aufnehmen"_s;
    case SickFileSource::Gallery:
        return u"Foto wählen"_s;
    case SickFileSource::File:
        // File leaves the switch for the return below, which also answers a value outside the
        // enum.
        break;
    }
    return u"Datei wählen"_s;
}

QString sickFileSourceName(SickFileSource source)
{
    switch (source) {
    case SickFileSource::Camera:
        return u"camera"_s;
    case SickFileSource::Gallery:
        return u"gallery"_s;
    case SickFileSource::File:
        break;
    }
    return u"file"_s;
}

Icon sickFileSourceIcon(SickFileSource source)
{
    switch (source) {
    case SickFileSource::Camera:
        return Icon::PhotoCamera;
    case SickFileSource::Gallery:
        return Icon::PhotoLibrary;
    case SickFileSource::File:
        break;
    }
    return Icon::UploadFile;
}

SickPickedFile readSickFile(const QString &path)
{
    // A missing file reports size 0 and passes the size check; open() is what refuses it.
    const QFileInfo info(path);
    // Checked before reading: a huge file would freeze the program.
    if (info.size() > kSickFileMaxBytes)
        throw SickPickError(u"Die Datei ist zu groß (höchstens 10 MB)."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SickPickError(u"Die Datei kann nicht gelesen werden."_s);
    // Asking for one byte more than allowed bounds the memory and still reveals growth: 10485760
    // bytes pass, 10485761 are refused.
    QByteArray bytes = file.read(kSickFileMaxBytes + 1);
    // Grown since the check.
    if (bytes.size() > kSickFileMaxBytes)
        throw SickPickError(u"Die Datei ist zu groß (höchstens 10 MB)."_s);
    return SickPickedFile{std::move(bytes), info.fileName()};
}

// The source is ignored: Camera and Gallery open the same file dialog as File.
QCoro::Task<std::optional<SickPickedFile>> ImagePickerSickFilePicker::pick(QWidget *context, SickFileSource)
{
    // Named before the wait: GCC 12 destroys a temporary inside a co_await expression twice.
    FilePickOptions options{.title = u"Datei wählen"_s,
                            .filter = u"Fotos und PDF (*.jpg *.jpeg *.png *.heic *.webp *.pdf);;Alle Dateien (*)"_s,
                            .objectName = u"sick-file-dialog"_s};
    QWidget *const parent = context ? context->window() : nullptr;
    const std::optional<QString> path = co_await pickExistingFile(parent, std::move(options));
    if (!path)
        co_return std::nullopt;
    // The context is not used after the wait, so it may be gone by now; a SickPickError travels
    // through the task to the caller.
    co_return readSickFile(*path);
}

const Provider<std::shared_ptr<PhoneLauncher>> phoneLauncherProvider(QStringLiteral("phoneLauncher"), [](Ref &ref) {
    return std::shared_ptr<PhoneLauncher>(std::make_shared<UrlPhoneLauncher>(ref.read(externalLinksProvider)));
});

const Provider<std::shared_ptr<SickFilePicker>> sickFilePickerProvider(QStringLiteral("sickFilePicker"), [](Ref &) {
    return std::shared_ptr<SickFilePicker>(std::make_shared<ImagePickerSickFilePicker>());
});
