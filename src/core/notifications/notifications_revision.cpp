#include "core/notifications/notifications_revision.h"

int NotificationsRevision::build(Ref &)
{
    return 0;
}

int NotificationsRevision::bump()
{
    const int before = state();
    setState(before + 1);
    return before;
}

const ControllerProvider<NotificationsRevision> notificationsRevisionProvider(QStringLiteral("notificationsRevision"));
