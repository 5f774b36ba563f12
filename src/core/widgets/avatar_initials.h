#pragma once

// Person names, shortened one way everywhere, and the round initials avatar.
//
//   initialsOf(u"Anna Maria Huber")   // "AH"
//   shortNameOf(u"Anna Maria Huber")  // "Anna H."

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// Upper-case initials: the first two characters of a single word, else the
// first characters of the first and the last word; "?" for a blank name.
// Characters are what the user sees (grapheme clusters): a letter with its
// combining accents or an emoji sequence stays whole.
[[nodiscard]] QString initialsOf(const QString &name);
// The first word, a blank and the last word's first character with ".";
// the trimmed name when it has fewer than two words.
[[nodiscard]] QString shortNameOf(const QString &name);

class AvatarInitials final : public QWidget {
    Q_OBJECT
public:
    AvatarInitials(const QString &name, qreal diameter, std::optional<QColor> fill = std::nullopt,
                   bool ring = false, QWidget *parent = nullptr);

    // Paints the circle into the square of side min(width, height) centred in box.
    static void paint(QPainter &painter, const QRectF &box, const QString &name,
                      const std::optional<QColor> &fill = std::nullopt, bool ring = false);

    void setDiameter(qreal diameter);
    [[nodiscard]] qreal diameter() const { return m_diameter; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_diameter;
    std::optional<QColor> m_fill;
    bool m_ring;
};
