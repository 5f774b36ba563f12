#pragma once

// The organisation's check rules: the filtered list grouped by origin, the
// editor beside it (wide) or on a page of its own (narrow), the drafts of
// every edited rule until "Speichern", the reason asked before a legal rule
// is weakened, the reset to the catalogue and the custom rules.
//
//   auto *section = new RulesSection(scope, organizationId);
//   connect(section, &RulesSection::keepAliveChanged, tabs, [](bool keep) { … });
//
// The section holds all state; its widgets (the rows, the filter controls,
// the editor, the save bar, the narrow rule page) only show it and are
// brought up to date after every state change. The rows are kept and only
// shown, hidden and updated, so a keystroke in the search is one pass over
// the rules. While drafts are dirty the section is marked in the leave guard
// and refuses a back step of its page stack, asking first.

#include "features/admin/rules/rule_draft.h"
#include "features/admin/rules/rule_list.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AdminLeaveGuard;
class AdminSaveBar;
class CustomRuleBuilder;
class DetailPage;
class DraftSave;
class EmptyState;
class LiveDetailPage;
class ProviderScope;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class RuleCapsLabel;
class RuleEditor;
class SplitBuilder;

// "5 ungespeicherte Änderungen (A, B, C, D …)"; "Keine ungespeicherten Änderungen" for none.
[[nodiscard]] QString ruleSaveBarText(const QStringList &dirtyIds);
// The search: trimmed and lower-cased in id, name or source; an empty one finds every rule.
[[nodiscard]] bool ruleMatchesSearch(const RuleConfigDto &rule, const QString &search);
// "12 von 40 Regeln · nur aktive · 2 weitere Filter".
[[nodiscard]] QString ruleFilterSummary(int visible, int total, const RuleFilters &filters, const QString &search);

class RulesSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMasterMin = 340;
    static constexpr int kMasterMax = 520;

    RulesSection(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);
    ~RulesSection() override;

    [[nodiscard]] qint64 organizationId() const { return m_organizationId; }
    [[nodiscard]] const QList<RuleConfigDto> &rules() const { return m_rules; }
    [[nodiscard]] QStringList dirtyIds() const;
    [[nodiscard]] QList<RuleConfigDto> effectiveRules() const;
    [[nodiscard]] QList<RuleConfigDto> visibleRules() const;
    [[nodiscard]] std::optional<QString> selectedRuleId() const { return m_selectedRuleId; }
    [[nodiscard]] std::optional<RuleConfigDto> selectedRule() const;
    [[nodiscard]] const RuleFilters &filters() const { return m_filters; }
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] bool isSaving() const;
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] bool isPageOpen() const { return m_pageOpen; }
    // The rule's draft when it has one.
    [[nodiscard]] const RuleDraft *draftFor(const QString &ruleId) const;
    // While drafts are dirty the tab container must keep the section.
    [[nodiscard]] bool wantsKeepAlive() const { return m_keepAlive; }

Q_SIGNALS:
    // After every state change (the narrow rule page follows it).
    void changed();
    void keepAliveChanged(bool keep);

private:
    using Draft = std::shared_ptr<RuleDraft>;
    struct View;
    struct Updater {
        QPointer<QWidget> part;
        std::function<void()> update;
    };

    // State changes and what follows each one.
    void stateChanged();
    void setRules(const QList<RuleConfigDto> &rules);
    void setSearch(const QString &text);
    void changeFilters(const std::function<void(RuleFilters &)> &change);
    void resetFilters();

    // The operations.
    void select(const QString &ruleId);
    void openPage();
    RuleDraft &draftOf(const RuleConfigDto &rule);
    void edited();
    void save();
    void discard();
    void resetAll();
    void deleteCustom(const RuleConfigDto &rule);
    void openBuilder(const std::optional<RuleConfigDto> &rule);
    void saved(const RuleConfigDto &rule, bool created);
    // The open builder, made once per opened rule and kept across width changes.
    CustomRuleBuilder *builder();
    QWidget *scrollingDetail(QWidget *builder);
    // Takes the builder out of the pane or page about to go.
    void keepBuilder();
    void showBuilderPage();
    void closeBuilder(bool refresh);
    void confirmPop();

    // Selects the first draft that does not read and says so; false when all read.
    bool stopAtInvalid(const QList<Draft> &drafts);
    // The reasons of weakened legal rules, asked one after the other; the updates to send.
    static QCoro::Task<bool> askReasons(QPointer<RulesSection> self, QList<Draft> collected,
                                        QList<RuleConfigUpdate> &updates);
    static QCoro::Task<void> resetFlow(QPointer<RulesSection> self);
    static QCoro::Task<void> deleteFlow(QPointer<RulesSection> self, RuleConfigDto rule);
    static QCoro::Task<void> confirmPopFlow(QPointer<RulesSection> self);

    // Derived values.
    [[nodiscard]] std::optional<RuleConfigDto> loadedRule(const QString &ruleId) const;
    [[nodiscard]] RuleConfigDto effectiveOf(const RuleConfigDto &rule) const;
    [[nodiscard]] bool isDirty(const QString &ruleId) const;
    [[nodiscard]] bool passes(const RuleConfigDto &effective) const;
    [[nodiscard]] int applyCount() const;

    // The layouts and their parts.
    QWidget *build(bool wide);
    QWidget *buildWide();
    QWidget *buildNarrow();
    QWidget *wideHeader();
    QWidget *narrowTitleRow();
    QWidget *wideList();
    QWidget *narrowList();
    QWidget *groupedList();
    void rebuildRows();
    QLineEdit *searchField();
    QWidget *statusSegments();
    QWidget *originChips(bool inSheet);
    QWidget *severityChips(bool inSheet);
    QWidget *changedOnlyChip();
    QWidget *summary();
    QWidget *filterButton();
    void openFilterSheet();
    QWidget *editorFor(const RuleConfigDto &rule);
    QWidget *builderFor(const std::optional<QString> &ruleId, std::function<void(const RuleConfigDto &)> onSaved,
                        std::function<void()> onCancel);
    AdminSaveBar *saveBar(const QString &prefix);
    QWidget *pageContent(QWidget *current);
    void placeFloatingButton();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Brings every shown part up to date with the state.
    void refreshView();
    void refreshRows();
    void refreshDetail();
    void applyDefaultSelection();
    // A part that updates itself on every state change, for as long as it exists.
    void onRefresh(QWidget *part, std::function<void()> update);

    QPointer<ProviderScope> m_scope;
    qint64 m_organizationId;
    std::shared_ptr<AdminLeaveGuard> m_guard;
    DraftSave *m_save;

    QList<RuleConfigDto> m_rules;
    QHash<QString, Draft> m_drafts;
    RuleFilters m_filters;
    QString m_search;
    std::optional<QString> m_selectedRuleId;
    bool m_builderOpen = false;
    std::optional<QString> m_builderRuleId;
    bool m_searchOpen = false;
    bool m_resetting = false;
    bool m_showErrors = false;
    bool m_wide = false;
    bool m_pageOpen = false;
    bool m_keepAlive = false;
    bool m_loaded = false;
    bool m_tabOrderStale = true;  // parts were made after their neighbours

    std::optional<qint64> m_stationId;
    QString m_stationName;
    QStringList m_shiftCodes;
    struct ShiftCodesWatch;
    std::unique_ptr<ShiftCodesWatch> m_shiftTypes;

    SplitBuilder *m_split = nullptr;
    std::unique_ptr<View> m_view;
    QPointer<LiveDetailPage> m_page;
    QPointer<DetailPage> m_builderPage;
    QPointer<CustomRuleBuilder> m_builder;
    QList<Updater> m_updaters;
};
