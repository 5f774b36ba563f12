#pragma once

// The staffing pieces for review by eye: the day filter editor with working
// days, in holiday-only mode and with an empty weekday set and its message;
// the month load card in its tones, normal and compact, on a sample plan;
// the template dialog with a card selected.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "staffing-day-filter", "staffing-load-card", "staffing-templates".
[[nodiscard]] QStringList staffingGalleryPages();
// The page at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderStaffingGalleryPage(const QString &page, QSize windowSize);
