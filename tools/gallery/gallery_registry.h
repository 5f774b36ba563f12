#pragma once

// What the gallery's page sets register (walked by gallery_list.cpp the way
// the application walks the features): a page drawn at a window size, and
// the roster pages of --roster, drawn at their own sizes. A second page of
// one name throws, like every claim of the registry.

#include "core/shell/feature_registry.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

struct GalleryPage {
    std::function<QImage(QSize windowSize)> render;
};

struct GalleryRosterPage {
    std::function<QImage()> render;
};

// Every name of a set, drawn by the set's render function.
inline void addGalleryPages(FeatureRegistry &registry, const QStringList &names,
                            QImage (*render)(const QString &page, QSize windowSize))
{
    for (const QString &name : names)
        registry.add(name, GalleryPage{[render, name](QSize windowSize) { return render(name, windowSize); }});
}
