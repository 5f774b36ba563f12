#pragma once
// The waits of the notifications in one place, so that tests replace them
// with short ones instead of waiting for real seconds.
#include "core/state/provider.h"

#include <chrono>

struct NotificationTimings {
    std::chrono::milliseconds pollInterval{30000};   // poller: between two polls while the window is shown
    std::chrono::milliseconds serviceStartLimit{10000}; // system notifications: the service's start-up
};

extern const Provider<NotificationTimings> notificationTimingsProvider;
