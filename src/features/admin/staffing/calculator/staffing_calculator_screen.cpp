/*
 * Runs the calculator page around one editable draft. A provider value is loaded into the draft,
 * an edit marks the page dirty and starts a delayed preview, and the answer replaces the shown
 * state while the draft stays; a save loads its answer into both. One counter makes older previews
 * worthless, and a version number tells the redraw when the result cards need new content.
 * Provider values that arrive while the page is dirty wait until it is clean again. The screen
 * around it swaps the page when the station or the right to administer it changes.
 */
#include "features/admin/staffing/calculator/staffing_calculator_screen.h"

#include "core/widgets/paint_helpers.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/calculator/staffing_suggestion.h"
#include "features/admin/staffing/calculator/calculator_legal.h"
#include "features/admin/staffing/calculator/calculator_results.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/navigator_stack.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kCalculatorTitle = u"Besetzungsvorgaben-Rechner"_s;
const QString kStaleNotice = u"Ergebnis zeigt den letzten gültigen Stand – bitte die markierten Felder prüfen."_s;
constexpr int kCalculatorMargin = DesignTokens::kSpaceL;

// Two states count as the same when their JSON texts are equal, so a field missing from toJson
// would not be noticed as a change.
QByteArray calculatorFingerprint(const StaffingCalculatorDto &state)
{
    return QByteArray::fromStdString(state.toJson().dump());
}

// Starts without margins; callers that need some set them on the returned layout.
QVBoxLayout *calculatorColumn(QWidget *widget, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

// One shared object, handed out by reference and read at the moment of use. A change to it
// therefore applies from the next preview or scroll on, without a new page.
CalculatorTimings &calculatorTimings()
{
    static CalculatorTimings timings;
    return timings;
}

// Matches residents[0] to residents[7] and the same for ratios. Anchors and the single digit keep
// out residents[8] and residents[10].
const QRegularExpression &calculatorIndexedField()
{
    static const QRegularExpression pattern(u"^(residents|ratios)\\[[0-7]\\]$"_s);
    return pattern;
}

// Tells whether a server error has a field to stand at. The two switches, overrideLimits and
// planCheck, are not listed, so an error on them goes into the general notice instead. A new input
// field has to be entered here too.
bool isKnownCalculatorField(const QString &key)
{
    static const QStringList named = {
        CalculatorField::additionalFte,   CalculatorField::additionalFteNote, CalculatorField::reductionPercent,
        CalculatorField::reductionReason, CalculatorField::dgkpMinShare,      CalculatorField::supportMaxShare,
        CalculatorField::fullTimeHoursPerWeek, CalculatorField::notes,
    };
    return calculatorIndexedField().match(key).hasMatch() || named.contains(key);
}

QString calculatorLegalReference(const LegalBasisDto &legal)
{
    return u"Rechtsgrundlage: "_s + legalShortTitle(legal) + u" § 4 · "_s + legal.version;
}

// --- bottom bar ----------------------------------------------------------------------------------

CalculatorBottomBar::CalculatorBottomBar(std::function<void()> showResults, std::function<void()> save, QWidget *parent)
    : QWidget(parent),
      m_bar(new AdminSaveBar({.bar = u"calc-save-bar"_s, .state = u"calc-save-state"_s, .discard = {},
                              .save = u"calc-save"_s},
                             std::move(save), {}, this)),
      m_result(new ContentButton(this)), m_resultFigure(nullptr)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_result->setObjectName(u"calc-bar-result"_s);
    // A button styled as text that holds its own label, so that the figure can be bold.
    setThemeVariant(m_result, ThemeVariant::TextButton);
    m_result->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_result);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_resultFigure = plainLabel(QString(), m_result, tokens.textPrimary(), 0, true);
    m_resultFigure->setWordWrap(false);
    // The label lies on top of the button, so without this it could take the click before the
    // button sees it.
    m_resultFigure->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_resultFigure);
    row->addStretch(1);
    connect(m_result, &QPushButton::clicked, this, [showResults = std::move(showResults)] {
        if (showResults)
            showResults();
    });
    // Stays hidden until setState has a result to link to.
    m_result->hide();
    m_bar->addAboveState(m_result);
    auto *column = calculatorColumn(this, 0);
    column->addWidget(m_bar);
    // The state stays on one line; the whole text is its tool tip.
    m_bar->stateLabel()->setWordWrap(false);
    // The cut depends on the label's width, so its resizes are watched and the text is cut anew.
    m_bar->stateLabel()->installEventFilter(this);
}

// Chooses the state text by rank: unsaved changes first, then a state that was never stored, then
// the time and person of the last save. The pointer in the state is read during this call and not
// kept.
void CalculatorBottomBar::setState(const State &state)
{
    AdminSaveBar::State bar;
    if (state.dirty) {
        bar.text = u"Ungespeicherte Änderungen"_s;
        bar.tone = AdminSaveBar::Tone::Amber;
    } else if (!state.shown || !state.shown->saved || !state.shown->updatedAt) {
        bar.text = u"Noch nicht gespeichert – Gesetzeswerte"_s;
    } else {
        bar.text = u"Gespeichert "_s + formatTimestamp(*state.shown->updatedAt);
        if (state.shown->updatedBy)
            bar.text += u" · "_s + state.shown->updatedBy->displayName;
    }
    // A state that was never saved can be stored without any edit, which makes the statutory
    // values the station's own. Once it is saved, the button needs a change.
    bar.canSave = state.dirty || (state.shown && !state.shown->saved);
    bar.saving = state.saving;
    m_bar->setState(bar);
    // The full text is kept apart because the label may hold a shortened one, from which a wider
    // label could not be filled again.
    m_stateText = bar.text;
    setPlainToolTip(m_bar->stateLabel(), bar.text);
    // Comes after the bar has taken its state and the full text is stored, as it cuts that text to
    // the current width.
    elide();
    // Needs both a layout in which the results are out of sight and a state to take the figure
    // from.
    const bool link = state.showResultLink && state.shown;
    m_result->setVisible(link);
    if (link) {
        const QString figure = u"Mind. "_s + formatFte(state.shown->result.requiredFte);
        m_resultFigure->setText(figure);
        m_result->setAccessibleName(figure + u", zum Ergebnis"_s);
    }
}

// Watches without consuming: the resize goes on to the label after the text has been cut.
bool CalculatorBottomBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar->stateLabel() && event->type() == QEvent::Resize)
        elide();
    return QWidget::eventFilter(watched, event);
}

// One line, cut with an ellipsis; the whole text stays its tool tip and accessible name.
void CalculatorBottomBar::elide()
{
    QLabel *label = m_bar->stateLabel();
    // A label that is not laid out yet can be very narrow; the lower bound keeps the width from
    // being negative.
    const QString shown = label->fontMetrics().elidedText(m_stateText, Qt::ElideRight, std::max(0, label->width()));
    // Setting a text can bring on a new layout and with it another resize, which would lead back
    // here. An equal text is therefore left alone.
    if (label->text() != shown)
        label->setText(shown);
}

// --- the page ------------------------------------------------------------------------------------

CalculatorPage::CalculatorPage(ProviderScope &scope, qint64 stationId, std::optional<QString> stationName,
                                 QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_stationId(stationId), m_stationName(std::move(stationName)),
      m_guard(scope.read(adminLeaveGuardProvider)), m_save(new DraftSave(this, [this] { redraw(); })),
      m_calculator(scope, staffingCalculatorProvider,
                   [this](const AsyncValue<StaffingCalculatorDto> &value) { takeValue(value); })
{
    setObjectName(u"calculator-"_s + QString::number(stationId));
    // Fires once per start. _schedulePreview stops and starts it again on each change, so a run of
    // quick keystrokes ends in a single preview.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { _preview(); });

    auto *back = new QToolButton;
    back->setObjectName(u"calc-back"_s);
    back->setIcon(tintedIcon(Icon::ArrowBack, DesignTokens::of(this).textPrimary()));
    back->setAccessibleName(u"Zurück"_s);
    back->setToolTip(u"Zurück"_s);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, [this] { _leave(); });

    auto *body = new QWidget;
    auto *column = calculatorColumn(body, 0);
    // Loading and a failed first load; once the editor stands, the page keeps what it took over.
    m_view = new AsyncValueView<StaffingCalculatorDto>(
        [this](const StaffingCalculatorDto &, QWidget *) { return m_editor; }, [this] { m_calculator.invalidate(); },
        body);
    m_view->setLoadingLabel(u"Rechner wird geladen …"_s);
    m_view->setSkeleton(SkeletonVariant::Form);
    column->addWidget(m_view, 1);
    m_bar = new CalculatorBottomBar([this] { _showResults(); }, [this] { save(); }, body);
    // Nothing can be saved before a draft exists; build shows the bar.
    m_bar->hide();
    column->addWidget(m_bar);

    ShellScaffoldOptions options;
    options.title = kCalculatorTitle;
    options.leading = back;
    auto *layout = calculatorColumn(this, 0);
    layout->addWidget(new ShellScaffold(scope, options, body, this));

    // A back step while dirty asks first (and leaves by itself).
    NavigatorStack::guardBack(this, [this] {
        // False lets the step go ahead. True means it is handled here: _leave asks and then closes
        // the page itself.
        if (!m_dirty)
            return false;
        _leave();
        return true;
    });
    // So does a move that drops the page (the branch chosen again in the rail).
    NavigatorStack::guardLeave(this, [this](std::function<void()> proceed) {
        if (!m_dirty)
            return false;
        // The page can be deleted while the question is open. The lambda therefore holds a guarded
        // pointer to it and its own share of the guard, and tests the pointer before touching the
        // page.
        const QPointer<CalculatorPage> self(this);
        const std::shared_ptr<AdminLeaveGuard> guard = m_guard;
        runReported(this, [self, guard, proceed]() -> QCoro::Task<void> {
            const bool leave = co_await guard->confirmLeave(self, self.data());
            if (!self || !leave)
                co_return;
            // The page must be clean before the move goes on. Clearing the flag can still take
            // over a waiting provider value; retire then stops the timer and outdates any request
            // before proceed runs.
            self->_setDirty(false);
            self->retire();
            proceed();
        });
        return true;
    });
    // Last on purpose: a value may reach takeValue from here on, and that uses the view and the
    // bar created above.
    m_calculator.follow(stationId);
}

CalculatorPage::~CalculatorPage()
{
    // Takes the page's mark off the leave guard, so the guard does not go on holding a deleted
    // page as dirty.
    retire();
    if (m_draft)
        m_draft->dispose();
}

bool CalculatorPage::isSaving() const
{
    return m_save->isSaving();
}

// Ends the page's part in everything that outlives a single call: the waiting timer, requests on
// their way and the guard's mark. It may run several times, as closing the page and later deleting
// it both do.
void CalculatorPage::retire()
{
    m_timer.stop();
    ++m_counter;  // an answer still on its way changes nothing
    if (m_guard)
        m_guard->mark(this, false);
}

// Receives each change of the provider. A value is stored in any case but taken over only while
// nothing is unsaved, so a refresh cannot overwrite what someone is typing; a later value replaces
// one still waiting.
void CalculatorPage::takeValue(const AsyncValue<StaffingCalculatorDto> &value)
{
    if (value.hasValue()) {
        m_pending = value.value();
        if (!m_dirty)
            takePending();
        return;
    }
    // Loading and failure reach the view only before the first draft. After that the editor stays,
    // and a failed refresh does not replace it.
    if (!m_draft)
        m_view->setValue(value);
}

// Takes over the stored provider value unless it is the one taken last. It is called both when a
// value arrives and when the page becomes clean.
void CalculatorPage::takePending()
{
    if (!m_pending)
        return;
    const QByteArray print = calculatorFingerprint(*m_pending);
    if (m_lastTaken == print)
        return;
    // Must be set before sync. That calls _setDirty(false), which comes back here, and the
    // matching fingerprint is what ends the circle.
    m_lastTaken = print;
    // A copy, so that the reference sync works with does not depend on m_pending staying
    // unchanged.
    const StaffingCalculatorDto state = *m_pending;
    sync(state);
}

// Makes a server state the page's new baseline, in draft, shown result and saved signature alike.
// Errors from earlier input are dropped, since they spoke about values that are now replaced.
void CalculatorPage::sync(const StaffingCalculatorDto &state)
{
    const bool first = !m_draft;
    if (first)
        m_draft = std::make_unique<CalculatorDraft>(state.defaults);
    m_draft->load(state.input, state.defaults);
    m_shown = state;
    // Tells redraw that the result cards are out of date; a new m_shown without a new version
    // would stay invisible there.
    ++m_shownVersion;
    // Taken after load, so it describes the draft as stored. _changed compares against it to tell
    // whether anything is unsaved.
    m_savedSignature = m_draft->signature();
    m_serverErrors.clear();
    m_error.reset();
    // The editor is built once, after draft and shown state are set, because build reads both.
    if (first)
        build();
    _setDirty(false);
    redraw();
}

// Keeps the flag and the leave guard's mark in step. Becoming clean is also the moment to take
// over a provider value that was held back, so a call with false can load the draft anew.
void CalculatorPage::_setDirty(bool dirty)
{
    m_dirty = dirty;
    if (m_guard)
        m_guard->mark(this, dirty);
    if (!dirty && m_draft)
        takePending();
}

// Follows every edit, once the draft holds the new value: clears the server messages the edit has
// overtaken, works out anew whether the page is dirty, and plans a preview.
void CalculatorPage::_changed(const QString &key, bool now)
{
    if (!m_draft)
        return;
    m_serverErrors.remove(key);
    // Percentage and limit switch both bear on the reduction, so changing either one clears the
    // server's messages on the percentage and on its reason.
    if (key == CalculatorField::reductionPercent || key == CalculatorField::overrideLimits) {
        m_serverErrors.remove(CalculatorField::reductionPercent);
        m_serverErrors.remove(CalculatorField::reductionReason);
    }
    // A new minimum for DGKP also drops the message on the support share. The other way round, a
    // change of the support share clears just its own.
    if (key == CalculatorField::dgkpMinShare)
        m_serverErrors.remove(CalculatorField::supportMaxShare);
    m_error.reset();
    // Dirty means different from the baseline, not touched: typing 5 over 4 and then 4 again makes
    // the page clean, as far as the signature is the same.
    _setDirty(m_draft->signature() != m_savedSignature);
    // Switches and resets are finished at once and ask for no delay, while typing waits for the
    // debounce time. Both go through the timer, so an earlier wait is replaced.
    _schedulePreview(now ? std::chrono::milliseconds(0) : calculatorTimings().previewDebounce);
    redraw();
}

// The two switches are written to the draft here, before _changed compares signatures; in the
// other order the change would be missed.
void CalculatorPage::_switch(const QString &key, bool on)
{
    if (!m_draft)
        return;
    if (key == CalculatorField::overrideLimits)
        m_draft->overrideLimits = on;
    else if (key == CalculatorField::planCheck)
        m_draft->planCheck = on;
    _changed(key, true);
}

void CalculatorPage::_reset(const QString &key)
{
    if (m_draft)
        m_draft->reset(key);
    _changed(key, true);
}

// Refused while a save runs, because the save's answer replaces the draft and the reset would be
// lost.
void CalculatorPage::_resetAll()
{
    if (!m_draft || m_save->isSaving())
        return;
    runReported(this, [this] { return resetAllTask(); });
}

QCoro::Task<void> CalculatorPage::resetAllTask()
{
    // A copy: the coroutine waits for the dialog below, and the draft may be gone or reloaded by
    // then.
    const CalculatorDefaults defaults = m_draft->defaults();
    QStringList ratios;
    // Lists the ratio of each level in order, so the question names the very values the reset will
    // put in.
    for (int level = 0; level < CalculatorDraft::levelCount; ++level)
        ratios << formatDecimalCompact(m_draft->defaultRatio(level), 3);
    // The default reduction is the server's and need not be 0.
    const QString message = u"Verhältnisse je Pflegegeldstufe (§ 4 Abs. 1: "_s + ratios.join(u" · "_s)
        + u"), Unterschreitung ("_s + formatDecimalCompact(defaults.reductionPercent, 3) + u" %), DGKP-Anteil ("_s
        + formatDecimalCompact(defaults.dgkpMinShare, 3) + u" %), Betreuung/Hilfe ("_s
        + formatDecimalCompact(defaults.supportMaxShare, 3) + u" %) und Vollzeit ("_s
        + formatDecimalCompact(defaults.fullTimeHoursPerWeek, 3)
        + u" h) werden zurückgesetzt. Bewohner, § 5-Mehrbedarf und Notizen bleiben. Gespeichert wird erst mit „Speichern“."_s;
    const QPointer<CalculatorPage> self(this);
    const bool confirmed = co_await awaitConfirmDialog(this, u"Auf Gesetzeswerte zurücksetzen?"_s, message,
                                                       u"Zurücksetzen"_s, {.cancelLabel = u"Abbrechen"_s});
    // Everything is tested again after the wait, as the page may have been deleted or a save begun
    // while the dialog was open. The page pointer comes first, since the other tests read members.
    if (!self || !confirmed || !m_draft || m_save->isSaving())
        co_return;
    m_draft->resetAll();
    m_serverErrors.clear();
    // One call stands for all reset fields: the signature covers the whole draft and the server
    // errors are already cleared, so the key passed makes no difference to them.
    _changed(CalculatorField::reductionPercent, true);
}

// Replaces whatever preview was planned or on its way. The counter goes up even when the draft is
// invalid, so that an answer to older input cannot appear beside the fields now marked.
void CalculatorPage::_schedulePreview(std::chrono::milliseconds delay)
{
    m_timer.stop();
    ++m_counter;
    // Only a draft that passes the local validation is sent. Otherwise the last result stays and
    // redraw marks it as stale.
    if (m_draft && m_draft->validate().isEmpty()) {
        m_timer.start(delay);
        // Set when the wait begins, not when the request leaves, so the ring also covers the
        // debounce time.
        m_updating = true;
    } else {
        m_updating = false;
    }
}

void CalculatorPage::_preview()
{
    if (!m_draft)
        return;
    runReported(this, [this] { return previewTask(); });
}

QCoro::Task<void> CalculatorPage::previewTask()
{
    // The number is this request's ticket. If it is 6 and another edit raises the counter to 7
    // before the answer comes, the answer is dropped at the comparison below.
    const int number = ++m_counter;
    if (!m_scope) {
        // Nothing comes: the mark that an answer is on its way goes.
        m_updating = false;
        redraw();
        co_return;
    }
    const QPointer<CalculatorPage> self(this);
    // Held by the coroutine itself, so the commands object stays alive during the wait even if the
    // page is deleted.
    const std::shared_ptr<AdminCommands> commands = m_scope->read(adminCommandsProvider);
    // Built before the wait, so the request carries the draft as it was when the timer fired.
    CalculatorInput input = m_draft->toInput();
    std::optional<StaffingCalculatorDto> answer;
    // The failure is kept instead of handled in the catch block, so that the test for an outdated
    // request applies to failures as well as to answers.
    std::exception_ptr failure;
    try {
        QCoro::Task<StaffingCalculatorDto> request = commands->previewStaffingCalculator(m_stationId, std::move(input));
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested before the counter, which is a member of the page. An outdated request
    // also leaves m_updating alone, as that flag then belongs to the later change.
    if (!self || m_counter != number)
        co_return;  // a later change, preview or save came in between
    if (answer) {
        // Only the shown result changes. Draft and saved signature stay, so the page remains dirty
        // after a preview and nothing typed is overwritten.
        m_shown = std::move(*answer);
        ++m_shownVersion;
        m_serverErrors.clear();
        m_error.reset();
    } else {
        applyError(failure);
    }
    m_updating = false;
    redraw();
}

// Hands the steps of a save to DraftSave as callbacks. Answer and commands object lie in shared
// pointers because separate callbacks fill and read them, and one of them is a coroutine that
// outlasts this call.
void CalculatorPage::save()
{
    const auto stored = std::make_shared<StaffingCalculatorDto>();
    const auto commands = std::make_shared<std::shared_ptr<AdminCommands>>();
    m_save->run({
        .check = [this] {
            if (!m_draft || !m_scope)
                return false;
            // A preview on its way or waiting is dropped: the save's answer is the newest.
            m_timer.stop();
            ++m_counter;
            m_updating = false;
            // Local errors end the save before any request. The preview is already dropped by
            // then, so the ring has to go out too, which the redraw below sees to.
            if (m_draft->validate().isEmpty())
                return true;
            m_error = u"Bitte die markierten Felder prüfen."_s;
            redraw();
            return false;
        },
        .begin = [this, commands] {
            *commands = m_scope->read(adminCommandsProvider);
            m_error.reset();
        },
        .write = [this, stored, commands]() -> QCoro::Task<bool> {
            // The request takes the draft's input before the wait begins.
            QCoro::Task<StaffingCalculatorDto> request =
                (*commands)->saveStaffingCalculator(m_stationId, m_draft->toInput());
            *stored = co_await std::move(request);
            co_return true;
        },
        // A save's answer is always taken over: nothing could be typed meanwhile.
        .saved = [this, stored] {
            // Loads the stored state into the draft and takes its signature, which makes the page
            // clean.
            sync(*stored);
            return u"Besetzungsvorgaben-Rechner gespeichert."_s;
        },
        .failed = [this](std::exception_ptr failure) { applyError(failure); },
    });
}

// Sorts a failure into messages at fields and one general text. It changes state only; showing it
// is left to the redraw that follows.
void CalculatorPage::applyError(std::exception_ptr failure)
{
    const std::exception_ptr inner = unwrapError(failure);
    const std::optional<ApiException> api = asApiException(inner);
    // Without field errors the failure goes to the general notice at the end, and messages already
    // at fields are left standing.
    if (api && !api->fieldErrors().isEmpty()) {
        m_serverErrors.clear();
        QStringList unplaced;
        for (const auto &[key, message] : api->fieldErrors()) {
            // The first message for a key is kept, and later ones for the same key are ignored.
            if (!m_serverErrors.contains(key))
                m_serverErrors.insert(key, message);
            // A message without a field of its own goes into the general text. It is kept in
            // m_serverErrors as well, so it still counts when redraw decides whether the result is
            // stale.
            if (!isKnownCalculatorField(key))
                unplaced << message;
        }
        // With every message at its field, a general text would only say the same again.
        if (unplaced.isEmpty()) {
            m_error.reset();
        } else {
            // The server's own message leads, when it gave one.
            if (const QString lead = api->message().trimmed(); !lead.isEmpty())
                unplaced.prepend(lead);
            // A lead "A" and one unplaced message "B" give "A B" in a single notice.
            m_error = unplaced.join(u" "_s);
        }
        return;
    }
    m_error = describeError(inner);
}

void CalculatorPage::_leave()
{
    runReported(this, [this] { return leaveTask(); });
}

QCoro::Task<void> CalculatorPage::leaveTask()
{
    const QPointer<CalculatorPage> self(this);
    const std::shared_ptr<AdminLeaveGuard> guard = m_guard;
    // Asked through the guard in every case, dirty or not; the guard decides whether there is a
    // question to put.
    const bool leave = co_await guard->confirmLeave(this, this);
    if (!self || !leave)
        co_return;
    // Done before closing, because the back guard set in the constructor would otherwise stop the
    // step and ask again.
    _setDirty(false);
    _close();
}

// Goes back where there is something to go back to, else to the staffing list, for instance when
// the page was opened directly. Callers clear the dirty flag first.
void CalculatorPage::_close()
{
    retire();
    if (!m_scope)
        return;
    const std::shared_ptr<AppRouter> router = m_scope->read(appRouterProvider);
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(u"/admin/staffing"_s);
}

void CalculatorPage::_adopt()
{
    if (!m_shown)
        return;
    runReported(this, [this] { return adoptTask(); });
}

QCoro::Task<void> CalculatorPage::adoptTask()
{
    // Worked out before the dialog opens and passed on unchanged after it, so what is adopted is
    // what the question named, even if a preview arrives meanwhile.
    const StaffingSuggestion suggestion = StaffingSuggestion::of(m_stationId, m_shown->result);
    // Nothing to suggest, so the page stays open and says why.
    if (suggestion.persons == 0) {
        showInfoSnackBar(this, u"Ohne Bewohner gibt es keinen Vorschlag."_s);
        co_return;
    }
    QString message = u"In „Besetzung“ werden zwei neue Vorgaben als Vorschlag eingefügt: 07:00–19:30 täglich mind. "_s
        + QString::number(suggestion.persons) + u" Personen, davon mind. "_s
        + QString::number(suggestion.dgkpPersons) + u" DGKP. Grober Richtwert (≈ "_s
        + formatDecimal(suggestion.perDay8h, 1)
        + u" Personen pro Tag bei 8-h-Diensten, ohne Abwesenheiten) – bitte dort prüfen und anpassen; gespeichert wird erst mit „Speichern“."_s;
    // Adopting closes the page without saving, so unsaved input is named in the question itself
    // and the leave guard is not asked as well.
    if (m_dirty)
        message += u" Ungespeicherte Eingaben im Rechner gehen verloren."_s;
    const QPointer<CalculatorPage> self(this);
    const bool confirmed = co_await awaitConfirmDialog(this, u"Als Besetzungsvorgabe übernehmen?"_s, message,
                                                       u"Übernehmen"_s, {.cancelLabel = u"Abbrechen"_s});
    if (!self || !confirmed || !m_scope)
        co_return;
    // Left with the provider before the page closes, since the suggestion has to outlive this
    // page.
    m_scope->controller(pendingStaffingSuggestionProvider).set(suggestion);
    _setDirty(false);
    _close();
}

// --- scrolling -----------------------------------------------------------------------------------

QScrollArea *CalculatorPage::scrollController() const
{
    // Gives the area that holds the results block at the moment: its own column when wide, the
    // common list with the inputs when narrow.
    return m_wide ? m_resultsScroll : m_inputsScroll;
}

void CalculatorPage::scrollTo(QScrollArea *area, int value, std::chrono::milliseconds duration)
{
    QScrollBar *bar = area->verticalScrollBar();
    // Keeps the end value within the scroll range, so a target near the end stops there instead of
    // running past it.
    const int target = std::clamp(value, bar->minimum(), bar->maximum());
    // Owned by the bar and deleted once it stops, so it neither outlives the scroll area nor piles
    // up.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(int(duration.count()));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CalculatorPage::_showResults()
{
    // In the wide layout the results stand beside the inputs, and there is nothing to scroll to.
    if (!m_resultsBlock || !m_inputsScroll || m_wide)
        return;
    // Measured within the scrolled widget, so the value does not depend on the current scroll
    // position. The margin leaves some space above the block.
    const int top = m_resultsBlock->mapTo(m_inputsScroll->widget(), QPoint()).y() - kCalculatorMargin;
    scrollTo(m_inputsScroll, top, calculatorTimings().showResults);
}

void CalculatorPage::_showLegal()
{
    if (!m_legal)
        return;
    // Opens the card but never folds it, so a second click on the link still leads to readable
    // text.
    m_legalOpen = true;
    drawLegal();
    const QPointer<CalculatorPage> self(this);
    // Once the unfolded card is laid out: to the end of the list, then the card into view.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QScrollArea *area = self->scrollController();
        if (!area || !area->widget())
            return;
        // Forces the pending layout now, so that the maximum read next already includes the
        // unfolded text.
        if (QLayout *layout = area->widget()->layout())
            layout->activate();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // A second turn of the event loop lets the jump take effect before the card's position is
        // measured. Page and card are tested again, since either may have gone in between.
        QTimer::singleShot(0, self, [self] {
            if (!self || !self->m_legal || !self->m_legal->isVisible())
                return;
            QScrollArea *shown = self->scrollController();
            const int top = self->m_legal->mapTo(shown->widget(), QPoint()).y() - kCalculatorMargin;
            self->scrollTo(shown, top, calculatorTimings().showLegal);
        });
    });
}

// --- building and drawing ------------------------------------------------------------------------

void CalculatorPage::build()
{
    m_editor = new QWidget;
    m_editor->setObjectName(u"calc-editor"_s);
    // The editor's own width decides between one and two columns, so its resizes are watched
    // rather than the window's.
    m_editor->installEventFilter(this);
    auto *row = new QHBoxLayout(m_editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *inputsHost = new QWidget;
    m_inputsColumn = calculatorColumn(inputsHost, DesignTokens::kSpaceL);
    m_inputsColumn->setContentsMargins(kCalculatorMargin, kCalculatorMargin, kCalculatorMargin, DesignTokens::kSpaceXl);
    m_inputsScroll = verticalScrollArea(inputsHost);
    m_inputsScroll->setObjectName(u"calc-inputs"_s);
    auto *resultsHost = new QWidget;
    m_resultsColumn = calculatorColumn(resultsHost, DesignTokens::kSpaceL);
    m_resultsColumn->setContentsMargins(0, kCalculatorMargin, kCalculatorMargin, DesignTokens::kSpaceXl);
    m_resultsScroll = verticalScrollArea(resultsHost);
    m_resultsScroll->setObjectName(u"calc-results-scroll"_s);
    // Inputs and results share the width 11 to 9 while both columns show.
    row->addWidget(m_inputsScroll, 11);
    row->addWidget(m_resultsScroll, 9);

    m_inputsBlock = _inputs();
    m_resultsBlock = _results();
    // The order in this column matters: inputs at index 0, then the stretch. arrange puts the
    // results at index 1, between the two.
    m_inputsColumn->addWidget(m_inputsBlock);
    m_inputsColumn->addStretch(1);
    m_resultsColumn->addStretch(1);
    // The view's builder returns m_editor, so the editor must exist before the view gets a value.
    m_view->setValue(AsyncValue<StaffingCalculatorDto>::data(*m_shown));
    m_wide = true;  // so that the first arrange moves the results
    // Gives the results block its first place in a column; until now it is in neither. A later
    // resize of the editor switches to two columns if there is room.
    arrange(false);
    m_bar->show();
}

QWidget *CalculatorPage::_inputs()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *block = new QWidget;
    block->setObjectName(u"calc-inputs-block"_s);
    auto *column = calculatorColumn(block, DesignTokens::kSpaceM);
    m_heading = plainLabel(QString(), block, tokens.textPrimary(), 18, true);
    m_heading->setObjectName(u"calc-heading"_s);
    column->addWidget(m_heading);
    column->addWidget(plainLabel(u"Aus der Zahl der Bewohner je Pflegegeldstufe – mit Aufteilung auf DGKP, Pflege und "
                                 u"Betreuung/Hilfe. Planungswerkzeug: ändert keine Besetzungsvorgaben und sperrt nichts."_s,
                                 block, tokens.textSecondary()));
    // A button whose text wraps: a long short title must not widen the column.
    m_legalLink = new ContentButton(block);
    m_legalLink->setObjectName(u"calc-legal-link"_s);
    setThemeVariant(m_legalLink, ThemeVariant::TextButton);
    m_legalLink->setCursor(Qt::PointingHandCursor);
    // The ignored width lets the column decide how wide the link is, and the text wraps within it.
    m_legalLink->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *linkRow = new QHBoxLayout(m_legalLink);
    linkRow->setContentsMargins(DesignTokens::kSpaceXs, DesignTokens::kSpaceXs, DesignTokens::kSpaceXs,
                                DesignTokens::kSpaceXs);
    linkRow->setSpacing(DesignTokens::kSpaceXs);
    QLabel *gavel = iconLabel(Icon::Gavel, tokens.scheme().primary, 16, m_legalLink);
    // Icon and text lie on the button and must let clicks through to it.
    gavel->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkRow->addWidget(gavel, 0, Qt::AlignTop);
    m_legalLinkText = plainLabel(QString(), m_legalLink, tokens.primaryButton(), 0, true);
    m_legalLinkText->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkRow->addWidget(m_legalLinkText, 1);
    connect(m_legalLink, &QPushButton::clicked, this, [this] { _showLegal(); });
    column->addWidget(m_legalLink);

    auto *resetRow = new QHBoxLayout;
    resetRow->setSpacing(DesignTokens::kSpaceM);
    m_resetAll = outlinedButton(u"Auf Gesetzeswerte zurücksetzen"_s, DesignTokens::kControlHeightM, block);
    m_resetAll->setObjectName(u"calc-reset-all"_s);
    m_resetAll->setIcon(tintedIcon(Icon::RestartAlt, tokens.scheme().primary));
    connect(m_resetAll, &QPushButton::clicked, this, [this] { _resetAll(); });
    resetRow->addWidget(m_resetAll);
    m_overrideCount = plainLabel(QString(), block, tokens.textSecondary());
    m_overrideCount->setObjectName(u"calc-override-count"_s);
    resetRow->addWidget(m_overrideCount, 1);
    resetRow->addStretch(0);  // keeps the button at its size while no count shows
    column->addLayout(resetRow);

    // Starts empty; redraw puts the general error here, above the input cards.
    m_errorSlot = new QVBoxLayout;
    m_errorSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_errorSlot);

    // Describes the draft at this moment. The cards get a fresh context from each redraw, so later
    // errors and hints reach them that way.
    const CalculatorInputContext cards = context();
    m_residents = new ResidentsCard(cards, block);
    m_adjustments = new AdjustmentsCard(cards, block);
    m_shares = new SharesCard(cards, block);
    m_notes = new NotesCard(cards, block);
    column->addWidget(m_residents);
    column->addWidget(m_adjustments);
    column->addWidget(m_shares);
    column->addWidget(m_notes);
    return block;
}

// Builds the result cards without figures; redraw fills them once the block is in place. It
// returns the block without a parent, so that arrange can move it between the columns.
QWidget *CalculatorPage::_results()
{
    auto *block = new QWidget;
    block->setObjectName(u"calc-results"_s);
    auto *column = calculatorColumn(block, DesignTokens::kSpaceM);
    m_required = new RequiredStaffCard(block);
    // The results take the column's width; their texts wrap instead of widening it.
    m_required->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_mix = new StaffMixCard(block);
    m_actual = new TargetActualCard(block);
    m_perDay = new PerDayCard(block);
    m_legal = new CalculatorLegalCard(block);
    m_legal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_required);
    column->addWidget(m_mix);
    column->addWidget(m_actual);
    column->addWidget(m_perDay);
    column->addWidget(m_legal);
    QLabel *disclaimer = plainLabel(u"Angaben ohne Gewähr – maßgeblich ist die geltende Fassung im RIS."_s, block,
                                    DesignTokens::of(this).textSecondary());
    disclaimer->setObjectName(u"calc-disclaimer"_s);
    disclaimer->setFont(DesignTokens::of(this).textStyle(TextRole::BodySmall).font(disclaimer->font()));
    column->addWidget(disclaimer);
    return block;
}

bool CalculatorPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::Resize)
        arrange(m_editor->width() >= kCalculatorWideFrom);
    return QWidget::eventFilter(watched, event);
}

// Moves the one results block between its own column and the list below the inputs, so the cards
// are not built twice and keep their state. Does nothing when the layout is already right or the
// block does not exist yet.
void CalculatorPage::arrange(bool wide)
{
    if (wide == m_wide || !m_resultsBlock)
        return;
    m_wide = wide;
    if (wide) {
        m_inputsColumn->removeWidget(m_resultsBlock);
        m_resultsColumn->insertWidget(0, m_resultsBlock);
    } else {
        m_resultsColumn->removeWidget(m_resultsBlock);
        // After the inputs, before the closing stretch.
        m_inputsColumn->insertWidget(1, m_resultsBlock);
    }
    // Without the block the second column is empty, so it is hidden and the inputs get the whole
    // width.
    m_resultsScroll->setVisible(wide);
    // Taking a widget to another parent can leave it hidden, so it is shown explicitly.
    m_resultsBlock->show();
    // The tab order has to follow the new position of the results.
    setTabOrderByLayout(this);
    // The bottom bar's link to the results depends on m_wide, so it has to be drawn again.
    redraw();
}

// Bundles what the input cards need: the draft, lookups for errors and hints, and the ways back
// into the page. The lookups work on copies taken now, while the draft is a plain pointer to the
// object the page owns.
CalculatorInputContext CalculatorPage::context()
{
    CalculatorInputContext context;
    context.draft = m_draft.get();
    if (m_draft)
        context.overrides = m_draft->overrides();
    const QMap<QString, QString> messages = m_draft ? m_draft->validate() : QMap<QString, QString>{};
    context.errorOf = [messages, errors = m_serverErrors](const QString &key) -> std::optional<QString> {
        // The local message comes before the server's, because it speaks about the value now in
        // the field, while the server's answered an earlier request.
        if (messages.contains(key))
            return messages.value(key);
        if (errors.contains(key))
            return errors.value(key);
        return std::nullopt;
    };
    const QList<CalculatorHintDto> hints = m_shown ? m_shown->hints : QList<CalculatorHintDto>{};
    context.hintsOf = [hints](const QString &key) {
        QList<CalculatorHintDto> found;
        for (const CalculatorHintDto &hint : hints) {
            if (hint.field == key)
                found.append(hint);
        }
        return found;
    };
    const QPointer<CalculatorPage> self(this);
    // The cards' calls go through a guarded pointer and come to nothing once the page is gone.
    context.changed = [self](const QString &key, bool now) {
        if (self)
            self->_changed(key, now);
    };
    context.reset = [self](const QString &key) {
        if (self)
            self->_reset(key);
    };
    context.switched = [self](const QString &key, bool on) {
        if (self)
            self->_switch(key, on);
    };
    // Nothing is typed while a save runs: its answer replaces the draft.
    context.enabled = !m_save->isSaving();
    return context;
}

void CalculatorPage::drawLegal()
{
    if (!m_legal || !m_shown)
        return;
    const QPointer<CalculatorPage> self(this);
    // The card reports a click back through this callback, which turns the flag and draws again.
    // The open state lives in the page, so it survives a new result.
    m_legal->setLegal(m_shown->legal, m_legalOpen, [self] {
        if (!self)
            return;
        self->m_legalOpen = !self->m_legalOpen;
        self->drawLegal();
    });
}

// Brings every widget in line with the page's state and may be called at any time; before the
// editor is built it does nothing. Input cards and texts are refreshed on each call, while notice
// and result cards are rebuilt only when their content has changed.
void CalculatorPage::redraw()
{
    if (!m_draft || !m_editor || !m_shown)
        return;
    const StaffingCalculatorDto &shown = *m_shown;
    const CalculatorInputContext cards = context();
    m_residents->refresh(cards);
    m_adjustments->refresh(cards);
    m_shares->refresh(cards);
    m_notes->refresh(cards);

    QString heading = u"Mindestpersonal nach § 4 "_s + legalShortTitle(shown.legal);
    if (m_stationName && !m_stationName->isEmpty())
        heading += u" · "_s + *m_stationName;
    m_heading->setText(heading);
    const QString reference = calculatorLegalReference(shown.legal);
    m_legalLinkText->setText(reference);
    m_legalLink->setAccessibleName(reference);

    const qsizetype overridden = cards.overrides.size();
    // The limit switch is not among the counted overrides as such, so it is asked for separately:
    // with 0 adjusted values and the switch on, a reset still has something to do.
    m_resetAll->setEnabled(!m_save->isSaving() && (overridden > 0 || m_draft->overrideLimits));
    m_overrideCount->setVisible(overridden > 0);
    m_overrideCount->setText(overridden == 1 ? u"1 Wert angepasst"_s
                                             : QString::number(overridden) + u" Werte angepasst"_s);

    // Compared with what was last drawn, so that typing does not rebuild an unchanged notice.
    if (m_error != m_drawnError) {
        m_drawnError = m_error;
        if (m_error) {
            auto *notice = new NoticeBox(*m_error, NoticeTone::Violation);
            notice->setObjectName(u"calc-error"_s);
            ContentSlot(m_errorSlot).replace(notice);
        } else {
            ContentSlot(m_errorSlot).clear();
        }
    }

    // Edits raise no version, so typing redraws the inputs without rebuilding these cards. They
    // follow when a preview or a loaded state brings a new one.
    if (m_drawnVersion != m_shownVersion) {
        m_drawnVersion = m_shownVersion;
        const CalculatorInput &input = shown.input;
        // The values in force come from the input that belongs to the shown result, not from the
        // draft, so the text matches the figures while someone is typing.
        m_required->setState(shown, input.fullTimeHoursPerWeek.value_or(shown.defaults.fullTimeHoursPerWeek));
        m_mix->setState(shown, input.dgkpMinShare.value_or(shown.defaults.dgkpMinShare),
                        input.supportMaxShare.value_or(shown.defaults.supportMaxShare));
        QList<CalculatorHintDto> general;
        for (const CalculatorHintDto &hint : shown.hints) {
            // Hints that name a field are shown at that field through the context's hintsOf; the
            // rest go to the target/actual card.
            if (!hint.field)
                general.append(hint);
        }
        m_actual->setState(shown, general);
        const QPointer<CalculatorPage> self(this);
        std::function<void()> adopt;
        // Without residents the function stays empty, and the card then shows no button.
        if (shown.result.totalResidents >= 1) {
            adopt = [self] {
                if (self)
                    self->_adopt();
            };
        }
        m_perDay->setResult(shown.result, adopt);
        drawLegal();
    }
    m_required->setUpdating(m_updating);
    // Either kind of field error means the shown result does not belong to what the fields now
    // hold. A failure without field errors shows the general notice but does not mark the result
    // as stale.
    const bool stale = !m_draft->validate().isEmpty() || !m_serverErrors.isEmpty();
    m_required->setStale(stale ? std::optional(kStaleNotice) : std::nullopt);

    m_bar->setState({.dirty = m_dirty, .saving = m_save->isSaving(), .shown = &shown, .showResultLink = !m_wide});
}

// --- the screen ----------------------------------------------------------------------------------

StaffingCalculatorScreen::StaffingCalculatorScreen(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_holder(calculatorColumn(this, 0))
{
    setObjectName(u"staffing-calculator-screen"_s);
    // The holder layout is set up in the initialiser list, so follow has a place to put its
    // content whenever the first session arrives.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) { follow(session); });
}

// Shows the page for the session's station, or a locked notice when there is no session, no
// station or no right to administer it.
void StaffingCalculatorScreen::follow(const std::optional<Session> &session)
{
    const bool allowed = session && session->station && session->canAdministerStation();
    const QString key = allowed ? u"calculator-"_s + QString::number(session->station->id) : u"locked"_s;
    // A session that changes in other ways keeps its key and so its page. Rebuilding here would
    // throw away unsaved input each time the session is refreshed.
    if (key == m_key)
        return;
    m_key = key;
    // Comes before the replacement, so that the old page no longer holds up leaving and its late
    // answers change nothing.
    if (m_page)
        m_page->retire();  // another station, or the right is gone
    if (allowed) {
        // An empty name is passed on as none, and the heading then ends with the regulation.
        const QString name = session->station->name;
        auto *page = new CalculatorPage(m_scope, session->station->id,
                                         name.isEmpty() ? std::nullopt : std::optional(name));
        m_page = page;
        ContentSlot(m_holder).replace(page);
        return;
    }
    // Forgets the old page, so a later change of session does not retire it a second time.
    m_page = nullptr;
    auto *lock = new EmptyState(Icon::Lock, u"Keine Admin-Rechte für diese Station"_s,
                                u"Der Rechner steht Organisations- und Stations-Admins der Station zur Verfügung."_s);
    lock->setObjectName(u"calc-locked"_s);
    ShellScaffoldOptions options;
    options.title = kCalculatorTitle;
    ContentSlot(m_holder).replace(new ShellScaffold(m_scope, options, lock));
}
