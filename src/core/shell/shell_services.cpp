/*
 * Turns the optional callbacks of the services value into an unread count, badge numbers and dots
 * per shell branch. Each builder watches shellServicesProvider and hands its own Ref to the
 * callbacks, so what they watch becomes a dependency of the value being built. The badge map takes
 * its unread number from shellUnreadCountProvider instead of calling that callback itself.
 */
#include "core/shell/shell_services.h"

namespace {

constexpr int kShellMarketBranch = 7;
constexpr int kShellAdminBranch = 3;
constexpr int kShellNotificationsBranch = 5;
constexpr int kShellLogBranch = 6;

int countOf(const std::function<int(Ref &)> &source, Ref &ref)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset source counts as
    // 0.
    return source ? source(ref) : 0;
}

} // namespace

int buildUnreadNotificationCount(Ref &ref)
{
    return countOf(ref.watch(shellServicesProvider).unreadNotifications, ref);
}

ShellBadges buildShellBadges(Ref &ref)
{
    const ShellServices services = ref.watch(shellServicesProvider);
    ShellBadges badges;
    badges.insert(kShellNotificationsBranch, ref.watch(shellUnreadCountProvider));
    // Two sources share this badge: 2 and 3 give 5, and if one is unset the other still counts.
    badges.insert(kShellMarketBranch,
                  countOf(services.marketBadgeCount, ref) + countOf(services.incomingOpenSwapCount, ref));
    badges.insert(kShellAdminBranch, countOf(services.adminOpenTotal, ref));
    return badges;
}

ShellDots buildShellDots(Ref &ref)
{
    const ShellServices services = ref.watch(shellServicesProvider);
    ShellDots dots;
    if (services.activityUnseen && services.activityUnseen(ref))
        dots.insert(kShellLogBranch);
    return dots;
}

const Provider<ShellServices> shellServicesProvider(QStringLiteral("shellServices"),
                                                    [](Ref &) { return ShellServices{}; });

const Provider<int> shellUnreadCountProvider(QStringLiteral("shellUnreadCount"), buildUnreadNotificationCount,
                                             ProviderBase::Lifetime::AutoDispose);

const Provider<ShellBadges> shellBadgesProvider(QStringLiteral("shellBadges"), buildShellBadges,
                                                ProviderBase::Lifetime::AutoDispose);

const Provider<ShellDots> shellDotsProvider(QStringLiteral("shellDots"), buildShellDots,
                                            ProviderBase::Lifetime::AutoDispose);
