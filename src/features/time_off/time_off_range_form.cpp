/*
 * Lets a member pick a span of days, sends it as one request and shows the answer in the same
 * sheet. The state sits in the form's members, and refresh() rebuilds the top and bottom slots
 * from it, so every step changes the state first and then calls refresh(). The comment box is
 * built once and kept, so typed text survives the rebuilds. Picking and sending run as coroutines
 * that check a QPointer to the form after waiting, because the sheet may be closed by then.
 * Watches on the session, the balance and the accounts call refresh() as well.
 */
#include "features/time_off/time_off_range_form.h"

#include "core/auth/session_providers.h"
#include "core/repositories/account_providers.h"
#include "core/format/formatters.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/content_button.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/accounts_providers.h"
#include "features/time_off/time_off_form_kit.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_result_view.h"
#include "features/time_off/time_off_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Calendar days with both ends counted: 1 July to 31 August is exactly 62 and passes, 1 September
// as the end makes 63 and is refused.
constexpr qint64 kMaxRangeDays = 62;
constexpr int kRangeFieldHeight = 52;
constexpr int kPickerPastDays = 31;

// Both ends count, hence the + 1: 3 June to 3 June is 1 day, 3 June to 9 June is 7.
qint64 dayCount(const DateRange &range)
{
    return range.first.daysTo(range.last) + 1;
}

// The white box that shows the span and opens the picker.
ContentButton *rangeField(const std::optional<DateRange> &range, bool busy, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *field = new ContentButton(parent);
    // The style sheet below selects by this name, which keeps the border off the labels inside; a
    // new name must be changed in both places.
    field->setObjectName(u"time-off-range-pick"_s);
    field->setMinimumHeight(kRangeFieldHeight);
    field->setEnabled(!busy);
    field->setCursor(Qt::PointingHandCursor);
    const QColor border = range ? t.panels().optionBorder : t.scheme().primary;
    // Own sheet: a picker that reads like a field, its border the state's.
    field->setStyleSheet(u"#time-off-range-pick { background: #FFFFFF; border: 1px solid %1; border-radius: %2px; "
                         "padding: 0px; }"_s.arg(border.name(), QString::number(DesignTokens::kRadius + 4)));
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *icon = iconLabel(Icon::DateRange, t.scheme().primary, 22, field);
    // Lets a tap on the icon reach the button underneath.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    const QString text = range ? formatDateWithWeekday(range->first) + u" – "_s + formatDateWithWeekday(range->last)
                               : u"Von – bis wählen"_s;
    auto *main = timeOffText(text, DesignTokens::numeric(t.textStyle(TextRole::BodyLarge)), t.textPrimary(), field);
    main->setObjectName(u"time-off-range-text"_s);
    texts->addWidget(main);
    if (range) {
        const qint64 days = dayCount(*range);
        const QString count = days == 1 ? u"1 Kalendertag"_s : QString::number(days) + u" Kalendertage"_s;
        auto *sub = timeOffText(count, t.textStyle(TextRole::BodySmall), t.textSecondary(), field);
        sub->setObjectName(u"time-off-range-count"_s);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    row->addWidget(timeOffText(range ? u"Ändern"_s : u"Wählen"_s, t.textStyle(TextRole::LabelLarge), t.scheme().primary,
                          field),
                   0, Qt::AlignVCenter);
    return field;
}

} // namespace

TimeOffRangeForm::TimeOffRangeForm(ProviderScope &scope, std::function<void()> onClose,
                                   std::optional<qint64> accountTypeId, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_onClose(std::move(onClose)), m_accountTypeId(accountTypeId)
{
    setObjectName(u"time-off-range-sheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    // The slots and the comment box must exist before the first refresh(), which uses all three.
    m_top = new TimeOffSlot(this);
    m_comment = new TimeOffCommentBox(this);
    m_bottom = new TimeOffSlot(this);
    column->addWidget(m_top);
    column->addWidget(m_comment);
    column->addWidget(m_bottom);
    column->addStretch(1);
    // A new session can mean another owner, so the watches are moved to that owner before the form
    // is drawn again.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) {
        watchOwner();
        refresh();
    }, false);
    watchOwner();
    refresh();
}

TimeOffRangeForm::~TimeOffRangeForm() = default;

// Keeps the balance and account watches on the current owner. Both hang on m_ownerWatch, a child
// object that is thrown away and made anew when the owner changes, so the former owner's changes
// no longer redraw the form.
void TimeOffRangeForm::watchOwner()
{
    if (!m_scope)
        return;
    const std::optional<AccountOwner> owner = m_scope->read(myAccountOwnerProvider);
    // Same owner as before: the running watches stay. The pointer check lets the first call
    // through.
    if (m_ownerWatch && owner == m_watchedOwner)
        return;
    // Deleting at once works because this method is called from the constructor and the session
    // watch, not from the watches that go away here. On the first call the pointer is null and
    // delete does nothing.
    delete m_ownerWatch;
    m_ownerWatch = new QObject(this);
    m_watchedOwner = owner;
    if (owner) {
        watchProvider(m_ownerWatch, *m_scope, timeOffBalanceProvider(*owner),
                      [this](const std::optional<AccountBalanceDto> &) { refresh(); }, false);
        // The accounts too: a list without a time-off account leaves the balance as it was (none).
        watchProvider(m_ownerWatch, *m_scope, userAccountsProvider(*owner),
                      [this](const AsyncValue<QList<AccountBalanceDto>> &) { refresh(); }, false);
    }
}

std::optional<AccountBalanceDto> TimeOffRangeForm::balance(const std::optional<AccountOwner> &owner) const
{
    if (!owner || !m_scope)
        return std::nullopt;
    // Without a given account type the shared balance provider decides; with one, the balance is
    // looked up in the account list for that type. Both ways give none while the list has no
    // value.
    if (!m_accountTypeId)
        return m_scope->read(timeOffBalanceProvider(*owner));
    const AsyncValue<QList<AccountBalanceDto>> accounts = m_scope->read(userAccountsProvider(*owner));
    return accounts.hasValue() ? timeOffBalanceOf(accounts.value(), m_accountTypeId) : std::nullopt;
}

void TimeOffRangeForm::setRange(const DateRange &range)
{
    // Puts the ends in order, since dayCount() and the request expect first before last: 9 June
    // and 3 June become 3 June to 9 June. The old error goes too, as it may have been about the
    // former span.
    m_range = DateRange{std::min(range.first, range.last), std::max(range.first, range.last)};
    m_error.reset();
    refresh();
}

void TimeOffRangeForm::pickRange()
{
    // No picker while a request is being sent, while another picker is open or once the answer is
    // shown.
    if (m_busy || m_picking || m_result)
        return;
    // Set before the coroutine starts, so a second tap cannot open a second picker.
    m_picking = true;
    runReported(this, [self = QPointer<TimeOffRangeForm>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->runPicker();
    });
}

QCoro::Task<void> TimeOffRangeForm::runPicker()
{
    QPointer<TimeOffRangeForm> self(this);
    const QDate today = m_scope ? programNow(*m_scope).date() : QDate::currentDate();
    DateRangePickerOptions options;
    options.helpText = u"Zeitraum für NG wählen"_s;
    // With today at 10 June 2025, days from 10 May 2025 to 31 December 2027 can be picked.
    options.first = today.addDays(-kPickerPastDays);
    options.last = QDate(today.year() + 2, 12, 31);
    options.today = today;
    options.initial = m_range;
    options.confirmText = u"Übernehmen"_s;
    options.name = u"time-off-range"_s;
    const std::optional<DateRange> picked = co_await pickDateRange(this, std::move(options));
    // The form can be destroyed while the picker is open; from here on members are reached only
    // through self.
    if (!self)
        co_return;
    // Reset without a pick too, so the field can be tapped again. The earlier range then stays as
    // it was.
    self->m_picking = false;
    if (picked)
        self->setRange(*picked);
}

// Draws one of three states: nothing without a session, station or organisation, the result panel
// once there is an answer, otherwise the form. It is also called from clicks on widgets it
// replaces, which relies on the slots retiring old content only after the event.
void TimeOffRangeForm::refresh()
{
    if (!m_scope)
        return;
    const std::optional<Session> session = m_scope->read(sessionProvider);
    if (!session || !session->station || !session->organization) {
        m_top->clear();
        m_bottom->clear();
        // Only hidden, so the typed comment is still there when the form comes back.
        m_comment->hide();
        return;
    }
    const std::optional<AccountOwner> owner = m_scope->read(myAccountOwnerProvider);
    const std::optional<AccountBalanceDto> balance = this->balance(owner);
    // Tells a balance that is still loading from one that does not exist; the balance line below
    // words the two differently.
    const bool accountsLoading = owner && m_scope->read(userAccountsProvider(*owner)).isLoading();
    const QString label = timeOffLabelOf(balance);
    // Stays empty unless the balance's account type is usable for time off; the request then names
    // no account type.
    std::optional<QString> code;
    if (balance && balance->accountType.timeOffUsable)
        code = balance->accountType.code;
    const qint64 stationId = session->station->id;
    const QString stationName = session->station->name.isEmpty() ? u"Station"_s : session->station->name;

    // Made without a parent because its place depends on the state: the result panel takes it as
    // its header, the form puts it into the top column.
    auto *heading = new PanelHeading(stationName + u" · wie Urlaub"_s, label + u" planen"_s, m_onClose);
    if (m_result) {
        m_comment->hide();
        m_bottom->clear();
        // The panel closes the sheet before it opens the member's requests, so the action must not
        // touch this form. It holds a guarded scope pointer and a copy of the account type
        // instead.
        QPointer<ProviderScope> scope = m_scope;
        m_top->setContent(timeOffResultPanel(heading, *m_result, {.own = true, .offerMine = true, .label = label},
                                             m_onClose, [scope, accountTypeId = m_accountTypeId] {
                                                 if (scope)
                                                     openMyTimeOffRequests(*scope, accountTypeId);
                                             }));
        return;
    }

    auto *top = new QWidget;
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(DesignTokens::kSpaceM);
    heading->setParent(top);
    topColumn->addWidget(heading);
    topColumn->addWidget(timeOffNote(u"Ganze Tage mit "_s + label
                                         + u" frei nehmen – wie Urlaub. Je Tag mit Dienst oder Tagessoll entsteht ein "
                                           "Antrag; Wochenenden ohne Dienst, Abwesenheiten und schon beantragte Tage "
                                           "werden übersprungen."_s,
                                     top));
    auto *section = new QVBoxLayout;
    section->setSpacing(0);
    section->addWidget(new DetailSectionTitle(u"Zeitraum"_s, top));
    auto *field = rangeField(m_range, m_busy, top);
    connect(field, &QPushButton::clicked, this, [this] { pickRange(); });
    section->addWidget(field);
    topColumn->addLayout(section);
    const QString balanceText = balance ? label + u"-Guthaben: "_s + timeOffMinutesText(balance->balanceMinutes)
                                              + u" · Prognose "_s + timeOffMinutesText(balance->projectedMinutes)
                                        : label + (accountsLoading ? u"-Guthaben wird geladen …"_s
                                                                   : u"-Guthaben nicht verfügbar"_s);
    auto *line = new TimeOffInfoLine(Icon::AccountBalanceWallet, balanceText, std::nullopt, top);
    line->setObjectName(u"time-off-balance"_s);
    topColumn->addWidget(line);
    m_top->setContent(top);

    // The box is not rebuilt like the slots, so its enabled state and visibility have to be set on
    // every pass.
    m_comment->edit()->setEnabled(!m_busy);
    m_comment->show();

    auto *bottom = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(DesignTokens::kSpaceM);
    bottomColumn->addWidget(timeOffNote(
        u"Die Stationsleitung entscheidet über alle Tage gemeinsam. Bis dahin bleibt der Plan unverändert."_s, bottom));
    if (m_error) {
        auto *error = new ErrorLine(ErrorLine::Look::Form, bottom, *m_error);
        error->setObjectName(u"time-off-error"_s);
        bottomColumn->addWidget(error);
    }
    // Left empty until a range is chosen, which disables the button. Station and account code are
    // captured by value at this rebuild; a session or balance change rebuilds the button with new
    // ones.
    std::function<void()> action;
    if (m_range)
        action = [this, stationId, code] { submit(stationId, code); };
    bottomColumn->addWidget(timeOffSubmitButton(label + u" beantragen"_s, m_busy, std::move(action), bottom));
    m_bottom->setContent(bottom);
}

void TimeOffRangeForm::submit(qint64 stationId, std::optional<QString> accountTypeCode)
{
    if (!m_range || m_busy)
        return;
    // Checked here and not in the picker, so a longer span can be chosen and shown but is not
    // sent. The range stays for the member to shorten.
    if (dayCount(*m_range) > kMaxRangeDays) {
        m_error = u"Höchstens 62 Tage auf einmal – bitte den Zeitraum teilen."_s;
        refresh();
        return;
    }
    // Set before refresh(), which then locks the range field and the comment and shows the button
    // as busy.
    m_busy = true;
    m_error.reset();
    TimeOffCreate body;
    // A single day is sent as a range as well, with from and to equal.
    body.kind = TimeOffKind::Range;
    body.from = m_range->first;
    body.to = m_range->last;
    body.accountTypeCode = std::move(accountTypeCode);
    body.comment = m_comment->comment();
    refresh();
    // The coroutine gets its own copy of the body, so nothing that changes in the form afterwards
    // alters what is sent.
    runReported(this, [self = QPointer<TimeOffRangeForm>(this), stationId, body]() -> QCoro::Task<void> {
        if (self)
            co_await self->send(stationId, body);
    });
}

QCoro::Task<void> TimeOffRangeForm::send(qint64 stationId, TimeOffCreate body)
{
    QPointer<TimeOffRangeForm> self(this);
    // Field errors of the server stay in the notice here.
    const TimeOffSendOutcome outcome = co_await sendTimeOffRequest(m_scope, stationId, std::move(body));
    // When the sheet was closed during the send, the answer is dropped; the request itself may
    // still have reached the server.
    if (!self)
        co_return;
    // sendTimeOffRequest() reports failures in the outcome and does not throw, so a living form
    // gets out of the busy state either way. With a result, refresh() shows the panel; with an
    // error, range and comment stay for another try.
    self->m_busy = false;
    self->m_result = outcome.result;
    self->m_error = outcome.error;
    self->refresh();
}

QCoro::Task<void> openTimeOffRange(QWidget *context, ProviderScope &scope, std::optional<qint64> accountTypeId)
{
    if (!context)
        co_return;
    const std::optional<Session> session = scope.read(sessionProvider);
    // A request is sent to a station, so without one a short notice takes the place of the sheet.
    if (!session || !session->station) {
        showInfoSnackBar(context, u"Dir ist noch keine Station zugeordnet."_s);
        co_return;
    }
    // Named first: a lambda inside the co_await expression is destroyed twice (GCC 12).
    TimeOffFormMaker make = [accountTypeId](ProviderScope &on, std::function<void()> close) {
        return new TimeOffRangeForm(on, std::move(close), accountTypeId);
    };
    // Waits until the sheet closes, so a caller can await this function to act after that.
    co_await openTimeOffSheet(context, scope, std::move(make));
}
