/*
 * Defines the provider that holds the focus for the whole program.
 */
#include "features/admin/join_requests/join_request_focus.h"

const ControllerProvider<JoinRequestFocusController> joinRequestFocusProvider(QStringLiteral("joinRequestFocus"));
