#pragma once

// A station's two staffing settings as the staffing section keeps them: the
// minimum duty length (switched on and off without losing the value) and the
// monthly limit of wish-free days (empty for unlimited). The state holds the
// last synced record, the typed texts and the server's field messages; it
// gives the two rows of the list's general group and the editor of one
// setting, checks before a save and sends the settings after the list.
//
//   auto *settings = new StaffingSettingsState(scope, stationId, {.changed = [this] { rebuild(); }, …}, this);
//   settings->setView({.wide = wide, .saving = saving, .selected = selectedSetting});
//   settings->sync(loaded);
//   list->setInput({…, .settings = settings->rows(loadError)});
//   if (settings->validate().isEmpty() && settings->differsFromSynced())
//       ok = co_await settings->save(commands, settings->draft());

#include "features/admin/staffing/staffing_rule.h"
#include "features/admin/staffing/staffing_rule_list.h"

#include "core/models/shift_type_models.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AdminCommands;
class FieldFrame;
class IntegerFormField;
class ProviderScope;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SwitchRow;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

enum class StaffingSetting { MinDuty, WishFree };

inline constexpr char16_t kMinDutyKey[] = u"minDutyMinutes";
inline constexpr char16_t kWishFreeKey[] = u"maxWishFreePerMonth";

// What the section tells the settings about itself, on every layout.
struct StaffingSettingsView {
    bool wide = true;
    bool saving = false;
    bool validationShown = false;
    std::optional<StaffingSetting> selected{};
};

// How the settings tell the section; each may be left empty.
struct StaffingSettingsCallbacks {
    std::function<void()> changed{};  // once after every state change
    std::function<void(bool)> setDirty{};
    std::function<void(StaffingSetting)> select{};
    std::function<void(const std::optional<QString> &)> setErrorText{};
    std::function<void()> openPage{};
};

struct StaffingSettingsEditorInput {
    StaffingSetting setting = StaffingSetting::MinDuty;
    bool minDutyActive = false;
    QString minDutyText{};
    QString wishFreeText{};
    bool enabled = true;
    std::function<std::optional<QString>(const QString &key)> errorFor{};
    std::function<void(bool)> onMinDutySwitch{};
    // The field of that key was typed into; text is its new content.
    std::function<void(const QString &key, const QString &text)> onEdit{};
};

class StaffingSettingsState final : public QObject {
    Q_OBJECT
public:
    StaffingSettingsState(ProviderScope &scope, qint64 stationId, StaffingSettingsCallbacks callbacks,
                          QObject *parent = nullptr);

    [[nodiscard]] qint64 stationId() const { return m_stationId; }
    [[nodiscard]] const std::optional<StaffingSettingsDto> &synced() const { return m_synced; }
    [[nodiscard]] bool isLoaded() const { return m_synced.has_value(); }
    [[nodiscard]] bool minDutyActive() const { return m_minDutyActive; }
    [[nodiscard]] const QString &minDutyText() const { return m_minDutyText; }
    [[nodiscard]] const QString &wishFreeText() const { return m_wishFreeText; }
    [[nodiscard]] std::optional<qint64> rememberedWishFree() const { return m_rememberedWishFree; }
    [[nodiscard]] const StaffingFieldErrors &fieldErrors() const { return m_fieldErrors; }
    [[nodiscard]] const StaffingSettingsView &view() const { return m_view; }

    void setView(StaffingSettingsView view) { m_view = view; }
    // A save starts: the server's messages of the last one go.
    void clearFieldErrors() { m_fieldErrors.clear(); }

    // Takes a record over: texts, switch, remembered limit; the field messages
    // are cleared. Tells nobody: the caller's state change covers it.
    void sync(const StaffingSettingsDto &settings);
    // Key to German message; empty when both settings may be saved.
    [[nodiscard]] StaffingFieldErrors validate() const;
    // All three keys; what cannot be read is null.
    [[nodiscard]] StaffingSettingsDto draft() const;
    // Whether the draft differs from the last synced record (false before one).
    [[nodiscard]] bool differsFromSynced() const;
    // The local message while validation is shown, else the server's.
    [[nodiscard]] std::optional<QString> errorFor(const QString &key) const;

    // One edit: the change, the server's message of the key dropped, dirty.
    void edit(const QString &key, const std::function<void()> &change = {});
    void setMinDutyText(const QString &text);
    void setWishFreeText(const QString &text);
    // The min-duty switch of the row and the editor.
    void setMinDutyActive(bool active);
    // On: the remembered limit, or 3. Off: the limit remembered, the field emptied.
    void setWishFreeActive(bool active);

    // The general group: the two rows, or the failure line while nothing was synced.
    // Their actions act on this state while it exists.
    [[nodiscard]] StaffingSettingsRows rows(std::exception_ptr loadError = {});
    [[nodiscard]] StaffingSettingsEditorInput editorInput(StaffingSetting setting);

    // Sends the draft; true when the server took it and the section is still there.
    [[nodiscard]] QCoro::Task<bool> save(std::shared_ptr<AdminCommands> commands, StaffingSettingsDto draft);

private:
    void notify() const;
    void applyFailure(std::exception_ptr error);

    QPointer<ProviderScope> m_scope;
    qint64 m_stationId;
    StaffingSettingsCallbacks m_callbacks;
    StaffingSettingsView m_view;
    std::optional<StaffingSettingsDto> m_synced;
    bool m_minDutyActive = false;
    QString m_minDutyText;
    QString m_wishFreeText;
    std::optional<qint64> m_rememberedWishFree;
    StaffingFieldErrors m_fieldErrors;
};

// The card that edits one setting. Keeps no value: every change is reported
// and shows once the caller hands a new input; a field being typed into keeps
// its cursor.
class StaffingSettingsEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinDutyFieldWidth = 220;
    static constexpr int kWishFreeFieldWidth = 260;

    explicit StaffingSettingsEditor(StaffingSettingsEditorInput input, QWidget *parent = nullptr);

    [[nodiscard]] const StaffingSettingsEditorInput &input() const { return m_input; }
    void setInput(StaffingSettingsEditorInput input);

    [[nodiscard]] SwitchRow *minDutySwitch() const { return m_switch; }
    [[nodiscard]] FieldFrame *minDutyField() const { return m_minDutyFrame; }
    [[nodiscard]] IntegerFormField *wishFreeField() const { return m_wishFree; }

private:
    void build();
    void apply();

    StaffingSettingsEditorInput m_input;
    QWidget *m_content = nullptr;
    SwitchRow *m_switch = nullptr;
    QLineEdit *m_minDuty = nullptr;
    FieldFrame *m_minDutyFrame = nullptr;
    IntegerFormField *m_wishFree = nullptr;
};
