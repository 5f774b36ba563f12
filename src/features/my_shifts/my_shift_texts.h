#pragma once

// The texts and choices every own-shift view shares: the highlighted duty and
// its caption, the colleagues beside the user and their common time, the
// month's weeks and the day groups. Rules that depend on the time take now.
//
//   const auto next = highlightedShift(shifts, month, now);
//   if (next) caption = highlightedShiftCaption(*next, month, now);   // "Nächster Dienst · morgen"

#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// None for a month before now's; else the first entry in list order that is
// a duty, not sick and not past.
[[nodiscard]] std::optional<MyShiftDto> highlightedShift(const QList<MyShiftDto> &shifts, const YearMonth &month,
                                                         const QDateTime &now);
[[nodiscard]] QString highlightedShiftCaption(const MyShiftDto &shift, const YearMonth &month, const QDateTime &now);
// "heute", "morgen", "übermorgen" by calendar days from today; none otherwise.
[[nodiscard]] std::optional<QString> relativeDayWord(const QDate &date, const QDateTime &now);
// "07:00–15:00 · 7:30 h · Zusatzdienst", leaving out what does not apply.
[[nodiscard]] QString shiftDetailsLine(const MyShiftDto &shift);
// "mit Anna, Ben +3"; empty for none.
[[nodiscard]] QString colleaguesSummary(const QList<ColleagueDto> &colleagues);
// None for the same shift; else the common time of togetherWindow.
[[nodiscard]] std::optional<QString> colleagueChipNote(const MyShiftDto &shift, const ColleagueDto &colleague);
// None when the colleague is there for the whole shift; "bis 10:00", "ab 10:00"
// or "10:00–12:00" with the server's overlap times otherwise.
[[nodiscard]] std::optional<QString> togetherWindow(const MyShiftDto &shift, const ColleagueDto &colleague);

namespace my_shift_texts_detail {
// Minutes from the start of the shift's day: the colleague's day may be the one before or after.
[[nodiscard]] qint64 minutesFrom(const QDate &shiftDate, const QDate &colleagueDate, const LocalTime &time);
// The shift's minutes from the start of its day; none without both times.
[[nodiscard]] std::optional<std::pair<qint64, qint64>> interval(const MyShiftDto &shift);
} // namespace my_shift_texts_detail

// The weeks (Monday to Sunday) that cover the month, neighbour days included.
[[nodiscard]] QList<QList<QDate>> calendarWeeksOf(const YearMonth &month);
// Day text (YYYY-MM-DD) to that day's entries, in input order.
[[nodiscard]] QHash<QString, QList<MyShiftDto>> shiftsByDay(const QList<MyShiftDto> &shifts);
// What a day shows: its entries except free ones without time off.
[[nodiscard]] QList<MyShiftDto> shownEntries(const QList<MyShiftDto> &dayShifts);

// The plan of the shift's station and month.
[[nodiscard]] PlanKey planKeyOf(const MyShiftDto &shift);
// A duty of today or later in a plan that is not closed.
[[nodiscard]] bool canOfferSwap(const MyShiftDto &shift, const QDateTime &now);
// More than one distinct station id.
[[nodiscard]] bool hasSeveralStations(const QList<MyShiftDto> &shifts);
