/*
 * Offers colours as round, checkable swatches and reports a click without adopting it. The picker
 * keeps its current value in upper case, makes one swatch for each entry of paletteSwatches() and
 * checks the one whose value is equal. A click leaves through colorChosen(); the check mark moves
 * only when the owner answers with setCurrentColor(), which rebuilds the row.
 */
#include "features/admin/widgets/color_palette_picker.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kSwatch = 34;
constexpr int kCheck = 18;
} // namespace

const QList<PaletteColor> &adminColorPalette()
{
    // Stored and sent values: data, not theme colours.
    static const QList<PaletteColor> palette = {
        {QStringLiteral("Rot"), QStringLiteral("#E8343A")},       {QStringLiteral("Grün"), QStringLiteral("#34A65F")},
        {QStringLiteral("Blau"), QStringLiteral("#1E7FE6")},      {QStringLiteral("Schiefer"), QStringLiteral("#2F4253")},
        {QStringLiteral("Nachtblau"), QStringLiteral("#4A6A8A")}, {QStringLiteral("Orange"), QStringLiteral("#F0A020")},
        {QStringLiteral("Violett"), QStringLiteral("#7B4FC9")},   {QStringLiteral("Türkis"), QStringLiteral("#13A3A3")},
        {QStringLiteral("Braun"), QStringLiteral("#8A5A3C")},     {QStringLiteral("Grau"), QStringLiteral("#7C8FA3")},
        {QStringLiteral("Hellblau"), QStringLiteral("#DCEBFB")},  {QStringLiteral("Hellgrün"), QStringLiteral("#DDF2E5")},
        {QStringLiteral("Apricot"), QStringLiteral("#FCE9D9")},   {QStringLiteral("Lavendel"), QStringLiteral("#EDE7F8")},
        {QStringLiteral("Hellgrau"), QStringLiteral("#EEF1F4")},  {QStringLiteral("Sand"), QStringLiteral("#FFF2D9")},
        {QStringLiteral("Rosé"), QStringLiteral("#FDE3E4")},
    };
    return palette;
}

std::optional<QString> paletteColorName(const QString &color)
{
    // The palette holds upper-case values, so raising the input is enough for a plain comparison:
    // "#e8343a" becomes "#E8343A" and yields "Rot".
    const QString upper = color.toUpper();
    for (const PaletteColor &entry : adminColorPalette()) {
        if (entry.value == upper)
            return entry.name;
    }
    return std::nullopt;
}

QList<PaletteColor> paletteSwatches(const QString &current)
{
    // A copy, so that the entry appended below never reaches the shared static palette.
    QList<PaletteColor> swatches = adminColorPalette();
    const QString upper = current.toUpper();
    // "#1e7fe6" is found as "Blau" and leaves 17 swatches; "#123456" is not found and becomes the
    // 18th. An empty text is not found either and gets a swatch with an empty value.
    if (!paletteColorName(upper))
        swatches.push_back({QStringLiteral("Aktuelle Farbe"), upper});
    return swatches;
}

ColorSwatch::ColorSwatch(const PaletteColor &entry, QWidget *parent) : QAbstractButton(parent), m_entry(entry)
{
    // The swatch paints no text, so tooltip and accessible name carry it, for example "Rot
    // (#E8343A)".
    const QString description = QStringLiteral("%1 (%2)").arg(entry.name, entry.value);
    setObjectName(QStringLiteral("color-") + entry.value);
    setCheckable(true);
    setPlainToolTip(this, description);
    setAccessibleName(description);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kSwatch, kSwatch);
    exposeAsSelectable(this, SelectableRole::Button);
}

QSize ColorSwatch::sizeHint() const
{
    return {kSwatch, kSwatch};
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    const QColor fill = parseHexColor(m_entry.value);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = isChecked() ? 3 : 1;
    // A pen is centred on its outline, so the circle is inset by half the border to keep the
    // stroke inside the widget. Checked, the border of 3 insets by 1.5 on each side and leaves an
    // ellipse 31 across in the 34 px square.
    const QRectF circle = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setBrush(fill);
    painter.setPen(QPen(isChecked() ? t.scheme().primary : t.panels().swatchBorder, border));
    painter.drawEllipse(circle);
    if (isChecked()) {
        // Centred: (34 - 18) / 2 leaves 8 px around the check mark.
        const QRectF check((width() - kCheck) / 2.0, (height() - kCheck) / 2.0, kCheck, kCheck);
        paintIcon(painter, check, Icon::Check, contrastingTextColor(fill));
    }
    paintFocusRing(painter, *this, std::min(width(), height()) / 2.0);
}

ColorPalettePicker::ColorPalettePicker(const QString &current, const QString &label, QWidget *parent)
    : QWidget(parent), m_current(current.toUpper())
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(QStringLiteral("color-palette-picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    if (!label.isEmpty()) {
        auto *heading = new QLabel(label, this);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(t.textStyle(TextRole::LabelMedium).font(heading->font()));
        column->addWidget(heading);
    }
    m_row = new QWidget(this);
    auto *flow = new FlowLayout(8, 8, m_row);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_row);
    rebuild();
}

void ColorPalettePicker::setCurrentColor(const QString &current)
{
    const QString upper = current.toUpper();
    // An unchanged colour keeps the existing swatches, and with them the keyboard focus one of
    // them may have.
    if (upper == m_current)
        return;
    m_current = upper;
    rebuild();
}

void ColorPalettePicker::rebuild()
{
    for (ColorSwatch *swatch : std::as_const(m_swatches)) {
        m_row->layout()->removeWidget(swatch);
        // Deferred, because a rebuild can run inside the clicked signal of one of these swatches,
        // when the owner answers colorChosen() with setCurrentColor() at once. Leaving the layout
        // first keeps the old swatches from taking up space beside the new ones.
        swatch->deleteLater();
    }
    m_swatches.clear();
    for (const PaletteColor &entry : paletteSwatches(m_current)) {
        auto *swatch = new ColorSwatch(entry, m_row);
        swatch->setChecked(entry.value == m_current);
        // A checkable button has already toggled itself when clicked arrives: with blue current, a
        // click on red would leave both checked, and a click on blue would leave none. The value
        // is captured as a copy because entry belongs to a list that ends with this loop.
        connect(swatch, &QAbstractButton::clicked, this, [this, value = entry.value] {
            // The picker shows what the form says: re-check until it answers.
            for (ColorSwatch *s : std::as_const(m_swatches))
                s->setChecked(s->entry().value == m_current);
            Q_EMIT colorChosen(value);
        });
        m_row->layout()->addWidget(swatch);
        m_swatches << swatch;
    }
}
