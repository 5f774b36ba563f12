#pragma once

// The member's own time-off requests ("/accounts/time-off") on 5 March 2025:
// a range waiting for the lead, approved days ahead and decided ones, and
// the night-credit balance.

namespace testing_support {
class AppFixture;
}

void serveMyTimeOffReplies(testing_support::AppFixture &app);
