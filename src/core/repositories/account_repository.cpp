/*
 * Turns each time-account operation into one HTTP request and decodes the JSON reply into DTOs.
 * The methods share a pattern: copy the client pointer, build the path from escaped-in segments,
 * await the call, then decode a list with decodeRecords or a single object with decodeObject.
 * Nothing is cached and nothing is caught here, so a failed call reaches whoever awaits the task.
 * Some resources are addressed below their organisation through orgPath, others by their own id or
 * by station.
 */
#include "core/repositories/account_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// Appends rest unchanged, so it must bring its own leading slash: orgId 7 with "/account-types"
// leads to the account types below organisation 7.
QString AccountRepository::orgPath(qint64 orgId, const QString &rest)
{
    return QStringLiteral("/organizations/") + seg(orgId) + rest;
}

QCoro::Task<QList<AccountBalanceDto>> AccountRepository::getUserAccounts(qint64 orgId, qint64 userId) const
{
    // The coroutine may outlive the repository while it is suspended. This copy of the shared
    // pointer keeps the client alive until the reply is there, and no member is touched after the
    // wait; the other methods do the same.
    const auto client = m_client;
    const Json reply = co_await client->get(orgPath(orgId, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/accounts")));
    co_return decodeRecords<AccountBalanceDto>(reply);
}

QCoro::Task<QList<AccountEntryDto>> AccountRepository::getAccountEntries(qint64 orgId, qint64 userId, qint64 accountTypeId) const
{
    const auto client = m_client;
    // Reading addresses the bookings by account type in the path, whereas createAccountEntry posts
    // to a path that names only the person.
    const QString path = orgPath(orgId, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/accounts/") + seg(accountTypeId)
                                            + QStringLiteral("/entries"));
    const Json reply = co_await client->get(path);
    co_return decodeRecords<AccountEntryDto>(reply);
}

QCoro::Task<QList<AccountTypeDto>> AccountRepository::getAccountTypes(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(orgPath(orgId, QStringLiteral("/account-types")));
    co_return decodeRecords<AccountTypeDto>(reply);
}

QCoro::Task<AccountTypeDto> AccountRepository::createAccountType(qint64 orgId, AccountTypeUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/account-types")), upsert.toJson());
    co_return decodeObject<AccountTypeDto>(reply);
}

// Addressed by the type's id alone, without the organisation that createAccountType needs.
QCoro::Task<AccountTypeDto> AccountRepository::updateAccountType(qint64 accountTypeId, AccountTypeUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(QStringLiteral("/account-types/") + seg(accountTypeId), upsert.toJson());
    co_return decodeObject<AccountTypeDto>(reply);
}

// The reply's body is discarded, so success shows only in the task finishing without an exception.
QCoro::Task<void> AccountRepository::deleteAccountType(qint64 accountTypeId) const
{
    const auto client = m_client;
    (void)co_await client->del(QStringLiteral("/account-types/") + seg(accountTypeId));
}

QCoro::Task<QList<StationAccountRowDto>> AccountRepository::getStationAccounts(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/accounts"));
    co_return decodeRecords<StationAccountRowDto>(reply);
}

// The path carries no account type; apart from the organisation and the person, everything about
// the booking comes from the entry's JSON.
QCoro::Task<AccountEntryDto> AccountRepository::createAccountEntry(qint64 orgId, qint64 userId, AccountEntryCreate entry) const
{
    const auto client = m_client;
    const QString path = orgPath(orgId, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/account-entries"));
    const Json reply = co_await client->post(path, entry.toJson());
    co_return decodeObject<AccountEntryDto>(reply);
}

// Sends the whole batch in one request and returns the bookings from the reply, not the input, so
// callers should take ids and values from the result.
QCoro::Task<QList<AccountEntryDto>> AccountRepository::createBulkAccountEntries(qint64 orgId, BulkAccountEntryCreate entries) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/account-entries/bulk")), entries.toJson());
    co_return decodeRecords<AccountEntryDto>(reply);
}

QCoro::Task<void> AccountRepository::deleteAccountEntry(qint64 entryId) const
{
    const auto client = m_client;
    (void)co_await client->del(QStringLiteral("/account-entries/") + seg(entryId));
}

// Works on a station rather than an organisation, which is why orgPath is not used.
QCoro::Task<QList<AccountEntryDto>> AccountRepository::takeOverBalances(qint64 stationId, BalanceTakeover takeover) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/account-balances"),
                                             takeover.toJson());
    co_return decodeRecords<AccountEntryDto>(reply);
}

QCoro::Task<QList<AccrualRuleDto>> AccountRepository::getAccrualRules(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(orgPath(orgId, QStringLiteral("/accrual-rules")));
    co_return decodeRecords<AccrualRuleDto>(reply);
}

QCoro::Task<AccrualRuleDto> AccountRepository::createAccrualRule(qint64 orgId, AccrualRuleUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/accrual-rules")), upsert.toJson());
    co_return decodeObject<AccrualRuleDto>(reply);
}

// Unlike an account type, an accrual rule is addressed below its organisation, so both ids are
// needed for updating and deleting.
QCoro::Task<AccrualRuleDto> AccountRepository::updateAccrualRule(qint64 orgId, qint64 ruleId, AccrualRuleUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(orgPath(orgId, QStringLiteral("/accrual-rules/") + seg(ruleId)), upsert.toJson());
    co_return decodeObject<AccrualRuleDto>(reply);
}

QCoro::Task<AccrualRuleDeleteResult> AccountRepository::deleteAccrualRule(qint64 orgId, qint64 ruleId) const
{
    const auto client = m_client;
    const Json reply = co_await client->del(orgPath(orgId, QStringLiteral("/accrual-rules/") + seg(ruleId)));
    // Must come before decoding: a null reply has no object to read, so it is answered with a
    // default-constructed result.
    if (reply.is_null())
        co_return AccrualRuleDeleteResult{};
    co_return decodeObject<AccrualRuleDeleteResult>(reply);
}

// Posts to a path of its own beside the rules, so the request's JSON carries what is to be
// previewed and no rule id is passed.
QCoro::Task<AccrualPreviewDto> AccountRepository::previewAccrualRule(qint64 orgId, AccrualPreviewRequest request) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/accrual-rules/preview")), request.toJson());
    co_return decodeObject<AccrualPreviewDto>(reply);
}

// No method of the repository reassigns its client, so using another client takes a new
// repository, built here from the watched client provider.
const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider(
    QStringLiteral("accountRepository"),
    [](Ref &ref) { return std::make_shared<AccountRepository>(ref.watch(apiClientProvider)); });
