#pragma once

// The time accounts' colours by meaning: the three chip tones, the green of
// done effects, the consumption bar, the overview and attention cards and the
// booking rows. Shared by the account pages and the administration's views
// of a person's accounts. The attention card's pale amber is not the warning
// chip's fill: they are two colours.
//
//   const AccountTone &tone = accountColors().warning;

#include <QColor>

struct AccountTone {
    QColor fill, text, border;
};

struct AccountColors {
    AccountTone warning;   // something to act on: credits expiring soon, cap exceeded
    AccountTone info;      // something under way: open requests, planned or requested effects
    AccountTone neutral;   // plain information: the next expiry further ahead
    AccountTone done;      // approved requests and credited effects
    QColor barTrack;       // the consumption bar's empty track; the booking rows' closing line
    QColor capBar;         // the cap bar once the cap is exceeded
    QColor capCardBorder;  // the overview card's border once the cap is exceeded
    QColor plannedText;    // "geplant …" with minutes, a projection that differs from the balance
    QColor attentionFill;   // the attention card
    QColor attentionBorder;
    QColor attentionTitle;  // its dark brown headline
    QColor attentionIconFill, attentionIcon;  // the amber circle with the kind's icon
    QColor entryIconFill;   // the small grey square behind a booking's icon
    QColor entryGain;       // a booking's icon at 0 or more
    // The detail's month chart and sections.
    QColor chartBooked, chartForecast;  // a month at 0 or more, booked or forecast
    QColor chartNegativeForecast;       // a forecast month below 0 (booked ones take the theme's error colour)
    QColor chartExpiry;                 // the line on a month in which credits expire
    QColor figureProjection;            // the forecast figure
    QColor expiryCardFill, expiryCardBorder, expiryTitle;  // "Läuft bald ab"
    QColor monthBand;                   // the grey band above each month's bookings
    QColor badgeDark;                   // the planned badge of a night duty ("ND")
    QColor badgeLight;                  // every other planned badge
};

[[nodiscard]] const AccountColors &accountColors();
