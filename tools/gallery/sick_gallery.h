#pragma once

// The sick-report pieces for review by eye: sections with pills, day rows,
// the call card with one and two stations, and the change and call dialogs
// over a page.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "sick-markers", "sick-extend-dialog", "sick-end-dialog", "sick-call-dialog".
[[nodiscard]] QStringList sickGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderSickGalleryPage(const QString &page, QSize windowSize);
