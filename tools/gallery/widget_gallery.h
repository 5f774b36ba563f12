#pragma once

// Every shared control on one page, for review by eye. The overlays (dialogs,
// sheets, snack bars) live in a window, so each is shown in a small window of
// its own and pasted into the page.

#include <QImage>
#include <QSize>

class QWidget;

class QString;

// A titled block of the gallery, and the page background under it; shared
// by the gallery's pages.
[[nodiscard]] QWidget *gallerySection(const QString &title, QWidget *body);
QWidget *galleryPageBackground(QWidget *content);

// A page of the gallery: background, margins and the title on top; the
// caller adds its sections to the returned layout.
class QVBoxLayout;
[[nodiscard]] QWidget *galleryPage(const QString &title, QVBoxLayout **layout);
// The content at the window's width, as tall as it needs (at least the
// window's height), drawn at rest without the keyboard focus.
[[nodiscard]] QImage renderGalleryContent(QWidget *content, QSize windowSize);

// The page of inline controls; the caller owns it.
[[nodiscard]] QWidget *buildWidgetGallery();
// The page plus the overlays, drawn into one picture.
[[nodiscard]] QImage renderWidgetGallery();
