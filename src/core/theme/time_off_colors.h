#pragma once

// Time off: the status chips, the request card's frame, the marker frame of
// a plan cell, the balance bar and the amber hints. Beside the design tokens
// (and defined with them) so that the screens that paint time off include it
// alone.
//
//   const TimeOffColors &c = timeOffColors();

#include <QColor>

struct TimeOffColors {
    QColor requestedFill, requestedBorder, requestedText; // the dashed look of a request that waits
    QColor approvedFill, approvedBorder, approvedText;
    QColor refusedFill, refusedBorder, refusedText;       // rejected and revoked
    QColor withdrawnFill, withdrawnBorder, withdrawnText;
    QColor cardBorder, cardRevokedBorder, cardHighlightFill, cardHighlightBorder;
    QColor markerFill, markerBorder;                      // a decided marker's box
    QColor warningFill, warningBorder, warningText;       // the amber pill and texts
    QColor barShort, barFine, barTrack;
    QColor strongText;                                    // the remaining balance when it suffices
    // The lead's inbox: its tabs and their count badges.
    QColor inboxTabSelected, inboxTabText, inboxTabUnderline;
    QColor inboxBadgeAlertFill, inboxBadgeAlertText, inboxBadgeFill, inboxBadgeText;
};

[[nodiscard]] const TimeOffColors &timeOffColors();
