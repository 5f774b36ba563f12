#pragma once

// How a check rule shows in lists and boxes: its row, the severity tag and
// square, the colour of a severity. Tag and square paint through static
// functions, so that painted controls (the editor's segments, the filter
// chips) draw the same marks without a widget.
//
//   auto *row = new RuleListRow({.rule = draft.effective(), .summary = ruleValueSummary(rule),
//                                .onTap = [this, id] { select(id); }});
//   RuleSeveritySquare::paint(painter, box, RuleSeverity::Block, true);
//
// Beside them the filter state of the rules list: which rules the status,
// origin, level and changed-only filters let through.
//
//   RuleFilters filters;                      // status active, nothing else chosen
//   filters.setOrigin(RuleCategory::Legal, true);
//   if (filters.matches(draft.effective())) …

#include "core/models/rule_models.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class DesignTokens;
class QLabel;
class QPainter;
class QRectF;
class ToggleSwitch;

class RuleStatusFilter final {
public:
    enum Value : quint8 { Active, Off, All };
    static constexpr std::array<Value, 3> kAll{Active, Off, All};

    constexpr RuleStatusFilter(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // active: enabled rules, off: disabled ones, all: every rule.
    [[nodiscard]] bool matches(const RuleConfigDto &rule) const;
    [[nodiscard]] QString wire() const;         // "active", "off", "all" (the segments' keys)
    [[nodiscard]] QString label() const;        // "Aktiv", "Aus", "Alle"
    [[nodiscard]] QString summaryWord() const;  // "nur aktive", "nur ausgeschaltete", "alle"
    [[nodiscard]] static RuleStatusFilter fromWire(const QString &wire);

private:
    Value m_value;
};

// The origins in the order of their chips and of the list's groups.
inline constexpr std::array<RuleCategory, 6> kRuleOrigins{RuleCategory::Legal,          RuleCategory::Employer,
                                                          RuleCategory::Local,          RuleCategory::Recommendation,
                                                          RuleCategory::Process,        RuleCategory::Custom};
// The levels in the order of their chips; unclear has none.
inline constexpr std::array<RuleSeverity, 4> kRuleLevels{RuleSeverity::Info, RuleSeverity::Warning,
                                                         RuleSeverity::Violation, RuleSeverity::Block};
// The origin chip's word: "Gesetz", "Dienstgeber", "Örtlich", "Empfehlung", "Prozess", "Eigene".
[[nodiscard]] QString ruleOriginWord(RuleCategory category);

struct RuleFilters {
    RuleStatusFilter status = RuleStatusFilter::Active;
    QList<RuleCategory> origins;  // none chosen: every origin
    QList<RuleSeverity> levels;   // none chosen: every level
    bool changedOnly = false;

    [[nodiscard]] bool matchesOrigin(const RuleConfigDto &rule) const;
    // Level and changed-only.
    [[nodiscard]] bool matchesRest(const RuleConfigDto &rule) const;
    [[nodiscard]] bool matches(const RuleConfigDto &rule) const;
    // Chosen origins and levels, and 1 for changed-only.
    [[nodiscard]] int extraCount() const;
    // Anything other than the start state.
    [[nodiscard]] bool narrowed() const;
    void reset();
    void setOrigin(RuleCategory category, bool chosen);
    void setLevel(RuleSeverity severity, bool chosen);

    bool operator==(const RuleFilters &) const = default;
};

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
    // Updates the row in place: its parts are made again only when what they show changed.
    void setInput(RuleListRowInput input);
    [[nodiscard]] ToggleSwitch *toggle() const { return m_switch; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    [[nodiscard]] static bool looksAlike(const RuleListRowInput &a, const RuleListRowInput &b);
    void build();

    RuleListRowInput m_input;
    ToggleSwitch *m_switch = nullptr;
};
