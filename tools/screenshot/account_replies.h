#pragma once

// The member's time accounts on 5 March 2025 ("/accounts" and the detail
// pages): overtime with a credit expiring soon, the holiday account with its
// allotment and bookings, the night credits usable for time off.

namespace testing_support {
class AppFixture;
}

void serveAccountReplies(testing_support::AppFixture &app);
