#pragma once

// The administration section "Hervorhebungen": how the station's plan marks
// sick reports and open requests. The whole rule set is edited as one
// working copy, built only from the station's rules as loaded (never from
// the plan's built-in fallback), and saved at once.
//
//   auto *section = new HighlightsSection(scope, stationId);

#include "core/models/highlight_models.h"
#include "core/models/shift_type_models.h"
#include "core/state/provider.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AsyncValueViewBase;
class BreakpointBox;
class ChoiceChip;
class DraftSave;
class HighlightEditor;
class HighlightKindTile;
class QScrollArea;
class QVBoxLayout;

// The section's state and its operations, without widgets.
struct HighlightsSectionState {
    std::optional<QList<HighlightRuleDto>> workingCopy;  // none until the first load
    HighlightKind kind = HighlightKind::SickDuty;
    std::optional<qint64> shiftTypeId;  // none: the kind's standard
    bool dirty = false;
    bool saving = false;

    // For each kind in order: its first standard (else the built-in one), then its exceptions as they came.
    [[nodiscard]] static QList<HighlightRuleDto> workingCopyOf(const HighlightRules &rules);

    // Builds the working copy unless there is one; true when it did.
    bool load(const HighlightRules &rules);
    [[nodiscard]] HighlightRuleDto standardOf(HighlightKind kind) const;
    [[nodiscard]] QList<HighlightRuleDto> exceptionsOf(HighlightKind kind) const;
    // The selected exception, else the selected kind's standard.
    [[nodiscard]] HighlightRuleDto currentRule() const;

    void selectKind(HighlightKind kind);
    void selectTarget(std::optional<qint64> shiftTypeId);
    void update(const HighlightRuleDto::Changes &changes);
    void addException(const ShiftTypeDto &type);
    void removeException();
    void resetKind();
    // After a successful save: the reply replaces the copy, the selection stays.
    void saved(const HighlightRules &reply);
};

class HighlightsSection final : public QWidget {
    Q_OBJECT
public:
    HighlightsSection(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);

    [[nodiscard]] const HighlightsSectionState &state() const { return m_state; }
    [[nodiscard]] HighlightEditor *editor() const;
    void save();

private:
    void showSection();
    [[nodiscard]] QWidget *buildLayout(bool wide);
    [[nodiscard]] QWidget *buildHeader();
    [[nodiscard]] QWidget *buildKindList();
    [[nodiscard]] QWidget *buildKindChips();
    [[nodiscard]] HighlightEditor *buildEditor();
    // After every change of the state: tiles, chips and, when needed, a new editor.
    void refresh();
    void refreshList();
    void refreshEditor();
    void change(const std::function<void(HighlightsSectionState &)> &step);

    ProviderScope &m_scope;
    qint64 m_stationId;
    HighlightsSectionState m_state;
    quint64 m_revision = 0;  // changes of the working copy
    QList<ShiftTypeDto> m_shiftTypes;
    QVBoxLayout *m_layout;
    AsyncValueViewBase *m_loading = nullptr;
    BreakpointBox *m_split = nullptr;
    QWidget *m_editorHost = nullptr;
    QPointer<HighlightEditor> m_editor;
    QList<HighlightKindTile *> m_tiles;
    QList<ChoiceChip *> m_chips;
    QScrollArea *m_chipScroll = nullptr;
    DraftSave *m_save;
};
