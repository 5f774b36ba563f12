#pragma once

// The staffing calculator's four input cards for review by eye: wide and
// narrow, with an adjusted ratio, a reduction with its reason, a hint and
// an error.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "calculator-inputs".
[[nodiscard]] QStringList calculatorInputsGalleryPages();
// The page at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderCalculatorInputsGalleryPage(const QString &page, QSize windowSize);
