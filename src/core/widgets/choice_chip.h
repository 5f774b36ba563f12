#pragma once

// A pill that picks one choice of a small set (quick filters): outlined,
// selected with the accent border and fill and a bold label. Announced as a
// selectable button, selected while checked. The filter form (one of several
// chips that toggle on their own) shows a check mark before the label while
// selected.
//
//   auto *chip = new ChoiceChip(u"Nur ich"_s, this);
//   chip->setChecked(true);
//   connect(chip, &QAbstractButton::clicked, this, [this] { … });
//   auto *day = new ChoiceChip(u"Mo"_s, this, ChoiceChip::Form::Filter);

#include <QAbstractButton>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { Choice, Filter };

    explicit ChoiceChip(const QString &label, QWidget *parent = nullptr, Form form = Form::Choice);

    [[nodiscard]] Form form() const { return m_form; }

    [[nodiscard]] static QSizeF measure(const QString &label, bool selected, Form form = Form::Choice);
    static void paint(QPainter &painter, const QRectF &box, const QString &label, bool selected, bool hovered,
                      bool focused, Form form = Form::Choice);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Form m_form;
};
