/*
 * Loads the administration's server data and puts it in display order. Each provider family at the
 * end pairs a name with one loader; the loader watches its repository, awaits one request for the
 * id it was given and returns the result, sorted where a pure order function exists for it. The
 * loaders share no state with each other and catch nothing, so a failed request leaves the
 * coroutine as its exception. Watching comes before the await in each loader, so the dependency is
 * known before the request is under way.
 */
#include "features/admin/admin_providers.h"

#include "core/notifications/notifications_revision.h"
#include "core/repositories/account_repository.h"
#include "core/repositories/highlight_repository.h"
#include "core/repositories/organization_repository.h"
#include "core/repositories/rotation_repository.h"
#include "core/repositories/rule_repository.h"
#include "core/repositories/shift_type_repository.h"
#include "core/repositories/staffing_calculator_repository.h"
#include "core/repositories/station_repository.h"
#include "core/session/app_resume_tick.h"

#include <algorithm>

namespace {

// By character codes of the lower-cased text: the same on every machine,
// whatever the locale.
bool nameLess(const QString &a, const QString &b)
{
    // Lower-casing makes "anna" and "Anna" equal, so a stable sort leaves such a pair in the order
    // it came. Umlauts sort by their code, after z: "Zoe" comes before "Ärmel".
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive) < 0;
}

// Takes the list by value, so callers can move theirs in and no other holder of the list sees it
// reordered. The comparison must be a strict weak order: it has to answer false for two equal
// elements, or std::stable_sort has undefined behaviour.
template<typename T, typename Less>
QList<T> stableSorted(QList<T> list, Less less)
{
    std::stable_sort(list.begin(), list.end(), less);
    return list;
}

} // namespace

// Members with a position come first and the others follow by name. Positions 2 and 1 plus "Ben"
// and "Anna" without one give 1, 2, Anna, Ben. Equal positions keep the order they came in; the
// name does not decide between them.
QList<StationMemberDto> inWheelOrder(QList<StationMemberDto> members)
{
    return stableSorted(std::move(members), [](const StationMemberDto &a, const StationMemberDto &b) {
        if (a.rotationPosition && b.rotationPosition)
            return *a.rotationPosition < *b.rotationPosition;
        // Here at most one of the two has a position, and that one goes first. Answering by a's
        // side alone keeps the comparison consistent when the arguments are swapped.
        if (a.rotationPosition || b.rotationPosition)
            return bool(a.rotationPosition);
        // Compares the name as written, unlike nameLess: capitals sort before small letters, so
        // "Zoe" comes before "anna" here.
        return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
    });
}

QList<MemberDto> inNameOrder(QList<MemberDto> members)
{
    return stableSorted(std::move(members),
                        [](const MemberDto &a, const MemberDto &b) { return nameLess(a.displayName, b.displayName); });
}

QList<StationAccountRowDto> inNameOrder(QList<StationAccountRowDto> rows)
{
    return stableSorted(std::move(rows), [](const StationAccountRowDto &a, const StationAccountRowDto &b) {
        return nameLess(a.displayName, b.displayName);
    });
}

// The comparison is turned round (greater first) to get descending times; invitations created at
// the same moment keep the order they were delivered in.
QList<InvitationDto> newestFirst(QList<InvitationDto> invitations)
{
    return stableSorted(std::move(invitations),
                        [](const InvitationDto &a, const InvitationDto &b) { return a.createdAt > b.createdAt; });
}

// The name only breaks ties of the sort order: (2, "Urlaub"), (1, "zeit"), (1, "Bonus") become
// Bonus, zeit, Urlaub.
QList<AccountTypeDto> inSortOrder(QList<AccountTypeDto> types)
{
    return stableSorted(std::move(types), [](const AccountTypeDto &a, const AccountTypeDto &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return nameLess(a.name, b.name);
    });
}

QList<ShiftTypeDto> inSortOrder(QList<ShiftTypeDto> types)
{
    return stableSorted(std::move(types), [](const ShiftTypeDto &a, const ShiftTypeDto &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        // Codes break ties character by character, not by number: F1, F10, F2 is the resulting
        // order, and "F" stands before "f".
        return QString::compare(a.code, b.code, Qt::CaseSensitive) < 0;
    });
}

// The parameters are passed by value because a coroutine copies them into its frame; a reference
// could dangle once the request suspends. The same holds for the loaders below.
QCoro::Task<QList<StationMemberDto>> loadStationMembers(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(stationRepositoryProvider);
    co_return inWheelOrder(co_await repository->getStationMembers(stationId));
}

QCoro::Task<QList<MemberDto>> loadOrgMembers(Ref ref, qint64 organizationId)
{
    // Watched, so any new value rebuilds the member: it drops its list and fetches again.
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    const auto repository = ref.watch(organizationRepositoryProvider);
    co_return inNameOrder(co_await repository->getMembers(organizationId));
}

QCoro::Task<QList<InvitationDto>> loadInvitations(Ref ref, qint64 organizationId)
{
    const auto repository = ref.watch(organizationRepositoryProvider);
    co_return newestFirst(co_await repository->getInvitations(organizationId));
}

QCoro::Task<OrganizationDto> loadOrganizationDetails(Ref ref, qint64 organizationId)
{
    const auto repository = ref.watch(organizationRepositoryProvider);
    co_return co_await repository->getOrganization(organizationId);
}

QCoro::Task<QList<AccountTypeDto>> loadAccountTypes(Ref ref, qint64 organizationId)
{
    const auto repository = ref.watch(accountRepositoryProvider);
    co_return inSortOrder(co_await repository->getAccountTypes(organizationId));
}

// The rules are handed on in the order the repository delivers them; a view that needs another
// order has to sort its own copy.
QCoro::Task<QList<AccrualRuleDto>> loadAccrualRules(Ref ref, qint64 organizationId)
{
    const auto repository = ref.watch(accountRepositoryProvider);
    co_return co_await repository->getAccrualRules(organizationId);
}

QCoro::Task<QList<StationAccountRowDto>> loadStationAccounts(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(accountRepositoryProvider);
    co_return inNameOrder(co_await repository->getStationAccounts(stationId));
}

QCoro::Task<QList<RuleConfigDto>> loadRules(Ref ref, qint64 organizationId)
{
    const auto repository = ref.watch(ruleRepositoryProvider);
    co_return co_await repository->getRules(organizationId);
}

QCoro::Task<RotationDto> loadRotation(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(rotationRepositoryProvider);
    co_return co_await repository->getRotation(stationId);
}

// The start month is split into year and month for the request. A key with first November 2025 and
// months 3 asks for 2025, 11, 3, which reaches into January 2026.
QCoro::Task<QList<RotationMonthDto>> loadRotationPreview(Ref ref, RotationPreviewKey key)
{
    const auto repository = ref.watch(rotationRepositoryProvider);
    co_return co_await repository->getRotationPreview(key.stationId, key.first.year(), key.first.month(), key.months);
}

QCoro::Task<QList<ShiftTypeDto>> loadShiftTypes(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(shiftTypeRepositoryProvider);
    co_return inSortOrder(co_await repository->getShiftTypes(stationId));
}

// Shift types, staffing and staffing settings come from the same repository but are three
// resources with a family each, so one can be fetched again without the other two.
QCoro::Task<QList<StaffingRequirementDto>> loadStaffing(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(shiftTypeRepositoryProvider);
    co_return co_await repository->getStaffing(stationId);
}

QCoro::Task<StaffingSettingsDto> loadStaffingSettings(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(shiftTypeRepositoryProvider);
    co_return co_await repository->getStaffingSettings(stationId);
}

QCoro::Task<StaffingCalculatorDto> loadStaffingCalculator(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(staffingCalculatorRepositoryProvider);
    co_return co_await repository->get(stationId);
}

QCoro::Task<HighlightRules> loadAdminHighlights(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(highlightRepositoryProvider);
    co_return co_await repository->getHighlights(stationId);
}

// These constants have external linkage only because the header declares them extern first; a
// const at namespace scope would otherwise be private to this source. They are built during static
// initialisation, so static objects of other sources must not use them while they are being
// constructed themselves.
const FutureProviderFamily<QList<StationMemberDto>, qint64> stationMembersProvider(
    QStringLiteral("stationMembers"), loadStationMembers);

// Keyed by organisation id. Station and organisation ids are both qint64, so the compiler does not
// notice when one is passed for the other.
const FutureProviderFamily<QList<MemberDto>, qint64> orgMembersProvider(QStringLiteral("orgMembers"), loadOrgMembers);

const FutureProviderFamily<QList<InvitationDto>, qint64> invitationsProvider(QStringLiteral("invitations"),
                                                                            loadInvitations);

const FutureProviderFamily<OrganizationDto, qint64> organizationDetailsProvider(
    QStringLiteral("organizationDetails"), loadOrganizationDetails);

const FutureProviderFamily<QList<AccountTypeDto>, qint64> accountTypesProvider(QStringLiteral("accountTypes"),
                                                                              loadAccountTypes);

const FutureProviderFamily<QList<AccrualRuleDto>, qint64> accrualRulesProvider(QStringLiteral("accrualRules"),
                                                                              loadAccrualRules);

const FutureProviderFamily<QList<StationAccountRowDto>, qint64> stationAccountsProvider(
    QStringLiteral("stationAccounts"), loadStationAccounts);

const FutureProviderFamily<QList<RuleConfigDto>, qint64> rulesProvider(QStringLiteral("rules"), loadRules);

const FutureProviderFamily<RotationDto, qint64> rotationProvider(QStringLiteral("rotation"), loadRotation);

// Members are told apart by station, start month and number of months together: previews of 3 and
// of 6 months from the same month are separate members with a request each.
const FutureProviderFamily<QList<RotationMonthDto>, RotationPreviewKey> rotationPreviewProvider(
    QStringLiteral("rotationPreview"), loadRotationPreview);

const FutureProviderFamily<QList<ShiftTypeDto>, qint64> shiftTypesProvider(QStringLiteral("shiftTypes"),
                                                                          loadShiftTypes);

const FutureProviderFamily<QList<StaffingRequirementDto>, qint64> staffingProvider(QStringLiteral("staffing"),
                                                                                  loadStaffing);

const FutureProviderFamily<StaffingSettingsDto, qint64> staffingSettingsProvider(
    QStringLiteral("staffingSettings"), loadStaffingSettings);

const FutureProviderFamily<StaffingCalculatorDto, qint64> staffingCalculatorProvider(
    QStringLiteral("staffingCalculator"), loadStaffingCalculator);

const FutureProviderFamily<HighlightRules, qint64> adminHighlightsProvider(QStringLiteral("adminHighlights"),
                                                                          loadAdminHighlights);
