#pragma once

// What the screenshot tool opens of the plan review over "/plan" before the
// picture: "findings" (the findings from the first count chip),
// "print-dialog", "staffing-card" (the day card over a footer cell),
// "writing-order" (the sheet) and "plain-order" (the plan without writing
// groups, for the plain banners).

#include <QStringList>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &planReviewOpenings();
// False when nothing could be opened.
[[nodiscard]] bool openPlanReview(testing_support::AppFixture &app, const QString &what);
