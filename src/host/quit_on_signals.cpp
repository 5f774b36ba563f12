/*
 * Turns termination signals into a Qt signal on the event loop. The handler only writes the signal
 * number as one byte into a socket pair; the notifier wakes the loop, and readSignal emits
 * received from there, where ordinary Qt code may run.
 */
#include "host/quit_on_signals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "velmoranthix.host.signals")

namespace {
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// [0] the handler writes, [1] the event loop reads.
int s_pair[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write may change errno under the code that was interrupted, so it is put back.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    (void)!::write(s_pair[0], &byte, 1);
    errno = saved;
}
} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent)
{
    // The pair is shared by the process: a second instance, or a failed socketpair, leaves
    // m_notifier null and installs nothing.
    if (s_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pair) != 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(s_pair[1]), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSignal(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    // An instance that never took the pair must not tear down another's.
    if (!m_notifier)
        return;
    // The handlers go first, while their descriptor is still open.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    ::close(s_pair[0]);
    ::close(s_pair[1]);
    // Lets a later instance set itself up again.
    s_pair[0] = s_pair[1] = -1;
}

std::unique_ptr<QuitOnSignals> QuitOnSignals::quittingApplication()
{
    auto quit = std::make_unique<QuitOnSignals>();
    connect(quit.get(), &QuitOnSignals::received, QCoreApplication::instance(), [](int signalNumber) {
        qCInfo(lcSignals).noquote() << QStringLiteral("Signal %1: Velmoranthix wird beendet.").arg(signalNumber);
        QCoreApplication::exit(0);
    });
    return quit;
}

void QuitOnSignals::readSignal()
{
    unsigned char byte = 0;
    // Drains all waiting bytes; the non-blocking socket ends the loop once empty.
    while (::read(s_pair[1], &byte, 1) == 1)
        Q_EMIT received(int(byte));
}
