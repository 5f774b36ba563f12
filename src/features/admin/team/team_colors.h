#pragma once

// The station team's own colours: the account status pill by state, the
// account card and the development box of a sign-in link.
//
//   const AccountPillColors &pill = teamColors().accountPill(AccountStatus::Invited);

#include "core/models/organization_enums.h"

#include <QColor>

struct AccountPillColors {
    QColor line; // border and icon
    QColor text;
};

struct TeamColors {
    AccountPillColors active, invited, noEmail;
    QColor panelFill;                       // the account card
    QColor devFill, devBorder, devContent;  // the development box
    QColor phoneMissing;                    // grey texts of missing data

    [[nodiscard]] const AccountPillColors &accountPill(AccountStatus status) const;
};

[[nodiscard]] const TeamColors &teamColors();
