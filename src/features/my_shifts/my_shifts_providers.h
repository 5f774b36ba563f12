#pragma once

// The state of the own-shifts screens beyond the month's entries
// (myShiftsProvider, core/repositories): the station plan's days of a month,
// the day selected in the wide layout and the tab shown. The selection and
// the tab live for the run and go back to their start when the account changes.
//
//   scope.controller(myShiftsSelectedDayProvider).select(QDate(2025, 3, 7));
//   scope.controller(myShiftsTabProvider).set(MyShiftsTab::Swaps);

#include "core/models/calendar_models.h"
#include "core/models/calendar_types.h"
#include "core/router/app_routes.h"
#include "core/state/provider.h"

#include <QDate>
#include <QList>

#include <optional>

class QDateTime;

// The plan facts of the selected station's month beside the own entries.
struct MyMonthSummary {
    QList<CalendarDayDto> days;
    friend bool operator==(const MyMonthSummary &, const MyMonthSummary &) = default;
};

// None without a selected station or when the station has no plan of the
// month (then the month plan is not asked for); else the held plan's days,
// rebuilt when that plan reloads.
[[nodiscard]] QCoro::Task<std::optional<MyMonthSummary>> loadMyMonthSummary(Ref ref, YearMonth month);
extern const FutureProviderFamily<std::optional<MyMonthSummary>, YearMonth> myMonthSummaryProvider;

class MyShiftsSelectedDay final : public Controller<std::optional<QDate>> {
public:
    std::optional<QDate> build(Ref &ref) override;
    // Stores the day without its time (or none) and gives it back.
    std::optional<QDate> select(std::optional<QDate> day);
    std::optional<QDate> select(const QDateTime &moment);
};
extern const ControllerProvider<MyShiftsSelectedDay> myShiftsSelectedDayProvider;

class MyShiftsTabController final : public Controller<MyShiftsTab> {
public:
    MyShiftsTab build(Ref &ref) override;
    void set(MyShiftsTab tab) { setState(tab); }
};
extern const ControllerProvider<MyShiftsTabController> myShiftsTabProvider;
