#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace testing_support {

// Spins the event loop until the condition holds or the time is up; never a
// fixed sleep. Returns whether the condition held.
template<typename Condition>
[[nodiscard]] bool waitUntil(Condition &&condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return true;
}

} // namespace testing_support
