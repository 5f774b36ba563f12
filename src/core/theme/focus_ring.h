#pragma once

// The keyboard focus ring, the one look of focus for every control: painted
// controls call it from paintEvent, the application style for the standard
// ones. Never the selection's fill.

#include <QtGlobal>

class QPainter;
class QRectF;
class QWidget;

// A ring in the theme's focus colour just inside rect, with a hairline of
// the canvas inside it so that it shows on a filled control too.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius);
// The same around widget's whole rect, when widget has the focus.
void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius);
