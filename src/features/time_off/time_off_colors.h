#pragma once

// Time off: the status chips, the request card's frame, the marker frame of
// a plan cell, the balance bar and the amber hints, built from the theme's
// palette. In the state library, since the cell section paints with them.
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
};

[[nodiscard]] const TimeOffColors &timeOffColors();
