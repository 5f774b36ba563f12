#pragma once

// The plan-change log's controls for review by eye: every pill tone, every
// kind badge, the date tiles, a card for each kind of summary line (with and
// without the person) and the card of open requests.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "activity-log".
[[nodiscard]] QStringList activityGalleryPages();
// The page drawn at the window width (one column below 840 px); a null image for an unknown name.
[[nodiscard]] QImage renderActivityGalleryPage(const QString &page, QSize windowSize);
