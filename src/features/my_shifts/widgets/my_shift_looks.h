#pragma once

// The small building blocks the own-shift views share: a plain-text label in
// a size, weight and colour, the fixed weekday abbreviations, and a button
// whose face is a rounded card.

#include "core/theme/text_color.h"
#include "core/widgets/content_button.h"

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QString>

class QDate;
class QHBoxLayout;
struct MyShiftsColors;

// The tokens of the own-shift views.
[[nodiscard]] const MyShiftsColors &myShiftColors();

// Plain text, never rich text: names and titles come from the server.
[[nodiscard]] QLabel *lookLabel(const QString &text, qreal pixelSize, int weight, const QColor &color,
                                QWidget *parent, bool tabular = false);
// A keyed widget holding one row of parts.
struct KeyedRow {
    QWidget *widget;
    QHBoxLayout *line;
};
[[nodiscard]] KeyedRow keyedRow(const QString &key, int spacing, QWidget *parent, QMargins margins = {});
// "Mo" … "So" by the weekday of the date.
[[nodiscard]] QString weekdayAbbreviation(const QDate &date);

// A tappable card: fill, border and radius painted under its layout.
class CardButton : public ContentButton {
    Q_OBJECT
public:
    explicit CardButton(QWidget *parent = nullptr);
    void setFrame(const QColor &fill, const QColor &border, qreal borderWidth, qreal radius);
    [[nodiscard]] qreal borderWidth() const { return m_borderWidth; }
    [[nodiscard]] QColor borderColor() const { return m_border; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::white;
    QColor m_border;
    qreal m_borderWidth = 1;
    qreal m_radius = 8;
};
