/*
 * Checks how the installed theme draws and handles scroll bars, focus rings and wheel turns, by
 * comparing geometry, pixels and values with fixed expectations. The theme goes onto the
 * application once, before the first test, so the slots get it through the style of the widgets
 * they create. Slots ending in _data feed rows to the slot of the same name. Thumb positions are
 * asked from the style itself, so drawing and clicking are checked against the same rectangle. The
 * paging and wheel tests need a window on screen, the others paint into an image.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"

#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace app_style_test {

namespace {

// The option is filled by hand because QScrollBar::initStyleOption is protected. The result is in
// the bar's own coordinates and holds for the current range, page and value, so ask again after
// changing any of them.
QRect sliderOf(const QScrollBar &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// One notch of the wheel, turned down over the middle of the widget.
void turnWheelDown(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    // Qt counts wheel turns in eighths of a degree, so -120 is 15 degrees towards the user. The
    // point goes in twice, local and global, and both must name the same spot.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivery is finished when sendEvent returns, so callers can check at once. If the widget
    // ignores the event, QApplication offers it to the parent, which is how a turn can reach the
    // scroll area.
    QApplication::sendEvent(widget, &wheel);
}

// What the wheel may turn, with its value as a number.
struct ValueControl {
    // Owned by the parent handed to valueControl. The function below captures the same raw
    // pointer, so neither may be used once that parent is gone.
    QWidget *widget;
    std::function<int()> value;
};

// A kind that matches neither name gives the slider. The starting values leave room for a notch
// down, otherwise a control that took the wheel could look like one that left it alone.
ValueControl valueControl(const QString &kind, QWidget *parent)
{
    if (kind == u"drop-down") {
        auto *box = new QComboBox(parent);
        // The first item added to an empty box becomes the current one, so the index starts at 0
        // and a notch down can move it to 1.
        box->addItems({u"DGKP"_s, u"PFA"_s, u"PA"_s, u"Sonstige"_s});
        return {box, [box] { return box->currentIndex(); }};
    }
    if (kind == u"spin box") {
        auto *spin = new QSpinBox(parent);
        spin->setRange(0, 100);
        spin->setValue(40);
        return {spin, [spin] { return spin->value(); }};
    }
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setValue(40);
    return {slider, [slider] { return slider->value(); }};
}

} // namespace

class AppStyleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // static keeps the theme alive after this slot has returned, for the rest of the run.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void scrollBarIsAThinThumb_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<int>("thumbStart");
        // The share is page / (range + page). For the long list that would be 200 * 1 / 101, about
        // 2 pixels, so the 24 expected there is a lower limit.
        QTest::addColumn<int>("thumbLength");

        // 200 pixels long, values 0 … 100: the thumb is the page's share of the whole.
        QTest::newRow("vertical, at the top") << Qt::Vertical << 0 << 100 << 0 << 100;
        // 200 * 100 / (100 + 100) makes a thumb of 100 pixels and leaves 100 to travel: value 100
        // puts it at 100, value 50 in the next row at 50.
        QTest::newRow("vertical, at the end") << Qt::Vertical << 100 << 100 << 100 << 100;
        QTest::newRow("horizontal, half way") << Qt::Horizontal << 50 << 100 << 50 << 100;
        // A long list keeps a thumb that can still be grabbed.
        QTest::newRow("long list") << Qt::Vertical << 0 << 1 << 0 << 24;
    }

    void scrollBarIsAThinThumb()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, value);
        QFETCH(int, pageStep);
        QFETCH(int, thumbStart);
        QFETCH(int, thumbLength);

        QScrollBar bar(orientation);
        // The range comes before the value: a new bar covers 0 to 99 and setValue clamps, so 100
        // would end up as 99.
        bar.setRange(0, 100);
        bar.setPageStep(pageStep);
        bar.setValue(value);
        const int thickness = DesignTokens::kScrollBarThickness;
        const bool vertical = orientation == Qt::Vertical;
        QCOMPARE(vertical ? bar.sizeHint().width() : bar.sizeHint().height(), thickness);
        bar.resize(vertical ? QSize(thickness, 200) : QSize(200, thickness));

        const QRect thumb = sliderOf(bar);
        QCOMPARE(vertical ? thumb.top() : thumb.left(), thumbStart);
        QCOMPARE(vertical ? thumb.height() : thumb.width(), thumbLength);

        // The thumb in the theme's colour, nothing on the track or at the ends (no
        // arrows): there the bar shows its window's ground.
        const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor ground = bar.palette().color(QPalette::Window);
        // Reads the free end of the track: pixel 2 if the thumb starts further on, pixel 197 if it
        // starts at 0.
        const QPoint track = vertical ? QPoint(thickness / 2, thumbStart > 0 ? 2 : 197)
                                      : QPoint(thumbStart > 0 ? 2 : 197, thickness / 2);
        QCOMPARE(image.pixelColor(track).rgb(), ground.rgb());
        const QColor thumbColor = DesignTokens::of().scrollThumb();
        const qreal a = thumbColor.alphaF();
        // The colour a translucent thumb gives over the ground: 0 over 255 at an alpha of 0.5 is
        // 127.5, rounded to 128. The check allows 2 per channel for the painter's own rounding.
        const auto mixed = [a](int top, int bottom) { return qRound(top * a + bottom * (1 - a)); };
        const QColor middle = image.pixelColor(thumb.center());
        QVERIFY2(qAbs(middle.red() - mixed(thumbColor.red(), ground.red())) <= 2
                     && qAbs(middle.green() - mixed(thumbColor.green(), ground.green())) <= 2
                     && qAbs(middle.blue() - mixed(thumbColor.blue(), ground.blue())) <= 2,
                 qPrintable(middle.name()));
    }

    void focusRingGoesRoundTheButton_data()
    {
        QTest::addColumn<QString>("control");
        // True looks for the ring along the widget's own edge, false along the rect in the style
        // option.
        QTest::addColumn<bool>("wholeBox");

        // The style sheet hands a button's contents rect over: a ring there rings the label only.
        QTest::newRow("outlined button") << u"outlined"_s << true;
        QTest::newRow("flat button (a row)") << u"flat"_s << true;
        QTest::newRow("filled button") << u"filled"_s << true;
        QTest::newRow("check box: box and label") << u"check"_s << true;
    }

    void focusRingGoesRoundTheButton()
    {
        QFETCH(QString, control);
        QFETCH(bool, wholeBox);

        std::unique_ptr<QWidget> widget;
        if (control == u"check"_s) {
            widget = std::make_unique<QCheckBox>(u"Zusatzdienst"_s);
        } else {
            auto button = std::make_unique<QPushButton>(u"Konto hinzufügen"_s);
            button->setFlat(control == u"flat"_s);
            if (control == u"filled"_s)
                setThemeVariant(button.get(), ThemeVariant::FilledButton);
            widget = std::move(button);
        }
        // Polishing normally waits until a widget is shown. This one is not, so it is asked for
        // before the style draws.
        widget->ensurePolished();
        widget->resize(120, 32);
        QStyleOptionFocusRect option;
        option.initFrom(widget.get());
        // Must follow initFrom, which puts in the widget's full rect. This one starts 8 pixels
        // lower, so a ring drawn round the wrong rect turns up in other rows.
        option.rect = QRect(16, 8, 60, 16);
        QImage image(120, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget.get());
        // The painter has to let go of the image before the converted copy replaces it.
        painter.end();
        image = image.convertToFormat(QImage::Format_ARGB32);
        // Column 60 is the middle of the widget and also crosses the option's rect (16 to 75).
        // With top at 0 the rows read are 1 for the ring, 2 for the canvas line and 4 for nothing.
        const int top = wholeBox ? 0 : option.rect.top();
        const QColor primary = DesignTokens::of().scheme().primary;
        QCOMPARE(image.pixelColor(60, top + 1).rgb(), primary.rgb());
        // The canvas line inside the ring keeps it apart from a fill in the brand colour.
        QCOMPARE(image.pixelColor(60, top + 2).rgb(), DesignTokens::of().canvas().rgb());
        QCOMPARE(image.pixelColor(60, top + 4).alpha(), 0);
        if (wholeBox)
            QCOMPARE(image.pixelColor(60, option.rect.top() + 1).alpha(), 0);
    }

    void scrollBarPagesOnTheTrack()
    {
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        // The thumb is about 200 * 50 / 150 = 66 pixels long, so at value 0 a press at 198 lands
        // on the track far below it.
        bar.setPageStep(50);
        bar.resize(DesignTokens::kScrollBarThickness, 200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The ends hold no arrows: a press there pages like anywhere on the track.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(3, 198));
        // Released at once, because a held press repeats: a second page would carry the value on
        // to 100.
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(3, 198));
        QTRY_COMPARE(bar.value(), 50);
        // A press on the thumb pages nothing.
        const QPoint onThumb = sliderOf(bar).center();
        // The thumb has moved with the page, so its rect was asked for after the first press.
        QTest::mousePress(&bar, Qt::LeftButton, {}, onThumb);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, onThumb);
        QCOMPARE(bar.value(), 50);
    }

    // Written for a bug: scrolling a member's profile changed its
    // qualification as the drop-down passed under the pointer.
    void theWheelScrollsAFormPastItsControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        for (const QString &kind : {u"drop-down"_s, u"spin box"_s, u"slider"_s}) {
            QTest::newRow(qPrintable(kind + u", unfocused"_s)) << kind << false;
            QTest::newRow(qPrintable(kind + u", focused"_s)) << kind << true;
        }
    }

    void theWheelScrollsAFormPastItsControls()
    {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        QScrollArea area;
        area.resize(300, 200);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *before = new QPushButton(u"Davor"_s, page);
        column->addWidget(before);
        const ValueControl control = valueControl(kind, page);
        column->addWidget(control.widget);
        // Makes the page far taller than the 200 pixel area, so the area's bar has a range to move
        // in.
        column->addSpacing(1000);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.show();
        // hasFocus() can be true in the active window alone, so the focus checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&area));
        // Scrolled a little, so the wheel down has room either way.
        area.verticalScrollBar()->setValue(10);
        const int value = control.value();
        // Neither a press nor the wheel's own way through gives the focus.
        QCOMPARE(control.widget->focusPolicy(), Qt::StrongFocus);
        // StrongFocus leaves out the wheel, unlike WheelFocus, so the focus set here still holds
        // while the notch is delivered.
        if (focused) {
            control.widget->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control.widget->hasFocus());
        } else {
            before->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(before->hasFocus());
        }

        turnWheelDown(control.widget);

        // The notch must act in one place: a focused drop-down leaves index 0 while the page stays
        // at 10, an unfocused one keeps index 0 while the page moves on.
        if (focused) {
            QVERIFY(control.value() != value);
            QCOMPARE(area.verticalScrollBar()->value(), 10);
        } else {
            QCOMPARE(control.value(), value);
            QVERIFY(area.verticalScrollBar()->value() > 10);
        }
    }
};

// The test class is declared in a source file, so its moc output is included below, outside the
// namespace, because moc writes qualified names.
VELMORANTHIX_TEST_MAIN(AppStyleTest)

} // namespace app_style_test
#include "app_style_test.moc"
