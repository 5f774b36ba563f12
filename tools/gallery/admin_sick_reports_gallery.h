#pragma once

// The leads' sick reports section and the station contacts for review by
// eye, filled from the test harness's loopback server.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-sick-reports", "admin-station-contacts".
[[nodiscard]] QStringList adminSickReportsGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderAdminSickReportsGalleryPage(const QString &page, QSize windowSize);
