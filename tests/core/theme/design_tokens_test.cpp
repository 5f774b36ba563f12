/*
 * Checks colours, text styles, fonts, card painting and the theme built from DesignTokens against
 * fixed values, contrast limits and painted pixels. Slots ending in _data feed rows to the slot of
 * the same name. Qt Test runs the slots in the order they are declared, and that matters here: one
 * test needs text measured before the fonts are loaded, so no earlier slot may load them. Loaded
 * fonts and the installed theme belong to the application and stay for the slots that follow. The
 * last test paints TokenSample and reads pixels at positions the widget itself works out.
 */
#include "core/models/common_enums.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"

#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <limits>

namespace design_tokens_test {


namespace {

// Read anew on each call and empty if the variable is unset, which initTestCase turns into a
// failure.
QString dataDir()
{
    return qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
}

// Keeps the alpha, as #AARRGGBB, for checks where it matters; ::colorToHex leaves it out. name()
// writes lower case, so the text is raised to match the expected values.
QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb).toUpper();
}

// Every token family on one canvas: severities, chip palettes, text styles.
class TokenSample final : public QWidget {
public:
    // Both the painting and the centre helpers use these sizes, so a change moves the drawn
    // swatches and the checked pixels together. Rows 40 apart leave 12 pixels between swatches of
    // 28.
    static constexpr int kSwatch = 28;
    static constexpr int kRowHeight = 40;

    explicit TokenSample(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // Eight chip rows end at 16 + 7 * 40 + 28 = 324, inside the height of 360. A further row
        // would still fit its start at 336 but be cut off at the bottom.
        setFixedSize(720, 360);
    }

    // Where the fill swatch of a severity sits, for pixel checks.
    static QPoint severitySwatchCenter(int index) { return {16 + kSwatch / 2, 16 + index * kRowHeight + kSwatch / 2}; }
    // A chip is two swatches wide, so its centre is one swatch from its left edge: index 0 gives
    // (328, 30).
    static QPoint chipCenter(int index) { return {300 + kSwatch, 16 + index * kRowHeight + kSwatch / 2}; }

    // A list of pairs, because HD comes twice with different colours: a palette depends on code
    // and colour together, and the sample shows both outcomes.
    static QList<std::pair<QString, QColor>> chipTypes()
    {
        return {{QStringLiteral("HD"), parseHexColor(QStringLiteral("#1E7FE6"))},
                {QStringLiteral("F"), parseHexColor(QStringLiteral("#5AA9F0"))},
                {QStringLiteral("S"), parseHexColor(QStringLiteral("#F0A020"))},
                {QStringLiteral("ND"), parseHexColor(QStringLiteral("#2F4253"))},
                {QStringLiteral("K"), parseHexColor(QStringLiteral("#E8343A"))},
                {QStringLiteral("Z"), parseHexColor(QStringLiteral("#FFE066"))},
                {QStringLiteral("X"), parseHexColor(QStringLiteral("#7A3EBF"))},
                {QStringLiteral("HD"), parseHexColor(QStringLiteral("#2E9E6A"))}};
    }

protected:
    // Three blocks, severities at the left, chips from x 300 and text styles below the severities.
    // Painter state carries over from one block to the next, so each step sets the pen and font it
    // needs.
    void paintEvent(QPaintEvent *) override
    {
        const DesignTokens &t = DesignTokens::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.pageBackground());
        const std::array severities = {Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info};
        for (int i = 0; i < int(severities.size()); ++i) {
            const Severity s = severities[std::size_t(i)];
            const QRect swatch(16, 16 + i * kRowHeight, kSwatch, kSwatch);
            p.fillRect(swatch, t.severityFill(s));
            p.setPen(QPen(t.severityRing(s), 2));
            // The same amount on both sides moves the rect without resizing it: the ring starts at
            // 16 + 28 + 8 = 52. No brush is set yet, so only the outline is drawn.
            p.drawRect(swatch.adjusted(kSwatch + 8, 0, kSwatch + 8, 0));
            p.setPen(t.severityText(s));
            p.setFont(t.textStyle(TextRole::LabelLarge).font());
            p.drawText(QPoint(16 + 2 * kSwatch + 24, swatch.bottom() - 8), enumLabel(s));
        }
        const auto types = chipTypes();
        for (int i = 0; i < types.size(); ++i) {
            const ShiftChipPalette chip = t.shiftChipPalette(types[i].first, types[i].second);
            const QRectF box(300, 16 + i * kRowHeight, 2 * kSwatch, kSwatch);
            p.setRenderHint(QPainter::Antialiasing);
            // Needed in every round: the texts further down leave a pen set, which would outline
            // the next chip.
            p.setPen(Qt::NoPen);
            p.setBrush(chip.fill);
            p.drawRoundedRect(box, DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
            p.setPen(chip.text);
            p.setFont(t.textStyle(TextRole::LabelMedium).font());
            p.drawText(box, Qt::AlignCenter, types[i].first);
            p.setPen(t.textSecondary());
            p.setFont(t.textStyle(TextRole::BodySmall).font());
            p.drawText(QPointF(box.right() + 8, box.bottom() - 8), chip.toString());
        }
        int y = 16;
        const std::array roles = {TextRole::HeadlineSmall, TextRole::TitleLarge, TextRole::TitleMedium,
                                  TextRole::BodyLarge,     TextRole::BodyMedium, TextRole::BodySmall,
                                  TextRole::LabelLarge,    TextRole::LabelSmall};
        for (const TextRole role : roles) {
            const TextStyle style = t.textStyle(role);
            p.setFont(style.font());
            // A style may come without a colour; the primary text colour then stands in.
            p.setPen(style.color.value_or(t.textPrimary()));
            // Moves down before drawing, since drawText takes the baseline: each line gets the
            // height of its own style, cut to whole pixels.
            y += int(style.lineHeightPixels());
            // 11:11 and 08:08 put narrow and wide digits side by side, so figures of uneven width
            // would show.
            p.drawText(QPoint(16, 170 + y), QStringLiteral("Jänner 1:30 h 11:11 08:08"));
        }
    }
};

} // namespace

// Several slots share their name with the free function they test. Inside the class the plain name
// finds the slot, hence the :: in front of parseHexColor, colorToHex and contrastingTextColor.
class DesignTokensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the other slots. The fonts are deliberately left
        // alone at this point, see textMeasuredBeforeTheFontsIsMeasuredAgain.
        QVERIFY2(!dataDir().isEmpty(), "VELMORANTHIX_DATA_DIR is not set");
    }

    // A card painted for an exposed part shows there what the whole card shows.
    void cardExposedPartIsTheWholeCardThere_data()
    {
        // The rows work outwards on a card 280 wide: from well inside (x 20 to 219) over the area
        // near the border (3 to 276) to the full width (0 to 279). The last two take in the top
        // left corner.
        QTest::addColumn<QRect>("exposed");
        QTest::newRow("inside") << QRect(20, 30, 200, 300);
        QTest::newRow("up to the border") << QRect(3, 40, 274, 20);
        QTest::newRow("on the border") << QRect(1, 40, 100, 20);
        QTest::newRow("across the border") << QRect(0, 40, 280, 20);
        QTest::newRow("the corner's curve") << QRect(2, 2, 12, 12);
        QTest::newRow("over a corner") << QRect(0, 0, 40, 40);
    }
    void cardExposedPartIsTheWholeCardThere()
    {
        QFETCH(QRect, exposed);
        const CardDecoration card = DesignTokens::of().cardDecoration();
        // The inset of half a pixel puts the edges of the rect on pixel centres, 0.5 to 279.5
        // across.
        const QRectF rect = QRectF(0, 0, 280, 600).adjusted(0.5, 0.5, -0.5, -0.5);
        const auto painted = [&](const std::function<void(QPainter &)> &paint) {
            QImage image(280, 600, QImage::Format_ARGB32_Premultiplied);
            // A green found in neither the card's white nor its border, so a pixel left unpainted
            // differs from a painted one.
            image.fill(QColor(30, 140, 90));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Both paintings are clipped alike and cut to the same part, so the region given to
            // paint() is the one thing that differs between them.
            painter.setClipRect(exposed);
            paint(painter);
            painter.end();
            return image.copy(exposed);
        };
        const QImage whole = painted([&](QPainter &p) { card.paint(p, rect); });
        // The region lets paint() do less work; the result must still match pixel for pixel,
        // border and curve included.
        const QImage part = painted([&](QPainter &p) { card.paint(p, rect, QRegion(exposed)); });
        QCOMPARE(part, whole);
    }

    void parseHexColor_data()
    {
        // Tells a missing text from an empty one, as a QString column cannot hold std::nullopt.
        // Both must give the fallback colour.
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Six digits count as opaque, so the expected value gains FF in front. With eight digits
        // the first two are the alpha: 801E7FE6 keeps 80.
        const QString brand = QStringLiteral("#FF1E7FE6");
        const QString fallback = QStringLiteral("#FF7C8FA3");
        QTest::newRow("lower case with hash") << true << "#1e7fe6" << brand;
        QTest::newRow("upper case without hash") << true << "1E7FE6" << brand;
        QTest::newRow("eight digits") << true << "FF1E7FE6" << brand;
        QTest::newRow("blanks around") << true << "  #1E7FE6 " << brand;
        QTest::newRow("alpha 80") << true << "801E7FE6" << "#801E7FE6";
        QTest::newRow("no text") << false << "" << fallback;
        QTest::newRow("empty") << true << "" << fallback;
        QTest::newRow("five digits") << true << "1E7FE" << fallback;
        QTest::newRow("six non-hex") << true << "GGGGGG" << fallback;
        QTest::newRow("ten digits") << true << "001E7FE6FF" << fallback;
        // One hash may be dropped, and what is left here still starts with another.
        QTest::newRow("two hashes") << true << "##1E7FE6" << fallback;
        QTest::newRow("sign inside") << true << "+1E7FE6" << fallback;
        // Eight characters long, so a check of the length alone would take it for a colour with
        // alpha, and a conversion to a number in base 16 accepts the 0x.
        QTest::newRow("hex prefix") << true << "0x1E7FE6" << fallback;
        // The escape takes four hex digits, so this is one full-width digit followed by E7FE6: six
        // characters, of the right length but not all ASCII.
        QTest::newRow("full-width digits") << true << QString::fromUtf16(u"\uFF11E7FE6") << fallback;
    }
    void parseHexColor()
    {
        QFETCH(bool, hasText);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QColor color = ::parseHexColor(hasText ? std::optional<QString>(text) : std::nullopt);
        QCOMPARE(hex(color), expected);
    }

    void colorToHex()
    {
        QColor halfBrand = ::parseHexColor(QStringLiteral("#1E7FE6"));
        // The alpha must vanish from the text: half transparent or opaque, the colour reads the
        // same.
        halfBrand.setAlpha(128);
        QCOMPARE(::colorToHex(halfBrand), QStringLiteral("#1E7FE6"));
        QCOMPARE(::colorToHex(QColor(Qt::black)), QStringLiteral("#000000"));
        // Channels below 16 need their leading zero; without it the text would be #ABC.
        QCOMPARE(::colorToHex(QColor(0x0A, 0x0B, 0x0C)), QStringLiteral("#0A0B0C"));
    }

    void severityColours_data()
    {
        QTest::addColumn<Severity>("severity");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ring");
        QTest::addColumn<QString>("fill");
        // Whether the severity colours a cell at all. Info has a fill and a ring but does not mark
        // the cell.
        QTest::addColumn<bool>("marksCell");
        QTest::newRow("violation") << Severity::Violation << "#9B1C1F" << "#E8343A" << "#FDE3E4" << true;
        QTest::newRow("warning") << Severity::Warning << "#7A4D00" << "#F0A020" << "#FFF2D9" << true;
        QTest::newRow("unclear") << Severity::Unclear << "#3E4C5A" << "#7C8FA3" << "#FFFFFF" << true;
        QTest::newRow("info") << Severity::Info << "#0E4A86" << "#1E7FE6" << "#EEF5FD" << false;
    }
    void severityColours()
    {
        QFETCH(Severity, severity);
        QFETCH(QString, text);
        QFETCH(QString, ring);
        QFETCH(QString, fill);
        QFETCH(bool, marksCell);
        const DesignTokens &t = DesignTokens::of();
        QCOMPARE(::colorToHex(t.severityText(severity)), text);
        QCOMPARE(::colorToHex(t.severityRing(severity)), ring);
        QCOMPARE(::colorToHex(t.severityFill(severity)), fill);
        // QCOMPARE leaves the slot when it fails, so the optionals dereferenced below are known to
        // hold a value.
        QCOMPARE(t.cellFill(severity).has_value(), marksCell);
        QCOMPARE(t.cellRing(severity).has_value(), marksCell);
        if (marksCell) {
            QCOMPARE(::colorToHex(*t.cellFill(severity)), fill);
            QCOMPARE(::colorToHex(*t.cellRing(severity)), ring);
        }
        // No severity means no mark, whatever the row says.
        QVERIFY(!t.cellFill(std::nullopt));
        QVERIFY(!t.cellRing(std::nullopt));
    }

    void fixedChipPalettes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typeColor");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("text");
        QTest::newRow("HD") << "HD" << "#1E7FE6" << "#DCEBFB" << "#0E4A86";
        // T shares the palette of HD, and U further down that of F.
        QTest::newRow("T") << "T" << "#1E7FE6" << "#DCEBFB" << "#0E4A86";
        // The fill is looked up, not mixed from the type colour: this blue type has a green chip.
        QTest::newRow("F") << "F" << "#5AA9F0" << "#DDF2E5" << "#1B6A3C";
        QTest::newRow("S") << "S" << "#F0A020" << "#FCE9D9" << "#8A3B0E";
        // The lookup ignores the case of the code.
        QTest::newRow("nd lower case") << "nd" << "#2F4253" << "#2F4253" << "#FFFFFF";
        QTest::newRow("U") << "U" << "#34A65F" << "#DDF2E5" << "#1B6A3C";
        QTest::newRow("K") << "K" << "#E8343A" << "#FEE4E2" << "#B42318";
    }
    void fixedChipPalettes()
    {
        QFETCH(QString, code);
        QFETCH(QString, typeColor);
        QFETCH(QString, fill);
        QFETCH(QString, text);
        // toString() holds both colours, so one comparison covers fill and text.
        const ShiftChipPalette chip = DesignTokens::of().shiftChipPalette(code, ::parseHexColor(typeColor));
        QCOMPARE(chip.toString(), QStringLiteral("ShiftChipPalette(%1, %2)").arg(fill, text));
        // Every fixed chip is readable, and so is the generic text colour on its fill.
        QVERIFY(contrastRatio(chip.text, chip.fill) >= 4.5);
        QVERIFY(contrastRatio(::contrastingTextColor(chip.fill), chip.fill) >= 4.5);
    }

    void codeCountsOnlyWithItsColour()
    {
        const DesignTokens &t = DesignTokens::of();
        // The colour that belongs to HD, not to F, so the lookup must miss and the palette be
        // computed from the colour alone.
        const QColor other = ::parseHexColor(QStringLiteral("#1E7FE6"));
        const ShiftChipPalette chip = t.shiftChipPalette(QStringLiteral("F"), other);
        QCOMPARE(chip, DesignTokens::shiftChipPaletteFor(other));
        // Without this the check above would prove little, as the computed palette might happen to
        // equal the fixed one.
        QVERIFY(!(chip == t.shiftChipPalette(QStringLiteral("F"), ::parseHexColor(QStringLiteral("#5AA9F0")))));
        // A half-transparent colour is not the fixed one either: the whole ARGB value is compared.
        QColor translucent = ::parseHexColor(QStringLiteral("#5AA9F0"));
        translucent.setAlpha(128);
        QCOMPARE(t.shiftChipPalette(QStringLiteral("F"), translucent), DesignTokens::shiftChipPaletteFor(translucent));
    }

    void computedChipPalettes()
    {
        // A dark colour stays as the fill and gets white text. The light ones below go the other
        // way: pale fill, darkened text of the same hue.
        const ShiftChipPalette dark = DesignTokens::shiftChipPaletteFor(::parseHexColor(QStringLiteral("#2F4253")));
        QCOMPARE(dark.toString(), QStringLiteral("ShiftChipPalette(#2F4253, #FFFFFF)"));

        const QColor lightYellow = ::parseHexColor(QStringLiteral("#FFF59D"));
        // At 16 % over white, #FFF59D becomes about #FFFDEF, so nearly all the contrast has to
        // come from the text.
        const ShiftChipPalette yellow = DesignTokens::shiftChipPaletteFor(lightYellow);
        QVERIFY(contrastRatio(yellow.text, yellow.fill) >= 4.5);
        QVERIFY(relativeLuminance(yellow.fill) > 0.9);               // pale
        QCOMPARE(yellow.text.hue(), lightYellow.toHsl().hue());      // the same yellow-brown hue
        QVERIFY(yellow.text.lightnessF() < 0.35f);                   // darkened below the first try

        // The fill is the colour at 16 % over white, made opaque first.
        QColor translucentGreen = ::parseHexColor(QStringLiteral("#00FF00"));
        translucentGreen.setAlpha(10);
        const ShiftChipPalette green = DesignTokens::shiftChipPaletteFor(translucentGreen);
        // Red is 255 * 0.84 = 214.2, so D6, and green stays at 255. Had the alpha of 10 counted as
        // well, the fill would be almost white.
        QCOMPARE(::colorToHex(green.fill), QStringLiteral("#D6FFD6"));
        QCOMPARE(green.fill.alpha(), 255);
    }

    void computedChipPalettesAreReadable_data()
    {
        QTest::addColumn<QColor>("color");
        // Light colours of every hue, and greys, where the text is darkened step by step.
        for (int hue = 0; hue < 360; hue += 15) {
            // Three lightnesses for 24 hues. Hues differ widely in luminance at equal lightness,
            // which is why the next line filters by luminance.
            for (const float lightness : {0.55f, 0.7f, 0.85f}) {
                const QColor color = QColor::fromHslF(hue / 360.0f, 0.8f, lightness);
                if (relativeLuminance(color) >= 0.25)  // darker ones get white text
                    QTest::addRow("hue %d l %.2f", hue, double(lightness)) << color;
            }
        }
        // Greys have no hue, QColor reports -1 for them, so the loop above cannot produce them.
        QTest::newRow("light grey") << QColor(0xDD, 0xDD, 0xDD);
        QTest::newRow("white") << QColor(Qt::white);
    }
    void computedChipPalettesAreReadable()
    {
        QFETCH(QColor, color);
        // The number of darkening steps depends on the colour, so the limit is checked and not an
        // exact text colour.
        const ShiftChipPalette chip = DesignTokens::shiftChipPaletteFor(color);
        QVERIFY2(contrastRatio(chip.text, chip.fill) >= 4.5, qPrintable(chip.toString()));
        QVERIFY(contrastRatio(::contrastingTextColor(chip.fill), chip.fill) >= 4.5);
    }

    void contrastingTextColor_data()
    {
        // The answer is one of two colours, white or the dark #1F2D3A. The brand blue has a
        // relative luminance of about 0.21 and amber about 0.44, so the switch lies between them.
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("black") << "#000000" << "#FFFFFF";
        QTest::newRow("deep slate") << "#2F4253" << "#FFFFFF";
        QTest::newRow("brand blue") << "#1E7FE6" << "#FFFFFF";
        QTest::newRow("white") << "#FFFFFF" << "#1F2D3A";
        QTest::newRow("pale blue") << "#E6F0FC" << "#1F2D3A";
        QTest::newRow("amber") << "#F0A020" << "#1F2D3A";
    }
    void contrastingTextColor()
    {
        QFETCH(QString, color);
        QFETCH(QString, expected);
        QCOMPARE(::colorToHex(::contrastingTextColor(::parseHexColor(color))), expected);
    }

    void colleagueAvatar_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "#1666C2";
        QTest::newRow("1") << qint64(1) << "#1B6A3C";
        // Six colours, chosen by the remainder with its sign dropped: 7 % 6 = 1. A remainder
        // wrapped upwards would give 5 and with it #0E6A73.
        QTest::newRow("-7 like 1") << qint64(-7) << "#1B6A3C";
        QTest::newRow("5") << qint64(5) << "#0E6A73";
        QTest::newRow("6 wraps") << qint64(6) << "#1666C2";
        // The positive counterpart of this number does not fit into qint64, so negating it first
        // would overflow. 2^63 leaves 2 when divided by 6, which selects the third colour.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "#8A3B0E";
    }
    void colleagueAvatar()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(::colorToHex(DesignTokens::of().colleagueAvatar(n)), expected);
    }

    void fixedColours()
    {
        const DesignTokens &t = DesignTokens::of();
        QCOMPARE(::colorToHex(t.primaryButton()), QStringLiteral("#1666C2"));
        QCOMPARE(::colorToHex(t.violationCardBorder()), QStringLiteral("#F3B3B6"));
        QCOMPARE(::colorToHex(t.weekendCellFill()), QStringLiteral("#FCF8F8"));
        QCOMPARE(::colorToHex(t.neighbourFill()), QStringLiteral("#F2F4F7"));
        QCOMPARE(::colorToHex(t.markBlue()), QStringLiteral("#1E7FE6"));
        QCOMPARE(::colorToHex(t.markGreen()), QStringLiteral("#34A65F"));
        QCOMPARE(::colorToHex(t.markBand()), QStringLiteral("#E8343A"));
        QCOMPARE(::colorToHex(t.markCell()), QStringLiteral("#B4C1CE"));
        // Compared with its alpha, 0x66 or 40 %; colorToHex would hide a change there.
        QCOMPARE(hex(t.scheme().scrim), QStringLiteral("#661F2D3A"));
        QCOMPARE(t.scheme().shadow.alpha(), 0);
        // 0.04 * 255 = 10.2 gives 10 and 0.12 * 255 = 30.6 gives 31, so the overlays must round
        // and not cut off.
        QCOMPARE(t.hoverOverlay().alpha(), qRound(0.04 * 255));
        QCOMPARE(t.focusOverlay().alpha(), qRound(0.12 * 255));
    }

    void textStylesAndNumeric()
    {
        const DesignTokens &t = DesignTokens::of();
        // A token style fills in family and colour, so the optionals may be dereferenced here; the
        // plain numeric style further down leaves them empty.
        const TextStyle small = t.textStyle(TextRole::BodySmall);
        QCOMPARE(small.pixelSize, 12.0);
        QCOMPARE(small.weight, 400);
        QCOMPARE(small.lineHeight, 1.4);
        QCOMPARE(::colorToHex(*small.color), QStringLiteral("#5B6B7B"));
        QVERIFY(small.tabularFigures);
        QCOMPARE(*small.family, QString::fromLatin1(kUiFontFamily));
        const TextStyle display = t.textStyle(TextRole::DisplaySmall);
        QCOMPARE(display.pixelSize, 34.0);
        QCOMPARE(display.weight, 700);
        QCOMPARE(::colorToHex(*display.color), QStringLiteral("#1F2D3A"));
        QCOMPARE(t.textStyle(TextRole::LabelSmall).weight, 500);

        // A plain numeric style inherits everything but the figures.
        const TextStyle plain = DesignTokens::numeric();
        QVERIFY(plain.tabularFigures);
        QVERIFY(!plain.family && !plain.pixelSize && !plain.weight && !plain.color);
        QFont base;
        base.setPixelSize(20);
        // The size, unset in the style, comes from the base font. The family does not: without one
        // of its own the style falls back to the interface font.
        QCOMPARE(plain.font(base).pixelSize(), 20);
        QCOMPARE(plain.font(base).families().value(0), QString::fromLatin1(kUiFontFamily));

        TextStyle mono;
        mono.family = QStringLiteral("Monospace");
        mono.weight = 600;
        // Given a style, numeric() keeps what is set there and adds the tabular figures.
        const TextStyle numericMono = DesignTokens::numeric(mono);
        QVERIFY(numericMono.tabularFigures);
        QCOMPARE(numericMono.family, mono.family);
        QCOMPARE(numericMono.weight, 600);
        QVERIFY(!mono.tabularFigures);  // a copy, the original is untouched
    }

    void cardDecoration()
    {
        const DesignTokens &t = DesignTokens::of();
        // Called without arguments, this gives the plain white card; the second call below
        // replaces fill, border colour and radius.
        const CardDecoration card = t.cardDecoration();
        QCOMPARE(::colorToHex(card.color), QStringLiteral("#FFFFFF"));
        QCOMPARE(::colorToHex(card.borderColor), QStringLiteral("#D5DEE7"));
        QCOMPARE(card.borderWidth, 1.0);
        QCOMPARE(card.radius, 6.0);
        const CardDecoration violation = t.cardDecoration(t.severityFill(Severity::Violation), t.violationCardBorder(), 10);
        QCOMPARE(::colorToHex(violation.color), QStringLiteral("#FDE3E4"));
        QCOMPARE(::colorToHex(violation.borderColor), QStringLiteral("#F3B3B6"));
        QCOMPARE(violation.radius, 10.0);

        // Starts out transparent, so an alpha of 0 afterwards proves that nothing was painted
        // there.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        violation.paint(painter, QRectF(0, 0, 40, 30));
        painter.end();
        QCOMPARE(::colorToHex(image.pixelColor(20, 15)), QStringLiteral("#FDE3E4"));
        // With a radius of 10 the curve's centre is at (10, 10). Even the nearest corner of pixel
        // (0, 0) is about 12.7 away, so smoothing cannot tint it.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // outside the rounded corner
    }

    // The first load of this run: the program registers the files after its
    // first frame, so a widget may have measured its text in a fallback face.
    void textMeasuredBeforeTheFontsIsMeasuredAgain()
    {
        QWidget window;
        auto *label = new QLabel(QStringLiteral("Dienstplanung für Pflegestationen, 0123456789"), &window);
        label->setFont(DesignTokens::of().textStyle(TextRole::BodyLarge).font(label->font()));
        // This call matters beyond its result: it makes the label measure its text, and possibly
        // keep the size, while the fonts are still missing.
        const QSize before = label->sizeHint();

        QVERIFY(loadApplicationFonts(dataDir()).ok());
        // Created after the load, so it has no earlier measurement and shows the size the first
        // label must arrive at.
        QLabel fresh(label->text());
        fresh.setFont(label->font());
        // Guards the comparison below: if both faces measured alike, a label that kept its old
        // size would pass unnoticed.
        QVERIFY2(fresh.sizeHint() != before, "the fallback face measures like the bundled one");
        QCOMPARE(label->sizeHint(), fresh.sizeHint());
    }

    void fontsLoadWithTabularDigits()
    {
        // The fonts may be loaded already by the test before, and the result must still list the
        // files in full. Run on its own, this slot does the loading itself.
        const AppFontsResult result = loadApplicationFonts(dataDir());
        QVERIFY2(result.ok(), qPrintable(result.failedFiles.join(QStringLiteral(", "))));
        QCOMPARE(result.loadedFiles.size(), 5);
        QVERIFY(result.families.contains(QStringLiteral("IBM Plex Sans")));
        // A second call registers nothing twice.
        QCOMPARE(loadApplicationFonts(dataDir()).loadedFiles, result.loadedFiles);

        for (const int weight : {400, 500, 600, 700}) {
            QFont font = DesignTokens::of().textStyle(TextRole::BodyMedium).withWeight(weight).font();
            // QFontInfo tells which face Qt really picked, while QFont repeats the request. A
            // missing weight or a substitute family shows up here.
            const QFontInfo info(font);
            QCOMPARE(info.family(), QStringLiteral("IBM Plex Sans"));
            QCOMPARE(info.weight(), weight);
            const QFontMetricsF metrics(font);
            // Tabular figures have one width for all digits. In a proportional face the 1 is
            // usually the narrowest, so it makes the strictest reference.
            const qreal ones = metrics.horizontalAdvance(QStringLiteral("1111"));
            for (const char *digits : {"0000", "2222", "4444", "7777", "8888"})
                QCOMPARE(metrics.horizontalAdvance(QLatin1String(digits)), ones);
        }
    }

    void fontLicence()
    {
        const QString text = uiFontLicenseText(dataDir());
        QVERIFY(text.contains(QStringLiteral("SIL Open Font License")));
        QVERIFY(text.contains(QLatin1Char('\n')));
        // A directory without the file gives an empty text, so a caller can tell by isEmpty() that
        // there is no licence to show.
        QVERIFY(uiFontLicenseText(QDir::temp().filePath(QStringLiteral("no-such-dir"))).isEmpty());
    }

    void themeBuildsFromTokens()
    {
        const DesignTokens &t = DesignTokens::of();
        // Building leaves the application untouched; the palette, font and style sheet are read
        // straight from the returned value.
        const AppTheme theme = buildAppTheme();
        QCOMPARE(theme.palette.color(QPalette::Window), t.pageBackground());
        QCOMPARE(theme.palette.color(QPalette::Base), t.canvas());
        QCOMPARE(theme.palette.color(QPalette::Text), t.textPrimary());
        QCOMPARE(theme.palette.color(QPalette::Highlight), t.scheme().primaryContainer);
        // The disabled colour sits in its own palette group. The lines above name no group and so
        // read the current one.
        QCOMPARE(theme.palette.color(QPalette::Disabled, QPalette::Text), t.textDisabled());
        QCOMPARE(theme.font.families().value(0), QString::fromLatin1(kUiFontFamily));
        QCOMPARE(theme.font.pixelSize(), 14);
        QVERIFY(theme.styleSheet.contains(QStringLiteral("#1666C2")));
        QVERIFY(!theme.styleSheet.contains(QStringLiteral("%1")));  // every placeholder filled
    }

    void themeInstallsAndPaints()
    {
        // A style sheet Qt cannot read is only a warning; here it fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)style ?sheet|parse")));
        (void)loadApplicationFonts(dataDir());
        // Installed after the warning filter is set, so that complaints about the style sheet are
        // caught both now and when the widgets are polished. The theme stays on the application
        // afterwards.
        installAppTheme(buildAppTheme());
        const DesignTokens &t = DesignTokens::of();

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *filled = new QPushButton(QStringLiteral("Speichern"));
        // The variant is set before the window is shown, so the button is already marked when the
        // style sheet is first applied to it.
        setThemeVariant(filled, ThemeVariant::FilledButton);
        auto *outlined = new QPushButton(QStringLiteral("Abbrechen"));
        auto *field = new QLineEdit(QStringLiteral("7:30 h"));
        setFieldErrorState(field, true);
        auto *check = new QCheckBox(QStringLiteral("Zusatzdienst"));
        check->setChecked(true);
        auto *radio = new QRadioButton(QStringLiteral("Ganzer Tag"));
        radio->setChecked(true);
        auto *card = new QFrame;
        setThemeVariant(card, ThemeVariant::Card);
        card->setMinimumHeight(40);
        // The pointers have different types, so the list needs its type spelled out. Adding a
        // widget to the layout also makes it a child of the window, which deletes it at the end of
        // the slot.
        for (QWidget *w : std::initializer_list<QWidget *>{filled, outlined, field, check, radio, card})
            layout->addWidget(w);
        window.resize(320, 320);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage shot = window.grab().toImage();
        // Half the width to the left and 4 pixels back in: a point on the fill, clear of the
        // centred label and, at mid height, of the rounded corners.
        QCOMPARE(shot.pixelColor(filled->geometry().center() + QPoint(-filled->width() / 2 + 4, 0)).rgb(),
                 t.primaryButton().rgb());
        // The corner lies in the layout's margin, where the window's own background shows.
        QCOMPARE(shot.pixelColor(window.rect().topLeft() + QPoint(1, 1)).rgb(), t.pageBackground().rgb());
        QCOMPARE(shot.pixelColor(card->geometry().center()).rgb(), t.canvas().rgb());
        // The top row at half the width is the border of the field, which must carry the error
        // colour.
        QCOMPARE(shot.pixelColor(field->geometry().left() + field->width() / 2, field->geometry().top()).rgb(),
                 t.fieldError().rgb());
        // The error state is kept as a dynamic property on the widget, under the name
        // kFieldErrorProperty.
        QCOMPARE(field->property(kFieldErrorProperty).toBool(), true);
        const QDir dir(QCoreApplication::applicationDirPath());
        QVERIFY(dir.mkpath(QStringLiteral("screenshots")));
        QVERIFY(shot.save(dir.filePath(QStringLiteral("screenshots/theme_widgets.png"))));
        QCOMPARE(QFontInfo(outlined->font()).family(), QStringLiteral("IBM Plex Sans"));
        // The theme's own font is not asked for here but the button's, which the theme sets to
        // weight 600.
        QCOMPARE(QFontInfo(outlined->font()).weight(), 600);
    }

    // Renders a sample of the tokens to <build>/tests/screenshots/theme_sample.png
    // so the look can be checked by eye; the pixels under the swatches are checked here.
    void renderTokenSample()
    {
        (void)loadApplicationFonts(dataDir());
        // Never shown: grab() paints it into a pixmap, so no window has to be waited for.
        TokenSample sample;
        const QImage image = sample.grab().toImage();
        const DesignTokens &t = DesignTokens::of();
        // Must keep the order used in paintEvent, since swatches are found by their index.
        const std::array severities = {Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info};
        for (int i = 0; i < int(severities.size()); ++i)
            QCOMPARE(image.pixelColor(TokenSample::severitySwatchCenter(i)).rgb(),
                     t.severityFill(severities[std::size_t(i)]).rgb());
        const auto types = TokenSample::chipTypes();
        // The centre of the chip is covered by its code, so the fill is read at (304, 30), 4
        // pixels inside the left edge and halfway between the rounded corners.
        const QPoint chipEdge = TokenSample::chipCenter(0) + QPoint(-TokenSample::kSwatch + 4, 0);
        QCOMPARE(image.pixelColor(chipEdge).rgb(), t.shiftChipPalette(types[0].first, types[0].second).fill.rgb());

        const QDir dir(QCoreApplication::applicationDirPath());
        QVERIFY(dir.mkpath(QStringLiteral("screenshots")));
        const QString path = dir.filePath(QStringLiteral("screenshots/theme_sample.png"));
        // Saved after the pixel checks, so a failed check leaves no new picture behind.
        QVERIFY(image.save(path));
        qInfo("token sample: %s", qPrintable(path));
    }
};

VELMORANTHIX_TEST_MAIN(DesignTokensTest)

} // namespace design_tokens_test
#include "design_tokens_test.moc"
