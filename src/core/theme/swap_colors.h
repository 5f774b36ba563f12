#pragma once

// The swap displays' colours by meaning: the status colours (accent and
// text per state), the exchange's tiles and marker, the after table's
// changed cells, quotes, the finding cards and the hours line. Their own
// header, so that the many users of the design tokens do not see them.
//
//   painter.setPen(swapColors().highlightRing);

#include <QColor>

struct SwapColors {
    QColor pendingAccent, pendingText;
    QColor reviewAccent, reviewText, reviewFill;  // awaiting approval; the fill of its filled pill and marker
    QColor appliedAccent, appliedText;
    QColor refusedAccent, refusedText;            // declined, rejected
    QColor closedAccent, closedText;              // cancelled, stale, expired
    QColor tileBorder;                            // plain tile ring, the empty chip's dashes
    QColor tileTitle;                             // title of the plain tile
    QColor highlightRing, highlightFill, highlightTitle;  // "Du bekommst", a changed cell, the people's icon
    QColor exchangeFill, exchangeIcon;            // the "tauscht mit" marker, the summary's arrows
    QColor quoteFill, quoteRule;                  // quotes and the after table's header
    QColor findingViolationFill, findingViolationBorder;
    QColor findingWarningFill, findingWarningBorder;  // the warning tone at 55 % (the fill over white)
    QColor findingCalmBorder;                     // unclear and info
    QColor hoursDelta;                            // a non-zero hours line
};

[[nodiscard]] const SwapColors &swapColors();
