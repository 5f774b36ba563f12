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
    // The open matters of the administration, the number its menu's overview shows too.
    std::function<int(Ref &)> adminOpenTotal;
    std::function<bool(Ref &)> activityUnseen;
    // The self-update banner under every shell page; wide selects its wider margins.
    std::function<QWidget *(ProviderScope &scope, bool wide, QWidget *parent)> updateBanner;
    std::function<void(QWidget *context, ProviderScope &scope)> showAccountSwitcher;
    // The e-mail prompt card of sign-in above the plan; wide selects its margins.
    std::function<QWidget *(ProviderScope &scope, bool wide, QWidget *parent)> emailPrompt;
};

extern const Provider<ShellServices> shellServicesProvider;

[[nodiscard]] int buildUnreadNotificationCount(Ref &ref);
[[nodiscard]] ShellBadges buildShellBadges(Ref &ref);
[[nodiscard]] ShellDots buildShellDots(Ref &ref);

// The unread count the bell and the rail item show.
extern const Provider<int> shellUnreadCountProvider;
// Counts by branch; a branch that is not in the map has no badge.
extern const Provider<ShellBadges> shellBadgesProvider;
// The branches with a dot: the log while it has unseen entries.
extern const Provider<ShellDots> shellDotsProvider;
