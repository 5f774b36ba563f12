/*
 * Loads sick reports, cover requests, attachments, cover suggestions and station contacts through
 * the repository, and derives small answers from the loaded lists. Each loader is a coroutine that
 * first watches what it depends on and then waits for the repository. The derived functions are
 * synchronous: they watch the list providers and filter or count what those hold at the moment.
 * The provider objects at the end tie each function to its name, and the functions above reach
 * them through the header's declarations.
 */
#include "features/sick/sick_providers.h"

#include "core/api/api_exception.h"
#include "core/auth/accounts_controller.h"
#include "core/models/json_utils.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/sick_report_repository.h"
#include "core/session/app_resume_tick.h"
#include "core/session/session_controller.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcSickProviders, "velmoranthix.sick")

namespace {

// Narrows the session to the user's id, so the loaders of the own lists depend on that and not on
// the session as a whole.
const Provider<std::optional<qint64>> sickUserIdProvider(QStringLiteral("sickUserId"), [](Ref &ref) {
    const std::optional<Session> session = ref.watch(sessionProvider);
    return session ? std::optional<qint64>(session->user.id) : std::nullopt;
}, ProviderBase::Lifetime::AutoDispose);

// The revision's value is thrown away; it is watched only as a signal to load again. As in the
// other loaders, every watch stands before the first co_await, so the dependencies are complete
// before the coroutine can be suspended.
QCoro::Task<SickReportDto> loadReport(Ref ref, qint64 reportId)
{
    (void)ref.watch(notificationsRevisionProvider);
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getReport(reportId);
}

// Lists also watch the resume tick, so they follow the app's return as well as new notifications;
// the single report above follows only the notifications.
QCoro::Task<QList<SickReportDto>> loadStationReports(Ref ref, qint64 stationId)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getStationReports(stationId);
}

QCoro::Task<QList<SickReportDto>> loadMyReports(Ref ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    // The id is never sent, as getMine() takes no argument. It serves as a dependency, so that
    // another user means another load, and as the check for someone being signed in.
    const std::optional<qint64> userId = ref.watch(sickUserIdProvider);
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    // Stands after all the watches, so a run without a user has the same dependencies as one with
    // a user and can notice a later sign-in.
    if (!userId)
        co_return QList<SickReportDto>{};
    co_return co_await repository->getMine();
}

QCoro::Task<QList<CoverRequestDto>> loadMyCoverRequests(Ref ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    const std::optional<qint64> userId = ref.watch(sickUserIdProvider);
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    // The same gate as for the own reports: without a user the answer is an empty list and not an
    // error.
    if (!userId)
        co_return QList<CoverRequestDto>{};
    co_return co_await repository->getMyCoverRequests();
}

// Depends on the repository alone: neither the notifications revision nor the resume tick is
// watched here.
QCoro::Task<QList<SickAttachmentDto>> loadAttachments(Ref ref, qint64 reportId)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getAttachments(reportId);
}

QCoro::Task<QByteArray> loadAttachmentBytes(Ref ref, qint64 attachmentId)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->downloadAttachment(attachmentId);
}

QCoro::Task<CoverSuggestionsDto> loadCoverSuggestions(Ref ref, CoverSuggestionsKey key)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getCoverSuggestions(key.reportId, key.date, key.stationId);
}

QCoro::Task<StationContactsDto> loadContacts(Ref ref, qint64 stationId)
{
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    co_return co_await repository->getContacts(stationId);
}

// The membership's stations in their order, the selected one moved (or put) first.
QList<qint64> contactStationsOf(const std::optional<Session> &session)
{
    QList<qint64> ids;
    // Without an organization the list is empty even when a station is selected.
    if (!session || !session->organization)
        return ids;
    for (const StationRoleRef &station : session->organization->stations)
        ids.append(station.stationId);
    // Removing before prepending avoids a double entry. Stations 4, 7, 9 with 7 selected give 7,
    // 4, 9; with 12 selected, which is not among them, they give 12, 4, 7, 9.
    if (session->station) {
        ids.removeAll(session->station->id);
        ids.prepend(session->station->id);
    }
    return ids;
}

QCoro::Task<QList<StationContactsDto>> loadMyContacts(Ref ref)
{
    const std::optional<Session> session = ref.watch(sessionProvider);
    const std::shared_ptr<SickReportRepository> repository = ref.watch(sickReportRepositoryProvider);
    QList<StationContactsDto> contacts;
    // The station list is worked out once, before the first wait. The requests then run one after
    // the other, which keeps the contacts in that order.
    for (const qint64 stationId : contactStationsOf(session)) {
        // Declared inside the loop, so each station starts without a failure and one that fails
        // does not stop those after it.
        std::exception_ptr failure;
        try {
            contacts.append(co_await repository->getContacts(stationId));
        } catch (...) {
            failure = std::current_exception();
        }
        // A request dropped because the account changed is no failure.
        if (failure && !isAccountChanged(failure))
            qCDebug(lcSickProviders).noquote()
                << QStringLiteral("Telefonnummern der Station %1 nicht geladen: %2").arg(stationId).arg(describeError(failure));
    }
    co_return contacts;
}

// Turns "nothing loaded yet" into an empty list, so the derived functions below need no loading or
// error state of their own.
template<typename T>
QList<T> lastList(const AsyncValue<QList<T>> &value)
{
    return value.hasValue() ? value.value() : QList<T>{};
}

QList<CoverRequestDto> openCoverRequests(Ref &ref)
{
    QList<CoverRequestDto> open;
    for (const CoverRequestDto &request : lastList(ref.watch(myCoverRequestsProvider))) {
        // Both conditions are needed: a request can still be pending while this member may not
        // answer it.
        if (request.status == CoverRequestStatus::Pending && request.canRespond)
            open.append(request);
    }
    return open;
}

std::optional<SickReportDto> activeReport(Ref &ref)
{
    // The list's order decides when several reports are active; the report is returned as a copy.
    for (const SickReportDto &report : lastList(ref.watch(mySickReportsProvider))) {
        if (report.status == SickReportStatus::Active)
            return report;
    }
    return std::nullopt;
}

QHash<QString, qint64> ownSickDays(Ref &ref)
{
    QHash<QString, qint64> days;
    for (const SickReportDto &report : lastList(ref.watch(mySickReportsProvider))) {
        // Every status but Withdrawn counts here, so the days of a report that is no longer active
        // can still appear, unlike in activeReport.
        if (report.status == SickReportStatus::Withdrawn)
            continue;
        for (const SickDayDto &day : report.days) {
            // Days in any other state get no entry, even when their report counts.
            if (day.state == SickDayState::Marked || day.state == SickDayState::Skipped)
                days.insert(dateToJson(day.date), report.id);
        }
    }
    return days;
}

int unacknowledgedCount(Ref &ref)
{
    const std::optional<Session> session = ref.watch(sessionProvider);
    // Must come before the list is watched, because watching it is what makes the station's
    // reports load. The line that does so also relies on session and station being present.
    if (!session || !session->station || !session->canAdministerStation())
        return 0;
    int count = 0;
    for (const SickReportDto &report : lastList(ref.watch(stationSickReportsProvider(session->station->id)))) {
        // Both parts matter: of an active report, an active one already acknowledged and a
        // withdrawn one never acknowledged, only the first is counted.
        if (report.status == SickReportStatus::Active && !report.acknowledgedAt)
            ++count;
    }
    return count;
}

} // namespace

// The account id itself is not used. Watching it makes build() run again when the account changes,
// and its empty result replaces a report id set for the previous account.
std::optional<qint64> SickReportFocusController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return std::nullopt;
}

size_t qHash(const CoverSuggestionsKey &key, size_t seed)
{
    // Hashes the same three members that operator== compares, so equal keys share a hash. A member
    // added to the key must go into the comparison; left out here, it would only cause collisions.
    return qHashMulti(seed, key.date, key.reportId, key.stationId);
}

const ControllerProvider<SickReportFocusController> sickReportFocusProvider(QStringLiteral("sickReportFocus"));

const FutureProviderFamily<SickReportDto, qint64> sickReportProvider(QStringLiteral("sickReport"), loadReport);

const FutureProviderFamily<QList<SickReportDto>, qint64> stationSickReportsProvider(
    QStringLiteral("stationSickReports"), loadStationReports);

const FutureProvider<QList<SickReportDto>> mySickReportsProvider(QStringLiteral("mySickReports"), loadMyReports,
                                                                 ProviderBase::Lifetime::AutoDispose);

const FutureProvider<QList<CoverRequestDto>> myCoverRequestsProvider(QStringLiteral("myCoverRequests"),
                                                                     loadMyCoverRequests,
                                                                     ProviderBase::Lifetime::AutoDispose);

const FutureProviderFamily<QList<SickAttachmentDto>, qint64> sickAttachmentsProvider(
    QStringLiteral("sickAttachments"), loadAttachments);

const FutureProviderFamily<QByteArray, qint64> sickAttachmentBytesProvider(QStringLiteral("sickAttachmentBytes"),
                                                                           loadAttachmentBytes);

// A family takes a single key, so report, day and station travel together in one struct, and each
// combination has its own suggestions.
const FutureProviderFamily<CoverSuggestionsDto, CoverSuggestionsKey> coverSuggestionsProvider(
    QStringLiteral("coverSuggestions"), loadCoverSuggestions);

const FutureProviderFamily<StationContactsDto, qint64> stationContactsProvider(QStringLiteral("stationContacts"),
                                                                               loadContacts);

const FutureProvider<QList<StationContactsDto>> mySickContactsProvider(QStringLiteral("mySickContacts"),
                                                                       loadMyContacts,
                                                                       ProviderBase::Lifetime::AutoDispose);

// The derived providers are released like the lists they watch; one that stayed alive would go on
// watching its list and keep the data held.
const Provider<QList<CoverRequestDto>> openCoverRequestsProvider(QStringLiteral("openCoverRequests"),
                                                                 openCoverRequests,
                                                                 ProviderBase::Lifetime::AutoDispose);

const Provider<std::optional<SickReportDto>> myActiveSickReportProvider(QStringLiteral("myActiveSickReport"),
                                                                        activeReport,
                                                                        ProviderBase::Lifetime::AutoDispose);

const Provider<QHash<QString, qint64>> mySickDaysProvider(QStringLiteral("mySickDays"), ownSickDays,
                                                          ProviderBase::Lifetime::AutoDispose);

const Provider<int> unacknowledgedSickReportCountProvider(QStringLiteral("unacknowledgedSickReportCount"),
                                                          unacknowledgedCount, ProviderBase::Lifetime::AutoDispose);
