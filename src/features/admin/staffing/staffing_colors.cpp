/*
 * Assigns the palette's colours to the roles the staffing widgets paint with and hands them out as
 * one shared, read-only set, built on the first call.
 */
#include "features/admin/staffing/staffing_colors.h"

#include "core/theme/palette.h"

namespace {

StaffingColors makeStaffingColors()
{
    // A default QColor is invalid, so a field added to StaffingColors needs its own line here.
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
    // The three colours of a tone go by position: fill, border, text.
    c.loadOff = {QColor(palette::kPageGrey), QColor(palette::kDividerGrey), QColor(palette::kGreyMid)};
    c.loadFine = {QColor(palette::kMintFill), QColor(palette::kMintBorder), QColor(palette::kDarkGreen)};
    c.loadFull = {QColor(palette::kAmberFill), QColor(palette::kPanelAmberBorder), QColor(palette::kDarkAmber)};
    c.loadWrong = {QColor(palette::kRoseFill), QColor(palette::kRoseBorder), QColor(palette::kDarkRed)};
    c.hint = QColor(palette::kSlate);
    c.alert = QColor(palette::kErrorRed);
    return c;
}

} // namespace

const StaffingColors &staffingColors()
{
    // Filled once and kept until the program ends, so callers may hold on to the reference.
    static const StaffingColors colors = makeStaffingColors();
    return colors;
}
