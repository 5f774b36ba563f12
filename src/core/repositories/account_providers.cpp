/*
 * Loads a person's account balances and the bookings of one account through the watched account
 * repository, and publishes both loads as provider families keyed by owner or by account. Only the
 * balances are reordered here.
 */
#include "core/repositories/account_providers.h"

#include "core/repositories/account_repository.h"

#include <algorithm>

QCoro::Task<QList<AccountBalanceDto>> loadUserAccounts(Ref ref, AccountOwner owner)
{
    // Kept in the coroutine frame, so the repository stays alive while the request is suspended.
    const auto repository = ref.watch(accountRepositoryProvider);
    QList<AccountBalanceDto> balances = co_await repository->getUserAccounts(owner.organizationId, owner.userId);
    // The account types' order, then their names; the server's order for ties.
    std::stable_sort(balances.begin(), balances.end(), [](const AccountBalanceDto &a, const AccountBalanceDto &b) {
        // The name counts only between equal sort orders: (1, "Zeit") comes before (2, "Abc"), but
        // (2, "Abc") comes before (2, "Zeit").
        if (a.accountType.sortOrder != b.accountType.sortOrder)
            return a.accountType.sortOrder < b.accountType.sortOrder;
        return a.accountType.name < b.accountType.name;
    });
    co_return balances;
}

QCoro::Task<QList<AccountEntryDto>> loadAccountEntries(Ref ref, AccountRef account)
{
    const auto repository = ref.watch(accountRepositoryProvider);
    co_return co_await repository->getAccountEntries(account.owner.organizationId, account.owner.userId,
                                                     account.accountTypeId);
}

const FutureProviderFamily<QList<AccountBalanceDto>, AccountOwner> userAccountsProvider(
    QStringLiteral("userAccounts"), loadUserAccounts);

const FutureProviderFamily<QList<AccountEntryDto>, AccountRef> accountEntriesProvider(
    QStringLiteral("accountEntries"), loadAccountEntries);
