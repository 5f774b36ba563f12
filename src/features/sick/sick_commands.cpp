/*
 * Sends the sick-report writes to the repository and refreshes the state that depends on them.
 * Most commands start the repository call and hand the running task to runWrite together with
 * reload, which invalidates the affected providers and asks for a new home-widget snapshot;
 * saveContacts awaits its call itself and invalidates just the contacts. Each write copies m_scope
 * into a local guard before it first suspends and uses only that copy afterwards, so it does not
 * touch the command object once it resumes.
 */
#include "features/sick/sick_commands.h"

#include "core/api/api_exception.h"
#include "core/api/write_frame.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/repositories/sick_report_repository.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"
#include "features/sick/sick_providers.h"
#include "features/time_off/time_off_providers.h"

namespace {

// Throws when the scope has gone. The callers are coroutines, so the exception is stored in their
// task and surfaces where that task is awaited.
std::shared_ptr<SickReportRepository> repositoryOf(const QPointer<ProviderScope> &scope)
{
    if (!scope)
        throw StaleRefError();
    return scope->read(sickReportRepositoryProvider);
}

// The families are invalidated whole, without a key, because a write can touch more than the
// report or station it names: a cover request, for example, concerns another user's shifts as
// well. A new provider that depends on sick reports has to be added here, or it keeps its old
// value after a write.
void reload(ProviderScope &scope)
{
    scope.invalidate(mySickReportsProvider);
    scope.invalidateFamily(sickReportProvider);
    scope.invalidateFamily(stationSickReportsProvider);
    scope.invalidateFamily(coverSuggestionsProvider);
    scope.invalidate(myCoverRequestsProvider);
    scope.invalidateFamily(sickAttachmentsProvider);
    scope.invalidateFamily(planControllerProvider);
    scope.invalidateFamily(myShiftsProvider);
    scope.invalidateFamily(myPlanChangesProvider);
    scope.invalidateFamily(stationPlanChangesProvider);
    scope.invalidateFamily(userAccountsProvider);
    scope.invalidate(myTimeOffRequestsProvider);
    // Not awaited: the snapshot follows in its own time.
    (void)scope.read(homeWidgetSyncProvider)->refresh();
}

} // namespace

// Does nothing once the scope has gone. It goes around runWrite, so it suits a caller that has
// already finished its own write.
void SickCommands::changed() const
{
    if (m_scope)
        reload(*m_scope);
}

QCoro::Task<SickReportResultDto> SickCommands::report(SickReportCreate body) const
{
    const QPointer<ProviderScope> scope = m_scope;
    // A missing scope throws here, before runWrite is entered, so nothing is reloaded in that
    // case. The other writes follow the same pattern.
    QCoro::Task<SickReportResultDto> work = repositoryOf(scope)->report(std::move(body));
    co_return co_await runWrite(scope, std::move(work), &reload);
}

QCoro::Task<SickReportResultDto> SickCommands::reportFor(qint64 stationId, SickReportCreate body) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<SickReportResultDto> work = repositoryOf(scope)->reportFor(stationId, std::move(body));
    co_return co_await runWrite(scope, std::move(work), &reload);
}

// Only the report's id is sent along with the date; an empty until is passed on as it is and
// stands for the open end.
QCoro::Task<SickReportResultDto> SickCommands::extend(SickReportDto report, std::optional<QDate> until) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<SickReportResultDto> work = repositoryOf(scope)->extend(report.id, until);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

QCoro::Task<SickReportResultDto> SickCommands::end(SickReportDto report, QDate lastSickDay) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<SickReportResultDto> work = repositoryOf(scope)->end(report.id, lastSickDay);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

QCoro::Task<SickReportResultDto> SickCommands::withdraw(SickReportDto report) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<SickReportResultDto> work = repositoryOf(scope)->withdraw(report.id);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

// Answers with the report alone, without the lists of affected, restored and kept shifts that the
// results above carry.
QCoro::Task<SickReportDto> SickCommands::acknowledge(SickReportDto report) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<SickReportDto> work = repositoryOf(scope)->acknowledge(report.id);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

QCoro::Task<SickReportDto> SickCommands::confirmationReceived(SickReportDto report) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<SickReportDto> work = repositoryOf(scope)->confirmationReceived(report.id);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

// There is no value to return; a refusal still reaches the caller as an exception from the
// co_await.
QCoro::Task<void> SickCommands::deleteAttachment(SickAttachmentDto attachment) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<void> work = repositoryOf(scope)->deleteAttachment(attachment.id);
    co_await runWrite(scope, std::move(work), &reload);
}

// The station is taken from the day and not from the report, so each day of one report can name a
// different station.
QCoro::Task<CoverRequestDto> SickCommands::requestCover(SickReportDto report, SickDayDto day, qint64 userId) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<CoverRequestDto> work = repositoryOf(scope)->requestCover(report.id, day.date, day.stationId, userId);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

QCoro::Task<CoverRequestDto> SickCommands::acceptCover(CoverRequestDto request) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<CoverRequestDto> work = repositoryOf(scope)->acceptCover(request.id);
    co_return co_await runWrite(scope, std::move(work), &reload);
}

// A missing comment stays nullopt and is not turned into an empty text.
QCoro::Task<CoverRequestDto> SickCommands::declineCover(CoverRequestDto request, std::optional<QString> comment) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<CoverRequestDto> work = repositoryOf(scope)->declineCover(request.id, std::move(comment));
    co_return co_await runWrite(scope, std::move(work), &reload);
}

QCoro::Task<StationContactsDto> SickCommands::saveContacts(qint64 stationId, QList<StationContactUpsert> contacts,
                                                           bool notifyOnSickReport) const
{
    const QPointer<ProviderScope> scope = m_scope;
    QCoro::Task<StationContactsDto> work =
        repositoryOf(scope)->saveContacts(stationId, std::move(contacts), notifyOnSickReport);
    // Awaited directly instead of through runWrite: an exception leaves the function here, before
    // anything is invalidated.
    StationContactsDto saved = co_await std::move(work);
    // The scope can go while the request is under way; the saved contacts are returned all the
    // same.
    if (scope) {
        // Only this station's entry is dropped, where reload drops whole families.
        scope->invalidate(stationContactsProvider(stationId));
        scope->invalidate(mySickContactsProvider);
    }
    co_return saved;
}

// The commands hold the scope through a QPointer, so an instance that outlives it fails with
// StaleRefError instead of using a dead scope.
const Provider<std::shared_ptr<SickCommands>> sickCommandsProvider(
    QStringLiteral("sickCommands"), [](Ref &ref) { return std::make_shared<SickCommands>(ref.scope()); });
