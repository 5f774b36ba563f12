#pragma once

// A plain-text label that wraps and remembers its measured heights. QLabel
// lays its text out again for every height a layout asks for, and one layout
// pass asks each label several times at a handful of widths; this one
// measures each width once per text, font and spacing.

#include <QLabel>

#include <array>

class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(const QString &text = {}, QWidget *parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    // What a measured height depends on besides the font and the style, whose
    // changes arrive as events; setText and the setters of QLabel are not virtual.
    struct Inputs {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        bool wordWrap = false;
        int indent = 0;
        int margin = 0;
        Qt::TextFormat format = Qt::PlainText;
        bool operator==(const Inputs &) const = default;
    };
    [[nodiscard]] Inputs inputs() const;

    mutable Inputs m_measured;
    // Width and height pairs, the oldest overwritten first; kFree marks a free slot.
    mutable std::array<std::pair<int, int>, 8> m_heights{};
    mutable int m_next = 0;
    void forget() const;
};
