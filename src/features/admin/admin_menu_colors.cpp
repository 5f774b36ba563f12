/*
 * Assigns palette constants to the roles of the administration menu's colours and hands out the
 * finished set as one shared, read-only object.
 */
#include "features/admin/admin_menu_colors.h"

#include "core/theme/palette.h"

namespace {

AdminMenuColors makeAdminMenuColors()
{
    AdminMenuColors c;
    c.selectedFill = QColor(palette::kFrostBlue);
    c.selectedText = QColor(palette::kNavy);
    c.itemText = QColor(palette::kCharcoal);
    c.itemSubtitle = QColor(palette::kSlateMuted);
    c.itemIcon = QColor(palette::kSlateDark);
    c.tileFill = QColor(palette::kMistGrey);
    c.tileIcon = QColor(palette::kSlateDark);
    c.attentionTileFill = QColor(palette::kCoralFill);
    c.attentionTileIcon = QColor(palette::kCrimson);
    c.groupHeading = QColor(palette::kSlateLight);
    c.foldText = QColor(palette::kBrandBlueDark);
    c.hintFill = QColor(palette::kCloudGrey);
    c.hintBorder = QColor(palette::kLineGrey);
    c.hintText = QColor(palette::kSlateInk);
    c.panelDivider = QColor(palette::kRuleGrey);
    return c;
}

} // namespace

const AdminMenuColors &adminMenuColors()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference; a palette constant is read once.
    static const AdminMenuColors colors = makeAdminMenuColors();
    return colors;
}
