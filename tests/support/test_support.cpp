#include "support/settle.h"
#include "support/wait.h"

#include "core/api/http_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace testing_support {

bool settle(const HttpClient *http, int timeoutMs)
{
    // A reply ends in one round and its caller's next step (a reload, the
    // next request) starts in the next: only several quiet rounds in a row
    // say that nothing is left.
    constexpr int kQuietRounds = 5;
    QDeadlineTimer deadline(timeoutMs);
    int quiet = 0;
    while (quiet < kQuietRounds) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (http && http->isBusy()) {
            quiet = 0;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(1);  // the reply comes from the network thread
        } else {
            ++quiet;
        }
    }
    return true;
}

} // namespace testing_support
