#pragma once

// The administration sections of shift types and stations for review by
// eye, filled from the test harness's loopback server: the lists, the form
// of a night and of an absence type, and a station's form.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-shift-types", "admin-shift-type-night", "admin-shift-type-absence",
// "admin-stations", "admin-station-form".
[[nodiscard]] QStringList adminSectionsGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderAdminSectionsGalleryPage(const QString &page, QSize windowSize);
