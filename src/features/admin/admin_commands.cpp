/*
 * Runs the administration's changes against the repositories and, once a change has succeeded,
 * invalidates the cached providers that may now be out of date. A writing method takes its
 * repository from the live scope, creates the task for the request and hands it with a reload
 * callback to adminWrite; the result goes back to the awaiting caller. Callbacks shared by several
 * methods are collected in the refresh helpers, so a new cache that depends on members, rules,
 * balances or shift types belongs in the matching helper. Where the signed-in user's own rights or
 * data may be affected, the callback also returns a profile reload for the frame to await. The two
 * preview methods await their repository directly and invalidate nothing.
 */
#include "features/admin/admin_commands.h"

#include "core/api/api_exception.h"
#include "core/api/write_frame.h"
#include "core/api/failure_text.h"
#include "core/auth/auth_controller.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/account_repository.h"
#include "core/repositories/highlight_repository.h"
#include "core/repositories/organization_repository.h"
#include "core/repositories/rotation_repository.h"
#include "core/repositories/rule_repository.h"
#include "core/repositories/shift_type_repository.h"
#include "core/repositories/staffing_calculator_repository.h"
#include "core/repositories/station_repository.h"
#include "core/session/session_controller.h"
#include "features/admin/admin_providers.h"
#include "features/plan/plan_controller.h"

#include <QLoggingCategory>

// Used by the profile reload, which has no other way to report a failure. The string is the name
// to use in Qt's logging filter rules to switch these messages on or off.
Q_LOGGING_CATEGORY(lcAdminCommands, "velmoranthix.admin")

namespace {

using ScopeRef = QPointer<ProviderScope>;

// Turns the guarded pointer into a reference for immediate use. The reference is only good while
// the scope exists, so callers read from it at once and do not keep it across a co_await.
ProviderScope &live(const ScopeRef &scope)
{
    // The methods call this inside their coroutine body, so the exception is stored in the
    // returned task and surfaces where the caller awaits it, not at the call itself. No repository
    // has been read and no request created by then.
    if (!scope)
        throw StaleRefError();
    return *scope;
}

// For optional text fields: "  Ward 3 " becomes "Ward 3", while "" and "   " both become no value,
// so a field holding only spaces counts as not filled in.
std::optional<QString> blankAsNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}


// False as well when nobody is signed in, so a reload limited to one user is then skipped.
bool isSignedInUser(ProviderScope &scope, qint64 userId)
{
    const auto user = scope.read(currentUserProvider);
    return user && user->id == userId;
}

// The own profile, where the change may touch the signed-in user's rights:
// always, or only when onlyFor is that user. Never fails the write it follows.
QCoro::Task<void> reloadOwnProfile(ScopeRef scope, std::optional<qint64> onlyFor = std::nullopt)
{
    // The scope is tested first because isSignedInUser dereferences it. With onlyFor set to 9
    // while user 7 is signed in, this returns without a request; with onlyFor left empty, the
    // identity check is skipped and the reload goes ahead.
    if (!scope || (onlyFor && !isSignedInUser(*scope, *onlyFor)))
        co_return;
    // The write has already succeeded when this runs. An exception leaving here would reach the
    // frame awaiting the reload, so everything thrown before or during the wait is caught and only
    // logged. The scope is not used again after the co_await, since it may have gone meanwhile.
    try {
        (void)co_await scope->controller(authControllerProvider).refreshMe();
    } catch (...) {
        // current_exception() yields the caught exception only inside the handler, so the
        // unwrapping has to happen here.
        qCDebug(lcAdminCommands).noquote() << QStringLiteral("Profil konnte nicht neu geladen werden: ")
                                                  + failureLogText(unwrapError(std::current_exception()));
    }
}

// For changes to who belongs to an organisation. Providers keyed by organisation are invalidated
// for this id alone; those keyed otherwise, such as by station, are invalidated as whole families,
// because the caller knows the organisation but not which stations the person was on.
void membershipRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(orgMembersProvider(organizationId));
    scope.invalidate(invitationsProvider(organizationId));
    scope.invalidate(organizationDetailsProvider(organizationId));
    scope.invalidate(organizationStationsProvider);
    scope.invalidateFamily(stationMembersProvider);
    scope.invalidateFamily(rotationProvider);
    scope.invalidateFamily(rotationPreviewProvider);
    scope.invalidateFamily(stationAccountsProvider);
    scope.invalidateFamily(planControllerProvider);
}

// Returns the own profile's reload, for the frame to await.
QCoro::Task<void> stationTeamRefresh(ProviderScope &scope, qint64 stationId, qint64 userId)
{
    // The mirror image of membershipRefresh: here the station is known and the organisation is
    // not. The station's members, rotation and accounts are therefore invalidated by id, while the
    // organisation member lists go as a family.
    scope.invalidate(stationMembersProvider(stationId));
    scope.invalidateFamily(orgMembersProvider);
    scope.invalidate(organizationStationsProvider);
    scope.invalidate(rotationProvider(stationId));
    scope.invalidateFamily(rotationPreviewProvider);
    scope.invalidate(stationAccountsProvider(stationId));
    scope.invalidateFamily(planControllerProvider);
    // This is a plain function, not a coroutine, so the invalidations above have all run before
    // the reload is created. Callers must return this task from their callback; if it is dropped,
    // the write no longer waits for the profile. The id limits the reload to changes to the
    // signed-in user.
    return reloadOwnProfile(&scope, userId);
}

// Shared by the built-in and the custom rules, since both are served by the one rules provider of
// the organisation.
void rulesRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(rulesProvider(organizationId));
    // The plan's findings follow the rules.
    scope.invalidateFamily(planControllerProvider);
}

// Takes no id, because an entry may concern an account shown under several stations and users. Its
// signature fits the frame's reload callback, so the entry methods pass its address directly
// instead of a lambda.
void balanceRefresh(ProviderScope &scope)
{
    scope.invalidateFamily(stationAccountsProvider);
    scope.invalidateFamily(userAccountsProvider);
    scope.invalidateFamily(accountEntriesProvider);
}

// A takeover books into one station's accounts only.
void takeoverRefresh(ProviderScope &scope, qint64 stationId)
{
    scope.invalidate(stationAccountsProvider(stationId));
    scope.invalidateFamily(userAccountsProvider);
    scope.invalidateFamily(accountEntriesProvider);
}

// Shift types are keyed by station, and only the organisation is known here, so the whole family
// is invalidated. Balances follow because the account lists are shown per account type.
void accountTypeRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(accountTypesProvider(organizationId));
    scope.invalidateFamily(shiftTypesProvider);
    balanceRefresh(scope);
}

// Also invalidates the account types, not just the rules, so a list that shows both does not
// combine new rules with types loaded earlier.
void accrualRuleRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(accrualRulesProvider(organizationId));
    scope.invalidate(accountTypesProvider(organizationId));
    balanceRefresh(scope);
}

// Staffing is invalidated with the shift types of the same station, as its requirements are read
// alongside them. Plans go as a family, because a plan is not addressed by the station id alone
// here.
void shiftTypeRefresh(ProviderScope &scope, qint64 stationId)
{
    scope.invalidate(shiftTypesProvider(stationId));
    scope.invalidate(staffingProvider(stationId));
    scope.invalidateFamily(planControllerProvider);
}

// Every write of the administration: the reloads after success only, never
// after a refusal (the section shows the failure on what it has).
template<typename T, typename Reload>
QCoro::Task<T> adminWrite(ScopeRef scope, QCoro::Task<T> work, Reload reload)
{
    // Nothing is awaited here: the arguments are moved on and the frame's own task is returned, so
    // no reference to this function's parameters survives the return. The callback may take the
    // scope alone or the scope and the write's result, and may return nothing or a task to be
    // awaited.
    return runWrite(std::move(scope), std::move(work), std::move(reload), kNoStaleReload);
}

} // namespace

// Each operation reads its repository before it waits; the frame holds the
// scope, not this facade, which lives in the scope and goes with it.

QCoro::Task<void> AdminCommands::removeMember(qint64 organizationId, qint64 userId) const
{
    // A const local in the coroutine's frame, so it stays available across the wait without going
    // back to m_scope. The same pattern opens the other methods.
    const auto repository = live(m_scope).read(organizationRepositoryProvider);
    QCoro::Task<void> work = repository->removeMember(organizationId, userId);
    // The ids are captured by value, because the callback runs after the request has finished.
    // m_scope is handed over as a guarded pointer before the wait; nothing after the co_await may
    // touch a member, as this object may be gone by then.
    co_await adminWrite(m_scope, std::move(work), [organizationId, userId](ProviderScope &scope) {
        membershipRefresh(scope, organizationId);
        return reloadOwnProfile(&scope, userId);
    });
}

QCoro::Task<MemberDto> AdminCommands::updateMemberRole(qint64 organizationId, qint64 userId, OrgRole role) const
{
    const auto repository = live(m_scope).read(organizationRepositoryProvider);
    QCoro::Task<MemberDto> work = repository->updateMemberRole(organizationId, userId, role);
    co_return co_await adminWrite(m_scope, std::move(work), [organizationId, userId](ProviderScope &scope) {
        // Narrower than membershipRefresh: a new role invalidates the organisation's member list
        // only. The profile is reloaded when the signed-in user changed their own role.
        scope.invalidate(orgMembersProvider(organizationId));
        return reloadOwnProfile(&scope, userId);
    });
}

QCoro::Task<InvitationDto> AdminCommands::invite(qint64 organizationId, QString email, OrgRole role,
                                                 std::optional<qint64> stationId,
                                                 std::optional<StationRole> stationRole) const
{
    const auto repository = live(m_scope).read(organizationRepositoryProvider);
    // A station role is only sent together with a station. With no stationId, a role picked in the
    // form is dropped, so the repository gets either both values or at most the station.
    QCoro::Task<InvitationDto> work = repository->createInvitation(
        organizationId, email.trimmed(), role, stationId, stationId ? stationRole : std::nullopt);
    // Takes the result as well, because the extent of the refresh depends on the returned status.
    // An invitation that is still open changes only the invitation list; an accepted one has
    // changed the membership too.
    const auto refresh = [organizationId](ProviderScope &scope, const InvitationDto &invitation) {
        scope.invalidate(invitationsProvider(organizationId));
        // The address belonged to a member already: the membership changed instead.
        if (invitation.status == InvitationStatus::Accepted)
            membershipRefresh(scope, organizationId);
    };
    co_return co_await adminWrite(m_scope, std::move(work), refresh);
}

QCoro::Task<MemberDto> AdminCommands::approveMember(qint64 organizationId, qint64 userId,
                                                    std::optional<qint64> stationId) const
{
    const auto repository = live(m_scope).read(organizationRepositoryProvider);
    // Whoever is approved with a station starts there as Employee; a different station role needs
    // a later updateStationMember. Without a station both values stay empty and the approval
    // covers the organisation alone.
    QCoro::Task<MemberDto> work = repository->approveMember(
        organizationId, userId, stationId, stationId ? std::optional<StationRole>(StationRole::Employee) : std::nullopt);
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { membershipRefresh(scope, organizationId); });
}

QCoro::Task<OrganizationDto> AdminCommands::renameOrganization(qint64 organizationId, QString name) const
{
    const auto repository = live(m_scope).read(organizationRepositoryProvider);
    QCoro::Task<OrganizationDto> work = repository->updateOrganization(organizationId, name.trimmed());
    co_return co_await adminWrite(m_scope, std::move(work), [organizationId](ProviderScope &scope) {
        scope.invalidate(organizationDetailsProvider(organizationId));
        // No user id is given, so the profile is reloaded whoever is signed in.
        return reloadOwnProfile(&scope);
    });
}

QCoro::Task<void> AdminCommands::deleteOrganization(qint64 organizationId, QString typedName) const
{
    const auto repository = live(m_scope).read(organizationRepositoryProvider);
    // The typed name is only trimmed and passed on. It is not compared with the organisation's
    // name here, so a mismatch has to be dealt with by the caller or by whoever answers the
    // request.
    QCoro::Task<void> work = repository->deleteOrganization(organizationId, typedName.trimmed());
    co_await adminWrite(m_scope, std::move(work), [organizationId](ProviderScope &scope) {
        // First, so that nothing refetched below still asks for the gone organisation.
        if (scope.read(sessionControllerProvider).organizationId == organizationId)
            scope.controller(sessionControllerProvider).clear();
        // Everything keyed by the deleted id is invalidated after the session was cleared. If the
        // session is on organisation 5 and organisation 3 was deleted, the session stays as it is
        // and only the caches of 3 and the shared families are refreshed.
        membershipRefresh(scope, organizationId);
        scope.invalidate(accountTypesProvider(organizationId));
        scope.invalidate(accrualRulesProvider(organizationId));
        scope.invalidate(rulesProvider(organizationId));
        return reloadOwnProfile(&scope);
    });
}

QCoro::Task<StationDto> AdminCommands::createStation(qint64 organizationId, QString name, QString description) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    // The name is trimmed but not checked for being empty, so that check is up to the caller. The
    // description goes through blankAsNone and may arrive as no value.
    QCoro::Task<StationDto> work = repository->createStation(
        organizationId, name.trimmed(), blankAsNone(description));
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [](ProviderScope &scope) { scope.invalidate(organizationStationsProvider); });
}

QCoro::Task<StationDto> AdminCommands::updateStation(qint64 stationId, QString name, QString description) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<StationDto> work = repository->updateStation(stationId, name.trimmed(), blankAsNone(description));
    co_return co_await adminWrite(m_scope, std::move(work), [](ProviderScope &scope) {
        scope.invalidate(organizationStationsProvider);
        // Unlike creating a station, changing one also invalidates the plans and reloads the
        // profile, since both may already hold the station's earlier data.
        scope.invalidateFamily(planControllerProvider);
        return reloadOwnProfile(&scope);
    });
}

QCoro::Task<void> AdminCommands::deleteStation(qint64 stationId) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<void> work = repository->deleteStation(stationId);
    co_await adminWrite(m_scope, std::move(work), [](ProviderScope &scope) {
        scope.invalidate(organizationStationsProvider);
        // The organisation is not among the parameters, so the member lists of all organisations
        // are invalidated rather than one.
        scope.invalidateFamily(orgMembersProvider);
        return reloadOwnProfile(&scope);
    });
}

QCoro::Task<StationMemberDto> AdminCommands::addStationMember(qint64 stationId, StationMemberUpsert member) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<StationMemberDto> work = repository->addStationMember(stationId, std::move(member));
    // The user id is taken from the answer, because member was moved into the request and must not
    // be read afterwards.
    const auto refresh = [stationId](ProviderScope &scope, const StationMemberDto &added) {
        return stationTeamRefresh(scope, stationId, added.userId);
    };
    co_return co_await adminWrite(m_scope, std::move(work), refresh);
}

QCoro::Task<StationMemberDto> AdminCommands::updateStationMember(qint64 stationId, qint64 userId,
                                                                 StationMemberUpsert member) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<StationMemberDto> work = repository->updateStationMember(stationId, userId, std::move(member));
    co_return co_await adminWrite(m_scope, std::move(work), [stationId, userId](ProviderScope &scope) {
        return stationTeamRefresh(scope, stationId, userId);
    });
}

QCoro::Task<void> AdminCommands::removeStationMember(qint64 stationId, qint64 userId) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<void> work = repository->removeStationMember(stationId, userId);
    co_await adminWrite(m_scope, std::move(work), [stationId, userId](ProviderScope &scope) {
        return stationTeamRefresh(scope, stationId, userId);
    });
}

QCoro::Task<StationMemberDto> AdminCommands::createEmployee(qint64 stationId, EmployeeCreate employee) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<StationMemberDto> work = repository->createEmployee(stationId, std::move(employee));
    // The person has no id until the request succeeds, so the refresh can only learn it from the
    // created member.
    const auto refresh = [stationId](ProviderScope &scope, const StationMemberDto &created) {
        return stationTeamRefresh(scope, stationId, created.userId);
    };
    co_return co_await adminWrite(m_scope, std::move(work), refresh);
}

QCoro::Task<StationMemberDto> AdminCommands::updateContact(qint64 stationId, qint64 userId, ContactUpdate contact) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<StationMemberDto> work = repository->updateContact(stationId, userId, std::move(contact));
    co_return co_await adminWrite(m_scope, std::move(work), [stationId, userId](ProviderScope &scope) {
        return stationTeamRefresh(scope, stationId, userId);
    });
}

QCoro::Task<StationMemberDto> AdminCommands::updateMemberPhone(qint64 stationId, qint64 userId,
                                                               std::optional<QString> phone) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<StationMemberDto> work = repository->updateMemberPhone(stationId, userId, std::move(phone));
    // Only the station's member list is invalidated. Neither the plans nor the own profile are
    // reloaded, in contrast to updateContact, which runs the full team refresh.
    co_return co_await adminWrite(m_scope, std::move(work), [stationId](ProviderScope &scope) {
        scope.invalidate(stationMembersProvider(stationId));
    });
}

QCoro::Task<LoginLinkResponse> AdminCommands::sendLoginLink(qint64 stationId, qint64 userId) const
{
    const auto repository = live(m_scope).read(stationRepositoryProvider);
    QCoro::Task<LoginLinkResponse> work = repository->sendLoginLink(stationId, userId);
    // The link response goes to the caller; the member list is refreshed as well, so that it is
    // read again after the link was sent.
    co_return co_await adminWrite(m_scope, std::move(work), [stationId](ProviderScope &scope) {
        scope.invalidate(stationMembersProvider(stationId));
    });
}

QCoro::Task<RotationDto> AdminCommands::saveRotation(qint64 stationId, YearMonth anchor, std::optional<YearMonth> applyFrom,
                                                     std::optional<QualificationGroups> groups, bool groupsEnabled,
                                                     QList<qint64> userIds) const
{
    const auto repository = live(m_scope).read(rotationRepositoryProvider);
    // The anchor month is split into year and month, while applyFrom stays an optional month. The
    // argument order differs from this method's own: the user ids come before the group settings.
    // The ids are passed on in the order given.
    QCoro::Task<RotationDto> work = repository->updateRotation(
        stationId, anchor.year(), anchor.month(), std::move(userIds), groupsEnabled, std::move(groups), applyFrom);
    co_return co_await adminWrite(m_scope, std::move(work), [stationId](ProviderScope &scope) {
        scope.invalidate(rotationProvider(stationId));
        // Previews are invalidated as a family, as their key is not known from the station id
        // alone.
        scope.invalidateFamily(rotationPreviewProvider);
        scope.invalidate(stationMembersProvider(stationId));
        scope.invalidateFamily(planControllerProvider);
    });
}

QCoro::Task<RuleConfigDto> AdminCommands::updateRule(qint64 organizationId, QString ruleId, RuleConfigUpdate update) const
{
    const auto repository = live(m_scope).read(ruleRepositoryProvider);
    // ruleId is moved into the request, so the callback captures the organisation id only.
    QCoro::Task<RuleConfigDto> work = repository->updateRule(organizationId, std::move(ruleId), std::move(update));
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { rulesRefresh(scope, organizationId); });
}

QCoro::Task<QList<RuleConfigDto>> AdminCommands::resetRules(qint64 organizationId) const
{
    const auto repository = live(m_scope).read(ruleRepositoryProvider);
    QCoro::Task<QList<RuleConfigDto>> work = repository->resetRules(organizationId);
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { rulesRefresh(scope, organizationId); });
}

QCoro::Task<RuleConfigDto> AdminCommands::saveCustomRule(qint64 organizationId, std::optional<QString> ruleId,
                                                         CustomRuleRequest request) const
{
    const auto repository = live(m_scope).read(ruleRepositoryProvider);
    // An empty ruleId creates a rule, a set one replaces that rule. Only the chosen branch of the
    // conditional is evaluated, so request is moved once even though both branches name it.
    QCoro::Task<RuleConfigDto> work = ruleId ? repository->updateCustomRule(organizationId, *ruleId, std::move(request))
                                             : repository->createCustomRule(organizationId, std::move(request));
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { rulesRefresh(scope, organizationId); });
}

QCoro::Task<void> AdminCommands::deleteCustomRule(qint64 organizationId, QString ruleId) const
{
    const auto repository = live(m_scope).read(ruleRepositoryProvider);
    QCoro::Task<void> work = repository->deleteCustomRule(organizationId, std::move(ruleId));
    co_await adminWrite(m_scope, std::move(work),
                        [organizationId](ProviderScope &scope) { rulesRefresh(scope, organizationId); });
}

QCoro::Task<CustomRulePreviewDto> AdminCommands::previewCustomRule(qint64 organizationId, CustomRuleRequest request,
                                                                   QDate month, qint64 stationId) const
{
    // No write frame, because a preview has nothing to reload. A failure reaches the caller just
    // as the repository raised it.
    const auto repository = live(m_scope).read(ruleRepositoryProvider);
    co_return co_await repository->previewCustomRule(organizationId, std::move(request), month, stationId);
}

QCoro::Task<AccountTypeDto> AdminCommands::saveAccountType(qint64 organizationId, std::optional<qint64> accountTypeId,
                                                           AccountTypeUpsert upsert) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    // An update is addressed by the type's id alone; the organisation id then serves only the
    // refresh. The caller must pass the organisation the type belongs to, otherwise the caches of
    // another one are invalidated and the changed list stays as it was.
    QCoro::Task<AccountTypeDto> work = accountTypeId ? repository->updateAccountType(*accountTypeId, std::move(upsert))
                                                     : repository->createAccountType(organizationId, std::move(upsert));
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { accountTypeRefresh(scope, organizationId); });
}

QCoro::Task<void> AdminCommands::deactivateAccountType(qint64 organizationId, qint64 accountTypeId) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    // Deactivating goes through the repository's delete call. As with an update, organizationId is
    // used for the refresh only.
    QCoro::Task<void> work = repository->deleteAccountType(accountTypeId);
    co_await adminWrite(m_scope, std::move(work),
                        [organizationId](ProviderScope &scope) { accountTypeRefresh(scope, organizationId); });
}

QCoro::Task<AccrualRuleDto> AdminCommands::saveAccrualRule(qint64 organizationId, std::optional<qint64> ruleId,
                                                           AccrualRuleUpsert upsert) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    // Here both branches take the organisation id, unlike saveAccountType, where the update does
    // without it.
    QCoro::Task<AccrualRuleDto> work = ruleId ? repository->updateAccrualRule(organizationId, *ruleId, std::move(upsert))
                                              : repository->createAccrualRule(organizationId, std::move(upsert));
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { accrualRuleRefresh(scope, organizationId); });
}

QCoro::Task<AccrualRuleDeleteResult> AdminCommands::deleteAccrualRule(qint64 organizationId, qint64 ruleId) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    // The delete has a result of its own, which is returned so that the caller can tell the user
    // what became of the rule.
    QCoro::Task<AccrualRuleDeleteResult> work = repository->deleteAccrualRule(organizationId, ruleId);
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [organizationId](ProviderScope &scope) { accrualRuleRefresh(scope, organizationId); });
}

QCoro::Task<AccountEntryDto> AdminCommands::createAccountEntry(qint64 organizationId, qint64 userId,
                                                               AccountEntryCreate entry) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    QCoro::Task<AccountEntryDto> work = repository->createAccountEntry(organizationId, userId, std::move(entry));
    // The function itself is passed as the callback. It needs no captured ids, since it
    // invalidates whole families.
    co_return co_await adminWrite(m_scope, std::move(work), &balanceRefresh);
}

QCoro::Task<QList<AccountEntryDto>> AdminCommands::createBulkAccountEntries(qint64 organizationId,
                                                                            BulkAccountEntryCreate entries) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    QCoro::Task<QList<AccountEntryDto>> work = repository->createBulkAccountEntries(organizationId, std::move(entries));
    co_return co_await adminWrite(m_scope, std::move(work), &balanceRefresh);
}

QCoro::Task<void> AdminCommands::deleteAccountEntry(qint64 entryId) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    QCoro::Task<void> work = repository->deleteAccountEntry(entryId);
    // An entry id names neither user nor station, which is why the unrestricted balance refresh is
    // needed here.
    co_await adminWrite(m_scope, std::move(work), &balanceRefresh);
}

QCoro::Task<QList<AccountEntryDto>> AdminCommands::takeOverBalances(qint64 stationId, BalanceTakeover takeover) const
{
    const auto repository = live(m_scope).read(accountRepositoryProvider);
    QCoro::Task<QList<AccountEntryDto>> work = repository->takeOverBalances(stationId, std::move(takeover));
    // The station is known, so the accounts of other stations keep their cached data. With station
    // 4, only the account list of 4 is invalidated, plus the user accounts and entries as
    // families.
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [stationId](ProviderScope &scope) { takeoverRefresh(scope, stationId); });
}

QCoro::Task<HighlightRules> AdminCommands::saveHighlights(qint64 stationId, QList<HighlightRuleDto> rules) const
{
    const auto repository = live(m_scope).read(highlightRepositoryProvider);
    QCoro::Task<HighlightRules> work = repository->saveHighlights(stationId, std::move(rules));
    co_return co_await adminWrite(m_scope, std::move(work), [stationId](ProviderScope &scope) {
        // The same station's highlights are cached by two providers, and both have to be
        // invalidated or one of the views keeps the rules from before the save.
        scope.invalidate(stationHighlightsProvider(stationId));
        scope.invalidate(adminHighlightsProvider(stationId));
    });
}

QCoro::Task<ShiftTypeDto> AdminCommands::saveShiftType(qint64 stationId, std::optional<qint64> shiftTypeId,
                                                       ShiftTypeUpsert upsert) const
{
    const auto repository = live(m_scope).read(shiftTypeRepositoryProvider);
    // stationId is used for creating and for the refresh; an update is addressed by the shift
    // type's id. The station passed must therefore be the one that owns the shift type.
    QCoro::Task<ShiftTypeDto> work = shiftTypeId ? repository->updateShiftType(*shiftTypeId, std::move(upsert))
                                                 : repository->createShiftType(stationId, std::move(upsert));
    co_return co_await adminWrite(m_scope, std::move(work),
                                  [stationId](ProviderScope &scope) { shiftTypeRefresh(scope, stationId); });
}

QCoro::Task<void> AdminCommands::deactivateShiftType(qint64 stationId, qint64 shiftTypeId) const
{
    const auto repository = live(m_scope).read(shiftTypeRepositoryProvider);
    QCoro::Task<void> work = repository->deleteShiftType(shiftTypeId);
    co_await adminWrite(m_scope, std::move(work),
                        [stationId](ProviderScope &scope) { shiftTypeRefresh(scope, stationId); });
}

QCoro::Task<QList<StaffingRequirementDto>> AdminCommands::replaceStaffing(qint64 stationId,
                                                                          QList<StaffingRequirementDto> requirements) const
{
    const auto repository = live(m_scope).read(shiftTypeRepositoryProvider);
    QCoro::Task<QList<StaffingRequirementDto>> work = repository->replaceStaffing(stationId, std::move(requirements));
    // The shift types themselves are left cached, since only the requirements changed; this is why
    // shiftTypeRefresh is not used.
    co_return co_await adminWrite(m_scope, std::move(work), [stationId](ProviderScope &scope) {
        scope.invalidate(staffingProvider(stationId));
        scope.invalidateFamily(planControllerProvider);
    });
}

QCoro::Task<StaffingSettingsDto> AdminCommands::updateStaffingSettings(qint64 stationId, StaffingSettingsDto settings) const
{
    const auto repository = live(m_scope).read(shiftTypeRepositoryProvider);
    QCoro::Task<StaffingSettingsDto> work = repository->updateStaffingSettings(stationId, std::move(settings));
    co_return co_await adminWrite(m_scope, std::move(work), [stationId](ProviderScope &scope) {
        // The settings have a provider separate from the requirements, so staffingProvider is not
        // touched. The plans are invalidated in both cases.
        scope.invalidate(staffingSettingsProvider(stationId));
        scope.invalidateFamily(planControllerProvider);
    });
}

// Builds the facade with the scope that owns it, from which every method later reads its
// repository.
const Provider<std::shared_ptr<AdminCommands>> adminCommandsProvider(
    QStringLiteral("adminCommands"), [](Ref &ref) { return std::make_shared<AdminCommands>(ref.scope()); });

QCoro::Task<StaffingCalculatorDto> AdminCommands::saveStaffingCalculator(qint64 stationId,
                                                                       CalculatorInput input) const
{
    const auto repository = live(m_scope).read(staffingCalculatorRepositoryProvider);
    QCoro::Task<StaffingCalculatorDto> work = repository->save(stationId, std::move(input));
    // The callback is deliberately empty: the write still runs through the common frame, but no
    // provider is invalidated. The caller has to show the returned calculator, as nothing else is
    // told about the change.
    co_return co_await adminWrite(m_scope, std::move(work), [](ProviderScope &) {});
}

QCoro::Task<StaffingCalculatorDto> AdminCommands::previewStaffingCalculator(qint64 stationId,
                                                                          CalculatorInput input) const
{
    // Like the custom rule preview, this only asks for a result and goes round the write frame.
    // The input is moved into the call, so a later save needs its own copy from the caller.
    const auto repository = live(m_scope).read(staffingCalculatorRepositoryProvider);
    co_return co_await repository->preview(stationId, std::move(input));
}
