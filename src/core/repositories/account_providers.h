#pragma once

// A person's time-account balances in one organisation, as the plan's status
// changes invalidate them, and the bookings of one of those accounts, as the
// administration's bookings invalidate them. The balances come in the account
// types' order, then by name; the time-accounts feature takes these over with
// its other providers.

#include "core/models/account_models.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QList>

struct AccountOwner {
    qint64 organizationId = 0;
    qint64 userId = 0;
    friend bool operator==(const AccountOwner &, const AccountOwner &) = default;
};

[[nodiscard]] inline size_t qHash(const AccountOwner &owner, size_t seed = 0) noexcept
{
    return qHashMulti(seed, owner.organizationId, owner.userId);
}

[[nodiscard]] QCoro::Task<QList<AccountBalanceDto>> loadUserAccounts(Ref ref, AccountOwner owner);

extern const FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner> userAccountsProvider;

// One account of one person: the key of its bookings.
struct AccountRef {
    AccountOwner owner;
    qint64 accountTypeId = 0;
    friend bool operator==(const AccountRef &, const AccountRef &) = default;
};

[[nodiscard]] inline size_t qHash(const AccountRef &ref, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ref.owner.organizationId, ref.owner.userId, ref.accountTypeId);
}

[[nodiscard]] QCoro::Task<QList<AccountEntryDto>> loadAccountEntries(Ref ref, AccountRef account);

// In the server's order.
extern const FutureProviderFamily<QList<AccountEntryDto>, AccountRef> accountEntriesProvider;
