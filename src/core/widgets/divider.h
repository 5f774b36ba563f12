#pragma once

// The one hairline between rows, sections and panes: one pixel (or
// thickness) across, painted in the token's divider colour unless the caller
// names a colour of its own (a feature's set). It stretches along its
// orientation and keeps its thickness.
//
//   column->addWidget(divider(Qt::Horizontal));
//   row->addWidget(divider(Qt::Vertical, {.color = swapColors().tileBorder}));

#include <QColor>
#include <QWidget>

#include <optional>

struct DividerOptions {
    std::optional<QColor> color{};  // else DesignTokens::divider()
    int thickness = 1;
};

class Divider final : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation, DividerOptions options = {}, QWidget *parent = nullptr);

    [[nodiscard]] Qt::Orientation orientation() const { return m_orientation; }
    [[nodiscard]] QColor color() const;
    void setColor(const QColor &color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    DividerOptions m_options;
};

[[nodiscard]] Divider *divider(Qt::Orientation orientation, DividerOptions options = {}, QWidget *parent = nullptr);
