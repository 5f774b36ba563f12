#pragma once

// The member's sick cards, the cell notes, the cover suggestions and the
// lead's view of a report, for review by eye.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "sick-top-cards", "sick-cell-note", "sick-cover-suggestions" (a dialog from
// 840 px on, else a sheet) and "sick-lead-view" (wide: the view; narrow: the
// page with its bottom bar).
[[nodiscard]] QStringList sickCoverGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderSickCoverGalleryPage(const QString &page, QSize windowSize);
