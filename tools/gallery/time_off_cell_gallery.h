#pragma once

// The time-off block of plan cells on the loopback server, for review by
// eye: the request buttons, a request waiting for the lead with its
// decisions, and a decided day.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "time-off-cell".
[[nodiscard]] QStringList timeOffCellGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderTimeOffCellGalleryPage(const QString &page, QSize windowSize);
