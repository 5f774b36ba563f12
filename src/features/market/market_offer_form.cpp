/*
 * Holds the form that puts a shift on a station's market, along with the date and input rules it
 * uses. Two watched providers feed it the planned months and the shift types; what they deliver,
 * like each user input, goes into member state, and refresh() then writes that state to the
 * widgets. The user describes the shift either by a type or by a begin and end of their own, and
 * m_ownTime decides which of the two is checked, shown with errors and sent. submit() runs the
 * local checks, locks the form while the server call is pending, then closes it or spreads the
 * failure over the fields. The form can disappear during any wait, so the coroutines test a
 * guarded pointer before they touch a member again.
 */
#include "features/market/market_offer_form.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/market_models.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/shift_type_picker.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_providers.h"
#include "features/market/market_commands.h"
#include "features/market/market_providers.h"
#include "features/market/market_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// These keys are shared by the local checks, the spreading of server errors and the lookups in
// refresh(). An error filed under a different spelling would not reach its field.
const QString kDate = u"date"_s;
const QString kShiftType = u"shiftTypeId"_s;
const QString kStart = u"startTime"_s;
const QString kEnd = u"endTime"_s;
const QString kNote = u"note"_s;

// The keys that have a place of their own in the form.
const QStringList kPlacedKeys = {kDate, kShiftType, kStart, kEnd, u"breakMinutes"_s, kNote};

// Takes the list by value, so sorting leaves the caller's months in their order.
QList<YearMonth> ascending(QList<YearMonth> months)
{
    std::sort(months.begin(), months.end());
    return months;
}

// A key without an error gives nullopt, which lets refresh() pass the result straight on and so
// also take back a message that no longer applies.
std::optional<QString> errorFor(const QHash<QString, QString> &errors, const QString &key)
{
    const auto it = errors.constFind(key);
    return it == errors.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

// The first plannable day from today on. With today at 15 March, the months March and April give
// 15 March, and May alone gives 1 May. January alone has no day left, since the later of 1 January
// and today lies outside it, so the result falls back to today, as it does for unknown or empty
// months.
QDate marketDefaultDate(QDate today, const MarketPlanMonths &months)
{
    if (!months || months->isEmpty())
        return today;
    // Ascending order makes the first hit the earliest month; the provider's order is not relied
    // on.
    for (const YearMonth &month : ascending(*months)) {
        const QDate day = std::max(month.firstDay(), today);
        if (month.contains(day))
            return day;
    }
    return today;
}

// The end of the latest planned month, or 365 days ahead while no months are known or the list is
// empty.
QDate marketLastPickDay(QDate today, const MarketPlanMonths &months)
{
    const QDate last = months && !months->isEmpty() ? ascending(*months).last().lastDay() : today.addDays(365);
    // Keeps the picker's range from ending before it starts: with today at 15 March and January as
    // the only month, 31 January is raised to 15 March.
    return std::max(last, today);
}

// The picker's first and last day only bound the range; this closes the gaps inside it. With March
// and May planned, 10 April lies within the range but is refused. Unknown or empty months leave
// each day from today on selectable.
bool marketDaySelectable(QDate day, QDate today, const MarketPlanMonths &months)
{
    if (day < today)
        return false;
    if (months && !months->isEmpty())
        return months->contains(YearMonth::fromDate(day));
    return true;
}

// Returns the errors by field key; an empty result lets submit() go on. Without own time only the
// type is required and the two texts are ignored; with own time it is the other way round.
QHash<QString, QString> marketOfferChecks(bool ownTime, std::optional<qint64> shiftTypeId, const QString &start,
                                          const QString &end)
{
    QHash<QString, QString> errors;
    if (!ownTime && !shiftTypeId)
        errors.insert(kShiftType, u"Bitte einen Dienst wählen."_s);
    if (!ownTime)
        return errors;
    const std::optional<LocalTime> from = CustomTime::parseTime(start);
    const std::optional<LocalTime> to = CustomTime::parseTime(end);
    if (!from)
        errors.insert(kStart, u"Beginn als HH:mm eintragen."_s);
    if (!to)
        errors.insert(kEnd, u"Ende als HH:mm eintragen."_s);
    // Only equality is refused, so 22:00 to 06:00 passes as a shift over midnight while 07:00 to
    // 07:00 does not. Both times have parsed here, so this cannot replace the message about an
    // unreadable end.
    if (from && to && from->hour() == to->hour() && from->minute() == to->minute())
        errors.insert(kEnd, u"Ende darf nicht gleich Beginn sein."_s);
    return errors;
}

// Builds the fields from top to bottom and starts the watches last, because their callbacks write
// to widgets created here. A given date counts like a picked one and is not replaced when the
// months arrive.
MarketOfferForm::MarketOfferForm(ProviderScope &scope, qint64 stationId, std::function<void()> close,
                                 std::optional<QDate> date, std::optional<LocalTime> start,
                                 std::optional<LocalTime> end, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_stationId(stationId), m_close(std::move(close)), m_date(date)
{
    setObjectName(u"market-form"_s);
    const DesignTokens &t = DesignTokens::of();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceLXl, DesignTokens::kSpaceL, DesignTokens::kSpaceLXl,
                               DesignTokens::kSpaceLXl);
    layout->setSpacing(DesignTokens::kSpaceS);

    // The close icon stays usable while a submission runs; its answer is then dropped.
    layout->addWidget(new PanelHeading(u"Marktplatz"_s, u"Dienst einstellen"_s, [this] { m_close(); }, this));
    auto *intro = new QLabel(u"Mitarbeiter der Station werden benachrichtigt und können sich melden – du "
                             u"entscheidest, wer den Dienst bekommt."_s,
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    setTextColor(intro, t.textSecondary());
    layout->addWidget(intro);

    m_noPlanNotice = new NoticeBox(u"Für die kommenden Monate gibt es noch keinen Dienstplan – bitte zuerst anlegen."_s,
                                   NoticeTone::Warning, {}, std::nullopt, this);
    m_noPlanNotice->setObjectName(u"market-form-no-plan"_s);
    m_noPlanNotice->hide();
    layout->addWidget(m_noPlanNotice);

    addDayField(layout);

    layout->addWidget(new DetailSectionTitle(u"Uhrzeit"_s, this));
    m_times = new CustomTimeSection([this] { timesChanged(); }, this);
    if (start)
        m_times->start()->setText(start->toString());
    if (end)
        m_times->end()->setText(end->toString());
    layout->addWidget(m_times);

    // A layout of its own keeps the place between the times and the error line, so setTypes() can
    // swap the placeholder and the picker without disturbing the order.
    m_typesBox = new QVBoxLayout;
    m_typesBox->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    layout->addLayout(m_typesBox);
    m_shiftError = new ErrorLine(ErrorLine::Look::Field, this);
    m_shiftError->setObjectName(u"market-form-shift-error"_s);
    layout->addWidget(m_shiftError);

    addNoteField(layout);

    // Keeps the place above the buttons for the general error, which refresh() creates and
    // removes.
    m_errorBox = new QVBoxLayout;
    m_errorBox->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_errorBox);

    addButtons(layout);

    // Anything but data counts as unknown months, not as an empty plan. Otherwise the notice about
    // the missing plan would show while loading or after a failed request.
    watchProvider(this, scope, marketPlanMonthsProvider(stationId), [this](const AsyncValue<QList<YearMonth>> &value) {
        setMonths(value.hasData() ? MarketPlanMonths(value.value()) : std::nullopt);
    });
    // A value wins over an error, so types that are still at hand stay in use. An error without a
    // value becomes an empty list, which ends the loading placeholder and leaves the own times to
    // work with.
    watchProvider(this, scope, shiftTypesProvider(stationId), [this](const AsyncValue<QList<ShiftTypeDto>> &value) {
        if (value.hasValue())
            setTypes(value.value());
        else if (value.hasError())
            setTypes(QList<ShiftTypeDto>());
        else
            setTypes(std::nullopt);
    });
    refresh();
}

// "Tag": the button that opens the picker, and its error.
void MarketOfferForm::addDayField(QVBoxLayout *layout)
{
    const DesignTokens &t = DesignTokens::of();
    auto *dayLabel = new QLabel(u"Tag"_s, this);
    layout->addWidget(dayLabel);
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(u"market-form-date"_s);
    m_dateButton->setIcon(tintedIcon(Icon::CalendarMonth, t.textSecondary()));
    // Own sheet: a picker button reads like a field, its text at the start.
    m_dateButton->setStyleSheet(u"text-align: left; padding: 8px 12px;"_s);
    dayLabel->setBuddy(m_dateButton);
    // The task holds only a guarded pointer, so it does nothing if the form is gone by the time it
    // runs.
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        runReported(this, [self = QPointer(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->pickDay();
        });
    });
    layout->addWidget(m_dateButton);
    m_dateError = new ErrorLine(ErrorLine::Look::Field, this);
    m_dateError->setObjectName(u"market-form-date-error"_s);
    // Limits the message to three text lines plus 4 pixels; at a line spacing of 16 that makes 52
    // pixels.
    m_dateError->setMaximumHeight(m_dateError->fontMetrics().lineSpacing() * 3 + 4);
    layout->addWidget(m_dateError);
}

// The optional note of at most 300 characters, and its error.
void MarketOfferForm::addNoteField(QVBoxLayout *layout)
{
    auto *noteLabel = new QLabel(u"Notiz (optional)"_s, this);
    layout->addWidget(noteLabel);
    m_note = new LimitedTextEdit(300, 1, 3, this);
    m_note->setObjectName(u"market-form-note"_s);
    m_note->setPlaceholderText(u"z. B. „Bitte DGKP“"_s);
    m_note->setAccessibleName(u"Notiz (optional)"_s);
    noteLabel->setBuddy(m_note);
    layout->addWidget(m_note);
    m_noteError = new ErrorLine(ErrorLine::Look::Field, this);
    m_noteError->setObjectName(u"market-form-note-error"_s);
    layout->addWidget(m_noteError);
}

// "Abbrechen" and the busy "Einstellen".
void MarketOfferForm::addButtons(QVBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    buttons->addStretch(1);
    m_cancel = new QPushButton(u"Abbrechen"_s, this);
    m_cancel->setObjectName(u"market-form-cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { ModalOverlay::discardThen(this, m_close); });
    buttons->addWidget(m_cancel);
    m_submit = new BusyButton(u"Einstellen"_s, Icon::Storefront, this);
    m_submit->setObjectName(u"market-form-submit"_s);
    m_submit->setAction([this] {
        runReported(this, [self = QPointer(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->submit();
        });
    });
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);
}

// Uses the program's clock so that default, range and selectable days agree on the same day; the
// system date serves only when the scope is gone.
QDate MarketOfferForm::today() const
{
    return m_scope ? programNow(*m_scope).date() : QDate::currentDate();
}

// Until a day is given or picked, the default is worked out anew on each call and follows the
// months: 15 March may turn into 1 May once a plan with only May arrives. submit() reads the same
// value, so the day sent is the day by this rule.
QDate MarketOfferForm::shownDate() const
{
    return m_date.value_or(marketDefaultDate(today(), m_months));
}

void MarketOfferForm::setMonths(const MarketPlanMonths &months)
{
    m_months = months;
    refresh();
}

// Nullopt means still loading, an empty list means loaded without types. The list is filtered
// first, so a change to a type that the market does not offer causes no rebuild.
void MarketOfferForm::setTypes(const std::optional<QList<ShiftTypeDto>> &types)
{
    std::optional<QList<ShiftTypeDto>> offered;
    if (types) {
        offered.emplace();
        for (const ShiftTypeDto &type : *types)
            if (isMarketShiftType(type))
                offered->append(type);
    }
    // A reload keeps the types at hand instead of flashing the placeholder,
    // and the same types keep their picker (a tap may be on its way).
    if (!offered && m_types)
        return;
    // Compares the fields whose change should give a new picker, in list order; lists of different
    // length are unequal. A further field that the picker comes to show must be added here, or its
    // change would go unnoticed.
    const auto sameTypes = [](const QList<ShiftTypeDto> &a, const QList<ShiftTypeDto> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ShiftTypeDto &x, const ShiftTypeDto &y) {
            return x.id == y.id && x.code == y.code && x.name == y.name && x.color == y.color
                && x.startTime == y.startTime && x.endTime == y.endTime;
        });
    };
    if (offered && m_types && m_picker && sameTypes(*offered, *m_types))
        return;
    m_types = offered;
    // m_picker points to the same widget as m_typesContent whenever a picker is shown, so both are
    // cleared together; otherwise refresh() would reach for the retired one.
    if (m_typesContent) {
        retireContent(m_typesContent);
        m_typesContent = nullptr;
        m_picker = nullptr;
    }
    // The new picker starts with the current selection, so a changed type list does not lose the
    // user's choice.
    if (m_types) {
        m_picker = new ShiftTypePicker(
            *m_types, m_shiftTypeId, [this](const ShiftTypeDto &type) { chooseType(type); }, m_ownTime, this);
        m_picker->setObjectName(u"market-form-types"_s);
        m_typesContent = m_picker;
    } else {
        auto *row = new QWidget(this);
        auto *chips = new QHBoxLayout(row);
        chips->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 5; ++i)
            chips->addWidget(new SkeletonBox(64, 32, 16, false, row));
        chips->addStretch(1);
        m_typesContent = new SkeletonPulse(row, u"Dienste werden geladen …"_s, this);
        m_typesContent->setObjectName(u"market-form-types-loading"_s);
    }
    m_typesBox->addWidget(m_typesContent);
    m_typesContent->show();
    refresh();
}

// Brings the widgets in line with the member state and can be called any number of times. It does
// not write the time texts, which live in their inputs alone. Code that changes the months, types,
// errors, selection or m_busy has to call it afterwards.
void MarketOfferForm::refresh()
{
    const QDate shown = shownDate();
    m_noPlanNotice->setVisible(m_months && m_months->isEmpty());
    m_dateButton->setText(u"%1, %2"_s.arg(weekdayShortName(shown.dayOfWeek()), formatDate(shown)));
    m_dateButton->setAccessibleName(u"Tag: %1"_s.arg(m_dateButton->text()));
    m_dateButton->setEnabled(!m_busy);
    m_dateError->setMessage(errorFor(m_fieldErrors, kDate));
    m_times->setBusy(m_busy);
    // Errors of the mode not in use are held back here and at the shift type below, though they
    // may remain in m_fieldErrors.
    m_times->setFieldErrors(m_ownTime ? m_fieldErrors : QHash<QString, QString>());
    if (m_picker) {
        m_picker->setSelection(m_shiftTypeId, m_ownTime);
        m_picker->setEnabled(!m_busy);
    }
    m_shiftError->setMessage(m_ownTime ? std::nullopt : errorFor(m_fieldErrors, kShiftType));
    m_note->setReadOnly(m_busy);
    m_note->setEnabled(!m_busy);
    m_noteError->setMessage(errorFor(m_fieldErrors, kNote));
    if (m_errorNotice) {
        retireContent(m_errorNotice);
        m_errorNotice = nullptr;
    }
    // Choosing a type, a day or a time leaves the general error standing; it is reset or replaced
    // by submit(). The notice itself is built anew on each refresh.
    if (m_errorText) {
        m_errorNotice = new NoticeBox(*m_errorText, NoticeTone::Violation, {}, std::nullopt, this);
        m_errorNotice->setObjectName(u"market-form-error"_s);
        m_errorBox->addWidget(m_errorNotice);
    }
    m_cancel->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
}

// Choosing a type ends the own time. Errors on begin and end may stay stored: refresh() withholds
// them in this mode, and timesChanged() removes them before own time can show them again.
void MarketOfferForm::chooseType(const ShiftTypeDto &type)
{
    if (m_busy)
        return;
    m_shiftTypeId = type.id;
    m_ownTime = false;
    // Emptying the inputs must not count as an edit of the times.
    m_times->start()->setText(QString());
    m_times->end()->setText(QString());
    m_fieldErrors.remove(kShiftType);
    refresh();
}

// An edit of the times switches to own time, even if it empties a field; only choosing a type
// switches back. m_shiftTypeId keeps its value but is neither checked nor sent in this mode.
void MarketOfferForm::timesChanged()
{
    m_ownTime = true;
    m_fieldErrors.remove(kStart);
    m_fieldErrors.remove(kEnd);
    m_fieldErrors.remove(kShiftType);
    refresh();
}

// Lets the user choose the day; without a choice the form stays as it was, and a default day goes
// on following the months.
QCoro::Task<void> MarketOfferForm::pickDay()
{
    if (m_busy)
        co_return;
    // Day and months are copied once, so the range and the day check rest on the same data while
    // the dialog is open, even if the months reload or the form goes away.
    const QDate now = today();
    const MarketPlanMonths months = m_months;
    DatePickerOptions options;
    options.helpText = u"Tag des Dienstes"_s;
    options.first = now;
    options.last = marketLastPickDay(now, months);
    options.initial = shownDate();
    options.selectable = [now, months](QDate day) { return marketDaySelectable(day, now, months); };
    options.name = u"market-form-date"_s;
    QPointer<MarketOfferForm> self(this);
    const std::optional<QDate> picked = co_await ::pickDate(this, std::move(options));
    if (!self || !picked)
        co_return;
    m_date = *picked;
    m_fieldErrors.remove(kDate);
    refresh();
}

// One submission at a time: m_busy is set before the first wait, so a second click finds it and
// returns.
QCoro::Task<void> MarketOfferForm::submit()
{
    if (m_busy || !m_scope)
        co_return;
    const QDate day = shownDate();
    const QHash<QString, QString> local =
        marketOfferChecks(m_ownTime, m_shiftTypeId, m_times->start()->text(), m_times->end()->text());
    // The local result replaces the stored errors as a whole, including those from an earlier
    // server answer, and nothing is sent.
    if (!local.isEmpty()) {
        m_fieldErrors = local;
        m_errorText.reset();
        refresh();
        co_return;
    }
    m_busy = true;
    m_fieldErrors.clear();
    m_errorText.reset();
    refresh();

    MarketOfferCreate offer;
    offer.date = day;
    // Exactly one of the two descriptions is filled in. The same texts have just passed
    // marketOfferChecks() with no wait in between, so both times parse here.
    if (m_ownTime) {
        offer.startTime = CustomTime::parseTime(m_times->start()->text());
        offer.endTime = CustomTime::parseTime(m_times->end()->text());
    } else {
        offer.shiftTypeId = m_shiftTypeId;
    }
    offer.note = m_note->text();

    QPointer<MarketOfferForm> self(this);
    // The snack bar goes to the window around the form, which outlives it.
    QPointer<QWidget> host(window());
    const std::shared_ptr<MarketCommands> commands = m_scope->read(marketCommandsProvider);
    // The exception is kept rather than handled in the catch block, so success and failure both
    // pass the check that the form still exists before any member is used.
    std::exception_ptr failure;
    try {
        co_await commands->create(m_stationId, std::move(offer));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // The copy keeps the function alive while it runs, since deleting the form also destroys
        // m_close.
        const std::function<void()> close = m_close; // it deletes the form
        close();
        if (host) {
            hideCurrentSnackBar(host);
            SnackBarMessage message;
            message.text = u"Dienst eingestellt – die Mitarbeiter werden benachrichtigt."_s;
            message.duration = 4000ms;
            showSnackBar(host, std::move(message));
        }
        // If closing has left the form in place, it is unlocked again.
        if (self) {
            m_busy = false;
            refresh();
        }
        co_return;
    }
    // Errors under the placed keys go to their fields, the remainder to the general notice. The
    // user's input is left untouched, so it can be corrected and sent again.
    const FormErrors errors = spreadFieldErrors(failure, kPlacedKeys, {.texts = &marketErrorTexts});
    m_fieldErrors = errors.fields;
    m_errorText = errors.general;
    m_busy = false;
    refresh();
}

// Finishes when the sheet does; without a context or scope it returns at once and opens nothing.
QCoro::Task<void> openMarketOfferForm(QWidget *context, ProviderScope *scope, qint64 stationId,
                                      std::optional<QDate> date, std::optional<LocalTime> start,
                                      std::optional<LocalTime> end)
{
    if (!context || !scope)
        co_return;
    QPointer<ProviderScope> providers(scope);
    SheetBuilder builder = [providers, stationId, date, start, end](ModalOverlay *,
                                                                    std::function<void()> close) -> QWidget * {
        // The builder holds the scope through a guarded pointer; if the scope has gone before the
        // sheet is built, an empty widget takes the form's place.
        if (!providers)
            return new QWidget;
        return new MarketOfferForm(*providers, stationId, std::move(close), date, start, end);
    };
    co_await awaitAdaptiveSheet(context, std::move(builder), {.maxWidth = 620});
}
