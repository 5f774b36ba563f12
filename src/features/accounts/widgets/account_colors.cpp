/*
 * Turns the palette's constants into one set of colours sorted by meaning, built on first use and
 * then handed out by reference, so that paint code can ask for it at each repaint without building
 * the colours again.
 */
#include "features/accounts/widgets/account_colors.h"

#include "core/theme/palette.h"

namespace {

AccountColors makeAccountColors()
{
    AccountColors c;
    // The values of a tone are positional, in the order AccountTone declares them: fill, text,
    // border. Swapping two still compiles and shows up only on screen.
    c.warning = {QColor(palette::kAmberFill), QColor(palette::kDarkAmber), QColor(palette::kPanelAmberBorder)};
    c.info = {QColor(palette::kPaleBlue), QColor(palette::kNavy), QColor(palette::kPanelBoxBorder)};
    c.neutral = {QColor(palette::kPageGrey), QColor(palette::kInkSoft), QColor(palette::kBorderGrey)};
    c.done = {QColor(palette::kMintFill), QColor(palette::kDarkGreen), QColor(palette::kMintBorder)};
    c.barTrack = QColor(palette::kDividerGrey);
    c.capBar = QColor(palette::kAmber);
    c.capCardBorder = QColor(palette::kPanelAmberBorder);
    c.plannedText = QColor(palette::kNavy);
    c.attentionFill = QColor(palette::kCreamFill);
    c.attentionBorder = QColor(palette::kPanelAmberBorder);
    c.attentionTitle = QColor(palette::kUmber);
    c.attentionIconFill = QColor(palette::kApricot);
    c.attentionIcon = QColor(palette::kDarkAmber);
    c.entryIconFill = QColor(palette::kWellGrey);
    c.entryGain = QColor(palette::kDarkGreen);
    c.chartBooked = QColor(palette::kBrandBlueDark);
    c.chartForecast = QColor(palette::kForecastBlue);
    c.chartNegativeForecast = QColor(palette::kRoseBorder);
    c.chartExpiry = QColor(palette::kAmber);
    c.figureProjection = QColor(palette::kBrandBlueDark);
    c.expiryCardFill = QColor(palette::kAmberFill);
    c.expiryCardBorder = QColor(palette::kPanelAmberBorder);
    c.expiryTitle = QColor(palette::kDarkAmber);
    c.monthBand = QColor(palette::kWellGrey);
    c.badgeDark = QColor(palette::kBadgeInk);
    c.badgeLight = QColor(palette::kPaleBlue);
    return c;
}

} // namespace

const AccountColors &accountColors()
{
    // The local static is built by the first call, and the language makes that thread-safe. It is
    // const and shared, so a caller that wants a variant changes a copy.
    static const AccountColors colors = makeAccountColors();
    return colors;
}
