/*
 * Builds one colour set from literals on the first request and shares it read-only with every
 * later caller.
 */
#include "core/theme/market_colors.h"

namespace {

MarketColors makeMarketColors()
{
    MarketColors c;
    c.highlightBorder = QColor(0xFF1E7FE6);
    c.closedCardFill = QColor(0xFFF6F8FA);
    c.applicantsFill = QColor(0xFFFFF2D9);
    c.applicantsText = QColor(0xFF7A4D00);
    c.appliedFill = QColor(0xFFE6F0FC);
    c.appliedText = QColor(0xFF0E4A86);
    c.assignedFill = QColor(0xFFE8F5EC);
    c.assignedText = QColor(0xFF1B6A3C);
    c.closedFill = QColor(0xFFEEF1F4);
    c.closedText = QColor(0xFF5B6B7B);
    // The braces fill the members by position, so these four values must follow their declaration
    // order; the warning and violation sets below use the same order.
    c.checkOk = {QColor(0xFF1B6A3C), QColor(0xFF34A65F), QColor(0xFFA7D8B8), QColor(0xFFF2F8F4)};
    c.checkWarning = {QColor(0xFF7A4D00), QColor(0xFFF0A020), QColor(0xFFF0C27A), QColor(0xFFFFF6E5)};
    c.checkViolation = {QColor(0xFF9B1C1F), QColor(0xFFE8343A), QColor(0xFFF3B3B6), QColor(0xFFFFF7F7)};
    c.dangerText = QColor(0xFF9B1C1F);
    c.qualificationText = QColor(0xFFB26A00);
    c.swapsTileAccent = QColor(0xFF1E7FE6);
    c.marketTileAccent = QColor(0xFFF0A020);
    c.tileBadgeFill = QColor(0xFFE8343A);
    c.tileBadgeText = QColor(0xFFFFFFFF);
    return c;
}

} // namespace

const MarketColors &marketColors()
{
    // A function-local static avoids depending on the initialisation order of other files'
    // globals, and the returned reference stays valid until static destruction.
    static const MarketColors colors = makeMarketColors();
    return colors;
}
