#include "core/repositories/account_providers.h"

#include "core/repositories/account_repository.h"

QCoro::Task<QList<AccountBalanceDto>> loadUserAccounts(Ref ref, AccountOwner owner)
{
    const auto repository = ref.watch(accountRepositoryProvider);
    co_return co_await repository->getUserAccounts(owner.organizationId, owner.userId);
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
