/*
 * Two administration views share one place below a tab bar, each created on demand and kept in a
 * stack. A click on the bar and a call from outside both go through showTab(), which creates the
 * view if needed, records the tab and brings bar and stack in line. RuleBookTab supplies the ids
 * and labels, and its enum value is also what the bar hands back on a click.
 */
#include "features/admin/rules/rule_book_section.h"

#include "features/admin/accrual_rules/accrual_rules_section.h"
#include "features/admin/rules/rules_section.h"

#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/divider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill_tabs.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RuleBookTab RuleBookTab::fromId(const std::optional<QString> &id)
{
    // Compared with id() itself, so the text is spelled in one place. The match is exact:
    // "Gutschriften" with a capital leads to the rules tab.
    return id && *id == RuleBookTab(Accruals).id() ? Accruals : Rules;
}

QString RuleBookTab::id() const
{
    // The id also ends up in the object name of its tab, so a change here affects links and
    // lookups by object name.
    return m_value == Accruals ? u"gutschriften"_s : u"pruefregeln"_s;
}

QString RuleBookTab::label() const
{
    return m_value == Accruals ? u"Gutschrift-Regeln"_s : u"Prüfregeln"_s;
}

RuleBookSection::RuleBookSection(ProviderScope &scope, qint64 organizationId, RuleBookTab initial, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId)
{
    setObjectName(u"rule-book-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(u"rule-book-tabs"_s);
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    // Only the window colour changes, which is the role that the automatic background fill paints
    // with.
    white.setColor(QPalette::Window, DesignTokens::of(this).canvas());
    bar->setPalette(white);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    QList<PillTab> tabs;
    for (const RuleBookTab tab : {RuleBookTab(RuleBookTab::Rules), RuleBookTab(RuleBookTab::Accruals)})
        tabs.append({int(RuleBookTab::Value(tab)), tab.label(), std::nullopt, u"rule-book-tab-"_s + tab.id()});
    m_tabs = new PillTabs(tabs, int(RuleBookTab::Value(initial)), [this](const QVariant &value) {
        showTab(RuleBookTab::Value(value.toInt()));
    });
    m_tabs->setAccessibleName(u"Regelwerk"_s);
    m_tabs->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // from the left edge, as wide as its labels
    // Sideways when the window is narrower than the labels.
    auto *scroll = new QScrollArea(bar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the bar's own colour show through behind the tabs.
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->addWidget(m_tabs);
    // The resizable scroll area widens the holder to the full bar; the stretch takes up that extra
    // width.
    holderRow->addStretch(1);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false);  // setWidget turned it on
    scroll->setFixedHeight(m_tabs->sizeHint().height() + DesignTokens::kSpaceXs);
    barRow->addWidget(scroll);
    column->addWidget(bar);
    column->addWidget(divider(Qt::Horizontal, {}, this));

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);
    // Last, because showTab() uses both m_tabs and m_stack.
    showTab(initial);
}

QWidget *RuleBookSection::view(RuleBookTab tab) const
{
    // The same slot mapping as in showTab(): the two must change together.
    return m_views[tab == RuleBookTab::Accruals ? 1 : 0];
}

void RuleBookSection::showTab(RuleBookTab tab)
{
    // A reference, so that the assignment below fills the member. The QPointer turns null if a
    // view is destroyed elsewhere, and the next call then makes a new one.
    QPointer<QWidget> &slot = m_views[tab == RuleBookTab::Accruals ? 1 : 0];
    if (!slot) {
        // Kept once made: a switch of tabs never ends a view and its drafts.
        if (tab == RuleBookTab::Accruals)
            slot = new AccrualRulesSection(m_scope, m_organizationId);
        else
            slot = new RulesSection(m_scope, m_organizationId);
        // The views are created without a parent; the stack becomes it and deletes them along with
        // the section.
        m_stack->addWidget(slot);
    }
    m_current = tab;
    // Needed when the call comes from code, where no click has moved the selection yet.
    m_tabs->setSelected(int(RuleBookTab::Value(tab)));
    if (slot)
        m_stack->setCurrentWidget(slot);
}
