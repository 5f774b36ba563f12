#pragma once

// What the screenshot tool opens on the settings pages: "multi-server" (a
// second stored account on another server, set before the start),
// "edit-profile", "password", "phone", "delete-account" (the confirmation
// sheet), "about" and "server-test" (the card's test on "/settings/app" with
// the advanced options on).

#include <QStringList>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &settingsOpenings();
// Before the start: stored accounts and answers the opening needs.
void prepareSettingsOpening(testing_support::AppFixture &app, const QString &what);
// False when nothing could be opened.
[[nodiscard]] bool openSettingsPart(testing_support::AppFixture &app, const QString &what);
