#include "features/admin/staffing/staffing_colors.h"

#include "core/theme/palette.h"

namespace {

StaffingColors makeStaffingColors()
{
    StaffingColors c;
    c.daySelectedFill = QColor(palette::kPaleBlue);
    c.daySelectedText = QColor(palette::kNavy);
    c.daySelectedBorder = QColor(palette::kBrandBlue);
    c.dayFill = QColor(palette::kWhite);
    c.dayBorder = QColor(palette::kBorderGrey);
    c.dayText = QColor(palette::kSlate);
    c.weekendText = QColor(palette::kErrorRed);
    c.dayDisabledFill = QColor(palette::kMistGrey);
    c.dayDisabledText = QColor(palette::kGrey);
    c.dayDisabledBorder = QColor(palette::kDividerGrey);
    c.presetText = QColor(palette::kSlate);
    c.groupTitle = QColor(palette::kGrey);
    return c;
}

} // namespace

const StaffingColors &staffingColors()
{
    static const StaffingColors colors = makeStaffingColors();
    return colors;
}
