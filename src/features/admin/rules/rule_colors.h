#pragma once

// The rule set's colours by meaning: the severity squares and tags, the
// rows of the rule list, the state boxes of the relax dialog. The amber hint
// panel (a value that deviates from its default) is one set that the rule
// editor, the custom-rule builder, the staffing cards and the calculator share.
//
//   painter.setBrush(ruleColors().amberPanel.fill);

#include <QColor>

struct AmberPanelColors {
    QColor fill, border, text;
};

struct RuleColors {
    QColor block;               // the block severity's square (dark red)
    QColor squareOff;           // the square of a rule that is switched off
    QColor severityLabel;       // the tag's label of an enabled rule
    QColor offLabel;            // "aus", disabled names, the caps label's note
    QColor ruleId;              // rule ids and caps labels (grey-blue)
    QColor name;                // an enabled rule's name
    QColor summary;             // the row's value summary
    QColor rowSelectedFill, rowSelectedBar;
    QColor unsavedDot;          // the row's amber dot, the "geändert" tag
    QColor customTag;           // the "eigene" tag
    QColor unclearSelected;     // the selected unclear segment (its finding fill is white)
    QColor segmentBorder;       // the frame and dividers of the severity segments
    QColor boxBorder, boxFill;  // the relax dialog's grey "Bisher" box
    AmberPanelColors amberPanel;
    // The custom-rule builder: its preview box by tone (the warning tone is amberPanel),
    // the step circles, the template tiles and the message lines.
    AmberPanelColors previewSuccess, previewNeutral;
    QColor stepCircle;
    QColor tileSelectedBorder, tileSelectedFill, tileBorder, tileDescription;
    QColor fieldError;
};

[[nodiscard]] const RuleColors &ruleColors();
