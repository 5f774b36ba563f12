#pragma once

// The calendar-day picker every form shares: a help text as heading, a range
// of days, an optional rule of selectable days, and a typed-date field.
//
//   const auto day = co_await pickDate(this, {.helpText = u"Tag des Dienstes"_s,
//                                             .first = today, .last = lastDay, .initial = shown});

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QLineEdit;

struct DatePickerOptions {
    QString helpText{};
    QDate first{};
    QDate last{};
    // Clamped into [first, last]; opened on even when the rule refuses it.
    QDate initial{};
    // Days it refuses are painted disabled and cannot be chosen.
    std::function<bool(QDate)> selectable{};
    QString cancelText = QStringLiteral("Abbrechen");
    QString confirmText = QStringLiteral("OK");
    QString fieldLabel = QStringLiteral("Datum");
    // Object names: "<name>-picker", "<name>-calendar", "<name>-field", "<name>-error", "<name>-confirm".
    QString name = QStringLiteral("date");
};

// German (Austria) month names and weekdays, weeks from Monday, limited to the range.
void setUpDayCalendar(QCalendarWidget *calendar, QDate first, QDate last);

class DatePickerDialog final : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(DatePickerOptions options, QWidget *parent);

    // The confirmed day; none until one was confirmed.
    [[nodiscard]] std::optional<QDate> chosen() const { return m_chosen; }
    [[nodiscard]] bool isSelectable(QDate day) const;

private:
    void calendarChanged();
    void confirm();
    void showError(const QString &text);

    DatePickerOptions m_options;
    QCalendarWidget *m_calendar = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QDate m_shown;
    std::optional<QDate> m_chosen;
};

// Opens the picker over context's window and waits without a nested event
// loop: the confirmed day, or none when cancelled or when the window went.
[[nodiscard]] QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, DatePickerOptions options);
