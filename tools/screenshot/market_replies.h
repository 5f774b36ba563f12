#pragma once

// The Forum ("/market") of station 7: three open offers of March 2025, which
// the administrator manages (applicants, one assigned) and the member may
// apply for (one application pending). Openings: "forum-market" shows the
// market, "market-form" also the offer form (a dialog when wide, a sheet when
// narrow).

#include <QString>
#include <QStringList>

namespace testing_support {
class AppFixture;
}

void serveMarketReplies(testing_support::AppFixture &app, const QString &state);
[[nodiscard]] const QStringList &marketOpenings();
// False when the market or the form could not be reached.
[[nodiscard]] bool openMarketView(testing_support::AppFixture &app, const QString &what);
