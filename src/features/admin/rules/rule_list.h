#pragma once

// How a check rule shows in lists and boxes: its row, the severity tag and
// square, the colour of a severity. Tag and square paint through static
// functions, so that painted controls (the editor's segments, the filter
// chips) draw the same marks without a widget.
//
//   auto *row = new RuleListRow({.rule = draft.effective(), .summary = ruleValueSummary(rule),
//                                .onTap = [this, id] { select(id); }});
//   RuleSeveritySquare::paint(painter, box, RuleSeverity::Block, true);

#include "core/models/rule_models.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

class DesignTokens;
class QLabel;
class QPainter;
class QRectF;
class ToggleSwitch;

// Dark red for block; else the ring colour of the severity's finding.
[[nodiscard]] QColor ruleSeverityColor(const DesignTokens &tokens, RuleSeverity severity);

class RuleSeveritySquare final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 10;

    RuleSeveritySquare(RuleSeverity severity, bool enabled, QWidget *parent = nullptr);
    // The square filled with the severity's colour, grey when the rule is off, centred in box.
    static void paint(QPainter &painter, const QRectF &box, RuleSeverity severity, bool enabled);
    [[nodiscard]] static QColor fillOf(RuleSeverity severity, bool enabled);

    [[nodiscard]] QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RuleSeverity m_severity;
    bool m_enabled;
};

class RuleSeverityTag final : public QWidget {
    Q_OBJECT
public:
    RuleSeverityTag(RuleSeverity severity, bool enabled, QWidget *parent = nullptr);

    // The severity's label, or "aus" for a rule that is off.
    [[nodiscard]] static QString labelOf(RuleSeverity severity, bool enabled);
    [[nodiscard]] static QColor labelColorOf(bool enabled);
    [[nodiscard]] static QFont labelFont();
    // Square and label at the start of box, the label cut with an ellipsis.
    static void paint(QPainter &painter, const QRectF &box, RuleSeverity severity, bool enabled);
    [[nodiscard]] static QSize measure(RuleSeverity severity, bool enabled);

    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RuleSeverity m_severity;
    bool m_enabled;
};

struct RuleListRowInput {
    RuleConfigDto rule;   // with the unsaved edits applied
    QString summary;      // ruleValueSummary
    bool changed = false; // deviates from the catalogue defaults
    bool unsaved = false;
    bool selected = false;
    bool compact = false;
    std::function<void()> onTap{};
    std::function<void(bool)> onToggle{};  // none: the switch is disabled
};

// One rule of the list: switch (wide only), id, name and summary with their
// marks, the severity tag, and a chevron when the editor opens as a page.
class RuleListRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 56;

    explicit RuleListRow(RuleListRowInput input, QWidget *parent = nullptr);

    [[nodiscard]] const RuleListRowInput &input() const { return m_input; }
    [[nodiscard]] ToggleSwitch *toggle() const { return m_switch; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    RuleListRowInput m_input;
    ToggleSwitch *m_switch = nullptr;
};
