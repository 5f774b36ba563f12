#pragma once

// The self-update's window onto the operating system: whether updates exist
// in this process, which version is installed, where packages go, how a
// package reaches the system installer and how the program ends afterwards.
//
//   const auto platform = scope.read(updatePlatformProvider);
//   const InstalledApp app = co_await platform->installedApp();
//   const QString folder = co_await platform->downloadDirectory();   // UpdateDownloadException (storage)
//   co_await platform->launchInstaller(file);                        // std::exception when nothing started
//   platform->exitApp();                                             // 1.5 s later
//
// Linux runs no installed package: never packaged, packages in the user's
// own cache folder, and the installer is never reached.

#include "core/state/provider.h"
#include "core/updates/app_version.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class UpdatePlatform {
public:
    virtual ~UpdatePlatform() = default;

    // False while the switch-off marker is set.
    [[nodiscard]] virtual bool supported() const = 0;
    // Never fails.
    [[nodiscard]] virtual QCoro::Task<InstalledApp> installedApp() = 0;
    // Created as needed; fails with UpdateDownloadException of kind storage.
    [[nodiscard]] virtual QCoro::Task<QString> downloadDirectory() = 0;
    // Fails only when even the fallback could not be started.
    [[nodiscard]] virtual QCoro::Task<void> launchInstaller(QString file) = 0;
    // Ends the program after kAppExitDelay.
    virtual void exitApp() = 0;
};

inline constexpr std::chrono::milliseconds kAppExitDelay{1500};

// The path under which other processes (the App Installer) find a file that a
// packaged program wrote below its local application-data folder.
[[nodiscard]] QString unvirtualizedPath(const QString &path, const std::function<bool(const QString &)> &exists,
                                        const std::optional<QString> &packageFamilyName,
                                        const std::optional<QString> &localAppData);

// What the hand-over asks of the system; tests give their own.
struct InstallerLaunchSystem {
    std::optional<QString> packageFamilyName;
    std::optional<QString> localAppData;
    std::function<bool(const QString &)> exists;
    // The shell's "open" verb: true when started.
    std::function<bool(const QString &)> shellOpen;
    // Starts a program detached; true when it started.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
};

// Opens the package through the shell, else through "explorer.exe" with the
// path; throws std::runtime_error when that process does not start either.
void launchPackage(const QString &file, const InstallerLaunchSystem &system);

// Calls exit once delay has passed (the program's exit: QCoreApplication::exit(0),
// which no window can refuse as it can a quit()).
void scheduleAppExit(std::chrono::milliseconds delay, std::function<void()> exit);

// The running program from the application version ("1.0.1+22"): version
// text before the "+", build text after it.
[[nodiscard]] std::pair<QString, std::optional<QString>> splitApplicationVersion(const QString &applicationVersion);

// The implementation of this system; stateless.
class SystemUpdatePlatform final : public UpdatePlatform {
public:
    [[nodiscard]] bool supported() const override;
    [[nodiscard]] QCoro::Task<InstalledApp> installedApp() override;
    [[nodiscard]] QCoro::Task<QString> downloadDirectory() override;
    [[nodiscard]] QCoro::Task<void> launchInstaller(QString file) override;
    void exitApp() override;
};

extern const Provider<std::shared_ptr<UpdatePlatform>> updatePlatformProvider;
