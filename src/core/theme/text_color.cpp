/*
 * Changes a widget's text colour, weight or pixel size on a copy of its palette or font, so the
 * other attributes stay; null widgets are ignored.
 */
#include "core/theme/text_color.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

void setTextColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

void setTextWeight(QWidget *widget, int weight)
{
    if (!widget)
        return;
    QFont font = widget->font();
    font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

void setTextPixelSize(QWidget *widget, int pixelSize)
{
    if (!widget)
        return;
    QFont font = widget->font();
    // Qt rejects a size of zero or less with a warning and keeps the copied one.
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}
