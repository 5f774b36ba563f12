/*
 * Names the update folder and makes sure it is private before use. A missing folder is created
 * first; new and existing ones then pass the same checks. An unsuitable folder is refused with an
 * exception, not repaired.
 */
#include "core/platform/linux/private_update_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw std::runtime_error(QStringLiteral("Ordner %1: %2").arg(path, why).toStdString());
}

} // namespace

QString linuxUpdateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

void preparePrivateFolder(const QString &path)
{
    // Drops a trailing slash, with which lstat would follow a link instead of reporting it.
    const QString clean = QDir::cleanPath(path);
    const QByteArray native = QFile::encodeName(clean);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT)
            fail(clean, QString::fromLocal8Bit(std::strerror(errno)));
        const QString parent = QFileInfo(clean).absolutePath();
        if (!QDir().mkpath(parent))
            fail(parent, QStringLiteral("kann nicht angelegt werden"));
        // EEXIST is accepted because another process may create the folder in between; the second
        // lstat and the checks below then judge what is there.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            fail(clean, QString::fromLocal8Bit(std::strerror(errno)));
        if (::lstat(native.constData(), &info) != 0)
            fail(clean, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISLNK(info.st_mode))
        fail(clean, QStringLiteral("ist ein Verweis"));
    if (!S_ISDIR(info.st_mode))
        fail(clean, QStringLiteral("ist kein Ordner"));
    if (info.st_uid != ::geteuid())
        fail(clean, QStringLiteral("gehört einem anderen Benutzer"));
    // Mode 0750 leaves 0050 here and is refused; 0700 leaves 0 and passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        fail(clean, QStringLiteral("ist für andere Benutzer offen"));
}
