/*
 * Declares the stateless access to the time-account endpoints and the provider that hands it out.
 * Callers obtain the shared repository from the provider and await its tasks; each call stands for
 * one request and leaves no result behind in the object. Identifiers are plain qint64 values, so
 * the compiler does not notice when an organisation, user or station id is swapped.
 */
#pragma once

// Time accounts: a person's balances and entries, the organisation's
// account types, a station's balances, bookings, the takeover of balances
// and the accrual rules with their preview.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/account_models.h"
#include "core/models/accrual_models.h"
#include "core/state/provider.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

// Request objects are taken by value because the methods are coroutines: a reference could dangle
// once the caller moves on while the request is suspended.
class AccountRepository final {
public:
    // The client must not be null, as the methods dereference it without a check.
    explicit AccountRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<AccountBalanceDto>> getUserAccounts(qint64 orgId, qint64 userId) const;
    [[nodiscard]] QCoro::Task<QList<AccountEntryDto>> getAccountEntries(qint64 orgId, qint64 userId, qint64 accountTypeId) const;
    [[nodiscard]] QCoro::Task<QList<AccountTypeDto>> getAccountTypes(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<AccountTypeDto> createAccountType(qint64 orgId, AccountTypeUpsert upsert) const;
    // Takes no organisation id, unlike updateAccrualRule, where it comes first.
    [[nodiscard]] QCoro::Task<AccountTypeDto> updateAccountType(qint64 accountTypeId, AccountTypeUpsert upsert) const;
    [[nodiscard]] QCoro::Task<void> deleteAccountType(qint64 accountTypeId) const;
    [[nodiscard]] QCoro::Task<QList<StationAccountRowDto>> getStationAccounts(qint64 stationId) const;
    [[nodiscard]] QCoro::Task<AccountEntryDto> createAccountEntry(qint64 orgId, qint64 userId, AccountEntryCreate entry) const;
    [[nodiscard]] QCoro::Task<QList<AccountEntryDto>> createBulkAccountEntries(qint64 orgId, BulkAccountEntryCreate entries) const;
    // Needs only the booking's id, not its person or account type.
    [[nodiscard]] QCoro::Task<void> deleteAccountEntry(qint64 entryId) const;
    // The bookings the server made.
    [[nodiscard]] QCoro::Task<QList<AccountEntryDto>> takeOverBalances(qint64 stationId, BalanceTakeover takeover) const;
    [[nodiscard]] QCoro::Task<QList<AccrualRuleDto>> getAccrualRules(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<AccrualRuleDto> createAccrualRule(qint64 orgId, AccrualRuleUpsert upsert) const;
    [[nodiscard]] QCoro::Task<AccrualRuleDto> updateAccrualRule(qint64 orgId, qint64 ruleId, AccrualRuleUpsert upsert) const;
    // An empty reply means deleted.
    [[nodiscard]] QCoro::Task<AccrualRuleDeleteResult> deleteAccrualRule(qint64 orgId, qint64 ruleId) const;
    [[nodiscard]] QCoro::Task<AccrualPreviewDto> previewAccrualRule(qint64 orgId, AccrualPreviewRequest request) const;

private:
    // Static, so it depends on no object state and only joins its arguments.
    [[nodiscard]] static QString orgPath(qint64 orgId, const QString &rest);

    // Shared so that a running call can hold its own reference beyond the repository's lifetime.
    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider;
