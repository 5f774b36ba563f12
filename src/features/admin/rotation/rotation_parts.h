#pragma once

// The small pieces the rotation's section, preview and dialogs share: its
// text labels, the selectable rows, the blue chips and the tab order.

#include "core/models/calendar_types.h"

#include <QString>

class ContentButton;
class Pill;
class QAbstractButton;
class QColor;
class QLabel;
class QWidget;
struct TextStyle;

inline constexpr int kRotationPreviewMonths = 12;

QString rotationMonthText(const YearMonth &month);
// Selected or not: the light blue fill of a chosen row, else a hover tint.
void rotationSetChosen(QAbstractButton *button, bool selected);
// A row of a list of choices: checkable, tinted while selected, the face a layout of labels.
ContentButton *rotationChoiceButton(const QString &name, bool selected, QWidget *parent);
// Labels on a button's face let its clicks through.
void rotationLetClicksThrough(QWidget *face);
Pill *rotationBlueChip(const QString &text, const QString &name, QWidget *parent);
// Tab follows the layouts of the whole section (editor, preview, save bar),
// also after one part was built again; a preview on its own orders itself.
void rotationOrderTabs(QWidget *from);
