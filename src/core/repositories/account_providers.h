#pragma once

// A person's time-account balances in one organisation and the bookings of
// one of those accounts. The balances come in the account types' order, then
// by name in character-code order ("Zeit" before "abc"); the bookings in the
// server's order. Both watch only the account repository.
//
// They live in core, below every feature, because the plan's, time off's,
// the sick reports' and the administration's state libraries invalidate or
// watch them: in the accounts' state library, which needs time off's texts,
// they would make it and time off's state library link each other. The
// accounts' own providers (features/accounts/accounts_providers.h) build on
// these.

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
