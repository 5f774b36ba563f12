#pragma once

// The two marks of a sick day: the red "K" corner badge of roster cells and
// previews, and the "krank" pill of lists; and SickPill, the sick reports'
// pill with any text and colours (a style of Pill) (the market's status pills use it too). Their sizes never follow the
// system's text scale, so that they always fit their cell.

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class Pill;
struct PillData;
class QPainter;

class SickCornerBadge final : public QWidget {
    Q_OBJECT
public:
    explicit SickCornerBadge(qreal size, std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    // Paints the badge into the square of side min(width, height) at the box's top left.
    static void paint(QPainter &painter, const QRectF &box, const std::optional<QColor> &color = std::nullopt);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    std::optional<QColor> m_color;
};

// "krank" beside a day: red on pale red, fully rounded; compact (in a
// calendar cell) smaller, with a thinner border and small corners.
[[nodiscard]] PillData sickDayPillData(bool compact);
[[nodiscard]] Pill *sickDayPill(bool compact = false, QWidget *parent = nullptr);

// A fully rounded pill with one line of text, cut with an ellipsis when the
// pill is narrower than its text. Red on pale red unless colours are given.
[[nodiscard]] Pill *sickPill(const QString &text, std::optional<QColor> fill = std::nullopt,
                             std::optional<QColor> textColor = std::nullopt, QWidget *parent = nullptr);
