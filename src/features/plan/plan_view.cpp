/*
 * Shows one month's roster with its rows, grid and detail panel, and turns taps, keys and focus
 * requests into selections, edits and detail views. The state object keeps selection, target,
 * typed text and the rows and days derived from the plan; the widget keeps the wide or narrow
 * layout, and the two call each other directly. Provider changes are gathered into one queued
 * build, while a new plan or layout builds at once. A build feeds the grid, then refreshes the
 * rows above it and the geometry, so the layout must exist before the first build.
 */
#include "features/plan/plan_view.h"

#include "core/models/validation_models.h"
#include "core/repositories/highlight_repository.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/grid_axis.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/cell_rights.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_status_flow.h"
#include "features/plan/roster_keyboard.h"
#include "features/plan/widgets/narrow_cell_card.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/plan/widgets/plan_detail_panel.h"
#include "features/plan/widgets/plan_findings.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/plan/widgets/pool_duty_editor.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/plan/widgets/save_feedback.h"
#include "features/plan/widgets/staffing_day_card.h"
#include "features/plan/widgets/gap_market.h"
#include "features/plan/widgets/staffing_gap_menu.h"
#include "features/plan/widgets/writing_hours.h"
#include "features/plan/widgets/writing_order_banner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kOwnRowOnly = QStringLiteral("Du kannst nur deine eigene Zeile bearbeiten.");

constexpr int kWideMargin = 16;
constexpr int kNarrowMargin = 8;
constexpr int kGap = 12;
constexpr int kNarrowGap = 8;
constexpr int kPanelBelowMin = 160;
constexpr double kPanelBelowShare = 0.42;

// The grid card and, wide, the detail panel: beside it from 936 px, below it under that.
class PlanBodyArea final : public QWidget {
public:
    explicit PlanBodyArea(std::function<void()> place, QWidget *parent) : QWidget(parent), m_place(std::move(place))
    {
        setObjectName(QStringLiteral("plan-body"));
    }

protected:
    // The children in here have no layout, so a new size has to place them again through the
    // callback.
    void resizeEvent(QResizeEvent *) override { m_place(); }

private:
    std::function<void()> m_place;
};

// "Noch niemand im Plan" in the card's frame.
class EmptyRosterCard final : public QWidget {
public:
    explicit EmptyRosterCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("plan-empty-roster"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXxl, DesignTokens::kSpaceXl,
                                   DesignTokens::kSpaceXxl);
        column->addWidget(new EmptyState(Icon::Group, QStringLiteral("Noch niemand im Plan"),
                                         QStringLiteral("Aktive Mitglieder der Station erscheinen hier, sobald sie "
                                                        "dem Rad zugeordnet sind."),
                                         std::nullopt, this));
        // Takes the leftover height, so the message stays at the top of the card.
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving the edge in by half a pixel puts it on pixel centres, where a one-pixel outline
        // is sharp and not cut off at the widget's border.
        DesignTokens::of().cardDecoration().paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

// ---------------------------------------------------------------------------
// PlanViewState

PlanViewState::PlanViewState(ProviderScope &scope, PlanKey key, PlanView *view)
    : QObject(view), m_scope(scope), m_scopeGuard(&scope), m_key(key), m_view(view)
{
    // The values are ignored, since build reads them afresh. The plan of this month is not among
    // the watched providers: it arrives through PlanView::setPlan.
    const auto rebuild = [this](const auto &) { scheduleBuild(); };
    watchProvider(this, scope, sessionProvider, rebuild, false);
    watchProvider(this, scope, planShowsStaffingProvider, rebuild, false);
    watchProvider(this, scope, clockProvider, rebuild, false);
    watchProvider(this, scope, planFocusProvider, rebuild, false);
    watchProvider(this, scope, stationHighlightsProvider(key.stationId), rebuild, false);
    // A month switch keeps the months around the new one that are held
    // (the one just left among them): they are not fetched again.
    for (const PlanKey &near : {PlanKey(key.stationId, key.month.previous()), PlanKey(key.stationId, key.month.next())}) {
        const auto &member = planControllerProvider(near);
        // The callback is empty because the watch itself is what counts. The neighbours' data
        // reaches the grid through planNeighboursProvider.
        if (scope.exists(member))
            watchProvider(this, scope, member, [](const AsyncValue<MonthPlanPtr> &) {}, false);
    }
}

// Runs its body once, either after the grid's first paint or from a build whose plan has no
// employees.
void PlanViewState::loadNeighbours()
{
    if (m_neighboursAsked || !m_scopeGuard || m_retired)
        return;
    // The flag also opens the way in build, which leaves the neighbours' provider unread until it
    // is set.
    m_neighboursAsked = true;
    watchProvider(this, m_scope, planNeighboursProvider(m_key), [this](const auto &) { scheduleBuild(); }, false);
    // Queued without waiting for a provider change, as neighbours that are already held might not
    // bring one.
    scheduleBuild();
}

bool PlanViewState::eventFilter(QObject *watched, QEvent *event)
{
    // The shown month paints first; its neighbours' edge days (a whole plan
    // each) load after, showing their loading look until then.
    if (event->type() == QEvent::Paint) {
        // Only the first paint matters, so the filter takes itself off.
        watched->removeEventFilter(this);
        // A filter runs before the widget handles the event. The zero timer puts the load behind
        // the paint that is about to happen.
        QTimer::singleShot(0, this, &PlanViewState::loadNeighbours);
    }
    // False lets the event go on to the viewport; true would swallow the paint.
    return false;
}

PlanViewState::~PlanViewState() = default;

QWidget *PlanViewState::context() const
{
    return m_view;
}

// Asked by continuations and queued calls before they touch the view, since the scope may be gone
// or the page hidden by then.
bool PlanViewState::isShown() const
{
    return m_scopeGuard && !m_retired && m_view->isVisible();
}

// Prefers the plan the provider holds now over the one last given to the view, and falls back to
// the latter when the scope is gone or the provider has no plan.
MonthPlanPtr PlanViewState::plan() const
{
    if (m_scopeGuard) {
        const AsyncValue<MonthPlanPtr> current = m_scope.read(planControllerProvider(m_key));
        if (current.hasValue() && current.value())
            return current.value();
    }
    return m_view->givenPlan();
}

// Edge days belong to another month's plan: with March shown, 1 April gives the key of April.
PlanKey PlanViewState::keyFor(const QDate &date) const
{
    return PlanKey(m_key.stationId, YearMonth(date.year(), date.month()));
}

// The result points into m_days and is valid only until the next build replaces that list. Null
// means the date is not shown.
const RosterDay *PlanViewState::dayOf(const QDate &date) const
{
    for (const RosterDay &day : m_days) {
        if (day.day.date == date)
            return &day;
    }
    return nullptr;
}

bool PlanViewState::isNeighbour(const QDate &date) const
{
    return YearMonth(date.year(), date.month()) != m_key.month;
}

bool PlanViewState::canEdit(const CellRef &cell) const
{
    // Days of a neighbouring month can be looked at here but not edited, whatever the user's
    // rights.
    if (isNeighbour(cell.date) || !m_scopeGuard)
        return false;
    const std::optional<Session> session = m_scope.read(sessionProvider);
    return session && mayEditCell(*session, *m_view->givenPlan(), cell);
}

// An equal target changes nothing and emits no signal. In the narrow layout there is no panel; the
// target is still kept and handed to the panel when a wide layout is built.
void PlanViewState::setTarget(std::optional<DetailTarget> target)
{
    if (m_target == target)
        return;
    m_target = std::move(target);
    if (m_view->m_panel) {
        m_view->m_panel->setTarget(m_target);
        // Below the grid the panel's height follows its size hint, which can change with the
        // target.
        m_view->placeBody();
    }
    emit targetChanged();
}

void PlanViewState::setTyped(QString typed)
{
    m_typed = std::move(typed);
    m_view->m_card->setTypedCode(m_typed);
}

void PlanViewState::select(const CellRef &cell, bool scroll)
{
    // Set before the target, so that whoever hears targetChanged already finds the new selection.
    m_selected = cell;
    setTarget(CellTarget{cell});
    m_view->m_card->grid()->setSelectedCellRef(cell);
    if (scroll)
        ensureVisible(cell.date, cell.userId);
}

void PlanViewState::onCellTap(const CellRef &cell)
{
    RosterGridView *grid = m_view->m_card->grid();
    // The grid takes the keyboard focus, so that keys pressed next act on the tapped cell.
    grid->setFocus(Qt::MouseFocusReason);
    // Cleared here as well as in the grid, because build hands m_focusedDay to the grid again.
    m_focusedDay.reset();
    grid->setFocusDay(std::nullopt);
    // A day whose plan is missing has no cell to select, so the selection stays as it was.
    if (const RosterDay *day = dayOf(cell.date); day && day->missingPlan) {
        showMissingPlan(cell.date);
        return;
    }
    if (m_view->isWideLayout()) {
        // A first tap selects, a second one edits.
        const bool shown = m_selected == cell && m_target == DetailTarget(CellTarget{cell});
        if (shown && canEdit(cell))
            openEditor(cell);
        else
            select(cell);
        return;
    }
    // Without a panel there is nowhere to show a mere selection, so one tap both selects and
    // opens.
    select(cell);
    if (canEdit(cell))
        openEditor(cell);
    else
        openCellDetails(cell);
}

void PlanViewState::showDay(const QDate &date)
{
    m_focusedDay.reset();
    m_view->m_card->grid()->setFocusDay(std::nullopt);
    if (const RosterDay *day = dayOf(date); day && day->missingPlan) {
        showMissingPlan(date);
        return;
    }
    if (m_view->isWideLayout()) {
        setTarget(DayTarget{date});
        return;
    }
    // Stays empty for a day of the shown month, which needs no way to another month.
    std::function<void()> open;
    if (isNeighbour(date)) {
        // The sheet may outlive this state, for example when the month is switched underneath it.
        QPointer<PlanViewState> self(this);
        open = [self, date] {
            if (self)
                self->openMonth(date);
        };
    }
    openDayDetails(context(), m_scope, keyFor(date), date, std::move(open));
}

// The wide panel takes the date as its target; the narrow layout opens a sheet with a way to that
// month instead.
void PlanViewState::showMissingPlan(const QDate &date)
{
    if (m_view->isWideLayout()) {
        setTarget(NoPlanTarget{date});
        return;
    }
    QPointer<PlanViewState> self(this);
    openNeighbourNoPlan(context(), date, [self, date] {
        if (self)
            self->openMonth(date);
    });
}

void PlanViewState::showRow(qint64 userId)
{
    if (m_view->isWideLayout())
        setTarget(RowTarget{userId});
    else
        openEmployeeDetails(context(), m_scope, m_key, userId);
}

// Switches nothing itself: it leaves a request in planFocusProvider, which a view of that month
// picks up in takeFocus.
void PlanViewState::openMonth(const QDate &date, std::optional<qint64> userId)
{
    if (m_scopeGuard)
        m_scope.controller(planFocusProvider).show(date, userId);
}

void PlanViewState::openEditor(const CellRef &cell)
{
    openCellEditor(context(), m_scope, keyFor(cell.date), cell);
}

void PlanViewState::openCellDetails(const CellRef &cell)
{
    QPointer<PlanViewState> self(this);
    std::function<void()> openMonth;
    if (isNeighbour(cell.date)) {
        openMonth = [self, cell] {
            if (self)
                self->openMonth(cell.date, cell.userId);
        };
    }
    openCellCard(context(), m_scope, m_key.stationId, cell, std::move(openMonth));
}

void PlanViewState::openFindings(std::optional<Severity> severity)
{
    QPointer<PlanViewState> self(this);
    // Held apart from self, because the list of findings needs the scope while the steps after it
    // need this state.
    QPointer<ProviderScope> scope = m_scopeGuard;
    const PlanKey key = m_key;
    QPointer<QWidget> screen = context();
    runReported(context(), [self, scope, key, screen, severity]() -> QCoro::Task<void> {
        if (!scope)
            co_return;
        const std::optional<Finding> finding = co_await showPlanFindings(screen, *scope, key, severity);
        if (!self || !self->isShown() || !finding)
            co_return;
        // A finding with person and date leads to the cell, with a person alone to the row, with a
        // date alone to the day. One with neither leads nowhere.
        if (finding->userId && finding->date) {
            self->select(CellRef(*finding->userId, *finding->date), true);
            self->m_view->m_card->grid()->setFocus(Qt::OtherFocusReason);
        } else if (finding->userId) {
            self->showRow(*finding->userId);
        } else if (finding->date) {
            self->showDay(*finding->date);
        }
    });
}

void PlanViewState::openHistory()
{
    openPlanHistory(m_scope, m_key);
}

void PlanViewState::openGapMenu(const QDate &date, const StaffingStatusDto &status, const QRect &anchor)
{
    // The tapped gap comes first and the day's others follow in their order: with gaps A, B, C and
    // a tap on B, the menu gets B, A, C.
    QList<StaffingStatusDto> statuses{status};
    for (const StaffingStatusDto &gap : staffingGapsOf(*plan(), date)) {
        // Leaves out the tapped gap, known by label and shift code together.
        if (gap.label == status.label && gap.shiftCode == status.shiftCode)
            continue;
        statuses.append(gap);
    }
    openStaffingGapMenu(context(), m_scope, anchor, date, statuses, m_key);
}

void PlanViewState::openPool(std::optional<qint64> poolPersonId, const QDate &date)
{
    m_focusedDay.reset();
    m_view->m_card->grid()->setFocusDay(std::nullopt);
    PoolDutyEditorOptions options;
    // Without a person there is no duty to look up, and existing stays unset, as it does for a
    // person with no duty on that day.
    options.poolPersonId = poolPersonId;
    if (poolPersonId) {
        if (const PoolDutyDto *duty = plan()->poolDutyFor(*poolPersonId, date))
            options.existing = *duty;
    }
    openPoolDutyEditor(context(), m_scope, m_key, date, std::move(options));
}

// Falls back to the selected cell, so the panel empties only when nothing is selected.
void PlanViewState::clearTarget()
{
    if (m_selected)
        setTarget(CellTarget{*m_selected});
    else
        setTarget(std::nullopt);
}

// Does nothing before the first build, when there are no metrics, or for a date outside the shown
// days. A person who is not on the roster leaves the vertical position alone.
void PlanViewState::ensureVisible(const QDate &date, std::optional<qint64> userId)
{
    if (!m_metrics)
        return;
    const auto found = std::find_if(m_days.cbegin(), m_days.cend(), [&](const RosterDay &day) { return day.day.date == date; });
    if (found == m_days.cend())
        return;
    const int dayIndex = int(found - m_days.cbegin());
    std::optional<int> rowOffset;
    if (userId && std::any_of(m_members.cbegin(), m_members.cend(), [&](const PlanEmployeeDto &m) { return m.userId == *userId; }))
        rowOffset = rosterRowOffset(m_rows, *m_metrics, *userId);
    const RosterMetrics metrics = *m_metrics;
    QPointer<PlanViewState> self(this);
    // Scrolling waits for the event loop, so that layout changes from the same pass can take
    // effect first. Metrics and offsets are copied in, because a build may replace the members
    // meanwhile.
    QTimer::singleShot(0, this, [self, metrics, dayIndex, rowOffset] {
        if (!self || !self->isShown())
            return;
        RosterGridView *grid = self->m_view->m_card->grid();
        // A day starts at diffWidth plus its index times dayWidth: with widths of 60 and 40, index
        // 3 starts at 180.
        scrollSpanIntoView(*grid->horizontalScrollBar(), metrics.diffWidth + dayIndex * metrics.dayWidth,
                           metrics.dayWidth, grid->leadingBand());
        // The footer's band as painted: with its line while the rows overflow.
        if (rowOffset)
            scrollSpanIntoView(*grid->verticalScrollBar(), *rowOffset, metrics.rowHeight + 1,
                               grid->headerBand() + grid->footerBand());
    });
}

// Called in stages for a key. The outcome depends on the press, the typed text and the selection,
// and the Override stage only reports whether the key would be handled.
bool PlanViewState::onKey(const QKeyEvent &event, PinnedGridView::KeyStage stage)
{
    RosterKeyPress press;
    press.key = event.key();
    press.text = event.text();
    press.modifiers = event.modifiers();
    press.release = event.type() == QEvent::KeyRelease;
    RosterKeyContext keyContext;
    keyContext.typed = m_typed;
    keyContext.hasSelection = m_selected.has_value();
    keyContext.selectionOnNeighbourDay = m_selected && isNeighbour(m_selected->date);
    const RosterKeyOutcome outcome = rosterKeyOutcome(press, keyContext);
    // Must stay ahead of the switch: otherwise a key would already act in the Override stage and
    // then again in the next one.
    if (stage == PinnedGridView::KeyStage::Override || !outcome.handled())
        return outcome.handled();

    switch (outcome.command) {
    case RosterKeyCommand::Ignore:
        break;
    case RosterKeyCommand::Move:
        move(outcome.rowStep, outcome.dayStep);
        break;
    case RosterKeyCommand::ClearTyped:
        setTyped(QString());
        break;
    case RosterKeyCommand::ClearSelection:
        // Reset before the target is cleared, so that no listener still finds the old selection.
        m_selected.reset();
        m_view->m_card->grid()->setSelectedCellRef(std::nullopt);
        setTarget(std::nullopt);
        break;
    case RosterKeyCommand::Apply:
        applyTyped(*m_selected);
        // The commands that dereference m_selected rely on rosterKeyOutcome giving them only when
        // hasSelection was true.
        break;
    case RosterKeyCommand::OpenEditor:
        if (canEdit(*m_selected))
            openEditor(*m_selected);
        break;
    case RosterKeyCommand::SetTyped:
        setTyped(outcome.typed);
        break;
    case RosterKeyCommand::ClearCell:
        clear(*m_selected);
        break;
    }
    return true;
}

void PlanViewState::move(int rowStep, int dayStep, bool keepTyped)
{
    QList<qint64> members;
    members.reserve(m_members.size());
    for (const PlanEmployeeDto &member : m_members)
        members.append(member.userId);
    // Only the month's own days are offered as steps, so the keyboard does not land on a
    // neighbouring month's day.
    QList<QDate> ownDays;
    for (const RosterDay &day : m_days) {
        if (!day.isNeighbour())
            ownDays.append(day.day.date);
    }
    const std::optional<CellRef> target = rosterMoveTarget(members, ownDays, m_selected, rowStep, dayStep);
    if (!target)
        return;
    // Half-typed text belongs to the cell being left. The move after a quick save keeps it, as it
    // was typed for the next cell.
    if (!keepTyped)
        setTyped(QString());
    select(*target, true);
}

void PlanViewState::applyTyped(const CellRef &cell)
{
    const QString text = m_typed;
    // Emptied before any check, so a refused entry does not linger in the cell. The copy above
    // keeps the text for the rest of the method.
    setTyped(QString());
    const MonthPlanPtr current = plan();
    const TypedEntry entry = resolveTypedEntry(text, current->shiftTypes());
    // An unknown code says so before the rights are asked.
    if (!entry.isValid()) {
        showInfoSnackBar(context(), entry.error);
        return;
    }
    if (!canEdit(cell)) {
        showInfoSnackBar(context(), kOwnRowOnly);
        return;
    }
    const AssignmentUpsert upsert = typedUpsert(*current, cell, entry);
    QPointer<PlanViewState> self(this);
    QPointer<ProviderScope> scope = m_scopeGuard;
    const PlanKey key = m_key;
    // The validation from before the save travels along for the feedback to compare with. After
    // the reply the selection steps one day on, but only if the cell has no findings and the user
    // has not selected another one meanwhile.
    runReported(context(), [self, scope, key, upsert, cell, before = current->validation()]() -> QCoro::Task<void> {
        if (!scope)
            co_return;
        const AssignmentChangeResponse reply =
            co_await scope->controller(planControllerProvider(key)).saveAssignment(upsert);
        if (!self || !self->isShown())
            co_return;
        showQuickSaveFeedback(self->context(), reply, false, before);
        // Text typed while the save ran is meant for the next cell: the move keeps it.
        if (reply.cellFindings.isEmpty() && self->m_selected == cell)
            self->move(0, 1, true);
    });
}

void PlanViewState::clear(const CellRef &cell)
{
    // An empty cell is left without a message, even when the user could not edit it, as there is
    // nothing to remove.
    if (!plan()->assignmentFor(cell.userId, cell.date))
        return;
    if (!canEdit(cell)) {
        showInfoSnackBar(context(), kOwnRowOnly);
        return;
    }
    QPointer<PlanViewState> self(this);
    QPointer<ProviderScope> scope = m_scopeGuard;
    const PlanKey key = m_key;
    runReported(context(), [self, scope, key, cell, before = plan()->validation()]() -> QCoro::Task<void> {
        if (!scope)
            co_return;
        const AssignmentChangeResponse reply =
            co_await scope->controller(planControllerProvider(key)).clearAssignment(cell.userId, cell.date);
        if (self && self->isShown())
            showQuickSaveFeedback(self->context(), reply, true, before);
    });
}

// Joins several changes into one build: if session and clock change in the same pass, the second
// call finds the flag set and returns.
void PlanViewState::scheduleBuild()
{
    if (m_buildQueued)
        return;
    m_buildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the build, so that a change caused by the build itself can queue another
        // one.
        m_buildQueued = false;
        build();
    });
}

// Derives everything the grid shows from the current providers and the given plan. Metrics, days
// and members are set first, because focus and scrolling work from them.
void PlanViewState::build()
{
    if (!m_scopeGuard || m_retired)
        return;
    const std::optional<Session> session = m_scope.read(sessionProvider);
    const bool wide = m_view->isWideLayout();
    const GridMode mode = wide ? GridMode::Wide : GridMode::Month;
    const bool staffing = m_scope.read(planShowsStaffingProvider);
    RosterMetrics metrics = RosterMetrics::of(mode);
    // Without staffing the footer goes, and since m_metrics is set afterwards, scrolling reckons
    // with the same heights.
    if (!staffing)
        metrics = metrics.withoutFooter();
    m_metrics = metrics;

    const MonthPlanPtr given = m_view->givenPlan();
    // Without a grid to paint first, nothing waits for the neighbours.
    if (given->employees().isEmpty())
        loadNeighbours();
    std::optional<PlanNeighbours> neighbours;
    if (m_neighboursAsked) {
        const AsyncValue<PlanNeighbours> value = m_scope.read(planNeighboursProvider(m_key));
        if (value.hasData())
            neighbours = value.value();
    }
    // Also runs without neighbours: the edge days then appear without their data, and a later
    // build fills them in.
    m_days = rosterDaysOf(m_key, given, neighbours);
    // Pool rows need both the right to administer the station and a plan that carries the pool
    // data.
    const bool pool = session && session->canAdministerStation() && given->includesPoolAndMarket();
    m_rows = rosterLayout(*given, pool);
    // Keeps the people in row order, which keyboard moves rely on. Rows without an employee are
    // skipped.
    m_members.clear();
    for (const RosterRow &row : m_rows) {
        if (row.employee)
            m_members.append(*row.employee);
    }
    const QDate today = programNow(m_scope).date();

    // The grid goes to today only when the mode changes, so a build after an edit or a clock
    // change does not move it under the user.
    if (m_gridMode != mode) {
        m_gridMode = mode;
        // Queued ahead of takeFocus, so that a requested day scrolls into view after this and
        // wins.
        scheduleScrollToToday();
    }
    takeFocus();

    // With no employees the grid gets no inputs; updateChrome hides it and shows the empty card.
    if (!given->employees().isEmpty()) {
        const AsyncValue<StationHighlights> highlights = m_scope.read(stationHighlightsProvider(m_key.stationId));
        RosterSnapshotInputs inputs;
        inputs.plan = given;
        inputs.days = m_days;
        inputs.metrics = metrics;
        // Stands for nobody when there is no session.
        inputs.currentUserId = session ? session->user.id : -1;
        inputs.today = today;
        // The built-in rules serve while the station's own are not there.
        inputs.highlights = highlights.hasValue() ? highlights.value().rules : builtInHighlightRules();
        inputs.poolsShown = pool;
        inputs.poolTaps = pool;
        inputs.gapActions = pool && wide;
        RosterGridCard *card = m_view->m_card;
        card->setInputs(std::move(inputs));
        // The inputs do not carry selection, focused day or typed text. This state owns them and
        // sets them again after each new snapshot.
        card->grid()->setSelectedCellRef(m_selected);
        card->grid()->setFocusDay(m_focusedDay);
        card->setTypedCode(m_typed);
    }
    m_view->updateChrome();
}

void PlanViewState::takeFocus()
{
    const PlanFocusPtr focus = m_scope.read(planFocusProvider);
    // A request is recognised by its pointer. The provider holds it until it is applied, so builds
    // in between would otherwise queue it again.
    if (!focus || focus->month() != m_key.month || focus == m_lastFocus)
        return;
    m_lastFocus = focus;
    QPointer<PlanViewState> self(this);
    // Waits until the running build has given the grid its new days and rows.
    QTimer::singleShot(0, this, [self, focus] {
        if (!self || !self->isShown())
            return;
        self->applyFocus(focus);
        // Cleared only if it is still the same request. One that arrived meanwhile stays for the
        // next build.
        if (self->m_scope.read(planFocusProvider) == focus)
            self->m_scope.controller(planFocusProvider).clear();
    });
}

void PlanViewState::applyFocus(const PlanFocusPtr &focus)
{
    std::optional<CellRef> cell;
    if (const std::optional<qint64> userId = focus->userId()) {
        // A person who is not on this roster is dropped, and the request then counts for the day
        // alone.
        if (std::any_of(m_members.cbegin(), m_members.cend(), [&](const PlanEmployeeDto &m) { return m.userId == *userId; }))
            cell = CellRef(*userId, focus->day());
    }
    m_focusedDay = focus->day();
    m_selected = cell;
    // The panel shows the cell, or in the wide layout the day when there is no cell. Narrow keeps
    // no target for a bare day.
    if (cell)
        setTarget(CellTarget{*cell});
    else if (m_view->isWideLayout())
        setTarget(DayTarget{focus->day()});
    else
        setTarget(std::nullopt);
    setTyped(QString());
    RosterGridView *grid = m_view->m_card->grid();
    grid->setSelectedCellRef(m_selected);
    grid->setFocusDay(m_focusedDay);
    ensureVisible(focus->day(), cell ? std::optional(cell->userId) : std::nullopt);
}

void PlanViewState::scheduleScrollToToday()
{
    QPointer<PlanViewState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isShown() || !self->m_metrics)
            return;
        const QDate today = programNow(self->m_scope).date();
        // Index 1 is the first of the month: index 0 is the neighbour day.
        int index = -1;
        for (int i = 0; i < self->m_days.size(); ++i) {
            const RosterDay &day = self->m_days[i];
            if (!day.isNeighbour() && day.day.date == today)
                index = i;
        }
        const RosterMetrics &metrics = *self->m_metrics;
        QScrollBar *bar = self->m_view->m_card->grid()->horizontalScrollBar();
        // Leaves two day widths before today: on the 10th the index is 10, so the bar goes to
        // diffWidth plus 8 day widths. On the 1st or 2nd, or when today is not in this month, it
        // goes to 0.
        const int target = index > 2 ? metrics.diffWidth + (index - 2) * metrics.dayWidth : 0;
        bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
    });
}

// ---------------------------------------------------------------------------
// PlanView

PlanView::PlanView(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("plan-view"));
    // The parent is measured, because this widget has not been given its real size yet.
    m_wide = isWide(parent ? parent : this);
    // Made before the card, whose key handler and signals are bound to it below.
    m_state = new PlanViewState(scope, key, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("plan-top"));
    column->addWidget(m_top);
    m_body = new PlanBodyArea([this] { placeBody(); }, this);
    column->addWidget(m_body, 1);

    m_card = new RosterGridCard(m_body);
    m_card->setKeyHandler([state = m_state](const QKeyEvent &event, PinnedGridView::KeyStage stage) {
        return state->onKey(event, stage);
    });
    RosterGridView *grid = m_card->grid();
    connect(grid, &RosterGridView::cellTapped, m_state, &PlanViewState::onCellTap);
    connect(grid, &RosterGridView::rowTapped, m_state, &PlanViewState::showRow);
    connect(grid, &RosterGridView::dayTapped, m_state, &PlanViewState::showDay);
    connect(grid, &RosterGridView::poolTapped, m_state, &PlanViewState::openPool);
    connect(grid, &RosterGridView::gapActivated, m_state, &PlanViewState::openGapMenu);
    // Lets the state see the grid's first paint, which starts the loading of the neighbours.
    grid->viewport()->installEventFilter(m_state);
    attachStaffingHover(grid, m_scope, m_key);
    m_emptyCard = new EmptyRosterCard(m_body);

    // Pull to refresh on narrow windows becomes the page's refresh action.
    m_refresh = new RefreshAction(this, [guard = QPointer<ProviderScope>(&scope), key]() -> QCoro::Task<void> {
        if (guard)
            co_await guard->controller(planControllerProvider(key)).reload();
    });
    m_refresh->button()->setObjectName(QStringLiteral("plan-refresh"));

    // Must precede the build, which ends in updateChrome and there uses the rows and the panel
    // made here.
    rebuildLayout();
    m_state->build();
}

PlanView::~PlanView() = default;

// Null is refused, so a plan once held is never replaced by none; build dereferences it without
// asking.
void PlanView::setPlan(MonthPlanPtr plan)
{
    if (!plan || plan == m_plan)
        return;
    m_plan = std::move(plan);
    m_state->build();
}

// Asks the same question as placeBody, which reaches the body's width by adding the margins back.
bool PlanView::isPanelBeside() const
{
    return m_wide && m_body->width() >= kPanelBesideWidth;
}

// Only a change between wide and narrow rebuilds the rows. Other size changes reach placeBody
// through the body's own resize event.
void PlanView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide(this);
    if (wide == m_wide)
        return;
    m_wide = wide;
    rebuildLayout();
    m_state->build();
}

// Makes the rows and the panel anew for the current mode. The release note and the hours indicator
// are left out, so a build has to follow to fill them in.
void PlanView::rebuildLayout()
{
    // The refresh button outlives the rows it sits in.
    m_refresh->button()->setParent(this);
    // Deleting a layout leaves its widgets alive, so they are deleted next. Only direct children
    // are listed, since each takes its own children with it.
    delete m_top->layout();
    qDeleteAll(m_top->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_actionRow = nullptr;
    m_writingBar = nullptr;
    m_narrowWritingBar = nullptr;
    m_chips = nullptr;
    m_hours = nullptr;
    m_releaseNote = nullptr;
    // The panel is a child of the body and was not among the widgets deleted above.
    if (m_panel) {
        delete m_panel;
        m_panel = nullptr;
    }

    auto *column = new QVBoxLayout(m_top);
    // The callbacks below outlive this call, so each tests this guard before it uses the state.
    QPointer<PlanViewState> state(m_state);
    if (m_wide) {
        column->setContentsMargins(kWideMargin, 0, kWideMargin, 0);
        column->setSpacing(kGap);
        m_actionRow = new PlanActionRow(
            m_scope, m_key, m_plan,
            [state](std::optional<Severity> severity) {
                if (state)
                    state->openFindings(severity);
            },
            [state] {
                if (state)
                    state->openHistory();
            },
            m_top);
        column->addWidget(m_actionRow);
        m_writingBar = new WritingOrderBar(m_scope, m_key, m_plan, m_top);
        column->addWidget(m_writingBar);
        m_panel = new PlanDetailPanel(
            m_scope, m_key,
            [state] {
                if (state)
                    state->clearTarget();
            },
            [state](const CellRef &cell) -> std::function<void()> {
                // An empty function stands for a cell that cannot be edited. The returned one
                // tests the state again, because it may be called much later.
                if (!state || !state->canEdit(cell))
                    return {};
                return [state, cell] {
                    if (state)
                        state->openEditor(cell);
                };
            },
            [state](QDate date, std::optional<qint64> userId) {
                if (state)
                    state->openMonth(date, userId);
            },
            m_body);
        // Takes over the target kept during the change of layout.
        m_panel->setTarget(m_state->target());
        // The panel sits in no layout, and a child added to a window already on screen stays
        // hidden until it is shown.
        m_panel->show();
        layout()->setContentsMargins(0, kGap, 0, kWideMargin);
        static_cast<QVBoxLayout *>(layout())->setSpacing(kGap);
    } else {
        column->setContentsMargins(kNarrowMargin, 0, kNarrowMargin, 0);
        column->setSpacing(kNarrowGap);
        auto *chipsRow = new QWidget(m_top);
        chipsRow->setObjectName(QStringLiteral("plan-chips-row"));
        auto *row = new QHBoxLayout(chipsRow);
        row->setContentsMargins(0, 0, 0, 0);
        // Starts with an empty summary; updateChrome fills it and decides whether it is visible.
        m_chips = new ValidationChips(
            {},
            [state](std::optional<Severity> severity) {
                if (state)
                    state->openFindings(severity);
            },
            true, chipsRow);
        row->addWidget(m_chips, 1);
        m_refresh->button()->setParent(chipsRow);
        row->addWidget(m_refresh->button(), 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(chipsRow);
        m_narrowWritingBar = new NarrowWritingBar(m_scope, m_key, m_plan, m_top);
        column->addWidget(m_narrowWritingBar);
        layout()->setContentsMargins(0, kNarrowGap, 0, kNarrowMargin);
        static_cast<QVBoxLayout *>(layout())->setSpacing(kNarrowGap);
    }
    // Has to follow the reparenting, because setParent hides a widget. In the wide layout the
    // button stays a hidden child of the view and its shortcut is off.
    m_refresh->button()->setVisible(!m_wide);
    m_refresh->shortcut()->setEnabled(!m_wide);
    m_layoutBuilt = true;
    placeBody();
}

// Brings the rows of the current mode up to the held plan. It needs rebuildLayout to have run for
// that mode, as the other mode's pointers are null.
void PlanView::updateChrome()
{
    const std::optional<Session> session = m_scope.read(sessionProvider);
    const bool writingPhase = m_plan->status() == PlanStatus::Writing && !m_plan->writingOrder().isEmpty();
    auto *column = static_cast<QVBoxLayout *>(m_top->layout());

    // The release note sits under the action row (wide) or the chips (narrow).
    delete m_releaseNote;
    m_releaseNote = nullptr;
    if (const auto &acknowledgement = m_plan->releaseAcknowledgement()) {
        m_releaseNote = new ReleaseAcknowledgementNote(*acknowledgement, m_top);
        // Index 0 is the action row or the chips row, so 1 puts the note directly under it.
        column->insertWidget(1, m_releaseNote);
    }

    if (m_wide) {
        m_actionRow->setPlan(m_plan);
        m_writingBar->setPlan(m_plan);
        m_writingBar->setVisible(writingPhase);
        m_panel->setPlan(m_plan);
    } else {
        const ValidationSummaryDto summary =
            visibleSummary(m_plan->validation(), m_scope.read(planShowsStaffingProvider));
        m_chips->setSummary(summary);
        m_chips->setVisible(ValidationChips::hasAny(summary));
        m_narrowWritingBar->setPlan(m_plan);
        m_narrowWritingBar->setVisible(writingPhase);
        const EmployeeSummaryDto *own = session ? m_plan->validation().summaryFor(session->user.id) : nullptr;
        // Needs the user's own summary with a target: at 0 minutes there is nothing to measure
        // hours against.
        const bool hours = writingPhase && own && own->targetMinutes > 0;
        // Made when first needed and then only shown or hidden, until rebuildLayout deletes it. A
        // true hours implies a session, so session-> is valid here.
        if (hours && !m_hours) {
            m_hours = new WritingHoursIndicator(m_scope, m_key, m_plan, session->user.id, true, m_top);
            column->addWidget(m_hours);
        }
        if (m_hours) {
            m_hours->setPlan(m_plan);
            m_hours->setVisible(hours);
        }
    }
    const bool empty = m_plan->employees().isEmpty();
    // One of the two cards is visible at a time; placeBody gives both their geometry regardless.
    m_card->setVisible(!empty);
    m_emptyCard->setVisible(empty);
    m_top->setVisible(true);
    // The new plan may have changed the panel's size hint, and with it the room left for the grid.
    placeBody();
    // The rows above the grid are made again after it, and after the screen's
    // header and the navigation: the screen orders its whole chain, so Tab
    // takes them as they are read.
    QWidget *root = this;
    // Looks upwards for the enclosing screen; without one, the order is set within this view
    // alone.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<PlanScreen *>(w)) {
            root = w;
            break;
        }
    }
    setTabOrderByLayout(root);
}

void PlanView::placeBody()
{
    // The body can be resized before the cards exist, so nothing is placed until rebuildLayout has
    // finished once.
    if (!m_layoutBuilt)
        return;
    const int margin = m_wide ? kWideMargin : kNarrowMargin;
    const QRect area = m_body->rect().adjusted(margin, 0, -margin, 0);
    QRect cardRect = area;
    if (m_panel) {
        // QRect::right is the last pixel inside, hence the + 1 below. If the area ended at 983 and
        // kPanelWidth were 360, the panel would cover 624 to 983 and the card would end at 611,
        // leaving 12 pixels for kGap.
        if (area.width() + 2 * margin >= kPanelBesideWidth) {
            cardRect.setRight(area.right() - kPanelWidth - kGap);
            m_panel->setGeometry(area.right() - kPanelWidth + 1, area.top(), kPanelWidth, area.height());
        } else {
            // The panel gets its size hint up to a cap of 42 percent of the height, but the cap is
            // at least 160. A height of 600 gives a cap of 252, and 300 would give 126 and so 160.
            const int cap = std::max(kPanelBelowMin, int(std::lround(kPanelBelowShare * area.height())));
            const int height = std::min(cap, m_panel->sizeHint().height());
            cardRect.setBottom(area.bottom() - height - kGap);
            m_panel->setGeometry(area.left(), area.bottom() - height + 1, area.width(), height);
        }
    }
    m_card->setGeometry(cardRect);
    // Shrinks the empty card to its size hint: with 500 available and a hint of 300, the bottom
    // moves up by 200. A hint larger than the space leaves the rectangle unchanged.
    m_emptyCard->setGeometry(cardRect.adjusted(0, 0, 0, -std::max(0, cardRect.height() - m_emptyCard->sizeHint().height())));
}
