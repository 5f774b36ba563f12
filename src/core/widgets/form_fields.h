#pragma once

// The form kit's fields of durations and whole numbers, with their checks.
// Durations are whole minutes, typed as h:mm or decimal hours ("38:30",
// "38,5", "38.5 h"); whole numbers keep only digits.
//
//   auto *target = new DurationFormField({.label = u"Wochenstunden"_s, .maximum = 60 * 60});
//   target->setText(durationInputText(member.weeklyMinutes));
//   validation->addField(target->frame(), [target] { return target->validate(); });

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FieldFrame;
class QLabel;
class QLineEdit;

// Empty for none, else hours, ":" and two-digit minutes ("1:30", "-1:30").
[[nodiscard]] QString durationInputText(std::optional<qint64> minutes);

[[nodiscard]] std::optional<QString> validateIntegerInput(const std::optional<QString> &text,
                                                          std::optional<qint64> maximum = std::nullopt,
                                                          std::optional<qint64> minimum = std::nullopt,
                                                          bool required = true);

struct DurationCheck {
    bool allowNegative = false;
    std::optional<qint64> minMinutes{};
    bool required = true;
};

[[nodiscard]] std::optional<QString> validateDurationInput(const std::optional<QString> &text,
                                                           std::optional<qint64> maxMinutes = std::nullopt,
                                                           DurationCheck check = {});

using TextValidator = std::function<std::optional<QString>(const QString &)>;

// What both fields share: a numeric QLineEdit in a FieldFrame (the editor
// reads and writes the text), an error from outside, and the check.
class NumericFormField : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    [[nodiscard]] FieldFrame *frame() const { return m_frame; }
    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    // An error from outside, such as the server's field message, shown while
    // the field's own check is silent; none clears it.
    void setErrorText(const std::optional<QString> &error);
    // Checks the text, shows and returns the result.
    std::optional<QString> validate();

protected:
    NumericFormField(const QString &label, const QString &hint, const QString &suffix, TextValidator validator,
                   std::function<void(const QString &)> onChanged, QWidget *parent);
    // The built-in check, used without a validator of the caller's.
    [[nodiscard]] virtual std::optional<QString> check(const QString &text) const = 0;
    void setValidator(TextValidator validator) { m_validator = std::move(validator); }

private:
    QLineEdit *m_edit;
    FieldFrame *m_frame;
    TextValidator m_validator;
};

struct DurationFieldOptions {
    QString label{};
    QString hint{};  // else the default hint
    bool required = true;
    bool allowNegative = false;
    std::optional<qint64> minimum{};  // minutes
    std::optional<qint64> maximum{};  // minutes
    TextValidator validator{};      // replaces the built-in check
    std::function<void(const QString &)> onChanged{};
};

class DurationFormField final : public NumericFormField {
    Q_OBJECT
public:
    explicit DurationFormField(DurationFieldOptions options, QWidget *parent = nullptr);
    [[nodiscard]] QString hintText() const;
    // Another label, hint, sign rule, bounds and check for the same input (a
    // form whose choice changes them); the typed text and onChanged stay.
    void setOptions(DurationFieldOptions options);
    // A hint that follows the value; the echo of decimal hours still takes its place.
    void setHint(const QString &hint);

protected:
    [[nodiscard]] std::optional<QString> check(const QString &text) const override;

private:
    void refreshHint();

    DurationFieldOptions m_options;
};

struct IntegerFieldOptions {
    QString label{};
    bool required = true;
    std::optional<qint64> minimum{};
    std::optional<qint64> maximum{};
    QString suffix{};  // "min", "%", "Monaten"
    QString hint{};
    TextValidator validator{};
    std::function<void(const QString &)> onChanged{};
};

class IntegerFormField final : public NumericFormField {
    Q_OBJECT
public:
    explicit IntegerFormField(IntegerFieldOptions options, QWidget *parent = nullptr);

protected:
    [[nodiscard]] std::optional<QString> check(const QString &text) const override;

private:
    IntegerFieldOptions m_options;
};
