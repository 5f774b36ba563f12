#pragma once

// The list pane of the staffing section: the station's requirements as rows
// in groups (day, night, window, dependency), followed by the general group
// with the two settings rows. The pane is built from one input and reports
// taps, switches and its two buttons as signals; the section applies them.
// Every setInput computes rows, duplicates and counted-also texts afresh but
// keeps the row widgets of the ids it already shows, so that a field being
// typed into elsewhere keeps its focus.
//
//   auto *list = new StaffingRuleList(this);
//   connect(list, &StaffingRuleList::rowTapped, this, [this](qint64 key) { select(key); });
//   list->setInput({.drafts = m_drafts, .shiftTypes = m_types, .wide = wide, .settings = settingsRows()});
//
// A requirement row carries two keys: the row itself is "staffing-row-" + key
// (with "-title", "-days" and "-effect" parts), and the container around it is
// "rule-row-" + key.

#include "features/admin/calculator/staffing_suggestion.h"
#include "features/admin/staffing/staffing_rule.h"

#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ColorTransition;
class Pill;
class QPushButton;
class QVBoxLayout;
class ShiftChip;
class ToggleSwitch;

// The groups of the list, in the order they are shown.
class StaffingRuleGroup final {
public:
    enum Value : quint8 { Day, Night, Window, Dependency, General };
    static constexpr int kCount = 5;
    constexpr StaffingRuleGroup(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] static constexpr std::array<StaffingRuleGroup, kCount> all()
    {
        return {Day, Night, Window, Dependency, General};
    }
    // A condition (outside windows) first, then the window, then what is
    // counted; a shift type that is not among types counts as day.
    [[nodiscard]] static StaffingRuleGroup of(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types);
    [[nodiscard]] QString memberName() const;  // "day", "night", "window", "dependency", "general"
    [[nodiscard]] QString label() const;       // "Tagdienste", …, "Allgemein"

private:
    Value m_value;
};

// What stands at the start of a row: a shift type's chip, else an icon, else a short text.
struct StaffingRowChipData {
    std::optional<ShiftTypeDto> shiftType{};
    std::optional<QString> text{};
    std::optional<Icon> icon{};
};

class StaffingRowChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlotWidth = 48;

    explicit StaffingRowChip(StaffingRowChipData data, QWidget *parent = nullptr);
    [[nodiscard]] const StaffingRowChipData &data() const { return m_data; }
    void setData(StaffingRowChipData data);
    // The box's text ("⇄", "Tag", "?"); empty for a shift chip and an icon.
    [[nodiscard]] QString boxText() const;
    [[nodiscard]] ShiftChip *shiftChip() const { return m_shiftChip; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeShiftChip();

    StaffingRowChipData m_data;
    ShiftChip *m_shiftChip = nullptr;
};

// "Sperrt" in amber or "Warnt" in grey.
[[nodiscard]] Pill *staffingEffectPill(bool blocks, QWidget *parent = nullptr);
void setStaffingEffect(Pill *pill, bool blocks);

// A group's label in capitals, small, bold and grey.
class StaffingGroupHeading final : public QLabel {
    Q_OBJECT
public:
    explicit StaffingGroupHeading(const QString &label, QWidget *parent = nullptr);
};

struct StaffingRuleRowInput {
    QString id;  // a requirement's local key in decimal, or "min-duty" / "wish-free"
    StaffingRowChipData chip{};
    QString title{};
    QString subtitle{};
    bool blocks = false;
    bool active = true;
    QString switchKey{};
    std::function<void(bool)> onSwitch{};  // none: the switch is disabled
    std::function<void()> onTap{};
    bool selected = false;
    bool compact = false;
    bool error = false;
    bool duplicate = false;
};

// One line of the list: chip, title over subtitle, the effect pill (not
// compact) and the active switch; the whole row is the tap area. The outline
// tells error, else selected, else duplicate.
class StaffingRuleRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 56;
    enum class Outline { None, Error, Selected, Duplicate };

    explicit StaffingRuleRow(StaffingRuleRowInput input, QWidget *parent = nullptr);

    [[nodiscard]] const StaffingRuleRowInput &input() const { return m_input; }
    // Updates the row in place.
    void setInput(StaffingRuleRowInput input);
    [[nodiscard]] Outline outline() const;
    // The subtitle as shown: compact rows end in " · sperrt" or " · warnt".
    [[nodiscard]] QString shownSubtitle() const;
    [[nodiscard]] QColor backgroundTarget() const;

    [[nodiscard]] StaffingRowChip *chip() const { return m_chip; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *subtitleLabel() const { return m_subtitle; }
    [[nodiscard]] Pill *effectPill() const { return m_pill; }
    [[nodiscard]] ToggleSwitch *toggle() const { return m_switch; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    void apply();

    StaffingRuleRowInput m_input;
    StaffingRowChip *m_chip;
    QLabel *m_title;
    QLabel *m_subtitle;
    Pill *m_pill;
    ToggleSwitch *m_switch;
    ColorTransition *m_background;
};

// The content of the general group: the two settings rows, or, while the
// settings failed to load, the failure text with its retry.
struct StaffingSettingsRows {
    QList<StaffingRuleRowInput> rows{};
    QString failureText{};
    std::function<void()> retry{};
};

// A notice of the section, shown at the top of the pane on narrow windows.
struct StaffingListNotice {
    QString message;
    NoticeTone tone = NoticeTone::Violation;
    QString key{};
};

struct StaffingRuleListInput {
    QList<StaffingRuleDraftPtr> drafts{};  // in list order
    QList<ShiftTypeDto> shiftTypes{};
    std::optional<qint64> selectedKey{};   // a selected requirement; only on wide windows
    bool wide = true;
    bool saving = false;
    bool validationShown = false;          // local validation messages count as errors
    std::optional<StaffingSuggestion> appliedSuggestion{};
    int appliedCount = 0;
    std::optional<QString> stationName{};
    bool canAdminister = false;
    QList<StaffingListNotice> notices{};   // only on narrow windows
    StaffingSettingsRows settings{};
};

class StaffingRuleList final : public QWidget {
    Q_OBJECT
public:
    // One row of the list: one draft, or every draft of a dependency key.
    struct Row {
        StaffingRuleGroup group;
        QList<StaffingRuleDraftPtr> drafts;  // never empty

        [[nodiscard]] const StaffingRuleDraftPtr &first() const { return drafts.front(); }
        [[nodiscard]] bool active() const;
        [[nodiscard]] bool contains(qint64 key) const;
        // Every draft on or off, its server message of "active" dropped.
        void setActive(bool active) const;
    };

    // Dependency drafts of one key share the first one's row; the rows
    // ordered by group, list order kept within a group.
    [[nodiscard]] static QList<Row> rows(const QList<StaffingRuleDraftPtr> &drafts, const QList<ShiftTypeDto> &types);
    // The keys of every active draft whose identity another active draft shares.
    [[nodiscard]] static QSet<qint64> duplicateKeys(const QList<StaffingRuleDraftPtr> &drafts);
    // For a category draft: the codes of the other drafts' shift types of
    // that category ("N, ND mitgezählt"); none otherwise.
    [[nodiscard]] static std::optional<QString> countedAlso(const StaffingRuleDraft &draft,
                                                            const QList<StaffingRuleDraftPtr> &drafts,
                                                            const QList<ShiftTypeDto> &types);
    // A requirement row as the list shows it; the callbacks are left empty.
    [[nodiscard]] static StaffingRuleRowInput rowInput(const Row &row, const StaffingRuleListInput &input,
                                                       const QSet<qint64> &duplicates);
    // "Neue Regel aus dem Rechner: …" or "2 neue Regeln aus dem Rechner: …".
    [[nodiscard]] static QString suggestionText(const StaffingSuggestion &suggestion, int count);

    explicit StaffingRuleList(QWidget *parent = nullptr);

    void setInput(StaffingRuleListInput input);
    [[nodiscard]] const StaffingRuleListInput &input() const { return m_input; }
    // The row shown for that id ("12", "min-duty"), if any.
    [[nodiscard]] StaffingRuleRow *row(const QString &id) const;

Q_SIGNALS:
    // The row's first draft.
    void rowTapped(qint64 key);
    // The switch of the row whose first draft has that key.
    void activeToggled(qint64 key, bool active);
    void addRequested();
    void calculatorRequested();

private:
    struct Shown {
        QPointer<QWidget> holder;  // "rule-row-" + key for a requirement; the row itself for a setting
        QPointer<StaffingRuleRow> row;
    };
    StaffingRuleRow *placeRow(const StaffingRuleRowInput &input, bool requirement, QSet<QString> &used);
    QWidget *placeNotices(const QList<StaffingListNotice> &notices);
    void restoreTabOrder();

    StaffingRuleListInput m_input;
    QLabel *m_summary;
    QPushButton *m_calculator;
    QPushButton *m_addWide;
    QAbstractButton *m_addNarrow;
    QVBoxLayout *m_body;
    QWidget *m_notices = nullptr;
    QList<StaffingListNotice> m_shownNotices;
    NoticeBox *m_suggestion;
    NoticeBox *m_duplicates;
    QLabel *m_empty;
    QHash<int, QPointer<StaffingGroupHeading>> m_headings;
    QHash<QString, Shown> m_rows;
    QWidget *m_failure;
    QLabel *m_failureText;
};
