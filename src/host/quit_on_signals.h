#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM (a log-out, systemctl), SIGINT and SIGHUP end the program through
// the event loop, as a close of the window does: what waits to be written
// (the settings) is written on the way out, and the run's files are removed.
// The handler only writes the signal's number into a socket pair; the event
// loop reads it there. One instance per process; its end restores the
// default handling.
class QuitOnSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    [[nodiscard]] bool isActive() const { return m_notifier != nullptr; }
    // One that ends the event loop with exit code 0 on any of the signals.
    [[nodiscard]] static std::unique_ptr<QuitOnSignals> quittingApplication();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
