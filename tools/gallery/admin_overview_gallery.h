#pragma once

// The cards of the administration overview for review by eye, fed by the
// test harness's loopback server with the overview samples (station 7 on
// 10 March 2026): the normal cards from 840 px, the compact ones below.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-overview-cards".
[[nodiscard]] QStringList adminOverviewGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderAdminOverviewGalleryPage(const QString &page, QSize windowSize);
