#include "features/my_shifts/my_shifts_pages.h"

#include "core/router/route_pages.h"
#include "features/my_shifts/my_shift_day_screen.h"
#include "features/my_shifts/my_shifts_screen.h"

void registerMyShiftsPages(RoutePages &pages)
{
    pages.set(RouteId::MyShifts, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        return new MyShiftsScreen(scope, page.myShiftsTab, page.date);
    });
    // The route reads the date strictly; a day that does not exist never reaches here.
    pages.set(RouteId::MyShiftDay, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        return new MyShiftDayScreen(scope, *page.date);
    });
}
