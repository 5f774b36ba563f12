#pragma once

// The sick-report screens' colours by meaning: the four status tones (red:
// sick, short of staff, alerts; amber: open, warnings; green: healthy again,
// covered; grey: withdrawn, past, nothing to do), the cards and their texts.
// sickPill's own default and the attachments' pale warning box are kept
// apart from the tones: they are not the same colours.
//
//   pill = sickPill(text, sickColors().amber.fill, sickColors().amber.text);

#include <QColor>

struct SickTone {
    QColor fill, text;
};

struct SickColors {
    SickTone red, amber, green, grey;
    SickTone pillDefault;         // sickPill without colours: pale red on dark red
    QColor attachmentWarningFill; // the attachments' pale amber notice
    QColor cardFill, cardBorder;  // SickSection
    QColor hairline;              // the line above a day row
    QColor hintText;              // grey hints and row texts
    QColor emptyText;             // "no number yet": lighter grey
    QColor callPrimaryFill, callPrimaryText;
    QColor callBorder, callIcon;  // the other call buttons

    // The lead's section of reports and the station contacts.
    QColor figureBorder;                  // a key figure at 0, tab and row lines
    QColor tabSelected, tabUnderline, tabIdle;
    QColor newDot;                        // an unseen report
    QColor rowSelectedFill, rowSelectedBar;
    QColor contactIconFill, contactIcon;  // the phone in its circle
    QColor contactOpenBorder;             // the card being edited
    QColor contactAddFrame, contactAddFill;
    QColor contactDelete;
    // Attachment tiles and the viewer.
    QColor tileBorder;            // the thin frame of a file tile and of its corner buttons
    QColor tilePaleFill;          // a queued file that is no picture (a PDF)
    QColor pdfIcon, fileIcon;     // the glyph of a file without picture
    QColor failedBand;            // "Fehlgeschlagen" along a failed upload's edge
    QColor viewerBackground;      // behind a picture in the viewer
    // The member's cards, the cell note, the cover suggestions and the lead's view.
    QColor activeCardBorder, activeIconFill;            // the own report's card: light red
    QColor coverCardBorder, coverIconFill, coverIcon;   // a cover request's card: light blue
    QColor cellNoteBorder;                              // around sickPill's pale red
    QColor pendingText, pendingFill;                    // "angefragt"
    QColor askClean, askNeutralBorder, askNeutralText;  // "Anfragen"
    QColor declinedText;                                // "hat abgelehnt"
    QColor avatarDefault;
    QColor staffingFilled, staffingMissing;             // the staffing squares
    QColor historyReported, historyAcknowledged, historyConfirmed, historyWithdrawn;
    QColor messageFill;                                 // the lead's box around the message
};

[[nodiscard]] const SickColors &sickColors();
