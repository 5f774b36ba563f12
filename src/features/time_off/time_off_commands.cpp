/*
 * Sends the writes on time-off requests and refreshes the state that depends on them. Each method
 * copies the scope pointer, reads the repository through it, starts the repository call and gives
 * the resulting task to runWrite together with the shared reload function. The reload drops the
 * cached providers that show requests, plans, shifts, change logs or accounts, so a new provider
 * of such data belongs in that list. The provider of the commands and the table of German error
 * texts follow at the end.
 */
#include "features/time_off/time_off_commands.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/api/write_frame.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/time_off_models.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/repositories/time_off_repository.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"
#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_providers.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<TimeOffRepository> repositoryOf(const QPointer<ProviderScope> &scope)
{
    // The scope may be destroyed while someone still holds the commands. Called from a coroutine,
    // this throw does not leave the method directly; it is stored in the task and reaches the
    // caller at co_await.
    if (!scope)
        throw StaleRefError();
    return scope->read(timeOffRepositoryProvider);
}

// Everything a time-off write may have changed, watched or not.
void changed(ProviderScope &scope)
{
    // Single providers are dropped with invalidate, those with a key by the whole family: a write
    // on a range of days can touch more than one month, and the caller does not say which keys are
    // affected.
    scope.invalidate(myTimeOffRequestsProvider);
    scope.invalidateFamily(timeOffRequestProvider);
    scope.invalidateFamily(stationTimeOffRequestsProvider);
    scope.invalidate(timeOffApprovalsProvider);
    scope.invalidateFamily(planControllerProvider);
    scope.invalidateFamily(myShiftsProvider);
    scope.invalidateFamily(myPlanChangesProvider);
    scope.invalidateFamily(stationPlanChangesProvider);
    scope.invalidateFamily(userAccountsProvider);
    // Not awaited: the snapshot follows in its own time.
    (void)scope.read(homeWidgetSyncProvider)->refresh();
}

} // namespace

QCoro::Task<TimeOffResultDto> TimeOffCommands::create(qint64 stationId, TimeOffCreate request) const
{
    // The local copy lives in the coroutine's frame. After the co_await nothing reads a member, so
    // the write can finish even if the commands object is gone by then.
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    // A QCoro task starts running when it is created, so the repository call begins here and
    // runWrite awaits work already under way. The repository is held in a local, which keeps it
    // alive until the write ends.
    QCoro::Task<TimeOffResultDto> work = repository->create(stationId, std::move(request));
    co_return co_await runWrite(scope, std::move(work), &changed);
}

QCoro::Task<TimeOffRequestDto> TimeOffCommands::withdraw(TimeOffRequestDto day) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    // The day arrives by value, so its ids stay valid for the whole write even if the list it came
    // from is reloaded meanwhile.
    QCoro::Task<TimeOffRequestDto> work = repository->withdraw(day.station.id, day.id);
    co_return co_await runWrite(scope, std::move(work), &changed);
}

QCoro::Task<TimeOffRequestDto> TimeOffCommands::approve(TimeOffRequestDto day) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    QCoro::Task<TimeOffRequestDto> work = repository->approve(day.station.id, day.id);
    co_return co_await runWrite(scope, std::move(work), &changed);
}

QCoro::Task<TimeOffRequestDto> TimeOffCommands::reject(TimeOffRequestDto day, QString comment) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    QCoro::Task<TimeOffRequestDto> work = repository->reject(day.station.id, day.id, std::move(comment));
    co_return co_await runWrite(scope, std::move(work), &changed);
}

QCoro::Task<TimeOffRequestDto> TimeOffCommands::revoke(TimeOffRequestDto day, QString reason,
                                                       std::optional<qint64> replacementShiftTypeId) const
{
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    // The replacement shift type is passed on as it is; without one, the repository receives an
    // empty optional.
    QCoro::Task<TimeOffRequestDto> work =
        repository->revoke(day.station.id, day.id, std::move(reason), replacementShiftTypeId);
    co_return co_await runWrite(scope, std::move(work), &changed);
}

QCoro::Task<TimeOffResultDto> TimeOffCommands::approveGroup(TimeOffGroup group) const
{
    // The caller must pass a group with an id, that is a range; a single day goes through approve.
    // Q_ASSERT checks this only in builds with assertions turned on.
    Q_ASSERT(group.groupId());
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    QCoro::Task<TimeOffResultDto> work = repository->approveGroup(group.first().station.id, group.groupId().value_or(QString()));
    co_return co_await runWrite(scope, std::move(work), &changed);
}

QCoro::Task<TimeOffResultDto> TimeOffCommands::rejectGroup(TimeOffGroup group, QString comment) const
{
    Q_ASSERT(group.groupId());
    const QPointer<ProviderScope> scope = m_scope;
    const std::shared_ptr<TimeOffRepository> repository = repositoryOf(scope);
    QCoro::Task<TimeOffResultDto> work =
        repository->rejectGroup(group.first().station.id, group.groupId().value_or(QString()), std::move(comment));
    co_return co_await runWrite(scope, std::move(work), &changed);
}

// The commands get the scope of the ref that creates them, and later reads of this provider share
// that object.
const Provider<std::shared_ptr<TimeOffCommands>> timeOffCommandsProvider(
    QStringLiteral("timeOffCommands"), [](Ref &ref) { return std::make_shared<TimeOffCommands>(ref.scope()); });

namespace {

// Rows are keyed by the server's error code. The validation row carries no text of its own, only
// the choice of field lines as wording.
constexpr ErrorText kTimeOffErrorRows[] = {
    {.code = u"TIME_OFF_EXISTS",
     .text = u"Für diesen Tag gibt es schon einen offenen oder genehmigten NG-Antrag. "
             u"Unter „Meine NG-Anträge“ kannst du ihn ansehen oder zurückziehen."},
    {.code = u"SICK_DAY",
     .text = u"An diesem Tag liegt eine Krankmeldung vor – ein NG-Antrag ist nicht möglich.",
     .wording = ErrorWording::ServerMessageFirst},
    {.code = u"VALIDATION_ERROR", .wording = ErrorWording::FieldLines},
};

} // namespace

const ErrorTexts timeOffErrorTexts{kTimeOffErrorRows};
