/*
 * Opens the cell editor on a colleague's time off in the March 2025 roster and brings the time off
 * block into view. pickMarker searches the fixture for a fitting request, and both the preparation
 * and the opening use it, so the details served belong to the cell that is opened. details turns
 * the marker into the full reply, with the permissions that go with its status. For the revocation
 * dialog, openTimeOffCell goes on to click the revoke button and a preset reason.
 */
#include "screenshot/time_off_cell_open.h"

#include "core/models/plan_models.h"
#include "core/models/time_off_models.h"
#include "features/plan/widgets/plan_sheets.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QScrollArea>

#include <nlohmann/json.hpp>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const PlanKey kCellKey(kRosterFixtureStation, YearMonth(2025, 3));

// An assignment that lacks a start or an end does not count as timed, nor does a day without an
// assignment.
bool timedDuty(const MonthPlanDto &plan, const TimeOffMarkerDto &marker)
{
    const AssignmentDto *entry = plan.assignmentFor(marker.userId, marker.date);
    return entry && entry->startTime && entry->endTime;
}

// A colleague's day waiting on a day with a duty; an approved one, preferably
// without a timed duty (the dialog then offers a replacement). Full days: the
// fixture's early ends carry no new end.
std::optional<TimeOffMarkerDto> pickMarker(bool requested)
{
    const MonthPlanPtr plan = rosterFixturePlan();
    std::optional<TimeOffMarkerDto> fallback;
    for (const TimeOffMarkerDto &marker : plan->timeOffRequests()) {
        // Only requests on the account details() describes. The person skipped is the one
        // details() names as the decider, who would otherwise decide on their own request.
        if (marker.label != u"NG" || marker.userId == kRosterFixtureFirstUser + 2)
            continue;
        // The first match is taken. There is no fallback for this case, so without a match the
        // result is empty.
        if (requested && marker.status == TimeOffStatus::Requested && marker.kind == TimeOffKind::FullDay
            && timedDuty(*plan, marker))
            return marker;
        if (!requested && marker.status == TimeOffStatus::Approved && marker.kind == TimeOffKind::FullDay) {
            // A day without a timed duty wins at once. With approved days A (timed), B (timed) and
            // C (untimed) the result is C; without C it is A, the first one kept.
            if (!timedDuty(*plan, marker))
                return marker;
            if (!fallback)
                fallback = marker;
        }
    }
    return fallback;
}

// A requested marker gets a comment, a balance and the right to approve or reject. Any other
// status takes the second branch, with a decision already made and the right to revoke it.
TimeOffRequestDto details(const TimeOffMarkerDto &marker)
{
    const MonthPlanPtr plan = rosterFixturePlan();
    TimeOffRequestDto r;
    r.id = marker.requestId;
    r.kind = marker.kind;
    r.date = marker.date;
    r.newEnd = marker.newEnd;
    r.minutes = marker.minutes;
    r.status = marker.status;
    r.user.id = marker.userId;
    if (const PlanEmployeeDto *employee = plan->employeeById(marker.userId))
        r.user.displayName = employee->displayName;
    r.station = TimeOffStationRef{kRosterFixtureStation, u"Interne 3 – Kardiologie"_s};
    r.accountType = TimeOffAccountRef{5, u"NACHT_GUT"_s, u"NG"_s, u"Nachtgutstunden"_s};
    r.createdAt = QDateTime(QDate(2025, 3, 2), QTime(18, 12));
    if (marker.status == TimeOffStatus::Requested) {
        r.comment = u"Arzttermin am Nachmittag"_s;
        r.balanceBeforeMinutes = 750;
        r.permissions.approve = true;
        r.permissions.reject = true;
    } else {
        // The value has to exist before its fields can be set through the arrow.
        r.decidedBy = UserRef();
        r.decidedBy->id = kRosterFixtureFirstUser + 2;
        r.decidedBy->displayName = u"Sophie Bauer"_s;
        r.decisionComment = u"Passt, der Tag ist gut besetzt."_s;
        r.permissions.revoke = true;
    }
    return r;
}

// The condition never holds, so the wait runs its full time and serves as a plain pause.
void settleCell(int ms = 600)
{
    (void)testing_support::waitUntil([] { return false; }, ms);
}

} // namespace

const QStringList &timeOffCellOpenings()
{
    static const QStringList openings{u"time-off-editor-requested"_s, u"time-off-editor-approved"_s,
                                      u"time-off-revoke-dialog"_s};
    return openings;
}

void prepareTimeOffCellOpening(testing_support::AppFixture &app)
{
    // Both requests are served whichever opening follows. If the fixture has no fitting marker,
    // that reply is simply not registered.
    for (const bool requested : {true, false}) {
        if (const std::optional<TimeOffMarkerDto> marker = pickMarker(requested)) {
            app.server().on("GET", u"/api/stations/7/time-off-requests/"_s + QString::number(marker->requestId),
                            HttpTestServer::Reply::json(details(*marker).toJson()));
        }
    }
}

bool openTimeOffCell(testing_support::AppFixture &app, const QString &what)
{
    // The editor and the dialog for the approved case both pass false here and so share one
    // marker.
    const std::optional<TimeOffMarkerDto> marker = pickMarker(what == u"time-off-editor-requested");
    if (!marker)
        return false;
    (void)openCellEditor(app.window(), app.scope(), kCellKey, CellRef(marker->userId, marker->date));
    QWidget *editor = testing_support::waitForWidget(app.window(), u"cell-editor"_s);
    // The button matches the permission details() grants: approve for the requested marker, revoke
    // for the approved one.
    const QString decision = what == u"time-off-editor-requested" ? u"cell-time-off-approve"_s
                                                                 : u"cell-time-off-revoke"_s;
    if (!editor || !testing_support::waitForWidget(editor, decision))
        return false;
    // The time off stands below the duties: scrolled into view.
    settleCell(300);
    QWidget *block = testing_support::findWidget(editor, u"cell-time-off"_s);
    // The editor may hold several scroll areas, and only one whose content contains the block is
    // moved. Without a block nothing scrolls and the opening goes on.
    for (QScrollArea *area : editor->findChildren<QScrollArea *>()) {
        if (block && area->widget() && area->widget()->isAncestorOf(block))
            area->ensureWidgetVisible(block, 0, 16);
    }
    if (what == u"time-off-revoke-dialog") {
        if (!testing_support::clickNamed(editor, decision))
            return false;
        // Searched from the window, since the dialog is not looked for inside the editor.
        QWidget *dialog = testing_support::waitForWidget(app.window(), u"time-off-revoke-dialog"_s);
        if (!dialog || !testing_support::clickNamed(dialog, u"revoke-preset-Personalausfall"_s))
            return false;
    }
    settleCell();
    return true;
}
