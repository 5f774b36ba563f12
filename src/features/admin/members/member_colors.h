#pragma once

// The colours of the members section: the selected row, the two role chips,
// the invitation states and the export hint of the delete sheet. Their own
// header, so that the many users of the design tokens do not see them.

#include <QColor>

struct MemberColors {
    QColor selectedRow;                 // a selected member row
    QColor orgAdminChip;                // "Organisations-Admin"
    QColor employeeChip;                // a station membership without admin rights
    QColor accepted, open;              // the invitation states
    QColor exportHintFill, exportHintBorder, exportHintText;  // "Exportiere die Daten vorher"
};

[[nodiscard]] const MemberColors &memberColors();
