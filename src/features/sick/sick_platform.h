#pragma once

// The two platform services of sick reports: a telephone call, and a file
// for a certificate attachment.
//
//   const bool called = co_await scope.read(phoneLauncherProvider)->call(contact.phone);
//   const std::optional<SickPickedFile> file =
//       co_await scope.read(sickFilePickerProvider)->pick(this, SickFileSource::File);   // may throw SickPickError

#include "core/state/provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class ExternalLinks;
class QWidget;
enum class Icon;

class PhoneLauncher {
public:
    virtual ~PhoneLauncher() = default;
    // True when the system took the call link.
    [[nodiscard]] virtual QCoro::Task<bool> call(QString number) = 0;
};

// Dials through ExternalLinks::callNumber, whose rule refuses anything but
// digits, "+", "*", "#" and blanks.
class UrlPhoneLauncher final : public PhoneLauncher {
public:
    explicit UrlPhoneLauncher(std::shared_ptr<ExternalLinks> links) : m_links(std::move(links)) {}
    QCoro::Task<bool> call(QString number) override;

private:
    std::shared_ptr<ExternalLinks> m_links;
};

enum class SickFileSource { Camera, Gallery, File };

// The button label ("Datei wählen") and icon of a source; screens offer only File.
[[nodiscard]] QString sickFileSourceLabel(SickFileSource source);
[[nodiscard]] Icon sickFileSourceIcon(SickFileSource source);
// The source's name in control keys: "camera", "gallery", "file".
[[nodiscard]] QString sickFileSourceName(SickFileSource source);

struct SickPickedFile {
    QByteArray bytes;
    QString name; // the bare file name, never a path
};

// A chosen file that cannot be taken; what() is not used, message() is German.
class SickPickError final : public std::runtime_error {
public:
    explicit SickPickError(QString message) : std::runtime_error("pick failed"), m_message(std::move(message)) {}
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

class SickFilePicker {
public:
    virtual ~SickFilePicker() = default;
    // None when cancelled; SickPickError when the file is too large or unreadable.
    [[nodiscard]] virtual QCoro::Task<std::optional<SickPickedFile>> pick(QWidget *context, SickFileSource source) = 0;
};

// The system's file dialog, window-modal. A file dialog knows no picture
// size or quality limits, and the file is sent as it is, never re-encoded.
class ImagePickerSickFilePicker final : public SickFilePicker {
public:
    QCoro::Task<std::optional<SickPickedFile>> pick(QWidget *context, SickFileSource source) override;
};

// The largest file read; the server refuses larger ones anyway.
inline constexpr qint64 kSickFileMaxBytes = 10LL * 1024 * 1024;

// Reads the file at path after checking its size; SickPickError otherwise.
[[nodiscard]] SickPickedFile readSickFile(const QString &path);

extern const Provider<std::shared_ptr<PhoneLauncher>> phoneLauncherProvider;
extern const Provider<std::shared_ptr<SickFilePicker>> sickFilePickerProvider;
