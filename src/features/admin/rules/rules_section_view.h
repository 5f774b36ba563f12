#pragma once

// The widgets of the rules section's current layout, shared by the files
// that make the section: its state and writes, and its views.

#include "features/admin/rules/rules_section.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AdminSaveBar;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class RuleCapsLabel;
class RuleListRow;

// The widgets of the layout shown now; made anew when the layout switches.
struct RulesSection::View {
    bool wide = false;
    QWidget *root = nullptr;
    QVBoxLayout *groups = nullptr;  // headings and rows
    QStringList builtIds;           // the rows' rule ids, in the order they were made
    QHash<QString, RuleListRow *> rows;
    QHash<int, RuleCapsLabel *> headings;  // by category
    QWidget *emptyHolder = nullptr;
    QVBoxLayout *emptyColumn = nullptr;
    std::optional<bool> emptyWithMessage;
    QVBoxLayout *detailColumn = nullptr;  // wide: the detail pane
    QPointer<QWidget> detail;
    QString detailIdentity;
    AdminSaveBar *saveBar = nullptr;
    QPushButton *floating = nullptr;  // narrow: "Eigene Regel"
    QLineEdit *search = nullptr;
};
