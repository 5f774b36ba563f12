#pragma once

// The administration overview ("/admin") of station 7 on Tuesday 10 March
// 2026 (unless --today says otherwise): the overview's sample plans, team and
// codes, and a to-do of each kind: two sick reports, a swap awaiting
// approval, time-off requests of station 7 and of station 9.

namespace testing_support {
class AppFixture;
}

void serveAdminOverviewReplies(testing_support::AppFixture &app);
