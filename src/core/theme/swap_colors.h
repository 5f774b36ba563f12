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
    // The swap card, the review and the notes under a plan cell.
    QColor cardAppliedFill, cardAppliedBorder;
    QColor cardAwaitingFill, cardAwaitingBorder;
    QColor cardViolationBorder;                   // an open swap whose preview breaks a rule
    QColor confirmedText;                         // "Von der Stationsleitung bestätigt", check lines, the all-clear
    QColor hintFill, hintIcon, hintText;          // the shield hint on light blue
    QColor stepDone;                              // the done marker of the card's steps
    QColor stepCurrent;                           // the ring and number of the current step
    QColor stepWaitingFill, stepWaitingRing, stepWaitingMark;
    QColor stepUpcomingRing, stepUpcomingText;    // also the review's upcoming dot and grey titles
    QColor stepDoneDark;                          // the review's done dot
    QColor stepFailed;                            // the review's failed dot
    QColor noteAppliedFill, noteAppliedIcon, noteAppliedText;
    QColor noteOpenFill, noteOpenIcon, noteOpenText;  // the text colour is also the chevron's

    // The wizard's option views: rule tags by worst severity (clean, violation,
    // warning, unclear and info), the radio, the side cards and the rows.
    QColor tagCleanFill, tagCleanText;
    QColor tagViolationFill, tagViolationText;
    QColor tagWarningFill, tagWarningText;
    QColor tagCalmFill, tagCalmText;
    QColor radioOn, radioOff;
    QColor capsLabel;                             // the default of the caps labels
    QColor sideFill, sideBorder;                  // plain side card
    QColor sideHighlightFill, sideHighlightBorder, sideHighlightTitle;
    QColor optionBorder;                          // option cards and list cards
    QColor mutedAvatar;                           // a colleague without options
    QColor mutedFill, mutedBorder;                // the list of colleagues without options
    QColor noticeFill;                            // notices and the preview's boxes
    QColor countText;                             // a colleague row's count
    // The approvals section's tab badges and the finished swaps: result
    // marks, the chosen row, the history's dots, the outcome and the uneven badge.
    QColor tabBadgeAlertFill, tabBadgeAlertText;  // the review tab while something waits
    QColor tabBadgeFill, tabBadgeText;
    QColor tabUnderline;
    QColor resultAppliedFill, resultAppliedIcon;
    QColor resultRefusedFill, resultRefusedIcon;  // rejected and declined
    QColor resultOtherFill, resultOtherIcon;
    QColor doneChosenBar, doneChosenFill;
    QColor doneFilterFill;                        // the light ground of the filter header
    QColor dayTitleText;
    QColor historyRequest, historyAnswered, historyRefused, historyApproved, historyQuiet;
    QColor outcomeAppliedFill, outcomeAppliedText, outcomeOtherFill, outcomeOtherText;
    QColor unevenFill, unevenText, unevenIcon;
};

[[nodiscard]] const SwapColors &swapColors();
