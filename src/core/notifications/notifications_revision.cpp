#include "core/notifications/notifications_revision.h"

int NotificationsRevision::build(Ref &)
{
    return 0;
}

void NotificationsRevision::bump()
{
    setState(state() + 1);
}
