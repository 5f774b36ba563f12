#include "core/notifications/notification_timings.h"

const Provider<NotificationTimings> notificationTimingsProvider(QStringLiteral("notificationTimings"),
                                                                [](Ref &) { return NotificationTimings{}; });
