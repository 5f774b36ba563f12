#pragma once

class RoutePages;

// The pages of the notifications: the settings at "/settings/notifications".
void registerNotificationPages(RoutePages &pages);
