/*
 * Assigns palette colours to the roles the staffing list paints with, in one set that is built on
 * first use and then shared by reference.
 */
#include "features/admin/staffing/staffing_list_colors.h"

#include "core/theme/palette.h"

namespace {

// A new colour in the struct needs a line here too, or it stays an invalid QColor.
StaffingListColors makeStaffingListColors()
{
    StaffingListColors c;
    c.outlineError = QColor(palette::kRoseBorder);
    c.outlineSelected = QColor(palette::kBrandBlue);
    c.outlineDuplicate = QColor(palette::kAmber);
    c.selectedFill = QColor(palette::kPaleBlue);
    c.title = QColor(palette::kInk);
    c.subtitle = QColor(palette::kSlate);
    c.muted = QColor(palette::kGreyMid);
    c.chipFill = QColor(palette::kPaleBlue);
    c.chipText = QColor(palette::kNavy);
    c.blocksFill = QColor(palette::kAmberFill);
    c.blocksText = QColor(palette::kDarkAmber);
    c.blocksBorder = QColor(palette::kPanelAmberBorder);
    c.warnsFill = QColor(palette::kMistGrey);
    c.warnsText = QColor(palette::kSlate);
    c.warnsBorder = QColor(palette::kBorderGrey);
    c.heading = QColor(palette::kSlate);
    return c;
}

} // namespace

const StaffingListColors &staffingListColors()
{
    // Initialized once, even with several threads calling.
    static const StaffingListColors colors = makeStaffingListColors();
    return colors;
}
