#pragma once

// What the screenshot tool opens of the swap wizard, for the member's own
// day 12 March 2025 of the roster fixture: "swap-wizard" (the colleagues),
// "swap-wizard-option" (the days of the first colleague) and
// "swap-wizard-ready" (the first day chosen and previewed).

#include <QStringList>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &swapWizardOpenings();
// Before the start: the options and preview replies.
void prepareSwapWizardOpening(testing_support::AppFixture &app);
// False when the wizard or its step could not be reached.
[[nodiscard]] bool openSwapWizardStep(testing_support::AppFixture &app, const QString &what);
