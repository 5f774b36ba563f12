/*
 * Fills the colour set once, on the first call, and hands out that same constant instance
 * afterwards; the fills, borders and texts are fixed values except the warning fill, which is read
 * from accountColors at that moment.
 */
#include "features/admin/station_accounts/station_account_colors.h"

#include "features/accounts/widgets/account_colors.h"

namespace {

StationAccountColors makeStationAccountColors()
{
    StationAccountColors c;
    c.invalidFill = QColor(0xFFFDECEC);
    c.invalidBorder = QColor(0xFFD32F2F);
    c.invalidText = QColor(0xFF9B1C1F);
    c.changedFill = QColor(0xFFE6F0FC);
    c.changedBorder = QColor(0xFF1666C2);
    c.changedText = QColor(0xFF0E4A86);
    c.gain = QColor(0xFF1B6A3C);
    c.loss = QColor(0xFF9B1C1F);
    c.warningFill = accountColors().warning.fill;
    c.headerFill = QColor(0xFFF3F5F8);
    c.dash = QColor(0xFF9AA5B1);
    return c;
}

} // namespace

const StationAccountColors &stationAccountColors()
{
    static const StationAccountColors colors = makeStationAccountColors();
    return colors;
}
