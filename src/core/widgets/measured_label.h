#pragma once

// A plain-text label that wraps and remembers what it measured. QLabel lays
// its text out again for every height a layout asks for, and one layout pass
// asks each label several times at a handful of widths; a detail view's
// labels also come back to the same few texts (notes, empty states). This one
// measures each text once per width, and its size hints once, for the last
// few texts at the same font and spacing.

#include <QLabel>

#include <array>
#include <optional>

class MeasuredLabel : public QLabel {
    Q_OBJECT
public:
    explicit MeasuredLabel(const QString &text = {}, QWidget *parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    // What the measures depend on besides the text, the style and the font's
    // resolution, whose changes arrive as events; QLabel's setters are not virtual.
    struct Settings {
        QFont font;
        Qt::Alignment alignment;
        bool wordWrap = false;
        int indent = 0;
        int margin = 0;
        int maximumWidth = 0;  // bounds the width a wrapped text's size hint tries
        Qt::TextFormat format = Qt::PlainText;
        bool operator==(const Settings &) const = default;
    };
    // One text's measures: heights by width (the oldest overwritten first) and the hints.
    struct Measures {
        QString text;
        bool used = false;
        std::array<std::pair<int, int>, 8> heights{};
        int nextHeight = 0;
        std::optional<QSize> hint;
        std::optional<QSize> minimumHint;
    };

    [[nodiscard]] Measures &measuresOfText() const;
    void forget() const;

    mutable Settings m_settings;
    mutable std::array<Measures, 4> m_measures{};
    mutable int m_nextMeasures = 0;
};
