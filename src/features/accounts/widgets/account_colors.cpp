#include "features/accounts/widgets/account_colors.h"

namespace {

AccountColors makeAccountColors()
{
    AccountColors c;
    c.warning = {QColor(0xFFFFF2D9), QColor(0xFF7A4D00), QColor(0xFFF0C27A)};
    c.info = {QColor(0xFFE6F0FC), QColor(0xFF0E4A86), QColor(0xFF9CC3F0)};
    c.neutral = {QColor(0xFFF5F7FA), QColor(0xFF33414F), QColor(0xFFD5DEE7)};
    c.done = {QColor(0xFFE8F5EC), QColor(0xFF1B6A3C), QColor(0xFFA7D8B8)};
    c.barTrack = QColor(0xFFE4EAF0);
    c.capBar = QColor(0xFFF0A020);
    c.capCardBorder = QColor(0xFFF0C27A);
    c.plannedText = QColor(0xFF0E4A86);
    c.attentionFill = QColor(0xFFFFF6E5);
    c.attentionBorder = QColor(0xFFF0C27A);
    c.attentionTitle = QColor(0xFF5C3A00);
    c.attentionIconFill = QColor(0xFFFFE2B0);
    c.attentionIcon = QColor(0xFF7A4D00);
    c.entryIconFill = QColor(0xFFF0F3F6);
    c.entryGain = QColor(0xFF1B6A3C);
    c.chartBooked = QColor(0xFF1666C2);
    c.chartForecast = QColor(0xFFA9C9EF);
    c.chartNegativeForecast = QColor(0xFFF3B3B6);
    c.chartExpiry = QColor(0xFFF0A020);
    c.figureProjection = QColor(0xFF1666C2);
    c.expiryCardFill = QColor(0xFFFFF2D9);
    c.expiryCardBorder = QColor(0xFFF0C27A);
    c.expiryTitle = QColor(0xFF7A4D00);
    c.monthBand = QColor(0xFFF0F3F6);
    c.badgeDark = QColor(0xFF22303C);
    c.badgeLight = QColor(0xFFE6F0FC);
    return c;
}

} // namespace

const AccountColors &accountColors()
{
    static const AccountColors colors = makeAccountColors();
    return colors;
}
