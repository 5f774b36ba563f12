#pragma once

// The administration section of the organisation's account types: the list
// with its count, the switch for deactivated types, and the account type form
// beside the list (wide) or on a page of its own (narrow).
//
//   auto *section = new AccountTypesSection(scope, organizationId);

#include "core/models/accrual_models.h"
#include "core/models/account_models.h"
#include "features/admin/widgets/admin_list.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class QVBoxLayout;

// The texts of a type's second line, in order: its rules (the summary of the
// only one, else their number), expiry, cap, end of validity, payable, negative.
// rules: the type's active accrual rules.
[[nodiscard]] QStringList describeAccountType(const AccountTypeDto &type, const QList<AccrualRuleDto> &rules);

// Icon, name with the code (and "deaktiviert"), and the described settings.
class AccountTypeTile final : public AdminListTile {
    Q_OBJECT
public:
    AccountTypeTile(const AccountTypeDto &type, std::function<void()> onTap, bool selected,
                    const QList<AccrualRuleDto> &rules, QWidget *parent = nullptr);
};

class AccountTypesSection final : public AdminSplitSection {
    Q_OBJECT
public:
    AccountTypesSection(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);

    [[nodiscard]] bool showsInactive() const { return m_showInactive; }

protected:
    void fillList(QVBoxLayout *column, QWidget *host) override;
    [[nodiscard]] QWidget *detailFor(const AdminSelection &selection) override;
    void refreshDetail() override;

private:
    void open(std::optional<qint64> id);
    [[nodiscard]] std::optional<AccountTypeDto> typeOf(qint64 id) const;
    [[nodiscard]] QList<AccrualRuleDto> activeRulesOf(qint64 typeId) const;

    ProviderScope &m_scope;
    qint64 m_organizationId;
    QList<AccountTypeDto> m_types;
    QList<AccrualRuleDto> m_rules;
    bool m_showInactive = false;
};
