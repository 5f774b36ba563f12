#pragma once

// The staffing pieces for review by eye: the day filter editor with working
// days, in holiday-only mode and with an empty weekday set and its message.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "staffing-day-filter".
[[nodiscard]] QStringList staffingGalleryPages();
// The page at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderStaffingGalleryPage(const QString &page, QSize windowSize);
