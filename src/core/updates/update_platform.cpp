/*
 * Carries out the update's dealings with the operating system, with the Windows or the Linux
 * branch chosen at compile time. SystemUpdatePlatform gathers system facts and passes them to free
 * functions that take them as arguments. For an installation, launchInstaller fills an
 * InstallerLaunchSystem, and launchPackage turns the file into a path other processes can open,
 * then tries the shell and after it explorer.exe.
 */
#include "core/updates/update_platform.h"

#include "core/platform/package_identity.h"
#include "core/platform/system_notifications.h"
#include "core/updates/update_downloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#ifndef Q_OS_WIN
#include "core/platform/linux/private_update_folder.h"
#endif

#include <stdexcept>

QString unvirtualizedPath(const QString &path, const std::function<bool(const QString &)> &exists,
                          const std::optional<QString> &packageFamilyName, const std::optional<QString> &localAppData)
{
    if (!packageFamilyName || packageFamilyName->isEmpty() || !localAppData || localAppData->isEmpty())
        return path;
    QString base = QString(*localAppData).replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    const QString normalized = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString lowerPath = normalized.toLower();
    // The closing backslash keeps a sibling such as AppData\LocalLow from matching AppData\Local.
    // Lower case serves the comparison only; the result keeps the spelling of the input.
    const QString lowerBase = base.toLower() + QLatin1Char('\\');
    if (!lowerPath.startsWith(lowerBase) || lowerPath.startsWith(lowerBase + QStringLiteral("packages\\")))
        return path;
    const QString candidate = base + QStringLiteral("\\Packages\\") + *packageFamilyName
        + QStringLiteral("\\LocalCache\\Local\\") + normalized.mid(lowerBase.size());
    return exists && exists(candidate) ? candidate : path;
}

void launchPackage(const QString &file, const InstallerLaunchSystem &system)
{
    // The prefix test needs an absolute path, and the process that opens the file may have another
    // working directory.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString path = unvirtualizedPath(absolute, system.exists, system.packageFamilyName, system.localAppData);
    if (system.shellOpen && system.shellOpen(path))
        return;
    // Success means only that explorer.exe started, not that it opened the package.
    if (!system.startDetached || !system.startDetached(QStringLiteral("explorer.exe"), {path}))
        throw std::runtime_error(QStringLiteral("explorer.exe konnte nicht gestartet werden: %1").arg(path).toStdString());
}

void scheduleAppExit(std::chrono::milliseconds delay, std::function<void()> exit)
{
    // The application is the timer's context object, so the call is dropped if the application is
    // destroyed first.
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(exit));
}

std::pair<QString, std::optional<QString>> splitApplicationVersion(const QString &applicationVersion)
{
    // Only the first "+" splits: "1.0+2+3" gives "1.0" and "2+3". A trailing "+" gives an empty
    // build text, not none.
    const qsizetype plus = applicationVersion.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return {applicationVersion, std::nullopt};
    return {applicationVersion.left(plus), applicationVersion.mid(plus + 1)};
}

bool SystemUpdatePlatform::supported() const
{
    return !systemServicesSwitchedOff();
}

QCoro::Task<InstalledApp> SystemUpdatePlatform::installedApp()
{
    const auto [versionText, buildText] = splitApplicationVersion(QCoreApplication::applicationVersion());
#ifdef Q_OS_WIN
    // With the system services switched off the package is not queried, and both names stay empty.
    const bool query = supported();
    const std::optional<QString> fullName = query ? currentPackageFullName() : std::nullopt;
    const std::optional<QString> family = query ? currentPackageFamilyName() : std::nullopt;
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    co_return InstalledApp{installedVersion(buildText, versionText, fullName), isPackagedExecutable(executable, family)};
#else
    // No package here, whatever the program's path: never packaged.
    co_return InstalledApp{installedVersion(buildText, versionText, std::nullopt), false};
#endif
}

QCoro::Task<QString> SystemUpdatePlatform::downloadDirectory()
{
#ifdef Q_OS_WIN
    // The temporary folder is the user's own on Windows.
    const QString folder = QDir::tempPath() + QStringLiteral("/velmoranthix-updates");
    if (!QDir().mkpath(folder))
        throw UpdateDownloadException(DownloadFailure::Storage,
                                      QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(folder));
    co_return folder;
#else
    const QString folder = linuxUpdateFolder();
    try {
        // Any standard exception becomes the storage failure that callers of downloadDirectory
        // expect.
        preparePrivateFolder(folder);
    } catch (const std::exception &e) {
        throw UpdateDownloadException(DownloadFailure::Storage, QString::fromUtf8(e.what()));
    }
    co_return folder;
#endif
}

QCoro::Task<void> SystemUpdatePlatform::launchInstaller(QString file)
{
#ifdef Q_OS_WIN
    InstallerLaunchSystem system;
    system.packageFamilyName = currentPackageFamilyName();
    // A variable that is set but empty has the same effect as a missing one: unvirtualizedPath
    // then leaves the path alone.
    if (qEnvironmentVariableIsSet("LOCALAPPDATA"))
        system.localAppData = qEnvironmentVariable("LOCALAPPDATA");
    system.exists = [](const QString &path) { return QFileInfo(path).isFile(); };
    system.shellOpen = shellOpen;
    system.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    launchPackage(file, system);
    co_return;
#else
    // Never reached: nothing here is packaged, so the controller never installs.
    throw std::runtime_error(QStringLiteral("Kein App Installer auf diesem System: %1").arg(file).toStdString());
    // Though never reached, this makes the function a coroutine, so the exception arrives through
    // the task when it is awaited, not at the call.
    co_return;
#endif
}

void SystemUpdatePlatform::exitApp()
{
    scheduleAppExit(kAppExitDelay, [] { QCoreApplication::exit(0); });
}

const Provider<std::shared_ptr<UpdatePlatform>> updatePlatformProvider(
    QStringLiteral("updatePlatform"),
    [](Ref &) -> std::shared_ptr<UpdatePlatform> { return std::make_shared<SystemUpdatePlatform>(); });
