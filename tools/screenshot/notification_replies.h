#pragma once

namespace testing_support {
class AppFixture;
}

// The notification settings of the pictures (with or without an e-mail
// address) and an unread count for the bell.
void serveNotificationReplies(testing_support::AppFixture &app, bool hasEmail);
