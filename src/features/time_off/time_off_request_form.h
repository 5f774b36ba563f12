#pragma once

// The sheet in which time off for one roster cell is asked for (the user's
// own cell: the lead decides) or entered at once (a lead for someone else):
// leaving a timed duty early, the whole duty, or a working day without duty,
// paid from the time-off account or as vacation. It follows the plan, the
// session and the person's balances and rebuilds what they decide; the typed
// texts live as long as the form.
//
//   co_await openTimeOffRequest(this, scope, key, cell, TimeOffCellOption::EarlyEnd);

#include "core/models/time_off_models.h"
#include "features/roster/plan_keys.h"
#include "features/time_off/time_off_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

template<typename T>
class AsyncValueView;
class ClockTimeField;
class MonthPlanDto;
class ProviderScope;
class QAbstractButton;
class QVBoxLayout;
class TimeOffCommentBox;
class TimeOffSlot;
struct Session;
using MonthPlanPtr = std::shared_ptr<const MonthPlanDto>;

class TimeOffRequestForm final : public QWidget {
    Q_OBJECT
public:
    TimeOffRequestForm(ProviderScope &scope, PlanKey planKey, CellRef cell, std::optional<TimeOffCellOption> option,
                       bool vacation, std::function<void()> onClose, QWidget *parent = nullptr);
    ~TimeOffRequestForm() override;

    [[nodiscard]] ClockTimeField *newEndField() const { return m_newEnd; }
    // What the submit button sends now; none while nothing can be sent.
    [[nodiscard]] const std::optional<TimeOffCreate> &body() const { return m_body; }

private:
    struct View;

    void watchOwner();
    void refresh();
    void hideForm();
    [[nodiscard]] View cellView(const MonthPlanPtr &plan, const Session &session) const;
    void readBalance(View &view, const Session &session) const;
    void previewChoice(View &view) const;
    [[nodiscard]] std::optional<TimeOffCreate> previewEarlyEnd(View &view) const;
    void showResult(const View &view);
    void showForm(const View &view);
    [[nodiscard]] QWidget *optionTabs(const View &view, QWidget *parent);
    [[nodiscard]] QWidget *middlePart(const View &view) const;
    [[nodiscard]] QWidget *bottomPart(const View &view);
    void setQuickTime(int hours);
    void submit(TimeOffCreate body);
    QCoro::Task<void> send(TimeOffCreate body);
    [[nodiscard]] QWidget *header(const View &view, QWidget *parent) const;

    QPointer<ProviderScope> m_scope;
    PlanKey m_key;
    CellRef m_cell;
    std::optional<TimeOffCellOption> m_selected;
    bool m_vacation;
    std::function<void()> m_onClose;

    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<TimeOffResultDto> m_result;
    std::optional<TimeOffCreate> m_body;
    std::optional<LocalTime> m_entryEnd;

    QObject *m_ownerWatch = nullptr;
    std::optional<qint64> m_watchedOrganization;

    AsyncValueView<MonthPlanPtr> *m_planState;  // the plan loading or failed
    TimeOffSlot *m_state;   // the result
    TimeOffSlot *m_top;     // header, duty line, notice or tabs
    QWidget *m_timeSection; // the new end: title, field and quick chips
    ClockTimeField *m_newEnd;
    QList<QAbstractButton *> m_quick;
    TimeOffSlot *m_middle;  // preview, balance line and warning
    TimeOffCommentBox *m_comment;
    TimeOffSlot *m_bottom;  // note, error and submit
};

// Adaptive sheets of at most 520 px; each completes when its sheet closes.
QCoro::Task<void> openTimeOffRequest(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell,
                                     std::optional<TimeOffCellOption> option = std::nullopt);
QCoro::Task<void> openVacationRequest(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell);
