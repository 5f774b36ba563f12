#pragma once

#include <QString>

namespace testing_support {
class AppFixture;
}

// The member's swap requests ("/my-shifts?tab=swaps", "/my-shifts/swaps/<id>")
// among the people of the roster fixture: 61 an incoming one to answer, 62
// an own one in review, 63 applied, 64 declined. The administrator sees 61
// to 64 as a lead (the review, with the decision on 62).
void serveSwapReplies(testing_support::AppFixture &app, const QString &state);
