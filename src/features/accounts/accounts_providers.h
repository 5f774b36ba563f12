#pragma once

// The signed-in member's own account key and daily target time. The
// balances and bookings themselves (userAccountsProvider,
// accountEntriesProvider) stay in core, below the features that reload them.
// None of these watches the resume counter or the notifications: they reload
// when a write invalidates them, on the accounts screen's refresh, or when
// the account or the server changes.
//
//   const std::optional<AccountOwner> owner = scope.read(myAccountOwnerProvider);
//   if (owner)
//       follow(userAccountsProvider(*owner));

#include "core/repositories/account_providers.h"
#include "core/state/provider.h"

#include <optional>

// The signed-in user in the active organisation; none without either. Kept for the run.
extern const Provider<std::optional<AccountOwner>> myAccountOwnerProvider;

// The user's contracted week on the selected station divided by five, in
// minutes; none without a station, a membership or a week above 0, and
// whenever the member list fails to load (the texts that need it are left out).
extern const FutureProvider<std::optional<qint64>> myDailyTargetMinutesProvider;
