#pragma once

// What the screenshot tool shows of sick reports on "/my-shifts": the
// member's active report and two open cover requests ("sick-cards").

#include <QStringList>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &sickOpenings();
// The member's report and requests; before the start.
void prepareSickOpening(testing_support::AppFixture &app);
// False when the cards did not come.
[[nodiscard]] bool openSick(testing_support::AppFixture &app, const QString &what);
