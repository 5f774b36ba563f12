#pragma once

class RoutePages;

// The pages of the notifications: the centre at "/notifications" and the
// settings at "/settings/notifications".
void registerNotificationPages(RoutePages &pages);
