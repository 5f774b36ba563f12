/*
 * Builds one set of time-off colours from the theme's palette constants and hands the same set to
 * each caller. The first call to the accessor runs the builder; later calls return a reference to
 * the stored result.
 */
#include "features/time_off/time_off_colors.h"

#include "core/theme/palette.h"

namespace {

// Sets each field of the struct. A default-constructed QColor is invalid, so a colour added to the
// struct needs its line here too.
TimeOffColors makeTimeOffColors()
{
    TimeOffColors c;
    c.requestedFill = QColor(palette::kWhite);
    c.requestedBorder = QColor(palette::kSteelBlue);
    c.requestedText = QColor(palette::kSteelInk);
    c.approvedFill = QColor(palette::kMintFill);
    c.approvedBorder = QColor(palette::kMintBorder);
    c.approvedText = QColor(palette::kDarkGreen);
    c.refusedFill = QColor(palette::kPanelAlertFill);
    c.refusedBorder = QColor(palette::kRoseBorder);
    c.refusedText = QColor(palette::kDarkRed);
    c.withdrawnFill = QColor(palette::kMistGrey);
    c.withdrawnBorder = QColor(palette::kBorderGrey);
    c.withdrawnText = QColor(palette::kSlate);
    c.cardBorder = QColor(palette::kBorderGrey);
    c.cardRevokedBorder = QColor(palette::kRoseBorder);
    c.cardHighlightFill = QColor(palette::kPaleBlue);
    c.cardHighlightBorder = QColor(palette::kBrandBlue);
    c.markerFill = QColor(palette::kMistBlue);
    c.markerBorder = QColor(palette::kStoneBlue);
    c.warningFill = QColor(palette::kAmberFill);
    c.warningBorder = QColor(palette::kPanelAmberBorder);
    c.warningText = QColor(palette::kDarkAmber);
    c.barShort = QColor(palette::kAmber);
    c.barFine = QColor(palette::kBrandBlue);
    c.barTrack = QColor(palette::kTrackGrey);
    c.strongText = QColor(palette::kNearBlack);
    return c;
}

} // namespace

const TimeOffColors &timeOffColors()
{
    // Initialised once, on the first call, even when several threads race for it. The set is const
    // and stays as it was built.
    static const TimeOffColors colors = makeTimeOffColors();
    return colors;
}
