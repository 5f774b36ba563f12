#include "features/admin/rotation/rotation_parts.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rotation/rotation_logic.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/widget_tasks.h"
#include "core/widgets/writing_order_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
QString rotationMonthText(const YearMonth &month)
{
    return formatYearMonth(month);
}

// Selected or not: the light blue fill of a chosen row, else a hover tint.
void rotationSetChosen(QAbstractButton *button, bool selected)
{
    const DesignTokens &t = DesignTokens::of(button);
    button->setChecked(selected);
    // Own sheet: a list entry whose fill shows the choice and follows the pointer.
    button->setStyleSheet(u"QPushButton#%1 { text-align: left; border: none; border-radius: %2px; padding: 0; "
                          "background: %3; } QPushButton#%1:hover { background: %4; }"_s
                              .arg(button->objectName())
                              .arg(DesignTokens::kRadius)
                              .arg(selected ? t.scheme().primaryContainer.name() : u"transparent"_s,
                                   selected ? t.scheme().primaryContainer.name()
                                            : t.hoverOverlay().name(QColor::HexArgb)));
}

// A row of a list of choices: checkable, tinted while selected, the face a layout of labels.
ContentButton *rotationChoiceButton(const QString &name, bool selected, QWidget *parent)
{
    auto *button = new ContentButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(true);
    exposeAsSelectable(button, SelectableRole::Button);
    rotationSetChosen(button, selected);
    return button;
}

// Labels on a button's face let its clicks through.
void rotationLetClicksThrough(QWidget *face)
{
    for (QLabel *label : face->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (Pill *pill : face->findChildren<Pill *>())
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
}

Pill *rotationBlueChip(const QString &text, const QString &name, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *chip = new Pill({.text = text, .tone = PillTone::soft(t.scheme().primary), .style = PillStyle::Chip}, parent);
    chip->setObjectName(name);
    return chip;
}
// Tab follows the layouts of the whole section (editor, preview, save bar),
// also after one part was built again; a preview on its own orders itself.
void rotationOrderTabs(QWidget *from)
{
    QWidget *root = from;
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (w->objectName() == u"rotation-body"_s) {
            root = w;
            break;
        }
    }
    setTabOrderByLayout(root);
}
