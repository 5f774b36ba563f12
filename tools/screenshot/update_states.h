#pragma once

// The self-update in the screenshot tool: --update PHASE brings the update
// into a phase on the loopback server with a fake platform (the banner
// below the page), --open update-dialog opens the dialog from the banner,
// --open update-tiles lays the settings tiles over the page.
//
// Phases: available, mandatory, downloading, failed, ready, not-packaged.

#include <QString>
#include <QStringList>

#include <memory>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &updatePhases();
[[nodiscard]] const QStringList &updateOpenings();

// Before the start: the routes, the fake platform and the scope's overrides.
// The returned object keeps the fake and its folder for the run.
[[nodiscard]] std::shared_ptr<void> prepareUpdate(testing_support::AppFixture &app, const QString &phase);
// After the start: runs check and download up to the phase.
[[nodiscard]] bool driveUpdate(testing_support::AppFixture &app, const QString &phase);
[[nodiscard]] bool openUpdateView(testing_support::AppFixture &app, const QString &what);
