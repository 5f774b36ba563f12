#pragma once

// The staffing rule editor for review by eye: an ordinary rule in the wide
// pane and on the narrow page, a time-window rule, and a dependency group.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "staffing-rule-editor".
[[nodiscard]] QStringList staffingEditorGalleryPages();
// The page at the window size; a null image for an unknown name.
[[nodiscard]] QImage renderStaffingEditorGalleryPage(const QString &page, QSize windowSize);
