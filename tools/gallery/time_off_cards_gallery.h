#pragma once

// The time-off request card in the lead's and the member's view, and the
// revocation dialog, for review by eye.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "time-off-cards", "time-off-revoke".
[[nodiscard]] QStringList timeOffCardsGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderTimeOffCardsGalleryPage(const QString &page, QSize windowSize);
