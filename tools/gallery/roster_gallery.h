#pragma once

// The roster grid card on the fixture plan, as a window of the given size
// shows it, for review by eye and the README's pictures.

#include <QImage>

enum class RosterGalleryPage {
    Wide,   // the wide preset with footer and pool rows, 1280 × 820
    Month,  // the month preset without footer, 400 × 700
};

[[nodiscard]] QImage renderRosterGallery(RosterGalleryPage page);
