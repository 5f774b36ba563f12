#pragma once

// The highlights section for review by eye: sample rules (one exception)
// and shift types of a station, the section as the administration shows it.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-highlights" (the section) and "admin-highlights-exception" (an exception selected).
[[nodiscard]] QStringList adminHighlightsGalleryPages();
// The page at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderAdminHighlightsGalleryPage(const QString &page, QSize windowSize);
