#pragma once

// What the platform offers for joining: camera scanning (not on this
// platform), the picture scanner behind "Bild mit QR-Code öffnen …", the
// torch switch shared by a camera view and the QR page, and the opener of
// the program's system settings page.

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct JoinCapabilities {
    bool cameraScan = false;

    // The capabilities of the running platform.
    [[nodiscard]] static JoinCapabilities of();
    friend bool operator==(const JoinCapabilities &, const JoinCapabilities &) = default;
};

// Why a camera view cannot scan.
enum class QrCameraFailure { PermissionDenied, Unsupported, Other };

// Shared between a camera view (which attaches its torch switch) and the QR
// page (which shows and presses the torch button).
class QrTorchController final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit QrTorchController(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool hasAction() const { return static_cast<bool>(m_action); }
    [[nodiscard]] bool on() const { return m_on; }

    // Notifies also when the same action is attached again.
    void attach(Action action);
    // Notifies only on a change.
    void report(bool lit);
    // Runs the attached action and waits for it; nothing without one.
    QCoro::Task<void> toggle();

Q_SIGNALS:
    void changed();

private:
    Action m_action;
    bool m_on = false;
};

class QrImageScanner {
public:
    virtual ~QrImageScanner() = default;
    // The chosen picture's path, or none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget *parent) = 0;
    // The text of the QR code in the file, or none; read errors throw.
    virtual QCoro::Task<std::optional<QString>> decode(QString path) = 0;
};

class SystemSettingsLauncher {
public:
    virtual ~SystemSettingsLauncher() = default;
    virtual QCoro::Task<void> openAppSettings() = 0;
};

// Builds a camera view; only used where cameraScan is true, so none here.
using QrCameraBuilder = std::function<QWidget *(QWidget *parent, std::function<void(const QString &)> onCode,
                                               std::function<void(QrCameraFailure)> onFailure,
                                               QrTorchController *torch)>;

extern const Provider<JoinCapabilities> joinCapabilitiesProvider;
extern const Provider<std::shared_ptr<QrImageScanner>> qrImageScannerProvider;
extern const Provider<std::shared_ptr<SystemSettingsLauncher>> systemSettingsLauncherProvider;
extern const Provider<QrCameraBuilder> qrCameraBuilderProvider;

inline const QString kQrNoCodeFoundText = QStringLiteral("In diesem Bild wurde kein QR-Code gefunden.");
inline const QString kQrImageUnreadableText = QStringLiteral("Das Bild konnte nicht geöffnet werden.");

// Picks a picture and searches it; shows the failure as a short error
// message on context (while it lives). None when cancelled or nothing found.
QCoro::Task<std::optional<QString>> pickQrFromImage(QPointer<QWidget> context, ProviderScope &scope);
