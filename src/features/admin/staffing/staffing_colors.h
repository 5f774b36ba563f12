#pragma once

// The colours of the staffing pieces: the day filter editor's presets and day
// toggles and its group titles. Their own header, so that the many users of
// the design tokens do not see them.
//
//   painter.setBrush(staffingColors().daySelectedFill);

#include <QColor>

// A state's fill, border and text colour (the month load's day cells).
struct StaffingLoadTone {
    QColor fill, border, text;
};

struct StaffingColors {
    QColor daySelectedFill, daySelectedText, daySelectedBorder;  // a chosen weekday, a highlighted preset
    QColor dayFill, dayBorder, dayText, weekendText;             // an unchosen weekday (Mon–Fri, Sat/Sun)
    QColor dayDisabledFill, dayDisabledText, dayDisabledBorder;  // holiday-only mode
    QColor presetText;                                           // a preset that is not highlighted
    QColor groupTitle;                                           // "Wochentage", "Monatstage"
    // The month load: grey off, green fine, amber at the maximum, red too many or too few.
    StaffingLoadTone loadOff, loadFine, loadFull, loadWrong;
    QColor hint;   // the load card's hints
    QColor alert;  // an off weekend's day number, the holiday notes
};

[[nodiscard]] const StaffingColors &staffingColors();
