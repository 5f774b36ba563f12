#pragma once

// A colour out of the administration's palette of 17 named colours, as
// round swatches in a wrapping row. A current colour outside the palette
// (also one that is no colour at all) stays choosable as an 18th swatch,
// "Aktuelle Farbe". Values are "#" and six upper-case hex digits.
//
//   auto *picker = new ColorPalettePicker(rule.ringColor, u"Rahmenfarbe"_s);
//   connect(picker, &ColorPalettePicker::colorChosen, this, [this](const QString &c) { setRingColor(c); });

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;

struct PaletteColor {
    QString name;
    QString value;
    friend bool operator==(const PaletteColor &, const PaletteColor &) = default;
};

// The 17 colours, in their order.
[[nodiscard]] const QList<PaletteColor> &adminColorPalette();
// The palette's name of a colour (any letter case), or none.
[[nodiscard]] std::optional<QString> paletteColorName(const QString &color);
// The swatches for current: the palette, and "Aktuelle Farbe" when current
// (upper-cased) is none of its values.
[[nodiscard]] QList<PaletteColor> paletteSwatches(const QString &current);

class ColorSwatch final : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const PaletteColor &entry, QWidget *parent = nullptr);
    [[nodiscard]] const PaletteColor &entry() const { return m_entry; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteColor m_entry;
};

class ColorPalettePicker final : public QWidget {
    Q_OBJECT
public:
    explicit ColorPalettePicker(const QString &current, const QString &label = {}, QWidget *parent = nullptr);

    void setCurrentColor(const QString &current);
    [[nodiscard]] QString currentColor() const { return m_current; }
    [[nodiscard]] QList<ColorSwatch *> swatches() const { return m_swatches; }

Q_SIGNALS:
    void colorChosen(const QString &color);

private:
    void rebuild();

    QString m_current;
    QWidget *m_row;
    QList<ColorSwatch *> m_swatches;
};
