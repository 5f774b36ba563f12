#pragma once

#include <QDate>

namespace testing_support {
class AppFixture;
}

// The notification centre's list of the pictures: unread notifications of
// today, yesterday and earlier (one important, one already read), or none.
void serveNotificationCentre(testing_support::AppFixture &app, QDate today, bool empty);
