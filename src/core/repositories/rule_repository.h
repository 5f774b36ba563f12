#pragma once

// The organisation's rule set: single rule changes, the reset to the
// defaults, and custom rules with a server-computed preview of their hits.
// Rule ids are text and go into paths as one encoded segment.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/rule_models.h"
#include "core/state/provider.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class RuleRepository final {
public:
    explicit RuleRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<RuleConfigDto>> getRules(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<RuleConfigDto> updateRule(qint64 orgId, QString ruleId, RuleConfigUpdate update) const;
    // The whole rule set after the reset.
    [[nodiscard]] QCoro::Task<QList<RuleConfigDto>> resetRules(qint64 orgId) const;
    [[nodiscard]] QCoro::Task<RuleConfigDto> createCustomRule(qint64 orgId, CustomRuleRequest request) const;
    [[nodiscard]] QCoro::Task<RuleConfigDto> updateCustomRule(qint64 orgId, QString ruleId, CustomRuleRequest request) const;
    [[nodiscard]] QCoro::Task<void> deleteCustomRule(qint64 orgId, QString ruleId) const;
    // Only the year and month of `month` are sent.
    [[nodiscard]] QCoro::Task<CustomRulePreviewDto> previewCustomRule(qint64 orgId, CustomRuleRequest request, QDate month,
                                                                      qint64 stationId) const;

private:
    [[nodiscard]] static QString rulesPath(qint64 orgId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<RuleRepository>> ruleRepositoryProvider;
