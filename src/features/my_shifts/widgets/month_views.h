#pragma once

// The two month views of the user's own entries: the calendar of the wide
// layout (weeks from Monday to Sunday, a tap selects a day) and the week
// list of the narrow one (cards by calendar week, the next shift's block
// where it falls, a "JETZT" line above it, rows for sick days without a duty).
// Both show what they are given; they load nothing.

#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "features/my_shifts/widgets/my_shift_looks.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct MyShiftsMonthCalendarInput {
    YearMonth month{2000, 1};
    QList<MyShiftDto> shifts;
    QDate today;
    QDate selected;
    QHash<QString, QString> holidays;  // day text -> holiday name
    QSet<QString> sickDays;
    QSet<QString> openSwapDays;
    std::function<void(QDate)> onSelect;
};

// One Tab stop: the selected day (else today, else the first day); the
// arrow keys move between the days, Home and End to the month's ends.
class MyShiftsMonthCalendar final : public QWidget {
    Q_OBJECT
public:
    explicit MyShiftsMonthCalendar(MyShiftsMonthCalendarInput input, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeTabStop(QWidget *day);

    QList<QWidget *> m_days;  // the days that take taps, in date order
    QList<QDate> m_dates;
};

// What one calendar day shows and says.
struct CalendarDayInput {
    QDate date;
    bool sick = false;
    bool inMonth = true;
    bool today = false;
    bool selected = false;
    std::optional<QString> holiday;
    QList<MyShiftDto> shifts;
    bool openSwap = false;
    bool rightLine = true;
    bool bottomLine = true;
};

// The label a screen reader hears for the day: date, "heute", holiday,
// "frei", the entries, "krank gemeldet", colleagues, findings, "NG",
// "offene Tauschanfrage", "Nachbarmonat", joined by " · ".
[[nodiscard]] QString calendarDayLabel(const CalendarDayInput &day);

struct MyShiftsWeekListInput {
    YearMonth month{2000, 1};
    QList<MyShiftDto> shifts;
    QDate today;
    bool severalStations = false;
    QDateTime now;
    std::optional<MyShiftDto> highlighted;
    QWidget *highlightBlock = nullptr;  // taken over; replaces the highlighted shift's card
    QSet<QString> openSwapDays;
    QSet<QString> sickDays;
    std::function<void(QDate)> onOpenDay;
};

class MyShiftsWeekList final : public QWidget {
    Q_OBJECT
public:
    explicit MyShiftsWeekList(MyShiftsWeekListInput input, QWidget *parent = nullptr);
};

// A sick day without a shown entry: weekday and day, the names (or "Frei")
// with "krank gemeldet", and the pill.
class MyFreeDayRow final : public CardButton {
    Q_OBJECT
public:
    MyFreeDayRow(const QDate &date, const QList<MyShiftDto> &dayShifts, std::function<void()> onTap,
                 QWidget *parent = nullptr);
    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
};

class NowLine final : public QWidget {
    Q_OBJECT
public:
    explicit NowLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
