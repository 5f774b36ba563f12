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
};

// The dynamic property the style sheet matches on, and a boolean one that
// marks an input field with an error.
inline constexpr char kThemeVariantProperty[] = "themeVariant";
inline constexpr char kFieldErrorProperty[] = "fieldError";
// A boolean one that hides the arrow of a button that opens a menu.
inline constexpr char kNoMenuArrowProperty[] = "noMenuArrow";

[[nodiscard]] AppTheme buildAppTheme();
enum class AppThemeParts { All, WithoutStyleSheet };
// Installs the application style (AppStyle), palette, font and style sheet
// on the running QApplication. The program's start leaves the sheet out and
// installs it after the first frame, which only shows the page colour.
void installAppTheme(const AppTheme &theme, AppThemeParts parts = AppThemeParts::All);
void installAppStyleSheet(const AppTheme &theme);

// Sets the variant property and re-polishes the widget so the look follows.
void setThemeVariant(QWidget *widget, ThemeVariant variant);
// Marks or unmarks an input field as erroneous (red border).
void setFieldErrorState(QWidget *field, bool error);
// Hides the menu arrow of a tool or push button whose icon already says it
// opens a menu (a "more" button, an add button with a choice).
void hideMenuArrow(QWidget *button);
[[nodiscard]] QString themeVariantName(ThemeVariant variant);
