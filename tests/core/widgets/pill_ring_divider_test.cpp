/*
 * Checks the small painted widgets (pills, busy ring, divider and count tab) by their size hints,
 * their state and the pixels they paint. Fonts and theme are installed once before the first test,
 * since widths and colours depend on them. Pills are tested both as plain data, measured and
 * painted straight into an image, and as widgets, and the two must agree. Pixel checks draw on a
 * clear image, so alpha tells painted from unpainted places. Tests of layout, eliding and spinning
 * put the widget in a shown window first.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/count_tab.h"
#include "core/widgets/divider.h"
#include "core/widgets/pill.h"
#include "core/widgets/skeletons.h"
#include "support/accessibility_probe.h"
#include "support/test_main.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// QTest columns store their values as QVariant, so the types need to be known to Qt's meta-type
// system. The declarations must stand outside any namespace.
Q_DECLARE_METATYPE(PillStyle)
Q_DECLARE_METATYPE(PillOutline)
Q_DECLARE_METATYPE(std::optional<Icon>)
Q_DECLARE_METATYPE(std::optional<qreal>)

namespace pill_ring_divider_test {

using namespace testing_support;

namespace {

// The widget alone, on a clear ground.
QImage grabbed(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground; with the default flags the window's
    // background would fill the places that the tests expect to be clear.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Paints the data without a widget. The image has the measured size rounded to whole pixels, while
// the pill gets the exact measured rectangle.
QImage painted(const PillData &data)
{
    QImage image(data.measure().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    data.paint(painter, QRectF(QPointF(0, 0), data.measure()));
    // Painting has to be finished before the image is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Counts the pixels of row y close to the colour: each channel less than 40 away and alpha above
// 100. The margin accepts slightly blended pixels, and the alpha limit drops faint edges. The row
// must lie inside the image.
int countPixels(const QImage &image, int y, const QColor &color)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (qAbs(pixel.red() - color.red()) < 40 && qAbs(pixel.green() - color.green()) < 40
            && qAbs(pixel.blue() - color.blue()) < 40 && pixel.alpha() > 100)
            ++count;
    }
    return count;
}

const PillTone kTone{QColor(0xDC, 0xEB, 0xFB), QColor(0x0E, 0x4A, 0x86), QColor(0x1E, 0x6F, 0xD9)};

} // namespace

// Every test function builds its own widgets, so they share only the fonts and theme from
// initTestCase(). A function ending in _data fills the rows for its namesake, which QTest then
// runs once per row; the column names must match those given to QFETCH.
class PillRingDividerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void pillSizes_data();
    void pillSizes();
    void pillElidesAndShowsTheWholeTextAsToolTip();
    void pillTextInsetWidensOnlyACutText();
    void pillTextIsPlain();
    void pillAccessibleName();
    void tabularPillKeepsItsWidthAsTheCountChanges();
    void pillOutlines_data();
    void pillOutlines();
    void pillWidgetPaintsLikeItsData();
    void pillMinimumWidthHoldsForShortTexts_data();
    void pillMinimumWidthHoldsForShortTexts();
    void pillBorderWidthRunsInside_data();
    void pillBorderWidthRunsInside();
    void pillIconTakesItsOwnColourAndPlace_data();
    void pillIconTakesItsOwnColourAndPlace();

    void ringSpins_data();
    void ringSpins();
    void ringFollowsReducedMotion();
    void ringIsABusyIndicator();
    void idleRingPaintsNothing();

    void dividerKeepsItsThickness_data();
    void dividerKeepsItsThickness();

    void countTabBadge_data();
    void countTabBadge();
    void countTabNarrowShowsTheShortLabel();
};

// QTest calls this once, before the first test function. The theme is static so that it lives on
// after this function returns.
void PillRingDividerTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void PillRingDividerTest::pillSizes_data()
{
    QTest::addColumn<PillStyle>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Icon>>("icon");
    QTest::addColumn<int>("fixedHeight");  // 0: follows the font

    // A typed empty value: what is streamed into a row must have exactly the column's type, which
    // std::nullopt has not.
    const std::optional<Icon> none;
    // Wide and narrow glyphs: the whole text must fit at the hinted width,
    // although eliding measures in fractions and the hint is whole pixels.
    QTest::newRow("chip") << PillStyle::Chip << u"Nachtdienst"_s << none << 0;
    QTest::newRow("chip, narrow glyphs") << PillStyle::Chip << u"illi.ilj"_s << none << 0;
    QTest::newRow("tag") << PillStyle::Tag << u"Stationsleitung"_s << none << 22;
    QTest::newRow("tag with icon") << PillStyle::Tag << u"Praxisanleitung"_s << std::optional(Icon::Warning) << 22;
    QTest::newRow("badge") << PillStyle::Badge << u"nach Freigabe"_s << none << 0;
    QTest::newRow("badge with icon") << PillStyle::Badge << u"WMW"_s << std::optional(Icon::Warning) << 0;
    QTest::newRow("status") << PillStyle::Status << u"Beantragt"_s << none << 20;
    QTest::newRow("status, umlauts") << PillStyle::Status << u"Überprüfung läuft"_s << none << 20;
}

void PillRingDividerTest::pillSizes()
{
    QFETCH(PillStyle, style);
    QFETCH(QString, text);
    QFETCH(std::optional<Icon>, icon);
    QFETCH(int, fixedHeight);

    Pill pill({.text = text, .tone = kTone, .style = style, .icon = icon});
    const QSize hint = pill.sizeHint();
    // A style with a fixed height must hit it exactly; one that follows the font must be at least
    // a line of text high.
    if (fixedHeight > 0)
        QCOMPARE(hint.height(), fixedHeight);
    else
        QVERIFY2(hint.height() >= QFontMetrics(pill.data().font()).height(), "the line is cut");

    pill.resize(hint);
    QCOMPARE(pill.shownText(), text);

    // The icon takes room of its own, the text keeps its room.
    Pill bare({.text = text, .tone = kTone, .style = style});
    // Both pills have the same text and style, so the difference can only be the icon and the gap
    // after it.
    if (icon)
        QCOMPARE(hint.width() - bare.sizeHint().width(),
                 qRound(pillMetrics(style).iconSize + pillMetrics(style).gap));
    // Painted tables lay out by measure(); the widget asks for the same.
    QCOMPARE(hint, pill.data().measure().toSize());
    // A longer text asks for more room, never for another height.
    Pill longer({.text = text + text, .tone = kTone, .style = style, .icon = icon});
    QVERIFY(longer.sizeHint().width() > hint.width());
    QCOMPARE(longer.sizeHint().height(), hint.height());
    // A layout may squeeze a pill below its hint; that is when it cuts its text.
    QVERIFY(pill.minimumSizeHint().width() < hint.width());
}

void PillRingDividerTest::pillElidesAndShowsTheWholeTextAsToolTip()
{
    const QString text = u"Station 3B Innere Medizin"_s;
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *pill = new Pill({.text = text, .tone = kTone, .style = PillStyle::Tag});
    row->addWidget(pill);
    // Half the hint, less the row's own margins, so the text cannot fit whole.
    host.resize(pill->sizeHint().width() / 2, 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QTRY_VERIFY(pill->width() < pill->sizeHint().width());
    const QString shown = pill->shownText();
    QVERIFY2(shown.endsWith(u"…"_s), qPrintable(shown));
    // Without its last character, the ellipsis, the shown text must be the start of the full one.
    QVERIFY(text.startsWith(shown.chopped(1)));
    QVERIFY(pill->toolTip().contains(text));

    // The extra 40 px make room for the row's margins, so the pill gets its whole hint again and
    // takes back the tool tip it had set itself.
    host.resize(pill->sizeHint().width() + 40, 40);
    QTRY_COMPARE(pill->shownText(), text);
    QVERIFY(pill->toolTip().isEmpty());

    // A tool tip of the caller's is never replaced.
    pill->setToolTip(u"Eigene Station"_s);
    // Cut once more, the pill would now set its own tip; the caller's must win.
    host.resize(pill->sizeHint().width() / 2, 40);
    QTRY_VERIFY(pill->shownText() != text);
    QCOMPARE(pill->toolTip(), u"Eigene Station"_s);
}

// Compares two pills that differ only in textInset. Each PillData takes the metrics as they are
// when it is built, so the later changes do not reach the earlier ones.
void PillRingDividerTest::pillTextInsetWidensOnlyACutText()
{
    PillMetrics metrics = pillMetrics(PillStyle::Chip);
    metrics.padX = 12;
    const PillData padded{.text = u"Wartet auf Genehmigung"_s, .tone = kTone, .style = PillStyle::Chip, .metrics = metrics};
    metrics.textInset = 9.5;
    const PillData inset{.text = padded.text, .tone = kTone, .style = PillStyle::Chip, .metrics = metrics};

    // Whole, the pill asks for the same room and paints the same.
    QCOMPARE(inset.measure(), padded.measure());
    const QSize natural = padded.measure().toSize();
    QImage first(natural, QImage::Format_ARGB32_Premultiplied);
    QImage second(natural, QImage::Format_ARGB32_Premultiplied);
    // Fresh QImages hold undefined pixels, so both are filled before they are compared.
    first.fill(Qt::white);
    second.fill(Qt::white);
    {
        QPainter painter(&first);
        padded.paint(painter, QRectF(QPointF(), natural));
    }
    {
        QPainter painter(&second);
        inset.paint(painter, QRectF(QPointF(), natural));
    }
    QCOMPARE(second, first);

    // Cut, its text has the room inside the inset on both sides.
    const qreal width = natural.width() / 2.0;
    const QFontMetricsF font(inset.font());
    // The padding of 12 would leave width - 24 for the text; the inset of 9.5 leaves width - 19,
    // so a cut text gains 5 px.
    QCOMPARE(inset.shownText(width), font.elidedText(inset.text, Qt::ElideRight, width - 2 * 9.5));
    QCOMPARE(padded.shownText(width), font.elidedText(padded.text, Qt::ElideRight, width - 2 * 12));
    // An inset wider than the padding changes nothing.
    metrics.textInset = 20;
    // The smaller of inset and padding counts: with 20 against 12 the text keeps width - 24.
    const PillData wide{.text = padded.text, .tone = kTone, .style = PillStyle::Chip, .metrics = metrics};
    QCOMPARE(wide.shownText(width), padded.shownText(width));
}

void PillRingDividerTest::pillTextIsPlain()
{
    // Names and notes come from the server: markup is shown as typed.
    const QString text = u"<b>Huber</b> &amp; Co"_s;
    Pill pill({.text = text, .tone = kTone, .style = PillStyle::Chip});
    pill.resize(pill.sizeHint());
    QCOMPARE(pill.shownText(), text);

    // At half its width the pill must cut the text and offer it as a tool tip. Qt shows tool tips
    // that look like markup as rich text, so the tip has to carry the text escaped, or "<b>" would
    // vanish and turn the name bold.
    pill.resize(pill.sizeHint().width() / 2, pill.sizeHint().height());
    pill.show();
    QTRY_VERIFY(!pill.toolTip().isEmpty());
    QVERIFY2(pill.toolTip().contains(u"&lt;b&gt;"_s), qPrintable(pill.toolTip()));
}

// The accessible name follows the text only until the caller sets one. From then on setText()
// changes what is shown but not what is read out.
void PillRingDividerTest::pillAccessibleName()
{
    Pill pill({.text = u"Genehmigt"_s, .tone = kTone, .style = PillStyle::Status});
    QCOMPARE(accessibleName(&pill), u"Genehmigt"_s);
    pill.setText(u"Abgelehnt"_s);
    QCOMPARE(accessibleName(&pill), u"Abgelehnt"_s);

    // A name of the caller's stays through text changes.
    pill.setAccessibleName(u"Status: Abgelehnt"_s);
    pill.setText(u"Zurückgezogen"_s);
    QCOMPARE(accessibleName(&pill), u"Status: Abgelehnt"_s);
    QCOMPARE(pill.text(), u"Zurückgezogen"_s);
}

void PillRingDividerTest::tabularPillKeepsItsWidthAsTheCountChanges()
{
    // A count badge must not jump in width while its number changes.
    PillMetrics metrics = pillMetrics(PillStyle::Badge);
    // In proportional figures "111" is usually narrower than "888"; tabular figures give every
    // digit the same width, so both must measure alike.
    metrics.tabular = true;
    const PillData ones{.text = u"111"_s, .tone = kTone, .style = PillStyle::Badge, .metrics = metrics};
    PillData eights = ones;
    eights.text = u"888"_s;
    QCOMPARE(ones.measure(), eights.measure());
    QCOMPARE(ones.font().family(), DesignTokens::numeric(DesignTokens::of().textStyle(metrics.role)).font().family());
}

void PillRingDividerTest::pillOutlines_data()
{
    QTest::addColumn<PillOutline>("outline");
    QTest::addColumn<bool>("gapsInTheTopEdge");

    QTest::newRow("solid") << PillOutline::Solid << false;
    QTest::newRow("dashed") << PillOutline::Dashed << true;
}

void PillRingDividerTest::pillOutlines()
{
    QFETCH(PillOutline, outline);
    QFETCH(bool, gapsInTheTopEdge);

    // The fill is an invalid colour, meaning none, so only border and text are painted and a gap
    // in the border shows as a clear pixel.
    const PillTone tone{QColor(), QColor(Qt::black), QColor(0xC0, 0x20, 0x20)};
    const PillData data{.text = u"offen"_s, .tone = tone, .style = PillStyle::Badge, .outline = outline};
    const QImage image = painted(data);
    // The radius is optional in the metrics; reading it this way needs the badge style to set one.
    const qreal radius = *pillMetrics(PillStyle::Badge).radius;
    // The straight part of the top edge, inside the corners.
    int border = 0;
    int clear = 0;
    // Skips the radius and one more pixel at both ends, where the rounded corners would leave
    // clear pixels even in a solid line. In between, each pixel of the top row counts as border or
    // gap: a solid line has no gaps, a dashed one has both.
    for (int x = int(radius) + 1; x < image.width() - int(radius) - 1; ++x) {
        const QColor pixel = image.pixelColor(x, 0);
        (pixel.alpha() > 100 ? border : clear) += 1;
    }
    QVERIFY2(border > 0, "no border painted");
    QCOMPARE(clear > 0, gapsInTheTopEdge);
    // No fill: the middle of the left padding stays clear.
    QCOMPARE(image.pixelColor(3, image.height() / 2).alpha(), 0);
}

void PillRingDividerTest::pillWidgetPaintsLikeItsData()
{
    const PillData data{.text = u"Urlaub"_s, .tone = kTone, .style = PillStyle::Tag, .icon = Icon::WbSunny};
    Pill pill(data);
    pill.resize(pill.sizeHint());
    // An exact comparison: the widget may add nothing of its own, and its size hint must equal the
    // rounded measure, or the images would differ in size.
    QCOMPARE(grabbed(pill), painted(data));
    // The fill reaches the padding, the corners stay round.
    const QImage image = painted(data);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(countPixels(image, image.height() / 2, kTone.fill) > 0, true);
}

void PillRingDividerTest::pillMinimumWidthHoldsForShortTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("atMinimum");

    // A count badge: one digit stays round, a longer count grows.
    QTest::newRow("one digit") << u"3"_s << true;
    // Even an empty pill keeps the full 16 by 16.
    QTest::newRow("no text") << QString() << true;
    QTest::newRow("long count") << u"99+ neue Einträge"_s << false;
}

void PillRingDividerTest::pillMinimumWidthHoldsForShortTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, atMinimum);

    // With 4 px of padding on both sides, 8 px are left for the text. One digit fits, so height
    // and minimum width make a 16 by 16 box; the long count needs more and widens the pill.
    PillMetrics metrics = pillMetrics(PillStyle::Badge);
    metrics.padX = 4;
    metrics.height = 16;
    metrics.minWidth = 16;
    const PillData data{.text = text, .tone = kTone, .style = PillStyle::Badge, .metrics = metrics};
    if (atMinimum) {
        QCOMPARE(data.measure(), QSizeF(16, 16));
        QCOMPARE(data.minimumSize(), QSizeF(16, 16));
    } else {
        QVERIFY(data.measure().width() > 16);
        QCOMPARE(data.minimumSize().width() >= 16, true);
    }
    Pill pill(data);
    // The widget must pass the minimum on to layouts, or a tight row could squeeze the badge out
    // of its round shape.
    QVERIFY(pill.minimumSizeHint().width() >= 16);
}

void PillRingDividerTest::pillBorderWidthRunsInside_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("solidPixels");  // fully covered columns from the left edge

    QTest::newRow("hairline") << qreal(1) << 1;
    QTest::newRow("ring of a badge") << qreal(2) << 2;
    QTest::newRow("thick") << qreal(3) << 3;
}

void PillRingDividerTest::pillBorderWidthRunsInside()
{
    QFETCH(qreal, width);
    QFETCH(int, solidPixels);

    const QColor border(0xC0, 0x10, 0x10);
    const QColor fill(0x10, 0x10, 0xC0);
    PillMetrics metrics = pillMetrics(PillStyle::Tag);
    // The style's own radius could round the left side at the middle row; 2 px keeps that row on
    // the straight edge, so whole columns can be compared exactly.
    metrics.radius = 2;  // a straight edge at the middle
    metrics.borderWidth = width;
    const PillData data{.text = u"Schicht"_s, .tone = {.fill = fill, .text = Qt::white, .border = border},
                        .metrics = metrics};
    const QImage image = painted(data);
    const int y = image.height() / 2;
    // The whole line lies inside the box (nothing is cut off at its edge) ...
    for (int x = 0; x < solidPixels; ++x)
        QCOMPARE(image.pixelColor(x, y).rgb(), border.rgb());
    // ... and the fill starts right after it.
    QCOMPARE(image.pixelColor(solidPixels + 1, y).rgb(), fill.rgb());
}

void PillRingDividerTest::pillIconTakesItsOwnColourAndPlace_data()
{
    QTest::addColumn<std::optional<qreal>>("padStart");

    QTest::newRow("after the padding") << std::optional<qreal>();
    QTest::newRow("closer to the edge") << std::optional<qreal>(3);
}

// Text and icon get opposite colours, blue and red, so that each painted pixel tells which of the
// two it belongs to and whether it lies in its own place.
void PillRingDividerTest::pillIconTakesItsOwnColourAndPlace()
{
    QFETCH(std::optional<qreal>, padStart);

    const QColor text(0x10, 0x10, 0xC0);
    const QColor icon(0xC0, 0x10, 0x10);
    PillMetrics metrics = pillMetrics(PillStyle::Tag);
    metrics.padStart = padStart;
    const PillData data{.text = u"NG beantragt"_s,
                        .tone = {.text = text, .icon = icon},
                        .icon = Icon::Bedtime,
                        .metrics = metrics};
    // The same metrics without the icon. padStart counts only before an icon, so this pill keeps
    // padX on both sides. With padStart 3 the difference is iconSize + gap + 3 - padX; unset, padX
    // cancels out and iconSize + gap is left.
    const PillData bare{.text = data.text, .tone = data.tone, .metrics = metrics};
    // The room before the icon is its own: the pill is that much narrower or wider.
    QCOMPARE(data.measure().width() - bare.measure().width(),
             metrics.iconSize + metrics.gap + padStart.value_or(metrics.padX) - metrics.padX);

    const QImage image = painted(data);
    // The icon box starts after the start padding and is iconSize wide. The test demands a strict
    // split: no red pixel outside it, no blue one inside.
    const int start = int(padStart.value_or(metrics.padX));
    int iconPixels = 0;
    int textPixels = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Half-covered edge pixels are left out; only nearly opaque ones are judged by colour.
            if (pixel.alpha() < 200)
                continue;
            // One channel more than twice the other is clear enough here, as the pure colours have
            // 0xC0 against 0x10. Pixels that are neither are not counted.
            const bool reddish = pixel.red() > 2 * pixel.blue();
            const bool inIconBox = x >= start && x < start + metrics.iconSize;
            if (reddish) {
                QVERIFY2(inIconBox, "the icon's colour outside the icon");
                ++iconPixels;
            } else if (pixel.blue() > 2 * pixel.red()) {
                QVERIFY2(!inIconBox, "the text's colour in the icon");
                ++textPixels;
            }
        }
    }
    // Without these two counts the checks above would also pass for a pill that paints nothing.
    QVERIFY(iconPixels > 0);
    QVERIFY(textPixels > 0);
}

void PillRingDividerTest::ringSpins_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("spinning");

    QTest::newRow("busy and shown") << true << true << true;
    QTest::newRow("busy, hidden") << true << false << false;
    QTest::newRow("idle and shown") << false << true << false;
    QTest::newRow("idle, hidden") << false << false << false;
}

// The ring turns only while it is both busy and visible. The test starts from the default, busy
// and shown, moves to the row's state and then back, so both conditions are seen to stop and to
// restart it.
void PillRingDividerTest::ringSpins()
{
    QFETCH(bool, busy);
    QFETCH(bool, shown);
    QFETCH(bool, spinning);

    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *ring = new BusyRing({.size = 20, .inset = 3});
    column->addWidget(ring);
    // A new ring is busy by default but has to wait for its show event.
    QVERIFY(!ring->isSpinning());  // nothing turns before it is shown
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(ring->isSpinning());

    ring->setBusy(busy);
    ring->setVisible(shown);
    QCOMPARE(ring->isSpinning(), spinning);
    if (spinning) {
        // isSpinning() alone could be true with a stuck animation, so the angle must really
        // change.
        const int start = ring->angle();
        QTRY_VERIFY(ring->angle() != start);
    }

    // Back to busy and shown, it turns again.
    ring->setBusy(true);
    ring->show();
    QVERIFY(ring->isSpinning());
    // A ring that goes with its window stops with it.
    host.hide();
    QVERIFY(!ring->isSpinning());
}

// The setting is not tied to one ring, and a ring already on screen must obey it at once, in both
// directions, without being shown again. The last change also puts it back to false for the tests
// that follow.
void PillRingDividerTest::ringFollowsReducedMotion()
{
    BusyRing ring;
    ring.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ring));
    QVERIFY(ring.isSpinning());
    ReducedMotion::setRequested(true);
    QVERIFY(!ring.isSpinning());
    ReducedMotion::setRequested(false);
    QVERIFY(ring.isSpinning());
}

void PillRingDividerTest::ringIsABusyIndicator()
{
    // Never shown: role, name and busy state must be there without a window.
    BusyRing ring;
    QAccessibleInterface *iface = accessibleOf(&ring);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::ProgressBar);
    // The ring brings a name of its own, so a caller that sets none still gets one read out; a
    // name set by the caller replaces it.
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    QVERIFY(iface->state().busy);
    ring.setBusy(false);
    QVERIFY(!iface->state().busy);
    ring.setAccessibleName(u"Prüfe Updates"_s);
    QCOMPARE(accessibleName(&ring), u"Prüfe Updates"_s);
}

void PillRingDividerTest::idleRingPaintsNothing()
{
    BusyRing ring({.size = 24, .inset = 2, .lineWidth = 3, .color = QColor(Qt::red)});
    // Grabs the ring anew on each call and adds up the red pixels of all rows, so the two calls
    // below see the ring before and after it goes idle.
    const auto redPixels = [&ring] {
        const QImage image = grabbed(ring);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += countPixels(image, y, Qt::red);
        return count;
    };
    QVERIFY(redPixels() > 0);
    ring.setBusy(false);
    QCOMPARE(redPixels(), 0);
    // The size comes from the options and does not depend on the busy state, so the surroundings
    // do not jump when the work ends.
    QCOMPARE(ring.size(), QSize(24, 24));  // keeps its place
}

void PillRingDividerTest::dividerKeepsItsThickness_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("thickness");

    QTest::newRow("horizontal hairline") << Qt::Horizontal << 1;
    QTest::newRow("vertical hairline") << Qt::Vertical << 1;
    QTest::newRow("horizontal, 2 px") << Qt::Horizontal << 2;
}

void PillRingDividerTest::dividerKeepsItsThickness()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, thickness);

    QWidget host;
    // The two layout types need a cast to their common base, as the conditional operator would not
    // find it by itself. The divider lies across the layout's direction: a horizontal line goes in
    // a column, a vertical one in a row.
    QBoxLayout *box = orientation == Qt::Horizontal ? static_cast<QBoxLayout *>(new QVBoxLayout(&host))
                                                    : static_cast<QBoxLayout *>(new QHBoxLayout(&host));
    box->setContentsMargins(0, 0, 0, 0);
    Divider *line = divider(orientation, {.thickness = thickness});
    // The plain widgets on both sides can take all the spare room, so a divider that gave up its
    // fixed thickness would show it.
    box->addWidget(new QWidget);
    box->addWidget(line);
    box->addWidget(new QWidget);
    host.resize(300, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // Across the window the line fills the full 300 or 200 px; the other way it keeps its
    // thickness.
    const QSize expected = orientation == Qt::Horizontal ? QSize(300, thickness) : QSize(thickness, 200);
    QTRY_COMPARE(line->size(), expected);
    const QImage image = grabbed(*line);
    // Reads the last row, so the 2 px line is seen to be painted down to its lower edge.
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 1), DesignTokens::of().divider());

    line->setColor(QColor(Qt::darkGreen));
    QCOMPARE(grabbed(*line).pixelColor(0, 0), QColor(Qt::darkGreen));
}

namespace {

// A look with plain colours that cannot be mixed up: a red badge means a normal count, a blue one
// an alert. Both fonts are the same, so selection cannot change the widths.
CountTabLook countTabLook()
{
    QFont font = DesignTokens::of().textStyle(TextRole::LabelLarge).font();
    return {.font = font,
            .selectedFont = font,
            .text = Qt::black,
            .selectedText = Qt::black,
            .underline = Qt::black,
            .badgeFill = QColor(Qt::red),
            .badgeText = Qt::white,
            .alertFill = QColor(Qt::blue),
            .alertText = Qt::white};
}

} // namespace

void PillRingDividerTest::countTabBadge_data()
{
    QTest::addColumn<std::optional<int>>("count");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("badge");  // the colour in the badge's middle; transparent: none
    // The alert flag is set here without a count. It must have no effect: no badge, and
    // badgeIsAlert() stays false.
    QTest::newRow("no count, no badge") << std::optional<int>() << true << u"Offen"_s << QColor(Qt::transparent);
    // Zero is a count like any other; only an empty optional hides the badge.
    QTest::newRow("zero shows") << std::optional(0) << false << u"Offen, 0"_s << QColor(Qt::red);
    QTest::newRow("alert") << std::optional(12) << true << u"Offen, 12"_s << QColor(Qt::blue);
}

void PillRingDividerTest::countTabBadge()
{
    QFETCH(std::optional<int>, count);
    QFETCH(bool, alert);
    QFETCH(QString, name);
    QFETCH(QColor, badge);
    CountTab tab(countTabLook());
    tab.setLabel(u"Offen"_s);
    // Measured before the count is set, so any growth afterwards comes from the badge.
    const int bare = tab.sizeHint().width();
    tab.setCount(count, alert);
    QCOMPARE(tab.accessibleName(), name);
    QCOMPARE(tab.badgeIsAlert(), alert && count.has_value());
    QCOMPARE(tab.sizeHint().width() > bare, count.has_value());
    // At exactly the hinted size the badge lies at a known distance from the right edge, which the
    // pixel position below counts on.
    tab.resize(tab.sizeHint());
    const QImage image = grabbed(tab);
    // Inside the badge, which ends 12 px before the tab's end, beside its number.
    const QColor middle = image.pixelColor(image.width() - 12 - 4, (image.height() - 2) / 2 - 6);
    // A fully clear pixel counts as no badge, whatever its colour channels hold, so it can be
    // compared with the row's transparent.
    QCOMPARE(middle.alpha() == 0 ? QColor(Qt::transparent) : middle, badge);
}

void PillRingDividerTest::countTabNarrowShowsTheShortLabel()
{
    CountTab tab(countTabLook());
    // The second label is the short one. It replaces only the visible text once the tab is narrow;
    // the accessible name keeps the long label with the count, so nothing is lost when read out.
    tab.setLabel(u"Warten auf Kollegen"_s, u"Warten"_s);
    tab.setCount(1);
    QCOMPARE(tab.text(), u"Warten auf Kollegen"_s);
    tab.setNarrow(true);
    QCOMPARE(tab.text(), u"Warten"_s);
    QCOMPARE(tab.accessibleName(), u"Warten auf Kollegen, 1"_s);
    // Leaves a layout room to make the tab smaller than its hint.
    QVERIFY(tab.minimumSizeHint().width() < tab.sizeHint().width());
}

VELMORANTHIX_TEST_MAIN(PillRingDividerTest)

} // namespace pill_ring_divider_test
#include "pill_ring_divider_test.moc"
