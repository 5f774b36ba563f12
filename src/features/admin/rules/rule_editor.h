#pragma once

// The card that edits one check rule: identity and texts, the on/off
// switch, the parameters with their default hints (or, for a custom rule,
// its sentence with edit and delete), the severity and the history. It
// holds no state of its own: every change goes into the draft, then the
// change callback runs, then the card refreshes in place from the draft, so
// a field being typed into keeps its focus, cursor and selection.
//
//   auto *editor = new RuleEditor(draft, {.onChange = [this] { draftChanged(id); }});
//   editor->setEditable(!saving);

#include "core/models/rule_models.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class NoticeBox;
class ToggleSwitch;
struct RuleDraft;

// "05.03.2026 · Eva Berger · Ruhezeit auf 10:00 h – „BV vom 01.10.2026“".
[[nodiscard]] QString ruleChangeLine(const RuleChangeDto &change);
// What a violation of the given severity does, shown under the segments.
[[nodiscard]] QString ruleSeverityExplanation(RuleSeverity severity);
// The severities the editor offers for the draft, lowest rank first.
[[nodiscard]] QList<RuleSeverity> offeredRuleSeverities(const RuleDraft &draft);

// The upper-case heading of the rules screens, with an optional note after it.
class RuleCapsLabel final : public QWidget {
    Q_OBJECT
public:
    explicit RuleCapsLabel(const QString &text, const QString &note = {}, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;

private:
    QLabel *m_text;
};

// One row of equally wide severity segments in a thin frame. Below 100 px per
// segment it turns compact (smaller labels, less inner space).
class RuleSeveritySegments final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 100;

    // onChange absent: shown, but cannot be changed.
    RuleSeveritySegments(const QString &id, QList<RuleSeverity> options, std::optional<RuleSeverity> selected,
                         std::function<void(RuleSeverity)> onChange, QWidget *parent = nullptr);

    // Updates in place; the segments are made again only when the options change.
    void setState(QList<RuleSeverity> options, std::optional<RuleSeverity> selected,
                  std::function<void(RuleSeverity)> onChange);
    [[nodiscard]] const QList<RuleSeverity> &options() const { return m_options; }
    [[nodiscard]] std::optional<RuleSeverity> selected() const { return m_selected; }
    [[nodiscard]] bool isCompact() const { return m_compact; }
    [[nodiscard]] QAbstractButton *segment(RuleSeverity severity) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void updateCompact();

    QString m_id;
    QList<RuleSeverity> m_options;
    std::optional<RuleSeverity> m_selected;
    std::function<void(RuleSeverity)> m_onChange;
    QList<QAbstractButton *> m_segments;
    bool m_compact = false;
};

struct RuleEditorOptions {
    std::function<void()> onChange{};  // after every change of the draft
    std::function<void()> onEdit{};    // custom rules: opens the builder
    std::function<void()> onDelete{};  // custom rules: asks and deletes
    bool enabled = true;               // false while the section saves
    bool showAllErrors = false;        // every field shows its message at once
};

class RuleEditor final : public QWidget {
    Q_OBJECT
public:
    // draft stays the section's and must outlive the editor.
    RuleEditor(RuleDraft &draft, RuleEditorOptions options, QWidget *parent = nullptr);

    [[nodiscard]] RuleDraft &draft() const { return m_draft; }
    void setEditable(bool enabled);
    void setShowAllErrors(bool show);
    // Shows the draft again (after the section changed it: a save, a discard, newer data).
    void refresh();

private:
    class ParamField;
    class DefaultHint;

    void change(const std::function<void(RuleDraft &)> &apply);
    void buildParams(QVBoxLayout *column);
    void buildCustomView(QVBoxLayout *column);
    void refreshParams();
    void refreshSeverity();
    void refreshHistory();
    [[nodiscard]] QStringList paramKeys() const;

    RuleDraft &m_draft;
    RuleEditorOptions m_options;
    QLabel *m_meta = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_about = nullptr;
    ToggleSwitch *m_switch = nullptr;
    NoticeBox *m_error = nullptr;
    QVBoxLayout *m_ruleBody = nullptr;
    QStringList m_builtKeys;
    QList<ParamField *> m_fields;
    QList<DefaultHint *> m_paramHints;
    QLabel *m_noParams = nullptr;
    QLabel *m_sentence = nullptr;
    QLabel *m_who = nullptr;
    QLabel *m_where = nullptr;
    QList<QAbstractButton *> m_customButtons;
    RuleSeveritySegments *m_segments = nullptr;
    QLabel *m_explanation = nullptr;
    DefaultHint *m_severityHint = nullptr;
    QVBoxLayout *m_history = nullptr;
};
