/*
 * Tells a first start from a later one by a lock file, and uses a Unix stream socket beside it to
 * reach the lock's holder. claim() loops over the lock: the start that gets it calls listen(), one
 * that finds it held calls askRunning(). On the holder's side a socket notifier runs acceptOne()
 * from the event loop, so a later start is answered only once that loop runs. The lock must be
 * held before listen(), which deletes the socket file it finds.
 */
#include "host/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "velmoranthix.host.instance")

namespace {
constexpr char kAnswer = '+';

bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating null left by the memset: with Linux's 108-byte
    // sun_path, 107 bytes fit and 108 are refused.
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    return true;
}
} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    // Only a start whose listen() succeeded removes the socket file; after HandedOver it belongs
    // to the running copy. m_lock is released after this body, so no later start can have bound a
    // new socket here yet.
    if (m_listener >= 0) {
        delete m_notifier;
        ::close(m_listener);
        QFile::remove(socketPath());
    }
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral(VELMORANTHIX_APP_ID ".socket"));
}

SingleInstance::Claim SingleInstance::claim()
{
    // An empty folder must stop here, as QDir would take it for the current directory.
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        qCWarning(lcInstance).noquote() << QStringLiteral("Kein Laufzeitordner: ein zweiter Start wird nicht erkannt.");
        return Claim::Alone;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral(VELMORANTHIX_APP_ID ".lock")));
    // Never stale by age: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (listen())
                return Claim::First;
            // The lock is kept, so while this copy runs, later starts find no listener, wait out
            // kAnswerWaitMs and run as Alone.
            qCWarning(lcInstance).noquote() << QStringLiteral("Die Anmeldestelle für einen zweiten Start fehlt (%1).")
                                                   .arg(socketPath());
            return Claim::First;
        }
        // LockFailedError means another process holds the lock; other errors, such as missing
        // permission, would not pass by waiting.
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance).noquote() << QStringLiteral("Die Sperrdatei ist nicht nutzbar: ein zweiter Start wird nicht erkannt.");
            return Claim::Alone;
        }
        if (askRunning())
            return Claim::HandedOver;
        // The running copy may still be starting (locked, not yet listening),
        // or it may have just ended (its lock then goes).
        if (waited.elapsed() > kAnswerWaitMs) {
            // Its data stays safe: every write of the accounts and servers merges with what is stored.
            qCWarning(lcInstance).noquote()
                << QStringLiteral("Velmoranthix läuft bereits, antwortet aber nicht; dieser Start läuft daneben.");
            return Claim::Alone;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::listen()
{
    sockaddr_un address;
    const QString path = socketPath();
    if (!fillAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket file left by a copy that ended without removing it: the lock is ours now.
    ::unlink(address.sun_path);
    // bind() creates the file with mode 0777 less the umask, here 0700. The umask is process-wide,
    // so it is put back at once.
    const mode_t previous = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptOne(); });
    return true;
}

void SingleInstance::acceptOne()
{
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    // The answer tells the later start that it was heard; it then ends.
    (void)!::write(client, &kAnswer, 1);
    ::close(client);
    qCInfo(lcInstance).noquote() << QStringLiteral("Zweiter Start: das Fenster kommt nach vorn.");
    Q_EMIT activationRequested();
}

bool SingleInstance::askRunning() const
{
    sockaddr_un address;
    if (!fillAddress(socketPath(), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool heard = false;
    // connect() succeeds as soon as the connection is queued, even if the running copy's event
    // loop is stuck; only the answer byte shows that it was heard.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        pollfd wait{fd, POLLIN, 0};
        char answer = 0;
        heard = ::poll(&wait, 1, kAnswerWaitMs) == 1 && ::read(fd, &answer, 1) == 1 && answer == kAnswer;
    }
    ::close(fd);
    return heard;
}
