#pragma once

// The editor of one account type of the organisation: creates a new one,
// changes or deactivates a stored one, through AdminCommands. The inputs are
// filled once when the form is made; new inputs for the same open form (the
// list reloaded after a save) change its title, the code check and the
// buttons only, never what was typed.
//
//   auto *form = new AccountTypeForm(scope, {.organizationId = org, .allTypes = types,
//                                            .nextSortOrder = nextAccountTypeSortOrder(types)});
//   form->setOnSaved([this](const AccountTypeDto &saved) { select(saved.id); });

#include "core/models/account_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class ColorPalettePicker;
class DateFormField;
class DurationFormField;
class ErrorLine;
class FieldFrame;
class GuardedAction;
class IntegerFormField;
class LimitedTextEdit;
class ProviderScope;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class SwitchRow;
class ValidateOnSubmit;

// What a code must look like once trimmed and upper-cased.
inline constexpr char16_t kAccountTypeCodePattern[] = u"^[A-Z0-9_]{1,30}$";

// Checks the code as it is sent (trimmed, upper case): present, of the
// pattern, and unique without regard to case among the other types of the
// list (deactivated ones included; the edited type's own code is allowed).
[[nodiscard]] std::optional<QString> validateAccountTypeCode(const QString &text, const QList<AccountTypeDto> &allTypes,
                                                             std::optional<qint64> editedId);
// The greatest sort order of all types (at least 0) plus 1.
[[nodiscard]] qint64 nextAccountTypeSortOrder(const QList<AccountTypeDto> &types);

struct AccountTypeFormInputs {
    qint64 organizationId = 0;
    std::optional<AccountTypeDto> accountType{};  // none: a new type
    QList<AccountTypeDto> allTypes{};             // deactivated ones included
    qint64 nextSortOrder = 1;
};

class AccountTypeForm final : public QWidget {
    Q_OBJECT
public:
    AccountTypeForm(ProviderScope &scope, AccountTypeFormInputs inputs, QWidget *parent = nullptr);

    // The title, the code check and the buttons follow; the input stays.
    void setInputs(AccountTypeFormInputs inputs);
    [[nodiscard]] const AccountTypeFormInputs &inputs() const { return m_inputs; }
    void setOnSaved(std::function<void(const AccountTypeDto &)> onSaved) { m_onSaved = std::move(onSaved); }
    void setOnDeactivated(std::function<void()> onDeactivated) { m_onDeactivated = std::move(onDeactivated); }

    // The body a save sends now.
    [[nodiscard]] AccountTypeUpsert upsert() const;
    [[nodiscard]] QString color() const { return m_color; }
    [[nodiscard]] std::optional<QDate> validUntil() const;
    [[nodiscard]] bool isBusy() const;
    void save();
    void deactivate();

private:
    [[nodiscard]] bool isNew() const { return !m_inputs.accountType.has_value(); }
    void buildActions();
    QWidget *buildHeading();
    [[nodiscard]] QWidget *buildNameRow(const AccountTypeUpsert &start);
    [[nodiscard]] QWidget *buildLimits(ProviderScope &scope, const AccountTypeUpsert &start);
    [[nodiscard]] QWidget *buildLook(const AccountTypeUpsert &start);
    void bindChecks();
    void refreshHeading();

    QPointer<ProviderScope> m_scope;
    AccountTypeFormInputs m_inputs;
    std::function<void(const AccountTypeDto &)> m_onSaved;
    std::function<void()> m_onDeactivated;
    QString m_color;

    ValidateOnSubmit *m_validation = nullptr;
    GuardedAction *m_action = nullptr;
    QHBoxLayout *m_iconSlot = nullptr;
    QLabel *m_title = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QLineEdit *m_code = nullptr;
    FieldFrame *m_codeFrame = nullptr;
    QLineEdit *m_name = nullptr;
    FieldFrame *m_nameFrame = nullptr;
    LimitedTextEdit *m_description = nullptr;
    FieldFrame *m_descriptionFrame = nullptr;
    IntegerFormField *m_expiry = nullptr;
    DurationFormField *m_cap = nullptr;
    DateFormField *m_validUntil = nullptr;
    SwitchRow *m_payable = nullptr;
    SwitchRow *m_allowNegative = nullptr;
    ColorPalettePicker *m_picker = nullptr;
    IntegerFormField *m_sort = nullptr;
    SwitchRow *m_active = nullptr;
    QPushButton *m_deactivate = nullptr;
    BusyButton *m_saveButton = nullptr;
};
