#pragma once

// The administration's shared reads: one family per server resource, keyed
// by organisation or station id. Every view of a resource watches the same
// member, so one write of AdminCommands refreshes them all. Members watch
// their repository (a new account or server fetches again) and go one turn
// after the last watcher; lists come sorted as the views show them.
//
//   watchProvider(this, scope, stationMembersProvider(stationId), [this](const auto &members) { ... });

#include "core/models/account_models.h"
#include "core/models/accrual_models.h"
#include "core/models/calendar_types.h"
#include "core/models/highlight_models.h"
#include "core/models/organization_models.h"
#include "core/models/rotation_models.h"
#include "core/models/rule_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/staffing_calculator_models.h"
#include "core/models/station_models.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QList>

// The months of the writing wheel's preview: from first, months of them.
struct RotationPreviewKey {
    qint64 stationId = 0;
    YearMonth first{1970, 1};
    int months = 0;
    friend bool operator==(const RotationPreviewKey &a, const RotationPreviewKey &b)
    {
        return a.stationId == b.stationId && a.first.year() == b.first.year() && a.first.month() == b.first.month()
            && a.months == b.months;
    }
};

[[nodiscard]] inline size_t qHash(const RotationPreviewKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.stationId, key.first.year(), key.first.month(), key.months);
}

// The orders, pure. Names compare lower-cased by character codes (no locale),
// codes case-sensitively; every sort is stable.
// Wheel order: rotation position first (ascending), then the rest by display name as written.
[[nodiscard]] QList<StationMemberDto> inWheelOrder(QList<StationMemberDto> members);
[[nodiscard]] QList<MemberDto> inNameOrder(QList<MemberDto> members);
[[nodiscard]] QList<StationAccountRowDto> inNameOrder(QList<StationAccountRowDto> rows);
[[nodiscard]] QList<InvitationDto> newestFirst(QList<InvitationDto> invitations);
[[nodiscard]] QList<AccountTypeDto> inSortOrder(QList<AccountTypeDto> types);
[[nodiscard]] QList<ShiftTypeDto> inSortOrder(QList<ShiftTypeDto> types);

[[nodiscard]] QCoro::Task<QList<StationMemberDto>> loadStationMembers(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<QList<MemberDto>> loadOrgMembers(Ref ref, qint64 organizationId);
[[nodiscard]] QCoro::Task<QList<InvitationDto>> loadInvitations(Ref ref, qint64 organizationId);
[[nodiscard]] QCoro::Task<OrganizationDto> loadOrganizationDetails(Ref ref, qint64 organizationId);
[[nodiscard]] QCoro::Task<QList<AccountTypeDto>> loadAccountTypes(Ref ref, qint64 organizationId);
[[nodiscard]] QCoro::Task<QList<AccrualRuleDto>> loadAccrualRules(Ref ref, qint64 organizationId);
[[nodiscard]] QCoro::Task<QList<StationAccountRowDto>> loadStationAccounts(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<QList<RuleConfigDto>> loadRules(Ref ref, qint64 organizationId);
[[nodiscard]] QCoro::Task<RotationDto> loadRotation(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<QList<RotationMonthDto>> loadRotationPreview(Ref ref, RotationPreviewKey key);
[[nodiscard]] QCoro::Task<QList<ShiftTypeDto>> loadShiftTypes(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<QList<StaffingRequirementDto>> loadStaffing(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<StaffingSettingsDto> loadStaffingSettings(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<StaffingCalculatorDto> loadStaffingCalculator(Ref ref, qint64 stationId);
// The station's highlighting rules as stored; unlike the plan's, a failure stays a failure.
[[nodiscard]] QCoro::Task<HighlightRules> loadAdminHighlights(Ref ref, qint64 stationId);

extern const FutureProviderFamily<QList<StationMemberDto>, qint64> stationMembersProvider;
// Also fetched again on every notification revision and every return to the
// foreground, so new join requests and members show up.
extern const FutureProviderFamily<QList<MemberDto>, qint64> orgMembersProvider;
extern const FutureProviderFamily<QList<InvitationDto>, qint64> invitationsProvider;
extern const FutureProviderFamily<OrganizationDto, qint64> organizationDetailsProvider;
extern const FutureProviderFamily<QList<AccountTypeDto>, qint64> accountTypesProvider;
extern const FutureProviderFamily<QList<AccrualRuleDto>, qint64> accrualRulesProvider;
extern const FutureProviderFamily<QList<StationAccountRowDto>, qint64> stationAccountsProvider;
extern const FutureProviderFamily<QList<RuleConfigDto>, qint64> rulesProvider;
extern const FutureProviderFamily<RotationDto, qint64> rotationProvider;
extern const FutureProviderFamily<QList<RotationMonthDto>, RotationPreviewKey> rotationPreviewProvider;
extern const FutureProviderFamily<QList<ShiftTypeDto>, qint64> shiftTypesProvider;
extern const FutureProviderFamily<QList<StaffingRequirementDto>, qint64> staffingProvider;
extern const FutureProviderFamily<StaffingSettingsDto, qint64> staffingSettingsProvider;
extern const FutureProviderFamily<StaffingCalculatorDto, qint64> staffingCalculatorProvider;
extern const FutureProviderFamily<HighlightRules, qint64> adminHighlightsProvider;
