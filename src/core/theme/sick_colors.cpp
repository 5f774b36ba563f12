/*
 * Assigns every colour of the set in one builder, and the accessor keeps the single result for all
 * callers. Fields that share a value hold separate copies, so changing one leaves the others as
 * they were.
 */
#include "core/theme/sick_colors.h"

namespace {

// A field added to the struct needs a line here too, because a default-constructed QColor is
// invalid rather than a usable colour.
SickColors makeSickColors()
{
    SickColors c;
    // Each tone is given as fill, then text, the order in SickTone; swapping the two would still
    // compile.
    c.red = {QColor(0xFFFDE3E4), QColor(0xFF9B1C1F)};
    c.amber = {QColor(0xFFFFF2D9), QColor(0xFF7A4D00)};
    c.green = {QColor(0xFFE8F5EC), QColor(0xFF1B6A3C)};
    c.grey = {QColor(0xFFEEF1F4), QColor(0xFF33414F)};
    // Close to the red tone but not equal: the fill is FEE4E2 against FDE3E4, and the text B42318
    // against 9B1C1F.
    c.pillDefault = {QColor(0xFFFEE4E2), QColor(0xFFB42318)};
    c.attachmentWarningFill = QColor(0xFFFFF6E5);
    c.cardFill = QColor(0xFFFFFFFF);
    c.cardBorder = QColor(0xFFE1E6EB);
    c.hairline = QColor(0xFFEDF0F3);
    c.hintText = QColor(0xFF5B6B7B);
    c.emptyText = QColor(0xFF8A97A4);
    c.callPrimaryFill = QColor(0xFF1E7FE6);
    c.callPrimaryText = QColor(0xFFFFFFFF);
    c.callBorder = QColor(0xFFD5DCE3);
    c.callIcon = QColor(0xFF1E7FE6);

    c.figureBorder = QColor(0xFFD5DEE7);
    c.tabSelected = QColor(0xFF0E4A86);
    c.tabUnderline = QColor(0xFF1666C2);
    c.tabIdle = QColor(0xFF4A5A6A);
    c.newDot = QColor(0xFFE8343A);
    c.rowSelectedFill = QColor(0xFFE6F0FC);
    c.rowSelectedBar = QColor(0xFF1E7FE6);
    c.contactIconFill = QColor(0xFFE6F0FC);
    c.contactIcon = QColor(0xFF1E7FE6);
    c.contactOpenBorder = QColor(0xFF1E7FE6);
    c.contactAddFrame = QColor(0xFF8DBBEF);
    c.contactAddFill = QColor(0xFFF3F8FE);
    c.contactDelete = QColor(0xFFB42318);
    c.tileBorder = QColor(0xFFD5DCE3);
    c.tilePaleFill = QColor(0xFFEEF1F4);
    c.pdfIcon = QColor(0xFFC62828);
    c.fileIcon = QColor(0xFF7C8FA3);
    c.failedBand = QColor(0xFF9B1C1F);
    c.viewerBackground = QColor(0xFF1F2933);
    // The same light red as cellNoteBorder below, while activeIconFill repeats the red tone's
    // fill; keep them in step by hand if they are meant to match.
    c.activeCardBorder = QColor(0xFFF5C2C4);
    c.activeIconFill = QColor(0xFFFDE3E4);
    c.coverCardBorder = QColor(0xFFBCD6F5);
    c.coverIconFill = QColor(0xFFE6F0FC);
    c.coverIcon = QColor(0xFF1666C2);
    c.cellNoteBorder = QColor(0xFFF5C2C4);
    c.pendingText = QColor(0xFF0E4A86);
    c.pendingFill = QColor(0xFFE6F0FC);
    c.askClean = QColor(0xFF1666C2);
    c.askNeutralBorder = QColor(0xFFD5DEE7);
    c.askNeutralText = QColor(0xFF33414F);
    c.declinedText = QColor(0xFF7C8FA3);
    c.avatarDefault = QColor(0xFF2F4253);
    c.staffingFilled = QColor(0xFF1666C2);
    c.staffingMissing = QColor(0xFFE8343A);
    c.historyReported = QColor(0xFFE8343A);
    c.historyAcknowledged = QColor(0xFF1E7FE6);
    c.historyConfirmed = QColor(0xFF34A65F);
    c.historyWithdrawn = QColor(0xFF7C8FA3);
    c.messageFill = QColor(0xFFF3F5F7);
    return c;
}

} // namespace

const SickColors &sickColors()
{
    // Initialised by the first call and const afterwards, so callers may keep the reference but
    // cannot recolour the set for others.
    static const SickColors colors = makeSickColors();
    return colors;
}
