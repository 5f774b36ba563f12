/*
 * Maps the palette's constants onto the roles in LogViewColors. The set is built on the first call
 * to logViewColors() and then shared by reference.
 */
#include "features/activity/widgets/log_view_colors.h"

#include "core/theme/palette.h"

namespace {

LogViewColors makeLogViewColors()
{
    LogViewColors c;
    c.beforeFill = QColor(palette::kFogGrey);
    c.panelDivider = QColor(palette::kLineBlueGrey);
    c.boxFill = QColor(palette::kFogGrey);
    c.boxText = QColor(palette::kInkSoft);
    c.timelineLine = QColor(palette::kBorderGrey);
    c.nodeFill = QColor(palette::kWhite);
    c.figureText = QColor(palette::kCharcoalDeep);
    c.figureAmber = QColor(palette::kOchre);
    c.figureGreen = QColor(palette::kDarkGreen);
    c.figureRed = QColor(palette::kCrimson);
    c.dayBandFill = QColor(palette::kCanvasGrey);
    c.dayBandLine = QColor(palette::kLineBlueGrey);
    c.rowDivider = QColor(palette::kMistGrey);
    c.headerText = QColor(palette::kSlateGrey);
    c.personActiveFill = QColor(palette::kPaleBlue);
    c.personActiveBorder = QColor(palette::kBrandBlue);
    c.personActiveText = QColor(palette::kCobalt);
    return c;
}

} // namespace

const LogViewColors &logViewColors()
{
    // A function-local static is initialised once, on first use, even if several threads call at
    // the same time. Later calls return the same object.
    static const LogViewColors colors = makeLogViewColors();
    return colors;
}
