/*
 * Opens the member's time off sheets over the roster and fills them in as far as the picture
 * needs. prepareTimeOffOpening sets the clock and serves the account balances and the answer to a
 * new request. openTimeOff then takes one of two paths: the range sheet with a fixed span, or the
 * single-day sheet on a cell chosen by memberCell. The preparation asks memberCell for the same
 * duty day, so the answer carries the date that the sheet was opened on.
 */
#include "screenshot/time_off_open.h"

#include "core/models/account_models.h"
#include "core/models/plan_models.h"
#include "core/models/time_off_models.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/date_range_picker_dialog.h"
#include "features/time_off/time_off_range_form.h"
#include "features/time_off/time_off_request_form.h"
#include "features/time_off/time_off_rules.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QLineEdit>

#include <nlohmann/json.hpp>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The same month that memberCell searches and that the clock is set to.
const PlanKey kTimeOffKey(kRosterFixtureStation, YearMonth(2025, 3));

// The member's first weekday with a timed day duty and no time off, or without any entry.
std::optional<CellRef> memberCell(bool withDuty)
{
    const MonthPlanPtr plan = rosterFixturePlan();
    // Starts at the 3rd, the first Monday, because 1 and 2 March 2025 are a weekend.
    for (int day = 3; day <= 31; ++day) {
        const QDate date(2025, 3, day);
        if (date.dayOfWeek() >= 6 || plan->timeOffFor(kRosterFixtureFirstUser, date))
            continue;
        const AssignmentDto *entry = plan->assignmentFor(kRosterFixtureFirstUser, date);
        // Without a duty means no assignment at all on that day; an entry that merely lacks times
        // does not qualify.
        if (!withDuty && !entry)
            return CellRef(kRosterFixtureFirstUser, date);
        // The start is read again in openTimeOff to work out the early end, and a break must exist
        // for the shortened duty to lose it.
        if (withDuty && entry && !entry->custom && entry->startTime && entry->endTime
            && entry->effectiveCategory() == ShiftCategory::Day && entry->breakMinutes > 0)
            return CellRef(kRosterFixtureFirstUser, date);
    }
    return std::nullopt;
}

// The projected balance is always 90 minutes above the current one, so 750 becomes 840.
AccountBalanceDto account(qint64 id, const QString &code, const QString &name, bool timeOff, qint64 minutes)
{
    AccountBalanceDto b;
    b.accountType.id = id;
    b.accountType.organizationId = 3;
    b.accountType.code = code;
    b.accountType.name = name;
    b.accountType.timeOffUsable = timeOff;
    b.balanceMinutes = minutes;
    b.projectedMinutes = minutes + 90;
    return b;
}

// Waits on a condition that never holds, which makes it a pause of the given length.
void settle(int ms = 600)
{
    (void)testing_support::waitUntil([] { return false; }, ms);
}

} // namespace

const QStringList &timeOffOpenings()
{
    static const QStringList openings{u"time-off-early"_s,  u"time-off-full"_s,  u"time-off-free"_s,
                                      u"time-off-vacation"_s, u"time-off-result"_s, u"time-off-range"_s,
                                      u"time-off-range-picker"_s};
    return openings;
}

void prepareTimeOffOpening(testing_support::AppFixture &app)
{
    // The picker's bounds follow the clock: the days of the fixture's month.
    app.setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
    Json accounts = Json::array();
    // Only this account can be used for time off. Its id and code return in the request below, and
    // the vacation account is marked as not usable.
    accounts.push_back(account(5, u"NACHT_GUT"_s, u"Nachtgutstunden"_s, true, 750).toJson());
    accounts.push_back(account(6, u"URLAUB"_s, u"Urlaub"_s, false, 9120).toJson());
    app.server().on("GET", u"/api/organizations/3/users/"_s + QString::number(kRosterFixtureFirstUser) + u"/accounts"_s,
                    HttpTestServer::Reply::json(accounts));
    const std::optional<CellRef> cell = memberCell(true);
    TimeOffRequestDto request;
    request.id = 310;
    request.kind = TimeOffKind::EarlyEnd;
    // The fallback only keeps the date valid: without such a duty openTimeOff gives up on each
    // opening that needs one.
    request.date = cell ? cell->date : QDate(2025, 3, 10);
    request.user.id = kRosterFixtureFirstUser;
    request.user.displayName = u"Anna Gruber"_s;
    request.station = TimeOffStationRef{7, u"Interne 3 – Kardiologie"_s};
    request.accountType = TimeOffAccountRef{5, u"NACHT_GUT"_s, u"NG"_s, u"Nachtgutstunden"_s};
    request.minutes = 120;
    request.status = TimeOffStatus::Requested;
    request.createdAt = QDateTime(QDate(2025, 3, 3), QTime(9, 41));
    TimeOffResultDto result;
    result.requests = {request};
    // The answer is fixed, an early end of 120 minutes, whatever the sheet sends.
    app.server().on("POST", u"/api/stations/7/time-off-requests"_s, HttpTestServer::Reply::json(result.toJson()));
}

bool openTimeOff(testing_support::AppFixture &app, const QString &what)
{
    QWidget *window = app.window();
    ProviderScope *scope = &app.scope();
    // The prefix catches both the range sheet and its picker, so neither reaches the single-day
    // path below.
    if (what.startsWith(u"time-off-range")) {
        runReported(window, [window, scope] { return openTimeOffRange(window, *scope); });
        settle();
        auto *form = testing_support::findWidget<TimeOffRangeForm>(window, u"time-off-range-sheet"_s);
        if (!form)
            return false;
        // Monday to Friday. The span is set before the picker opens, so that the picker can start
        // from it.
        form->setRange({QDate(2025, 3, 17), QDate(2025, 3, 21)});
        if (what == u"time-off-range-picker") {
            form->pickRange();
            settle(400);
        }
        settle(300);
        return true;
    }
    const bool free = what == u"time-off-free";
    // Only the free opening wants a day without an entry; the others, vacation included, need a
    // duty.
    const std::optional<CellRef> cell = memberCell(!free);
    if (!cell)
        return false;
    const CellRef target = *cell;
    if (what == u"time-off-vacation") {
        // The sheet is still open when this function returns, so the cell is captured by value and
        // the scope as a pointer.
        runReported(window, [window, scope, target] { return openVacationRequest(window, *scope, kTimeOffKey, target); });
    } else {
        // Only the full-day opening names its option; with no value the choice is left to the
        // sheet.
        const std::optional<TimeOffCellOption> option =
            what == u"time-off-full" ? std::optional(TimeOffCellOption::FullDay) : std::nullopt;
        runReported(window, [window, scope, target, option] {
            return openTimeOffRequest(window, *scope, kTimeOffKey, target, option);
        });
    }
    settle();
    auto *form = testing_support::findWidget<TimeOffRequestForm>(window, u"time-off-sheet"_s);
    if (!form)
        return false;
    if (what == u"time-off-early" || what == u"time-off-result") {
        // Six hours after the start: the break goes too.
        const MonthPlanPtr plan = rosterFixturePlan();
        const AssignmentDto *entry = plan->assignmentFor(target.userId, target.date);
        const LocalTime start = entry && entry->startTime ? *entry->startTime : LocalTime(7, 0);
        // The hour wraps at midnight and the minutes stay: a start at 6:45 gives 12:45, and one at
        // 20:00 would give 02:00.
        if (!testing_support::typeIntoNamed(form, u"time-off-new-end"_s,
                                            LocalTime((start.hour() + 6) % 24, start.minute()).toString()))
            return false;
        settle(200);
    }
    // Needs the new end typed above. The submission is answered by the reply from
    // prepareTimeOffOpening.
    if (what == u"time-off-result") {
        if (!testing_support::clickNamed(form, u"time-off-submit"_s))
            return false;
        settle();
    }
    settle(300);
    return true;
}
