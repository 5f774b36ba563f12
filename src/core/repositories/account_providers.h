#pragma once

// A person's time-account balances in one organisation, as the plan's status
// changes invalidate them. A plain fetch for now; the time-accounts feature
// takes it over with its order and its other providers.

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

inline const FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner> userAccountsProvider(
    QStringLiteral("userAccounts"), loadUserAccounts);
