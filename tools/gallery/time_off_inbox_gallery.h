#pragma once

// The lead's time-off inbox for review by eye, filled from the test
// harness's loopback server: its three tabs.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "time-off-inbox-open", "time-off-inbox-approved", "time-off-inbox-done".
[[nodiscard]] QStringList timeOffInboxGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderTimeOffInboxGalleryPage(const QString &page, QSize windowSize);
