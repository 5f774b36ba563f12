#pragma once

// The picker of a span of days: the first tap sets the first day, the next
// one the last (an earlier day starts again). Built on the day picker's
// calendar set-up.
//
//   const auto range = co_await pickDateRange(this, {.helpText = u"Zeitraum für NG wählen"_s,
//                                                    .first = from, .last = to, .today = today});

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

struct DateRange {
    QDate first;
    QDate last;
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

struct DateRangePickerOptions {
    QString helpText{};
    QDate first{};
    QDate last{};
    // Marked as the current day.
    QDate today{};
    // Shown as chosen at the start; ignored unless it lies in the range.
    std::optional<DateRange> initial{};
    QString cancelText = QStringLiteral("Abbrechen");
    QString confirmText = QStringLiteral("OK");
    // Object names: "<name>-picker", "<name>-calendar", "<name>-text", "<name>-cancel", "<name>-confirm".
    QString name = QStringLiteral("date-range");
};

class DateRangePickerDialog final : public QDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(DateRangePickerOptions options, QWidget *parent);

    // What is chosen so far: a first day alone counts as a one-day span.
    [[nodiscard]] std::optional<DateRange> range() const;
    // The confirmed span; none until confirmed.
    [[nodiscard]] std::optional<DateRange> chosen() const { return m_chosen; }

    // A tap on a day, as the calendar reports a click or Enter.
    void tapDay(QDate day);

private:
    void showRange();

    DateRangePickerOptions m_options;
    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_confirm = nullptr;
    QDate m_start;
    QDate m_end;
    std::optional<DateRange> m_chosen;
};

// Opens the picker over context's window and waits without a nested event
// loop: the confirmed span, or none when cancelled or when the window went.
[[nodiscard]] QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *context, DateRangePickerOptions options);
