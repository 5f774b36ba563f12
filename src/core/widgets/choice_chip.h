#pragma once

// A pill that picks one choice of a small set (quick filters): outlined,
// selected with the accent border and fill and a bold label. Announced as a
// selectable button, selected while checked.
//
//   auto *chip = new ChoiceChip(u"Nur ich"_s, this);
//   chip->setChecked(true);
//   connect(chip, &QAbstractButton::clicked, this, [this] { … });

#include <QAbstractButton>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString &label, QWidget *parent = nullptr);

    [[nodiscard]] static QSizeF measure(const QString &label, bool selected);
    static void paint(QPainter &painter, const QRectF &box, const QString &label, bool selected, bool hovered,
                      bool focused);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
