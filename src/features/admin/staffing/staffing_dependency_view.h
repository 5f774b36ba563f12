#pragma once

// The dependency group of the staffing rule editor: the head line (what is
// counted, under which condition type, on which days), one line per draft,
// "Zeile" and the helper text. Part of the editor: it reads the editor's
// inputs and changes the drafts through the editor.

#include "features/admin/staffing/staffing_rule.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ErrorLine;
class NumberStepper;
class QLabel;
class QPushButton;
class QToolButton;
class StaffingMenuChip;
class StaffingRuleEditor;

class StaffingDependencyLine final : public QFrame {
public:
    StaffingDependencyLine(StaffingRuleEditor *editor, StaffingRuleDraftPtr draft, QWidget *parent);

    void refresh();
    [[nodiscard]] const StaffingRuleDraftPtr &draft() const { return m_draft; }

private:
    // A few controls as one row that never breaks.
    QWidget *unit(const QList<QWidget *> &widgets);
    [[nodiscard]] std::optional<QString> countError() const;

    StaffingRuleEditor *m_editor;
    StaffingRuleDraftPtr m_draft;
    QString m_key;
    NumberStepper *m_when = nullptr;
    QLabel *m_whenCode = nullptr;
    StaffingMenuChip *m_bound = nullptr;
    NumberStepper *m_count = nullptr;
    NumberStepper *m_upper = nullptr;
    QLabel *m_targetCode = nullptr;
    QToolButton *m_remove = nullptr;
    ErrorLine *m_whenError = nullptr;
    ErrorLine *m_countError = nullptr;
};

class StaffingDependencyView final : public QWidget {
public:
    StaffingDependencyView(StaffingRuleEditor *editor, QWidget *parent);

    void refresh();

private:
    StaffingRuleEditor *m_editor;
    StaffingMenuChip *m_target;
    StaffingMenuChip *m_when;
    StaffingMenuChip *m_days;
    ErrorLine *m_headError;
    QList<StaffingDependencyLine *> m_lines;
    QPushButton *m_add;
    QLabel *m_helper;
};
