#pragma once

// The text styles and plain labels that the sick-report pieces share.

#include <QString>

class QColor;
class QLabel;
class QWidget;
struct TextStyle;

[[nodiscard]] TextStyle sickTextStyle(qreal pixelSize, int weight = 400);
// A plain-text label (server and user text never renders as markup).
[[nodiscard]] QLabel *sickPlainLabel(const QString &text, qreal pixelSize, int weight, const QColor &color,
                                     QWidget *parent);
