#pragma once

// The colours of the administration's to-do rows: per kind the icon's accent
// and the tile behind it, and the "nothing to do" line. Their own header, so
// that the many users of the design tokens do not see them.
//
//   painter.setBrush(todoColors().sickTile);

#include <QColor>

struct TodoColors {
    QColor sickAccent, sickTile;
    QColor swapAccent, swapTile;
    QColor timeOffAccent, timeOffTile;
    QColor done;  // check mark and "Nichts zu erledigen"
};

[[nodiscard]] const TodoColors &todoColors();
