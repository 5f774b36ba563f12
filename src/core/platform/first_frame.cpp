/*
 * Keeps one process-wide flag and a signal that together form a gate for postponed work; waiters
 * suspend on the signal only while the flag is false.
 */
#include "core/platform/first_frame.h"

#include <QCoro/QCoroSignal>
#include <QObject>

namespace {

class FirstFrameGate final : public QObject {
    Q_OBJECT

public:
    bool open = true;

Q_SIGNALS:
    void opened();
};

FirstFrameGate &firstFrameGate()
{
    static FirstFrameGate gate;
    return gate;
}

} // namespace

void holdUntilFirstFrame()
{
    firstFrameGate().open = false;
}

void releaseAfterFirstFrame()
{
    FirstFrameGate &gate = firstFrameGate();
    if (gate.open)
        return;
    // Set before the signal, so resumed work that asks again finds the gate open.
    gate.open = true;
    Q_EMIT gate.opened();
}

bool isAfterFirstFrame()
{
    return firstFrameGate().open;
}

QCoro::Task<void> afterFirstFrame()
{
    FirstFrameGate &gate = firstFrameGate();
    if (!gate.open)
        co_await qCoro(&gate, &FirstFrameGate::opened);
}

#include "first_frame.moc"
