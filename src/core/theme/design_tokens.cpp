/*
 * Supplies the colours, text styles and card drawing that custom-painted widgets ask for, and the
 * colour arithmetic behind them. DesignTokens::of hands out one shared object. Its colour groups
 * are function-local statics, each filled by a make function on first use, while single colours
 * and text styles are built anew on each call. Shift chips take a longer path: a table of known
 * types is tried first, then a fill and a text colour are computed and measured with
 * relativeLuminance and contrastRatio. Text styles hold optional values that are laid over a base
 * font only when font() is called.
 */
#include "core/theme/design_tokens.h"
#include "core/theme/palette.h"

#include "core/models/common_enums.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <array>
#include <cctype>
#include <cmath>

namespace {

// The base palette by its plain names, in this file only.
using namespace palette;

// colleagueAvatar divides by the size of this list, so adding, removing or reordering entries
// gives existing ids other colours.
constexpr std::array<QRgb, 6> kAvatarColors = {
    opaque(0x1666C2), opaque(0x1B6A3C), opaque(0x8A3B0E),
    opaque(0x5A3E8C), opaque(0x2F4253), opaque(0x0E6A73),
};

// One row of the chip table. Codes must be written in upper case, because shiftChipPalette
// upper-cases the code it looks up before comparing.
struct FixedChipPalette {
    const char *code;
    // Compared with QColor::rgba(), alpha included, so a translucent variant of the same colour
    // does not match the row and gets a computed chip.
    QRgb typeColor;
    QRgb fill;
    QRgb text;
};

// Known shift types get hand-picked chips; a code counts only with its colour.
constexpr std::array<FixedChipPalette, 7> kFixedChipPalettes = {{
    {"HD", opaque(0x1E7FE6), opaque(0xDCEBFB), opaque(0x0E4A86)},
    {"T", opaque(0x1E7FE6), opaque(0xDCEBFB), opaque(0x0E4A86)},
    {"F", opaque(0x5AA9F0), opaque(0xDDF2E5), opaque(0x1B6A3C)},
    {"S", opaque(0xF0A020), opaque(0xFCE9D9), opaque(0x8A3B0E)},
    {"ND", opaque(0x2F4253), opaque(0x2F4253), opaque(0xFFFFFF)},
    {"U", opaque(0x34A65F), opaque(0xDDF2E5), opaque(0x1B6A3C)},
    {"K", opaque(0xE8343A), opaque(0xFEE4E2), opaque(0xB42318)},
}};

// Share of the type colour in a light chip's fill, the rest being white. A channel of 0 becomes
// 255 * 0.84 = 214 and one of 255 stays 255, so such fills are always pale.
constexpr double kChipFillOpacity = 0.16;
// Type colours with a luminance below this fill the chip themselves and carry white text; from
// this value upwards the chip is a pale tint with dark text.
constexpr double kChipDarkLuminance = 0.25;
// A ratio as contrastRatio gives it, from 1 to 21. It steers the text colour of tinted chips only.
constexpr double kChipMinContrast = 4.5;

// The QColor constructor ignores the alpha byte of a QRgb and makes the colour opaque, so the
// opacity given here is the only one that counts.
QColor withAlpha(QRgb rgb, double opacity)
{
    QColor color(rgb);
    color.setAlphaF(float(opacity));
    return color;
}

// Undoes the sRGB gamma curve for one channel in the range 0 to 1. Near black the curve is a
// straight line: 10/255 = 0.0392 is divided by 12.92 and gives about 0.003, while 11/255 already
// takes the power branch.
double linearChannel(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// 8-bit channels, so that what is measured is what gets painted.
QColor toRgb8(const QColor &color)
{
    // The detour through QRgb drops QColor's finer precision and turns a colour made from HSL into
    // plain RGB. Alpha is kept.
    return QColor::fromRgba(color.rgba());
}

// Roles chained in one assignment share a colour on purpose, so changing one of them alone means
// taking it out of its chain. Most surface roles are white; only surfaceDim and
// surfaceContainerHighest take the page grey.
ColorScheme makeScheme()
{
    ColorScheme s;
    s.primary = QColor(kBrandBlue);
    s.onPrimary = s.onSecondary = s.onTertiary = s.onError = QColor(kWhite);
    s.surface = s.surfaceBright = s.surfaceContainerLowest = s.surfaceContainerLow = QColor(kWhite);
    s.surfaceContainer = s.surfaceContainerHigh = s.onInverseSurface = QColor(kWhite);
    s.primaryContainer = s.secondaryContainer = QColor(kPaleBlue);
    s.onPrimaryContainer = s.onSecondaryContainer = QColor(kNavy);
    s.secondary = QColor(kDeepSlate);
    s.tertiary = QColor(kGreen);
    s.error = QColor(kErrorRed);
    s.errorContainer = QColor(kRoseFill);
    s.onErrorContainer = QColor(kDarkRed);
    s.onSurface = s.inverseSurface = QColor(kInk);
    s.onSurfaceVariant = QColor(kSlate);
    s.surfaceDim = s.surfaceContainerHighest = QColor(kPageGrey);
    s.outline = QColor(kBorderGrey);
    s.outlineVariant = QColor(kDividerGrey);
    s.inversePrimary = QColor(kSkyBlue);
    // Alpha 0, so whatever is painted with the shadow or tint role leaves no mark.
    s.shadow = s.surfaceTint = QColor(Qt::transparent);
    // fromRgba keeps the alpha of the constant, which the plain QColor(QRgb) constructor used for
    // the other roles would discard.
    s.scrim = QColor::fromRgba(kScrimInk);
    return s;
}

// Base for the styles of textStyle(). The line height is a factor of the pixel size, not a length:
// 14 with 1.45 gives lines of 20.3 pixels.
TextStyle themeStyle(qreal size, int weight, qreal lineHeight, QRgb color = kInk)
{
    TextStyle style;
    style.family = QString::fromLatin1(kUiFontFamily);
    style.pixelSize = size;
    style.weight = weight;
    style.lineHeight = lineHeight;
    // An explicit 0 differs from an unset value: font() then resets the spacing of the base font
    // instead of inheriting it.
    style.letterSpacing = 0;
    style.color = QColor(color);
    style.tabularFigures = true;
    return style;
}

} // namespace

// Copies the base font and overrides only what the style sets, so a partly filled style inherits
// everything else from the widget or painter font passed in.
QFont TextStyle::font(const QFont &base) const
{
    QFont result = base;
    // A named family wins. The tabular flag alone switches to the UI family, and without either
    // the base font's families stay.
    if (family)
        result.setFamilies({*family});
    else if (tabularFigures)
        result.setFamilies({QString::fromLatin1(kUiFontFamily)});
    // QFont takes whole pixel sizes and rejects values of zero or less, so 14.5 becomes 15 and 0.4
    // is raised to 1.
    if (pixelSize)
        result.setPixelSize(qMax(1, qRound(*pixelSize)));
    // Qt 6 accepts weights from 1 to 1000 only; values outside are clamped to the nearer end.
    if (weight)
        result.setWeight(QFont::Weight(qBound(1, *weight, 1000)));
    // Absolute spacing adds pixels between letters; the percentage type would read the same number
    // as a scale.
    if (letterSpacing)
        result.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    if (italic)
        result.setItalic(*italic);
    return result;
}

// Builds on the font that font() returns, so the factor is applied to the rounded, clamped size
// and not to the raw value of the style. Without a line height the result is the font size itself,
// not the font's natural line spacing.
qreal TextStyle::lineHeightPixels(const QFont &base) const
{
    const QFont f = font(base);
    // pixelSize() is -1 for a font sized in points. Such a size is converted at a fixed 96 dpi, so
    // 12 points count as 16 pixels whatever the screen.
    const qreal size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    return lineHeight ? size * *lineHeight : size;
}

// Like the other two with functions, returns a changed copy and leaves the original alone, so
// calls can be chained on a style from textStyle().
TextStyle TextStyle::withPixelSize(qreal size) const
{
    TextStyle copy = *this;
    copy.pixelSize = size;
    return copy;
}

TextStyle TextStyle::withWeight(int value) const
{
    TextStyle copy = *this;
    copy.weight = value;
    return copy;
}

// The colour does not reach the QFont that font() builds; whoever draws the text has to apply it
// separately.
TextStyle TextStyle::withColor(const QColor &value) const
{
    TextStyle copy = *this;
    copy.color = value;
    return copy;
}

// colorToHex drops alpha, so two palettes that differ only in transparency give the same text.
QString ShiftChipPalette::toString() const
{
    return QStringLiteral("ShiftChipPalette(%1, %2)").arg(colorToHex(fill), colorToHex(text));
}

// Draws fill and border in one call and keeps both within rect. The painter gets its pen, brush
// and render hints back afterwards.
void CardDecoration::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the outline it draws, so half the border would fall outside rect. With a
    // width of 1 and a radius of 12 the outline moves in by 0.5 and its corners use 11.5, which
    // puts the outer edge of the stroke back on rect with radius 12.
    const qreal inset = borderWidth / 2;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    // A QPen of width 0 still draws a one-pixel line, so a card without a border needs NoPen.
    painter.setPen(borderWidth > 0 ? QPen(borderColor, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(color);
    painter.drawRoundedRect(inner, qMax<qreal>(0, radius - inset), qMax<qreal>(0, radius - inset));
    painter.restore();
}

// Shortcut for partial repaints: when the exposed parts touch only the flat inside of the card,
// they are filled as plain rectangles without drawing the rounded outline. An empty region paints
// nothing.
void CardDecoration::paint(QPainter &painter, const QRectF &rect, const QRegion &exposed) const
{
    // A pixel's margin more than the antialiased border and the corner's curve reach.
    const qreal edge = borderWidth + 2;
    const qreal corner = radius + 2;
    // The two rectangles form a cross that leaves out the border and the corners. For a card of
    // 200 by 100 with border 1 and radius 12, edge is 3 and corner 14: wide spans x 3 to 197 and y
    // 14 to 86, tall spans x 14 to 186 and y 3 to 97.
    const QRectF wide = rect.adjusted(edge, corner, -edge, -corner);
    const QRectF tall = rect.adjusted(corner, edge, -corner, -edge);
    for (const QRect &part : exposed) {
        // Each part must fit entirely into one arm of the cross. A part that reaches the border, a
        // corner or the outside of the card fails both tests and leads to a full paint.
        if (!wide.contains(QRectF(part)) && !tall.contains(QRectF(part))) {
            paint(painter, rect);
            return;
        }
    }
    // Filling starts only after all parts have passed the test, so a translucent colour is not
    // laid down once here and again by the full paint. The rectangles of a QRegion do not overlap
    // either.
    for (const QRect &part : exposed)
        painter.fillRect(part, color);
}

// Yields declarations without a selector, so the caller decides which widget they apply to.
// Colours are written as #AARRGGBB, the order Qt expects, which keeps a translucent fill
// translucent. The arg calls fill the placeholders in ascending order and must stay in this
// sequence.
QString CardDecoration::styleSheet() const
{
    return QStringLiteral("background-color: %1; border: %2px solid %3; border-radius: %4px;")
        .arg(color.name(QColor::HexArgb))
        .arg(borderWidth)
        .arg(borderColor.name(QColor::HexArgb))
        .arg(radius);
}

// The widget has no influence on the result: every caller gets the same object, which lives until
// the program ends, so the reference may be kept.
const DesignTokens &DesignTokens::of(const QWidget *context)
{
    Q_UNUSED(context);
    static const DesignTokens tokens;
    return tokens;
}

// The switch has no default, so compilers that check enum switches can report a new severity
// without a case. The return after it catches values outside the enum and treats them as Unclear.
// severityRing and severityFill are built the same way.
QColor DesignTokens::severityText(Severity severity) const
{
    switch (severity) {
    case Severity::Violation: return QColor(kDarkRed);
    case Severity::Warning: return QColor(kDarkAmber);
    case Severity::Unclear: return QColor(kUnclearText);
    case Severity::Info: return QColor(kNavy);
    }
    return QColor(kUnclearText);
}

QColor DesignTokens::severityRing(Severity severity) const
{
    switch (severity) {
    case Severity::Violation: return QColor(kRed);
    case Severity::Warning: return QColor(kAmber);
    case Severity::Unclear: return QColor(kGrey);
    case Severity::Info: return QColor(kBrandBlue);
    }
    return QColor(kGrey);
}

// Unclear gets the same white as the roster's plainFill, so in a cell only its ring sets it apart.
QColor DesignTokens::severityFill(Severity severity) const
{
    switch (severity) {
    case Severity::Violation: return QColor(kRoseFill);
    case Severity::Warning: return QColor(kAmberFill);
    case Severity::Unclear: return QColor(kWhite);
    case Severity::Info: return QColor(kInfoFill);
    }
    return QColor(kWhite);
}

// An empty result means the cell keeps its own colour. Info counts as nothing to mark here,
// although severityFill has a colour for it.
std::optional<QColor> DesignTokens::cellFill(std::optional<Severity> severity) const
{
    // The check for an empty optional must come first, since the comparison after it dereferences
    // the value.
    if (!severity || *severity == Severity::Info)
        return std::nullopt;
    return severityFill(*severity);
}

// Uses the same condition as cellFill, so a cell gets both a fill and a ring or neither; change
// the two together.
std::optional<QColor> DesignTokens::cellRing(std::optional<Severity> severity) const
{
    if (!severity || *severity == Severity::Info)
        return std::nullopt;
    return severityRing(*severity);
}

namespace {

// Fields with the same constant, such as selection and todayBlue, are separate uses that happen to
// look alike. Giving one its own colour here leaves the others as they are.
RosterColors makeRosterColors()
{
    RosterColors c;
    c.plainFill = QColor(kWhite);
    c.ownRowFill = QColor(kSkyWhite);
    c.weekendFill = QColor(kWeekendRose);
    c.neighbourFill = QColor(kNeighbourGrey);
    c.bandFill = QColor(kBandWhite);
    c.line = QColor(kDividerGrey);
    c.frame = QColor(kBorderGrey);
    c.separator = QColor(kGreyLight);
    c.missingHatch = QColor(kHatchGrey);
    c.selection = QColor(kBrandBlue);
    c.todayBlue = QColor(kBrandBlue);
    // The holiday red and the holiday band come from two different constants, so changing one does
    // not move the other.
    c.holidayRed = QColor(kErrorRed);
    c.holidayBand = QColor(kRed);
    c.holidayFill = QColor(kPaleRose);
    c.selectedDayFill = QColor(kPaleBlue);
    c.headerText = QColor(kSlate);
    c.neighbourText = QColor(kGrey);
    c.dayNumber = QColor(kInk);
    c.nameText = QColor(kInk);
    c.subtitleText = QColor(kSlate);
    c.positionText = QColor(kGrey);
    c.headingText = QColor(kSlate);
    c.toneText = QColor(kInk);
    c.pendingText = QColor(kGreyMid);
    c.warningToneFill = QColor(kAmberFill);
    c.warningToneText = QColor(kDarkAmber);
    c.violationToneFill = QColor(kRoseFill);
    c.violationToneText = QColor(kDarkRed);
    c.tagDone = QColor(kDarkGreen);
    c.tagWritingFill = QColor(kBrandBlueDark);
    c.tagWritingText = QColor(kWhite);
    c.tagUnclearText = QColor(kUnclearText);
    c.tagUnclearFrame = QColor(kGrey);
    c.tagSkipped = QColor(kGrey);
    c.noteCorner = QColor(kGrey);
    c.sickRed = QColor(kRed);
    c.afterRelease = QColor(kAmber);
    c.swapBlue = QColor(kBrandBlueDark);
    c.openSwapFill = QColor(kChipBlue);
    c.appliedSwapFill = QColor(kMistGrey);
    c.timeOffInk = QColor(kSteelBlue);
    c.timeOffRequestText = QColor(kSteelInk);
    c.timeOffDecidedText = QColor(kWhite);
    c.timeOffRequestFill = QColor(kWhite);
    c.staffingMet = QColor(kSeaGreen);
    c.staffingEmpty = QColor(kGrey);
    c.gapRed = QColor(kGapRed);
    c.marketBlue = QColor(kBrandBlueDark);
    c.gapButtonText = QColor(kWhite);
    c.focusFrame = QColor(kInk);
    c.badgeMetText = QColor(kDarkGreen);
    c.badgeMetFill = QColor(kMintFill);
    c.badgeMetBorder = QColor(kMintBorder);
    c.badgeGapText = QColor(kDarkRed);
    c.badgeGapFill = QColor(kRoseFill);
    c.badgeGapBorder = QColor(kRoseBorder);
    c.poolFill = QColor(kLilacFill);
    c.poolHoverFill = QColor(kLilacHover);
    c.poolBar = QColor(kLilacBar);
    c.poolText = QColor(kPlum);
    c.poolChipStroke = QColor(kLilacStroke);
    c.poolChipFill = QColor(kWhite);
    c.poolGhostStroke = QColor(kLilacGhost);
    return c;
}

} // namespace

// The group is built on the first call and then kept, so painting code can call this for each cell
// at little cost. C++ guarantees that such a static is initialised once even if threads race for
// it. The other group accessors work alike.
const RosterColors &DesignTokens::roster() const
{
    static const RosterColors colors = makeRosterColors();
    return colors;
}

QColor DesignTokens::primaryButton() const { return QColor(kBrandBlueDark); }
QColor DesignTokens::violationCardBorder() const { return QColor(kRoseBorder); }
// Takes the same constant as roster().weekendFill, as neighbourFill does with its roster namesake,
// so both ways of asking agree only while both places name that constant.
QColor DesignTokens::weekendCellFill() const { return QColor(kWeekendRose); }
QColor DesignTokens::neighbourFill() const { return QColor(kNeighbourGrey); }
QColor DesignTokens::markBlue() const { return QColor(kBrandBlue); }
QColor DesignTokens::markGreen() const { return QColor(kGreen); }
QColor DesignTokens::markBand() const { return QColor(kRed); }
QColor DesignTokens::markCell() const { return QColor(kGreyLight); }

// An id always gets the same colour. In C++ the remainder takes the sign of the dividend: -8 % 6
// is -2 and picks entry 2, the same as id 8.
QColor DesignTokens::colleagueAvatar(qint64 n) const
{
    // The remainder is taken before the sign so that the most negative id cannot overflow.
    const qint64 index = n % qint64(kAvatarColors.size());
    return QColor(kAvatarColors[std::size_t(index < 0 ? -index : index)]);
}

// Tries the table first and computes a chip when no row fits. Code and colour must both match: "f"
// with 0x5AA9F0 gets the green chip of its row, while another code with that blue gets the
// computed tint (229, 241, 253).
ShiftChipPalette DesignTokens::shiftChipPalette(const QString &code, const QColor &color) const
{
    const QString key = code.toUpper();
    const QRgb argb = color.rgba();
    for (const FixedChipPalette &entry : kFixedChipPalettes) {
        if (entry.typeColor == argb && key == QLatin1String(entry.code))
            return {QColor(entry.fill), QColor(entry.text)};
    }
    return shiftChipPaletteFor(color);
}

// Derives a readable chip from the type colour alone. Dark colours become the fill themselves:
// 0x2F4253 has a luminance of about 0.05 and gets white text. Lighter ones become a pale tint with
// a dark text of the same hue.
ShiftChipPalette DesignTokens::shiftChipPaletteFor(const QColor &color)
{
    QColor base = toRgb8(color);
    // Transparency in the type colour is dropped, because the luminance and contrast figures hold
    // only for opaque colours.
    base.setAlpha(255);
    if (relativeLuminance(base) < kChipDarkLuminance)
        return {base, QColor(kWhite)};

    // Gives the colour that painting at this opacity over white would produce, but as an opaque
    // value, so the chip looks the same on any background and its contrast can be measured.
    const auto blend = [](int channel) {
        return qRound(channel * kChipFillOpacity + 255 * (1.0 - kChipFillOpacity));
    };
    const QColor fill(blend(base.red()), blend(base.green()), blend(base.blue()));

    // Qt reports -1 as the hue of greys; any hue serves there.
    const float hue = qMax(0.0f, base.hslHueF());
    const float saturation = base.hslSaturationF();
    double lightness = 0.35;
    QColor text = toRgb8(QColor::fromHslF(hue, saturation, float(lightness)));
    // Darkens the text in steps of 0.05 until it reads well. For 0xF0A020 the fill is (253, 240,
    // 219); lightness 0.35 gives a contrast of about 3.9, and 0.30 gives about 5.0 and ends the
    // loop. Fill channels are at least 214, so a dark enough text exists; the lightness bound ends
    // the loop in any case.
    while (contrastRatio(text, fill) < kChipMinContrast && lightness > 0.05) {
        lightness = qMax(0.0, lightness - 0.05);
        text = toRgb8(QColor::fromHslF(hue, saturation, float(lightness)));
    }
    return {fill, text};
}

// Works on a copy, and a missing style starts from a default one. The flag does not replace a
// family set in the given style, because font() looks at the family first.
TextStyle DesignTokens::numeric(const std::optional<TextStyle> &style)
{
    TextStyle copy = style.value_or(TextStyle{});
    copy.tabularFigures = true;
    return copy;
}

// Each argument falls back on its own, so a caller can change the border colour alone by passing
// an empty optional for the fill. The border is 1 wide here; other widths are set on the returned
// value.
CardDecoration DesignTokens::cardDecoration(std::optional<QColor> color, std::optional<QColor> borderColor,
                                            std::optional<qreal> radius) const
{
    CardDecoration decoration;
    decoration.color = color.value_or(QColor(kWhite));
    decoration.borderColor = borderColor.value_or(QColor(kBorderGrey));
    decoration.borderWidth = 1;
    decoration.radius = radius.value_or(kRadius);
    return decoration;
}

// BodySmall is the only role that names a colour of its own, slate; the others take the ink that
// themeStyle defaults to.
TextStyle DesignTokens::textStyle(TextRole role) const
{
    switch (role) {
    case TextRole::DisplayLarge: return themeStyle(48, 600, 1.15);
    case TextRole::DisplayMedium: return themeStyle(40, 600, 1.15);
    case TextRole::DisplaySmall: return themeStyle(34, 700, 1.2);
    case TextRole::HeadlineLarge: return themeStyle(28, 700, 1.25);
    case TextRole::HeadlineMedium: return themeStyle(24, 700, 1.25);
    case TextRole::HeadlineSmall: return themeStyle(22, 700, 1.3);
    case TextRole::TitleLarge: return themeStyle(18, 700, 1.3);
    case TextRole::TitleMedium: return themeStyle(15, 600, 1.3);
    case TextRole::TitleSmall: return themeStyle(14, 600, 1.3);
    case TextRole::BodyLarge: return themeStyle(15, 400, 1.45);
    case TextRole::BodyMedium: return themeStyle(14, 400, 1.45);
    case TextRole::BodySmall: return themeStyle(12, 400, 1.4, kSlate);
    case TextRole::LabelLarge: return themeStyle(14, 600, 1.25);
    case TextRole::LabelMedium: return themeStyle(12, 600, 1.25);
    case TextRole::LabelSmall: return themeStyle(11, 500, 1.25);
    }
    // Reached only for a value outside the enum, which then looks like BodyMedium.
    return themeStyle(14, 400, 1.45);
}

const ColorScheme &DesignTokens::scheme() const
{
    static const ColorScheme scheme = makeScheme();
    return scheme;
}

namespace {

// Green at 10 % over white and at 50 %: the success notice.
QColor overWhite(QRgb rgb, double opacity)
{
    // Mixes each channel with white and returns an opaque colour. At 0.10 a channel of 52 becomes
    // 5.2 + 229.5, rounded to 235.
    const QColor c(rgb);
    const auto mix = [opacity](int channel) { return qRound(channel * opacity + 255 * (1.0 - opacity)); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

PanelColors makePanelColors()
{
    PanelColors c;
    c.infoFill = QColor(kInfoFill);
    c.infoBorder = QColor(kBorderGrey);
    c.infoIcon = QColor(kBrandBlue);
    c.warningFill = QColor(kAmberFill);
    c.warningBorder = QColor(kAmber);
    c.warningIcon = QColor(kDarkAmber);
    c.violationFill = QColor(kPanelAlertFill);
    c.violationBorder = QColor(kRoseBorder);
    c.violationIcon = QColor(kRed);
    c.successFill = overWhite(kGreen, 0.10);
    // Unlike the fill above, which is already mixed with white, the border stays translucent and
    // takes on some of whatever lies beneath it.
    c.successBorder = withAlpha(kGreen, 0.5);
    c.successIcon = QColor(kPanelGreenText);
    c.optionBorder = QColor(kBorderGrey);
    c.optionFill = QColor(kWhite);
    c.optionSelectedBorder = QColor(kBrandBlue);
    c.optionSelectedFill = QColor(kPaleBlue);
    c.optionCheck = QColor(kNavy);
    c.timeBoxFill = QColor(kPanelBoxFill);
    c.timeBoxBorder = QColor(kPanelBoxBorder);
    c.hoursRemainingAccent = QColor(kBrandBlueDark);
    c.hoursRemainingText = QColor(kInk);
    c.hoursRemainingIcon = QColor(kBrandBlue);
    c.hoursReachedAccent = QColor(kGreen);
    c.hoursReachedText = QColor(kPanelGreenText);
    c.hoursOverAccent = QColor(kAmber);
    c.hoursOverText = QColor(kDarkAmber);
    c.hoursTrack = QColor(kDividerGrey);
    c.hoursReachedCardFill = QColor(kPanelMint);
    c.hoursReachedCardBorder = QColor(kPanelMintBorder);
    c.hoursOverCardBorder = QColor(kPanelAmberBorder);
    c.hoursLink = QColor(kBrandBlue);
    c.weekOkAccent = QColor(kBrandBlueDark);
    c.weekOkFill = QColor(kPanelMist);
    c.weekOkText = QColor(kSlate);
    c.weekNearAccent = QColor(kAmber);
    c.weekNearFill = QColor(kAmberFill);
    c.weekNearText = QColor(kDarkAmber);
    c.weekOverAccent = QColor(kRed);
    c.weekOverFill = QColor(kRoseFill);
    c.weekOverText = QColor(kDarkRed);
    c.weekFigure = QColor(kInk);
    c.weekLine = QColor(kDividerGrey);
    c.quietText = QColor(kGrey);
    c.savedCheck = QColor(kGreen);
    c.alertFill = QColor(kPanelAlertFill);
    c.gavel = QColor(kRed);
    c.tagDefault = QColor(kSlate);
    c.swatchBorder = QColor(kBorderGrey);
    c.actionBarFill = QColor(kWhite);
    c.switchTrackOff = QColor(kBorderGrey);
    c.switchThumb = QColor(kWhite);
    c.cellOkText = QColor(kDarkGreen);
    c.unknownTypeChip = QColor(kGrey);
    c.noteFill = QColor(kMistGrey);
    c.noteText = QColor(kInkSoft);
    c.keyCapFill = QColor(kPageGrey);
    c.keyCapBorder = QColor(kBorderGrey);
    c.afterReleaseFill = QColor(opaque(0xFFF6E5));
    c.afterReleaseBorder = QColor(kPanelAmberBorder);
    c.afterReleaseDot = QColor(kAmber);
    c.afterReleaseTitle = QColor(kDarkAmber);
    c.staffingOkCheck = QColor(kSeaGreen);
    c.gapHeading = QColor(kDarkRed);
    c.overdueText = QColor(kDarkAmber);
    c.tabSelectedText = QColor(kNavy);
    c.tabUnderline = QColor(kBrandBlue);
    c.tabCountFill = QColor(kPaleBlue);
    c.tabCountText = QColor(kNavy);
    c.marketAccent = QColor(kBrandBlueDark);
    c.poolAccent = QColor(opaque(0x6B3FA0));
    c.tileDisabled = QColor(kGreyMid);
    // Administration sections
    c.shiftDefaultDay = QColor(kChipBlue);
    c.shiftDefaultNight = QColor(kDeepSlate);
    c.shiftDefaultOnCall = QColor(kAmberFill);
    c.shiftDefaultTraining = QColor(opaque(0xDDF2E5));
    c.shiftDefaultAbsence = QColor(opaque(0xEDE7F8));
    c.shiftDefaultFree = QColor(kMistGrey);
    c.adminSelectedRow = QColor(kPaleBlue);
    c.adminAmber = QColor(kDarkAmber);
    // Time off
    c.timeOffPreviewFill = QColor(0xFFEAF0F5);
    c.timeOffPreviewBorder = QColor(0xFFA9BBCC);
    c.timeOffPreviewIcon = QColor(0xFF4A6A8A);
    c.timeOffPreviewDetail = QColor(0xFF33414F);
    c.timeOffPreviewErrorFill = QColor(0xFFFFF7F7);
    c.timeOffPreviewErrorBorder = QColor(0xFFF3B3B6);
    c.timeOffPreviewErrorIcon = QColor(0xFFE8343A);
    c.timeOffPreviewErrorDetail = QColor(0xFF9B1C1F);
    return c;
}

} // namespace

namespace {

// The late node repeats the fill, border and text values of the after-release box, and the swap
// and edit nodes share theirs. These are separate literals, so a change to one group must be
// repeated in the other if they are to stay alike.
HistoryColors makeHistoryColors()
{
    HistoryColors c;
    // Six digits leave the alpha byte at 0, which is harmless here because QColor(QRgb) ignores it
    // and makes the colour opaque. Passing the same number to QColor::fromRgba would give a fully
    // transparent colour.
    c.afterReleaseFill = QColor(0xFFF2D9);
    c.afterReleaseBorder = QColor(0xF0A020);
    c.afterReleaseText = QColor(0x7A4D00);
    c.swapFill = QColor(0xE6F0FC);
    c.swapBorder = QColor(0x1E7FE6);
    c.swapText = QColor(0x0E4A86);
    c.timeOffFill = QColor(0xEAF0F5);
    c.timeOffBorder = QColor(0xA9BBCC);
    c.timeOffText = QColor(0x2F4A63);
    c.statusInk = QColor(0x1B6A3C);
    c.statusFill = QColor(0xE8F5EC);
    c.statusBorder = QColor(0xA7D8B8);
    c.writingInk = QColor(0x4A5A6A);
    c.writingFill = QColor(0xF5F7FA);
    c.writingBorder = QColor(0xD5DEE7);
    c.nodeSwapFill = QColor(0xE6F0FC);
    c.nodeSwapIcon = QColor(0x1666C2);
    c.ringSwap = QColor(0x1E7FE6);
    c.nodeQuietFill = QColor(0xEEF1F4);
    c.nodeQuietIcon = QColor(0x5B6B7B);
    c.ringQuiet = QColor(0x9AA9B8);
    c.nodeStatusFill = QColor(0xE8F5EC);
    c.nodeStatusIcon = QColor(0x1B6A3C);
    c.ringStatus = QColor(0x34A65F);
    c.nodeEditFill = QColor(0xE6F0FC);
    c.nodeEditIcon = QColor(0x1666C2);
    c.ringEdit = QColor(0x1E7FE6);
    c.nodeLateFill = QColor(0xFFF2D9);
    c.nodeLateIcon = QColor(0x7A4D00);
    c.ringLate = QColor(0xF0A020);
    c.line = QColor(0xD5DEE7);
    c.unknownCode = QColor(0x7C8FA3);
    c.emptyOutline = QColor(0xA9BBCC);
    c.boxFill = QColor(0xF7F9FB);
    c.boxBorder = QColor(0xE1E7EE);
    c.commentText = QColor(0x3A4A5A);
    c.chipSelectedBorder = QColor(0x1E7FE6);
    c.chipSelectedFill = QColor(0xE6F0FC);
    // Four of the values in kAvatarColors, but in another order, so an index for one list picks a
    // different colour in the other.
    c.avatars[0] = QColor(0x2F4253);
    c.avatars[1] = QColor(0x1666C2);
    c.avatars[2] = QColor(0x1B6A3C);
    c.avatars[3] = QColor(0x8A3B0E);
    return c;
}

} // namespace

const HistoryColors &DesignTokens::history() const
{
    static const HistoryColors colors = makeHistoryColors();
    return colors;
}

namespace {

// Several groups repeat values from elsewhere as literals: the time-off trio equals the one in
// makeHistoryColors, and the sick trio the one in makeOverviewColors. Nothing ties them together,
// so an edit has to be made in each place.
LogColors makeLogColors()
{
    LogColors c;
    c.moreFill = QColor(0xE8F5EC);
    c.moreBorder = QColor(0xA7D8B8);
    c.moreText = QColor(0x1B6A3C);
    c.shortenedFill = QColor(0xFFF2D9);
    c.shortenedBorder = QColor(0xF0C27A);
    c.shortenedText = QColor(0x7A4D00);
    c.deletedFill = QColor(0xFDE3E4);
    c.deletedBorder = QColor(0xF3B3B6);
    c.deletedText = QColor(0x9B1C1F);
    c.neutralFill = QColor(0xEEF1F4);
    c.neutralBorder = QColor(0xD5DEE7);
    c.neutralText = QColor(0x33414F);
    c.timeOffFill = QColor(0xEAF0F5);
    c.timeOffBorder = QColor(0xA9BBCC);
    c.timeOffText = QColor(0x2F4A63);
    c.vacationFill = QColor(0xFFF6D6);
    c.vacationBorder = QColor(0xF2D27A);
    c.vacationText = QColor(0x6E5000);
    c.sickFill = QColor(0xFEE4E2);
    c.sickBorder = QColor(0xFDA29B);
    c.sickText = QColor(0xB42318);
    c.kindEntered = QColor(0x1E7FE6);
    c.kindExtended = QColor(0x34A65F);
    c.kindShortened = QColor(0xF0A020);
    c.kindDeleted = QColor(0xE8343A);
    c.kindSwapped = QColor(0x138A84);
    c.kindTimeOff = QColor(0x34519A);
    c.kindVacation = QColor(0xC98F00);
    c.kindQuiet = QColor(0x7C8FA3);
    c.lineText = QColor(0x33414F);
    c.lineStruck = QColor(0x9AA9B8);
    c.lineMuted = QColor(0x6B7B8B);
    c.ownTimeFill = QColor(0xEEF1F4);
    c.ownTimeText = QColor(0x33414F);
    c.ownTimeNightText = QColor(0x1F2A36);
    c.dateTileFill = QColor(0xF3F5F8);
    c.dateTileWeekday = QColor(0x6B7B8B);
    c.dateTileWeekend = QColor(0xD92D20);
    c.dateTileDay = QColor(0x1F2A36);
    return c;
}

} // namespace

namespace {

// One red, 0xD92D20, serves as refused, highAccent and swipeFill, and unreadDot equals info.
NotificationColors makeNotificationColors()
{
    NotificationColors c;
    c.info = QColor(0x1E7FE6);
    c.granted = QColor(0x2E9D57);
    c.refused = QColor(0xD92D20);
    c.attention = QColor(0xE09A0B);
    c.closed = QColor(0x7C8FA3);
    c.timeOff = QColor(0x4A6A8A);
    c.sickness = QColor(0x9B1C1F);
    c.unreadDot = QColor(0x1E7FE6);
    c.highAccent = QColor(0xD92D20);
    c.highTint = QColor(0xFEF3F2);
    c.importantFill = QColor(0xFDE3E4);
    c.importantText = QColor(0x9B1C1F);
    c.swipeFill = QColor(0xD92D20);
    c.swipeText = QColor(0xFFFFFF);
    return c;
}

} // namespace

const NotificationColors &DesignTokens::notifications() const
{
    static const NotificationColors colors = makeNotificationColors();
    return colors;
}

const LogColors &DesignTokens::log() const
{
    static const LogColors colors = makeLogColors();
    return colors;
}

const PanelColors &DesignTokens::panels() const
{
    static const PanelColors colors = makePanelColors();
    return colors;
}

namespace {

// These literals spell out the alpha byte, unlike the six-digit ones of the history and log
// groups; with this constructor both forms give opaque colours.
ReviewColors makeReviewColors()
{
    ReviewColors c;
    c.violationText = QColor(0xFF9B1C1F);
    c.violationFill = QColor(0xFFFDE3E4);
    c.violationDot = QColor(0xFFE8343A);
    c.warningText = QColor(0xFF7A4D00);
    c.warningFill = QColor(0xFFFFF2D9);
    c.warningDot = QColor(0xFFF0A020);
    c.fulfilledText = QColor(0xFF1B6A3C);
    c.fulfilledFill = QColor(0xFFE8F5EC);
    c.fulfilledMark = QColor(0xFF2E8B57);
    c.staffDot = QColor(0xFF5B6B7B);
    c.coveredWindow = QColor(0xFFCDEBD7);
    c.windowOutline = QColor(0xFFD5DEE7);
    c.chipOffBorder = QColor(0xFFD5DEE7);
    c.chipOffText = QColor(0xFF7C8FA3);
    c.groupBand = QColor(0xFFF4F7FA);
    c.groupLine = QColor(0xFFE3E9EF);
    c.ownTurnStrip = QColor(0xFF1666C2);
    c.ownGroupFill = QColor(0xFFE6F0FC);
    return c;
}

} // namespace

namespace {

// A few values carry several roles: 0xE4EAF0 is the past border, the progress track and the border
// of chips and hints, and 0x1E7FE6 marks the next shift as well as the progress bar.
MyShiftsColors makeMyShiftsColors()
{
    MyShiftsColors c;
    c.ink = QColor(0xFF1F2D3A);
    c.muted = QColor(0xFF5B6B7B);
    c.accent = QColor(0xFF1666C2);
    c.weekendText = QColor(0xFFC0262C);
    c.neighbourNumber = QColor(0xFF8A99A8);
    c.selectedFill = QColor(0xFFEEF5FD);
    c.ownTimeFill = QColor(0xFFE9EDF1);
    c.ownTimeNightFill = QColor(0xFFD3DBE4);
    c.freeFill = QColor(0xFFEEF1F4);
    c.cardBorder = QColor(0xFFD5DEE7);
    c.pastBorder = QColor(0xFFE4EAF0);
    c.pastFill = QColor(0xFFFAFBFD);
    c.nextBorder = QColor(0xFF1E7FE6);
    c.nextBandFill = QColor(0xFFE6F0FC);
    c.nextBandText = QColor(0xFF0E4A86);
    c.nextDot = QColor(0xFF1E7FE6);
    c.progressTrack = QColor(0xFFE4EAF0);
    c.progressBar = QColor(0xFF1E7FE6);
    c.chipFill = QColor(0xFFF5F7FA);
    c.chipBorder = QColor(0xFFE4EAF0);
    c.chipText = QColor(0xFF1F2D3A);
    c.chipDash = QColor(0xFFC3CED9);
    c.chipOverlapText = QColor(0xFF33414F);
    c.okCheck = QColor(0xFF1B6A3C);
    c.sickFill = QColor(0xFFFFF7F7);
    c.sickBorder = QColor(0xFFF3B3B6);
    c.sickBadgeFill = QColor(0xFFFDE3E4);
    c.sickTitle = QColor(0xFF9B1C1F);
    c.hintFill = QColor(0xFFF2F4F7);
    c.hintBorder = QColor(0xFFE4EAF0);
    c.hintText = QColor(0xFF5B6B7B);
    c.hintQuiet = QColor(0xFF8A99A8);
    c.actionEnter = QColor(0xFF1666C2);
    c.actionSwap = QColor(0xFF1DA1F2);
    c.actionTimeOff = QColor(0xFF1F3A8A);
    c.actionVacation = QColor(0xFFF5B800);
    c.actionHistory = QColor(0xFF7C8FA3);
    return c;
}

} // namespace

const MyShiftsColors &DesignTokens::myShifts() const
{
    static const MyShiftsColors colors = makeMyShiftsColors();
    return colors;
}

namespace {

// Mostly palette names, so these colours follow a change to the base palette; the shortBorder and
// the sick trio are literals and do not.
OverviewColors makeOverviewColors()
{
    OverviewColors c;
    c.fineText = QColor(kDarkGreen);
    c.attentionText = QColor(kDarkAmber);
    c.excessText = QColor(kDarkRed);
    c.quietText = QColor(kSlate);
    c.ink = QColor(kInk);
    c.cardBorder = QColor(kBorderGrey);
    c.highlightBorder = QColor(kBrandBlueDark);
    c.okFill = QColor(kMintFill);
    c.okBorder = QColor(kMintBorder);
    c.okText = QColor(kDarkGreen);
    c.shortFill = QColor(kAmberFill);
    c.shortBorder = QColor(0xFFF0C27A);
    c.shortText = QColor(kDarkAmber);
    c.overFill = QColor(kRoseFill);
    c.overBorder = QColor(kRoseBorder);
    c.overText = QColor(kDarkRed);
    c.noPlanFill = QColor(kPageGrey);
    c.noPlanBorder = QColor(kDividerGrey);
    c.noPlanText = QColor(kGreyMid);
    c.weekendText = QColor(kErrorRed);
    c.sickFill = QColor(0xFFFEE4E2);
    c.sickBorder = QColor(0xFFFDA29B);
    c.sickText = QColor(0xFFB42318);
    c.link = QColor(kBrandBlueDark);
    c.barTrack = QColor(kDividerGrey);
    c.tileFill = QColor(kPaleBlue);
    c.pillBorder = QColor(kBorderGrey);
    return c;
}

} // namespace

const OverviewColors &DesignTokens::overview() const
{
    static const OverviewColors colors = makeOverviewColors();
    return colors;
}

const ReviewColors &DesignTokens::review() const
{
    static const ReviewColors colors = makeReviewColors();
    return colors;
}

// The page background, divider and border match surfaceDim, outlineVariant and outline of
// scheme(), because both sides name the same constants.
QColor DesignTokens::pageBackground() const { return QColor(kPageGrey); }
QColor DesignTokens::canvas() const { return QColor(kWhite); }
QColor DesignTokens::divider() const { return QColor(kDividerGrey); }
QColor DesignTokens::border() const { return QColor(kBorderGrey); }
QColor DesignTokens::textPrimary() const { return QColor(kInk); }
QColor DesignTokens::textSecondary() const { return QColor(kSlate); }
QColor DesignTokens::textDisabled() const { return QColor(kGrey); }
QColor DesignTokens::textOnAccent() const { return QColor(kWhite); }
QColor DesignTokens::dialogContentText() const { return QColor(kInkSoft); }
QColor DesignTokens::floatingLabel() const { return QColor(kNavy); }
// Fields use kRed for the mark and kDarkRed for the text, not the kErrorRed of scheme().error.
QColor DesignTokens::fieldError() const { return QColor(kRed); }
QColor DesignTokens::fieldErrorText() const { return QColor(kDarkRed); }
QColor DesignTokens::snackBarAction() const { return QColor(kSkyBlue); }
// The blue overlays are translucent and belong on top of a finished fill. Painting one twice in
// the same place deepens it.
QColor DesignTokens::hoverOverlay() const { return withAlpha(kBrandBlue, 0.04); }
QColor DesignTokens::focusOverlay() const { return withAlpha(kBrandBlue, 0.12); }
QColor DesignTokens::highlightOverlay() const { return withAlpha(kBrandBlue, 0.06); }
QColor DesignTokens::splashOverlay() const { return withAlpha(kBrandBlue, 0.08); }
QColor DesignTokens::scrollThumb() const { return withAlpha(kGrey, 0.45); }

// Reads RRGGBB or AARRGGBB, with or without a leading # and in either letter case. " #1e7fe6 "
// becomes FF1e7fe6 and is opaque, "#80FF0000" keeps its alpha, and "#FFF" is refused for its
// length. Every failure gives the same grey, so the caller cannot tell it from a grey that was
// really written.
QColor parseHexColor(const std::optional<QString> &text)
{
    const QColor fallback(kGrey);
    if (!text)
        return fallback;
    QString digits = text->trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    if (digits.size() != 8)
        return fallback;
    // toUInt would accept a sign or "0x"; only hexadecimal digits are colours.
    for (const QChar c : digits) {
        // The range test comes first so that only ASCII reaches isxdigit; characters beyond it
        // could otherwise be judged by locale or be lost in the Latin-1 conversion.
        if (c.unicode() > 0x7F || !std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return fallback;
    }
    bool ok = false;
    // Eight hexadecimal digits fill exactly 32 bits, so the number cannot overflow.
    const uint argb = digits.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : fallback;
}

// Pads with zeros to six digits, so 0x00000F becomes "#00000F". Alpha is left out, and a
// translucent colour sent through here and back through parseHexColor returns opaque.
QString colorToHex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// White is chosen up to a luminance of about 0.337, since 0.387 squared is 0.15. The blue 0x1E7FE6
// has about 0.21 and gets white; the amber 0xF0A020 has about 0.44 and gets ink. The limit is
// separate from kChipDarkLuminance.
QColor contrastingTextColor(const QColor &color)
{
    const double l = relativeLuminance(color);
    return (l + 0.05) * (l + 0.05) <= 0.15 ? QColor(kWhite) : QColor(kInk);
}

// Weighs the linear channels by how bright the eye sees them, green most and blue least. The
// weights add up to 1, so black gives 0 and white 1. Alpha is ignored, so a translucent colour
// counts as if it were opaque.
double relativeLuminance(const QColor &color)
{
    const QColor c = toRgb8(color);
    return 0.2126 * linearChannel(c.red() / 255.0) + 0.7152 * linearChannel(c.green() / 255.0)
        + 0.0722 * linearChannel(c.blue() / 255.0);
}

// The order of the arguments does not matter. Equal colours give 1, and white with black gives
// 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above zero for black.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
