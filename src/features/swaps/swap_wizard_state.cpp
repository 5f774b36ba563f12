/*
 * Holds what the member has picked while arranging a swap and asks the server about it. Loading
 * options, previewing and sending each run as a coroutine that updates the shared Fields and emits
 * changed(). Picking a colleague discards the option and preview chosen before, and picking an
 * option starts a new preview. Options and previews carry a request counter, so a late answer
 * cannot overwrite newer state, while sending is guarded by a flag. The plan is read afresh for
 * each operation, and nothing is requested without one.
 */
#include "features/swaps/swap_wizard.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/theme/text_color.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/roster/staffing_rules.h"
#include "features/swaps/swap_commands.h"
#include "features/swaps/swap_display_rules.h"
#include "features/swaps/swap_displays.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

// The wizard's state: the colleague and option chosen, the options and the
// preview the server answered, and the request sent.

SwapWizardState::SwapWizardState(ProviderScope &scope, PlanKey key, QDate myDate, std::optional<qint64> targetUserId,
                                 QDate theirDate, std::function<void()> close, QWidget *wizard)
    : QObject(wizard), m_scope(&scope), m_key(key), m_targetInput(targetUserId), m_close(std::move(close)),
      m_wizard(wizard)
{
    m_fields.myDate = myDate;
    m_fields.theirDate = theirDate;
    // A target is preselected even without a day of theirs. Nothing is requested here, so options
    // arrive only after a call to loadOptions().
    m_fields.colleagueId = targetUserId;
}

MonthPlanPtr SwapWizardState::plan() const
{
    // The shared pointer keeps the plan alive, so callers hold it in a local for as long as they
    // use a person pointer taken from it.
    const AsyncValue<MonthPlanPtr> value = m_scope->read(planControllerProvider(m_key));
    return value.hasValue() ? value.value() : nullptr;
}

std::optional<qint64> SwapWizardState::myUserId() const
{
    const std::optional<Session> session = m_scope->read(sessionProvider);
    return session ? std::optional<qint64>(session->user.id) : std::nullopt;
}

bool SwapWizardState::colleagueFixed() const
{
    // Both parts are needed: a target without a day is only a preselection, and runLoadOptions()
    // then asks without naming a colleague.
    return m_fields.theirDate.isValid() && m_targetInput.has_value();
}

SwapOptionView SwapWizardState::optionView() const
{
    // The colleague's day is tested first, so it decides when both days are set. With neither day
    // the result is Both.
    if (m_fields.theirDate.isValid())
        return SwapOptionView::Give;
    if (m_fields.myDate.isValid())
        return SwapOptionView::Take;
    return SwapOptionView::Both;
}

std::optional<QString> SwapWizardState::nameOf(qint64 userId) const
{
    // The plan's name wins; the options answer fills in for a colleague the plan does not list or
    // while no plan is held.
    if (const MonthPlanPtr held = plan()) {
        if (const PlanEmployeeDto *person = held->employeeById(userId))
            return person->displayName;
    }
    if (m_fields.options) {
        if (const auto entry = m_fields.options->colleague(userId))
            return entry->user.displayName;
    }
    return std::nullopt;
}

QString SwapWizardState::colleagueName() const
{
    return m_fields.colleagueId ? nameOf(*m_fields.colleagueId).value_or(QString()) : QString();
}

bool SwapWizardState::colleagueIsFemale() const
{
    if (!m_fields.colleagueId)
        return false;
    std::optional<Gender> gender;
    const MonthPlanPtr held = plan();
    if (const PlanEmployeeDto *person = held ? held->employeeById(*m_fields.colleagueId) : nullptr)
        gender = person->gender;
    else if (const auto entry = colleagueEntry())
        gender = entry->user.gender;
    // An optional that is still empty compares unequal to Female, so an unknown colleague yields
    // false.
    return gender == Gender::Female;
}

QString SwapWizardState::qualification(qint64 userId) const
{
    const MonthPlanPtr held = plan();
    const PlanEmployeeDto *person = held ? held->employeeById(userId) : nullptr;
    return person ? employeeQualificationLine(*person, false) : QString();
}

std::optional<SwapColleagueOptionsDto> SwapWizardState::colleagueEntry() const
{
    if (!m_fields.options || !m_fields.colleagueId)
        return std::nullopt;
    return m_fields.options->colleague(*m_fields.colleagueId);
}

QList<SwapOptionDto> SwapWizardState::colleagueOptions() const
{
    const auto entry = colleagueEntry();
    return entry ? entry->options : QList<SwapOptionDto>();
}

bool SwapWizardState::sameOption(const SwapOptionDto &a, const SwapOptionDto &b)
{
    // The pair of days identifies an option. Other fields are ignored, so the same swap is
    // recognised again in a newly loaded answer.
    return a.myDate == b.myDate && a.theirDate == b.theirDate;
}

void SwapWizardState::loadOptions()
{
    (void)runLoadOptions();
}

QCoro::Task<void> SwapWizardState::runLoadOptions()
{
    const MonthPlanPtr held = plan();
    // Without an open plan the fields stay as they were, including options already held.
    if (!held || held->status() == PlanStatus::Closed)
        co_return;
    // If load 1 is still running when load 2 starts, answer 1 finds the counter at 2 and is
    // dropped. The loading flag then stays on until load 2 ends.
    const int seq = ++m_fields.optionsRequestSeq;
    m_fields.optionsLoading = true;
    m_fields.optionsError = nullptr;
    emit changed();
    SwapOptionsRequest request;
    if (m_fields.myDate.isValid())
        request.myDate = m_fields.myDate;
    if (m_fields.theirDate.isValid())
        request.theirDate = m_fields.theirDate;
    if (colleagueFixed())
        request.targetUserId = m_fields.colleagueId;
    const auto commands = m_scope->read(swapCommandsProvider);
    const QPointer<SwapWizardState> self(this);
    std::optional<SwapOptionsDto> answer;
    std::exception_ptr failure;
    try {
        answer = co_await commands->options(held->id(), std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // The state may be deleted during the wait, so self is tested before any member is read.
    if (!self || m_fields.optionsRequestSeq != seq)
        co_return;
    // A failure leaves earlier options in place beside the error.
    if (answer)
        m_fields.options = std::move(answer);
    else
        m_fields.optionsError = failure;
    m_fields.optionsLoading = false;
    emit changed();
}

void SwapWizardState::chooseColleague(std::optional<qint64> userId)
{
    m_fields.colleagueId = userId;
    m_fields.option.reset();
    m_fields.onlyClean = false;
    m_fields.preview.reset();
    m_fields.previewError = nullptr;
    // A preview still under way belongs to the previous colleague.
    ++m_fields.previewRequestSeq;
    // The superseded preview returns without touching this flag, so it has to be cleared here.
    m_fields.previewLoading = false;
    // Going back to no colleague empties the search; picking one keeps it. The message text
    // survives both.
    if (!userId)
        m_fields.searchText.clear();
    emit changed();
}

void SwapWizardState::choose(std::optional<SwapOptionDto> option)
{
    m_fields.option = std::move(option);
    m_fields.preview.reset();
    m_fields.previewError = nullptr;
    // Also needed when the option was cleared: runPreview() then requests nothing, but still drops
    // a running preview and emits changed().
    refreshPreview();
}

void SwapWizardState::refreshPreview()
{
    (void)runPreview();
}

QCoro::Task<void> SwapWizardState::runPreview()
{
    // Counted before the checks, so even a call that sends nothing invalidates the preview under
    // way.
    const int seq = ++m_fields.previewRequestSeq;
    const MonthPlanPtr held = plan();
    if (!held || !m_fields.colleagueId || !m_fields.option) {
        m_fields.previewLoading = false;
        emit changed();
        co_return;
    }
    m_fields.previewLoading = true;
    emit changed();
    SwapCreate request{*m_fields.colleagueId, m_fields.option->dates, std::nullopt};
    const auto commands = m_scope->read(swapCommandsProvider);
    const QPointer<SwapWizardState> self(this);
    std::optional<SwapPreviewDto> answer;
    std::exception_ptr failure;
    try {
        answer = co_await commands->preview(held->id(), std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_fields.previewRequestSeq != seq)
        co_return;
    if (answer)
        m_fields.preview = std::move(answer);
    else
        m_fields.previewError = failure;
    m_fields.previewLoading = false;
    emit changed();
}

void SwapWizardState::setOnlyClean(bool on)
{
    if (m_fields.onlyClean == on)
        return;
    m_fields.onlyClean = on;
    emit changed();
}

void SwapWizardState::setSearchText(const QString &text)
{
    if (m_fields.searchText == text)
        return;
    m_fields.searchText = text;
    emit changed();
}

void SwapWizardState::send()
{
    (void)runSend();
}

QCoro::Task<void> SwapWizardState::runSend()
{
    const MonthPlanPtr held = plan();
    // The sending flag makes a second call during the request do nothing.
    if (!held || !m_fields.colleagueId || !m_fields.option || m_fields.sending)
        co_return;
    m_fields.sending = true;
    emit changed();
    // Surrounding blanks are cut, and a message of blanks only is sent as none: " Danke " becomes
    // "Danke", while "   " ends as nullopt.
    const QString message = m_fields.messageText.trimmed();
    SwapCreate request{*m_fields.colleagueId, m_fields.option->dates,
                       message.isEmpty() ? std::nullopt : std::optional<QString>(message)};
    const auto commands = m_scope->read(swapCommandsProvider);
    const QPointer<SwapWizardState> self(this);
    std::exception_ptr failure;
    try {
        (void)co_await commands->create(held->id(), std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        const QString name = nameOf(*m_fields.colleagueId).value_or(u"deinen Kollegen"_s);
        // The close action deletes the sheet and this state with it.
        const QPointer<QWidget> window = m_wizard ? m_wizard->window() : nullptr;
        // A local copy, because m_close is destroyed with the state while the function may still
        // be running. The name and window are fetched beforehand for the same reason.
        const auto close = m_close;
        close();
        if (window) {
            hideCurrentSnackBar(window);
            showInfoSnackBar(window, u"Tauschanfrage an %1 gesendet."_s.arg(name));
        }
        if (self && m_fields.sending) {
            m_fields.sending = false;
            emit changed();
        }
        co_return;
    }
    // The controls are usable again before the failure is shown.
    m_fields.sending = false;
    emit changed();
    // No member is used after this wait, because the sheet may close during it.
    co_await showSwapError(QPointer<QWidget>(m_wizard.data()), failure);
}
