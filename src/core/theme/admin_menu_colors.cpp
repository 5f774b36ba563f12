/*
 * Builds a fixed set of opaque colours once and hands every caller the same read-only instance.
 */
#include "core/theme/admin_menu_colors.h"

namespace {

AdminMenuColors makeAdminMenuColors()
{
    AdminMenuColors c;
    c.selectedFill = QColor(0xE3, 0xEE, 0xFB);
    c.selectedText = QColor(0x0E, 0x4A, 0x86);
    c.itemText = QColor(0x1F, 0x2A, 0x37);
    c.itemSubtitle = QColor(0x5B, 0x67, 0x75);
    c.itemIcon = QColor(0x4A, 0x58, 0x68);
    c.tileFill = QColor(0xEE, 0xF1, 0xF4);
    // Same value as itemIcon but set on its own, so a change to one does not reach the other.
    c.tileIcon = QColor(0x4A, 0x58, 0x68);
    c.attentionTileFill = QColor(0xFE, 0xE4, 0xE2);
    c.attentionTileIcon = QColor(0xB4, 0x23, 0x18);
    c.groupHeading = QColor(0x6B, 0x77, 0x85);
    c.foldText = QColor(0x16, 0x66, 0xC2);
    c.hintFill = QColor(0xF4, 0xF6, 0xF8);
    c.hintBorder = QColor(0xE1, 0xE6, 0xEB);
    c.hintText = QColor(0x3A, 0x46, 0x54);
    c.panelDivider = QColor(0xE8, 0xEC, 0xF0);
    return c;
}

} // namespace

const AdminMenuColors &adminMenuColors()
{
    // Filled on the first call, once even if threads race; the returned reference stays valid
    // until static destruction.
    static const AdminMenuColors colors = makeAdminMenuColors();
    return colors;
}
