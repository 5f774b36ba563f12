/*
 * Gives painted controls fonts of exact pixel size, cached text widths, plain tool tips and
 * single-line drawing. Fractional sizes are stored in points, and fontPixelSize() undoes that
 * conversion.
 */
#include "core/widgets/paint_helpers.h"

#include "core/theme/design_tokens.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

// Example: 12.5 px is stored as 9.375 pt, while 13 px stays a pixel size.
QFont styleFont(const TextStyle &style, qreal pixelSize, int weight)
{
    QFont font = style.withWeight(weight).withPixelSize(pixelSize).font();
    // QFont keeps pixel sizes whole; a fractional size goes in as points at 96 dpi.
    if (std::abs(pixelSize - std::round(pixelSize)) > 0.01)
        font.setPointSizeF(pixelSize * 72.0 / 96.0);
    return font;
}

QFont roleFont(TextRole role, qreal pixelSize, int weight)
{
    return styleFont(DesignTokens::of().textStyle(role), pixelSize, weight);
}

// pixelSize() is -1 for a font set in points, so 9.375 pt comes back as 12.5 px.
qreal fontPixelSize(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

qreal textAdvance(const QFont &font, const QString &text)
{
    // Painted tables measure the same few texts again on every rebuild;
    // shaping them is what costs. Bounded, one cache per thread.
    using Key = std::pair<QFont, QString>;
    static constexpr qsizetype kCapacity = 8192;
    thread_local QHash<Key, qreal> advances;
    Key key{font, text};
    if (const auto it = advances.constFind(key); it != advances.constEnd())
        return *it;
    // A full cache is dropped whole; the texts still in use are simply measured again.
    if (advances.size() >= kCapacity)
        advances.clear();
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    advances.insert(std::move(key), advance);
    return advance;
}

QString plainToolTip(const QString &text)
{
    // Stays empty so that no tool tip appears, instead of one holding bare markup.
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

void drawCentredLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                     const QColor &color, bool strike)
{
    QFont f = font;
    f.setStrikeOut(strike);
    painter.save();
    painter.setFont(f);
    painter.setPen(color);
    // TextDontClip lets a text wider than rect run over both sides rather than lose its ends.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    painter.restore();
}
