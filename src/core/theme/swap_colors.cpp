/*
 * Sets every swap colour by hand in one builder, which the accessor runs once before sharing the
 * result read-only. Many roles repeat a value used elsewhere in the set, but each field is its own
 * copy, so a change of tone has to be made at every role that should follow it. One border alone
 * is translucent; the other colours are opaque.
 */
#include "core/theme/swap_colors.h"

namespace {

// Each field of SwapColors gets its value here; one left out would stay an invalid QColor without
// any compiler error.
SwapColors makeSwapColors()
{
    SwapColors c;
    c.pendingAccent = QColor(0xFF1E7FE6);
    c.pendingText = QColor(0xFF0E4A86);
    c.reviewAccent = QColor(0xFFF0A020);
    c.reviewText = QColor(0xFF7A4D00);
    c.reviewFill = QColor(0xFFFFF2D9);
    c.appliedAccent = QColor(0xFF34A65F);
    c.appliedText = QColor(0xFF1B6A3C);
    c.refusedAccent = QColor(0xFFE8343A);
    c.refusedText = QColor(0xFF9B1C1F);
    c.closedAccent = QColor(0xFF7C8FA3);
    c.closedText = QColor(0xFF3E4C5A);
    c.tileBorder = QColor(0xFFD5DEE7);
    c.tileTitle = QColor(0xFF5B6B7B);
    c.highlightRing = QColor(0xFF1E7FE6);
    c.highlightFill = QColor(0xFFF3F8FE);
    c.highlightTitle = QColor(0xFF0E4A86);
    c.exchangeFill = QColor(0xFFE6F0FC);
    c.exchangeIcon = QColor(0xFF1666C2);
    c.quoteFill = QColor(0xFFF5F7FA);
    c.quoteRule = QColor(0xFFC3CED9);
    c.findingViolationFill = QColor(0xFFFFF7F7);
    c.findingViolationBorder = QColor(0xFFF3B3B6);
    // Worked out per channel as 255 - 0.55 * (255 - x): green F2 (242) gives about 248, F8, and
    // blue D9 (217) gives about 234, EA. Being opaque, the fill looks the same on any ground, but
    // it must be recalculated if the base amber changes.
    c.findingWarningFill = QColor(0xFFFFF8EA);  // 0xFFFFF2D9 at 55 % over white
    c.findingWarningBorder = QColor(0xFFF0A020);
    // Unlike the fill, the border keeps real transparency and blends with whatever is painted
    // beneath it. The call must follow the assignment above, which would otherwise reset the alpha
    // to opaque.
    c.findingWarningBorder.setAlphaF(0.55f);
    c.findingCalmBorder = QColor(0xFFE4EAF0);
    c.hoursDelta = QColor(0xFF7A4D00);
    // Paler than the green of the tags and result marks, F2F8F4 against E8F5EC.
    c.cardAppliedFill = QColor(0xFFF2F8F4);
    c.cardAppliedBorder = QColor(0xFFA7D8B8);
    c.cardAwaitingFill = QColor(0xFFFFF6E5);
    c.cardAwaitingBorder = QColor(0xFFF0C27A);
    c.cardViolationBorder = QColor(0xFFF3B3B6);
    c.confirmedText = QColor(0xFF1B6A3C);
    c.hintFill = QColor(0xFFEEF5FD);
    c.hintIcon = QColor(0xFF1E7FE6);
    c.hintText = QColor(0xFF0E4A86);
    c.stepDone = QColor(0xFF34A65F);
    c.stepCurrent = QColor(0xFF1E7FE6);
    // These three repeat the review colours: fill, accent as the ring, and text as the mark.
    c.stepWaitingFill = QColor(0xFFFFF2D9);
    c.stepWaitingRing = QColor(0xFFF0A020);
    c.stepWaitingMark = QColor(0xFF7A4D00);
    c.stepUpcomingRing = QColor(0xFFD5DEE7);
    c.stepUpcomingText = QColor(0xFF5B6B7B);
    // The darker green of appliedText, where stepDone takes the brighter appliedAccent, so the two
    // done markers differ on purpose of place and are set separately.
    c.stepDoneDark = QColor(0xFF1B6A3C);
    c.stepFailed = QColor(0xFFE8343A);
    c.noteAppliedFill = QColor(0xFFEEF1F4);
    c.noteAppliedIcon = QColor(0xFF1666C2);
    c.noteAppliedText = QColor(0xFF33414F);
    // The open note has the same three values as the shield hint above; the applied note uses a
    // grey fill with a darker blue icon.
    c.noteOpenFill = QColor(0xFFEEF5FD);
    c.noteOpenIcon = QColor(0xFF1E7FE6);
    c.noteOpenText = QColor(0xFF0E4A86);

    c.tagCleanFill = QColor(0xFFE8F5EC);
    c.tagCleanText = QColor(0xFF1B6A3C);
    c.tagViolationFill = QColor(0xFFFDE3E4);
    c.tagViolationText = QColor(0xFF9B1C1F);
    c.tagWarningFill = QColor(0xFFFFF2D9);
    c.tagWarningText = QColor(0xFF7A4D00);
    c.tagCalmFill = QColor(0xFFEEF1F4);
    c.tagCalmText = QColor(0xFF33414F);
    c.radioOn = QColor(0xFF1E7FE6);
    c.radioOff = QColor(0xFF7C8FA3);
    c.capsLabel = QColor(0xFF5B6B7B);
    c.sideFill = QColor(0xFFFAFBFD);
    c.sideBorder = QColor(0xFFD5DEE7);
    // Matches highlightFill, highlightRing and highlightTitle value for value, so a highlighted
    // side card looks like a highlighted tile.
    c.sideHighlightFill = QColor(0xFFF3F8FE);
    c.sideHighlightBorder = QColor(0xFF1E7FE6);
    c.sideHighlightTitle = QColor(0xFF0E4A86);
    c.optionBorder = QColor(0xFFD5DEE7);
    c.mutedAvatar = QColor(0xFF8A99A8);
    c.mutedFill = QColor(0xFFF5F7FA);
    c.mutedBorder = QColor(0xFFE4EAF0);
    c.noticeFill = QColor(0xFFF5F7FA);
    c.countText = QColor(0xFF1666C2);
    // Approvals section and finished swaps.
    c.tabBadgeAlertFill = QColor(0xFFE8343A);
    c.tabBadgeAlertText = QColor(0xFFFFFFFF);
    c.tabBadgeFill = QColor(0xFFEEF1F4);
    c.tabBadgeText = QColor(0xFF33414F);
    c.tabUnderline = QColor(0xFF1E7FE6);
    c.resultAppliedFill = QColor(0xFFE8F5EC);
    c.resultAppliedIcon = QColor(0xFF1B6A3C);
    c.resultRefusedFill = QColor(0xFFFDE3E4);
    c.resultRefusedIcon = QColor(0xFF9B1C1F);
    c.resultOtherFill = QColor(0xFFEEF1F4);
    c.resultOtherIcon = QColor(0xFF5B6B7B);
    c.doneChosenBar = QColor(0xFF1E7FE6);
    c.doneChosenFill = QColor(0xFFE6F0FC);
    c.doneFilterFill = QColor(0xFFF7F9FB);
    c.dayTitleText = QColor(0xFF5B6B7B);
    c.historyRequest = QColor(0xFF8A99A8);
    c.historyAnswered = QColor(0xFF1E7FE6);
    c.historyRefused = QColor(0xFFE8343A);
    c.historyApproved = QColor(0xFF34A65F);
    c.historyQuiet = QColor(0xFF7C8FA3);
    c.outcomeAppliedFill = QColor(0xFFE8F5EC);
    c.outcomeAppliedText = QColor(0xFF1B6A3C);
    c.outcomeOtherFill = QColor(0xFFF1F3F6);
    c.outcomeOtherText = QColor(0xFF3E4C5A);
    c.unevenFill = QColor(0xFFFFF2D9);
    c.unevenText = QColor(0xFF7A4D00);
    // Lighter than the text beside it, though both sit on the same pale amber.
    c.unevenIcon = QColor(0xFFB26A00);
    return c;
}

} // namespace

const SwapColors &swapColors()
{
    // Later calls return this same object without rebuilding it, so calling the accessor for each
    // colour inside a paint routine is cheap.
    static const SwapColors colors = makeSwapColors();
    return colors;
}
