#pragma once

// The colours of the staffing pieces: the day filter editor's presets and day
// toggles and its group titles. Their own header, so that the many users of
// the design tokens do not see them.
//
//   painter.setBrush(staffingColors().daySelectedFill);

#include <QColor>

struct StaffingColors {
    QColor daySelectedFill, daySelectedText, daySelectedBorder;  // a chosen weekday, a highlighted preset
    QColor dayFill, dayBorder, dayText, weekendText;             // an unchosen weekday (Mon–Fri, Sat/Sun)
    QColor dayDisabledFill, dayDisabledText, dayDisabledBorder;  // holiday-only mode
    QColor presetText;                                           // a preset that is not highlighted
    QColor groupTitle;                                           // "Wochentage", "Monatstage"
};

[[nodiscard]] const StaffingColors &staffingColors();
