#pragma once

// The market's colours by meaning: the offer card's highlight and the fill
// of a decided offer, the status pills, the boxes of the server's check, and
// the member's and the lead's texts. Their own header, like the swaps'.
//
//   pill = sickPill(text, marketColors().assignedFill, marketColors().assignedText);

#include <QColor>

struct MarketCheckColors {
    QColor text, icon, border, fill;
};

struct MarketColors {
    QColor highlightBorder;                 // the focused card's border and outline
    QColor closedCardFill;                  // an offer that is not open
    QColor applicantsFill, applicantsText;  // "n Meldungen"
    QColor appliedFill, appliedText;        // "Gemeldet", and the member's waiting box
    QColor assignedFill, assignedText;      // "Vergeben", an accepted application, the decision line
    QColor closedFill, closedText;          // "Zurückgezogen", other applications, qualifications
    MarketCheckColors checkOk, checkWarning, checkViolation;  // blocked looks as a violation
    QColor dangerText;                      // the member's reason, the lead's "Zurückziehen"
    QColor qualificationText;               // "Qualifikation passt nicht zur Dienstart"
    // The Forum hub's tiles.
    QColor swapsTileAccent, marketTileAccent, tileBadgeFill, tileBadgeText;
};

[[nodiscard]] const MarketColors &marketColors();
