#pragma once

// The form field of a calendar date, chosen only in the date picker: it looks
// like an input (label, help text, error line), shows the value as
// dd.MM.yyyy or the label as a placeholder, and opens pickDate headed by the
// label when clicked (or on Enter, Space or F4). At its end a calendar icon,
// or, when clearable and a value is set, the clear button "Datum entfernen".
// Today (where the picker opens without a value) is the program clock's.
//
//   auto *until = new DateFormField(scope, {.label = u"Gültig bis"_s, .initial = type.validUntil,
//                                           .key = u"account-type-valid-until"_s, .clearable = true,
//                                           .helperText = u"Leer = unbegrenzt"_s,
//                                           .onChanged = [this](std::optional<QDate> d) { m_validUntil = d; }});
//   validation->addField(until->frame(), [until] { return until->check(); });
//   until->setErrorText(fieldErrors.value(u"validUntil"_s));   // the server's message

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FieldFrame;
class ProviderScope;
class QLabel;
class QLineEdit;
class QToolButton;

struct DateFieldOptions {
    QString label{};
    std::optional<QDate> initial{};  // read once, when the field is made
    QString key{};                   // the input's object name; "<key>-clear" is the clear button
    std::optional<QString> errorText{};  // from outside: shown while the field's own check is silent
    bool clearable = false;
    QString helperText{};
    std::function<std::optional<QString>(std::optional<QDate>)> validator{};
    std::function<void(std::optional<QDate>)> onChanged{};
};

class DateFormField final : public QWidget {
    Q_OBJECT
public:
    // The days the picker offers.
    [[nodiscard]] static QDate firstDay() { return {2000, 1, 1}; }
    [[nodiscard]] static QDate lastDay() { return {2100, 12, 31}; }

    DateFormField(ProviderScope &scope, DateFieldOptions options, QWidget *parent = nullptr);

    [[nodiscard]] FieldFrame *frame() const { return m_frame; }
    [[nodiscard]] QLineEdit *input() const { return m_input; }
    [[nodiscard]] QToolButton *clearButton() const { return m_clear; }
    [[nodiscard]] QLabel *calendarIcon() const { return m_calendar; }
    [[nodiscard]] std::optional<QDate> value() const { return m_value; }

    // The validator's message on the value, without showing it (for the form's check).
    [[nodiscard]] std::optional<QString> check() const;
    // Checks, shows and returns the message.
    std::optional<QString> validate();
    void setErrorText(const std::optional<QString> &error);
    // As if chosen: shows the value, tells the form and the change action.
    void pick(std::optional<QDate> value);
    // Opens the picker; a confirmed day becomes the value, a cancel changes nothing.
    QCoro::Task<void> openPicker();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void placeTrailing();

    ProviderScope &m_scope;
    DateFieldOptions m_options;
    std::optional<QDate> m_value;
    FieldFrame *m_frame = nullptr;
    QLineEdit *m_input = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_calendar = nullptr;
    bool m_picking = false;
};
