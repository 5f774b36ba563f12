#pragma once

// The editor of one shift type of a station: creates a new one, changes or
// deactivates an existing one, through AdminCommands. What it edits is read
// from its inputs once; new inputs for the same open form (the list reloaded
// after a save) change its title, notices, code rule and buttons only.
//
//   auto *form = new ShiftTypeForm(scope, {.organizationId = org, .stationId = station,
//                                          .allTypes = types, .nextSortOrder = next});
//   form->setOnSaved([this](const ShiftTypeDto &saved) { select(saved.id); });

#include "core/models/account_models.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/shift_type_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class ColorPalettePicker;
class FieldFrame;
class ErrorLine;
class GuardedAction;
class IntegerFormField;
class NoticeBox;
class ProviderScope;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ShiftChip;
class SwitchRow;
class ValidateOnSubmit;

// Minutes from start to end across midnight, 1 to 1440 (equal times a whole day).
[[nodiscard]] int shiftDurationMinutes(const LocalTime &start, const LocalTime &end);
// The colour a new type of that category starts with ("#" and six hex digits).
[[nodiscard]] QString defaultShiftColor(ShiftCategory category);
// Checks the trimmed code; codesInUse are those of the station's other active types.
[[nodiscard]] std::optional<QString> validateShiftCode(const QString &text, const QStringList &codesInUse);
// The codes of all active types except the edited one.
[[nodiscard]] QStringList shiftCodesInUse(const QList<ShiftTypeDto> &allTypes, std::optional<qint64> editedId);
// The name a category carries in the identities of the time inputs ("day", "onCall").
[[nodiscard]] QString shiftCategoryKey(ShiftCategory category);

using TimeValidator = std::function<std::optional<QString>()>;

struct TimeFieldOptions {
    QString label;
    QString key;  // the object name of the field's button
    bool allowClear = false;
    std::optional<LocalTime> initial{};
    std::function<void(std::optional<LocalTime>)> onChanged{};
    TimeValidator validator{};
};

// A time of day or none, shown as "HH:MM". A tap opens the program's time
// dialog headed by the label, at the value or 07:00; the clear button
// ("Leeren") stands at its end while a value is set and clearing is allowed.
class TimeFormField final : public QWidget {
    Q_OBJECT
public:
    explicit TimeFormField(TimeFieldOptions options, QWidget *parent = nullptr);

    [[nodiscard]] FieldFrame *frame() const { return m_frame; }
    [[nodiscard]] QPushButton *button() const { return m_button; }
    [[nodiscard]] QToolButton *clearButton() const { return m_clear; }
    [[nodiscard]] std::optional<LocalTime> value() const { return m_value; }
    // As if picked: shows the value and reports it.
    void pick(std::optional<LocalTime> value);
    // Opens the time dialog (nothing while disabled).
    void openPicker();
    // Shows and returns the validator's message.
    std::optional<QString> validate();

private:
    void refresh();

    TimeFieldOptions m_options;
    std::optional<LocalTime> m_value;
    FieldFrame *m_frame;
    QPushButton *m_button;
    QToolButton *m_clear;
    QLabel *m_clock;
};

struct ShiftTypeFormInputs {
    qint64 organizationId = 0;
    qint64 stationId = 0;
    std::optional<ShiftTypeDto> shiftType{};  // none: a new type
    QList<ShiftTypeDto> allTypes{};
    qint64 nextSortOrder = 1;
};

class ShiftTypeForm final : public QWidget {
    Q_OBJECT
public:
    ShiftTypeForm(ProviderScope &scope, ShiftTypeFormInputs inputs, QWidget *parent = nullptr);

    // The title, the notices, the code rule and the buttons follow; the input stays.
    void setInputs(ShiftTypeFormInputs inputs);
    [[nodiscard]] const ShiftTypeFormInputs &inputs() const { return m_inputs; }
    void setOnSaved(std::function<void(const ShiftTypeDto &)> onSaved) { m_onSaved = std::move(onSaved); }
    void setOnDeactivated(std::function<void()> onDeactivated) { m_onDeactivated = std::move(onDeactivated); }

    [[nodiscard]] ShiftCategory category() const { return m_category; }
    [[nodiscard]] QString color() const { return m_color; }
    [[nodiscard]] TimeFormField *startField() const { return m_start; }
    [[nodiscard]] TimeFormField *endField() const { return m_end; }
    // The body a save sends now.
    [[nodiscard]] ShiftTypeUpsert request() const;
    // What the category choice does, also for tests.
    void changeCategory(ShiftCategory category);
    void save();
    void deactivate();

private:
    [[nodiscard]] bool isNew() const { return !m_inputs.shiftType.has_value(); }
    [[nodiscard]] bool timesAllowed() const { return m_category != ShiftCategory::Free; }
    [[nodiscard]] bool timesRequired() const;
    [[nodiscard]] qint64 countedBreak() const;
    void buildActions();
    QWidget *buildHeading();
    void buildNotices();
    void buildIdentityFields();
    void buildSwitches();
    void bindFields();
    void addChecks();
    QWidget *buildTimesGroup();
    QWidget *buildAbsenceGroup();
    QWidget *buildDisplayGroup();
    void rebuildTimeInputs();
    void rebuildCategoryChoice();
    void rebuildAccountChoice();
    void refreshHeading();
    void refreshInputs();
    void refreshGroups();
    void revalidate();
    [[nodiscard]] std::optional<QString> timeMessage(bool isStart) const;
    [[nodiscard]] std::optional<QString> breakMessage() const;

    ProviderScope &m_scope;
    ShiftTypeFormInputs m_inputs;
    std::function<void(const ShiftTypeDto &)> m_onSaved;
    std::function<void()> m_onDeactivated;

    // Editing state (from the inputs once).
    ShiftCategory m_category = ShiftCategory::Day;
    std::optional<QString> m_categoryWire;
    std::optional<LocalTime> m_startTime;
    std::optional<LocalTime> m_endTime;
    QString m_color;
    std::optional<AbsenceKind> m_absenceKind;
    std::optional<qint64> m_accountTypeId;
    CreditMode m_creditMode = CreditMode::None;
    std::optional<Qualification> m_qualification;
    std::optional<QString> m_qualificationWire;
    QList<AccountTypeDto> m_accountTypes;
    bool m_accountTypesLoaded = false;

    ValidateOnSubmit *m_validation = nullptr;
    GuardedAction *m_action = nullptr;
    ShiftChip *m_chip = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_duration = nullptr;
    NoticeBox *m_warnings = nullptr;
    NoticeBox *m_scopeNotice = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QLineEdit *m_code = nullptr;
    FieldFrame *m_codeFrame = nullptr;
    QLineEdit *m_name = nullptr;
    FieldFrame *m_nameFrame = nullptr;
    QComboBox *m_categoryChoice = nullptr;
    FieldFrame *m_categoryFrame = nullptr;
    QWidget *m_timesGroup = nullptr;
    QLabel *m_timesHint = nullptr;
    QWidget *m_timeRow = nullptr;
    QPointer<TimeFormField> m_start;
    QPointer<TimeFormField> m_end;
    IntegerFormField *m_break = nullptr;
    SwitchRow *m_breakEntry = nullptr;
    SwitchRow *m_freeTimes = nullptr;
    QWidget *m_absenceGroup = nullptr;
    QComboBox *m_absenceKindChoice = nullptr;
    QComboBox *m_accountChoice = nullptr;
    FieldFrame *m_accountFrame = nullptr;
    QComboBox *m_creditChoice = nullptr;
    ColorPalettePicker *m_picker = nullptr;
    FieldFrame *m_colorFrame = nullptr;
    QComboBox *m_qualificationChoice = nullptr;
    IntegerFormField *m_sort = nullptr;
    SwitchRow *m_noteEntry = nullptr;
    SwitchRow *m_active = nullptr;
    QPushButton *m_deactivate = nullptr;
    BusyButton *m_saveButton = nullptr;
};
