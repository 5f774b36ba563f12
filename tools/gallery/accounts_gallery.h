#pragma once

// The time accounts' tiles and chips on sample data, for review by eye.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "account-tiles".
[[nodiscard]] QStringList accountsGalleryPages();
// The page drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderAccountsGalleryPage(const QString &page, QSize windowSize);
