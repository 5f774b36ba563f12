/*
 * Lets a user ask for time off or vacation on one day of a month plan, shows what it would credit,
 * and sends it. Changes of the plan, session, balances, inputs and send state all lead to
 * refresh(), which derives a fresh View through cellView, readBalance and previewChoice, in that
 * order, and then shows the plan's loading state, the result or the form. The time field and the
 * comment box are created once and keep their text, while the parts around them are rebuilt into
 * slots. Each rebuild gives the submit button its own copy of the body; submit() locks the form
 * and send() stores the outcome and refreshes again. The two functions at the end open the form in
 * a sheet, one for time off and one for vacation.
 */
#include "features/time_off/time_off_request_form.h"

#include "core/auth/session_providers.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/repositories/account_providers.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/cell_texts.h"
#include "features/plan/plan_controller.h"
#include "features/roster/roster_layout.h"
#include "features/time_off/time_off_form_kit.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_result_view.h"
#include "features/time_off/time_off_texts.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNewEndWidth = 150;
constexpr qreal kChipMinWidth = 28;

// The entry's chip, then what the duty is.
QWidget *dutyLine(const AssignmentDto *entry, const ShiftTypeDto *type, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *line = new QWidget(parent);
    line->setObjectName(u"time-off-duty"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    if (entry) {
        QWidget *chip = nullptr;
        // An entry with its own times comes first, even when a shift type is known. The last
        // branch covers an entry whose type the plan does not have: its label still shows, in the
        // colour for unknown types.
        if (entry->custom) {
            CustomTimeChipData data;
            data.start = entry->startTime;
            data.end = entry->endTime;
            data.night = entry->effectiveCategory() == ShiftCategory::Night;
            data.layout = CustomTimeLayout::Inline;
            data.fontSize = 13;
            chip = new CustomTimeChip(data, line);
        } else if (type) {
            chip = ShiftChip::forType(*type, {.code = entry->label(), .minWidth = kChipMinWidth,
                                              .size = ShiftChipSize::Large}, line);
        } else {
            chip = ShiftChip::hex(entry->label(), colorToHex(t.panels().unknownTypeChip), ShiftChipSize::Large,
                                  {.minWidth = kChipMinWidth}, line);
        }
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    const QString text = entry ? describeDuty(*entry, type) : u"Kein Dienst eingetragen"_s;
    row->addWidget(timeOffText(text, t.textStyle(TextRole::BodyMedium), t.textPrimary(), line), 1);
    return line;
}

// Filled by previewChoice() or previewEarlyEnd() and drawn by previewBox(). An empty headline or
// detail gets no label at all; with error set, the detail carries the message and the box changes
// its colours and icon.
struct Preview {
    QString headline;
    QString detail;
    bool error = false;
};

// The box of what the request credits: the icon beside the headline over the detail.
QFrame *previewBox(const Preview &preview, bool vacation, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    const PanelColors &c = t.panels();
    auto *box = new QFrame(parent);
    box->setObjectName(u"time-off-preview"_s);
    box->setProperty("errorState", preview.error);
    box->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = preview.error ? c.timeOffPreviewErrorFill : c.timeOffPreviewFill;
    const QColor border = preview.error ? c.timeOffPreviewErrorBorder : c.timeOffPreviewBorder;
    setBoxLook(box, DesignTokens::of().cardDecoration(fill, border, DesignTokens::kRadius + 4));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    const Icon icon = preview.error ? Icon::Error : vacation ? Icon::LightMode : Icon::DarkMode;
    row->addWidget(iconLabel(icon, preview.error ? c.timeOffPreviewErrorIcon : c.timeOffPreviewIcon, 22, box), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    if (!preview.headline.isEmpty()) {
        auto *headline = timeOffText(preview.headline,
                                   DesignTokens::numeric(t.textStyle(TextRole::BodyLarge)).withPixelSize(15).withWeight(
                                       QFont::Bold),
                                   t.textPrimary(), box);
        headline->setObjectName(u"time-off-preview-text"_s);
        texts->addWidget(headline);
    }
    if (!preview.detail.isEmpty()) {
        auto *detail = timeOffText(preview.detail, t.textStyle(TextRole::BodySmall),
                                 preview.error ? c.timeOffPreviewErrorDetail : c.timeOffPreviewDetail, box);
        detail->setObjectName(u"time-off-preview-detail"_s);
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
    return box;
}

} // namespace

// What one rebuild derives from the plan, the session and the balances.
struct TimeOffRequestForm::View {
    // A View serves one refresh() only. entry and type are raw pointers obtained from this plan,
    // so what later clicks need, such as the duty's end and the body, is copied out of the View.
    MonthPlanPtr plan;
    Session user;
    // True when the cell belongs to the signed-in user. It switches the wording between requesting
    // and entering at once, and decides whether the body names a person.
    bool own = false;
    QString name;
    CalendarDayDto day;
    const AssignmentDto *entry = nullptr;
    const ShiftTypeDto *type = nullptr;
    std::optional<ShiftCategory> category;
    QList<TimeOffCellOption> options;
    // Empty exactly when options is empty; showForm() then shows a notice in place of the inputs.
    std::optional<TimeOffCellOption> chosen;
    std::optional<AccountOwner> owner;
    std::optional<AccountBalanceDto> balance;
    // Tells a balance that is still on its way from one that does not exist; only the wording of
    // the balance line depends on it.
    bool accountsLoading = false;
    QString label;
    QString dayWord;
    QString balanceWord;
    QString actionText;
    Preview preview;
    // Minutes the choice would take from the balance. Stays empty until the choice is complete, so
    // a half-typed end raises no balance warning.
    std::optional<qint64> credited;
    // Empty while the choice cannot be sent; bottomPart() then hands the submit button an empty
    // action.
    std::optional<TimeOffCreate> body;
    std::optional<qint64> weeklyMinutes;  // the person's, for a free day's daily target
};

// Creates the permanent parts first and starts the watches last, because refresh() touches every
// slot and input and needs all of them to exist.
TimeOffRequestForm::TimeOffRequestForm(ProviderScope &scope, PlanKey planKey, CellRef cell,
                                       std::optional<TimeOffCellOption> option, bool vacation,
                                       std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_key(planKey), m_cell(cell), m_selected(option), m_vacation(vacation),
      m_onClose(std::move(onClose))
{
    setObjectName(u"time-off-sheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    // While the plan loads or failed to load, in place of the form; the form's parts stand beside it.
    QPointer<ProviderScope> planScope = m_scope;
    // The builder never has a plan to draw: refresh() feeds this view only loading or error and
    // hides it once a plan is there. The retry callback invalidates the plan provider, and the
    // watch on that provider brings the new state back to refresh().
    m_planState = new AsyncValueView<MonthPlanPtr>(
        [](const MonthPlanPtr &, QWidget *current) { return current ? current : new QWidget; },
        [planScope, key = m_key] {
            if (planScope)
                planScope->invalidate(planControllerProvider(key));
        },
        this);
    m_planState->setSkeleton(SkeletonVariant::Form);
    m_planState->hide();
    // m_state takes the result panel; m_top, m_middle and m_bottom take the rebuilt parts of the
    // form. The time section and the comment box stand between them as fixed widgets, so a rebuild
    // costs neither text nor focus.
    m_state = new TimeOffSlot(this);
    m_top = new TimeOffSlot(this);

    m_timeSection = new QWidget(this);
    auto *timeColumn = new QVBoxLayout(m_timeSection);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(0);
    timeColumn->addWidget(new DetailSectionTitle(u"Neues Dienstende"_s, m_timeSection));
    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(DesignTokens::kSpaceS);
    m_newEnd = new ClockTimeField(u"time-off-new-end"_s, u"Gehen um"_s, [this] {
        // An error on the field comes from a refused send and belongs to the old value, so the
        // first edit drops it; a wrong format shows in the preview box instead. The delayed
        // rebuild below uses the form as its context object, so it is dropped if the form is
        // destroyed first.
        m_newEnd->setError(std::nullopt);
        // A rewrite on focus loss may come while the window changes its focus
        // (also while it closes): rebuild after that.
        if (m_newEnd->lineEdit()->hasFocus())
            refresh();
        else
            QTimer::singleShot(0, this, [this] { refresh(); });
    }, m_timeSection);
    m_newEnd->setFixedWidth(kNewEndWidth);
    m_newEnd->setPickerHelpText(u"Neues Dienstende"_s);
    m_newEnd->clockAction()->setObjectName(u"time-off-pick-time"_s);
    m_newEnd->clockAction()->setToolTip(u"Uhrzeit wählen"_s);
    m_newEnd->clockAction()->setText(u"Uhrzeit wählen"_s);
    timeRow->addWidget(m_newEnd, 0, Qt::AlignTop);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(DesignTokens::kSpaceXs);
    // Chips for 1, 2 and 3 hours. Each captures only its hour count; setQuickTime() reads the
    // duty's end at the click, so a reloaded plan needs no new connections.
    for (int hours = 1; hours <= 3; ++hours) {
        auto *chip = new QPushButton(u"\u2212"_s + QString::number(hours) + u" h"_s, m_timeSection);
        chip->setObjectName(u"time-off-quick-"_s + QString::number(hours));
        setPlainToolTip(chip, QString::number(hours) + u" h früher gehen"_s);
        setThemeVariant(chip, ThemeVariant::ChipButton);
        connect(chip, &QPushButton::clicked, this, [this, hours] { setQuickTime(hours); });
        chips->addWidget(chip);
        m_quick.append(chip);
    }
    chips->addStretch(1);
    auto *chipColumn = new QVBoxLayout;
    // The chips stand level with the field, below its caption.
    chipColumn->addSpacing(
        QFontMetrics(DesignTokens::of(this).textStyle(TextRole::LabelMedium).font(font())).height() + 4);
    chipColumn->addLayout(chips);
    chipColumn->addStretch(1);
    timeRow->addLayout(chipColumn, 1);
    timeColumn->addLayout(timeRow);

    m_middle = new TimeOffSlot(this);
    m_comment = new TimeOffCommentBox(this);
    // The body carries the comment and the submit button holds a copy of the body, so each
    // keystroke has to rebuild it. refresh() must therefore never write this box's text, or it
    // would call itself again.
    connect(m_comment->edit(), &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    m_bottom = new TimeOffSlot(this);

    // All parts can share one column because refresh() leaves only one group visible: m_planState,
    // m_state or the form's parts.
    for (QWidget *part : {static_cast<QWidget *>(m_planState), static_cast<QWidget *>(m_state),
                          static_cast<QWidget *>(m_top), m_timeSection,
                          static_cast<QWidget *>(m_middle), static_cast<QWidget *>(m_comment),
                          static_cast<QWidget *>(m_bottom)})
        column->addWidget(part);
    column->addStretch(1);

    watchProvider(this, scope, planControllerProvider(m_key), [this](const AsyncValue<MonthPlanPtr> &) { refresh(); },
                  false);
    // A new session can mean another organisation and so other accounts. The watches move first,
    // so that refresh() reads balances whose later changes are also reported.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) {
        watchOwner();
        refresh();
    }, false);
    watchOwner();
    refresh();
}

TimeOffRequestForm::~TimeOffRequestForm() = default;

// The balances follow the owner: the cell's person in the active organisation.
void TimeOffRequestForm::watchOwner()
{
    if (!m_scope)
        return;
    const std::optional<Session> session = m_scope->read(sessionProvider);
    const std::optional<qint64> organization =
        session && session->organization ? std::optional<qint64>(session->organization->organizationId) : std::nullopt;
    // The first call passes even without an organisation, because no watch object exists yet.
    // After that, a session change within the same organisation keeps the running watches.
    if (m_ownerWatch && organization == m_watchedOrganization)
        return;
    // The balance watches are tied to this object, so deleting it ends those of the old
    // organisation before new ones start. On the first call the pointer is null and the delete
    // does nothing.
    delete m_ownerWatch;
    m_ownerWatch = new QObject(this);
    m_watchedOrganization = organization;
    if (!organization)
        return;
    const AccountOwner owner{*organization, m_cell.userId};
    watchProvider(m_ownerWatch, *m_scope, userAccountsProvider(owner),
                  [this](const AsyncValue<QList<AccountBalanceDto>> &) { refresh(); }, false);
    // Vacation finds its balance in the account list watched above, so only plain time off needs
    // this second watch.
    if (!m_vacation) {
        watchProvider(m_ownerWatch, *m_scope, timeOffBalanceProvider(owner),
                      [this](const std::optional<AccountBalanceDto> &) { refresh(); }, false);
    }
}

// The one path from state to screen. It may be called at any time and as often as needed, since it
// reads everything anew and keeps only m_body and m_entryEnd from the View.
void TimeOffRequestForm::refresh()
{
    if (!m_scope)
        return;
    const AsyncValue<MonthPlanPtr> planState = m_scope->read(planControllerProvider(m_key));
    const std::optional<Session> session = m_scope->read(sessionProvider);
    const MonthPlanPtr plan = planState.hasValue() ? planState.value() : nullptr;
    // A loaded plan without a session ends here too and shows as loading, because an error is
    // passed on only when the plan itself is missing.
    if (!plan || !session) {
        hideForm();
        m_state->clear();
        m_state->hide();
        // A plan that could not be loaded says so and offers to try again.
        m_planState->setValue(!plan && planState.hasError() ? AsyncValue<MonthPlanPtr>::error(planState.error())
                                                            : AsyncValue<MonthPlanPtr>::loading());
        m_planState->show();
        return;
    }
    m_planState->hide();

    // The order matters: readBalance() words its action by v.own from cellView(), and
    // previewChoice() needs the chosen option, the label and the balance from both.
    View v = cellView(plan, *session);
    readBalance(v, *session);
    previewChoice(v);
    m_body = v.body;
    // Copied before showForm(), which takes the fallback time and the state of the quick chips
    // from it, and kept for setQuickTime() after the View is gone.
    m_entryEnd = v.entry ? v.entry->endTime : std::nullopt;

    // send() sets m_result and no method here clears it, so after a successful send later plan or
    // balance changes redraw the result and never bring the form back.
    if (m_result) {
        showResult(v);
        return;
    }
    m_state->clear();
    m_state->hide();
    showForm(v);
}

// Drops what the slots hold but only hides the time section and the comment box. If the plan goes
// away and comes back, the typed end and comment are still there. m_body is reset so that no body
// outlives the visible form.
void TimeOffRequestForm::hideForm()
{
    m_top->clear();
    m_middle->clear();
    m_bottom->clear();
    m_top->hide();
    m_timeSection->hide();
    m_middle->hide();
    m_comment->hide();
    m_bottom->hide();
    m_body.reset();
}

TimeOffRequestForm::View TimeOffRequestForm::cellView(const MonthPlanPtr &plan, const Session &session) const
{
    View v;
    v.plan = plan;
    v.user = session;
    v.own = m_cell.userId == session.user.id;
    const PlanEmployeeDto *employee = plan->employeeById(m_cell.userId);
    v.name = employee ? employee->displayName : u"Mitarbeiter"_s;
    v.day = planDay(plan.get(), m_cell.date);
    v.entry = plan->assignmentFor(m_cell.userId, m_cell.date);
    v.type = v.entry ? plan->shiftTypeById(v.entry->shiftTypeId) : nullptr;
    // The shift type decides the category. An entry without a known type falls back on its own
    // effective category, and a day without an entry leaves it empty.
    if (v.type)
        v.category = v.type->category;
    if (!v.category && v.entry)
        v.category = v.entry->effectiveCategory();
    v.weeklyMinutes = employee ? employee->weeklyMinutes : std::nullopt;
    v.options = timeOffOptionsFor(v.entry, v.category, v.day, v.weeklyMinutes);
    // Vacation is taken in whole days, so leaving early is not offered for it.
    if (m_vacation)
        v.options.removeAll(TimeOffCellOption::EarlyEnd);
    // A selection that is not on offer right now is passed over but not forgotten. If EarlyEnd was
    // picked and the duty vanishes from the plan, the first remaining option is used; once the
    // duty is back, EarlyEnd is chosen again.
    if (m_selected && v.options.contains(*m_selected))
        v.chosen = m_selected;
    else if (!v.options.isEmpty())
        v.chosen = v.options.first();
    return v;
}

// The account the request pays from and the words that name it.
void TimeOffRequestForm::readBalance(View &v, const Session &session) const
{
    // Without an organisation there is no owner, the balance stays empty and the form says it is
    // not available. The request can still be composed.
    if (session.organization)
        v.owner = AccountOwner{session.organization->organizationId, m_cell.userId};
    if (v.owner) {
        // Plain time off reads the account list only for its loading flag; its balance comes from
        // timeOffBalanceProvider. Vacation searches the list by account code and leaves the
        // balance empty if no such account exists.
        const AsyncValue<QList<AccountBalanceDto>> accounts = m_scope->read(userAccountsProvider(*v.owner));
        v.accountsLoading = accounts.isLoading();
        if (m_vacation) {
            if (accounts.hasValue()) {
                const QList<AccountBalanceDto> &list = accounts.value();
                const auto it = std::find_if(list.cbegin(), list.cend(), [](const AccountBalanceDto &b) {
                    return b.accountType.code == kVacationAccountCode;
                });
                if (it != list.cend())
                    v.balance = *it;
            }
        } else {
            v.balance = m_scope->read(timeOffBalanceProvider(*v.owner));
        }
    }
    v.label = m_vacation ? u"Urlaub"_s : timeOffLabelOf(v.balance);
    v.dayWord = m_vacation ? u"Urlaubstag"_s : v.label + u"-Tag"_s;
    v.balanceWord = m_vacation ? u"Urlaubsguthaben"_s : v.label + u"-Guthaben"_s;
    // For example "Urlaub beantragen" for one's own day and "Urlaub eintragen (gilt sofort)" for
    // somebody else's. The text serves as both the heading and the submit button's caption.
    v.actionText = v.label + (v.own ? u" beantragen"_s : u" eintragen (gilt sofort)"_s);
}

// The preview of the chosen option and the body it sends, when it can be sent.
void TimeOffRequestForm::previewChoice(View &v) const
{
    // An empty choice equals none of the options, so no branch runs and the View keeps an empty
    // preview, no credit and no body. The two duty options also require an entry, since their
    // branches dereference it.
    std::optional<TimeOffCreate> body;
    if (v.chosen == TimeOffCellOption::EarlyEnd && v.entry) {
        body = previewEarlyEnd(v);
    } else if (v.chosen == TimeOffCellOption::FullDay && v.entry) {
        v.credited = v.entry->workMinutes;
        v.preview.headline = timeOffMinutesText(v.entry->workMinutes) + u' ' + v.label + u" · ganzer Dienst frei"_s;
        v.preview.detail = describeDuty(*v.entry, v.type, true) + u" entfällt"_s;
        body = TimeOffCreate();
        body->kind = TimeOffKind::FullDay;
    } else if (v.chosen == TimeOffCellOption::FreeDay) {
        // With no duty there are no work minutes to credit, so the day's target takes their place,
        // and a missing target counts as 0. The body is still of kind FullDay, the same as for a
        // whole duty off.
        const qint64 target = dailyTargetMinutes(v.day, v.weeklyMinutes).value_or(0);
        v.credited = target;
        v.preview.headline = timeOffMinutesText(target) + u' ' + v.label + u" · "_s + v.dayWord;
        v.preview.detail = u"Kein Dienst eingetragen – angerechnet wird das Tagessoll (Wochenstunden / 5)."_s;
        body = TimeOffCreate();
        body->kind = TimeOffKind::FullDay;
    }
    // Fields common to all kinds. The account code is set for vacation, or for time off when the
    // balance's account is usable for it; otherwise it stays unset. userId is filled only for
    // somebody else's day.
    if (body) {
        body->date = m_cell.date;
        if (m_vacation)
            body->accountTypeCode = kVacationAccountCode;
        else if (v.balance && v.balance->accountType.timeOffUsable)
            body->accountTypeCode = v.balance->accountType.code;
        body->comment = m_comment->comment();
        if (!v.own)
            body->userId = m_cell.userId;
    }
    v.body = body;
}

// The typed new end checked against the duty; a body only for an end that fits.
std::optional<TimeOffCreate> TimeOffRequestForm::previewEarlyEnd(View &v) const
{
    // Expects v.entry to be set, which previewChoice() checks. Blank input gives the prompt
    // without an error; text that is no time gives the format error; a duty without a start or an
    // end gives the prompt again. Only a preview from checkEarlyEnd() leads to a body.
    const QString typed = m_newEnd->text();
    const std::optional<LocalTime> newEnd = CustomTime::parseTime(typed);
    std::optional<QString> error;
    std::optional<EarlyEndPreview> preview;
    if (!newEnd) {
        if (!typed.trimmed().isEmpty())
            error = u"Bitte als HH:mm angeben."_s;
    } else if (v.entry->startTime && v.entry->endTime) {
        const EarlyEndCheck check = checkEarlyEnd(*v.entry->startTime, *v.entry->endTime, v.entry->breakMinutes,
                                                  v.entry->workMinutes, *newEnd);
        error = check.error;
        preview = check.preview;
    }
    // Every case without a usable end meets here: the headline is the same prompt each time, and
    // the error, if there is one, goes into the detail and colours the box.
    if (!preview) {
        v.preview.headline = u"Neues Dienstende eintragen."_s;
        v.preview.detail = error.value_or(QString());
        v.preview.error = error.has_value();
        return std::nullopt;
    }
    v.preview.headline = timeOffMinutesText(preview->creditMinutes) + u' ' + v.label + u" · Dienst bis "_s
        + newEnd->toString() + (preview->nextDay ? u" (Folgetag)"_s : QString());
    QStringList parts{u"statt "_s + formatShiftTimes(v.entry->startTime, v.entry->endTime),
                      u"Arbeitszeit "_s + timeOffMinutesText(preview->workedMinutes)};
    // Mentioned only when leaving early does away with a break the duty had: 30 minutes before and
    // 0 now adds "ohne Pause", while a duty that never had a break adds nothing.
    if (preview->breakMinutes == 0 && v.entry->breakMinutes > 0)
        parts.append(u"ohne Pause"_s);
    v.preview.detail = parts.join(u" · "_s);
    v.credited = preview->creditMinutes;
    TimeOffCreate body;
    body.kind = TimeOffKind::EarlyEnd;
    body.newEnd = newEnd;
    return body;
}

void TimeOffRequestForm::showResult(const View &v)
{
    // Also resets m_body, which refresh() has just set, so nothing is left to send once the result
    // stands.
    hideForm();
    m_state->show();
    const bool own = v.own;
    // The link to the member's own requests is offered only for time off they asked for
    // themselves, not for vacation or an entry made for somebody else.
    const bool offerMine = own && !m_vacation;
    QPointer<ProviderScope> scope = m_scope;
    m_state->setContent(timeOffResultPanel(header(v, nullptr), *m_result,
                                           {.own = own, .personName = v.name, .offerMine = offerMine, .label = v.label},
                                           m_onClose, [scope] {
                                               if (scope)
                                                   openMyTimeOffRequests(*scope);
                                           },
                                           this));
}

QWidget *TimeOffRequestForm::header(const View &view, QWidget *parent) const
{
    // m_onClose is copied, not moved, because each rebuild creates a new heading that needs it
    // again.
    return new PanelHeading(view.actionText, cellTitle(view.name, m_cell.date), m_onClose, parent);
}

void TimeOffRequestForm::showForm(const View &v)
{
    auto *top = new QWidget;
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(DesignTokens::kSpaceM);
    topColumn->addWidget(header(v, top));
    topColumn->addWidget(dutyLine(v.entry, v.type, top));

    // No option fits the day. The heading and the duty line stay, a notice gives the reason, and
    // all inputs go away.
    if (!v.chosen) {
        // The first text fits a day without an entry or with a free one. Testing for the missing
        // entry first also guarantees that the second text can read the entry's label.
        const bool noTarget = !v.entry || v.category == ShiftCategory::Free;
        const QString text = noTarget
            ? u"An diesem Tag gibt es kein Tagessoll (Wochenende oder Feiertag) – kein "_s + v.dayWord + u" möglich."_s
            : u"Bei „"_s + v.entry->label() + u"“ ist kein "_s + v.label
                  + u" möglich (Abwesenheit oder Rufbereitschaft)."_s;
        auto *notice = new NoticeBox(text, NoticeTone::Info, {}, std::nullopt, top);
        notice->setObjectName(u"time-off-not-possible"_s);
        topColumn->addWidget(notice);
        m_top->setContent(top);
        m_top->show();
        m_timeSection->hide();
        m_middle->clear();
        m_middle->hide();
        m_comment->hide();
        m_bottom->clear();
        m_bottom->hide();
        return;
    }

    // A single option leaves nothing to choose, so the tabs appear from two options on.
    if (v.options.size() >= 2)
        topColumn->addWidget(optionTabs(v, top));
    m_top->setContent(top);
    m_top->show();

    const bool early = v.chosen == TimeOffCellOption::EarlyEnd;
    m_timeSection->setVisible(early);
    m_newEnd->setEnabled(!m_busy);
    // The picker's starting point when nothing usable is typed: worked out from the duty's end
    // with a 2-hour step, or 12:00 when that end is unknown.
    m_newEnd->setFallbackTime(m_entryEnd ? earlyEndSuggestion(*m_entryEnd, 2) : LocalTime(12, 0));
    // The chips count back from the duty's end, so they are disabled without one, and like the
    // other inputs they are locked while a send runs.
    for (QAbstractButton *chip : std::as_const(m_quick))
        chip->setEnabled(!m_busy && m_entryEnd.has_value());

    m_middle->setContent(middlePart(v));
    m_middle->show();

    m_comment->edit()->setPlaceholderText(v.own && !m_vacation ? u"z. B. Arzttermin"_s : QString());
    // The running send carries a copy of the comment, so the box is locked until the outcome is
    // known and what it shows stays what was sent.
    m_comment->edit()->setEnabled(!m_busy);
    m_comment->show();

    m_bottom->setContent(bottomPart(v));
    m_bottom->show();
}

// "Früher gehen" and the whole day as tabs, scrolling sideways when narrow.
QWidget *TimeOffRequestForm::optionTabs(const View &v, QWidget *parent)
{
    QList<PillTab> tabs;
    for (const TimeOffCellOption option : v.options) {
        // The full day and the free day share one caption and one object name; they differ only in
        // the option value used as the tab's id.
        if (option == TimeOffCellOption::EarlyEnd)
            tabs.append({int(option), u"Früher gehen"_s, Icon::Logout, u"time-off-option-early"_s});
        else
            tabs.append({int(option), u"Ganzer Tag mit "_s + v.label, Icon::EventBusy, u"time-off-option-full"_s});
    }
    // The choice is kept in m_selected because this tab bar is itself replaced by the next
    // rebuild. The error of an earlier send is dropped, as it concerned the previous choice.
    auto *bar = new PillTabs(tabs, int(*v.chosen), [this](const QVariant &value) {
        m_selected = TimeOffCellOption(value.toInt());
        m_error.reset();
        refresh();
    });
    bar->setObjectName(u"time-off-options"_s);
    auto *scroller = new QScrollArea(parent);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidget(bar);
    // Pinned to the bar's own height, since a scroll area would otherwise claim more vertical room
    // than a row of tabs needs.
    scroller->setFixedHeight(bar->sizeHint().height());
    scroller->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the automatic background fill on for the
    // widget it takes over.
    bar->setAutoFillBackground(false);
    return scroller;
}

// The preview, the balance on the day and, when it falls short, the warning.
QWidget *TimeOffRequestForm::middlePart(const View &v) const
{
    auto *middle = new QWidget;
    auto *middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(0, 0, 0, 0);
    middleColumn->setSpacing(DesignTokens::kSpaceS);
    middleColumn->addWidget(previewBox(v.preview, m_vacation, middle));
    const bool known = v.balance.has_value();
    // The balance is taken for the requested day, not for today. The 0 for an unknown balance is
    // only a placeholder: both the text and the warning check known first.
    const qint64 onDate = known ? balanceOnDate(*v.balance, m_cell.date) : 0;
    QString balanceText;
    if (!known)
        balanceText = v.balanceWord + (v.accountsLoading ? u" wird geladen …"_s : u" nicht verfügbar"_s);
    else if (m_vacation)
        balanceText = v.balanceWord + u" am "_s + formatDayMonth(m_cell.date) + u": "_s + timeOffMinutesText(onDate)
            + u" (Prognose)"_s;
    else
        balanceText = timeOffBalanceLine(v.label, m_cell.date, onDate);
    auto *balance = new TimeOffInfoLine(Icon::AccountBalanceWallet, balanceText, std::nullopt, middle);
    balance->setObjectName(u"time-off-balance"_s);
    middleColumn->addWidget(balance);
    // Strictly more than the balance: 480 minutes against 480 gives no warning, against 450 it
    // does. The warning informs only; the body stays and the request can still be sent.
    if (v.credited && known && *v.credited > onDate) {
        const QString text = u"Das Guthaben reicht nicht: "_s + timeOffMinutesText(onDate) + u" verfügbar, "_s
            + timeOffMinutesText(*v.credited) + u' ' + (v.own ? u"beantragt"_s : u"eingetragen"_s) + u". "_s
            + (v.own ? u"Du kannst trotzdem beantragen – die Stationsleitung sieht den Hinweis."_s
                     : u"Wird trotzdem eingetragen (Hinweis P04)."_s);
        auto *warning = new NoticeBox(text, NoticeTone::Warning, {}, std::nullopt, middle);
        warning->setObjectName(u"time-off-balance-warning"_s);
        middleColumn->addWidget(warning);
    }
    return middle;
}

// The note on who decides, the error of a refused send and the send button.
QWidget *TimeOffRequestForm::bottomPart(const View &v)
{
    auto *bottom = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(DesignTokens::kSpaceM);
    bottomColumn->addWidget(timeOffNote(v.own ? u"Die Stationsleitung entscheidet. Bis dahin bleibt der Plan unverändert."_s
                                              : u"Gilt sofort ohne Genehmigung – "_s + v.name + u" wird benachrichtigt."_s,
                                        bottom));
    // m_error is a member so that the message survives rebuilds, for instance while the user
    // types. It goes away with a change of tab or the next submit.
    if (m_error) {
        auto *error = new ErrorLine(ErrorLine::Look::Form, bottom, *m_error);
        error->setObjectName(u"time-off-error"_s);
        bottomColumn->addWidget(error);
    }
    std::function<void()> action;
    if (v.body) {
        // The action outlives the View, so it owns a copy of the body. That copy is current
        // because every input change builds a new button.
        const TimeOffCreate body = *v.body;
        action = [this, body] { submit(body); };
    }
    bottomColumn->addWidget(timeOffSubmitButton(v.actionText, m_busy, std::move(action), bottom));
    return bottom;
}

void TimeOffRequestForm::setQuickTime(int hours)
{
    // A rebuild may have lost the duty's end, and a send may be running; in both cases the field
    // must keep its text.
    if (!m_entryEnd || m_busy)
        return;
    m_newEnd->setText(earlyEndSuggestion(*m_entryEnd, hours).toString());
    m_newEnd->setError(std::nullopt);
    refresh();
}

// The body is taken by value because refresh() below replaces the button whose action holds the
// original. m_busy is set before that rebuild, so the inputs come out locked and a second click
// returns at once.
void TimeOffRequestForm::submit(TimeOffCreate body)
{
    if (m_busy)
        return;
    m_busy = true;
    m_error.reset();
    m_newEnd->setError(std::nullopt);
    refresh();
    // The task holds only a guarded pointer to the form, so if the form is gone when the task
    // runs, nothing is sent.
    runReported(this, [self = QPointer<TimeOffRequestForm>(this), body]() -> QCoro::Task<void> {
        if (self)
            co_await self->send(body);
    });
}

QCoro::Task<void> TimeOffRequestForm::send(TimeOffCreate body)
{
    // The form can be closed while the send is awaited, so after the co_await members are reached
    // only through this pointer, and only once it has been checked.
    QPointer<TimeOffRequestForm> self(this);
    const TimeOffSendOutcome outcome = co_await sendTimeOffRequest(m_scope, m_key.stationId, std::move(body), u"newEnd"_s);
    // Closed meanwhile: the commands have reloaded the lists anyway.
    if (!self)
        co_return;
    // Cleared before the final refresh(), which would otherwise build the form locked again. A
    // result switches that refresh to the result panel; an error leaves the form open with the
    // typed values for another try.
    self->m_busy = false;
    if (outcome.result)
        self->m_result = outcome.result;
    self->m_error = outcome.error;
    if (outcome.fieldError)
        self->m_newEnd->setError(outcome.fieldError);
    self->refresh();
}

QCoro::Task<void> openTimeOffRequest(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell,
                                     std::optional<TimeOffCellOption> option)
{
    // Named first: a lambda inside the co_await expression is destroyed twice (GCC 12).
    TimeOffFormMaker make = [key, cell, option](ProviderScope &on, std::function<void()> close) {
        // The option only preselects a tab: if it is empty or not on offer for the cell, the form
        // takes the first one offered. Key, cell and option are captured by value, so the maker
        // depends on nothing of the caller's.
        return new TimeOffRequestForm(on, key, cell, option, false, std::move(close));
    };
    co_await openTimeOffSheet(context, scope, std::move(make));
}

QCoro::Task<void> openVacationRequest(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell)
{
    // Named first: a lambda inside the co_await expression is destroyed twice (GCC 12).
    TimeOffFormMaker make = [key, cell](ProviderScope &on, std::function<void()> close) {
        // No option is preselected, and the true switches the form to vacation, with the vacation
        // account, its own wording and no early end.
        return new TimeOffRequestForm(on, key, cell, std::nullopt, true, std::move(close));
    };
    co_await openTimeOffSheet(context, scope, std::move(make));
}
