/*
 * Maps the shared palette to the team's colours once and hands that one set out by reference, with
 * the pill colours picked by account status.
 */
#include "features/admin/team/team_colors.h"

#include "core/theme/palette.h"

namespace {

TeamColors makeTeamColors()
{
    TeamColors c;
    c.active = {QColor(palette::kGreen), QColor(palette::kDarkGreen)};
    c.invited = {QColor(palette::kBrandBlue), QColor(palette::kNavy)};
    c.noEmail = {QColor(palette::kGrey), QColor(palette::kUnclearText)};
    c.panelFill = QColor(palette::kPanelBoxFill);
    c.devFill = QColor(palette::kPaleBlue);
    c.devBorder = QColor(palette::kPanelBoxBorder);
    c.devContent = QColor(palette::kNavy);
    c.phoneMissing = QColor(palette::kGrey);
    return c;
}

} // namespace

const AccountPillColors &TeamColors::accountPill(AccountStatus status) const
{
    switch (status) {
    case AccountStatus::Active:
        return active;
    case AccountStatus::Invited:
        return invited;
    // Leaves the switch, so a status outside the three also gets the noEmail pair.
    case AccountStatus::NoEmail:
        break;
    }
    return noEmail;
}

const TeamColors &teamColors()
{
    static const TeamColors colors = makeTeamColors();
    return colors;
}
