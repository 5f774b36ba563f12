#pragma once

// The one write road of the administration. Each operation reads its
// repository at the call (the account active then), sends one request and,
// only after it succeeded, invalidates what the change touches, in a fixed
// order, so every open view reloads; where the change can alter the signed-in
// user's own memberships or rights it also reloads the own profile. It
// completes after all of that. A failure, a stale refusal too, passes on
// unchanged and nothing is invalidated, cleared or reloaded (the write frame,
// runWrite, with kNoStaleReload).
//
//   const auto commands = scope.read(adminCommandsProvider);
//   const StationDto saved = co_await commands->updateStation(station.id, name, description);

#include "core/models/account_models.h"
#include "core/models/accrual_models.h"
#include "core/models/auth_models.h"
#include "core/models/calendar_types.h"
#include "core/models/highlight_models.h"
#include "core/models/organization_models.h"
#include "core/models/rotation_models.h"
#include "core/models/rule_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/station_models.h"
#include "core/models/staffing_calculator_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AdminCommands final {
public:
    explicit AdminCommands(ProviderScope &scope) : m_scope(&scope) {}

    // --- Organisation and members
    [[nodiscard]] QCoro::Task<void> removeMember(qint64 organizationId, qint64 userId) const;
    [[nodiscard]] QCoro::Task<MemberDto> updateMemberRole(qint64 organizationId, qint64 userId, OrgRole role) const;
    // The e-mail trimmed; the station role only together with a station.
    [[nodiscard]] QCoro::Task<InvitationDto> invite(qint64 organizationId, QString email, OrgRole role,
                                                    std::optional<qint64> stationId,
                                                    std::optional<StationRole> stationRole) const;
    // With a station the person joins it as employee.
    [[nodiscard]] QCoro::Task<MemberDto> approveMember(qint64 organizationId, qint64 userId,
                                                       std::optional<qint64> stationId) const;
    [[nodiscard]] QCoro::Task<OrganizationDto> renameOrganization(qint64 organizationId, QString name) const;
    // typedName: the name as the user typed it to confirm (sent trimmed).
    [[nodiscard]] QCoro::Task<void> deleteOrganization(qint64 organizationId, QString typedName) const;

    // --- Stations: names and descriptions trimmed, a blank description sent as none.
    [[nodiscard]] QCoro::Task<StationDto> createStation(qint64 organizationId, QString name, QString description) const;
    [[nodiscard]] QCoro::Task<StationDto> updateStation(qint64 stationId, QString name, QString description) const;
    [[nodiscard]] QCoro::Task<void> deleteStation(qint64 stationId) const;

    // --- Station team
    [[nodiscard]] QCoro::Task<StationMemberDto> addStationMember(qint64 stationId, StationMemberUpsert member) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> updateStationMember(qint64 stationId, qint64 userId,
                                                                    StationMemberUpsert member) const;
    [[nodiscard]] QCoro::Task<void> removeStationMember(qint64 stationId, qint64 userId) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> createEmployee(qint64 stationId, EmployeeCreate employee) const;
    [[nodiscard]] QCoro::Task<StationMemberDto> updateContact(qint64 stationId, qint64 userId, ContactUpdate contact) const;
    // None removes the number; only the station's member list reloads.
    [[nodiscard]] QCoro::Task<StationMemberDto> updateMemberPhone(qint64 stationId, qint64 userId,
                                                                  std::optional<QString> phone) const;
    [[nodiscard]] QCoro::Task<LoginLinkResponse> sendLoginLink(qint64 stationId, qint64 userId) const;
    // userIds in wheel order.
    [[nodiscard]] QCoro::Task<RotationDto> saveRotation(qint64 stationId, YearMonth anchor, std::optional<YearMonth> applyFrom,
                                                        std::optional<QualificationGroups> groups, bool groupsEnabled,
                                                        QList<qint64> userIds) const;

    // --- Rules
    [[nodiscard]] QCoro::Task<RuleConfigDto> updateRule(qint64 organizationId, QString ruleId, RuleConfigUpdate update) const;
    [[nodiscard]] QCoro::Task<QList<RuleConfigDto>> resetRules(qint64 organizationId) const;
    // Without a rule id a new rule.
    [[nodiscard]] QCoro::Task<RuleConfigDto> saveCustomRule(qint64 organizationId, std::optional<QString> ruleId,
                                                            CustomRuleRequest request) const;
    [[nodiscard]] QCoro::Task<void> deleteCustomRule(qint64 organizationId, QString ruleId) const;
    // Reads only.
    [[nodiscard]] QCoro::Task<CustomRulePreviewDto> previewCustomRule(qint64 organizationId, CustomRuleRequest request,
                                                                      QDate month, qint64 stationId) const;

    // --- Accounts
    [[nodiscard]] QCoro::Task<AccountTypeDto> saveAccountType(qint64 organizationId, std::optional<qint64> accountTypeId,
                                                              AccountTypeUpsert upsert) const;
    [[nodiscard]] QCoro::Task<void> deactivateAccountType(qint64 organizationId, qint64 accountTypeId) const;
    [[nodiscard]] QCoro::Task<AccrualRuleDto> saveAccrualRule(qint64 organizationId, std::optional<qint64> ruleId,
                                                              AccrualRuleUpsert upsert) const;
    [[nodiscard]] QCoro::Task<AccrualRuleDeleteResult> deleteAccrualRule(qint64 organizationId, qint64 ruleId) const;
    [[nodiscard]] QCoro::Task<AccountEntryDto> createAccountEntry(qint64 organizationId, qint64 userId,
                                                                  AccountEntryCreate entry) const;
    [[nodiscard]] QCoro::Task<QList<AccountEntryDto>> createBulkAccountEntries(qint64 organizationId,
                                                                               BulkAccountEntryCreate entries) const;
    [[nodiscard]] QCoro::Task<void> deleteAccountEntry(qint64 entryId) const;
    // The created "Übernahme" entries; the station's table and every open balance reload.
    [[nodiscard]] QCoro::Task<QList<AccountEntryDto>> takeOverBalances(qint64 stationId, BalanceTakeover takeover) const;

    // --- Highlights: the station's whole rule set at once; the plan and the section reload.
    [[nodiscard]] QCoro::Task<HighlightRules> saveHighlights(qint64 stationId, QList<HighlightRuleDto> rules) const;

    // --- Shift types and staffing
    [[nodiscard]] QCoro::Task<ShiftTypeDto> saveShiftType(qint64 stationId, std::optional<qint64> shiftTypeId,
                                                          ShiftTypeUpsert upsert) const;
    [[nodiscard]] QCoro::Task<void> deactivateShiftType(qint64 stationId, qint64 shiftTypeId) const;
    [[nodiscard]] QCoro::Task<QList<StaffingRequirementDto>> replaceStaffing(qint64 stationId,
                                                                             QList<StaffingRequirementDto> requirements) const;
    [[nodiscard]] QCoro::Task<StaffingSettingsDto> updateStaffingSettings(qint64 stationId,
                                                                          StaffingSettingsDto settings) const;

    // --- The staffing calculator: the input stored, the server's result with it. Nothing else
    // shows the stored input, and the calculator takes the answer over itself: nothing reloads.
    [[nodiscard]] QCoro::Task<StaffingCalculatorDto> saveStaffingCalculator(qint64 stationId,
                                                                            CalculatorInput input) const;
    // Reads only: the result of an input not stored.
    [[nodiscard]] QCoro::Task<StaffingCalculatorDto> previewStaffingCalculator(qint64 stationId,
                                                                               CalculatorInput input) const;

private:
    // Null once the scope is gone: then nothing is refreshed.
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<AdminCommands>> adminCommandsProvider;
