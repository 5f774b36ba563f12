#pragma once

// What the screenshot tool opens of time off over "/plan" (member state):
// the single-day sheet on the member's day duty with an early end typed
// ("time-off-early"), its full-day tab ("time-off-full"), a working day
// without duty ("time-off-free"), vacation ("time-off-vacation"), the answer
// after sending ("time-off-result"), and the range sheet ("time-off-range",
// "time-off-range-picker" with its picker open on a span).

#include <QStringList>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &timeOffOpenings();
// The balances and the answer to a new request; before the start.
void prepareTimeOffOpening(testing_support::AppFixture &app);
// False when nothing could be opened.
[[nodiscard]] bool openTimeOff(testing_support::AppFixture &app, const QString &what);
