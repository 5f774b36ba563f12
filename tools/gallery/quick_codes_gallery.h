#pragma once

// The quick login codes for review by eye, on the loopback server: the
// entry form with three people (a dialog from 840 px, a page narrower) and
// the result after three codes were made.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "quick-login-codes", "quick-login-codes-result".
[[nodiscard]] QStringList quickCodesGalleryPages();
// A null image for an unknown name or when the view did not come.
[[nodiscard]] QImage renderQuickCodesGalleryPage(const QString &page, QSize windowSize);
