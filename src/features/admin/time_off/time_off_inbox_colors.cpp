/*
 * Builds the colours of the inbox tabs and their badges from the palette once, on the first call,
 * and hands every caller a reference to that one constant object, valid until the program ends.
 */
#include "features/admin/time_off/time_off_inbox_colors.h"

#include "core/theme/palette.h"

namespace {

TimeOffInboxColors makeTimeOffInboxColors()
{
    TimeOffInboxColors c;
    c.inboxTabSelected = QColor(palette::kRoyalNavy);
    c.inboxTabText = QColor(palette::kSlate);
    c.inboxTabUnderline = QColor(palette::kBrandBlue);
    c.inboxBadgeAlertFill = QColor(palette::kRed);
    c.inboxBadgeAlertText = QColor(palette::kWhite);
    c.inboxBadgeFill = QColor(palette::kMistGrey);
    c.inboxBadgeText = QColor(palette::kInkSoft);
    return c;
}

} // namespace

const TimeOffInboxColors &timeOffInboxColors()
{
    static const TimeOffInboxColors colors = makeTimeOffInboxColors();
    return colors;
}
