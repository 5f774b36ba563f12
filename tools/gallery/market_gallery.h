#pragma once

// The market's offer card for review by eye: a member's open, applied and
// given offer, a lead's offer with the applicants expanded, an assigned
// offer, and the assignment's dialog with a rule violation.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "market-offer-card".
[[nodiscard]] QStringList marketGalleryPages();
// The page drawn at the window width; a null image for an unknown name.
[[nodiscard]] QImage renderMarketGalleryPage(const QString &page, QSize windowSize);
