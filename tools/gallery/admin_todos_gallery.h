#pragma once

// The administration's to-do cards for review by eye, on the loopback
// server (station 7 on 10 March 2026): a card with a row of each kind, one
// of them deciding; the empty card and the one still loading. Wide from
// 840 px, the compact cards below.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-todos".
[[nodiscard]] QStringList adminTodosGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderAdminTodosGalleryPage(const QString &page, QSize windowSize);
