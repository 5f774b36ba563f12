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
//   level->setLeadingMark(10, [](QPainter &p, const QRectF &box) { RuleSeveritySquare::paint(p, box, …); });

#include <QAbstractButton>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { Choice, Filter };

    explicit ChoiceChip(const QString &label, QWidget *parent = nullptr, Form form = Form::Choice);

    [[nodiscard]] Form form() const { return m_form; }
    // A small mark of the caller's drawn before the label (a colour square),
    // in a square of side logical pixels.
    using MarkPainter = std::function<void(QPainter &painter, const QRectF &square)>;
    void setLeadingMark(qreal side, MarkPainter paint);

    [[nodiscard]] static QSizeF measure(const QString &label, bool selected, Form form = Form::Choice);
    static void paint(QPainter &painter, const QRectF &box, const QString &label, bool selected, bool hovered,
                      bool focused, Form form = Form::Choice);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Form m_form;
    qreal m_markSide = 0;
    MarkPainter m_mark;
};
