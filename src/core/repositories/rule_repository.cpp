/*
 * Maps the rule operations of an organisation onto requests below one common path, for built paths
 * like "/organizations/3/rules/custom". Request objects are turned into JSON before the await, and
 * replies are decoded afterwards as one record or as a list, depending on what the endpoint
 * returns. A reply that its reader refuses is logged and ends the task with a ModelError.
 */
#include "core/repositories/rule_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// The rest must bring its own leading slash, because none is added here.
QString RuleRepository::rulesPath(qint64 orgId, const QString &rest)
{
    return QStringLiteral("/organizations/") + seg(orgId) + QStringLiteral("/rules") + rest;
}

QCoro::Task<QList<RuleConfigDto>> RuleRepository::getRules(qint64 orgId) const
{
    // The local copy keeps the client alive while the coroutine is suspended, even if the
    // repository is destroyed meanwhile. The other methods do the same.
    const auto client = m_client;
    const Json reply = co_await client->get(rulesPath(orgId));
    co_return decodeRecords<RuleConfigDto>(reply);
}

QCoro::Task<RuleConfigDto> RuleRepository::updateRule(qint64 orgId, QString ruleId, RuleConfigUpdate update) const
{
    const auto client = m_client;
    // The id follows the rules path directly, whereas updateCustomRule puts "/custom/" before it;
    // the two are not interchangeable.
    const Json reply = co_await client->put(rulesPath(orgId, u'/' + seg(ruleId)), update.toJson());
    co_return decodeObject<RuleConfigDto>(reply);
}

QCoro::Task<QList<RuleConfigDto>> RuleRepository::resetRules(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(rulesPath(orgId, QStringLiteral("/reset")));
    co_return decodeRecords<RuleConfigDto>(reply);
}

QCoro::Task<RuleConfigDto> RuleRepository::createCustomRule(qint64 orgId, CustomRuleRequest request) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(rulesPath(orgId, QStringLiteral("/custom")), request.toJson());
    co_return decodeObject<RuleConfigDto>(reply);
}

QCoro::Task<RuleConfigDto> RuleRepository::updateCustomRule(qint64 orgId, QString ruleId, CustomRuleRequest request) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(rulesPath(orgId, QStringLiteral("/custom/") + seg(ruleId)), request.toJson());
    co_return decodeObject<RuleConfigDto>(reply);
}

QCoro::Task<void> RuleRepository::deleteCustomRule(qint64 orgId, QString ruleId) const
{
    // The reply is discarded undecoded, so its content cannot make the deletion fail.
    const auto client = m_client;
    (void)co_await client->del(rulesPath(orgId, QStringLiteral("/custom/") + seg(ruleId)));
}

QCoro::Task<CustomRulePreviewDto> RuleRepository::previewCustomRule(qint64 orgId, CustomRuleRequest request, QDate month,
                                                                    qint64 stationId) const
{
    const auto client = m_client;
    ApiQuery query;
    // Station and month select what is previewed and travel in the query; the rule itself is the
    // request body, just as in createCustomRule.
    query.push_back({QStringLiteral("stationId"), stationId});
    query.push_back({QStringLiteral("month"), YearMonth::fromDate(month).toString()});
    const Json reply = co_await client->post(rulesPath(orgId, QStringLiteral("/custom/preview")), request.toJson(), std::move(query));
    co_return decodeObject<CustomRulePreviewDto>(reply);
}

const Provider<std::shared_ptr<RuleRepository>> ruleRepositoryProvider(
    QStringLiteral("ruleRepository"),
    [](Ref &ref) { return std::make_shared<RuleRepository>(ref.watch(apiClientProvider)); });
