#pragma once

// The time-off result view in its states, for review by eye: a request
// waiting for the lead with its findings, days entered for another person
// with a skipped day, nothing requested, and the balance lines.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "time-off-result".
[[nodiscard]] QStringList timeOffGalleryPages();
// The page drawn at the window width; a null image for an unknown name.
[[nodiscard]] QImage renderTimeOffGalleryPage(const QString &page, QSize windowSize);
