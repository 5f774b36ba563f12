/*
 * Checks the chips that stand for a shift, both those made from a shift type or a hex colour and
 * those showing a custom time range. Most tests build a plain data object, compare what it
 * measures, labels or colours, and paint it into a transparent image to probe single pixels. A few
 * wrap the same data in its widget to confirm that size, accessible name and painted fill carry
 * over. Expected fills come from the installed design tokens rather than fixed values, so the
 * theme must be in place before the first test runs.
 */
#include "core/models/shift_type_models.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/widget_palette.h"

#include "support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace shift_chips_test {

namespace {

// The category defaults to Day, so a test names it only where free or night behaviour matters.
ShiftTypeDto chipType(const QString &code, const QString &color, ShiftCategory category = ShiftCategory::Day)
{
    ShiftTypeDto type;
    type.code = code;
    type.color = color;
    type.category = category;
    return type;
}

// The chip painted alone on a transparent image of its size.
QImage paintChip(const ShiftChipData &data)
{
    // toSize() rounds to the nearest integer, so a width of 20.4 becomes 20. The extra pixel keeps
    // the fractional edge inside the image.
    const QSize size = data.measure().toSize() + QSize(1, 1);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting starts at the origin, so pixel positions in the returned image are also positions
    // within the chip. The probes in the tests rely on this.
    data.paint(painter, QRectF(QPointF(0, 0), data.measure()));
    return image;
}

} // namespace

class ShiftChipsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void weightFollowsSizeAndBold_data();
    void weightFollowsSizeAndBold();
    void sizesGrowFromDenseToLarge();
    void labelsAndAccessibleNames_data();
    void labelsAndAccessibleNames();
    void freeDayHasNoFrameAndOtherFreeTypesADashedOne();
    void hexFallsBackToTheNeutralColour_data();
    void hexFallsBackToTheNeutralColour();
    void minimumWidthWidensTheChip();
    void widgetPaintsItsData();

    void customTimeLayouts_data();
    void customTimeLayouts();
    void customTimeStackedShrinksButInlineDoesNot();
    void customTimePalettes();
};

void ShiftChipsTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so that the theme outlives this function and stays valid for the tests that follow.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void ShiftChipsTest::weightFollowsSizeAndBold_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<std::optional<bool>>("bold");
    QTest::addColumn<int>("weight");
    // An empty optional leaves the weight to the size: 700 for Large, 600 for the others listed. A
    // set value wins in both directions, so Large with false drops to 600 and Dense with true
    // rises to 700.
    QTest::newRow("regular by default") << int(ShiftChipSize::Regular) << std::optional<bool>() << 600;
    QTest::newRow("large is bold") << int(ShiftChipSize::Large) << std::optional<bool>() << 700;
    QTest::newRow("large, bold off") << int(ShiftChipSize::Large) << std::optional<bool>(false) << 600;
    QTest::newRow("dense, bold on") << int(ShiftChipSize::Dense) << std::optional<bool>(true) << 700;
    QTest::newRow("small") << int(ShiftChipSize::Small) << std::optional<bool>() << 600;
}

void ShiftChipsTest::weightFollowsSizeAndBold()
{
    QFETCH(int, size);
    QFETCH(std::optional<bool>, bold);
    QFETCH(int, weight);
    ShiftChipTypeOptions options;
    options.size = ShiftChipSize(size);
    options.bold = bold;
    QCOMPARE(ShiftChipData::forType(chipType(QStringLiteral("F"), QStringLiteral("#5AA9F0")), options).weight(), weight);
    // Leaving the options out must mean the Regular size.
    QCOMPARE(ShiftChipData::forType(chipType(QStringLiteral("F"), QStringLiteral("#5AA9F0"))).size,
             ShiftChipSize::Regular);
}

void ShiftChipsTest::sizesGrowFromDenseToLarge()
{
    // A default QSizeF is invalid, which lets the loop skip the comparison for the first size,
    // where there is nothing smaller to compare with.
    QSizeF previous;
    for (const ShiftChipSize size :
         {ShiftChipSize::Dense, ShiftChipSize::Small, ShiftChipSize::Regular, ShiftChipSize::Large}) {
        ShiftChipTypeOptions options;
        options.size = size;
        const QSizeF measured = ShiftChipData::forType(chipType(QStringLiteral("HD"), QStringLiteral("#1E7FE6")), options)
                                    .measure();
        if (previous.isValid()) {
            // Both dimensions must grow strictly; two sizes of equal height would fail. The
            // message names the size at which the order broke.
            QVERIFY2(measured.height() > previous.height(), qPrintable(QString::number(int(size))));
            QVERIFY(measured.width() > previous.width());
        }
        previous = measured;
    }
}

void ShiftChipsTest::labelsAndAccessibleNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("additional");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("accessible");

    QTest::newRow("plain duty") << QStringLiteral("F") << int(ShiftCategory::Day) << false << QStringLiteral("F")
                                << QStringLiteral("Dienst F");
    QTest::newRow("additional duty") << QStringLiteral("N") << int(ShiftCategory::Night) << true << QStringLiteral("N+")
                                     << QStringLiteral("Dienst N (Zusatzdienst)");
    // A free day needs both the Free category and the code X, in either case. It then shows a dash
    // and reads "Frei".
    QTest::newRow("free day, lower-case x") << QStringLiteral("x") << int(ShiftCategory::Free) << false
                                            << QStringLiteral("–") << QStringLiteral("Frei");
    // The additional mark is dropped for a free day, both the plus sign and the "(Zusatzdienst)"
    // suffix.
    QTest::newRow("additional free day stays a dash") << QStringLiteral("X") << int(ShiftCategory::Free) << true
                                                      << QStringLiteral("–") << QStringLiteral("Frei");
    QTest::newRow("other free type") << QStringLiteral("U") << int(ShiftCategory::Free) << false << QStringLiteral("U")
                                     << QStringLiteral("Dienst U");
    // The code alone does not make a free day: with the Day category, X is shown and read like any
    // other code.
    QTest::newRow("X of a working type is a code") << QStringLiteral("X") << int(ShiftCategory::Day) << false
                                                   << QStringLiteral("X") << QStringLiteral("Dienst X");
}

void ShiftChipsTest::labelsAndAccessibleNames()
{
    QFETCH(QString, code);
    QFETCH(int, category);
    QFETCH(bool, additional);
    QFETCH(QString, label);
    QFETCH(QString, accessible);
    ShiftChipTypeOptions options;
    options.additional = additional;
    const ShiftChipData data = ShiftChipData::forType(chipType(code, QStringLiteral("#34A65F"), ShiftCategory(category)), options);
    QCOMPARE(data.label(), label);
    QCOMPARE(data.accessibleLabel(), accessible);
    ShiftChip chip(data);
    QCOMPARE(chip.accessibleName(), accessible);
}

void ShiftChipsTest::freeDayHasNoFrameAndOtherFreeTypesADashedOne()
{
    const WidgetColors &c = widgetColors();
    const ShiftChipData day = ShiftChipData::forType(chipType(QStringLiteral("D"), QStringLiteral("#1E7FE6")));
    const QImage dayImage = paintChip(day);
    // The expected palette is looked up with the same code and colour as the chip, here #1E7FE6
    // written as its three components.
    const ShiftChipPalette palette = DesignTokens::of().shiftChipPalette(QStringLiteral("D"), QColor(0x1E, 0x7F, 0xE6));
    // A working chip is filled to its edge (clear of the rounded corner).
    QCOMPARE(dayImage.pixelColor(2, dayImage.height() / 2).rgb(), palette.fill.rgb());

    // Both free chips below get the same minimum width of 40. The bare dash ignores it and the
    // vacation chip is widened to it, so the difference comes from the code and not from the
    // options.
    ShiftChipTypeOptions wide;
    wide.minWidth = 40;
    const ShiftChipData freeDay =
        ShiftChipData::forType(chipType(QStringLiteral("X"), QStringLiteral("#34A65F"), ShiftCategory::Free), wide);
    QVERIFY(freeDay.isFreeDay());
    QVERIFY(freeDay.measure().width() < 40);  // no minimum width for the bare dash
    const QImage freeImage = paintChip(freeDay);
    // The middle of the left edge and the point near the corner are where a frame or a fill would
    // show. Both must stay fully transparent.
    QCOMPARE(freeImage.pixelColor(0, freeImage.height() / 2).alpha(), 0);
    QCOMPARE(freeImage.pixelColor(1, 1).alpha(), 0);

    const ShiftChipData vacation =
        ShiftChipData::forType(chipType(QStringLiteral("U"), QStringLiteral("#34A65F"), ShiftCategory::Free), wide);
    QCOMPARE(vacation.measure().width(), 40.0);
    const QImage vacationImage = paintChip(vacation);
    // The outline runs along the left edge, dashed: some rows stroked, others clear, none filled inside.
    int stroked = 0;
    int clear = 0;
    // Five rows are left out at the top and the bottom to stay clear of the rounded corners, where
    // the outline leaves column 0.
    for (int y = 5; y < vacationImage.height() - 5; ++y) {
        // Antialiasing gives partly covered pixels, so a row counts as stroked only above alpha
        // 100. A solid outline would leave no clear rows and a missing one no stroked rows; the
        // check below needs some of both.
        const QColor edge = vacationImage.pixelColor(0, y);
        (edge.alpha() > 100 ? stroked : clear) += 1;
    }
    QVERIFY2(stroked > 0 && clear > 0, qPrintable(QStringLiteral("%1 stroked, %2 clear").arg(stroked).arg(clear)));
    // A point inside the outline, so any fill would show here.
    QCOMPARE(vacationImage.pixelColor(5, 3).alpha(), 0);
    Q_UNUSED(c);
}

void ShiftChipsTest::hexFallsBackToTheNeutralColour_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    // Four colours that cannot be used: absent, empty, too short and not hexadecimal. "#1E7" is
    // not expanded to six digits but treated like the others.
    QTest::newRow("none") << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>(QString());
    QTest::newRow("short") << std::optional<QString>(QStringLiteral("#1E7"));
    QTest::newRow("not hexadecimal") << std::optional<QString>(QStringLiteral("#GGHHII"));
}

void ShiftChipsTest::hexFallsBackToTheNeutralColour()
{
    QFETCH(std::optional<QString>, text);
    const ShiftChipData data = ShiftChipData::hex(QStringLiteral("Z"), text, ShiftChipSize::Small);
    QCOMPARE(colorToHex(data.color), QStringLiteral("#7C8FA3"));
    QVERIFY(!data.free);
    QVERIFY(!data.additional);
    const QImage image = paintChip(data);
    // The expected fill is taken from parsing no colour at all, so a malformed text must look
    // exactly like a missing one.
    QCOMPARE(image.pixelColor(2, image.height() / 2).rgb(),
             DesignTokens::of().shiftChipPalette(QStringLiteral("Z"), parseHexColor(std::nullopt)).fill.rgb());
}

void ShiftChipsTest::minimumWidthWidensTheChip()
{
    ShiftChipTypeOptions options;
    const ShiftChipData narrow = ShiftChipData::forType(chipType(QStringLiteral("F"), QStringLiteral("#5AA9F0")), options);
    // The minimum is set after the narrow chip was built, so the two chips differ in nothing else.
    options.minWidth = 60;
    const ShiftChipData wide = ShiftChipData::forType(chipType(QStringLiteral("F"), QStringLiteral("#5AA9F0")), options);
    // Shows that the natural width is below 60. Otherwise the comparison after it would not prove
    // that the minimum had any effect.
    QVERIFY(narrow.measure().width() < 60);
    QCOMPARE(wide.measure().width(), 60.0);
    // The minimum width must leave the height alone.
    QCOMPARE(wide.measure().height(), narrow.measure().height());
}

void ShiftChipsTest::widgetPaintsItsData()
{
    ShiftChipHexOptions options;
    options.tooltip = QStringLiteral("Frühdienst <b>07:00</b>");
    // The factory returns a bare pointer and no parent is passed here, so the unique_ptr takes
    // ownership and deletes the widget at the end of the test.
    std::unique_ptr<ShiftChip> chip(ShiftChip::hex(QStringLiteral("F"), QStringLiteral("#5AA9F0"), ShiftChipSize::Large, options));
    // The hint is rounded up in both directions: a measured 20.2 has to become 21, or the last
    // fraction of the chip would be cut off.
    QCOMPARE(chip->sizeHint(), QSize(int(std::ceil(chip->data().measure().width())),
                                     int(std::ceil(chip->data().measure().height()))));
    // Shown as typed, never as markup.
    QVERIFY(chip->toolTip().contains(QStringLiteral("&lt;b&gt;07:00&lt;/b&gt;")));
    chip->resize(chip->sizeHint());
    const QImage grabbed = chip->grab().toImage();
    // Column 3 at half height lies just inside the left edge, so the probe should meet the fill
    // and not the code's letter.
    QCOMPARE(grabbed.pixelColor(3, grabbed.height() / 2).rgb(),
             DesignTokens::of().shiftChipPalette(QStringLiteral("F"), parseHexColor(QStringLiteral("#5AA9F0"))).fill.rgb());
}

void ShiftChipsTest::customTimeLayouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("hasEnd");
    QTest::addColumn<bool>("additional");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qreal>("fontSize");
    QTest::addColumn<QString>("accessible");

    const QString range = QStringLiteral("07:00–13:30");
    // Inline keeps the whole range on one line at 12. The compact form below splits it, drops the
    // leading zero of the hour and uses 9.5; stacked splits it, keeps the zero and uses 10.5. The
    // accessible text is the full range in all three.
    QTest::newRow("inline") << int(CustomTimeLayout::Inline) << true << false << QStringList{range} << 12.0 << range;
    QTest::newRow("compact") << int(CustomTimeLayout::Compact) << true << false
                             << QStringList{QStringLiteral("7:00"), QStringLiteral("13:30")} << 9.5 << range;
    QTest::newRow("stacked") << int(CustomTimeLayout::Stacked) << true << false
                             << QStringList{QStringLiteral("07:00"), QStringLiteral("13:30")} << 10.5 << range;
    // The plus belongs to the end of the whole range, so in two lines it follows the second time
    // only.
    QTest::newRow("stacked, additional") << int(CustomTimeLayout::Stacked) << true << true
                                         << QStringList{QStringLiteral("07:00"), QStringLiteral("13:30+")} << 10.5
                                         << range + QStringLiteral(" (Zusatzdienst)");
    QTest::newRow("inline, additional") << int(CustomTimeLayout::Inline) << true << true
                                        << QStringList{range + QStringLiteral("+")} << 12.0
                                        << range + QStringLiteral(" (Zusatzdienst)");
    // Without an end time the layout no longer matters: each one shows two question marks at 10.5
    // and reads "Eigene Zeit". Even Inline becomes two lines here. The layout number in the row
    // name keeps the names distinct.
    for (const int layout : {int(CustomTimeLayout::Inline), int(CustomTimeLayout::Compact), int(CustomTimeLayout::Stacked)})
        QTest::addRow("missing end, layout %d", layout) << layout << false << false
                                                        << QStringList{QStringLiteral("?"), QStringLiteral("?")} << 10.5
                                                        << QStringLiteral("Eigene Zeit");
}

void ShiftChipsTest::customTimeLayouts()
{
    QFETCH(int, layout);
    QFETCH(bool, hasEnd);
    QFETCH(bool, additional);
    QFETCH(QStringList, lines);
    QFETCH(qreal, fontSize);
    QFETCH(QString, accessible);
    CustomTimeChipData data;
    data.start = LocalTime(7, 0);
    // The start is always set, so a row without an end checks a half-entered range.
    if (hasEnd)
        data.end = LocalTime(13, 30);
    data.additional = additional;
    data.layout = CustomTimeLayout(layout);
    QCOMPARE(data.lines(), lines);
    QCOMPARE(data.effectiveFontSize(), fontSize);
    QCOMPARE(data.accessibleLabel(), accessible);
    CustomTimeChip chip(data);
    QCOMPARE(chip.accessibleName(), accessible);
    // Stacked forms stand two lines high, the inline form one.
    const qreal lineFactor = lines.size() == 2 ? 2 * 1.15 : 1.3;
    const QMarginsF pad = data.padding();
    // Stacked text at 10.5 needs 10.5 × 2 × 1.15 = 24.15, inline text at 12 needs 12 × 1.3 = 15.6,
    // each plus the padding above and below. The factor follows the number of expected lines, so
    // the inline layout without an end counts as two lines.
    QCOMPARE(data.measure().height(), fontSize * lineFactor + pad.top() + pad.bottom());
}

void ShiftChipsTest::customTimeStackedShrinksButInlineDoesNot()
{
    CustomTimeChipData data;
    data.start = LocalTime(7, 0);
    data.end = LocalTime(13, 30);
    data.layout = CustomTimeLayout::Stacked;
    // The natural size is taken from the data alone, before any box is involved, and serves as the
    // yardstick for the painted widths below.
    const QSizeF natural = data.measure();
    QImage image(QSize(200, 80), QImage::Format_ARGB32_Premultiplied);

    // Paints a chip into the given box and returns the width of what appears on the row through
    // the middle of that box. The calls share one image, so each of them clears it first.
    const auto paintedWidth = [&image](const CustomTimeChipData &chip, const QRectF &box) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        chip.paint(painter, box);
        painter.end();
        // The bounds start crossed, left at 200 and right at −1, so the first painted pixel sets
        // both.
        int left = image.width();
        int right = -1;
        const int y = int(box.center().y());
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
        // Both bounds are painted pixels, hence the + 1: columns 10 to 19 are 10 wide.
        return right - left + 1;
    };
    const QRectF half(10, 10, natural.width() / 2, natural.height());
    // One pixel more than the rounded-up box is allowed, for a softened edge.
    QVERIFY(paintedWidth(data, half) <= int(std::ceil(half.width())) + 1);
    // Much more room than the chip needs. The painted width must stay within 2 pixels of the
    // natural one.
    const QRectF roomy(0, 0, 80, 80);
    QVERIFY(qAbs(paintedWidth(data, roomy) - natural.width()) <= 2);  // never grows

    data.layout = CustomTimeLayout::Inline;
    const QSizeF inlineSize = data.measure();
    // The box is half as wide as the text but starts at 30, so the chip has room in the 200 wide
    // image to run over on either side and can be measured in full.
    const int inlineWidth = paintedWidth(data, QRectF(30, 30, inlineSize.width() / 2, inlineSize.height()));
    QVERIFY2(inlineWidth >= int(inlineSize.width()) - 1,
             qPrintable(QStringLiteral("%1 of %2").arg(inlineWidth).arg(inlineSize.width())));
}

void ShiftChipsTest::customTimePalettes()
{
    CustomTimeChipData day;
    day.start = LocalTime(7, 0);
    day.end = LocalTime(15, 0);
    // A copy with only the night flag changed, so differing colours can come from nothing else.
    CustomTimeChipData night = day;
    night.night = true;
    QVERIFY(day.fill() != night.fill());
    QVERIFY(day.textColor() != night.textColor());
    QCOMPARE(night.textColor(), DesignTokens::of().scheme().secondary);
}

VELMORANTHIX_TEST_MAIN(ShiftChipsTest)

} // namespace shift_chips_test
#include "shift_chips_test.moc"
