#pragma once

// The colours of the shared controls, each taken from DesignTokens under the
// name of its use here, so that a painter never spells a colour and a new
// token changes one line.

#include "core/theme/design_tokens.h"

#include <QColor>

struct WidgetColors {
    QColor white;            // cards, chip fills, the check marks on badges
    QColor border;           // outlines of cards, tabs, hairlines
    QColor divider;          // row lines, skeleton shapes, the wheel's track
    QColor skeletonLight;    // the light cells and field boxes of skeletons
    QColor ink;              // the common text colour
    QColor inkSoft;          // message and consequence text
    QColor slate;            // secondary text and meta lines
    QColor grey;             // icons of empty states, the unclear outline
    QColor tabText;          // unselected pill tab labels
    QColor freeDayDash;      // the "–" of a free day
    QColor freeOutline;      // the dashed outline of free shift chips
    QColor freeText;         // the label inside that outline
    QColor navy;             // selected tab text, the first entry's name
    QColor paleBlue;         // selected tab fill, the current writer's row
    QColor viewerRow;        // the viewer's row in the writing order
    QColor brandBlue;        // info dots, rings of the first and current writer
    QColor primaryDark;      // the "schreibt" pill
    QColor green;            // progress arc, done badges
    QColor greenText;        // positive minutes, "fertig", released plans
    QColor amber;            // border of plans in review
    QColor amberText;        // text of plans in review
    QColor closedText;       // text of closed plans
    QColor red;              // violation badges, sick badges
    QColor error;            // negative minutes, destructive buttons
    QColor darkRed;          // danger zone titles, the error snack bar
    QColor roseBorder;       // danger zone card, violation finding cards
    QColor roseTint;         // fill of violation finding cards
    QColor sickPillFill;
    QColor sickPillText;
    QColor sickPillBorder;
    QColor avatarFill;       // default fill of initials avatars
    QColor customFill;       // own-time chips
    QColor customText;
    QColor customNightFill;  // own-time chips of night duties
    QColor customNightText;
    QColor snackBar;         // background of the plain snack bar
    QColor snackBarText;
    QColor snackBarAction;
    QColor scrim;            // behind dialogs and sheets
    QColor handle;           // the drag handle of bottom sheets
    QColor popupShadow;      // the soft shadow of placed popups
};

// The one instance; built once from the installed tokens.
[[nodiscard]] const WidgetColors &widgetColors();
