/*
 * Builds the login codes' colour set from the palette and picks the chip colours for a status.
 */
#include "features/admin/login_codes/login_code_colors.h"

#include "core/theme/palette.h"

namespace {

LoginCodeColors makeLoginCodeColors()
{
    LoginCodeColors c;
    // The order is border, content, fill; all three are QColor, so a swap would compile unnoticed.
    c.active = {QColor(palette::kPanelBoxBorder), QColor(palette::kNavy), QColor(palette::kPaleBlue)};
    c.redeemed = {QColor(palette::kMintBorder), QColor(palette::kDarkGreen), QColor(palette::kMintFill)};
    c.closed = {QColor(palette::kBorderGrey), QColor(palette::kSlate), QColor(palette::kMistGrey)};
    c.panelFill = QColor(palette::kPanelBoxFill);
    return c;
}

} // namespace

const LoginCodeChipColors &LoginCodeColors::chip(LoginCodeStatus status) const
{
    // There is no default label, so compilers can warn about a status added later; such a value
    // would get the closed colours.
    switch (status) {
    case LoginCodeStatus::Active:
        return active;
    case LoginCodeStatus::Redeemed:
        return redeemed;
    case LoginCodeStatus::Revoked:
    case LoginCodeStatus::Expired:
        break;
    }
    return closed;
}

const LoginCodeColors &loginCodeColors()
{
    // Built on the first call and kept until the program ends, so returned references stay valid.
    static const LoginCodeColors colors = makeLoginCodeColors();
    return colors;
}
