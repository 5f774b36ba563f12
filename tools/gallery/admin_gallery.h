#pragma once

// The administration kit for review by eye: every layout control and input
// field of the sections, each notice tone, the busy button's states, the
// palette with 17 and 18 swatches and a detail page laid over its page.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-kit".
[[nodiscard]] QStringList adminGalleryPages();
// The page drawn at the window width (one column below 840 px); a null image for an unknown name.
[[nodiscard]] QImage renderAdminGalleryPage(const QString &page, QSize windowSize);
