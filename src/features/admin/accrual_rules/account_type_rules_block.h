#pragma once

// The accrual rules of one account type inside its form: the heading, the
// type's rules (tapping one opens its editor) and "Regel hinzufügen" for an
// active type. Before the type exists it only says rules come after creating it.
//
//   form->addWidget(new AccountTypeRulesBlock(scope, organizationId, storedType, form));

#include "core/models/accrual_models.h"
#include "core/models/account_models.h"

#include <QWidget>

#include <optional>

class ProviderScope;
class QVBoxLayout;

class AccountTypeRulesBlock final : public QWidget {
    Q_OBJECT
public:
    AccountTypeRulesBlock(ProviderScope &scope, qint64 organizationId, std::optional<AccountTypeDto> type,
                          QWidget *parent = nullptr);

private:
    void showRules(const QList<AccrualRuleDto> &rules);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    std::optional<AccountTypeDto> m_type;
    QVBoxLayout *m_rows = nullptr;
};
