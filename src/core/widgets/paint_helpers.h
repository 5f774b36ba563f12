#pragma once

// Small text helpers shared by the painted controls: fonts from theme roles
// at sizes that may have fractions, measuring, and one-line drawing; and the
// focus ring (core/theme/focus_ring.h).

#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The role's font at size (logical pixels, fractions kept) and weight.
[[nodiscard]] QFont roleFont(TextRole role, qreal pixelSize, int weight);
// The same for a style that is already at hand.
[[nodiscard]] QFont styleFont(const TextStyle &style, qreal pixelSize, int weight);
// The font's size in logical pixels.
[[nodiscard]] qreal fontPixelSize(const QFont &font);

[[nodiscard]] qreal textAdvance(const QFont &font, const QString &text);

// A tool tip that shows text as it is: QWidget tool tips render anything
// that looks like markup, and names and notes come from the server.
[[nodiscard]] QString plainToolTip(const QString &text);
// Sets widget's tool tip to plainToolTip(text) and its accessible
// description to the text itself: Qt would describe it by the tool tip's markup.
void setPlainToolTip(QWidget *widget, const QString &text);

// One line, centred in rect, never wrapped; with strike a line through it in the same colour.
void drawCentredLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                     const QColor &color, bool strike = false);

