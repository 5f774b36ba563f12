/*
 * Answers in two steps whether a cell may be changed: first the right to the row, then the plan's
 * writing limit.
 */
#include "features/plan/cell_rights.h"

#include "core/models/plan_models.h"
#include "core/session/session_controller.h"

bool mayEditCell(const Session &session, const MonthPlanDto &plan, const CellRef &cell)
{
    // The limit below concerns the signed-in user, so the row's owner has to be checked here.
    if (!session.canEditRow(cell.userId))
        return false;
    switch (plan.writingLimitFor(session.user.id, session.canAdministerStation())) {
    case WritingLimit::Locked:
        return false;
    case WritingLimit::Before: {
        const AssignmentDto *entry = plan.assignmentFor(cell.userId, cell.date);
        return !entry || isWishFreeType(plan.shiftTypeById(entry->shiftTypeId));
    }
    case WritingLimit::None:
    case WritingLimit::After:
        return true;
    }
    return true;
}
