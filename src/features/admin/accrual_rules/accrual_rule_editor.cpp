/*
 * Runs the form for one accrual rule, with a live preview beside or inside it, and opens it in an
 * overlay. Input goes into the draft, and changed() then refreshes the messages and starts a
 * debounce timer that leads to loadPreview(). Saving and closing run as coroutines that may
 * outlive the editor, so they check a QPointer after each wait before touching members. The editor
 * reports its end through saved and closed, which the opening function connects to the overlay's
 * result. Errors, preview and progress live in m_state, from which showMessages() and
 * showPreview() redraw.
 */
#include "features/admin/accrual_rules/accrual_rule_editor.h"

#include "features/admin/accrual_rules/accrual_rule_editor_parts.h"
#include "features/admin/accrual_rules/accrual_preview_card.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/repositories/account_repository.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/divider.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/staffing/day_filter_editor.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

using namespace Qt::StringLiterals;

namespace {

// Goes in front of the first problem, whether it was found by the draft's own check or reported by
// the server.
const QString kAccrualPreviewIncomplete = u"Vorschau nach vollständiger Eingabe – "_s;
// Preferred dialog size in logical pixels. The opening function reduces it where the window, less
// a margin on both sides, is smaller.
constexpr int kAccrualDialogMaxWidth = 1040;
constexpr int kAccrualDialogMaxHeight = 820;
constexpr int kAccrualDialogMargin = 24;

// The account type's icon for the choice's entries.
QIcon accountTypeImage(const AccountTypeDto &type, qreal ratio)
{
    // The pixmap is allocated in device pixels but painted in logical ones. At a ratio of 2 it has
    // twice the icon size in each direction, which keeps the icon sharp.
    QPixmap pixmap(QSize(kAccrualAccountIconSize, kAccrualAccountIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    AccountTypeIcon::paint(painter, QRectF(0, 0, kAccrualAccountIconSize, kAccrualAccountIconSize), type);
    return QIcon(pixmap);
}

} // namespace

// One instance shared by all editors. The debounce time is read at each change, so a new value
// also applies to editors already open.
AccrualEditorTimings &accrualEditorTimings()
{
    static AccrualEditorTimings timings;
    return timings;
}

// The draft is initialised from m_options, not from the parameter, which has been moved from by
// then. That requires m_options to be declared before m_draft in the class.
AccrualRuleEditor::AccrualRuleEditor(ProviderScope &scope, qint64 organizationId, AccrualEditorOptions options,
                                     bool wide, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_options(std::move(options)), m_wide(wide),
      m_draft(m_options.rule ? AccrualRuleDraft::of(*m_options.rule, m_options.copy)
                             : AccrualRuleDraft::create(m_options.accountTypeId, scope.read(planMonthProvider)))
{
    setObjectName(u"accrual-editor"_s);
    // A rule that already has conditions opens with that section expanded, so they are not
    // overlooked.
    m_state.conditionsOpen = m_draft.hasConditions();
    m_debounce = new QTimer(this);
    // Each start() restarts the single-shot timer, so a burst of typing leads to one preview after
    // the last change.
    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        runReported(this, loadPreview());
    });

    // While this is set, changed() returns at once. Filling the fields would otherwise mark the
    // rule as edited and start the preview timer.
    m_building = true;
    m_card = new AccrualPreviewCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    QScrollArea *scroll = verticalScrollArea(buildForm(), this);
    scroll->setObjectName(u"accrual-editor-scroll"_s);
    // The wide layout has a fixed preview column on the right and a footer. The narrow one has
    // neither, and the constructor does not place the card itself there.
    if (m_wide) {
        auto *body = new QHBoxLayout;
        body->setSpacing(0);
        body->addWidget(scroll, 1);
        auto *side = cardFrame(u"accrual-preview-column"_s, this, DesignTokens::of(this).pageBackground(),
                               DesignTokens::of(this).pageBackground());
        side->setFixedWidth(kAccrualPreviewColumnWidth);
        auto *sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                       DesignTokens::kSpaceL);
        sideColumn->addWidget(m_card);
        sideColumn->addStretch(1);
        body->addWidget(side);
        column->addLayout(body, 1);
        column->addWidget(buildFooter());
    } else {
        column->addWidget(divider(Qt::Horizontal));
        column->addWidget(scroll, 1);
    }
    watchProvider(this, scope, accountTypesProvider(organizationId), [this](const AsyncValue<QList<AccountTypeDto>> &types) {
        // Without a value the previous list stays, so a reload or an error does not empty the
        // choice.
        if (const QList<AccountTypeDto> *list = types.valueOrNull()) {
            m_accountTypes.clear();
            for (const AccountTypeDto &type : *list) {
                // Inactive account types are left out, except the one the draft already uses. A
                // rule on a deactivated type would otherwise appear to have no account.
                if (type.active || (m_draft.accountTypeId && type.id == *m_draft.accountTypeId))
                    m_accountTypes.append(type);
            }
        }
        // Clearing and refilling the box changes its current index, which must not be taken for a
        // choice made by the user.
        const QSignalBlocker blocker(m_account);
        m_account->clear();
        const qreal ratio = devicePixelRatioF();
        for (const AccountTypeDto &type : m_accountTypes) {
            m_account->addItem(accountTypeImage(type, ratio), type.name, type.id);
            m_account->setItemData(m_account->count() - 1, plainToolTip(type.name), Qt::ToolTipRole);
        }
        // findData gives -1 for an id that is not in the list, which leaves the box without a
        // selection, as for a draft with no account.
        m_account->setCurrentIndex(m_draft.accountTypeId ? m_account->findData(*m_draft.accountTypeId) : -1);
    });
    // The session is read once, so the shift types belong to the station that was current on
    // opening. Without a station they are not watched.
    const std::optional<Session> session = scope.read(sessionProvider);
    if (session && session->station) {
        watchProvider(this, scope, shiftTypesProvider(session->station->id),
                      [this](const AsyncValue<QList<ShiftTypeDto>> &types) {
                          // Cleared before the value is checked, so unlike the accounts this list
                          // is empty whenever the provider has no value.
                          m_shiftTypes.clear();
                          if (const QList<ShiftTypeDto> *list = types.valueOrNull()) {
                              // Absence and free days are not offered as duties to pick.
                              const QList<ShiftCategory> duty{ShiftCategory::Day, ShiftCategory::Night,
                                                              ShiftCategory::OnCall, ShiftCategory::Training};
                              for (const ShiftTypeDto &type : *list) {
                                  if (type.active && duty.contains(type.category))
                                      m_shiftTypes.append(type);
                              }
                          }
                          // The other triggers do not show these shift types, so their inputs are
                          // left alone.
                          if (m_draft.trigger == AccrualTrigger::ShiftTypes)
                              rebuildTrigger();
                      });
    }
    // From here on changes count as the user's. The two calls below only display state and do not
    // go through changed(), so the editor starts unedited.
    m_building = false;
    showMessages();
    showPreview();
    setTabOrderByLayout(this);
}

// No further preview can start after this. Requests still under way notice the editor's end
// through their QPointer.
AccrualRuleEditor::~AccrualRuleEditor()
{
    m_debounce->stop();
    m_draft.dispose();
}

QString AccrualRuleEditor::title() const
{
    if (!m_options.rule)
        return u"Neue Gutschrift-Regel"_s;
    return m_options.copy ? u"Regel duplizieren"_s : u"Regel bearbeiten"_s;
}

// The wide form asks for the full dialog size, whatever its content would need.
QSize AccrualRuleEditor::sizeHint() const
{
    return m_wide ? QSize(kAccrualDialogMaxWidth, kAccrualDialogMaxHeight) : QWidget::sizeHint();
}

bool AccrualRuleEditor::hasHeightForWidth() const
{
    return m_wide || QWidget::hasHeightForWidth();
}

// Returns the same height for every width, so the dialog does not change size when sections open
// or close. hasHeightForWidth() must be true for layouts to ask.
int AccrualRuleEditor::heightForWidth(int width) const
{
    return m_wide ? kAccrualDialogMaxHeight : QWidget::heightForWidth(width);
}

// Also creates the save button for both layouts. In the wide one the button is left without a
// place here and the footer adds it, so the header has to be built first.
QWidget *AccrualRuleEditor::buildHeader()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *close = new QToolButton(bar);
    close->setObjectName(u"accrual-close"_s);
    close->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
    close->setToolTip(u"Schließen"_s);
    close->setAccessibleName(u"Schließen"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &AccrualRuleEditor::requestClose);
    auto *heading = plainLabel(title(), bar, tokens.textPrimary(), 18, true);
    heading->setObjectName(u"accrual-title"_s);
    m_save = new BusyButton(isNew() ? u"Anlegen"_s : u"Speichern"_s, std::nullopt, this);
    m_save->setObjectName(u"accrual-save"_s);
    m_save->setAction([this] { save(); });
    if (m_wide) {
        row->addWidget(heading, 1);
        row->addWidget(close);
    } else {
        row->addWidget(close);
        row->addWidget(heading, 1);
        row->addWidget(m_save);
    }
    return bar;
}

// Used by the wide layout only. It takes over the m_save that buildHeader() created.
QWidget *AccrualRuleEditor::buildFooter()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->addStretch(1);
    auto *cancel = linkButton(u"Abbrechen"_s, bar);
    cancel->setObjectName(u"accrual-cancel"_s);
    connect(cancel, &QPushButton::clicked, this, &AccrualRuleEditor::requestClose);
    row->addWidget(cancel);
    row->addWidget(m_save);
    return bar;
}

// Every edit ends here, after the draft has been updated. The key names the field whose server
// error is now out of date; without one, the server errors stay.
void AccrualRuleEditor::changed(const std::optional<QString> &key)
{
    if (m_building)
        return;  // the fields filling themselves
    m_state.dirty = true;
    // A server error cannot be checked again locally, so it goes as soon as its field is edited.
    // Those of other fields stay until the next save.
    if (key)
        m_state.serverErrors.remove(*key);
    // Local errors are recomputed with each change, but only after a first attempt to save. A new
    // form is therefore not full of messages.
    if (m_state.submitted)
        m_state.errors = m_draft.validate();
    // Called with the unchanged state: the section stays open or shut as it was while its header
    // is brought up to date.
    if (m_conditionsHeader)
        setConditionsOpen(m_state.conditionsOpen);
    showWindowText();
    showMessages();
    // An answer still under way is for the input before this change.
    ++m_state.previewSeq;
    // Restarts the wait, so the preview follows once the input has rested.
    m_debounce->start(accrualEditorTimings().previewDebounceMs);
}

// The server's message takes precedence over the local one for the same field. Local errors are
// searched in the order of the checks, and the first match is used.
std::optional<QString> AccrualRuleEditor::errorFor(const QString &key) const
{
    if (const auto found = m_state.serverErrors.constFind(key); found != m_state.serverErrors.cend())
        return *found;
    if (m_state.submitted) {
        for (const auto &[field, message] : m_state.errors) {
            if (field == key)
                return message;
        }
    }
    return std::nullopt;
}

// Copies the error state into whatever fields exist at the moment. Each pointer is tested because
// the form's parts need not all be built; without the banner nothing is shown yet.
void AccrualRuleEditor::showMessages()
{
    if (!m_banner)
        return;
    m_banner->setVisible(m_state.error.has_value());
    if (m_state.error)
        m_banner->setMessage(*m_state.error);
    if (m_nameError)
        m_nameError->setMessage(errorFor(u"name"_s));
    if (m_accountError)
        m_accountError->setMessage(errorFor(u"accountTypeId"_s));
    if (m_triggerError) {
        // One label serves two triggers, so the key depends on the current one. For the time
        // window it is cleared, since the two time fields show their own errors.
        const QString key = m_draft.trigger == AccrualTrigger::ShiftTypes ? u"shiftTypeCodes"_s : u"categories"_s;
        m_triggerError->setMessage(m_draft.trigger == AccrualTrigger::TimeWindow ? std::nullopt : errorFor(key));
    }
    if (m_windowStart)
        m_windowStart->setError(errorFor(u"windowStart"_s));
    if (m_windowEnd)
        m_windowEnd->setError(errorFor(u"windowEnd"_s));
    // The three amount fields share one server key, so each one that exists gets the same message.
    for (NumericFormField *field : {static_cast<NumericFormField *>(m_perShift), static_cast<NumericFormField *>(m_perHour),
                                    static_cast<NumericFormField *>(m_percent)}) {
        if (field)
            field->setErrorText(errorFor(u"amountValue"_s));
    }
    if (m_min)
        m_min->setErrorText(errorFor(u"minMinutes"_s));
    if (m_cap)
        m_cap->setErrorText(errorFor(u"monthlyCapMinutes"_s));
    if (m_days)
        m_days->setErrorText(errorFor(u"weekdays"_s));
    if (m_validFrom)
        m_validFrom->setErrorText(errorFor(u"validFrom"_s));
    if (m_validUntil)
        m_validUntil->setErrorText(errorFor(u"validUntil"_s));
    if (m_noteFrame)
        m_noteFrame->setOutsideError(errorFor(u"note"_s));
    if (m_save)
        m_save->setBusy(m_state.saving);
}

void AccrualRuleEditor::showPreview()
{
    m_card->setPreview(m_state.preview, m_state.previewLoading, m_state.previewMessage);
}

// Starts the first preview on the first show only. Hiding and showing the editor again does not
// request another.
void AccrualRuleEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_previewStarted)
        return;
    m_previewStarted = true;
    // After the first frame, without the debounce.
    QTimer::singleShot(0, this, [this] {
        runReported(this, loadPreview());
    });
}

// Each request takes a number from previewSeq, and its answer counts only while that number is
// current. If request 3 is under way and the user types, changed() raises the number to 4 and
// answer 3 is dropped. A draft that fails its check is not sent.
QCoro::Task<void> AccrualRuleEditor::loadPreview()
{
    const AccrualFieldErrors problems = m_draft.validate(/*preview=*/true);
    if (!problems.isEmpty()) {
        ++m_state.previewSeq; // no answer before this one speaks for the input now
        m_state.previewLoading = false;
        // The last preview stays in m_state, so the card shows the older figures together with the
        // first problem.
        m_state.previewMessage = kAccrualPreviewIncomplete + problems.first().second;
        showPreview();
        co_return;
    }
    std::optional<qint64> stationId;
    const std::optional<Session> session = m_scope.read(sessionProvider);
    // A station is named only if the user may administer it; otherwise the request carries none.
    if (session && session->station && session->canAdministerStation())
        stationId = session->station->id;
    const int seq = ++m_state.previewSeq;
    m_state.previewLoading = true;
    showPreview();

    AccrualPreviewRequest request;
    // The body is built before the wait, so later typing cannot change a request already sent.
    request.rule = m_draft.toUpsert();
    // A copy is previewed as a new rule. Only a real edit names the stored rule it would replace.
    if (m_options.rule && !m_options.copy)
        request.ruleId = m_options.rule->id;
    request.month = m_scope.read(planMonthProvider);
    request.stationId = stationId;
    // The local shared pointer keeps the repository alive during the wait, even if the editor is
    // destroyed meanwhile.
    const std::shared_ptr<AccountRepository> repository = m_scope.read(accountRepositoryProvider);
    const qint64 organizationId = m_organizationId;
    QPointer<AccrualRuleEditor> self(this);
    std::optional<AccrualPreviewDto> answer;
    std::exception_ptr failure;
    // The failure is only stored here, so the check for an outdated answer below covers errors as
    // well as results.
    try {
        answer = co_await repository->previewAccrualRule(organizationId, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer has to be tested first, because m_state is gone once the editor is. The newer
    // request, or the change that replaced this one, now decides what the card shows.
    if (!self || seq != m_state.previewSeq)
        co_return;
    m_state.previewLoading = false;
    if (answer) {
        m_state.preview = std::move(answer);
        m_state.previewMessage.reset();
    } else {
        const std::exception_ptr inner = unwrapError(failure);
        const std::optional<ApiException> api = asApiException(inner);
        // Field errors from the server get the same introduction as local ones, since the input is
        // at fault. Other failures say that the preview is unavailable. In both cases the last
        // preview is kept.
        if (api && !api->fieldErrors().isEmpty())
            m_state.previewMessage = kAccrualPreviewIncomplete + api->fieldErrors().first().second;
        else
            m_state.previewMessage = u"Vorschau nicht verfügbar: "_s + describeError(inner);
    }
    showPreview();
}

// A second click while a save is running is ignored, so one rule is not sent twice.
void AccrualRuleEditor::save()
{
    if (m_state.saving)
        return;
    runReported(this, runSave());
}

// Checks locally, sends the rule, then either emits saved or spreads the server's errors over the
// banner and the fields. After a failure the input stays as it is and can be sent again.
QCoro::Task<void> AccrualRuleEditor::runSave()
{
    // Set before the check, because errorFor() hides local errors until a save has been tried.
    m_state.submitted = true;
    m_state.errors = m_draft.validate();
    m_state.serverErrors.clear();
    m_state.error = m_state.errors.isEmpty() ? std::nullopt : std::optional<QString>(u"Bitte die markierten Eingaben prüfen."_s);
    if (!m_state.errors.isEmpty()) {
        QStringList keys;
        for (const auto &[key, message] : m_state.errors)
            keys << key;
        // A marked field may lie in the collapsed conditions section, where its message would not
        // be seen.
        openConditionsFor(keys);
        showMessages();
        co_return;
    }
    m_state.saving = true;
    showMessages();
    const std::shared_ptr<AdminCommands> commands = m_scope.read(adminCommandsProvider);
    // The stored id is read only when isNew() is false; m_options.rule must be set in that case.
    const std::optional<qint64> ruleId = isNew() ? std::nullopt : std::optional<qint64>(m_options.rule->id);
    AccrualRuleUpsert upsert = m_draft.toUpsert();
    QPointer<AccrualRuleEditor> self(this);
    std::optional<AccrualRuleDto> savedRule;
    std::exception_ptr failure;
    try {
        savedRule = co_await commands->saveAccrualRule(m_organizationId, ruleId, std::move(upsert));
    } catch (...) {
        failure = std::current_exception();
    }
    // If the editor went away during the save, neither the message nor the signal follows, though
    // the rule may have been stored.
    if (!self)
        co_return;
    // Reset on success and failure alike, before showMessages() passes it to the button; otherwise
    // the button would stay busy.
    m_state.saving = false;
    if (savedRule) {
        showMessages();
        showInfoSnackBar(this, u"Regel „"_s + savedRule->name + u"“ gespeichert."_s);
        // Comes last, since the receiver ends the overlay that holds this editor.
        Q_EMIT saved(*savedRule);
        co_return;
    }
    const std::exception_ptr inner = unwrapError(failure);
    m_state.error = describeError(inner);
    m_state.serverErrors.clear();
    // The general text is already set for the banner. Field errors are added under their keys,
    // where errorFor() finds them.
    if (const std::optional<ApiException> api = asApiException(inner)) {
        QStringList keys;
        for (const auto &[key, message] : api->fieldErrors()) {
            m_state.serverErrors.insert(key, message);
            keys << key;
        }
        openConditionsFor(keys);
    }
    showMessages();
}

// Closes the editor but leaves the window open.
void AccrualRuleEditor::requestClose()
{
    runReported(this, runClose(false));
}

// Used when the window itself was asked to close: the window follows once the editor has closed.
void AccrualRuleEditor::requestWindowClose()
{
    runReported(this, runClose(true));
}

// Asks before unsaved changes are dropped, then emits closed. With no changes it closes at once,
// and if the user declines, neither the editor nor the window closes.
QCoro::Task<void> AccrualRuleEditor::runClose(bool thenWindow)
{
    if (m_state.dirty && !m_discarded) {
        // A second request, such as Escape pressed again, must not open another question on top of
        // the first.
        if (m_asking)
            co_return;  // the question is already open
        m_asking = true;
        QPointer<AccrualRuleEditor> self(this);
        const QString title = u"Änderungen verwerfen?"_s;
        const QString message = u"Die Regel ist noch nicht gespeichert."_s;
        const QString confirm = u"Verwerfen"_s;
        const bool discard = co_await awaitConfirmDialog(this, title, message, confirm, {.destructive = true});
        if (!self)
            co_return;
        m_asking = false;
        if (!discard)
            co_return;
        // Remembers the answer, so closing again does not repeat the question.
        m_discarded = true;
    }
    // The window is looked up before closed is emitted, as the receiver may remove the editor. Its
    // own closing waits for the next turn of the event loop, so the overlay is dismissed first,
    // and the QPointer covers a window that has gone by then.
    QPointer<QWidget> window = thenWindow ? this->window() : nullptr;
    Q_EMIT closed();
    if (window)
        QTimer::singleShot(0, window, [window] { window->close(); });
}

namespace {

// The window's own close goes through the editor's close while it is open.
class WindowCloseGuard final : public QObject {
public:
    // As a child of the editor the guard is destroyed with it, and Qt then drops the event filter,
    // so the window closes normally again.
    WindowCloseGuard(AccrualRuleEditor *editor, QWidget *window) : QObject(editor), m_editor(editor)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Lets every other event pass, and also a close that the editor has no objection to.
        if (event->type() != QEvent::Close || !m_editor || m_editor->mayCloseWindow())
            return QObject::eventFilter(watched, event);
        // Ignoring the event keeps the window open, and returning true stops it from reaching the
        // window. The editor then asks its question and closes the window later if the user
        // agrees.
        event->ignore();
        m_editor->requestWindowClose();
        return true;
    }

private:
    QPointer<AccrualRuleEditor> m_editor;
};

} // namespace


// ---------------------------------------------------------------------------

ModalOverlay *openAccrualRuleEditor(QWidget *context, ProviderScope &scope, qint64 organizationId,
                                    AccrualEditorOptions options)
{
    // Without a context there is no window to measure or cover. showAccrualRuleEditor() passes
    // this on as no result.
    if (!context)
        return nullptr;
    const QWidget *window = context->window();
    // The layout is chosen once from the width at opening; resizing the window later does not
    // switch it.
    const bool wide = window->width() >= kAccrualEditorWideFrom;
    auto *editor = new AccrualRuleEditor(scope, organizationId, std::move(options), wide);
    ModalOverlay::Options look;
    look.form = wide ? ModalOverlay::Form::Dialog : ModalOverlay::Form::Page;
    look.dismissible = false;  // a tap outside does nothing; Escape goes through the editor
    look.padding = {0, 0, 0, 0};
    if (wide) {
        // In a window 1400 wide and 800 high the dialog may be 1040 wide, but its height is
        // limited to 800 - 2 * 24 = 752.
        look.maxWidth = std::min(kAccrualDialogMaxWidth, window->width() - 2 * kAccrualDialogMargin);
        look.maxHeight = std::min(kAccrualDialogMaxHeight, window->height() - 2 * kAccrualDialogMargin);
        look.maxHeightFraction = 1.0;
    }
    auto *overlay = new ModalOverlay(context, look);
    overlay->setContent(editor);
    // The pointer is not kept because the editor owns the guard.
    new WindowCloseGuard(editor, context->window());
    // The saved rule becomes the overlay's result, while closed dismisses it without one.
    // showAccrualRuleEditor() tells the two apart by this.
    QObject::connect(editor, &AccrualRuleEditor::saved, overlay,
                     [overlay](const AccrualRuleDto &rule) { overlay->finish(rule); });
    QObject::connect(editor, &AccrualRuleEditor::closed, overlay, [overlay] { overlay->dismiss(); });
    // Escape goes through the editor's own close, which asks about its own changes.
    overlay->setCancelHandler([editor] { editor->requestClose(); });
    overlay->open();
    return overlay;
}

// QCoro runs a task at once up to its first wait, so the editor is already open when this call
// returns. The references are used before that wait and not after it.
QCoro::Task<std::optional<AccrualRuleDto>> showAccrualRuleEditor(QWidget *context, ProviderScope &scope,
                                                                 qint64 organizationId, AccrualEditorOptions options)
{
    ModalOverlay *overlay = openAccrualRuleEditor(context, scope, organizationId, std::move(options));
    if (!overlay)
        co_return std::nullopt;
    const std::any result = co_await awaitModalOverlay(overlay);
    // The pointer form of any_cast gives null for an empty or different value instead of throwing,
    // so a dismissed editor ends in no rule.
    if (const auto *rule = std::any_cast<AccrualRuleDto>(&result))
        co_return *rule;
    co_return std::nullopt;
}
