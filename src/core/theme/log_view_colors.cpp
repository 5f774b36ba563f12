/*
 * Fills one set of colours on first use and hands out the same read-only object from then on.
 */
#include "core/theme/log_view_colors.h"

namespace {

LogViewColors makeLogViewColors()
{
    // Six digits are enough here: QColor's QRgb constructor ignores the alpha byte and makes the
    // colour opaque.
    LogViewColors c;
    c.beforeFill = QColor(0xF3F5F8);
    c.panelDivider = QColor(0xE1E7EE);
    c.boxFill = QColor(0xF3F5F8);
    c.boxText = QColor(0x33414F);
    c.timelineLine = QColor(0xD5DEE7);
    c.nodeFill = QColor(0xFFFFFF);
    c.figureText = QColor(0x1F2A36);
    c.figureAmber = QColor(0xB25E00);
    c.figureGreen = QColor(0x1B6A3C);
    c.figureRed = QColor(0xB42318);
    c.dayBandFill = QColor(0xF6F8FA);
    c.dayBandLine = QColor(0xE1E7EE);
    c.rowDivider = QColor(0xEEF1F4);
    c.headerText = QColor(0x6B7B8B);
    c.personActiveFill = QColor(0xE6F0FC);
    c.personActiveBorder = QColor(0x1E7FE6);
    c.personActiveText = QColor(0x1458A8);
    return c;
}

} // namespace

const LogViewColors &logViewColors()
{
    // Built on the first call, which C++ guarantees happens once even with several threads.
    static const LogViewColors colors = makeLogViewColors();
    return colors;
}
