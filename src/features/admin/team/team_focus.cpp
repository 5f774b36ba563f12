/*
 * Defines the one provider object through which a focus request travels.
 */
#include "features/admin/team/team_focus.h"

const ControllerProvider<TeamMemberFocusController> teamMemberFocusProvider(QStringLiteral("teamMemberFocus"));
