/*
 * Turns the design tokens into a palette, a font and one style sheet, and puts them on the
 * application. While buildAppTheme writes the sheet, the arrow colours it uses are noted;
 * installAppStyleSheet draws those images before setting the sheet. The sheet finds widgets by
 * type and by dynamic properties. A property change alone does not restyle a widget, so the
 * setters go through setStyleProperty, which polishes it again. setBoxLook and setFillLook instead
 * give one widget a sheet of its own. Order within the sheet matters: of two rules with equal
 * weight the later wins.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_style.h"
#include "core/theme/sick_colors.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPolygonF>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Writes a colour as style sheet text. Opaque colours go through colorToHex; others keep their
// alpha as a number from 0 to 255, so black with alpha 20 becomes rgba(0, 0, 0, 20).
QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return colorToHex(color);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Overlays are laid over the surface they sit on, so the sheet gets opaque
// colours that look the same on any parent.
QColor over(const QColor &overlay, const QColor &base)
{
    // Plain alpha blending per channel: black at alpha 51 (0.2) over white gives 255 * 0.8 = 204
    // in each channel. The result has no alpha of its own, so css() writes it as an opaque colour.
    const double a = overlay.alphaF();
    const auto mix = [a](int top, int bottom) { return qRound(top * a + bottom * (1.0 - a)); };
    return QColor(mix(overlay.red(), base.red()), mix(overlay.green(), base.green()),
                  mix(overlay.blue(), base.blue()));
}

// Writes just the parts the style has set, so an unset size, weight or colour still comes from
// other rules. Each part ends with a semicolon and a space, so the result can be joined to further
// declarations.
QString fontCss(const TextStyle &style)
{
    QString out;
    // The size is rounded to whole pixels: 12.5 becomes 13px.
    if (style.pixelSize)
        out += QStringLiteral("font-size: %1px; ").arg(qRound(*style.pixelSize));
    if (style.weight)
        out += QStringLiteral("font-weight: %1; ").arg(*style.weight);
    if (style.color)
        out += QStringLiteral("color: %1; ").arg(css(*style.color));
    return out;
}

// Gives a selector such as QPushButton[property="chipButton"], with the property's real name in
// it. In a style sheet's ranking the attribute weighs as much as a state such as :hover; many
// rules below depend on that.
QString variantSelector(const char *widget, ThemeVariant variant)
{
    return QStringLiteral("%1[%2=\"%3\"]")
        .arg(QLatin1String(widget), QLatin1String(kThemeVariantProperty), themeVariantName(variant));
}

// Colours set without a group apply to the active, inactive and disabled groups alike. The
// disabled exceptions therefore have to follow the general ones, or they would be overwritten.
QPalette buildPalette(const DesignTokens &t)
{
    const ColorScheme &s = t.scheme();
    QPalette p;
    p.setColor(QPalette::Window, t.pageBackground());
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, t.canvas());
    p.setColor(QPalette::AlternateBase, t.pageBackground());
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, t.canvas());
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.onPrimary);
    p.setColor(QPalette::Highlight, s.primaryContainer);
    p.setColor(QPalette::HighlightedText, s.onPrimaryContainer);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::PlaceholderText, t.textDisabled());
    p.setColor(QPalette::Link, t.primaryButton());
    p.setColor(QPalette::LinkVisited, t.primaryButton());
    p.setColor(QPalette::Light, t.canvas());
    p.setColor(QPalette::Midlight, t.divider());
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, t.textDisabled());
    p.setColor(QPalette::Shadow, s.shadow);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, t.textDisabled());
    }
    p.setColor(QPalette::Disabled, QPalette::Base, t.canvas());
    p.setColor(QPalette::Disabled, QPalette::Button, t.divider());
    return p;
}

// The arrow's size in the style sheet; the image itself is drawn at double these figures.
constexpr int kArrowWidth = 10;
constexpr int kArrowHeight = 5;

// In the user's runtime folder, which the session empties at its end: a run
// that ends without removing its folder (killed, crashed) leaves nothing for long.
QString arrowFolderTemplate()
{
    // Without a session's runtime folder Qt would make one of its own, with a warning.
    const QString runtime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? QString()
        : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // mkpath also succeeds for a folder that exists already. If the runtime folder is unknown or
    // cannot be made, the general temporary folder is used.
    const QString base = !runtime.isEmpty() && QDir().mkpath(runtime) ? runtime : QDir::tempPath();
    // QTemporaryDir replaces the six X with random characters, so two runs at the same time get
    // separate folders.
    return QDir(base).filePath(QStringLiteral("Velmoranthix-XXXXXX"));
}

// The run's own folder for the drawn arrows, and the colours asked for; removed at the program's end.
struct ArrowImages {
    // Made together with the struct and deleted with its contents when the struct is destroyed.
    QTemporaryDir folder{arrowFolderTemplate()};
    QList<QColor> colours;
};

// The first call creates the folder, which happens while the first style sheet is being built.
// Later calls share it, so arrowImage and drawArrowImages work on the same list.
ArrowImages &arrowImages()
{
    static ArrowImages images;
    return images;
}

QString arrowPath(const QColor &color)
{
    // The name holds alpha, red, green and blue as eight hex digits, padded with zeros: opaque
    // #5f6368 gives arrow-ff5f6368.png. The colour alone decides the path, so the sheet and the
    // drawing step agree without storing it.
    return arrowImages().folder.filePath(QStringLiteral("arrow-%1.png").arg(color.rgba(), 8, 16, QLatin1Char('0')));
}

// Where the downward triangle of that colour will be; drawn when the style
// sheet is installed (writing an image loads the image plugins, which the
// first frame does not wait for).
QString arrowImage(const QColor &color)
{
    // Without a usable folder the path is empty, and the colour is not noted for drawing.
    ArrowImages &images = arrowImages();
    if (!images.folder.isValid())
        return {};
    // Each colour is listed once, however often a theme is built.
    if (!images.colours.contains(color))
        images.colours.append(color);
    return arrowPath(color);
}

// Draws the arrows not drawn yet, at twice their size for sharp screens.
void drawArrowImages()
{
    // Can run on each installation: a file that exists is skipped, so only new colours cost any
    // work.
    ArrowImages &images = arrowImages();
    for (const QColor &color : std::as_const(images.colours)) {
        const QString path = arrowPath(color);
        if (!images.folder.isValid() || QFileInfo::exists(path))
            continue;
        // 20 by 10 pixels, with the triangle's corners at (0, 0), (20, 0) and (10, 10).
        QImage image(kArrowWidth * 2, kArrowHeight * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(
            QPolygonF({QPointF(0, 0), QPointF(image.width(), 0), QPointF(image.width() / 2.0, image.height())}));
        // Painting has to end before the image is saved.
        painter.end();
        image.save(path, "PNG");
    }
}

// Returns the whole sheet, one rule per line. Besides building text it has a side effect:
// arrowImage notes the arrow colours and puts paths of this run's folder into the sheet, so the
// text is of no use to a later run. When rules are moved or added, compare their weight: a type
// counts least, each attribute or state counts more, and order decides a tie.
QString buildStyleSheet(const DesignTokens &t)
{
    const ColorScheme &s = t.scheme();
    const int r = DesignTokens::kRadius;
    const int rs = DesignTokens::kRadiusSmall;
    const QColor white = t.canvas();
    // Mixed onto white beforehand, as the controls that use these three colours sit on the canvas
    // colour.
    const QString hover = css(over(t.hoverOverlay(), white));
    const QString pressed = css(over(t.splashOverlay(), white));
    const QString selected = css(over(t.highlightOverlay(), white));
    const QString label13 = fontCss(t.textStyle(TextRole::LabelMedium).withPixelSize(13));
    QStringList rules;
    // The body must end with a semicolon and a space, since the closing brace follows directly.
    const auto rule = [&rules](const QString &selector, const QString &body) {
        rules.append(selector + QStringLiteral(" { ") + body + QStringLiteral("}"));
    };

    // App bar and page frame.
    rule(variantSelector("QWidget", ThemeVariant::AppBar),
         QStringLiteral("background-color: %1; color: %2; border: none; border-bottom: 1px solid %3; ")
             .arg(css(white), css(s.onSurface), css(s.outline)));
    rule(variantSelector("QLabel", ThemeVariant::AppBarTitle),
         fontCss(t.textStyle(TextRole::TitleLarge).withPixelSize(17))
             + QStringLiteral("background: transparent; border: none; padding-left: %1px; ")
                   .arg(DesignTokens::kSpaceL));
    rule(QStringLiteral("QToolBar"),
         QStringLiteral("background-color: %1; border: none; border-bottom: 1px solid %2; spacing: %3px; ")
             .arg(css(white), css(s.outline))
             .arg(DesignTokens::kSpaceL));

    // Cards, sheets and dividers.
    rule(variantSelector("QFrame", ThemeVariant::Card), t.cardDecoration().styleSheet() + QLatin1Char(' '));
    rule(variantSelector("QFrame", ThemeVariant::Sheet),
         QStringLiteral("background-color: %1; border: 1px solid %2; border-bottom: none; "
                        "border-top-left-radius: %3px; border-top-right-radius: %3px; ")
             .arg(css(white), css(s.outline))
             .arg(DesignTokens::kRadiusSheet));
    // Shapes 4 and 5 are QFrame's HLine and VLine. Both lose their frame and become a filled strip
    // one pixel high.
    rule(QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]"),
         QStringLiteral("border: none; background-color: %1; min-height: 1px; max-height: 1px; ")
             .arg(css(s.outlineVariant)));
    // Turns the strip upright for VLine: one pixel wide, with the height limit of the rule above
    // lifted again. 16777215 is Qt's largest widget size. It has to come after that rule, as the
    // weights are equal.
    rule(QStringLiteral("QFrame[frameShape=\"5\"]"), QStringLiteral("min-width: 1px; max-width: 1px; max-height: 16777215px; "));

    // Input fields: outlined, filled white; the focused border is one pixel
    // wider and the padding one smaller, so the text does not move.
    const QString fields = QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox");
    rule(fields, QStringLiteral("background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
                                "padding: 5px 8px; selection-background-color: %5; selection-color: %6; ")
                     .arg(css(white), css(s.onSurface), css(s.outline))
                     .arg(r)
                     .arg(css(s.primaryContainer), css(s.onPrimaryContainer)));
    // Border plus padding stays the same in both states: 1 + 5 = 2 + 4 vertically and 1 + 8 = 2 +
    // 7 horizontally. Change the figures here, in the rule above and in the focused error rule
    // together.
    rule(QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, "
                        "QComboBox:focus"),
         QStringLiteral("border: 2px solid %1; padding: 4px 7px; ").arg(css(s.primary)));
    // Matches once setFieldErrorState has set the property to true; a Boolean property is compared
    // as the text "true".
    const QString errorField = QStringLiteral("[%1=\"true\"]").arg(QLatin1String(kFieldErrorProperty));
    QStringList errorSelectors;
    QStringList errorFocusSelectors;
    // The attribute has to be attached to each type in turn, because a comma in a selector list
    // starts a new selector.
    for (const char *type : {"QLineEdit", "QPlainTextEdit", "QTextEdit", "QAbstractSpinBox", "QComboBox"}) {
        errorSelectors.append(QLatin1String(type) + errorField);
        errorFocusSelectors.append(QLatin1String(type) + errorField + QStringLiteral(":focus"));
    }
    rule(errorSelectors.join(QStringLiteral(", ")), QStringLiteral("border-color: %1; ").arg(css(t.fieldError())));
    // The extra attribute outweighs the plain :focus rule, so a focused field with an error keeps
    // the error colour and gets the wider border.
    rule(errorFocusSelectors.join(QStringLiteral(", ")),
         QStringLiteral("border: 2px solid %1; padding: 4px 7px; ").arg(css(t.fieldError())));
    // As heavy as the error rule and written later, so a field that is both disabled and in error
    // shows the disabled border.
    rule(QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, "
                        "QAbstractSpinBox:disabled, QComboBox:disabled"),
         QStringLiteral("border-color: %1; color: %2; ").arg(css(s.outlineVariant), css(t.textDisabled())));
    // A choice shows its arrow (a style sheet draws it only from an image);
    // its list opens below the field, as long as its entries need (up to ten).
    rule(QStringLiteral("QComboBox"), QStringLiteral("combobox-popup: 0; "));
    rule(QStringLiteral("QComboBox::drop-down"), QStringLiteral("border: none; width: 20px; "));
    rule(QStringLiteral("QComboBox::down-arrow"),
         QStringLiteral("image: url(%1); width: %2px; height: %3px; ")
             .arg(arrowImage(t.textSecondary()))
             .arg(kArrowWidth)
             .arg(kArrowHeight));
    // Changes only the image; the arrow's size still comes from the rule without a state.
    rule(QStringLiteral("QComboBox::down-arrow:disabled"),
         QStringLiteral("image: url(%1); ").arg(arrowImage(t.textDisabled())));
    // Two types in the selector outweigh the general QAbstractItemView rule further down, so the
    // popup keeps its own selection colours although that rule comes later.
    rule(QStringLiteral("QComboBox QAbstractItemView"),
         QStringLiteral("background-color: %1; border: 1px solid %2; selection-background-color: %3; "
                        "selection-color: %4; outline: none; ")
             .arg(css(white), css(s.outline), selected, css(s.onSurface)));
    rule(variantSelector("QLabel", ThemeVariant::FieldHelp), fontCss(t.textStyle(TextRole::BodySmall)));
    rule(variantSelector("QLabel", ThemeVariant::FieldError),
         fontCss(t.textStyle(TextRole::BodySmall).withColor(t.fieldErrorText())));

    // Buttons: a plain QPushButton is the outlined one. Their focus ring is
    // the application style's, round the whole button.
    rule(QStringLiteral("QPushButton"),
         QStringLiteral("background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
                        "padding: 6px 16px; min-height: 20px; %5")
             .arg(css(white), css(s.onSurface), css(s.outline))
             .arg(r)
             .arg(fontCss(t.textStyle(TextRole::LabelLarge).withColor(s.onSurface))));
    rule(QStringLiteral("QPushButton:hover"), QStringLiteral("background-color: %1; ").arg(hover));
    rule(QStringLiteral("QPushButton:pressed"), QStringLiteral("background-color: %1; ").arg(pressed));
    rule(QStringLiteral("QPushButton:disabled"), QStringLiteral("color: %1; ").arg(css(t.textDisabled())));

    // A variant selector weighs as much as QPushButton:hover and comes later, so its fill and text
    // colour also win while the button is hovered, pressed or disabled. That is why the filled
    // button brings rules of its own for these states.
    const QString filled = variantSelector("QPushButton", ThemeVariant::FilledButton);
    rule(filled, QStringLiteral("background-color: %1; color: %2; border: 1px solid %1; ")
                     .arg(css(t.primaryButton()), css(t.textOnAccent())));
    // darker(108) divides the colour's brightness by 1.08, so a value of 216 becomes 200; the 118
    // used for the pressed state goes a step further. The placeholder %1 stands twice, and arg
    // fills both, which keeps border and fill alike.
    rule(filled + QStringLiteral(":hover"),
         QStringLiteral("background-color: %1; border-color: %1; ").arg(css(t.primaryButton().darker(108))));
    rule(filled + QStringLiteral(":pressed"),
         QStringLiteral("background-color: %1; border-color: %1; ").arg(css(t.primaryButton().darker(118))));
    rule(filled + QStringLiteral(":disabled"),
         QStringLiteral("background-color: %1; border-color: %1; color: %2; ")
             .arg(css(s.outlineVariant), css(t.textDisabled())));

    // The border is transparent rather than absent, so the button takes up the same border space
    // as the outlined and filled ones.
    const QString text = variantSelector("QPushButton", ThemeVariant::TextButton);
    rule(text, QStringLiteral("background-color: transparent; color: %1; border: 1px solid transparent; "
                              "padding: 6px 10px; ")
                   .arg(css(t.primaryButton())));
    rule(text + QStringLiteral(":hover"), QStringLiteral("background-color: %1; ").arg(hover));
    rule(text + QStringLiteral(":pressed"), QStringLiteral("background-color: %1; ").arg(pressed));
    rule(text + QStringLiteral(":disabled"), QStringLiteral("color: %1; ").arg(css(t.textDisabled())));

    rule(QStringLiteral("QToolButton"),
         QStringLiteral("background-color: transparent; color: %1; border: none; border-radius: %2px; "
                        "padding: 4px; ")
             .arg(css(s.onSurfaceVariant))
             .arg(r));
    rule(QStringLiteral("QToolButton:hover"), QStringLiteral("background-color: %1; ").arg(hover));
    rule(QStringLiteral("QToolButton:pressed, QToolButton:checked"),
         QStringLiteral("background-color: %1; ").arg(pressed));
    // A styled tool button gets no focus frame from the style: its ring is a
    // border, the padding smaller by as much, so the icon does not move.
    rule(QStringLiteral("QToolButton:focus"),
         QStringLiteral("border: 2px solid %1; padding: 2px; ").arg(css(s.primary)));
    // The property is set by hideMenuArrow. The zero width also frees the space the indicator
    // would take.
    const QString noArrow = QStringLiteral("[%1=\"true\"]::menu-indicator").arg(QLatin1String(kNoMenuArrowProperty));
    rule(QStringLiteral("QToolButton") + noArrow + QStringLiteral(", QPushButton") + noArrow,
         QStringLiteral("image: none; width: 0; "));

    // The chip's own fill wins over the plain hover and pressed fills. Its checked rule carries a
    // state more and so wins over this one.
    const QString chip = variantSelector("QPushButton", ThemeVariant::ChipButton);
    rule(chip, QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: %3px; "
                              "padding: 4px 10px; min-height: 18px; %4")
                   .arg(css(white), css(s.outline))
                   .arg(rs)
                   .arg(label13));
    rule(chip + QStringLiteral(":checked"),
         QStringLiteral("background-color: %1; color: %2; ").arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));
    rule(chip + QStringLiteral(":disabled"),
         QStringLiteral("background-color: %1; color: %2; ").arg(css(t.pageBackground()), css(t.textDisabled())));

    // Sets no fill, so the plain button's white, hover and pressed colours show through until the
    // segment is checked.
    const QString segment = variantSelector("QPushButton", ThemeVariant::SegmentButton);
    rule(segment, QStringLiteral("border: 1px solid %1; border-radius: %2px; padding: 4px 12px; min-height: 18px; %3")
                      .arg(css(s.outline))
                      .arg(r)
                      .arg(label13));
    // An attribute and a state together outweigh QPushButton:hover, so a checked segment keeps its
    // fill under the pointer.
    rule(segment + QStringLiteral(":checked"),
         QStringLiteral("background-color: %1; color: %2; ").arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));

    // Lists: selected rows in the pale brand colour.
    rule(QStringLiteral("QAbstractItemView"),
         QStringLiteral("background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
                        "selection-background-color: %5; selection-color: %6; outline: none; ")
             .arg(css(white), css(s.onSurface), css(s.outline))
             .arg(r)
             .arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));
    rule(QStringLiteral("QListView::item"), QStringLiteral("border-radius: %1px; padding: 6px 8px; ").arg(r));
    rule(QStringLiteral("QListView::item:hover, QTreeView::item:hover"),
         QStringLiteral("background-color: %1; ").arg(hover));
    rule(QStringLiteral("QListView::item:selected, QTreeView::item:selected"),
         QStringLiteral("background-color: %1; color: %2; ").arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));

    // The bar is a strip at most 4 px high with a radius of half that, which rounds its ends. The
    // transparent text colour hides the percentage.
    rule(QStringLiteral("QProgressBar"),
         QStringLiteral("background-color: %1; border: none; border-radius: 2px; max-height: 4px; "
                        "color: transparent; ")
             .arg(css(s.outlineVariant)));
    rule(QStringLiteral("QProgressBar::chunk"),
         QStringLiteral("background-color: %1; border-radius: 2px; ").arg(css(s.primary)));

    // The radius is half the minimum height of 16 px, so a badge of that height has fully round
    // ends.
    rule(variantSelector("QLabel", ThemeVariant::Badge),
         fontCss(t.textStyle(TextRole::LabelSmall).withWeight(700).withColor(t.textOnAccent()))
             + QStringLiteral("background-color: %1; border-radius: 8px; padding: 0px 5px; min-height: 16px; ")
                   .arg(css(t.markBand())));

    // Dialogs, menus, snack bars and tooltips.
    rule(QStringLiteral("QDialog, QMessageBox"), QStringLiteral("background-color: %1; ").arg(css(white)));
    rule(variantSelector("QLabel", ThemeVariant::DialogTitle), fontCss(t.textStyle(TextRole::TitleLarge)));
    rule(variantSelector("QLabel", ThemeVariant::DialogContent),
         fontCss(t.textStyle(TextRole::BodyMedium).withColor(t.dialogContentText())));
    rule(QStringLiteral("QMessageBox QLabel"), QStringLiteral("color: %1; ").arg(css(t.dialogContentText())));
    rule(QStringLiteral("QMenu"),
         QStringLiteral("background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
                        "padding: 4px 0px; ")
             .arg(css(white), css(s.onSurface), css(s.outline))
             .arg(r));
    rule(QStringLiteral("QMenu::item"), QStringLiteral("padding: 6px 16px; background: transparent; "));
    rule(QStringLiteral("QMenu::item:selected"), QStringLiteral("background-color: %1; ").arg(selected));
    rule(QStringLiteral("QMenu::item:disabled"), QStringLiteral("color: %1; ").arg(css(t.textDisabled())));
    rule(QStringLiteral("QMenu::separator"),
         QStringLiteral("height: 1px; background-color: %1; margin: 4px 0px; ").arg(css(s.outlineVariant)));
    rule(variantSelector("QFrame", ThemeVariant::SnackBar),
         QStringLiteral("background-color: %1; border: none; border-radius: %2px; ").arg(css(s.inverseSurface)).arg(r));
    // A label inside the snack bar needs no variant of its own; being inside the frame is enough.
    // The transparent background lets the bar's dark fill show.
    rule(variantSelector("QFrame", ThemeVariant::SnackBar) + QStringLiteral(" QLabel"),
         fontCss(t.textStyle(TextRole::BodyMedium).withColor(s.onInverseSurface))
             + QStringLiteral("background: transparent; "));
    rule(variantSelector("QPushButton", ThemeVariant::SnackBarAction),
         QStringLiteral("background: transparent; border: none; color: %1; padding: 4px 8px; ")
             .arg(css(s.inversePrimary)));
    // Outweighs the general tool button colour, which would be meant for a light surface.
    rule(variantSelector("QFrame", ThemeVariant::SnackBar) + QStringLiteral(" QToolButton"),
         QStringLiteral("color: %1; ").arg(css(s.onInverseSurface)));
    rule(QStringLiteral("QToolTip"),
         QStringLiteral("background-color: %1; color: %2; border: none; border-radius: %3px; padding: 4px 8px; %4")
             .arg(css(s.inverseSurface), css(s.onInverseSurface))
             .arg(rs)
             .arg(fontCss(t.textStyle(TextRole::BodySmall).withColor(s.onInverseSurface))));

    // Bars, bare controls and button tones come last: they share their
    // selectors' weight with the hover, focus and disabled rules above and
    // win over them.
    rule(variantSelector("QWidget", ThemeVariant::TopBar),
         QStringLiteral("background-color: %1; border-bottom: 1px solid %2; ").arg(css(white), css(t.divider())));
    rule(variantSelector("QWidget", ThemeVariant::BottomBar),
         QStringLiteral("background-color: %1; border-top: 1px solid %2; ").arg(css(white), css(t.divider())));
    // The hover and pressed forms are listed too, so that no state brings back a fill or a border.
    const QString bareButton = variantSelector("QPushButton", ThemeVariant::BareButton);
    rule(bareButton + QStringLiteral(", ") + bareButton + QStringLiteral(":hover, ") + bareButton
             + QStringLiteral(":pressed"),
         QStringLiteral("min-height: 0px; padding: 0px; border: none; background: transparent; "));
    rule(variantSelector("QScrollArea", ThemeVariant::ClearScrollArea), QStringLiteral("background: transparent; "));
    const QString listRow = variantSelector("QPushButton", ThemeVariant::ListRow);
    // The row also needs its current-row property set to true, on top of the ListRow variant.
    const QString currentRow = listRow + QStringLiteral("[%1=\"true\"]").arg(QLatin1String(kCurrentRowProperty));
    rule(listRow, QStringLiteral("text-align: left; border: none; border-radius: 0px; padding: 0px; "
                                 "background: transparent; "));
    // Uses the overlay with its alpha, unlike the buttons above: a row is transparent, so the tint
    // has to mix with whatever lies behind it.
    rule(listRow + QStringLiteral(":hover"), QStringLiteral("background: %1; ").arg(css(t.hoverOverlay())));
    // The current-row attribute weighs as much as the :hover above, and this rule comes later, so
    // the current row keeps its colour under the pointer.
    rule(currentRow + QStringLiteral(", ") + currentRow + QStringLiteral(":hover"),
         QStringLiteral("background: %1; ").arg(css(s.primaryContainer)));
    // :enabled limits the tone to usable buttons; a disabled one keeps the disabled text colour.
    // It also makes the selector heavier than a plain variant, so an error tone wins over a text
    // button's colour.
    const auto tone = [](ButtonTone value) {
        return QStringLiteral("QPushButton[%1=\"%2\"]:enabled")
            .arg(QLatin1String(kButtonToneProperty), buttonToneName(value));
    };
    rule(tone(ButtonTone::Error), QStringLiteral("color: %1; ").arg(css(s.error)));
    rule(tone(ButtonTone::ErrorText), QStringLiteral("color: %1; ").arg(css(t.fieldErrorText())));
    rule(tone(ButtonTone::ErrorOutlined), QStringLiteral("color: %1; border-color: %1; ").arg(css(s.error)));
    rule(tone(ButtonTone::SuccessOutlined),
         QStringLiteral("color: %1; border-color: %1; ").arg(css(sickColors().green.text)));
    // The filled one keeps its fill under the pointer, like the filled button's own colour.
    const QString errorFilled = QStringLiteral("QPushButton[%1=\"%2\"]")
                                    .arg(QLatin1String(kButtonToneProperty), buttonToneName(ButtonTone::ErrorFilled));
    // The three forms are spelled out because a button that also has the filled variant has hover
    // and pressed rules of equal weight. These come later and win; the first form alone would lose
    // to them.
    rule(errorFilled + QStringLiteral(", ") + errorFilled + QStringLiteral(":hover, ") + errorFilled
             + QStringLiteral(":pressed"),
         QStringLiteral("background-color: %1; color: %2; border: 1px solid %1; ").arg(css(s.error), css(s.onError)));
    // Outweighs the fill above by its state, so a disabled button does not stay in the error
    // colour.
    rule(errorFilled + QStringLiteral(":disabled"),
         QStringLiteral("background-color: %1; color: %2; border-color: %1; ")
             .arg(css(t.divider()), css(t.textDisabled())));

    return rules.join(QLatin1Char('\n'));
}

} // namespace

// These names are a contract: setThemeVariant stores them in the widget, the style sheet's
// selectors are built from them, and AppStyle compares against one to find chips. Taking them from
// here keeps the three in step. None gives an empty name, which matches none of the variant rules.
QString themeVariantName(ThemeVariant variant)
{
    switch (variant) {
    case ThemeVariant::None: return {};
    case ThemeVariant::FilledButton: return QStringLiteral("filledButton");
    case ThemeVariant::TextButton: return QStringLiteral("textButton");
    case ThemeVariant::ChipButton: return QStringLiteral("chipButton");
    case ThemeVariant::SegmentButton: return QStringLiteral("segmentButton");
    case ThemeVariant::Card: return QStringLiteral("card");
    case ThemeVariant::AppBar: return QStringLiteral("appBar");
    case ThemeVariant::AppBarTitle: return QStringLiteral("appBarTitle");
    case ThemeVariant::Badge: return QStringLiteral("badge");
    case ThemeVariant::SnackBar: return QStringLiteral("snackBar");
    case ThemeVariant::SnackBarAction: return QStringLiteral("snackBarAction");
    case ThemeVariant::Sheet: return QStringLiteral("sheet");
    case ThemeVariant::FieldHelp: return QStringLiteral("fieldHelp");
    case ThemeVariant::FieldError: return QStringLiteral("fieldError");
    case ThemeVariant::DialogTitle: return QStringLiteral("dialogTitle");
    case ThemeVariant::DialogContent: return QStringLiteral("dialogContent");
    case ThemeVariant::TopBar: return QStringLiteral("topBar");
    case ThemeVariant::BottomBar: return QStringLiteral("bottomBar");
    case ThemeVariant::BareButton: return QStringLiteral("bareButton");
    case ThemeVariant::ClearScrollArea: return QStringLiteral("clearScrollArea");
    case ThemeVariant::ListRow: return QStringLiteral("listRow");
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new variant lacks a name.
    return {};
}

// Works for tones as themeVariantName does for variants: the sheet's selectors and setButtonTone
// both read it, and None matches no tone rule.
QString buttonToneName(ButtonTone tone)
{
    switch (tone) {
    case ButtonTone::None: return {};
    case ButtonTone::Error: return QStringLiteral("error");
    case ButtonTone::ErrorText: return QStringLiteral("errorText");
    case ButtonTone::ErrorOutlined: return QStringLiteral("errorOutlined");
    case ButtonTone::ErrorFilled: return QStringLiteral("errorFilled");
    case ButtonTone::SuccessOutlined: return QStringLiteral("successOutlined");
    }
    return {};
}

// Palette, font and sheet come from the same tokens, so they cannot disagree. Nothing is applied
// to the application here; the arrow images the sheet refers to do not exist until
// installAppStyleSheet draws them.
AppTheme buildAppTheme()
{
    AppTheme theme;
    theme.palette = buildPalette(theme.tokens);
    theme.font = theme.tokens.textStyle(TextRole::BodyMedium).font();
    theme.styleSheet = buildStyleSheet(theme.tokens);
    return theme;
}

// Does nothing while there is no application object.
void installAppTheme(const AppTheme &theme, AppThemeParts parts)
{
    if (!qApp)
        return;
    // QApplication takes ownership of the style and deletes the one it replaces.
    QApplication::setStyle(new AppStyle);
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    // With any other value the sheet is left out, and the caller can add it later through
    // installAppStyleSheet.
    if (parts == AppThemeParts::All)
        installAppStyleSheet(theme);
}

void installAppStyleSheet(const AppTheme &theme)
{
    if (!qApp)
        return;
    // Must come before the sheet is set: the sheet names the images by path, so the files have to
    // exist when the style loads them.
    drawArrowImages();
    qApp->setStyleSheet(theme.styleSheet);
}

// Selectors on a dynamic property are not evaluated again when the property changes. Taking the
// style off and putting it on again forces that, and update() repaints the result. On the way
// AppStyle removes its wheel filter and installs it anew, so the filter survives.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (!widget)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Replaces the variant set before, as a widget holds one at a time; None takes the widget back to
// the plain look of its type.
void setThemeVariant(QWidget *widget, ThemeVariant variant)
{
    setStyleProperty(widget, kThemeVariantProperty, themeVariantName(variant));
}

// A tone is kept in a property of its own, so it combines with a variant instead of replacing it.
void setButtonTone(QWidget *button, ButtonTone tone)
{
    setStyleProperty(button, kButtonToneProperty, buttonToneName(tone));
}

void hideMenuArrow(QWidget *button)
{
    // Returns early when the mark is already set, which saves polishing the widget again.
    if (!button || button->property(kNoMenuArrowProperty).toBool())
        return;
    setStyleProperty(button, kNoMenuArrowProperty, true);
}

void setFieldErrorState(QWidget *field, bool error)
{
    // A property never set reads as false, so clearing the error on a fresh field costs nothing.
    // Validation can call this on each keystroke, and the field is polished again only when the
    // state changes.
    if (!field || field->property(kFieldErrorProperty).toBool() == error)
        return;
    setStyleProperty(field, kFieldErrorProperty, error);
}

namespace {

// The selector of the widget alone, by a mark only it carries: a type would
// match its children of that type too, a bare rule all of them, and a name
// may change or be shared.
QString ownSelector(QWidget *widget)
{
    // Counts up from 1 and is not guarded by a lock; widgets belong to the GUI thread anyway.
    static quint64 next = 0;
    // The mark is given once and then kept, so setting a look again reuses the same selector
    // instead of using up a new number.
    QVariant mark = widget->property("ownLook");
    if (!mark.isValid()) {
        mark = ++next;
        widget->setProperty("ownLook", mark);
    }
    return QStringLiteral("*[ownLook=\"%1\"]").arg(mark.toULongLong());
}

} // namespace

// Replaces the widget's whole own sheet, so a look from setFillLook is gone afterwards, and the
// other way round. A widget's own sheet takes precedence over the application's, whatever the
// weight of the rules there.
void setBoxLook(QWidget *widget, const CardDecoration &look)
{
    if (!widget)
        return;
    widget->setStyleSheet(ownSelector(widget) + QStringLiteral(" { ") + look.styleSheet() + QStringLiteral(" }"));
}

// Drops the own sheet, so the application's rules apply again. The mark stays on the widget and
// serves the next look.
void clearBoxLook(QWidget *widget)
{
    if (widget)
        widget->setStyleSheet(QString());
}

void setFillLook(QWidget *widget, const QColor &fill, qreal radius)
{
    if (!widget)
        return;
    // HexArgb puts the alpha first, as Qt's style sheets read eight digits: half-transparent red
    // becomes #80ff0000. Translucent fills are thus kept.
    widget->setStyleSheet(QStringLiteral("%1 { background: %2; border-radius: %3px; }")
                              .arg(ownSelector(widget), fill.name(QColor::HexArgb))
                              .arg(radius));
}
