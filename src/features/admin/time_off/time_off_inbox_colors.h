#pragma once

// The lead's time-off inbox: its tabs and their count badges, built from the
// theme's palette.
//
//   const TimeOffInboxColors &c = timeOffInboxColors();

#include <QColor>

struct TimeOffInboxColors {
    QColor inboxTabSelected, inboxTabText, inboxTabUnderline;
    QColor inboxBadgeAlertFill, inboxBadgeAlertText, inboxBadgeFill, inboxBadgeText;
};

[[nodiscard]] const TimeOffInboxColors &timeOffInboxColors();
