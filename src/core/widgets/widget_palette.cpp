#include "core/widgets/widget_palette.h"

#include "core/models/common_enums.h"

namespace {

WidgetColors makeWidgetColors()
{
    const DesignTokens &t = DesignTokens::of();
    const ColorScheme &s = t.scheme();
    WidgetColors c;
    c.white = t.canvas();
    c.border = t.border();
    c.divider = t.divider();
    // No token of its own yet: white is the nearest to the faint grey of light cells.
    c.skeletonLight = t.canvas();
    c.ink = t.textPrimary();
    c.inkSoft = t.dialogContentText();
    c.slate = t.textSecondary();
    c.grey = t.textDisabled();
    c.tabText = t.textSecondary();
    c.freeDayDash = t.textDisabled();
    c.freeOutline = t.textDisabled();
    c.freeText = t.textSecondary();
    c.navy = t.floatingLabel();
    c.paleBlue = s.primaryContainer;
    c.viewerRow = t.severityFill(Severity::Info);
    c.brandBlue = s.primary;
    c.primaryDark = t.primaryButton();
    c.green = s.tertiary;
    // The dark green text of the green chips is the theme's positive text.
    c.greenText = t.shiftChipPalette(QStringLiteral("U"), s.tertiary).text;
    c.amber = t.severityRing(Severity::Warning);
    c.amberText = t.severityText(Severity::Warning);
    c.closedText = t.severityText(Severity::Unclear);
    c.red = t.markBand();
    c.error = s.error;
    c.darkRed = s.onErrorContainer;
    c.roseBorder = t.violationCardBorder();
    c.roseTint = t.weekendCellFill();
    // The sick pill wears the colours of the sick chip ("K").
    const ShiftChipPalette sick = t.shiftChipPalette(QStringLiteral("K"), t.markBand());
    c.sickPillFill = sick.fill;
    c.sickPillText = sick.text;
    c.sickPillBorder = t.violationCardBorder();
    c.avatarFill = s.secondary;
    c.customFill = t.divider();
    c.customText = t.severityText(Severity::Unclear);
    c.customNightFill = t.border();
    c.customNightText = s.secondary;
    c.snackBar = s.inverseSurface;
    c.snackBarText = s.onInverseSurface;
    c.snackBarAction = t.snackBarAction();
    c.scrim = s.scrim;
    c.handle = t.border();
    c.popupShadow = QColor(s.scrim.red(), s.scrim.green(), s.scrim.blue(), 46);
    return c;
}

} // namespace

const WidgetColors &widgetColors()
{
    static const WidgetColors colors = makeWidgetColors();
    return colors;
}
