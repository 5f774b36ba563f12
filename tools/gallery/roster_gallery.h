#pragma once

// The roster grid card on the fixture plan, as a window of the given size
// shows it, for review by eye and the README's pictures.

#include <QImage>
#include <QSize>

enum class RosterGalleryPage {
    Wide,   // the wide preset with footer and pool rows, 1280 × 820
    Month,  // the month preset without footer, 400 × 700
};

[[nodiscard]] QImage renderRosterGallery(RosterGalleryPage page);

// The plan's header above the action row and the roster on a small fixture
// plan, as a station administrator sees it: "plan-header" (wide, beside the
// rail's width) or "plan-header-narrow".
[[nodiscard]] QImage renderPlanHeaderGallery(bool wide, QSize size);
