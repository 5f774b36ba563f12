#include "features/admin/admin_commands.h"

#include "core/api/api_exception.h"
#include "core/api/failure_text.h"
#include "core/auth/auth_controller.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/account_repository.h"
#include "core/repositories/organization_repository.h"
#include "core/repositories/rotation_repository.h"
#include "core/repositories/rule_repository.h"
#include "core/repositories/shift_type_repository.h"
#include "core/repositories/station_repository.h"
#include "core/session/session_controller.h"
#include "features/admin/admin_providers.h"
#include "features/plan/plan_controller.h"

#include <QDebug>

namespace {

using ScopeRef = QPointer<ProviderScope>;

ProviderScope &live(const ScopeRef &scope)
{
    if (!scope)
        throw StaleRefError();
    return *scope;
}

std::optional<QString> blankAsNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}


bool isSignedInUser(ProviderScope &scope, qint64 userId)
{
    const auto user = scope.read(currentUserProvider);
    return user && user->id == userId;
}

// Never fails the operation it follows.
QCoro::Task<void> reloadOwnProfile(ScopeRef scope)
{
    if (!scope)
        co_return;
    try {
        (void)co_await scope->controller(authControllerProvider).refreshMe();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Profil konnte nicht neu geladen werden: ")
                                  + failureLogText(unwrapError(std::current_exception()));
    }
}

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

QCoro::Task<void> stationTeamRefresh(ScopeRef scope, qint64 stationId, qint64 userId)
{
    if (!scope)
        co_return;
    scope->invalidate(stationMembersProvider(stationId));
    scope->invalidateFamily(orgMembersProvider);
    scope->invalidate(organizationStationsProvider);
    scope->invalidate(rotationProvider(stationId));
    scope->invalidateFamily(rotationPreviewProvider);
    scope->invalidate(stationAccountsProvider(stationId));
    scope->invalidateFamily(planControllerProvider);
    if (isSignedInUser(*scope, userId))
        co_await reloadOwnProfile(scope);
}

void rulesRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(rulesProvider(organizationId));
    // The plan's findings follow the rules.
    scope.invalidateFamily(planControllerProvider);
}

void balanceRefresh(ProviderScope &scope)
{
    scope.invalidateFamily(stationAccountsProvider);
    scope.invalidateFamily(userAccountsProvider);
    scope.invalidateFamily(accountEntriesProvider);
}

void accountTypeRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(accountTypesProvider(organizationId));
    scope.invalidateFamily(shiftTypesProvider);
    balanceRefresh(scope);
}

void accrualRuleRefresh(ProviderScope &scope, qint64 organizationId)
{
    scope.invalidate(accrualRulesProvider(organizationId));
    scope.invalidate(accountTypesProvider(organizationId));
    balanceRefresh(scope);
}

void shiftTypeRefresh(ProviderScope &scope, qint64 stationId)
{
    scope.invalidate(shiftTypesProvider(stationId));
    scope.invalidate(staffingProvider(stationId));
    scope.invalidateFamily(planControllerProvider);
}

} // namespace

// Every operation copies the scope before it waits: the facade lives in the
// scope and goes with it, so after a wait only the copy may be asked.

QCoro::Task<void> AdminCommands::removeMember(qint64 organizationId, qint64 userId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(organizationRepositoryProvider);
    co_await repository->removeMember(organizationId, userId);
    if (!scope)
        co_return;
    membershipRefresh(*scope, organizationId);
    if (isSignedInUser(*scope, userId))
        co_await reloadOwnProfile(scope);
}

QCoro::Task<MemberDto> AdminCommands::updateMemberRole(qint64 organizationId, qint64 userId, OrgRole role) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(organizationRepositoryProvider);
    MemberDto member = co_await repository->updateMemberRole(organizationId, userId, role);
    if (!scope)
        co_return member;
    scope->invalidate(orgMembersProvider(organizationId));
    if (isSignedInUser(*scope, userId))
        co_await reloadOwnProfile(scope);
    co_return member;
}

QCoro::Task<InvitationDto> AdminCommands::invite(qint64 organizationId, QString email, OrgRole role,
                                                 std::optional<qint64> stationId,
                                                 std::optional<StationRole> stationRole) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(organizationRepositoryProvider);
    InvitationDto invitation = co_await repository->createInvitation(organizationId, email.trimmed(), role, stationId,
                                                                     stationId ? stationRole : std::nullopt);
    if (!scope)
        co_return invitation;
    scope->invalidate(invitationsProvider(organizationId));
    // The address belonged to a member already: the membership changed instead.
    if (invitation.status == InvitationStatus::Accepted)
        membershipRefresh(*scope, organizationId);
    co_return invitation;
}

QCoro::Task<MemberDto> AdminCommands::approveMember(qint64 organizationId, qint64 userId,
                                                    std::optional<qint64> stationId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(organizationRepositoryProvider);
    MemberDto member = co_await repository->approveMember(
        organizationId, userId, stationId, stationId ? std::optional<StationRole>(StationRole::Employee) : std::nullopt);
    if (scope)
        membershipRefresh(*scope, organizationId);
    co_return member;
}

QCoro::Task<OrganizationDto> AdminCommands::renameOrganization(qint64 organizationId, QString name) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(organizationRepositoryProvider);
    OrganizationDto organization = co_await repository->updateOrganization(organizationId, name.trimmed());
    if (!scope)
        co_return organization;
    scope->invalidate(organizationDetailsProvider(organizationId));
    co_await reloadOwnProfile(scope);
    co_return organization;
}

QCoro::Task<void> AdminCommands::deleteOrganization(qint64 organizationId, QString typedName) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(organizationRepositoryProvider);
    co_await repository->deleteOrganization(organizationId, typedName.trimmed());
    if (!scope)
        co_return;
    // First, so that nothing refetched below still asks for the gone organisation.
    if (scope->read(sessionControllerProvider).organizationId == organizationId)
        scope->controller(sessionControllerProvider).clear();
    membershipRefresh(*scope, organizationId);
    scope->invalidate(accountTypesProvider(organizationId));
    scope->invalidate(accrualRulesProvider(organizationId));
    scope->invalidate(rulesProvider(organizationId));
    co_await reloadOwnProfile(scope);
}

QCoro::Task<StationDto> AdminCommands::createStation(qint64 organizationId, QString name, QString description) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    StationDto station = co_await repository->createStation(organizationId, name.trimmed(), blankAsNone(description));
    if (scope)
        scope->invalidate(organizationStationsProvider);
    co_return station;
}

QCoro::Task<StationDto> AdminCommands::updateStation(qint64 stationId, QString name, QString description) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    StationDto station = co_await repository->updateStation(stationId, name.trimmed(), blankAsNone(description));
    if (!scope)
        co_return station;
    scope->invalidate(organizationStationsProvider);
    scope->invalidateFamily(planControllerProvider);
    co_await reloadOwnProfile(scope);
    co_return station;
}

QCoro::Task<void> AdminCommands::deleteStation(qint64 stationId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    co_await repository->deleteStation(stationId);
    if (!scope)
        co_return;
    scope->invalidate(organizationStationsProvider);
    scope->invalidateFamily(orgMembersProvider);
    co_await reloadOwnProfile(scope);
}

QCoro::Task<StationMemberDto> AdminCommands::addStationMember(qint64 stationId, StationMemberUpsert member) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    StationMemberDto added = co_await repository->addStationMember(stationId, std::move(member));
    co_await stationTeamRefresh(scope, stationId, added.userId);
    co_return added;
}

QCoro::Task<StationMemberDto> AdminCommands::updateStationMember(qint64 stationId, qint64 userId,
                                                                 StationMemberUpsert member) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    StationMemberDto saved = co_await repository->updateStationMember(stationId, userId, std::move(member));
    co_await stationTeamRefresh(scope, stationId, userId);
    co_return saved;
}

QCoro::Task<void> AdminCommands::removeStationMember(qint64 stationId, qint64 userId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    co_await repository->removeStationMember(stationId, userId);
    co_await stationTeamRefresh(scope, stationId, userId);
}

QCoro::Task<StationMemberDto> AdminCommands::createEmployee(qint64 stationId, EmployeeCreate employee) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    StationMemberDto created = co_await repository->createEmployee(stationId, std::move(employee));
    co_await stationTeamRefresh(scope, stationId, created.userId);
    co_return created;
}

QCoro::Task<StationMemberDto> AdminCommands::updateContact(qint64 stationId, qint64 userId, ContactUpdate contact) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    StationMemberDto saved = co_await repository->updateContact(stationId, userId, std::move(contact));
    co_await stationTeamRefresh(scope, stationId, userId);
    co_return saved;
}

QCoro::Task<LoginLinkResponse> AdminCommands::sendLoginLink(qint64 stationId, qint64 userId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(stationRepositoryProvider);
    LoginLinkResponse sent = co_await repository->sendLoginLink(stationId, userId);
    if (scope)
        scope->invalidate(stationMembersProvider(stationId));
    co_return sent;
}

QCoro::Task<RotationDto> AdminCommands::saveRotation(qint64 stationId, YearMonth anchor, std::optional<YearMonth> applyFrom,
                                                     std::optional<QualificationGroups> groups, bool groupsEnabled,
                                                     QList<qint64> userIds) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(rotationRepositoryProvider);
    RotationDto rotation = co_await repository->updateRotation(stationId, anchor.year(), anchor.month(), std::move(userIds),
                                                               groupsEnabled, std::move(groups), applyFrom);
    if (!scope)
        co_return rotation;
    scope->invalidate(rotationProvider(stationId));
    scope->invalidateFamily(rotationPreviewProvider);
    scope->invalidate(stationMembersProvider(stationId));
    scope->invalidateFamily(planControllerProvider);
    co_return rotation;
}

QCoro::Task<RuleConfigDto> AdminCommands::updateRule(qint64 organizationId, QString ruleId, RuleConfigUpdate update) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(ruleRepositoryProvider);
    RuleConfigDto rule = co_await repository->updateRule(organizationId, std::move(ruleId), std::move(update));
    if (scope)
        rulesRefresh(*scope, organizationId);
    co_return rule;
}

QCoro::Task<QList<RuleConfigDto>> AdminCommands::resetRules(qint64 organizationId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(ruleRepositoryProvider);
    QList<RuleConfigDto> rules = co_await repository->resetRules(organizationId);
    if (scope)
        rulesRefresh(*scope, organizationId);
    co_return rules;
}

QCoro::Task<RuleConfigDto> AdminCommands::saveCustomRule(qint64 organizationId, std::optional<QString> ruleId,
                                                         CustomRuleRequest request) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(ruleRepositoryProvider);
    RuleConfigDto rule;
    if (ruleId)
        rule = co_await repository->updateCustomRule(organizationId, *ruleId, std::move(request));
    else
        rule = co_await repository->createCustomRule(organizationId, std::move(request));
    if (scope)
        rulesRefresh(*scope, organizationId);
    co_return rule;
}

QCoro::Task<void> AdminCommands::deleteCustomRule(qint64 organizationId, QString ruleId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(ruleRepositoryProvider);
    co_await repository->deleteCustomRule(organizationId, std::move(ruleId));
    if (scope)
        rulesRefresh(*scope, organizationId);
}

QCoro::Task<CustomRulePreviewDto> AdminCommands::previewCustomRule(qint64 organizationId, CustomRuleRequest request,
                                                                   QDate month, qint64 stationId) const
{
    const auto repository = live(m_scope).read(ruleRepositoryProvider);
    co_return co_await repository->previewCustomRule(organizationId, std::move(request), month, stationId);
}

QCoro::Task<AccountTypeDto> AdminCommands::saveAccountType(qint64 organizationId, std::optional<qint64> accountTypeId,
                                                           AccountTypeUpsert upsert) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    AccountTypeDto type;
    if (accountTypeId)
        type = co_await repository->updateAccountType(*accountTypeId, std::move(upsert));
    else
        type = co_await repository->createAccountType(organizationId, std::move(upsert));
    if (scope)
        accountTypeRefresh(*scope, organizationId);
    co_return type;
}

QCoro::Task<void> AdminCommands::deactivateAccountType(qint64 organizationId, qint64 accountTypeId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    co_await repository->deleteAccountType(accountTypeId);
    if (scope)
        accountTypeRefresh(*scope, organizationId);
}

QCoro::Task<AccrualRuleDto> AdminCommands::saveAccrualRule(qint64 organizationId, std::optional<qint64> ruleId,
                                                           AccrualRuleUpsert upsert) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    AccrualRuleDto rule;
    if (ruleId)
        rule = co_await repository->updateAccrualRule(organizationId, *ruleId, std::move(upsert));
    else
        rule = co_await repository->createAccrualRule(organizationId, std::move(upsert));
    if (scope)
        accrualRuleRefresh(*scope, organizationId);
    co_return rule;
}

QCoro::Task<AccrualRuleDeleteResult> AdminCommands::deleteAccrualRule(qint64 organizationId, qint64 ruleId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    AccrualRuleDeleteResult result = co_await repository->deleteAccrualRule(organizationId, ruleId);
    if (scope)
        accrualRuleRefresh(*scope, organizationId);
    co_return result;
}

QCoro::Task<AccountEntryDto> AdminCommands::createAccountEntry(qint64 organizationId, qint64 userId,
                                                               AccountEntryCreate entry) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    AccountEntryDto created = co_await repository->createAccountEntry(organizationId, userId, std::move(entry));
    if (scope)
        balanceRefresh(*scope);
    co_return created;
}

QCoro::Task<QList<AccountEntryDto>> AdminCommands::createBulkAccountEntries(qint64 organizationId,
                                                                            BulkAccountEntryCreate entries) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    QList<AccountEntryDto> created = co_await repository->createBulkAccountEntries(organizationId, std::move(entries));
    if (scope)
        balanceRefresh(*scope);
    co_return created;
}

QCoro::Task<void> AdminCommands::deleteAccountEntry(qint64 entryId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(accountRepositoryProvider);
    co_await repository->deleteAccountEntry(entryId);
    if (scope)
        balanceRefresh(*scope);
}

QCoro::Task<ShiftTypeDto> AdminCommands::saveShiftType(qint64 stationId, std::optional<qint64> shiftTypeId,
                                                       ShiftTypeUpsert upsert) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(shiftTypeRepositoryProvider);
    ShiftTypeDto type;
    if (shiftTypeId)
        type = co_await repository->updateShiftType(*shiftTypeId, std::move(upsert));
    else
        type = co_await repository->createShiftType(stationId, std::move(upsert));
    if (scope)
        shiftTypeRefresh(*scope, stationId);
    co_return type;
}

QCoro::Task<void> AdminCommands::deactivateShiftType(qint64 stationId, qint64 shiftTypeId) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(shiftTypeRepositoryProvider);
    co_await repository->deleteShiftType(shiftTypeId);
    if (scope)
        shiftTypeRefresh(*scope, stationId);
}

QCoro::Task<QList<StaffingRequirementDto>> AdminCommands::replaceStaffing(qint64 stationId,
                                                                          QList<StaffingRequirementDto> requirements) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(shiftTypeRepositoryProvider);
    QList<StaffingRequirementDto> stored = co_await repository->replaceStaffing(stationId, std::move(requirements));
    if (scope) {
        scope->invalidate(staffingProvider(stationId));
        scope->invalidateFamily(planControllerProvider);
    }
    co_return stored;
}

QCoro::Task<StaffingSettingsDto> AdminCommands::updateStaffingSettings(qint64 stationId, StaffingSettingsDto settings) const
{
    const ScopeRef scope = m_scope;
    const auto repository = live(scope).read(shiftTypeRepositoryProvider);
    StaffingSettingsDto saved = co_await repository->updateStaffingSettings(stationId, std::move(settings));
    if (scope) {
        scope->invalidate(staffingSettingsProvider(stationId));
        scope->invalidateFamily(planControllerProvider);
    }
    co_return saved;
}

const Provider<std::shared_ptr<AdminCommands>> adminCommandsProvider(
    QStringLiteral("adminCommands"), [](Ref &ref) { return std::make_shared<AdminCommands>(ref.scope()); });
