#pragma once

// The swap displays for review by eye: the status pills, the exchange in its
// four marker states and for a reader who is neither party, the after
// table, a quote, the findings and both person tiles.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "swap-displays".
[[nodiscard]] QStringList swapGalleryPages();
// The page drawn at the window width; a null image for an unknown name.
[[nodiscard]] QImage renderSwapGalleryPage(const QString &page, QSize windowSize);
