#pragma once

// A layout that places its items in reading order and starts a new line
// where the next item would not fit. Its height follows its width, so a
// parent layout gives it the lines it needs. Items keep their size hint
// (within their minimum and maximum width); an item wider than the line is
// narrowed to the line, never below its minimum.
//
//   auto *options = new FlowLayout(8, 8);
//   for (...) options->addWidget(new Option(...));
//   column->addLayout(options);

#include <QLayout>
#include <QList>

class FlowLayout final : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(int horizontalSpacing = 8, int verticalSpacing = 8, QWidget *parent = nullptr);
    ~FlowLayout() override;

    [[nodiscard]] int horizontalSpacing() const { return m_horizontal; }
    [[nodiscard]] int verticalSpacing() const { return m_vertical; }

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] int count() const override { return int(m_items.size()); }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override;
    [[nodiscard]] QLayoutItem *takeAt(int index) override;

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSize() const override;
    // All items on one line.
    [[nodiscard]] QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect (placing them when apply is set) and gives the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_horizontal;
    int m_vertical;
};
