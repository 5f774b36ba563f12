#pragma once

// The editor of one accrual rule: create, edit or duplicate, with a live
// server preview of what the rule would credit in the plan's month. From 900
// px a dialog with the preview in a right column, below that a full-window
// page with the preview inside the form. Saving goes through AdminCommands;
// the server's field messages show at their fields. The form's fields are
// built in accrual_rule_editor_form.cpp, the folding conditions in
// accrual_rule_editor_conditions.cpp.
//
//   const std::optional<AccrualRuleDto> saved =
//       co_await showAccrualRuleEditor(this, scope, orgId, {.rule = rule, .copy = true});

#include "core/models/accrual_models.h"
#include "core/models/account_models.h"
#include "features/admin/accrual_rules/accrual_rule_draft.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AccrualPreviewCard;
class BusyButton;
class ClockTimeField;
class ContentButton;
class ErrorLine;
class FieldFrame;
class DateFormField;
class DayFilterEditor;
class DurationFormField;
class IntegerFormField;
class LimitedTextEdit;
class ModalOverlay;
class NoticeBox;
class ProviderScope;
class QLabel;
class QLineEdit;
class QComboBox;
class QTimer;
class FlowLayout;
class QVBoxLayout;

// The preview waits this long after the last change; tests shorten it.
struct AccrualEditorTimings {
    int previewDebounceMs = 400;
};
[[nodiscard]] AccrualEditorTimings &accrualEditorTimings();

// The window width from which the editor opens as a dialog.
inline constexpr int kAccrualEditorWideFrom = 900;

struct AccrualEditorOptions {
    std::optional<AccrualRuleDto> rule{};      // none: a new rule
    std::optional<qint64> accountTypeId{};     // preselected for a new rule
    bool copy = false;                         // duplicate rule instead of editing it
};

// What the editor holds from opening to closing.
struct AccrualRuleEditorState {
    bool conditionsOpen = false;
    bool submitted = false;  // a save was attempted: local messages show from now on
    bool saving = false;
    bool dirty = false;
    std::optional<QString> error;
    QHash<QString, QString> serverErrors;
    AccrualFieldErrors errors;  // the last local validation
    int previewSeq = 0;
    bool previewLoading = false;
    std::optional<AccrualPreviewDto> preview;
    std::optional<QString> previewMessage;
};

// The conditions section's subtitle: "mind. 6:00 h · Mo–Fr · …", or
// "Keine – gilt für alle Personen und Tage".
[[nodiscard]] QString accrualConditionText(const AccrualRuleDraft &draft);

class AccrualRuleEditor final : public QWidget {
    Q_OBJECT
public:
    AccrualRuleEditor(ProviderScope &scope, qint64 organizationId, AccrualEditorOptions options, bool wide,
                      QWidget *parent = nullptr);
    ~AccrualRuleEditor() override;

    [[nodiscard]] const AccrualRuleEditorState &state() const { return m_state; }
    [[nodiscard]] const AccrualRuleDraft &draft() const { return m_draft; }
    [[nodiscard]] bool isNew() const { return !m_options.rule || m_options.copy; }
    [[nodiscard]] QString title() const;
    // Wide, the dialog takes its full size: the form scrolls, the preview column grows.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

    // Asks before discarding changes; then closes without a result.
    void requestClose();
    // The same for the window's own close: once the editor is closed, the window closes too.
    void requestWindowClose();
    // The window may close without asking: nothing changed, or the change was discarded.
    [[nodiscard]] bool mayCloseWindow() const { return !m_state.dirty || m_discarded; }
    void save();

Q_SIGNALS:
    void saved(const AccrualRuleDto &rule);
    void closed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildForm();
    void addNameAndAccount(QWidget *form, QVBoxLayout *column);
    void addTrigger(QWidget *form, QVBoxLayout *column);
    void addAmount(QWidget *form, QVBoxLayout *column);
    void addValidity(QWidget *form, QVBoxLayout *column);
    void addNoteAndActive(QWidget *form, QVBoxLayout *column);
    QWidget *buildHeader();
    QWidget *buildFooter();
    void rebuildTrigger();
    [[nodiscard]] QString addCategoryChips(FlowLayout *chips, QWidget *form);
    [[nodiscard]] QString addCodeChips(FlowLayout *chips, QWidget *form);
    [[nodiscard]] QString addWindowFields(QWidget *form);
    void rebuildAmount();
    QWidget *buildConditions();
    QWidget *buildConditionChoices(QWidget *parent);
    void showWindowText();
    void changed(const std::optional<QString> &key = std::nullopt);
    [[nodiscard]] std::optional<QString> errorFor(const QString &key) const;
    void showMessages();
    void showPreview();
    void setConditionsOpen(bool open);
    void openConditionsFor(const QStringList &keys);
    QCoro::Task<void> loadPreview();
    QCoro::Task<void> runSave();
    QCoro::Task<void> runClose(bool thenWindow);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    AccrualEditorOptions m_options;
    bool m_wide;
    AccrualRuleDraft m_draft;
    AccrualRuleEditorState m_state;
    QList<AccountTypeDto> m_accountTypes;
    QList<ShiftTypeDto> m_shiftTypes;
    bool m_previewStarted = false;
    bool m_building = false;
    bool m_discarded = false;
    bool m_asking = false;  // the discard question is open
    QTimer *m_debounce = nullptr;

    AccrualPreviewCard *m_card = nullptr;
    NoticeBox *m_banner = nullptr;
    QLineEdit *m_name = nullptr;
    ErrorLine *m_nameError = nullptr;
    QComboBox *m_account = nullptr;
    ErrorLine *m_accountError = nullptr;
    QVBoxLayout *m_triggerBody = nullptr;
    ErrorLine *m_triggerError = nullptr;
    QVBoxLayout *m_amountBody = nullptr;
    DurationFormField *m_perShift = nullptr;
    DurationFormField *m_perHour = nullptr;
    IntegerFormField *m_percent = nullptr;
    ClockTimeField *m_windowStart = nullptr;
    ClockTimeField *m_windowEnd = nullptr;
    QLabel *m_windowText = nullptr;
    ContentButton *m_conditionsHeader = nullptr;
    QLabel *m_conditionsSummary = nullptr;
    QLabel *m_conditionsChevron = nullptr;
    QWidget *m_conditionsBody = nullptr;
    DurationFormField *m_min = nullptr;
    DurationFormField *m_cap = nullptr;
    DayFilterEditor *m_days = nullptr;
    DateFormField *m_validFrom = nullptr;
    DateFormField *m_validUntil = nullptr;
    LimitedTextEdit *m_note = nullptr;
    FieldFrame *m_noteFrame = nullptr;
    BusyButton *m_save = nullptr;
};

// Opens the editor in the window of context; for callers that follow the overlay themselves.
ModalOverlay *openAccrualRuleEditor(QWidget *context, ProviderScope &scope, qint64 organizationId,
                                    AccrualEditorOptions options);
// The saved rule; none when closed without saving or gone with its page.
[[nodiscard]] QCoro::Task<std::optional<AccrualRuleDto>> showAccrualRuleEditor(QWidget *context, ProviderScope &scope,
                                                                               qint64 organizationId,
                                                                               AccrualEditorOptions options = {});
