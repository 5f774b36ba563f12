#pragma once

// The colours of the staffing list and the settings editor: the rows'
// outlines and selected fill, their texts, the start chip's box, the effect
// pills and the group headings.
//
//   painter.setPen(staffingListColors().outlineDuplicate);

#include <QColor>

struct StaffingListColors {
    QColor outlineError, outlineSelected, outlineDuplicate;  // the row's state, first wins
    QColor selectedFill;
    QColor title, subtitle, muted;  // muted: both texts of an inactive row
    QColor chipFill, chipText;      // the start box without a shift type
    QColor blocksFill, blocksText, blocksBorder;  // "Sperrt"
    QColor warnsFill, warnsText, warnsBorder;     // "Warnt"
    QColor heading;                 // group headings, grey notes
};

[[nodiscard]] const StaffingListColors &staffingListColors();
