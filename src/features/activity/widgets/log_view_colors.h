#pragma once

// The colours of the log's change detail and station view, beside
// DesignTokens::log() (the cards, pills and chips they share).
//
//   painter.fillRect(band, logViewColors().dayBandFill);

#include <QColor>

struct LogViewColors {
    // The change detail: the "before" side, the panel's divider, the grey
    // text boxes and the timeline's line and empty nodes.
    QColor beforeFill, panelDivider, boxFill, boxText, timelineLine, nodeFill;
    // The key figures: dark by default, amber after a release, green and red hours.
    QColor figureText, figureAmber, figureGreen, figureRed;
    // The station table: day bands, row dividers and the header.
    QColor dayBandFill, dayBandLine, rowDivider, headerText;
    // The person menu while a person is chosen.
    QColor personActiveFill, personActiveBorder, personActiveText;
};

[[nodiscard]] const LogViewColors &logViewColors();
