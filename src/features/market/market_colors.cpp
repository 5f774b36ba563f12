/*
 * Gives the market's colour roles their values from the shared palette and hands the finished set
 * out by const reference.
 */
#include "features/market/market_colors.h"

#include "core/theme/palette.h"

namespace {

MarketColors makeMarketColors()
{
    MarketColors c;
    c.highlightBorder = QColor(palette::kBrandBlue);
    c.closedCardFill = QColor(palette::kCanvasGrey);
    c.applicantsFill = QColor(palette::kAmberFill);
    c.applicantsText = QColor(palette::kDarkAmber);
    c.appliedFill = QColor(palette::kPaleBlue);
    c.appliedText = QColor(palette::kNavy);
    c.assignedFill = QColor(palette::kMintFill);
    c.assignedText = QColor(palette::kDarkGreen);
    c.closedFill = QColor(palette::kMistGrey);
    c.closedText = QColor(palette::kSlate);
    // Filled by position: text, icon, border, fill. All four are QColor, so a wrong order still
    // compiles.
    c.checkOk = {QColor(palette::kDarkGreen), QColor(palette::kGreen), QColor(palette::kMintBorder),
                 QColor(palette::kPanelMint)};
    c.checkWarning = {QColor(palette::kDarkAmber), QColor(palette::kAmber), QColor(palette::kPanelAmberBorder),
                      QColor(palette::kCreamFill)};
    c.checkViolation = {QColor(palette::kDarkRed), QColor(palette::kRed), QColor(palette::kRoseBorder),
                        QColor(palette::kPanelAlertFill)};
    c.dangerText = QColor(palette::kDarkRed);
    c.qualificationText = QColor(palette::kBronze);
    c.swapsTileAccent = QColor(palette::kBrandBlue);
    c.marketTileAccent = QColor(palette::kAmber);
    c.tileBadgeFill = QColor(palette::kRed);
    c.tileBadgeText = QColor(palette::kWhite);
    return c;
}

} // namespace

const MarketColors &marketColors()
{
    // Built on the first call and reused by later ones. C++ runs this initialisation once even if
    // threads race for it, and the returned reference stays valid until the program ends.
    static const MarketColors colors = makeMarketColors();
    return colors;
}
