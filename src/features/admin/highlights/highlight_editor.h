#pragma once

// The detail pane of the highlights section: one rule of the selected kind
// (its standard or the exception of one shift type) with a preview of plan
// cells. It keeps no state: every change goes to the section, which builds a
// new editor for every kind and target and updates it in place otherwise.
//
//   auto *editor = new HighlightEditor(inputs, actions);

#include "core/models/highlight_models.h"
#include "core/models/shift_type_models.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class QPushButton;

struct HighlightEditorInputs {
    HighlightKind kind = HighlightKind::SickDuty;
    HighlightRuleDto rule;
    QList<HighlightRuleDto> exceptions;  // of the kind, in the working copy's order
    QList<ShiftTypeDto> shiftTypes;      // the station's, in sort order
    std::optional<qint64> shiftTypeId;   // none: the standard is selected
    bool dirty = false;
    bool saving = false;
};

struct HighlightEditorActions {
    std::function<void(std::optional<qint64>)> selectTarget;
    std::function<void(const ShiftTypeDto &)> addException;
    std::function<void()> removeException;
    std::function<void(const HighlightRuleDto::Changes &)> update;
    std::function<void()> resetKind;
    std::function<void()> save;
};

// The active shift types without an exception of the kind, in the given order.
[[nodiscard]] QList<ShiftTypeDto> exceptionCandidates(const QList<ShiftTypeDto> &shiftTypes,
                                                      const QList<HighlightRuleDto> &exceptions);

// One cell of the editor's preview.
struct HighlightPreviewSampleSpec {
    QString caption;
    QString code;
    std::optional<QString> color;  // none: the default chip colour
    friend bool operator==(const HighlightPreviewSampleSpec &, const HighlightPreviewSampleSpec &) = default;
};
// The samples before the fixed violation sample: the selected shift type's,
// else up to three active types that fit the kind, else "HD".
[[nodiscard]] QList<HighlightPreviewSampleSpec> previewSamplesFor(const HighlightEditorInputs &inputs);

class HighlightEditor final : public QWidget {
    Q_OBJECT
public:
    HighlightEditor(HighlightEditorInputs inputs, HighlightEditorActions actions, QWidget *parent = nullptr);

    [[nodiscard]] const HighlightEditorInputs &inputs() const { return m_inputs; }
    // The same kind and target with a changed rule or flags: rebuilt in place.
    void setInputs(HighlightEditorInputs inputs);
    [[nodiscard]] BusyButton *saveButton() const { return m_save; }
    // None when every active shift type has an exception.
    [[nodiscard]] QPushButton *exceptionMenuButton() const;

private:
    void rebuildFields();
    // The form's fields top to bottom, each made by one of the steps below.
    [[nodiscard]] QList<QWidget *> buildFields();
    [[nodiscard]] QWidget *kindField();
    [[nodiscard]] QWidget *targetField();
    [[nodiscard]] QPushButton *addExceptionButton(QWidget *parent);
    [[nodiscard]] QWidget *ringField();
    [[nodiscard]] QWidget *hatchField();
    [[nodiscard]] QWidget *badgeField();
    [[nodiscard]] QWidget *previewField();
    [[nodiscard]] QWidget *redRingNotice();
    [[nodiscard]] QWidget *removeExceptionRow();
    // Hands one change of the rule to the caller.
    void change(const HighlightRuleDto::Changes &changes);
    void updateActions();

    HighlightEditorInputs m_inputs;
    HighlightEditorActions m_actions;
    QWidget *m_fields = nullptr;
    QPushButton *m_reset = nullptr;
    BusyButton *m_save = nullptr;
};
