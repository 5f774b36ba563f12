#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"

#include "support/test_main.h"

#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

// The named looks of the theme's sheet, drawn: the tones and bars must win
// over the theme's own button, field and hover rules, and a box in a
// feature's colours must stay on its widget.
namespace named_looks_test {

namespace {

QImage drawn(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    return window.grab().toImage();
}

QRgb at(const QImage &image, const QWidget *widget, QPoint inside)
{
    return image.pixel(widget->mapTo(widget->window(), inside));
}

} // namespace

class NamedLooksTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A rule Qt cannot read is only a warning; here it fails the test.
        QTest::failOnWarning(QRegularExpression(u"(?i)style ?sheet|parse"_s));
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    // The text colour a tone gives, enabled and disabled, on a plain button
    // and on a text button (whose own colour comes from a rule of equal weight).
    void buttonTones_data()
    {
        const DesignTokens &t = DesignTokens::of();
        QTest::addColumn<ButtonTone>("tone");
        QTest::addColumn<ThemeVariant>("variant");
        QTest::addColumn<QColor>("text");
        QTest::newRow("error on a text button") << ButtonTone::Error << ThemeVariant::TextButton << t.scheme().error;
        QTest::newRow("error text on a text button")
            << ButtonTone::ErrorText << ThemeVariant::TextButton << t.fieldErrorText();
        QTest::newRow("error outlined") << ButtonTone::ErrorOutlined << ThemeVariant::None << t.scheme().error;
        QTest::newRow("success outlined")
            << ButtonTone::SuccessOutlined << ThemeVariant::None << sickColors().green.text;
        QTest::newRow("no tone on a text button") << ButtonTone::None << ThemeVariant::TextButton << t.primaryButton();
    }

    void buttonTones()
    {
        QFETCH(ButtonTone, tone);
        QFETCH(ThemeVariant, variant);
        QFETCH(QColor, text);
        const DesignTokens &t = DesignTokens::of();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *enabled = new QPushButton(u"Löschen"_s);
        auto *disabled = new QPushButton(u"Löschen"_s);
        disabled->setEnabled(false);
        for (QPushButton *button : {enabled, disabled}) {
            setThemeVariant(button, variant);
            setButtonTone(button, tone);
            column->addWidget(button);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(enabled->palette().color(QPalette::Active, QPalette::ButtonText).rgb(), text.rgb());
        QCOMPARE(disabled->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb(), t.textDisabled().rgb());
    }

    // The outlined tones colour the border too; the filled one keeps its fill
    // and greys out like the theme's filled button when disabled.
    void toneBordersAndFill()
    {
        const DesignTokens &t = DesignTokens::of();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *outlined = new QPushButton(u"Entfernen"_s);
        setButtonTone(outlined, ButtonTone::ErrorOutlined);
        auto *filled = new QPushButton(u"Löschen"_s);
        setThemeVariant(filled, ThemeVariant::FilledButton);
        setButtonTone(filled, ButtonTone::ErrorFilled);
        auto *filledOff = new QPushButton(u"Löschen"_s);
        setButtonTone(filledOff, ButtonTone::ErrorFilled);
        filledOff->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{outlined, filled, filledOff}) {
            w->setFocusPolicy(Qt::NoFocus);  // no focus ring over the edge
            column->addWidget(w);
        }
        const QImage shot = drawn(window);
        QVERIFY(!shot.isNull());

        const auto middleOfLeftEdge = [](const QWidget *w) { return QPoint(0, w->height() / 2); };
        QCOMPARE(at(shot, outlined, middleOfLeftEdge(outlined)), t.scheme().error.rgb());
        QCOMPARE(at(shot, filled, QPoint(4, filled->height() / 2)), t.scheme().error.rgb());
        QCOMPARE(at(shot, filledOff, QPoint(4, filledOff->height() / 2)), t.divider().rgb());
    }

    // A bar is white with its hairline on the named side only.
    void bars_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::addColumn<bool>("lineAbove");
        QTest::newRow("top bar") << ThemeVariant::TopBar << false;
        QTest::newRow("bottom bar") << ThemeVariant::BottomBar << true;
    }

    void bars()
    {
        QFETCH(ThemeVariant, variant);
        QFETCH(bool, lineAbove);
        const DesignTokens &t = DesignTokens::of();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *bar = new QWidget;
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setFixedSize(120, 24);
        setThemeVariant(bar, variant);
        column->addWidget(bar);
        const QImage shot = drawn(window);
        QVERIFY(!shot.isNull());

        const QPoint above(60, 0);
        const QPoint below(60, bar->height() - 1);
        QCOMPARE(at(shot, bar, QPoint(60, 12)), t.canvas().rgb());
        QCOMPARE(at(shot, bar, lineAbove ? above : below), t.divider().rgb());
        QCOMPARE(at(shot, bar, lineAbove ? below : above), t.canvas().rgb());
    }

    // The bare button has no least height, padding or border of its own.
    void bareButton()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *bare = new QPushButton;
        setThemeVariant(bare, ThemeVariant::BareButton);
        auto *plain = new QPushButton;
        column->addWidget(bare);
        column->addWidget(plain);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // As high as its line of text: no padding, border or least height of the theme's.
        QVERIFY2(bare->sizeHint().height() <= QFontMetrics(bare->font()).height() + 1,
                 qPrintable(u"%1 against %2"_s.arg(bare->sizeHint().height()).arg(QFontMetrics(bare->font()).height())));
        QVERIFY(plain->sizeHint().height() > QFontMetrics(plain->font()).height() + 10);
    }

    // A list row shows the list behind it, unless it is the current one.
    void listRowTint()
    {
        const DesignTokens &t = DesignTokens::of();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *row = new QPushButton(u"Station 3B"_s);
        auto *current = new QPushButton(u"Station 4A"_s);
        for (QPushButton *button : {row, current}) {
            button->setFocusPolicy(Qt::NoFocus);  // no focus ring over the edge
            setThemeVariant(button, ThemeVariant::ListRow);
            column->addWidget(button);
        }
        setStyleProperty(current, kCurrentRowProperty, true);
        const QImage shot = drawn(window);
        QVERIFY(!shot.isNull());

        const QRgb behind = shot.pixel(2, 2);
        QCOMPARE(at(shot, row, QPoint(0, row->height() / 2)), behind);  // no frame either
        QCOMPARE(at(shot, row, QPoint(row->width() - 2, row->height() / 2)), behind);
        QCOMPARE(at(shot, current, QPoint(current->width() - 2, current->height() / 2)),
                 t.scheme().primaryContainer.rgb());
    }

    // A box in a feature's colours fills and frames its widget alone: a label
    // inside it (itself a frame) and a second box nested in it keep their
    // own looks, with or without an object name, and a new look replaces the old.
    void boxLookStaysOnItsWidget_data()
    {
        QTest::addColumn<QString>("outerName");
        QTest::newRow("named") << u"connection-result"_s;
        QTest::newRow("unnamed") << QString();
    }

    void boxLookStaysOnItsWidget()
    {
        QFETCH(QString, outerName);
        const QColor fill(0xFDECEC), border(0x1F5FBF), innerFill(0xE8F5EC);
        QWidget window;
        window.setFixedSize(220, 160);
        auto *outer = new QFrame(&window);
        outer->setObjectName(outerName);
        outer->setGeometry(10, 10, 200, 140);
        auto *label = new QLabel(u"Verbunden"_s, outer);
        label->setGeometry(20, 10, 100, 24);
        auto *inner = new QFrame(outer);
        inner->setGeometry(20, 60, 120, 60);
        setBoxLook(outer, DesignTokens::of().cardDecoration(Qt::yellow, Qt::green));
        setBoxLook(outer, DesignTokens::of().cardDecoration(fill, border));
        setFillLook(inner, innerFill, 4);
        const QImage shot = drawn(window);
        QVERIFY(!shot.isNull());

        QCOMPARE(at(shot, outer, QPoint(100, outer->height() - 1)), border.rgb());
        QCOMPARE(at(shot, outer, QPoint(160, 40)), fill.rgb());
        QCOMPARE(at(shot, label, QPoint(0, label->height() / 2)), fill.rgb());   // no frame round the label
        QCOMPARE(at(shot, inner, QPoint(0, inner->height() / 2)), innerFill.rgb());  // nor round the inner box
        QCOMPARE(at(shot, inner, QPoint(60, 30)), innerFill.rgb());
        QCOMPARE(at(shot, inner, QPoint(0, 0)), fill.rgb());  // its round corner shows the box behind
    }
};

VELMORANTHIX_TEST_MAIN(NamedLooksTest)

} // namespace named_looks_test
#include "named_looks_test.moc"
