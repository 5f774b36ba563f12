#pragma once

// A small pill that tags a row: filled (the colour at 12 % with a border at
// 50 %) or outlined (a border in the colour). Icon and label in the colour;
// the label stays on one line and ends in an ellipsis when space runs out.

#include "core/widgets/icons.h"

#include <QColor>
#include <QWidget>

#include <optional>

class TagChip final : public QWidget {
    Q_OBJECT
public:
    explicit TagChip(const QString &label, std::optional<QColor> color = std::nullopt,
                     std::optional<Icon> icon = std::nullopt, bool outlined = false, QWidget *parent = nullptr);

    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] bool outlined() const { return m_outlined; }
    // The label as painted at the current width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] int textRoom() const;

    QString m_label;
    QColor m_color;
    std::optional<Icon> m_icon;
    bool m_outlined;
};
