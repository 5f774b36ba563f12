#pragma once

// The swap wizard's option views for review by eye: rule tags, radio marks,
// option cards in every view, the colleague rows with and without options,
// the side cards, the avatar pair, and the choice chips and the limited text
// field the wizard shares with other forms.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "swap-options".
[[nodiscard]] QStringList swapOptionGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderSwapOptionGalleryPage(const QString &page, QSize windowSize);
