#pragma once

// The station's staffing requirements and its two staffing settings, edited
// as drafts and saved as a whole with "Speichern": the list pane in groups,
// the editor of the selected requirement (with its month load) or setting
// beside it on wide windows and on a page of its own on narrow ones, the
// templates of "Neue Regel", copies, condition lines, and the calculator's
// suggestion taken over as new requirements.
//
//   auto *section = new StaffingSection(scope, stationId);
//
// The section holds all state; its widgets only show it and are brought up
// to date after every state change (`changed`, which the narrow page follows).
// Requirements the server delivers are synced only while nothing is dirty;
// they are told apart by delivery, never by content. While dirty the section
// is marked in the leave guard and refuses a back step, asking first.

#include "features/admin/calculator/staffing_suggestion.h"
#include "features/admin/staffing/staffing_rule.h"
#include "features/admin/staffing/staffing_rule_list.h"
#include "features/admin/staffing/staffing_settings_editor.h"

#include "core/models/calendar_types.h"
#include "core/models/shift_type_models.h"
#include "core/state/async_value.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AdminLeaveGuard;
class AdminSaveBar;
class DraftSave;
class LiveDetailPage;
class ProviderScope;
class QVBoxLayout;
class StaffingRuleEditor;
struct StaffingRuleEditorInputs;
template<typename T>
class AsyncValueView;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

class StaffingSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 360;
    static constexpr int kPageSaveHeight = 48;

    // What is selected: nothing, a requirement (by the local key of one of its drafts) or a setting.
    struct RuleSelection {
        qint64 key = 0;
        friend bool operator==(const RuleSelection &, const RuleSelection &) = default;
    };
    struct SettingSelection {
        StaffingSetting setting = StaffingSetting::MinDuty;
        friend bool operator==(const SettingSelection &, const SettingSelection &) = default;
    };
    using Selection = std::variant<std::monostate, RuleSelection, SettingSelection>;
    using Row = StaffingRuleList::Row;

    StaffingSection(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);
    ~StaffingSection() override;

    [[nodiscard]] qint64 stationId() const { return m_stationId; }
    [[nodiscard]] const QList<StaffingRuleDraftPtr> &drafts() const { return m_drafts; }
    [[nodiscard]] const Selection &selection() const { return m_selection; }
    // The selected requirement's key, none for nothing or a setting.
    [[nodiscard]] std::optional<qint64> selectedKey() const;
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] bool rulesEdited() const { return m_rulesEdited; }
    [[nodiscard]] bool isSaving() const;
    [[nodiscard]] bool validationShown() const { return m_validationShown; }
    [[nodiscard]] const std::optional<QString> &errorText() const { return m_errorText; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] bool isPageOpen() const { return m_pageOpen; }
    [[nodiscard]] LiveDetailPage *page() const;
    [[nodiscard]] StaffingSettingsState *settings() const { return m_settings; }
    [[nodiscard]] YearMonth month() const { return m_month; }
    // The rows of the list in row order.
    [[nodiscard]] QList<Row> rows() const;
    // The row that holds the draft of that key.
    [[nodiscard]] std::optional<Row> rowWith(qint64 key) const;
    // The notices above the editor, in their order.
    [[nodiscard]] QList<StaffingListNotice> messages() const;
    // The work types and every other type a draft of the row refers to.
    [[nodiscard]] QList<ShiftTypeDto> editorTypes(const QList<StaffingRuleDraftPtr> &drafts) const;
    // The local validation message while shown, else the server's.
    [[nodiscard]] std::optional<QString> errorFor(const StaffingRuleDraft &draft, const QString &key) const;
    [[nodiscard]] bool hasError(const StaffingRuleDraft &draft) const;

Q_SIGNALS:
    // After every state change.
    void changed();

private:
    struct View;
    struct Updater {
        QPointer<QWidget> part;
        std::function<void()> update;
    };

    // Loading and sync.
    void reconsider();
    void sync(const QList<StaffingRequirementDto> &requirements);
    void retire(QList<StaffingRuleDraftPtr> drafts);
    [[nodiscard]] StaffingRuleDraftPtr adopt(StaffingRuleDraftPtr draft);
    [[nodiscard]] qint64 takeKey() { return m_nextKey++; }
    [[nodiscard]] bool isReady() const;

    // State changes.
    void stateChanged();
    void setDirty(bool dirty);
    void edit(const std::function<void()> &change);
    void fieldChanged(const StaffingRuleDraftPtr &draft, const QString &key);

    // The operations.
    void select(Selection selection);
    void openPage();
    void addFromTemplate();
    void duplicate(qint64 rowKey);
    void remove(qint64 rowKey);
    void addDependencyRow(qint64 rowKey);
    void removeDependencyRow(qint64 rowKey, const StaffingRuleDraftPtr &draft);
    void save();
    void discard();
    void confirmPop();
    void openCalculator();
    void applySuggestion();
    // True when a draft received the server's field messages.
    bool applySaveFailure(std::exception_ptr error, const QList<StaffingRuleDraftPtr> &snapshot);

    static QCoro::Task<void> addFromTemplateFlow(QPointer<StaffingSection> self);
    [[nodiscard]] bool showIncomplete();
    static QCoro::Task<void> confirmPopFlow(QPointer<StaffingSection> self);

    // Derived values.
    [[nodiscard]] std::optional<Row> selectedRow() const;
    // The selected row is not on the server yet (added, copied or suggested since the last sync).
    [[nodiscard]] bool selectedRowIsNew() const;
    [[nodiscard]] std::optional<StaffingSetting> selectedSetting() const;
    [[nodiscard]] StaffingRuleEditorInputs editorInputs(const Row &row, bool narrow) const;

    // The layouts and their parts.
    QWidget *build(bool wide);
    QWidget *listPane();
    AdminSaveBar *saveBar();
    QWidget *detailPane();
    QWidget *noticeColumn();
    QWidget *detailContent(QWidget *current, bool narrow);
    QWidget *ruleEditor(const Row &row, bool narrow);
    QWidget *ruleActions(bool page);
    QWidget *pageContent(QWidget *current);
    void onRefresh(QWidget *part, std::function<void()> update);
    void refreshView();

    QPointer<ProviderScope> m_scope;
    qint64 m_stationId;
    std::shared_ptr<AdminLeaveGuard> m_guard;

    // What the providers hold.
    AsyncValue<QList<StaffingRequirementDto>> m_requirements;
    AsyncValue<QList<ShiftTypeDto>> m_shiftTypes;
    AsyncValue<StaffingSettingsDto> m_loadedSettings;
    int m_deliveries = 0;                 // lists the requirements provider delivered
    std::optional<int> m_syncedDelivery;  // the one the drafts were built from
    std::optional<StaffingSuggestion> m_pending;
    bool m_canAdminister = false;
    std::optional<QString> m_stationName;

    QList<StaffingRuleDraftPtr> m_drafts;
    qint64 m_nextKey = 0;
    qint64 m_firstNewKey = 0;  // keys from here on were given after the last sync
    bool m_dirty = false;
    bool m_rulesEdited = false;
    bool m_validationShown = false;
    std::optional<QString> m_errorText;
    std::optional<StaffingSuggestion> m_appliedSuggestion;
    int m_appliedCount = 0;
    bool m_suggestionScheduled = false;
    Selection m_selection;
    bool m_wide = false;
    bool m_pageOpen = false;
    QList<ShiftTypeDto> m_allTypes;
    QList<ShiftTypeDto> m_workTypes;
    YearMonth m_month;
    StaffingSettingsState *m_settings;
    DraftSave *m_save;

    AsyncValueView<bool> *m_loading = nullptr;
    std::unique_ptr<View> m_view;
    QPointer<LiveDetailPage> m_page;
    QList<Updater> m_updaters;
    bool m_refreshing = false;
};
