#pragma once

// The plan's forms and panels for review by eye: a page with the shift-type
// picker, the time fields, the hours indicator, notices and the save
// feedback, and the weeks sheet and the save feedback as they open over a
// window of a given size.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// "plan-forms", "weeks-sheet", "quick-save" (the message after a save with
// findings), "save-feedback" (the panel its "Details" opens), the cell editor
// ("cell-editor-type", "cell-editor-own-time", "cell-editor-wish") and the
// pool duty editor ("pool-editor-search", "pool-editor-create",
// "pool-editor-picked").
[[nodiscard]] QStringList planGalleryPages();
// The page "plan-forms" for a window of that width (one column below 840 px);
// the caller owns it.
[[nodiscard]] QWidget *buildPlanFormsGallery(int width);
// One of planGalleryPages() drawn at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderPlanGalleryPage(const QString &page, QSize windowSize);
