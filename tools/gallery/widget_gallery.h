#pragma once

// Every shared control on one page, for review by eye. The overlays (dialogs,
// sheets, snack bars) live in a window, so each is shown in a small window of
// its own and pasted into the page.

#include <QImage>

class QWidget;

// The page of inline controls; the caller owns it.
[[nodiscard]] QWidget *buildWidgetGallery();
// The page plus the overlays, drawn into one picture.
[[nodiscard]] QImage renderWidgetGallery();
