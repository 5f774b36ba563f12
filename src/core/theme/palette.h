#pragma once

// The base colours. DesignTokens names them by use for the whole program; a
// feature's own colour set (features/<feature>/..._colors.cpp) picks from
// them in its own folder, since colour literals stay in core/theme:
//
//   c.highlightBorder = QColor(palette::kBrandBlue);
//
// Only QRgb values (QtGui's qrgb.h), so that including it costs nothing.

#include <QtGui/qrgb.h>

namespace palette {

inline constexpr QRgb opaque(QRgb rgb)
{
    return 0xFF000000u | rgb;
}

// The base colours that DesignTokens names by use.
inline constexpr QRgb kBrandBlue = opaque(0x1E7FE6);
inline constexpr QRgb kBrandBlueDark = opaque(0x1666C2);
inline constexpr QRgb kWhite = opaque(0xFFFFFF);
inline constexpr QRgb kInk = opaque(0x1F2D3A);
inline constexpr QRgb kInkSoft = opaque(0x33414F);
inline constexpr QRgb kSlate = opaque(0x5B6B7B);
inline constexpr QRgb kGrey = opaque(0x7C8FA3);
inline constexpr QRgb kGreyLight = opaque(0xB4C1CE);
inline constexpr QRgb kBorderGrey = opaque(0xD5DEE7);
inline constexpr QRgb kDividerGrey = opaque(0xE4EAF0);
inline constexpr QRgb kPageGrey = opaque(0xF5F7FA);
inline constexpr QRgb kNeighbourGrey = opaque(0xF2F4F7);
inline constexpr QRgb kWeekendRose = opaque(0xFCF8F8);
inline constexpr QRgb kNavy = opaque(0x0E4A86);
inline constexpr QRgb kPaleBlue = opaque(0xE6F0FC);
inline constexpr QRgb kInfoFill = opaque(0xEEF5FD);
inline constexpr QRgb kSkyBlue = opaque(0x9CC8FF);
inline constexpr QRgb kDeepSlate = opaque(0x2F4253);
inline constexpr QRgb kGreen = opaque(0x34A65F);
inline constexpr QRgb kRed = opaque(0xE8343A);
inline constexpr QRgb kErrorRed = opaque(0xC0262C);
inline constexpr QRgb kDarkRed = opaque(0x9B1C1F);
inline constexpr QRgb kRoseFill = opaque(0xFDE3E4);
inline constexpr QRgb kRoseBorder = opaque(0xF3B3B6);
inline constexpr QRgb kAmber = opaque(0xF0A020);
inline constexpr QRgb kDarkAmber = opaque(0x7A4D00);
inline constexpr QRgb kAmberFill = opaque(0xFFF2D9);
inline constexpr QRgb kUnclearText = opaque(0x3E4C5A);
inline constexpr QRgb kSkyWhite = opaque(0xF3F8FE);
inline constexpr QRgb kBandWhite = opaque(0xFAFBFD);
inline constexpr QRgb kHatchGrey = opaque(0xDCE2E9);
inline constexpr QRgb kPaleRose = opaque(0xFCF4F4);
inline constexpr QRgb kGreyMid = opaque(0x8A99A8);
inline constexpr QRgb kDarkGreen = opaque(0x1B6A3C);
inline constexpr QRgb kMintFill = opaque(0xE8F5EC);
inline constexpr QRgb kMintBorder = opaque(0xA7D8B8);
inline constexpr QRgb kSeaGreen = opaque(0x2E8B57);
inline constexpr QRgb kGapRed = opaque(0xC4262E);
inline constexpr QRgb kChipBlue = opaque(0xDCEBFB);
inline constexpr QRgb kMistGrey = opaque(0xEEF1F4);
inline constexpr QRgb kSteelBlue = opaque(0x4A6A8A);
inline constexpr QRgb kSteelInk = opaque(0x2F4A63);
inline constexpr QRgb kLilacFill = opaque(0xFBF7FF);
inline constexpr QRgb kLilacHover = opaque(0xF3ECFC);
inline constexpr QRgb kLilacBar = opaque(0xD9C9F0);
inline constexpr QRgb kPlum = opaque(0x4E2A7A);
inline constexpr QRgb kLilacStroke = opaque(0x8A63C2);
inline constexpr QRgb kLilacGhost = opaque(0xA98BD6);
inline constexpr QRgb kScrimInk = 0x66000000u | 0x1F2D3A;

// The panels' own shades (see PanelColors).
inline constexpr QRgb kPanelMist = opaque(0xEEF1F4);
inline constexpr QRgb kPanelMint = opaque(0xF2F8F4);
inline constexpr QRgb kPanelMintBorder = opaque(0xA7D8B8);
inline constexpr QRgb kPanelAmberBorder = opaque(0xF0C27A);
inline constexpr QRgb kPanelBoxFill = opaque(0xFAFBFD);
inline constexpr QRgb kPanelBoxBorder = opaque(0x9CC3F0);
inline constexpr QRgb kPanelAlertFill = opaque(0xFFF7F7);
inline constexpr QRgb kPanelGreenText = opaque(0x1B6A3C);

// The shades of the features' own colour sets.
inline constexpr QRgb kFrostBlue = opaque(0xE3EEFB);
inline constexpr QRgb kCharcoal = opaque(0x1F2A37);
inline constexpr QRgb kCharcoalDeep = opaque(0x1F2A36);
inline constexpr QRgb kSlateMuted = opaque(0x5B6775);
inline constexpr QRgb kSlateDark = opaque(0x4A5868);
inline constexpr QRgb kSlateLight = opaque(0x6B7785);
inline constexpr QRgb kSlateInk = opaque(0x3A4654);
inline constexpr QRgb kSlateGrey = opaque(0x6B7B8B);
inline constexpr QRgb kCoralFill = opaque(0xFEE4E2);
inline constexpr QRgb kCrimson = opaque(0xB42318);
inline constexpr QRgb kCloudGrey = opaque(0xF4F6F8);
inline constexpr QRgb kLineGrey = opaque(0xE1E6EB);
inline constexpr QRgb kRuleGrey = opaque(0xE8ECF0);
inline constexpr QRgb kFogGrey = opaque(0xF3F5F8);
inline constexpr QRgb kLineBlueGrey = opaque(0xE1E7EE);
inline constexpr QRgb kCanvasGrey = opaque(0xF6F8FA);
inline constexpr QRgb kTrackGrey = opaque(0xE6EBF0);
inline constexpr QRgb kMistBlue = opaque(0xEAF0F5);
inline constexpr QRgb kStoneBlue = opaque(0xA9BBCC);
inline constexpr QRgb kCobalt = opaque(0x1458A8);
inline constexpr QRgb kRoyalNavy = opaque(0x0B3D91);
inline constexpr QRgb kOchre = opaque(0xB25E00);
inline constexpr QRgb kBronze = opaque(0xB26A00);
inline constexpr QRgb kCreamFill = opaque(0xFFF6E5);
inline constexpr QRgb kNearBlack = opaque(0x1A1C1E);
// The text on the pale amber hint panels of the rules and staffing.
inline constexpr QRgb kHintBrown = opaque(0x6B4A12);
// The time accounts' own shades: the attention card's title and icon well,
// the entries' icon well and month bands, the forecast bars, the dark badge.
inline constexpr QRgb kUmber = opaque(0x5C3A00);
inline constexpr QRgb kApricot = opaque(0xFFE2B0);
inline constexpr QRgb kWellGrey = opaque(0xF0F3F6);
inline constexpr QRgb kForecastBlue = opaque(0xA9C9EF);
inline constexpr QRgb kBadgeInk = opaque(0x22303C);

} // namespace palette
