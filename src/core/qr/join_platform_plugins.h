#pragma once

// The platform's implementations of the join services.

#include "core/qr/join_platform.h"

// Picks with the file dialog and searches on a background worker.
class PluginQrImageScanner : public QrImageScanner {
public:
    QCoro::Task<std::optional<QString>> pickImage(QWidget *parent) override;
    QCoro::Task<std::optional<QString>> decode(QString path) override;
};

// There is no per-program settings page on this platform; the failure is
// only written to the debug output.
class PluginSystemSettingsLauncher final : public SystemSettingsLauncher {
public:
    QCoro::Task<void> openAppSettings() override;
};
