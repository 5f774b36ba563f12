#pragma once

// Every shared control on one page, for review by eye. The overlays (dialogs,
// sheets, snack bars) live in a window, so each is shown in a small window of
// its own and pasted into the page.

#include <QImage>

class QWidget;

class QString;

// A titled block of the gallery, and the page background under it; shared
// by the gallery's pages.
[[nodiscard]] QWidget *gallerySection(const QString &title, QWidget *body);
QWidget *galleryPageBackground(QWidget *content);

// The page of inline controls; the caller owns it.
[[nodiscard]] QWidget *buildWidgetGallery();
// The page plus the overlays, drawn into one picture.
[[nodiscard]] QImage renderWidgetGallery();
