#pragma once

// The one-time sheet of freshly made login codes for review by eye: a
// single code with its QR picture (a dialog from 840 px, a bottom sheet
// narrower) and three codes of a station as a list.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "login-code-sheet", "login-code-sheet-list".
[[nodiscard]] QStringList loginCodesGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderLoginCodesGalleryPage(const QString &page, QSize windowSize);
