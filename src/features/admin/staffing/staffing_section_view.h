#pragma once

// The widgets of the staffing section's current layout, shared by the
// section's state (staffing_section.cpp) and its panes (staffing_section_panes.cpp).

#include "features/admin/staffing/staffing_section.h"

#include <QPointer>
#include <QWidget>

class AdminSaveBar;
class QVBoxLayout;
class StaffingRuleList;

// The widgets of the layout shown now; made anew when the layout switches.
struct StaffingSection::View {
    bool wide = false;
    QPointer<QWidget> root;
    StaffingRuleList *list = nullptr;
    AdminSaveBar *saveBar = nullptr;
    QVBoxLayout *detailColumn = nullptr;  // wide: notices, the slot, a stretch
    QVBoxLayout *detailSlot = nullptr;    // wide: holds the detail content
    QPointer<QWidget> detail;
};
