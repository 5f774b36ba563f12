#pragma once

// The colours of the station's accounts table and the balance takeover by
// meaning; the warning amber is the time accounts' own.
//
//   const StationAccountColors &c = stationAccountColors();

#include <QColor>

struct StationAccountColors {
    QColor invalidFill, invalidBorder, invalidText;  // a takeover cell that reads as no duration
    QColor changedFill, changedBorder, changedText;  // a takeover cell that books a difference
    QColor gain, loss;                               // a confirmed difference up or down
    QColor warningFill;                              // a balance over its cap or negative without leave
    QColor headerFill;                               // the header rows of both grids
    QColor dash;                                     // "–" of a type without balance
};

[[nodiscard]] const StationAccountColors &stationAccountColors();
