#include "host/run_host.h"

#include "core/platform/app_launch.h"
#include "core/platform/start_trace.h"
#include "host/command_line.h"
#include "host/host_window.h"
#ifdef Q_OS_UNIX
#include "host/quit_on_signals.h"
#include "host/single_instance.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcHost, "velmoranthix.host")

namespace {
constexpr auto kHostVersion = VELMORANTHIX_VERSION;

std::vector<std::u16string> utf16Arguments()
{
    std::vector<std::u16string> out;
    const QStringList arguments = QCoreApplication::arguments();
    out.reserve(std::size_t(arguments.size()));
    for (const QString &argument : arguments)
        out.emplace_back(reinterpret_cast<const char16_t *>(argument.utf16()), std::size_t(argument.size()));
    return out;
}
} // namespace

DataFolders findDataFolders(const QString &programDir)
{
    const QDir dir(programDir);
    const DataFolders installed{
        QDir::cleanPath(dir.filePath(QStringLiteral(VELMORANTHIX_INSTALLED_MODULES_FROM_BIN))),
        QDir::cleanPath(dir.filePath(QStringLiteral(VELMORANTHIX_INSTALLED_DATA_FROM_BIN)))};
    const QString built = dir.filePath(QStringLiteral("data"));
    const auto holdsLibrary = [](const QString &folder) {
        return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("libapp.so")));
    };
    if (holdsLibrary(installed.modules)) {
        qCInfo(lcHost).noquote()
            << QStringLiteral("Programmdaten der Installation: %1, %2").arg(installed.modules, installed.data);
        return installed;
    }
    if (holdsLibrary(built)) {
        qCInfo(lcHost).noquote() << QStringLiteral("Programmdaten des Build-Ordners: %1").arg(built);
        return {built, built};
    }
    qCWarning(lcHost).noquote() << QStringLiteral("Keine Programmdaten gefunden in: %1, %2").arg(installed.modules, built);
    return {built, built};
}

DataFolders defaultDataFolders()
{
    return findDataFolders(QCoreApplication::applicationDirPath());
}

int runHost(QApplication &application, const HostOptions &options)
{
    startTrace("host");
    QApplication::setApplicationName(QStringLiteral("Velmoranthix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmoranthix"));
    QApplication::setOrganizationName(QStringLiteral("Velmoranthix"));
    QApplication::setApplicationVersion(QString::fromLatin1(kHostVersion));
    // The window class is the application name (StartupWMClass in the desktop
    // file); the desktop file name is the Wayland app id.
    QApplication::setDesktopFileName(QStringLiteral(VELMORANTHIX_APP_ID));
    const QDir dataDir(options.folders.data);

#ifdef Q_OS_UNIX
    SingleInstance instance(options.instanceDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                                          : options.instanceDir);
    if (instance.claim() == SingleInstance::Claim::HandedOver) {
        qCInfo(lcHost).noquote() << QStringLiteral("Velmoranthix läuft bereits; sein Fenster kommt nach vorn.");
        return 0;
    }
    // Through the event loop, so that what is pending is written on the way out.
    const std::unique_ptr<QuitOnSignals> quitOnSignals = QuitOnSignals::quittingApplication();
#endif

    HostWindow window;
#ifdef Q_OS_UNIX
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] { window.bringToFront(); });
#endif
    // Before the library's steps after the first frame: the frame is what is looked at.
    if (options.onFirstFrame) {
        QObject::connect(&window, &HostWindow::firstFrameShown, &window,
                         [&window, &options] { options.onFirstFrame(window); });
    }
    // The icon is a picture for the icon engine plug-in to draw: it arrives
    // right after the first frame, which it would otherwise hold back.
    QObject::connect(&window, &HostWindow::firstFrameShown, &window, [&dataDir] {
        QApplication::setWindowIcon(QIcon(dataDir.filePath(QStringLiteral("icons/velmoranthix.svg"))));
    });

    // The library is never unloaded: its widgets and statics live until exit.
    // Its symbols bind when first called; only the entry point is looked up here.
    startTrace("window");
    QLibrary library(QDir(options.folders.modules).filePath(QStringLiteral("libapp.so")));
    const auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(kAppEntrySymbol));
    if (!entry) {
        qCCritical(lcHost) << "Die Anwendung konnte nicht geladen werden:" << library.errorString();
        return 1;
    }

    startTrace("library loaded");
    AppLaunch launch;
    launch.window = &window;
    launch.arguments = commandLineToUtf8(utf16Arguments());
    launch.dataDir = dataDir.absolutePath().toStdString();
    launch.moduleDir = QDir(options.folders.modules).absolutePath().toStdString();
    launch.afterFirstFrame = [&window](std::function<void()> step) {
        QObject::connect(&window, &HostWindow::firstFrameShown, &window, std::move(step));
    };
    if (entry(&launch) != 0) {
        qCCritical(lcHost) << "Die Oberfläche konnte nicht erstellt werden.";
        return 1;
    }

    startTrace("application built");
    // The root is in place: the first expose paints it, so the window never appears blank.
    window.show();
    application.exec();
    return 0;
}
