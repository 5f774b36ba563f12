#pragma once

// The editor of one roster cell: a shift type (with times and break where
// the type lets them be typed), or own times, a note, and deleting the entry.
// One request per save or delete through the plan's controller; it closes on
// success and stays open with every input as typed on failure. While the
// user's writing turn has not come, only wish-free types can be entered.

#include "core/models/plan_models.h"
#include "core/state/family_watch.h"
#include "features/plan/held_plan.h"
#include "features/roster/plan_keys.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ClockTimeField;
class CustomTimeSection;
class ProviderScope;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct Session;

namespace QCoro { template<typename T> class Task; }

// What the form holds when it is sent; the texts as typed.
struct CellForm {
    CellRef cell{0, QDate()};
    std::optional<qint64> selectedType;
    bool ownTime = false;
    QString inlineStart, inlineEnd, inlineBreak;
    QString ownStart, ownEnd, ownBreak;
    bool keepStoredBreak = false;
    bool additional = false;
    bool notePresent = false;
    QString note;
};

struct CellFormResult {
    std::optional<AssignmentUpsert> upsert;    // none when nothing is to be sent
    std::optional<QString> error;              // the error line of type mode
    QHash<QString, QString> fieldErrors;       // own-time mode, by field name
};

// The request of the form, or why none is sent. Own-time mode goes to
// buildCustomUpsert.
[[nodiscard]] CellFormResult buildUpsert(const CellForm &form, const MonthPlanDto &plan);
[[nodiscard]] CellFormResult buildCustomUpsert(const CellForm &form);

// The types the picker offers (in the plan's order).
[[nodiscard]] QList<ShiftTypeDto> visibleShiftTypes(const MonthPlanDto &plan, bool wishOnly, bool administers);

// Keyed "cell-editor".
class CellEditor final : public QWidget {
    Q_OBJECT
public:
    CellEditor(ProviderScope &scope, PlanKey key, CellRef cell, std::function<void()> onClose,
               QWidget *parent = nullptr);
    ~CellEditor() override;

    // Another cell or plan: errors go, the form is filled again.
    void setCell(PlanKey key, CellRef cell);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool wishOnly() const { return m_wishOnly; }
    [[nodiscard]] CellForm form() const;

    void resetFromPlan();
    void selectType(const ShiftTypeDto &type);
    void onCustomTimesChanged();
    void syncCustomBreak();
    void save();
    void remove();

private:
    void run(std::function<QCoro::Task<AssignmentChangeResponse>()> action, bool deleted);
    void fillTimes(std::optional<LocalTime> start, std::optional<LocalTime> end, std::optional<qint64> breakMinutes);
    void onPlanChanged();
    void rebuild();
    // The steps of rebuild(), top to bottom.
    void addTypeChoice(QVBoxLayout *column, const MonthPlanDto &plan, const Session &session, QWidget *body);
    void addTimesAndNote(QVBoxLayout *column, const MonthPlanDto &plan, QWidget *body);
    void addNoteField(QLayout *layout, QWidget *parent);
    void addCellSections(QVBoxLayout *column, const MonthPlanPtr &plan, const AssignmentDto *entry, QWidget *body);
    void addEntryActions(QVBoxLayout *column, const MonthPlanDto &plan, const std::optional<Session> &session,
                         const AssignmentDto *entry, QWidget *body);
    void addFooter(QVBoxLayout *outer, QWidget *body);
    QPushButton *saveButton(const QString &key, QWidget *parent);
    void updateEnabled();
    [[nodiscard]] QString storedEntry() const;

    ProviderScope &m_scope;
    PlanKey m_key;
    CellRef m_cell;
    std::function<void()> m_onClose;

    std::optional<qint64> m_selectedType;
    bool m_ownTime = false;
    QString m_ownBreak;
    bool m_keepStoredBreak = false;
    QHash<QString, QString> m_fieldErrors;
    bool m_additional = false;
    bool m_notePresent = false;
    bool m_busy = false;
    bool m_wishOnly = false;
    std::optional<QString> m_error;
    QString m_lastEntry;
    bool m_filled = false;

    // The text fields live as long as the editor; rebuild() only moves them.
    QLineEdit *m_note;
    ClockTimeField *m_inlineStart;
    ClockTimeField *m_inlineEnd;
    QLineEdit *m_inlineBreak;
    CustomTimeSection *m_custom;
    QWidget *m_fieldPark;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QList<QPushButton *> m_saveButtons;
    FamilyWatch<ProviderFamily<MonthPlanPtr, PlanKey>> m_plan{m_scope, heldPlanProvider,
                                                             [this](const MonthPlanPtr &) { onPlanChanged(); }};
};

