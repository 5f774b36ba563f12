#pragma once

// The colours of the administration screen's menu: the selected item, the
// square tiles of the narrow menu (neutral, or red while a count waits),
// group headings and the station hint. Their own header, so that the many
// users of the design tokens do not see them.
//
//   painter.setBrush(adminMenuColors().selectedFill);

#include <QColor>

struct AdminMenuColors {
    QColor selectedFill, selectedText;  // the open section and "Übersicht" without one
    QColor itemText, itemSubtitle, itemIcon;
    QColor tileFill, tileIcon;                    // a tile without anything waiting
    QColor attentionTileFill, attentionTileIcon;  // a tile whose count is at least 1
    QColor groupHeading;                          // group labels in capitals
    QColor foldText;                              // "Anzeigen", "Weniger", the folded summary
    QColor hintFill, hintBorder, hintText;        // the station hint
    QColor panelDivider;                          // between the items of a narrow card
};

[[nodiscard]] const AdminMenuColors &adminMenuColors();
