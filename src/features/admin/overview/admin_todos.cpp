#include "features/admin/overview/admin_todos.h"

#include "features/admin/admin_sections.h"

#include "core/format/formatters.h"
#include "core/models/absence_enums.h"
#include "core/models/common_enums.h"
#include "core/models/swap_enums.h"
#include "core/models/time_off_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "features/admin/overview/overview_data.h"
#include "features/admin/overview/todo_colors.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_texts.h"
#include "features/swaps/swap_providers.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_texts.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kJoin = u" · "_s;

// What a source gives the list: its items, nothing after a failure, and
// whether it still waits for its first value.
template<typename T>
const QList<T> *usable(const AsyncValue<QList<T>> &value, bool &loading)
{
    if (value.hasError())
        return nullptr;
    // A value that is already there is used even during a reload and does not count as loading.
    // The flag is combined with or, so a finished source cannot reset what another one has set.
    if (!value.hasValue()) {
        loading = loading || value.isLoading();
        return nullptr;
    }
    return &value.value();
}

// Gives "heute", "morgen" or the formatted date; a date before today also falls through to the
// formatted form.
QString dayWord(const QDate &date, const QDate &today)
{
    if (date == today)
        return u"heute"_s;
    if (date == today.addDays(1))
        return u"morgen"_s;
    return formatWeekdayDayMonth(date);
}

QString swapDuty(const std::optional<SwapShiftDto> &shift)
{
    return shift ? shift->label() : u"frei"_s;
}

// Falls back from the label to the code and then to "NG", so the title never begins with an empty
// account name.
QString accountLabel(const TimeOffRequestDto &request)
{
    if (!request.accountType.label.isEmpty())
        return request.accountType.label;
    if (!request.accountType.code.isEmpty())
        return request.accountType.code;
    return u"NG"_s;
}

// The title names the first open day, the subtitle counts the others. A report without open days
// still gets a look, as it can be listed merely for lacking an acknowledgement.
TodoLook sickLook(const SickTodo &todo, const QDate &today)
{
    const TodoColors &tones = todoColors();
    TodoLook look{.icon = Icon::Sick, .accent = tones.sickAccent, .tile = tones.sickTile};
    const QString name = overviewShortName(todo.report.user.displayName);
    if (todo.openDays.isEmpty()) {
        look.title = name + u" ist krank gemeldet"_s;
    } else {
        const SickDayDto &first = todo.openDays.first();
        const QString duty = first.originalLabel && !first.originalLabel->isEmpty() ? *first.originalLabel : u"Dienst"_s;
        look.title = name + u" ist krank – "_s + duty + u' ' + dayWord(first.date, today) + u" ohne Ersatz"_s;
    }
    QStringList parts{sickPeriod(todo.report)};
    // With three open days this is 2 and gives "2 weitere Dienste offen". Without any it is -1,
    // which the signed type allows, and neither branch applies.
    const qsizetype more = todo.openDays.size() - 1;
    if (more == 1)
        parts << u"1 weiterer Dienst offen"_s;
    else if (more > 1)
        parts << QString::number(more) + u" weitere Dienste offen"_s;
    if (!todo.report.acknowledgedAt)
        parts << u"neu"_s;
    look.subtitle = parts.join(kJoin);
    return look;
}

// Each swapped day adds one date to the title and one pair of duties to the subtitle, in the same
// order; a side without a shift reads "frei".
TodoLook swapLook(const SwapTodo &todo)
{
    const TodoColors &tones = todoColors();
    TodoLook look{.icon = Icon::SwapHoriz, .accent = tones.swapAccent, .tile = tones.swapTile};
    const SwapRequestDto &swap = todo.swap;
    QStringList days;
    QStringList duties;
    for (const SwapItemDto &item : swap.items) {
        days << formatWeekdayDayMonth(item.date);
        duties << swapDuty(item.requesterShift) + u" gegen "_s + swapDuty(item.targetShift);
    }
    look.title = u"Tausch "_s + overviewShortName(swap.requester.displayName) + u" ⇄ "_s
        + overviewShortName(swap.target.displayName) + u" ("_s + days.join(u", "_s) + u')';
    QStringList parts;
    if (!duties.isEmpty())
        parts << duties.join(u", "_s);
    parts << u"beide haben zugestimmt"_s;
    // Counts findings of severity Violation alone; milder ones in the preview leave no trace in
    // the row.
    const auto violations = std::count_if(swap.previewFindings.cbegin(), swap.previewFindings.cend(),
                                          [](const Finding &f) { return f.severity == Severity::Violation; });
    if (violations == 1)
        parts << u"1 neuer Verstoß"_s;
    else if (violations > 1)
        parts << QString::number(violations) + u" neue Verstöße"_s;
    look.subtitle = parts.join(kJoin);
    return look;
}

TodoLook timeOffLook(const TimeOffTodo &todo)
{
    const TodoColors &tones = todoColors();
    TodoLook look{.icon = Icon::DarkMode, .accent = tones.timeOffAccent, .tile = tones.timeOffTile};
    const TimeOffGroup &group = todo.group;
    const TimeOffRequestDto &first = group.first();
    const QString name = overviewShortName(first.user.displayName);
    // A request without a group, or the last one left of a group, is worded as a single day with
    // its date. From two requests on, the title lists the days of the group.
    if (!first.groupId || group.requests().size() < 2) {
        const QString what = first.kind == TimeOffKind::EarlyEnd ? u"Früher gehen für "_s
                                                                  : accountLabel(first) + u"-Tag für "_s;
        look.title = what + name + u" am "_s + formatWeekdayDayMonth(first.date);
    } else {
        look.title = accountLabel(first) + u" für "_s + name + u": "_s + timeOffDays(group.requests());
    }
    QStringList parts{upperFirst(timeOffWhat(first)) + u", "_s + formatMinutes(group.totalMinutes(), {.withUnit = true})};
    // The station is named only when it is not the selected one, as the other rows all belong to
    // the selected station.
    if (todo.otherStation)
        parts << first.station.name;
    if (group.balanceInsufficient())
        parts << u"Guthaben reicht nicht"_s;
    look.subtitle = parts.join(kJoin);
    return look;
}

} // namespace

// Forms such as "sick-12", "swap-5" and "ng-31" keep equal numbers of different kinds apart. A
// time-off group takes the id of its first request, so it gets a new id, and thereby a new row,
// once another request comes first.
QString AdminTodo::id() const
{
    if (const auto *sick = as<SickTodo>())
        return u"sick-"_s + QString::number(sick->report.id);
    if (const auto *swap = as<SwapTodo>())
        return u"swap-"_s + QString::number(swap->swap.id);
    return u"ng-"_s + QString::number(std::get<TimeOffTodo>(kind).group.first().id);
}

// One shared instance that lives until the program ends, so the reference stays valid for callers.
const AdminTodos &AdminTodos::empty()
{
    static const AdminTodos none;
    return none;
}

// Keeps days that are open, not past, and either without staffing information or with staffing
// that is not ok. A sick day whose shift is still sufficiently staffed therefore raises no to-do.
QList<SickDayDto> sickTodoOpenDays(const SickReportDto &report, const QDate &today)
{
    QList<SickDayDto> open;
    for (const SickDayDto &day : report.days) {
        if (day.isOpen() && day.date >= today && (!day.staffing || !day.staffing->ok))
            open.append(day);
    }
    // Callers take the first element as the most urgent day, so the order is a promise of this
    // function; days with the same date keep the report's order.
    std::stable_sort(open.begin(), open.end(), [](const SickDayDto &a, const SickDayDto &b) { return a.date < b.date; });
    return open;
}

AdminTodos collectAdminTodos(Ref &ref)
{
    const std::optional<Session> session = ref.watch(sessionProvider);
    // Without a session, or without access to the administration, the function ends before any of
    // the request lists is watched.
    if (!session || !session->canAccessAdministration())
        return AdminTodos::empty();
    const ProgramClock clock = ref.watch(clockProvider);
    // The program clock takes precedence, and the system time serves when none is set.
    const QDate today = (clock ? clock() : QDateTime::currentDateTime()).date();

    AdminTodos todos;
    QList<AdminTodo> sick;
    QList<AdminTodo> swaps;
    QList<AdminTodo> timeOff;
    const std::optional<qint64> selected = session->station ? std::optional<qint64>(session->station->id) : std::nullopt;

    // Sick reports and swaps come from the selected station alone and need the right to administer
    // it. Time off below has no such condition and can cover several stations.
    if (selected && session->canAdministerStation()) {
        // Kept in a named variable because usable returns a pointer into it; a temporary would
        // leave that pointer dangling.
        const AsyncValue<QList<SickReportDto>> reportsValue = ref.watch(stationSickReportsProvider(*selected));
        if (const auto *reports = usable(reportsValue, todos.loading)) {
            for (const SickReportDto &report : *reports) {
                if (report.status != SickReportStatus::Active)
                    continue;
                QList<SickDayDto> open = sickTodoOpenDays(report, today);
                // An acknowledged report stays listed while a day is uncovered, and a fully
                // covered one until it is acknowledged.
                if (!report.acknowledgedAt || !open.isEmpty())
                    sick.append(AdminTodo{SickTodo{report, std::move(open)}});
            }
        }
        const AsyncValue<QList<SwapRequestDto>> swapsValue = ref.watch(stationSwapsProvider(*selected));
        if (const auto *list = usable(swapsValue, todos.loading)) {
            for (const SwapRequestDto &swap : *list) {
                if (swap.status == SwapStatus::AwaitingApproval)
                    swaps.append(AdminTodo{SwapTodo{swap}});
            }
        }
    }

    const AsyncValue<PendingApprovalsDto> approvals = ref.watch(timeOffApprovalsProvider);
    if (!approvals.hasValue() && approvals.isLoading())
        todos.loading = true;
    // The per-station lists are requested only when the overall count says that something is open.
    if (!approvals.hasError() && approvals.hasValue() && approvals.value().openTimeOffRequests > 0) {
        QList<qint64> stations;
        for (const StationPendingTimeOffDto &entry : approvals.value().stations) {
            if (entry.openTimeOffRequests > 0 && !stations.contains(entry.stationId))
                stations.append(entry.stationId);
        }
        // The total can be above zero without any station entry carrying a count; the selected
        // station is then the one to look at.
        if (stations.isEmpty() && selected)
            stations.append(*selected);
        // Moves the selected station to the front but does not add it: with 7 selected, 4, 7, 9
        // becomes 7, 4, 9, while 4, 9 stays as it is.
        if (selected && stations.removeAll(*selected) > 0)
            stations.prepend(*selected);
        for (const qint64 stationId : std::as_const(stations)) {
            const AsyncValue<QList<TimeOffRequestDto>> requestsValue =
                ref.watch(stationTimeOffRequestsProvider(StationTimeOffKey{stationId, TimeOffInboxTab::Open}));
            const auto *requests = usable(requestsValue, todos.loading);
            // Skips just this station; the others still deliver their requests.
            if (!requests)
                continue;
            QList<TimeOffRequestDto> waiting;
            // Filters by status before grouping, so a group holds nothing but requests still
            // waiting for a decision.
            std::copy_if(requests->cbegin(), requests->cend(), std::back_inserter(waiting),
                         [](const TimeOffRequestDto &r) { return r.status == TimeOffStatus::Requested; });
            // With no station selected, -1 stands in, so stations with ordinary positive ids count
            // as other ones and are named in the subtitle.
            const bool other = stationId != selected.value_or(-1);
            for (TimeOffGroup &group : groupTimeOffRequests(waiting))
                timeOff.append(AdminTodo{TimeOffTodo{std::move(group), other}});
        }
    }
    // The order of the card: sick reports first, then swaps, then time off, each in the order in
    // which it was collected.
    todos.items = sick + swaps + timeOff;
    return todos;
}

// Adds up the counts of the administration sections, not the length of the to-do list, so the two
// numbers can differ. Sections without a count provider add nothing.
int countAdminOpenTotal(Ref &ref)
{
    int total = 0;
    for (AdminSection section : AdminSection::all()) {
        if (const Provider<int> *count = section.countProvider())
            total += ref.watch(*count);
    }
    return total;
}

const Provider<AdminTodos> adminTodosProvider(u"adminTodos"_s, collectAdminTodos, ProviderBase::Lifetime::AutoDispose);
const Provider<int> adminOpenTotalProvider(u"adminOpenTotal"_s, countAdminOpenTotal, ProviderBase::Lifetime::AutoDispose);

TodoLook todoLook(const AdminTodo &todo, const QDate &today)
{
    if (const auto *sick = todo.as<SickTodo>())
        return sickLook(*sick, today);
    if (const auto *swap = todo.as<SwapTodo>())
        return swapLook(*swap);
    return timeOffLook(std::get<TimeOffTodo>(todo.kind));
}

// Sets the focus before navigating, so the target page can find the entry to show as soon as it
// opens. Swaps need no focus because their route carries the id.
QCoro::Task<void> openAdminTodo(QWidget *context, ProviderScope &scope, AdminTodo todo)
{
    const QPointer<QWidget> view(context);
    const std::shared_ptr<AppRouter> router = scope.read(appRouterProvider);
    if (const auto *sick = todo.as<SickTodo>()) {
        scope.controller(sickReportFocusProvider).set(sick->report.id);
        router->go(AppRoutes::adminSection(u"sick-reports"_s));
        co_return;
    }
    if (const auto *swap = todo.as<SwapTodo>()) {
        router->go(AppRoutes::swapDetail(swap->swap.id));
        co_return;
    }
    const TimeOffRequestDto &first = std::get<TimeOffTodo>(todo.kind).group.first();
    const std::optional<Session> session = scope.read(sessionProvider);
    // Time off may belong to another station than the selected one; the session is switched first,
    // so that the focus and the page opened next refer to the request's station.
    if (!session || !session->station || session->station->id != first.station.id)
        scope.controller(sessionControllerProvider).selectStation(first.station.id);
    scope.controller(timeOffFocusProvider)
        .set(std::make_shared<const TimeOffFocus>(TimeOffFocus{first.id, first.station.id, TimeOffInboxTab::Open}));
    // Switching the station and setting the focus may have destroyed the widget that asked for
    // this; in that case there is no navigation.
    if (view)
        router->go(AppRoutes::adminSection(u"time-off"_s));
    co_return;
}
