/*
 * Maps the administration's three route ids to factories that build a new page widget for each
 * request; the section routes share one factory with the start page.
 */
#include "features/admin/admin_pages.h"

#include "features/admin/admin_screen.h"
#include "features/admin/staffing/calculator/staffing_calculator_screen.h"

#include "core/router/route_pages.h"
#include "core/shell/shell_pages.h"

namespace {

QWidget *adminPage(const RoutePage &page, ProviderScope &scope)
{
    if (page.id == RouteId::Admin)
        return new AdminScreen(scope, std::nullopt, std::nullopt);
    // The section comes from the path, so an id that fromId does not know ends in the shell's
    // not-found page instead of an empty administration.
    const std::optional<AdminSection> section = AdminSection::fromId(page.section);
    if (!section)
        return shellNotFoundPage(page, scope);
    return new AdminScreen(scope, section, page.tab);
}

QWidget *staffingCalculatorPage(const RoutePage &, ProviderScope &scope)
{
    return new StaffingCalculatorScreen(scope);
}

} // namespace

void registerAdminPages(RoutePages &pages)
{
    pages.set(RouteId::Admin, adminPage);
    pages.set(RouteId::AdminSection, adminPage);
    pages.set(RouteId::StaffingCalculator, staffingCalculatorPage);
}
