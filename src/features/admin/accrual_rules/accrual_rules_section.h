#pragma once

// The organisation's accrual rules, grouped by account type: a card per type
// with its rules, each with its switch and menu for organisation
// administrators; everybody else sees the same list without controls. New
// and changed rules are made in the accrual rule editor.
//
//   auto *section = new AccrualRulesSection(scope, organizationId);

#include "core/models/accrual_models.h"
#include "core/models/account_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CardActionTracker;
class ProviderScope;
class QMenu;
class QToolButton;
class QVBoxLayout;
class ToggleSwitch;

struct AccrualRuleGroup {
    std::optional<AccountTypeDto> accountType;  // none: the type list has no type of that id
    qint64 accountTypeId = 0;
    QString name;
    QList<AccrualRuleDto> rules;  // in display order
};

// First the types of the list that have rules, in the list's order; then
// the ids no listed type has, in the order they first appear. Within a group
// by sort order, then by name in lower case.
[[nodiscard]] QList<AccrualRuleGroup> accrualRuleGroups(const QList<AccrualRuleDto> &rules,
                                                        const QList<AccountTypeDto> &accountTypes);

enum class AccrualRuleAction { Edit, Duplicate, Delete };

// One rule: name (with "aus" when off), summary, and for those who may
// change rules its switch and menu. Its running change is kept by the
// section's tracker under the rule's id, so it outlives a rebuilt row.
class AccrualRuleTile final : public QWidget {
    Q_OBJECT
public:
    AccrualRuleTile(ProviderScope &scope, qint64 organizationId, const AccrualRuleDto &rule, bool mayChange,
                    CardActionTracker *tracker, QWidget *parent = nullptr);

    [[nodiscard]] const AccrualRuleDto &rule() const { return m_rule; }
    [[nodiscard]] bool isBusy() const;
    [[nodiscard]] ToggleSwitch *activeSwitch() const { return m_switch; }
    [[nodiscard]] QToolButton *menuButton() const { return m_menuButton; }
    [[nodiscard]] QMenu *menu() const { return m_menu; }

    void act(AccrualRuleAction action);
    void setActive(bool on);
    void deleteRule();

    // The tracker's key of a rule's change.
    [[nodiscard]] static QString trackerKey(qint64 ruleId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshBusy();
    // The section, which outlives the rows it rebuilds: dialogs and messages belong to it.
    [[nodiscard]] QWidget *host();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    AccrualRuleDto m_rule;
    bool m_mayChange;
    QPointer<CardActionTracker> m_tracker;
    ToggleSwitch *m_switch = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
};

class AccrualRulesSection final : public QWidget {
    Q_OBJECT
public:
    AccrualRulesSection(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);

    [[nodiscard]] bool mayChange() const { return m_mayChange; }
    [[nodiscard]] CardActionTracker *tracker() const { return m_tracker; }

private:
    QWidget *showRules(const QList<AccrualRuleDto> &rules, QWidget *current);
    void rebuild();
    QWidget *groupCard(const AccrualRuleGroup &group, QWidget *parent);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    bool m_mayChange = false;
    QList<AccountTypeDto> m_types;
    std::optional<QList<AccrualRuleDto>> m_rules;
    CardActionTracker *m_tracker;
    QPointer<QVBoxLayout> m_column;
};
