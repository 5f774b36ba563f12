/*
 * Shows what a plan cell has to do with time off: the marker of an existing request with its
 * decision buttons, or else buttons to enter a new one. TimeOffCellSection reads plan, session and
 * clock and picks one of the two in rebuild, which runs again when one of them, the cell or the
 * followed balance changes. MarkerView loads the request behind a marker and sends a press through
 * runMarkerAction to TimeOffActions. The tracker shared through the scope blocks a second decision
 * on the same request, also across rebuilt views. New entries leave through the opener from
 * timeOffRequestOpenerProvider.
 */
#include "features/time_off/time_off_cell_section.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/models/time_off_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/roster/roster_layout.h"
#include "features/roster/roster_texts.h"
#include "features/time_off/time_off_actions.h"
#include "features/time_off/time_off_colors.h"
#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_rules.h"
#include "features/time_off/time_off_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The running decision of each marker, by request id. It lives in the scope,
// so a view rebuilt during the action (the plan reloads) still knows it.
const Provider<std::shared_ptr<CardActionTracker>> markerActionsProvider(
    u"timeOffMarkerActions"_s, [](Ref &) { return std::make_shared<CardActionTracker>(); });

// The numbers serve as busy values: runMarkerAction stores int(action) in the tracker and
// updateButtons compares against it. They start at 1, so no action is 0.
enum class MarkerAction { Reject = 1, Approve, Revoke, Withdraw };

// Text and identity of one button; key becomes its object name, and busyLabel replaces label while
// this very action runs.
struct MarkerButtonSpec {
    MarkerAction action;
    QString key;
    QString label;
    QString busyLabel;
};

// The order here is the order of the buttons in the row. The list is built once and lives on, so
// references into it stay valid.
const QList<MarkerButtonSpec> &markerButtons()
{
    static const QList<MarkerButtonSpec> specs{
        {MarkerAction::Reject, u"cell-time-off-reject"_s, u"Ablehnen"_s, u"Wird abgelehnt …"_s},
        {MarkerAction::Approve, u"cell-time-off-approve"_s, u"Genehmigen"_s, u"Wird genehmigt …"_s},
        {MarkerAction::Revoke, u"cell-time-off-revoke"_s, u"Widerrufen"_s, u"Wird widerrufen …"_s},
        {MarkerAction::Withdraw, u"cell-time-off-withdraw"_s, u"Zurückziehen"_s, u"Wird zurückgezogen …"_s},
    };
    return specs;
}

// Withdraw leaves the switch and takes the last return. An action added to the enum without its
// own case would therefore get the permission to withdraw, so give it a case here.
bool allowed(const TimeOffPermissionsDto &permissions, MarkerAction action)
{
    switch (action) {
    case MarkerAction::Reject: return permissions.reject;
    case MarkerAction::Approve: return permissions.approve;
    case MarkerAction::Revoke: return permissions.revoke;
    case MarkerAction::Withdraw: break;
    }
    return permissions.withdraw;
}

// Not awaited by the view: the mark ends with run, after the action.
QCoro::Task<void> runMarkerAction(TimeOffActions actions, MarkerAction action, TimeOffRequestDto request,
                                  QList<ShiftTypeDto> shiftTypes, std::shared_ptr<CardActionTracker::Run> run)
{
    // TimeOffActions calls this right before the server call and not after a cancel, so the action
    // is named in the tracker only once its dialog is confirmed. The captured run keeps the mark
    // alive as long as the callback exists.
    const auto onStart = [run, action] { run->setBusy(int(action)); };
    // A marker stands for one request, so the group holds that single day. Revoking works on the
    // request itself and also needs the shift types for a replacement duty.
    const TimeOffGroup group({request});
    switch (action) {
    case MarkerAction::Reject: (void)co_await actions.reject(group, onStart); break;
    case MarkerAction::Approve: (void)co_await actions.approve(group, onStart); break;
    case MarkerAction::Revoke: (void)co_await actions.revoke(request, shiftTypes, onStart); break;
    case MarkerAction::Withdraw: (void)co_await actions.withdraw(group, onStart); break;
    }
}

QLabel *lineLabel(const QString &text, const QString &name, bool compact, QWidget *parent,
                  QFont::Weight weight = QFont::Normal)
{
    // The font first: the wrapped height is measured with it.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(compact ? 12 : 13);
    font.setWeight(weight);
    label->setFont(font);
    // Comments and reasons are typed by people; as plain text, something like <b> appears as
    // written instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// The box around a marker: dashed while the request waits, filled once decided.
class MarkerFrame final : public QWidget {
public:
    MarkerFrame(bool requested, QWidget *parent) : QWidget(parent), m_requested(requested)
    {
        setObjectName(requested ? u"cell-time-off-requested"_s : u"cell-time-off-frame"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colours are fetched at each paint, not kept from construction.
        const TimeOffColors &c = timeOffColors();
        if (m_requested)
            DashedRRectPainter::make(c.requestedBorder, 6, 1, 4, 3).paint(painter, rect());
        else
            CardDecoration{c.markerFill, c.markerBorder, 1, 6}.paint(painter, rect());
    }

private:
    bool m_requested;
};

// Starts as the bare marker line and grows once the request has loaded: comment, reason and
// balance lines, then the buttons its permissions allow. Each delivered value rebuilds the content
// as a whole, while the outer column, the tracker and the request id stay the same for the life of
// the view.
class MarkerView final : public QWidget {
public:
    MarkerView(ProviderScope &scope, const PlanKey &key, MonthPlanPtr plan, const TimeOffMarkerDto &marker,
               bool loadDetails, bool readOnly, bool compact, QWidget *parent)
        : QWidget(parent), m_scope(&scope), m_plan(std::move(plan)), m_marker(marker), m_readOnly(readOnly),
          m_compact(compact), m_trackerKey(QString::number(marker.requestId))
    {
        setObjectName(u"cell-time-off"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(compact ? DesignTokens::kSpaceXsS : DesignTokens::kSpaceS);
        m_tracker = scope.read(markerActionsProvider);
        // Keeps the tracker alive while the marker is shown.
        watchProvider(this, scope, markerActionsProvider, [](const auto &) {}, false);
        // The tracker is shared by the markers of the scope, so changes for other request ids are
        // skipped.
        connect(m_tracker.get(), &CardActionTracker::changed, this, [this](const QString &changed) {
            if (changed == m_trackerKey)
                updateButtons();
        });
        if (loadDetails) {
            // The marker's own station wins; the plan's station is used only where the marker
            // names none.
            const TimeOffRequestKey requestKey{marker.stationId.value_or(key.stationId), marker.requestId};
            watchProvider(this, scope, timeOffRequestProvider(requestKey),
                          [this](const AsyncValue<TimeOffRequestDto> &value) {
                              // A failed load shows the marker line alone; a reload keeps what was there.
                              m_request = value.hasError() ? std::nullopt : value.optionalValue();
                              rebuild();
                          });
        }
        // The watch above may already have delivered a value and built the content. Otherwise, and
        // whenever no details are loaded, the plain marker line is built here, so the view does
        // not stay empty.
        if (!m_built)
            rebuild();
    }

private:
    void rebuild()
    {
        m_built = true;
        // Deleting the old content also removes it from m_column and destroys its buttons.
        // m_buttons holds bare pointers to them, so it must be emptied before updateButtons can
        // run again.
        delete m_content;
        m_buttons.clear();
        m_content = new QWidget(this);
        auto *content = new QVBoxLayout(m_content);
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(m_compact ? DesignTokens::kSpaceXsS : DesignTokens::kSpaceS);
        m_column->addWidget(m_content);

        const TimeOffColors &c = timeOffColors();
        const bool requested = m_marker.status == TimeOffStatus::Requested;
        auto *frame = new MarkerFrame(requested, m_content);
        auto *row = new QHBoxLayout(frame);
        const int pad = m_compact ? DesignTokens::kSpaceS : DesignTokens::kSpaceSM;
        row->setContentsMargins(pad, pad - 2, pad, pad - 2);
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(iconLabel(Icon::Bedtime, c.requestedBorder, m_compact ? 14 : 16, frame), 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(DesignTokens::kSpaceXxs);
        auto *line = lineLabel(timeOffMarkerLine(m_marker), u"cell-time-off-line"_s, m_compact, frame, QFont::DemiBold);
        lines->addWidget(line);
        if (m_request) {
            const QColor grey = DesignTokens::of(this).textSecondary();
            if (const QString comment = m_request->comment.value_or(QString()); !comment.isEmpty())
                lines->addWidget(lineLabel(germanQuoted(comment), u"cell-time-off-comment"_s, m_compact, frame));
            if (const std::optional<QString> reason = timeOffReason(*m_request); reason && !reason->isEmpty()) {
                auto *label = lineLabel(*reason, u"cell-time-off-reason"_s, m_compact, frame);
                setTextColor(label, grey);
                lines->addWidget(label);
            }
            // The balance matters only while the decision is open. An approved marker shows
            // neither this line nor the warning below, even if the request carries the numbers.
            if (requested && m_request->balanceBeforeMinutes) {
                auto *label = lineLabel(timeOffBalanceLine(m_marker.label, m_marker.date,
                                                           *m_request->balanceBeforeMinutes),
                                        u"cell-time-off-balance"_s, m_compact, frame);
                setTextColor(label, grey);
                lines->addWidget(label);
            }
            if (requested && m_request->balanceInsufficient()) {
                auto *label = lineLabel(m_marker.label + u"-Guthaben reicht nicht (Hinweis P04 – sperrt nicht)."_s,
                                        u"cell-time-off-warning"_s, m_compact, frame, QFont::DemiBold);
                setTextColor(label, c.warningText);
                lines->addWidget(label);
            }
        }
        row->addLayout(lines, 1);
        content->addWidget(frame);

        // Buttons need the permissions that come with the request. While it loads, after a failed
        // load or for a viewer whose details are not loaded, the marker stays without them.
        if (m_readOnly || !m_request)
            return;
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(DesignTokens::kSpaceS);
        buttons->addStretch(1);
        for (const MarkerButtonSpec &spec : markerButtons()) {
            if (!allowed(m_request->permissions, spec.action))
                continue;
            auto *button = new QPushButton(spec.label, m_content);
            button->setObjectName(spec.key);
            if (spec.action == MarkerAction::Approve)
                setThemeVariant(button, ThemeVariant::FilledButton);
            // The colour is limited to enabled buttons, so a disabled one keeps the normal
            // disabled look.
            if (spec.action == MarkerAction::Revoke)
                button->setStyleSheet(u"QPushButton:enabled { color: %1; }"_s.arg(
                    DesignTokens::of(this).scheme().error.name()));
            const MarkerAction action = spec.action;
            connect(button, &QPushButton::clicked, this, [this, action] { start(action); });
            buttons->addWidget(button);
            m_buttons.append({button, spec});
        }
        // A layout that holds no button is no one's child: it goes here.
        if (!m_buttons.isEmpty())
            content->addLayout(buttons);
        else
            delete buttons;
        // A rebuild may fall into a running action. The new buttons take over its state from the
        // tracker here, since they are created enabled and with their idle label.
        updateButtons();
    }

    // Takes the request's slot in the tracker, then hands copies of everything the action needs to
    // a task that may outlive this view. The slot is held until the last copy of held is gone,
    // whether the action succeeds, is cancelled or fails.
    void start(MarkerAction action)
    {
        if (!m_request || !m_scope)
            return;
        // A press while a decision on this request runs changes nothing.
        std::unique_ptr<CardActionTracker::Run> run = m_tracker->tryStart(m_trackerKey);
        if (!run)
            return;
        // The callbacks that carry the run are copied, which a unique_ptr would not allow, so
        // ownership moves to a shared_ptr.
        std::shared_ptr<CardActionTracker::Run> held(run.release());
        // The window hosts the dialogs and messages: the plan reloads after the
        // decision and rebuilds this view before the outcome is reported.
        const TimeOffActions actions(window(), *m_scope);
        // A copy, because a reload during the action can replace or empty m_request.
        const TimeOffRequestDto request = *m_request;
        const QList<ShiftTypeDto> shiftTypes = m_plan ? m_plan->shiftTypes() : QList<ShiftTypeDto>();
        // The lambda is no coroutine itself. It passes its captures by value into runMarkerAction,
        // whose frame then owns them, so the task does not depend on the lambda staying alive.
        runReported(this, [actions, action, request, shiftTypes, held] {
            return runMarkerAction(actions, action, request, shiftTypes, held);
        });
    }

    void updateButtons()
    {
        // One running action disables all buttons of the marker, but only its own changes its
        // text. With busy 2, Genehmigen reads "Wird genehmigt …" and the others keep their labels;
        // with no busy value the comparison is false for each button.
        const std::optional<int> busy = m_tracker->busy(m_trackerKey);
        for (const auto &[button, spec] : std::as_const(m_buttons)) {
            button->setEnabled(!busy);
            button->setText(busy == int(spec.action) ? spec.busyLabel : spec.label);
        }
    }

    QPointer<ProviderScope> m_scope;
    MonthPlanPtr m_plan;
    TimeOffMarkerDto m_marker;
    bool m_readOnly;
    bool m_compact;
    QString m_trackerKey;
    std::shared_ptr<CardActionTracker> m_tracker;
    // Empty until the request has loaded, after a failed load and when details are not asked for;
    // start does nothing then.
    std::optional<TimeOffRequestDto> m_request;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QList<std::pair<QPushButton *, MarkerButtonSpec>> m_buttons;
    bool m_built = false;
};

struct OptionSpec {
    QString key;
    QString label;
    Icon icon;
};

// Only leaving early has a fixed label. The names of a full day and a free day come from the
// account the employee uses, through timeOffEntryNames.
OptionSpec optionSpec(TimeOffCellOption option, const TimeOffEntryNames &names)
{
    switch (option) {
    case TimeOffCellOption::EarlyEnd: return {u"cell-time-off-earlyEnd"_s, u"Früher gehen"_s, Icon::Logout};
    case TimeOffCellOption::FullDay: return {u"cell-time-off-fullDay"_s, names.fullDay, Icon::EventBusy};
    case TimeOffCellOption::FreeDay: break;
    }
    return {u"cell-time-off-freeDay"_s, names.freeDay, Icon::EventBusy};
}

} // namespace

// The default is an empty function. The buttons test for that before calling, so a press does
// nothing until the scope is given a real opener.
const Provider<TimeOffRequestOpener> timeOffRequestOpenerProvider(u"timeOffRequestOpener"_s,
                                                                  [](Ref &) { return TimeOffRequestOpener(); });

TimeOffCellSection::TimeOffCellSection(ProviderScope &scope, PlanKey planKey, CellRef cell,
                                       TimeOffSectionOptions options, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_key(planKey), m_cell(cell), m_options(std::move(options)),
      m_balance(scope, timeOffBalanceProvider, [this](const std::optional<AccountBalanceDto> &) {
          // rebuild itself calls follow, which may report a change at once. Skipping it avoids a
          // rebuild within a rebuild; the outer one reads the balance right afterwards.
          if (!m_following)
              rebuild();
      })
{
    setObjectName(u"cell-time-off"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    const auto changed = [this](const auto &) { rebuild(); };
    // Each source can change the outcome: the plan supplies marker and assignment, the session
    // decides who may act, and the clock moves the limit for past days.
    watchProvider(this, scope, planControllerProvider(planKey), changed, false);
    watchProvider(this, scope, sessionProvider, changed, false);
    watchProvider(this, scope, clockProvider, changed, false);
    rebuild();
}

TimeOffCellSection::~TimeOffCellSection() = default;

void TimeOffCellSection::setCell(CellRef cell)
{
    if (cell == m_cell)
        return;
    m_cell = cell;
    rebuild();
}

// Emptying m_requestOptions matters as much as deleting the body. A marker body set afterwards
// leaves it empty, so rebuild cannot mistake the marker for entry buttons that may be kept.
void TimeOffCellSection::clear()
{
    delete m_body;
    m_body = nullptr;
    m_requestOptions.clear();
    setVisible(false);
}

// A marker takes precedence over the entry buttons. Without a scope, a loaded plan or a session,
// the section is emptied and hidden.
void TimeOffCellSection::rebuild()
{
    if (!m_scope)
        return clear();
    ProviderScope &scope = *m_scope;
    const AsyncValue<MonthPlanPtr> planState = scope.read(planControllerProvider(m_key));
    const std::optional<Session> session = scope.read(sessionProvider);
    if (!planState.hasValue() || !planState.value() || !session)
        return clear();
    // This copy keeps the plan alive for the whole method; the marker, assignment and employee
    // pointers below point into it.
    const MonthPlanPtr plan = planState.value();
    const bool own = m_cell.userId == session->user.id;
    const bool lead = session->canAdministerStation();

    if (const TimeOffMarkerDto *marker = plan->timeOffFor(m_cell.userId, m_cell.date)) {
        clear();
        // The day already has a request, so a section meant only for new entries stays hidden.
        if (m_options.part == TimeOffSectionPart::Entry)
            return;
        m_body = new QWidget(this);
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, m_options.topGap, 0, 0);
        // Only the employee concerned or a lead has the request loaded. Others see the marker line
        // alone, and so no buttons.
        column->addWidget(new MarkerView(scope, m_key, plan, *marker, own || lead, m_options.readOnly,
                                         m_options.compact, m_body));
        m_column->addWidget(m_body);
        setVisible(true);
        return;
    }

    if (m_options.part == TimeOffSectionPart::Marker || m_options.readOnly || !(own || lead))
        return clear();
    // Today still counts: on 10 March the cell of the 9th offers nothing, while those of the 10th
    // and later go on.
    if (m_cell.date < programNow(scope).date())
        return clear();
    const AssignmentDto *entry = plan->assignmentFor(m_cell.userId, m_cell.date);
    std::optional<ShiftCategory> category;
    if (entry) {
        // The category comes from the plan's shift type. If the plan does not know that type, the
        // assignment's own effective category stands in; a day without an assignment has none.
        const ShiftTypeDto *type = plan->shiftTypeById(entry->shiftTypeId);
        category = type ? std::optional(type->category) : entry->effectiveCategory();
    }
    const PlanEmployeeDto *employee = plan->employeeById(m_cell.userId);
    const QList<TimeOffCellOption> options = timeOffOptionsFor(
        entry, category, planDay(plan.get(), m_cell.date), employee ? employee->weeklyMinutes : std::nullopt);
    // Kept as numbers to compare with the last built set. If options, ownership and label are
    // unchanged, the standing buttons remain, for example after setCell moves to a similar day.
    QList<int> offered;
    for (const TimeOffCellOption option : options)
        offered.append(int(option));
    // The flag must enclose follow and nothing more: left set, it would make the section ignore
    // later balance changes.
    m_following = true;
    m_balance.follow(timeOffOwnerOf(session, m_cell.userId));
    m_following = false;
    const std::optional<AccountBalanceDto> balance = m_balance.key() ? m_balance.state() : std::nullopt;
    const TimeOffEntryNames names = timeOffEntryNames(balance);
    // The buttons read the cell when tapped.
    if (m_body && !offered.isEmpty() && own == m_requestOwn && offered == m_requestOptions
        && names.label == m_requestLabel)
        return;
    clear();
    // No option fits this day. clear has already hidden the section, so it takes no space.
    if (options.isEmpty())
        return;
    m_requestOwn = own;
    m_requestOptions = offered;
    m_requestLabel = names.label;

    const DesignTokens &t = DesignTokens::of(this);
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, m_options.topGap, 0, 0);
    column->setSpacing(m_options.compact ? DesignTokens::kSpaceXs : DesignTokens::kSpaceS);
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceXsS);
    head->addWidget(iconLabel(Icon::Bedtime, t.textSecondary(), 16, m_body));
    // "NG – Nachtdienst-Gutstunden nutzen"; "Urlaub nutzen" where both names are one.
    const QString accountName = balance ? balance->accountType.name : u"Nachtdienst-Gutstunden"_s;
    const QString use = (accountName == names.label ? accountName : names.label + u" – "_s + accountName) + u" nutzen"_s;
    // Ownership is tested first, so a lead on their own cell reads the "nutzen" caption; "gilt
    // sofort" appears only for entries made for someone else.
    auto *caption = lineLabel(own ? use : names.label + u" eintragen (gilt sofort)"_s,
                              u"cell-time-off-caption"_s, m_options.compact, m_body);
    setTextColor(caption, t.textSecondary());
    head->addWidget(caption, 1);
    column->addLayout(head);

    auto *flow = new FlowLayout(8, m_options.compact ? 4 : 8);
    for (const TimeOffCellOption option : options) {
        const OptionSpec spec = optionSpec(option, names);
        auto *button = new QPushButton(tintedIcon(spec.icon, t.scheme().primary), spec.label, m_body);
        button->setObjectName(spec.key);
        if (m_options.compact)
            setThemeVariant(button, ThemeVariant::TextButton);
        connect(button, &QPushButton::clicked, this, [this, option] {
            // The host may close the editor holding this section: copy first.
            const std::function<QWidget *()> host = m_options.hostContext;
            QPointer<QWidget> self(this);
            QPointer<ProviderScope> scope = m_scope;
            // Key and cell are read at the press, not when the button is built, because rebuild
            // may keep the buttons for a new cell.
            const PlanKey key = m_key;
            const CellRef cell = m_cell;
            // After host() only local copies are used, since that call may destroy this section.
            // Without a host widget the section itself serves as context, and if it is gone too,
            // the press ends here.
            QPointer<QWidget> context = host ? host() : nullptr;
            if (!context)
                context = self.data();
            if (!context || !scope)
                return;
            if (const TimeOffRequestOpener open = scope->read(timeOffRequestOpenerProvider))
                open(context, *scope, key, cell, option);
        });
        flow->addWidget(button);
    }
    column->addLayout(flow);
    m_column->addWidget(m_body);
    setVisible(true);
}

// A requested day gets a dashed outline without fill, any other status the filled, solid one and
// the word "genehmigt". For the label NG, a request begins "NG beantragt · ", followed by its
// minutes with the unit.
Pill *timeOffMarkerChip(const TimeOffMarkerDto &marker, QWidget *parent)
{
    const bool requested = marker.status == TimeOffStatus::Requested;
    const QString text = marker.label + (requested ? u" beantragt · "_s : u" genehmigt · "_s)
        + formatMinutes(marker.minutes, {.withUnit = true});
    const TimeOffColors &c = timeOffColors();
    auto *chip = new Pill({.text = text,
                           .tone = {.fill = requested ? QColor() : c.markerFill,
                                    .text = c.requestedText,
                                    .border = requested ? c.requestedBorder : c.markerBorder,
                                    .icon = c.requestedBorder},
                           .style = PillStyle::Tag,
                           .icon = Icon::Bedtime,
                           .outline = requested ? PillOutline::Dashed : PillOutline::Solid,
                           .metrics = PillMetrics{.role = TextRole::BodyMedium,
                                                  .fontSize = 12,
                                                  .weight = QFont::Normal,
                                                  .padX = 10,
                                                  .height = 22,
                                                  .iconSize = 12,
                                                  .padStart = 8,
                                                  .minWidth = 48}},
                          parent);
    chip->setObjectName(u"time-off-marker-chip"_s);
    // The tooltip repeats the full text.
    setPlainToolTip(chip, text);
    return chip;
}
