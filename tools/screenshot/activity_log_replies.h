#pragma once

namespace testing_support {
class AppFixture;
}

// The log's month (March 2025): the own changes with open requests and the
// station's changes for the dashboard.
void serveActivityLogReplies(testing_support::AppFixture &app);
// On "/log": shows March 2025 once the page is there.
void showActivityLogMonth(testing_support::AppFixture &app);
// --open log-change: the detail of the first change (a dialog when wide, a sheet when narrow).
[[nodiscard]] bool openActivityLogChange(testing_support::AppFixture &app);
