/*
 * Turns a notification, an id or a desktop click into a route plus the state its screen needs.
 * notificationRoute picks the route from the notification alone; NotificationNavigator::open runs
 * the preparation for the type and calls the router last. Desktop clicks pass through
 * handleSystemNotificationTap, which opens them, parks them until the session is ready, or
 * switches the account first; the listener in buildSystemNotificationTapHandler picks up what was
 * parked. The coroutines take their Ref and data by value, since the caller may be gone when they
 * resume, and check isCurrent before they use the Ref again.
 */
#include "features/notifications/notification_navigation.h"

#include "core/api/api_exception.h"
#include "core/api/failure_text.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_readiness.h"
#include "core/models/me_models.h"
#include "core/models/organization_enums.h"
#include "core/notifications/notification_poller.h"
#include "core/repositories/notification_repository.h"
#include "core/repositories/time_off_repository.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "features/admin/admin_providers.h"
#include "features/admin/join_requests/join_request_focus.h"
#include "features/admin/team/team_focus.h"
#include "features/market/market_providers.h"
#include "features/plan/plan_providers.h"
#include "features/sick/sick_providers.h"
#include "features/time_off/time_off_providers.h"

#include <QLoggingCategory>
#include <QObject>

Q_LOGGING_CATEGORY(lcNotificationNavigation, "velmoranthix.notifications.navigation")

namespace {

using T = NotificationType;

void logFailure(const QString &prefix, const std::exception_ptr &error)
{
    // A request dropped because the account changed is no failure.
    if (isAccountChanged(error))
        return;
    qCWarning(lcNotificationNavigation).noquote() << prefix + failureLogText(error);
}

bool isOneOf(T type, std::initializer_list<T> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The active membership the notification names, by organisation or else by station.
std::optional<MeOrganization> organizationOf(const Ref &ref, const NotificationData &data)
{
    // Without a loaded user record nothing matches, and selectOrganization and selectStationIfLed
    // then leave the session as it is.
    const std::optional<MeDto> me = ref.read(meProvider);
    if (!me)
        return std::nullopt;
    const QList<MeOrganization> active = me->activeOrganizations();
    for (const MeOrganization &organization : active) {
        // An organisation id settles the match alone: if no active membership carries it, the
        // result is empty even when the station would fit another organisation. The station is
        // searched only when no organisation is named; with station 12 alone, the first active
        // organisation that knows station 12 is returned.
        if (data.organizationId) {
            if (organization.organizationId == *data.organizationId)
                return organization;
        } else if (data.stationId && organization.stationById(*data.stationId)) {
            return organization;
        }
    }
    return std::nullopt;
}

SessionController &session(const Ref &ref)
{
    return ref.controller(sessionControllerProvider);
}

void selectOrganization(const Ref &ref, const std::optional<MeOrganization> &organization)
{
    if (organization)
        session(ref).selectOrganization(organization->organizationId);
}

// Only where the user leads: the organisation, or the station itself.
void selectStationIfLed(const Ref &ref, const std::optional<MeOrganization> &organization, const NotificationData &data)
{
    if (!organization || !data.stationId)
        return;
    // The entry may be null: an organisation admin passes without one, and for others it is tested
    // before its role is read. A plain member of the station gets no station selected here,
    // because the callers prepare admin sections.
    const StationRoleRef *entry = organization->stationById(*data.stationId);
    if (organization->isOrgAdmin() || (entry && entry->role == StationRole::StationAdmin))
        session(ref).selectStation(*data.stationId);
}

std::optional<qint64> signedInUserId(const Ref &ref)
{
    const std::optional<UserDto> user = ref.read(currentUserProvider);
    return user ? std::optional<qint64>(user->id) : std::nullopt;
}

// Month and day are set independently, so a notification without a date can still turn the plan to
// its month. An empty userId is handed on as it is; the callers decide whether to fill in the
// signed-in user.
void focusPlan(const Ref &ref, const NotificationData &data, std::optional<qint64> userId)
{
    if (const std::optional<YearMonth> month = data.yearMonth())
        ref.controller(planMonthProvider).set(*month);
    if (data.date)
        ref.controller(planFocusProvider).show(*data.date, userId);
}

void prepareJoinRequest(const Ref &ref, const NotificationData &data)
{
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    // The organisation is selected first, so that the notification's station is the later and
    // final choice.
    selectOrganization(ref, organization);
    selectStationIfLed(ref, organization, data);
    // Falls back to the session's organisation when no membership matches. The focus is set even
    // if both are missing, which replaces an older focus, whereas the member list can be
    // invalidated only for a known organisation.
    std::optional<qint64> organizationId;
    if (organization)
        organizationId = organization->organizationId;
    else if (const std::optional<Session> current = ref.read(sessionProvider); current && current->organization)
        organizationId = current->organization->organizationId;
    ref.controller(joinRequestFocusProvider).set(JoinRequestFocus{organizationId, data.userId});
    if (organizationId)
        ref.scope().invalidate(orgMembersProvider(*organizationId));
}

void prepareTimeOffInbox(const Ref &ref, const NotificationData &data, bool withdrawn)
{
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    selectOrganization(ref, organization);
    selectStationIfLed(ref, organization, data);
    // A withdrawn request is looked for under Done, the others under Open. Without a request id
    // the focus holder keeps its value and only the lists are refreshed.
    if (data.timeOffRequestId) {
        ref.controller(timeOffFocusProvider)
            .set(std::make_shared<const TimeOffFocus>(TimeOffFocus{
                *data.timeOffRequestId, data.stationId, withdrawn ? TimeOffInboxTab::Done : TimeOffInboxTab::Open}));
    }
    ref.scope().invalidateFamily(stationTimeOffRequestsProvider);
    ref.scope().invalidate(timeOffApprovalsProvider);
}

// Returns the route itself, because only the loaded request tells whether it belongs to a group:
// with a groupId the user's own request page opens, otherwise the plan. A request that cannot be
// loaded is treated like one without a group.
QCoro::Task<QString> prepareTimeOffDecision(Ref ref, NotificationData data)
{
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    selectOrganization(ref, organization);
    // Invalidated before the request is fetched, so that screens reading these providers load the
    // state after the decision.
    ref.scope().invalidate(myTimeOffRequestsProvider);
    ref.scope().invalidateFamily(timeOffRequestProvider);
    if (data.stationId && data.timeOffRequestId) {
        const std::shared_ptr<TimeOffRepository> repository = ref.read(timeOffRepositoryProvider);
        std::optional<TimeOffRequestDto> request;
        try {
            request = co_await repository->getRequest(*data.stationId, *data.timeOffRequestId);
        } catch (...) {
            logFailure(QStringLiteral("NG-Antrag konnte nicht geladen werden: "), std::current_exception());
        }
        // The route returned here is not used: open checks the same Ref afterwards and ends
        // without routing.
        if (!ref.isCurrent())
            co_return QStringLiteral("/plan");
        // A request of a group opens as the user's own request, nothing more.
        if (request && request->groupId)
            co_return AppRoutes::myTimeOffRequest(*data.timeOffRequestId);
    }
    // With a known organisation the station must be among its stations; without one the
    // notification's station id is enough. If organisation 7 matches but does not know station 12,
    // organisation 7 is selected and the station is left alone.
    if (data.stationId && (!organization || organization->stationById(*data.stationId)))
        session(ref).selectStation(*data.stationId);
    focusPlan(ref, data, data.userId ? data.userId : signedInUserId(ref));
    co_return QStringLiteral("/plan");
}

void prepareSickReport(const Ref &ref, const NotificationData &data)
{
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    selectOrganization(ref, organization);
    selectStationIfLed(ref, organization, data);
    if (data.sickReportId)
        ref.controller(sickReportFocusProvider).set(*data.sickReportId);
    ref.scope().invalidateFamily(stationSickReportsProvider);
    ref.scope().invalidateFamily(sickReportProvider);
}

void prepareMarketAssigned(const Ref &ref, const NotificationData &data)
{
    selectOrganization(ref, organizationOf(ref, data));
    if (data.stationId)
        session(ref).selectStation(*data.stationId);
    // The signed-in user is focused here even if the data names a user id, unlike in
    // prepareTimeOffDecision, where the data's id comes first.
    focusPlan(ref, data, signedInUserId(ref));
}

void prepareMarket(const Ref &ref, const NotificationData &data)
{
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    selectOrganization(ref, organization);
    // An organisation admin passes even if the station is not found in the organisation; a plain
    // member needs it there. With no matching organisation the station id is taken as given.
    if (data.stationId
        && (!organization || organization->isOrgAdmin() || organization->stationById(*data.stationId)))
        session(ref).selectStation(*data.stationId);
    if (data.marketOfferId)
        ref.controller(marketFocusProvider).set(*data.marketOfferId);
    ref.scope().invalidateFamily(marketOffersProvider);
}

// False when the navigator went away during the reload.
QCoro::Task<bool> prepareMembershipApproved(Ref ref, NotificationData data)
{
    // organizationOf reads the user's record, and the copy loaded earlier may lack the new
    // membership, so the record is reloaded first. If that fails, the preparation goes on with the
    // old record, and a station without a matching organisation is still selected.
    AuthController &auth = ref.controller(authControllerProvider);
    try {
        (void)co_await auth.refreshMe();
    } catch (...) {
        logFailure(QStringLiteral("Profil konnte nicht neu geladen werden: "), std::current_exception());
    }
    if (!ref.isCurrent())
        co_return false;
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    selectOrganization(ref, organization);
    if (data.stationId && (!organization || organization->stationById(*data.stationId)))
        session(ref).selectStation(*data.stationId);
    co_return true;
}

void prepareLoginCodeRedeemed(const Ref &ref, const NotificationData &data)
{
    const std::optional<MeOrganization> organization = organizationOf(ref, data);
    selectOrganization(ref, organization);
    selectStationIfLed(ref, organization, data);
    if (data.userId)
        ref.controller(teamMemberFocusProvider).set(TeamMemberFocus{*data.userId});
    ref.scope().invalidateFamily(stationMembersProvider);
}

// Serves the types that lead to the plan and have no preparation of their own. The station is
// selected without a look at the memberships. ShiftChanged without a user id means the signed-in
// user; for other types the empty id reaches the plan focus.
void preparePlan(const Ref &ref, const NotificationData &data, T type)
{
    if (data.stationId)
        session(ref).selectStation(*data.stationId);
    std::optional<qint64> userId = data.userId;
    if (!userId && type == T::ShiftChanged)
        userId = signedInUserId(ref);
    focusPlan(ref, data, userId);
}

bool isKnownAccount(const Ref &ref, const std::optional<QString> &accountId)
{
    return ref.read(accountsControllerProvider).byId(accountId).has_value();
}

QCoro::Task<> openTapped(Ref ref, NotificationDto notification)
{
    if (!notification.isRead()) {
        const std::shared_ptr<NotificationRepository> repository = ref.read(notificationRepositoryProvider);
        bool marked = false;
        try {
            (void)co_await repository->markRead(notification.id);
            marked = true;
        } catch (...) {
            logFailure(QStringLiteral("Benachrichtigung konnte nicht als gelesen markiert werden: "),
                       std::current_exception());
        }
        // The badge goes down only after the server has accepted the marking. A failed marking
        // leaves it alone and does not stop the opening.
        if (marked && ref.isCurrent())
            ref.controller(unreadNotificationsProvider).decrement();
    }
    if (!ref.isCurrent())
        co_return;
    const std::shared_ptr<NotificationNavigator> navigator = ref.read(notificationNavigatorProvider);
    co_await navigator->open(std::move(notification), ref.read(appRouterProvider));
}

// The click's notification, or for an account no longer stored only the
// current account's list: its ids name another server's records.
QCoro::Task<> openTap(Ref ref, SystemNotificationTap tap)
{
    // A click without an account id counts as one for the current account and is opened normally.
    if (tap.accountId && !isKnownAccount(ref, tap.accountId)) {
        ref.read(appRouterProvider)->go(QStringLiteral("/notifications"));
        co_return;
    }
    co_await openTapped(std::move(ref), std::move(tap.notification));
}

// Sets the server's count instead of lowering the badge by one: openNotificationById sees the
// notification only after marking it, so it cannot tell whether it was unread before.
QCoro::Task<> refreshUnreadCount(Ref ref, std::shared_ptr<NotificationRepository> repository)
{
    try {
        const UnreadCountDto count = co_await repository->getUnreadCount();
        if (ref.isCurrent())
            ref.controller(unreadNotificationsProvider).set(count.unreadCount);
    } catch (...) {
        // The next poll brings the count.
    }
}

// Owns the task in its own frame until the end and lets no exception out. runNotificationOpening
// relies on that, because it drops the returned task and nobody could catch a failure there.
QCoro::Task<> reportFailure(QCoro::Task<> opening)
{
    try {
        co_await std::move(opening);
    } catch (const StaleRefError &) {
        // The scope ended meanwhile: nothing left to open.
    } catch (...) {
        logFailure(QStringLiteral("Benachrichtigung konnte nicht geöffnet werden: "), std::current_exception());
    }
}

} // namespace

QString notificationRoute(const NotificationDto &notification)
{
    const NotificationData &data = notification.data;
    const T type = notification.type();
    const NotificationKind kind = notificationTypeKind(type);
    // The order of the tests matters from here on. The swap id comes first, so even a plan
    // notification with swap id 8 opens that swap. MarketAssigned is tested before the Market
    // kind, so it reaches the plan whatever its kind is. What matches nothing ends at the
    // notification centre.
    if (data.swapId)
        return AppRoutes::swapDetail(*data.swapId);
    if (type == T::JoinRequest)
        return AppRoutes::adminSection(QStringLiteral("requests"));
    if (type == T::LoginCodeRedeemed)
        return AppRoutes::adminSection(QStringLiteral("team"));
    if (isOneOf(type, {T::TimeOffRequested, T::TimeOffWithdrawn}))
        return AppRoutes::adminSection(QStringLiteral("time-off"));
    if (isOneOf(type, {T::SickReported, T::SickUpdated, T::CoverAccepted, T::CoverDeclined}))
        return AppRoutes::adminSection(QStringLiteral("sick-reports"));
    if (isOneOf(type, {T::CoverRequest, T::CoverClosed}))
        return QStringLiteral("/my-shifts?tab=shifts");
    if (type == T::MarketAssigned)
        return QStringLiteral("/plan");
    if (kind == NotificationKind::Market)
        return QStringLiteral("/market");
    if (isOneOf(type, {T::TimeOffApproved, T::TimeOffRejected, T::TimeOffRevoked}))
        return QStringLiteral("/plan");
    if (type == T::AccountExpiring)
        return data.accountTypeId ? AppRoutes::accountEntries(*data.accountTypeId) : QStringLiteral("/accounts");
    if (type == T::MembershipApproved || kind == NotificationKind::Plan)
        return QStringLiteral("/plan");
    if (kind == NotificationKind::Swap)
        return QStringLiteral("/my-shifts?tab=swaps");
    return QStringLiteral("/notifications");
}

QCoro::Task<> NotificationNavigator::open(NotificationDto notification, std::shared_ptr<AppRouter> router)
{
    // Copies: the coroutine may outlive this navigator when the scope ends.
    const Ref ref = m_ref;
    // The starting value; of the preparations below, only the one for time-off decisions replaces
    // it.
    QString route = notificationRoute(notification);
    const NotificationData data = notification.data;
    const T type = notification.type();
    if (type == T::JoinRequest) {
        prepareJoinRequest(ref, data);
    } else if (isOneOf(type, {T::TimeOffRequested, T::TimeOffWithdrawn})) {
        prepareTimeOffInbox(ref, data, type == T::TimeOffWithdrawn);
    } else if (isOneOf(type, {T::TimeOffApproved, T::TimeOffRejected, T::TimeOffRevoked})) {
        route = co_await prepareTimeOffDecision(ref, data);
    } else if (isOneOf(type, {T::SickReported, T::SickUpdated, T::CoverAccepted, T::CoverDeclined})) {
        prepareSickReport(ref, data);
    } else if (isOneOf(type, {T::CoverRequest, T::CoverClosed})) {
        // Nothing is selected or focused for these two types; it is enough that the user's cover
        // requests and sick reports are loaded anew.
        ref.scope().invalidate(myCoverRequestsProvider);
        ref.scope().invalidate(mySickReportsProvider);
    } else if (type == T::MarketAssigned) {
        prepareMarketAssigned(ref, data);
    } else if (notificationTypeKind(type) == NotificationKind::Market) {
        prepareMarket(ref, data);
    } else if (type == T::MembershipApproved) {
        if (!co_await prepareMembershipApproved(ref, data))
            co_return;
    } else if (type == T::LoginCodeRedeemed) {
        prepareLoginCodeRedeemed(ref, data);
    } else if (route == u"/plan") {
        // Reached by the remaining types whose route is the plan. One that carries a swap id was
        // routed to the swap's page and gets no preparation.
        preparePlan(ref, data, type);
    }
    // Covers the wait for a time-off decision. Routing comes last, so the target screen finds the
    // session and the focus already set.
    if (!ref.isCurrent())
        co_return;
    if (!router)
        router = ref.read(appRouterProvider);
    router->go(route);
}

std::shared_ptr<NotificationNavigator> buildNotificationNavigator(Ref &ref)
{
    return std::make_shared<NotificationNavigator>(ref);
}

QCoro::Task<> openNotificationById(Ref ref, qint64 id)
{
    const std::shared_ptr<NotificationRepository> repository = ref.read(notificationRepositoryProvider);
    std::optional<NotificationDto> notification;
    try {
        // One request does both jobs: it marks the notification and returns it. A failure of
        // whatever kind leaves the optional empty, and the list opens instead.
        notification = co_await repository->markRead(id);
    } catch (...) {
        logFailure(QStringLiteral("Benachrichtigung %1 konnte nicht geladen werden: ").arg(id), std::current_exception());
    }
    if (!ref.isCurrent())
        co_return;
    if (!notification) {
        ref.read(appRouterProvider)->go(QStringLiteral("/notifications"));
        co_return;
    }
    // Started but not awaited, so the target does not have to wait for the badge's count.
    runNotificationOpening(refreshUnreadCount(ref, repository));
    const std::shared_ptr<NotificationNavigator> navigator = ref.read(notificationNavigatorProvider);
    co_await navigator->open(std::move(*notification));
}

// A QCoro task starts when it is created and runs on when its Task object is dropped, so
// discarding the result here does not cancel the opening.
void runNotificationOpening(QCoro::Task<> opening)
{
    (void)reportFailure(std::move(opening));
}

bool buildNotificationSessionReady(Ref &ref)
{
    const AuthState &state = ref.watch(authControllerProvider);
    // Confirmed too: until then the account's client refuses every request but GET /me.
    const SessionReadiness &readiness = ref.watch(sessionReadinessProvider);
    // The account ids must agree: during a switch the published readiness may still belong to the
    // previous account, and a parked click would then open too early.
    return state.status == AuthStatus::Authenticated && state.me.has_value() && readiness.published
        && readiness.readyAccountId == state.accountId;
}

QCoro::Task<> handleSystemNotificationTap(Ref ref, SystemNotificationTap tap)
{
    // The stored accounts must be known first, or a click for another stored account would look
    // like one for an account that is gone.
    const AccountsState accounts = co_await ref.controller(accountsControllerProvider).ensureLoaded();
    if (!ref.isCurrent())
        co_return;
    auto &pending = ref.controller(pendingNotificationTapProvider);
    // A missing id, the active id and an id that is not stored all count as not another account;
    // openTap later sends the last of these to the list. With a and b stored and a active, a click
    // for b takes the switch, one for c does not.
    const bool otherStoredAccount = tap.accountId && accounts.byId(tap.accountId) && tap.accountId != accounts.activeId;
    if (!otherStoredAccount) {
        // Parked here, the click is opened by the readiness listener in
        // buildSystemNotificationTapHandler.
        if (!ref.read(notificationSessionReadyProvider)) {
            pending.set(std::move(tap));
            co_return;
        }
        // This click is newer than any that waits.
        pending.clear();
        co_await openTap(std::move(ref), std::move(tap));
        co_return;
    }
    // Copied before tap is moved into the holder, since the switch still needs the id.
    const QString accountId = *tap.accountId;
    // Parked before the switch starts, because the session can become ready while switchAccount is
    // still running; the listener would then find nothing to open.
    pending.set(std::move(tap));
    co_await ref.controller(authControllerProvider).switchAccount(accountId);
}

std::monostate buildSystemNotificationTapHandler(Ref &ref)
{
    const std::shared_ptr<SystemNotifier> notifier = ref.watch(systemNotifierProvider);
    // The closures below outlive this call, while ref is only a reference from the caller, so they
    // hold a copy.
    const Ref handler = ref;
    const QMetaObject::Connection taps = QObject::connect(
        notifier->taps(), &SystemNotificationTaps::tapped, notifier->taps(),
        [handler](const SystemNotificationTap &tap) { runNotificationOpening(handleSystemNotificationTap(handler, tap)); });

    auto ready = std::make_shared<ProviderSubscription>(ref.scope().listen(
        notificationSessionReadyProvider, [handler](const bool &isReady) {
            if (!isReady || !handler.isCurrent())
                return;
            const std::optional<SystemNotificationTap> tap = handler.read(pendingNotificationTapProvider);
            if (!tap)
                return;
            // Readiness can be reported while a click for another stored account is still parked;
            // that click has to stay. An id that is no longer stored passes the test, and openTap
            // shows the list.
            const AccountsState accounts = handler.read(accountsControllerProvider);
            // Still switching to the click's account.
            if (tap->accountId && tap->accountId != accounts.activeId && accounts.byId(tap->accountId))
                return;
            // Cleared before the opening starts, so that the next change to ready does not open
            // the same click again. tap is a local copy and survives this.
            handler.controller(pendingNotificationTapProvider).clear();
            runNotificationOpening(openTap(handler, *tap));
        }));
    // A change of the watched notifier builds the handler again; without this cleanup the old
    // connection and the old listener would handle clicks a second time.
    ref.onDispose([taps, ready] {
        QObject::disconnect(taps);
        ready->reset();
    });

    // Captures nothing and takes its values as parameters: those live in the coroutine's frame,
    // whereas captures would be lost with the lambda object when this function returns.
    auto launch = [](Ref handler, std::shared_ptr<SystemNotifier> notifier) -> QCoro::Task<> {
        const std::optional<SystemNotificationTap> tap = co_await notifier->launchTap();
        if (tap && handler.isCurrent())
            co_await handleSystemNotificationTap(handler, *tap);
    };
    runNotificationOpening(launch(handler, notifier));
    return {};
}

const Provider<std::shared_ptr<NotificationNavigator>> notificationNavigatorProvider(
    QStringLiteral("notificationNavigator"), buildNotificationNavigator);

const ControllerProvider<PendingNotificationTap> pendingNotificationTapProvider(
    QStringLiteral("pendingNotificationTap"));

const Provider<bool> notificationSessionReadyProvider(QStringLiteral("notificationSessionReady"),
                                                      buildNotificationSessionReady);

// The value is empty; the provider exists for the connections its build makes, which last until it
// is disposed.
const Provider<std::monostate> systemNotificationTapHandlerProvider(
    QStringLiteral("systemNotificationTapHandler"), buildSystemNotificationTapHandler);
