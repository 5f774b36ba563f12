#pragma once

// What the screenshot tool opens of a colleague's time off in the roster over
// "/plan" (admin state): the cell editor with a requested early end and the
// lead's decisions ("time-off-editor-requested"), with an approved full day
// ("time-off-editor-approved"), and the revocation dialog over that editor
// with a preset reason chosen ("time-off-revoke-dialog").

#include <QStringList>

namespace testing_support {
class AppFixture;
}

[[nodiscard]] const QStringList &timeOffCellOpenings();
// The two requests' details; before the start.
void prepareTimeOffCellOpening(testing_support::AppFixture &app);
// False when nothing could be opened.
[[nodiscard]] bool openTimeOffCell(testing_support::AppFixture &app, const QString &what);
