#pragma once

// The login codes' own colours: the status chip by state and the member's
// login-code card.
//
//   const LoginCodeChipColors chip = loginCodeColors().chip(status);

#include "core/models/auth_enums.h"

#include <QColor>

struct LoginCodeChipColors {
    QColor border, content, fill; // content: icon and text
};

struct LoginCodeColors {
    LoginCodeChipColors active, redeemed, closed; // closed: revoked and expired
    QColor panelFill;

    [[nodiscard]] const LoginCodeChipColors &chip(LoginCodeStatus status) const;
};

[[nodiscard]] const LoginCodeColors &loginCodeColors();
