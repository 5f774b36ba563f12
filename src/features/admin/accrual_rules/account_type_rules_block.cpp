/*
 * Shows the accrual rules of one account type as clickable rows and opens the rule editor for a
 * new or an existing rule. The constructor builds the fixed parts and then watches the
 * organisation's rules; each change goes to showRules, which clears the rows and builds them
 * again. For a type that is not stored yet there is only a hint, with neither rows nor a watch.
 */
#include "features/admin/accrual_rules/account_type_rules_block.h"

#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/accrual_rules/accrual_rule_editor.h"
#include "features/admin/admin_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor kActiveRuleIcon(0x15, 0x65, 0xC0);

} // namespace

AccountTypeRulesBlock::AccountTypeRulesBlock(ProviderScope &scope, qint64 organizationId,
                                             std::optional<AccountTypeDto> type, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_type(std::move(type))
{
    setObjectName(u"account-type-rules"_s);
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    column->addWidget(new FormGroupTitle(
        u"Gutschrift-Regeln"_s,
        u"Wofür auf diesem Konto gutgeschrieben wird, z. B. je Nachtdienst +2:00 h (R96/R97). Gebucht wird beim "
        u"Monatsabschluss; abgeschlossene Monate ändern sich nicht."_s,
        this));
    // Returning here leaves m_rows unset and the provider unwatched. showRules dereferences both
    // m_type and m_rows, so it must not be called in this state.
    if (!m_type) {
        column->addWidget(plainLabel(u"Nach dem Anlegen kannst du hier Gutschrift-Regeln hinzufügen."_s, this,
                                     tokens.textSecondary(), 12));
        return;
    }
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(DesignTokens::kSpaceXs);
    column->addLayout(m_rows);
    auto *add = outlinedButton(u"Regel hinzufügen"_s, 36, this);
    add->setObjectName(u"account-type-add-rule"_s);
    add->setIcon(tintedIcon(Icon::Add, tokens.textPrimary()));
    // Set once from the type given at construction: a deactivated type takes no new rules here,
    // though its existing ones can still be opened.
    add->setEnabled(m_type->active);
    connect(add, &QPushButton::clicked, this, [this] {
        // The editor for a new rule is given only the account type; a click on a row passes the
        // whole rule instead.
        runReported(this, showAccrualRuleEditor(this, m_scope, m_organizationId, {.accountTypeId = m_type->id}));
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    // Fills the column with the "Keine Regel" line right away. A state without a value, such as
    // loading, falls back to the same line through the empty list below.
    showRules({});
    watchProvider(this, scope, accrualRulesProvider(organizationId), [this](const AsyncValue<QList<AccrualRuleDto>> &rules) {
        const QList<AccrualRuleDto> *list = rules.valueOrNull();
        showRules(list ? *list : QList<AccrualRuleDto>{});
    });
}

void AccountTypeRulesBlock::showRules(const QList<AccrualRuleDto> &rules)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    ContentSlot(m_rows).clear();
    // The provider delivers the rules of the whole organisation, so a filled list may still hold
    // none for this type: 6 rules that all belong to other types must end in the hint line.
    bool any = false;
    for (const AccrualRuleDto &rule : rules) {
        if (rule.accountTypeId != m_type->id)
            continue;
        any = true;
        auto *row = new QPushButton(this);
        row->setObjectName(u"account-type-rule-"_s + QString::number(rule.id));
        row->setAccessibleName(rule.name);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXs, DesignTokens::kSpaceS, DesignTokens::kSpaceXs);
        // Inactive rules stay in the list with another icon and "(aus)" after the name, so that
        // they can be opened from here too.
        line->addWidget(rule.active ? iconLabel(Icon::MoreTime, kActiveRuleIcon, 20, row)
                                    : iconLabel(Icon::Block, tokens.textDisabled(), 20, row),
                        0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainLabel(rule.active ? rule.name : rule.name + u" (aus)"_s, row, tokens.textPrimary(), 13, true));
        texts->addWidget(textLabel(rule.summary, DesignTokens::numeric(), row,
                                   {.color = tokens.textSecondary(), .weight = 400, .pixelSize = 12}));
        line->addLayout(texts, 1);
        // A button derives its size hint from its own text and icon, not from a layout placed in
        // it, so without this the two text lines could be cut off. It has to follow the adding of
        // the texts, or the hint would be too small.
        row->setMinimumHeight(line->sizeHint().height());
        // The handler keeps a copy, since rule refers to a list that may be gone by the time of
        // the click.
        const AccrualRuleDto shown = rule;
        connect(row, &QPushButton::clicked, this, [this, shown] {
            runReported(this, showAccrualRuleEditor(this, m_scope, m_organizationId, {.rule = shown}));
        });
        m_rows->addWidget(row);
    }
    if (!any) {
        m_rows->addWidget(plainLabel(u"Keine Regel – auf dieses Konto wird nichts automatisch gutgeschrieben."_s, this,
                                     tokens.textSecondary(), 12));
    }
}
