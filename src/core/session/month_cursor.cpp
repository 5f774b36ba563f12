/*
 * Holds the month a screen shows and moves it by whole months or back to today. Each step sets the
 * state and returns the month read back from it.
 */
#include "core/session/month_cursor.h"

#include <QDateTime>

CursorMonth MonthCursor::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    // Kept as a member because showToday() needs the clock after build() has returned.
    m_clock = ref.watch(clockProvider);
    return CursorMonth(m_initial ? *m_initial : YearMonth::fromDate(today()));
}

QDate MonthCursor::today() const
{
    // The date is taken in local time: 23:30 UTC on 31 January is already February at UTC+1.
    return (m_clock ? m_clock() : QDateTime::currentDateTime()).toLocalTime().date();
}

YearMonth MonthCursor::next()
{
    setState(CursorMonth(state().value.next()));
    return state().value;
}

YearMonth MonthCursor::previous()
{
    setState(CursorMonth(state().value.previous()));
    return state().value;
}

YearMonth MonthCursor::showToday()
{
    setState(CursorMonth(YearMonth::fromDate(today())));
    return state().value;
}

const ControllerProvider<MonthCursor> planMonthProvider(QStringLiteral("planMonth"));

const ControllerProvider<MonthCursor> myShiftsMonthProvider(QStringLiteral("myShiftsMonth"));

const ControllerProvider<MonthCursor> logMonthProvider(QStringLiteral("logMonth"));
