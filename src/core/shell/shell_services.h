#pragma once

// What the shell shows of later subsystems, attached through one small
// interface: the counts behind the badges, the update banner and the account
// switcher. The application entry fills it in; each field left empty shows
// nothing (no badge, no banner, the user badge opens nothing).

#include "core/shell/shell_navigation.h"
#include "core/state/provider.h"

#include <functional>

class ProviderScope;
class QWidget;

struct ShellServices {
    // Each watches its providers through the Ref, so badges follow them.
    std::function<int(Ref &)> unreadNotifications;
    std::function<int(Ref &)> marketBadgeCount;
    std::function<int(Ref &)> incomingOpenSwapCount;
    std::function<int(Ref &)> pendingApprovalCount;
    std::function<int(Ref &)> openTimeOffApprovalCount;
    std::function<bool(Ref &)> activityUnseen;
    // The self-update banner under every shell page; wide selects its wider margins.
    std::function<QWidget *(ProviderScope &scope, bool wide, QWidget *parent)> updateBanner;
    std::function<void(QWidget *context, ProviderScope &scope)> showAccountSwitcher;
    // The e-mail prompt card of sign-in above the plan; wide selects its margins.
    std::function<QWidget *(ProviderScope &scope, bool wide, QWidget *parent)> emailPrompt;
};

inline const Provider<ShellServices> shellServicesProvider(QStringLiteral("shellServices"),
                                                           [](Ref &) { return ShellServices{}; });

[[nodiscard]] int buildUnreadNotificationCount(Ref &ref);
[[nodiscard]] ShellBadges buildShellBadges(Ref &ref);
[[nodiscard]] ShellDots buildShellDots(Ref &ref);

// The unread count the bell and the rail item show.
inline const Provider<int> shellUnreadCountProvider(QStringLiteral("shellUnreadCount"), buildUnreadNotificationCount,
                                                    ProviderBase::Lifetime::AutoDispose);
// Counts by branch; a branch that is not in the map has no badge.
inline const Provider<ShellBadges> shellBadgesProvider(QStringLiteral("shellBadges"), buildShellBadges,
                                                       ProviderBase::Lifetime::AutoDispose);
// The branches with a dot: the log while it has unseen entries.
inline const Provider<ShellDots> shellDotsProvider(QStringLiteral("shellDots"), buildShellDots,
                                                   ProviderBase::Lifetime::AutoDispose);
