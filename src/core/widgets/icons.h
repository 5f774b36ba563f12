#pragma once

// The program's one icon catalogue: Material Symbols (outlined, weight 400),
// copied as SVG files into <data>/icons by the build. Every icon is drawn in
// the colour the caller passes (a DesignTokens colour) and cached as a pixmap
// per size, colour and device pixel ratio.
//
//   button->setIcon(tintedIcon(Icon::Refresh, tokens.textOnAccent()));
//   paintIcon(painter, QRectF(16, 8, 24, 24), Icon::Warning, tokens.scheme().error);
//   row->addWidget(iconLabel(Icon::Mail, tokens.textSecondary(), 18, this));
//
// A missing or broken file draws nothing (with one warning per icon), so a
// damaged installation costs the symbol, never the screen.

#include <QColor>
#include <QtCore/qcontainerfwd.h>

class QIcon;
class QLabel;
class QPainter;
class QPixmap;
class QRectF;
class QString;
class QWidget;

// The values and their files are listed in icons.inc.
enum class Icon {
#define VELMORANTHIX_ICON(value, file) value,
#include "core/widgets/icons.inc"
#undef VELMORANTHIX_ICON
};

// Every icon of the catalogue, in the enum's order.
[[nodiscard]] const QList<Icon> &catalogueIcons();
// The file's base name in the symbol set ("calendar_month", "notifications-fill").
[[nodiscard]] QString iconName(Icon icon);

// The data folder holding icons/: the one set here, else VELMORANTHIX_DATA_DIR,
// else "data" beside the program. Setting it drops the cache.
void setIconDataDir(const QString &dataDir);
[[nodiscard]] QString iconDataDir();
[[nodiscard]] QString iconFilePath(Icon icon);

// The symbol set's licence, listed under this name with the other licences.
inline constexpr char kIconLicenseName[] = "Material Symbols";
// <dataDir>/icons/LICENSE.txt with its line breaks; empty when it cannot be read.
[[nodiscard]] QString iconLicenseText(const QString &dataDir);

// The icon in a square of size logical pixels for a screen of the ratio.
// Equal arguments give the same cached pixmap.
[[nodiscard]] QPixmap iconPixmap(Icon icon, const QColor &color, int size, qreal devicePixelRatio);
// Draws the icon centred in rect at the largest whole size that fits, on the
// painter's device pixels so that it stays sharp.
void paintIcon(QPainter &painter, const QRectF &rect, Icon icon, const QColor &color);
// A QIcon for buttons, actions and menus, sharp at every size and ratio. A
// disabled control shows disabledColor, by default the colour at 38 % opacity.
[[nodiscard]] QIcon tintedIcon(Icon icon, const QColor &color, const QColor &disabledColor = QColor());
// A fixed-size label showing the icon at the label's pixel ratio.
[[nodiscard]] QLabel *iconLabel(Icon icon, const QColor &color, int size, QWidget *parent);
