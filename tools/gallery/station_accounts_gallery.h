#pragma once

// The administration's booking dialog and one person's accounts for review
// by eye, filled from the test harness's loopback server.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-booking-dialog", "admin-booking-dialog-group", "admin-person-accounts".
[[nodiscard]] QStringList stationAccountsGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderStationAccountsGalleryPage(const QString &page, QSize windowSize);
