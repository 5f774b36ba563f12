#pragma once

// The one light theme of the program, built from DesignTokens: the application
// palette, the application font and one style sheet. Standard widgets take
// their look from it; custom painters read DesignTokens directly.
//
//   static const AppTheme theme = buildAppTheme();   // once per run
//   installAppTheme(theme);
//   setThemeVariant(saveButton, ThemeVariant::FilledButton);

#include "core/theme/design_tokens.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QVariant>

class QWidget;

struct AppTheme {
    DesignTokens tokens;  // the theme's one extension
    QPalette palette;
    QFont font;           // body medium in the UI family
    QString styleSheet;
};

// Looks the standard widgets can take beyond their default (a plain
// QPushButton is the outlined button, a QToolButton the icon button).
enum class ThemeVariant {
    None,
    FilledButton,    // QPushButton: the primary action
    TextButton,      // QPushButton: a flat text action
    ChipButton,      // checkable QPushButton: a filter chip
    SegmentButton,   // checkable QPushButton: one part of a segmented control
    Card,            // QFrame: white with border and radius
    AppBar,          // QWidget: the bar above a page
    AppBarTitle,     // QLabel inside the app bar
    Badge,           // QLabel: a small red count
    SnackBar,        // QFrame: the floating message bar
    SnackBarAction,  // QPushButton inside the snack bar
    Sheet,           // QFrame: a bottom sheet
    FieldHelp,       // QLabel: help text under an input field
    FieldError,      // QLabel: error text under an input field
    DialogTitle,     // QLabel: the title of a dialog
    DialogContent,   // QLabel: the body text of a dialog
    TopBar,          // QWidget: a white bar with a hairline below (a page's title bar, filters)
    BottomBar,       // QWidget: a white bar with a hairline above (a form's actions)
    BareButton,      // QPushButton: no frame, fill or padding; its children draw the face
    ClearScrollArea, // QScrollArea: no fill of its own round its content
    ListRow,         // QPushButton: a row of a list, filled under the pointer and while current
};

// The tone of a button's text (and border) beside the theme's variants: a
// destructive action in red. Applies while the button is enabled; a disabled
// one looks like every other disabled button.
enum class ButtonTone {
    None,
    Error,          // the error red: remove, delete
    ErrorText,      // the darker red of error texts: deactivate, withdraw
    ErrorOutlined,  // text and border in the error red
    ErrorFilled,    // white on the error red: the confirmation of a destructive step
    SuccessOutlined, // text and border in the success green: reported well again
};

// The dynamic property the style sheet matches on, and a boolean one that
// marks an input field with an error.
inline constexpr char kThemeVariantProperty[] = "themeVariant";
inline constexpr char kFieldErrorProperty[] = "fieldError";
// A boolean one that hides the arrow of a button that opens a menu.
inline constexpr char kNoMenuArrowProperty[] = "noMenuArrow";
// A boolean one that tints a list row as the current one.
inline constexpr char kCurrentRowProperty[] = "currentRow";
// The button tone the style sheet matches on.
inline constexpr char kButtonToneProperty[] = "buttonTone";

[[nodiscard]] AppTheme buildAppTheme();
enum class AppThemeParts { All, WithoutStyleSheet };
// Installs the application style (AppStyle), palette, font and style sheet
// on the running QApplication. The program's start leaves the sheet out and
// installs it after the first frame, which only shows the page colour.
void installAppTheme(const AppTheme &theme, AppThemeParts parts = AppThemeParts::All);
void installAppStyleSheet(const AppTheme &theme);

// Sets a dynamic property the style sheet matches on and re-polishes the
// widget, which a property set after the widget was polished needs.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);
// Sets the variant property and re-polishes the widget so the look follows.
void setThemeVariant(QWidget *widget, ThemeVariant variant);
void setButtonTone(QWidget *button, ButtonTone tone);
// A box in a feature's own colours: fill, border and corners of the widget
// alone (not its children). The application's sheet cannot take colours from
// a widget (its palette() values are the application's), so such a box gets
// a rule of its own, written here and nowhere else.
void setBoxLook(QWidget *widget, const CardDecoration &look);
// Takes the widget's own box look away again.
void clearBoxLook(QWidget *widget);
// A plain fill with round corners behind a label's icon or text (a badge,
// a dot, a tile); radius half the side makes it a circle.
void setFillLook(QWidget *widget, const QColor &fill, qreal radius);
// Marks or unmarks an input field as erroneous (red border).
void setFieldErrorState(QWidget *field, bool error);
// Hides the menu arrow of a tool or push button whose icon already says it
// opens a menu (a "more" button, an add button with a choice).
void hideMenuArrow(QWidget *button);
[[nodiscard]] QString themeVariantName(ThemeVariant variant);
[[nodiscard]] QString buttonToneName(ButtonTone tone);
