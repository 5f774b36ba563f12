#pragma once

// The organisation's rule set as one administration section: a tab bar over
// the check rules and the accrual rules of the time accounts. Links name a
// tab by its id.
//
//   RuleBookTab::fromId(u"gutschriften"_s);   // RuleBookTab::Accruals
//   RuleBookTab::fromId(std::nullopt);        // RuleBookTab::Rules
//   auto *section = new RuleBookSection(scope, organizationId, RuleBookTab::fromId(tab));
//
// A tab's view is made when the tab is first shown and then kept, so that
// drafts, filters and the selection survive a switch of tabs.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class PillTabs;
class ProviderScope;
class QStackedWidget;

class RuleBookTab final {
public:
    enum Value : quint8 { Rules, Accruals };

    // Converts both ways, so that a tab compares and switches like an enum.
    constexpr RuleBookTab(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The tab with that id; the rules tab for any other text and for none.
    [[nodiscard]] static RuleBookTab fromId(const std::optional<QString> &id);

    [[nodiscard]] QString id() const;     // "pruefregeln", "gutschriften"
    [[nodiscard]] QString label() const;  // "Prüfregeln", "Gutschrift-Regeln"

private:
    Value m_value;
};

class RuleBookSection final : public QWidget {
    Q_OBJECT
public:
    RuleBookSection(ProviderScope &scope, qint64 organizationId, RuleBookTab initial, QWidget *parent = nullptr);

    [[nodiscard]] RuleBookTab currentTab() const { return m_current; }
    void showTab(RuleBookTab tab);
    // The tab's view; null before the tab was first shown.
    [[nodiscard]] QWidget *view(RuleBookTab tab) const;
    [[nodiscard]] PillTabs *tabBar() const { return m_tabs; }

private:
    ProviderScope &m_scope;
    qint64 m_organizationId;
    RuleBookTab m_current = RuleBookTab::Rules;
    PillTabs *m_tabs;
    QStackedWidget *m_stack;
    QPointer<QWidget> m_views[2];
};
