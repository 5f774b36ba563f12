/*
 * Lets a user enter, change or delete one person's duty on one day of a month plan. The held
 * plan's entry is copied into input fields and a few state members, and rebuild() draws the form
 * around them from that state. Input is in one of two modes, a chosen shift type or the person's
 * own times, and taking up one gives up the other. Saving snapshots the input, checks it into an
 * upsert and passes it to the plan controller; deleting skips the check and shares the same run.
 * While a request runs the form is locked; success closes the editor, failure unlocks it with
 * messages.
 */
#include "features/plan/widgets/cell_editor.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/custom_time.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/shift_type_picker.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_controller.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/editor_frame.h"
#include "features/plan/widgets/save_feedback.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/time_off/time_off_cell_section.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace {

// Used for the start as well as the end when the field is blank; text that is there but can't be
// read gets the HH:mm message instead.
const QString kFieldsMissing = QStringLiteral("Bitte Diensttyp wählen oder Beginn und Ende eintragen.");

QString timeText(const std::optional<LocalTime> &time)
{
    return time ? time->toString() : QString();
}

// Ignores blanks around the number: " 30 " gives 30, while "", "1.5" and values beyond 64 bits
// give nothing. A minus sign passes, so "-5" gives -5 and callers have to check the sign
// themselves.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The note field keeps its text while it is off screen, so wanted decides whether that text may be
// sent. A note of blanks alone counts as none.
std::optional<QString> trimmedNote(const CellForm &form, bool wanted)
{
    const QString note = form.note.trimmed();
    if (!wanted || note.isEmpty())
        return std::nullopt;
    return note;
}

// The server's fields that the own-time section shows in place.
const QStringList kCellEditorTimeFields = {QStringLiteral("startTime"), QStringLiteral("endTime"),
                                           QStringLiteral("breakMinutes"), QStringLiteral("shiftTypeId")};

} // namespace

// The result has three outcomes: an upsert to send, an error message, or neither when no type is
// chosen. A selected type that the plan doesn't know is still sent by its id, but without any
// check of times, since the rules for those come from the type.
CellFormResult buildUpsert(const CellForm &form, const MonthPlanDto &plan)
{
    if (form.ownTime)
        return buildCustomUpsert(form);
    CellFormResult result;
    if (!form.selectedType)
        return result;
    const ShiftTypeDto *type = plan.shiftTypeById(form.selectedType);
    AssignmentUpsert upsert;
    upsert.userId = form.cell.userId;
    upsert.date = form.cell.date;
    upsert.shiftTypeId = form.selectedType;
    upsert.additional = form.additional;
    // For a free type the inline fields are ignored, even if text from an earlier choice is still
    // in them.
    if (type && type->category != ShiftCategory::Free) {
        const QString start = form.inlineStart.trimmed();
        const QString end = form.inlineEnd.trimmed();
        // Blank times are an error only for types whose times are free. For other types two blank
        // fields mean that the type alone is sent.
        if (start.isEmpty() && end.isEmpty() && type->freeTimes) {
            result.error = QStringLiteral("Bitte Beginn und Ende der ") + type->name + QStringLiteral(" eintragen.");
            return result;
        }
        // One filled field is enough to require both: "08:00" with a blank end comes in here and
        // fails at the parsing of the end.
        if (!start.isEmpty() || !end.isEmpty()) {
            const std::optional<LocalTime> from = CustomTime::parseTime(start);
            const std::optional<LocalTime> to = CustomTime::parseTime(end);
            // A type without a break entry counts with a break of 0. With one, a blank field takes
            // the type's own break, and text that is not a whole number leaves pause empty, which
            // the check below turns into the message.
            std::optional<qint64> pause = qint64(0);
            if (type->breakEntry)
                pause = form.inlineBreak.trimmed().isEmpty() ? type->breakMinutes : wholeNumber(form.inlineBreak);
            if (!from || !to || !pause || *pause < 0) {
                result.error = type->breakEntry
                                   ? QStringLiteral("Bitte Beginn und Ende als HH:mm und die Pause in ganzen Minuten angeben.")
                                   : QStringLiteral("Bitte Beginn und Ende als HH:mm angeben.");
                return result;
            }
            // Times and break as the type has them: the type alone is sent.
            if (!(type->startTime == from && type->endTime == to && type->breakMinutes == *pause)) {
                // One difference sends all three values. For a type of 06:00 to 14:00 with a 30
                // minute break, an end of 14:30 sends 06:00, 14:30 and 30.
                upsert.startTime = from;
                upsert.endTime = to;
                upsert.breakMinutes = pause;
            }
        }
    }
    // A note goes along if the cell had one when it was filled in, or if the type asks for one.
    upsert.note = trimmedNote(form, form.notePresent || (type && type->noteEntry));
    result.upsert = upsert;
    return result;
}

// Collects a message per field instead of stopping at the first, so that the user sees the bad
// start and the bad break together. The upsert is set only when no message was collected.
CellFormResult buildCustomUpsert(const CellForm &form)
{
    CellFormResult result;
    const std::optional<LocalTime> start = CustomTime::parseTime(form.ownStart);
    const std::optional<LocalTime> end = CustomTime::parseTime(form.ownEnd);
    const QString breakText = form.ownBreak.trimmed();
    // Empty for a blank break and for an unreadable one. The check further down tells them apart
    // by the text: blank is accepted, "abc" is an error.
    const std::optional<qint64> pause = breakText.isEmpty() ? std::nullopt : wholeNumber(breakText);
    auto &errors = result.fieldErrors;
    if (!start)
        errors[QStringLiteral("startTime")] =
            form.ownStart.trimmed().isEmpty() ? kFieldsMissing : QStringLiteral("Bitte als HH:mm angeben.");
    if (!end)
        errors[QStringLiteral("endTime")] =
            form.ownEnd.trimmed().isEmpty() ? kFieldsMissing : QStringLiteral("Bitte als HH:mm angeben.");
    // Both times were parsed here, so this can't overwrite an earlier message for the end.
    if (start && end && *start == *end)
        errors[QStringLiteral("endTime")] = QStringLiteral("Beginn und Ende dürfen nicht gleich sein.");
    if (!breakText.isEmpty() && (!pause || *pause < 0))
        errors[QStringLiteral("breakMinutes")] = QStringLiteral("Bitte die Pause in ganzen Minuten angeben.");
    // Equal times are left out because they already have their own message. From 08:00 to 12:00
    // there are 240 minutes, so a break of 240 is refused and 239 passes.
    if (start && end && *start != *end && pause && *pause >= CustomTime::durationMinutes(*start, *end))
        errors[QStringLiteral("breakMinutes")] = QStringLiteral("Die Pause muss kürzer als der Dienst sein.");
    if (!errors.isEmpty())
        return result;
    AssignmentUpsert upsert;
    upsert.userId = form.cell.userId;
    upsert.date = form.cell.date;
    // Both times hold a value here, since a missing one would have left an error above. No shift
    // type id is set: the times take its place.
    upsert.startTime = start;
    upsert.endTime = end;
    // Without the kept break the server applies its own rule.
    if (form.keepStoredBreak)
        upsert.breakMinutes = pause;
    upsert.additional = form.additional;
    // With no type that could ask for a note, only a note already present when the cell was filled
    // in counts.
    upsert.note = trimmedNote(form, form.notePresent);
    result.upsert = upsert;
    return result;
}

QList<ShiftTypeDto> visibleShiftTypes(const MonthPlanDto &plan, bool wishOnly, bool administers)
{
    QList<ShiftTypeDto> out;
    for (const ShiftTypeDto &type : plan.shiftTypes()) {
        // The wish-only case is decided first and skips the filters below, so they can't remove a
        // wish type. The plan's order of types is kept in both cases.
        if (wishOnly) {
            if (isWishFreeType(&type))
                out.append(type);
            continue;
        }
        // Both conditions are needed: another free type stays in the list, and so does a type with
        // code X in another category.
        if (type.category == ShiftCategory::Free && type.code == QStringLiteral("X"))
            continue;
        // Sick types are offered only to those who may administer the station.
        if (!administers && type.absenceKind == AbsenceKind::Sick)
            continue;
        out.append(type);
    }
    return out;
}

CellEditor::CellEditor(ProviderScope &scope, PlanKey key, CellRef cell, std::function<void()> onClose,
                       QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key), m_cell(cell), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("cell-editor"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // A hidden parent for the input fields while no content shows them. The fields are made once
    // and moved between this widget and the current content, so their text and cursor outlive each
    // rebuild.
    m_fieldPark = new QWidget(this);
    m_fieldPark->hide();

    m_note = new QLineEdit(m_fieldPark);
    m_note->setObjectName(QStringLiteral("editor-note"));
    m_note->setMaxLength(500);
    m_note->setAccessibleName(QStringLiteral("Notiz (optional)"));
    // Clears the message in place instead of rebuilding, since it runs while the user types. The
    // line is looked up by name because every rebuild makes a new one.
    const auto clearError = [this] {
        if (!m_error)
            return;
        m_error.reset();
        if (auto *line = findChild<ErrorLine *>(QStringLiteral("editor-error")))
            line->setMessage(std::nullopt);
    };
    m_inlineStart = new ClockTimeField(QStringLiteral("editor-start"), QStringLiteral("Beginn"), clearError, m_fieldPark);
    m_inlineEnd = new ClockTimeField(QStringLiteral("editor-end"), QStringLiteral("Ende"), clearError, m_fieldPark);
    m_inlineBreak = new QLineEdit(m_fieldPark);
    m_inlineBreak->setObjectName(QStringLiteral("editor-break"));
    m_inlineBreak->setAccessibleName(QStringLiteral("Pause"));
    m_inlineBreak->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_inlineBreak, &QLineEdit::textEdited, this, clearError);
    m_custom = new CustomTimeSection([this] { onCustomTimesChanged(); }, m_fieldPark);

    // Although key and cell are already stored, this is not taken as a repeat: nothing has been
    // filled or built yet, which setCell() recognises as the first call.
    setCell(key, cell);
    // The session decides about the hints, the sick types and whether a form can be shown at all,
    // so a change of it takes the same path as a change of the plan.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { onPlanChanged(); }, false);
}

CellEditor::~CellEditor() = default;

void CellEditor::setCell(PlanKey key, CellRef cell)
{
    // True until the first content has been built. Later calls with the same key and cell return
    // at once, which keeps what the user has typed.
    const bool first = !m_filled && !m_content;
    if (!first && key == m_key && cell == m_cell)
        return;
    const bool otherKey = first || !(key == m_key);
    m_key = key;
    m_cell = cell;
    m_error.reset();
    m_fieldErrors.clear();
    // Fills from the new key's plan if that one is already held. If not, the fields are blanked
    // and m_filled turns false, which makes onPlanChanged() fill them once the plan arrives.
    resetFromPlan();
    // Moving to another plan rebuilds as the watch hears it.
    if (!otherKey || !m_plan.follow(key))
        rebuild();
}

// Copies both modes' input as it stands; buildUpsert() then reads only the part that belongs to
// the current mode.
CellForm CellEditor::form() const
{
    CellForm f;
    f.cell = m_cell;
    f.selectedType = m_selectedType;
    f.ownTime = m_ownTime;
    f.inlineStart = m_inlineStart->text();
    f.inlineEnd = m_inlineEnd->text();
    f.inlineBreak = m_inlineBreak->text();
    f.ownStart = m_custom->start()->text();
    f.ownEnd = m_custom->end()->text();
    // Taken from the state and not from a field, because the own time's break is calculated or
    // carried over from the stored entry.
    f.ownBreak = m_ownBreak;
    f.keepStoredBreak = m_keepStoredBreak;
    f.additional = m_additional;
    f.notePresent = m_notePresent;
    f.note = m_note->text();
    return f;
}

// The entry as JSON text, used to notice whether it changed. Empty both without a plan and without
// an entry, so a caller that needs the difference has to check the plan itself.
QString CellEditor::storedEntry() const
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    const AssignmentDto *entry = plan ? plan->assignmentFor(m_cell.userId, m_cell.date) : nullptr;
    return entry ? QString::fromStdString(entry->toJson().dump()) : QString();
}

void CellEditor::onPlanChanged()
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    // Refills only when this cell's own entry changed, so a change elsewhere in the plan doesn't
    // wipe what is being typed. During a request the fields are left alone, and m_lastEntry keeps
    // the old state, so the next change after it still compares against that.
    if (plan && !m_busy && (!m_filled || storedEntry() != m_lastEntry))
        resetFromPlan();
    rebuild();
}

void CellEditor::resetFromPlan()
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    const std::optional<Session> session = m_scope.read(sessionProvider);
    // Decided here and not in rebuild(), so it holds until the next refill. Without a plan or a
    // session the editor doesn't count as wish-only.
    m_wishOnly = plan && session &&
                 plan->writingLimitFor(session->user.id, session->canAdministerStation()) == WritingLimit::Before;
    const AssignmentDto *entry = plan ? plan->assignmentFor(m_cell.userId, m_cell.date) : nullptr;
    m_selectedType = entry ? entry->shiftTypeId : std::nullopt;
    m_additional = entry && entry->additional;
    m_note->setText(entry ? entry->note.value_or(QString()) : QString());
    m_notePresent = !m_note->text().trimmed().isEmpty();
    // An empty cell opens in the own-time mode, as does an entry with custom times; an entry of a
    // shift type opens with that type chosen. Wish-only editing has no own-time mode.
    m_ownTime = m_wishOnly ? false : (!entry || entry->custom);
    // Preselects the plan's first wish type on an empty cell, so that saving is possible without
    // another tap. If the plan has none, nothing is selected and the save button stays disabled.
    if (m_wishOnly && !m_selectedType && plan) {
        for (const ShiftTypeDto &type : plan->shiftTypes()) {
            if (isWishFreeType(&type)) {
                m_selectedType = type.id;
                break;
            }
        }
    }
    const ShiftTypeDto *entryType = entry && plan ? plan->shiftTypeById(entry->shiftTypeId) : nullptr;
    // Start and end fall back to the type's time separately: an entry that overrides only the
    // start with 07:00, of a type from 06:00 to 14:00, fills in 07:00 and 14:00. The fields are
    // filled even for types that don't show them, because buildUpsert() reads them all the same;
    // that way an override survives saving.
    fillTimes(entry && entry->startTime ? entry->startTime : (entryType ? entryType->startTime : std::nullopt),
              entry && entry->endTime ? entry->endTime : (entryType ? entryType->endTime : std::nullopt),
              entry ? std::optional<qint64>(entry->breakMinutes) : std::nullopt);
    if (m_ownTime && entry && entry->startTime && entry->endTime) {
        m_custom->start()->setText(timeText(entry->startTime));
        m_custom->end()->setText(timeText(entry->endTime));
        m_ownBreak = QString::number(entry->breakMinutes);
        // A stored break that differs from the calculated one was set on purpose and has to be
        // sent again. If 45 is stored and the calculation gives 30, the 45 is kept; if both are
        // 30, the break is left out of the request.
        m_keepStoredBreak = entry->breakMinutes != CustomTime::legalBreakMinutes(*entry->startTime, *entry->endTime);
    } else {
        m_custom->start()->setText(QString());
        m_custom->end()->setText(QString());
        m_ownBreak.clear();
        m_keepStoredBreak = false;
    }
    // Has to be the same text that storedEntry() produces, or onPlanChanged() would see a change
    // every time and discard the input.
    m_lastEntry = entry ? QString::fromStdString(entry->toJson().dump()) : QString();
    // Stays false without a plan, which makes the first plan to arrive fill the fields.
    m_filled = plan != nullptr;
}

// Sets all three inline fields together, and a missing value blanks its field. That leaves nothing
// of the previous type behind for buildUpsert() to pick up.
void CellEditor::fillTimes(std::optional<LocalTime> start, std::optional<LocalTime> end,
                           std::optional<qint64> breakMinutes)
{
    m_inlineStart->setText(timeText(start));
    m_inlineEnd->setText(timeText(end));
    m_inlineBreak->setText(breakMinutes ? QString::number(*breakMinutes) : QString());
}

void CellEditor::selectType(const ShiftTypeDto &type)
{
    // The state must not move away from what the running request is sending.
    if (m_busy)
        return;
    // Wish-only has no own-time section to switch to: the wish stays chosen.
    if (m_wishOnly && !m_ownTime && m_selectedType == type.id)
        return;
    m_error.reset();
    m_fieldErrors.clear();
    // A second tap on the chosen type takes the choice back and switches to the own-time mode,
    // with blank inline fields.
    if (!m_ownTime && m_selectedType == type.id) {
        m_selectedType.reset();
        m_ownTime = true;
        fillTimes(std::nullopt, std::nullopt, std::nullopt);
    } else {
        m_selectedType = type.id;
        m_ownTime = false;
        // Gives up the own times along with their break, so that a later return to that mode
        // starts blank.
        m_custom->start()->setText(QString());
        m_custom->end()->setText(QString());
        m_ownBreak.clear();
        m_keepStoredBreak = false;
        // Types with free times start blank, because the user has to enter them. Otherwise the
        // type's values go in, and untouched times then equal the type's in buildUpsert().
        if (type.freeTimes)
            fillTimes(std::nullopt, std::nullopt, std::nullopt);
        else
            fillTimes(type.startTime, type.endTime, type.breakMinutes);
    }
    rebuild();
}

void CellEditor::onCustomTimesChanged()
{
    m_fieldErrors.clear();
    m_error.reset();
    // Typing own times while a type is chosen drops the type. This changes which sections are
    // shown, so it needs the rebuild below; plain typing within the mode does not.
    const bool switched = !m_ownTime;
    if (switched) {
        m_ownTime = true;
        m_selectedType.reset();
    }
    // A stored break belongs to the old times and no longer applies once they are edited. The flag
    // has to fall before the next call, which does nothing while it is set.
    m_keepStoredBreak = false;
    syncCustomBreak();
    if (switched) {
        rebuild();
        return;
    }
    // No rebuild while typing: the field keeps its focus.
    m_custom->setFieldErrors({});
    if (auto *line = findChild<ErrorLine *>(QStringLiteral("editor-error")))
        line->setMessage(std::nullopt);
}

void CellEditor::syncCustomBreak()
{
    if (m_keepStoredBreak)
        return;
    const std::optional<LocalTime> start = CustomTime::parseTime(m_custom->start()->text());
    const std::optional<LocalTime> end = CustomTime::parseTime(m_custom->end()->text());
    // Blank while a time is incomplete or both are equal, as there is no duration to calculate
    // from. buildCustomUpsert() then skips its break checks and reports the times.
    m_ownBreak = start && end && *start != *end ? QString::number(CustomTime::legalBreakMinutes(*start, *end))
                                                : QString();
}

void CellEditor::save()
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    // The same condition that enables the save buttons, checked again here, plus the plan that
    // buildUpsert() needs.
    if (m_busy || !plan || (!m_selectedType && !m_ownTime))
        return;
    const CellFormResult result = buildUpsert(form(), *plan);
    m_error = result.error;
    m_fieldErrors = result.fieldErrors;
    // Nothing is sent on faulty input; the rebuild shows the messages just stored, and the typed
    // text stays in its fields.
    if (!result.upsert) {
        rebuild();
        return;
    }
    // The task gets copies and a guarded pointer instead of this, because the editor can be closed
    // while the request runs. A scope that is gone ends as an exception, which run() handles like
    // any other failure.
    QPointer<ProviderScope> scope(&m_scope);
    const PlanKey key = m_key;
    const AssignmentUpsert upsert = *result.upsert;
    run([scope, key, upsert]() -> QCoro::Task<AssignmentChangeResponse> {
            if (!scope)
                throw PlanNotLoadedError();
            co_return co_await scope->controller(planControllerProvider(key)).saveAssignment(upsert);
        },
        false);
}

void CellEditor::remove()
{
    if (m_busy)
        return;
    // The cell is copied as well, so that the deletion hits the one shown at the tap even if the
    // editor moves to another cell before the task starts.
    QPointer<ProviderScope> scope(&m_scope);
    const PlanKey key = m_key;
    const CellRef cell = m_cell;
    run([scope, key, cell]() -> QCoro::Task<AssignmentChangeResponse> {
            if (!scope)
                throw PlanNotLoadedError();
            co_return co_await scope->controller(planControllerProvider(key)).clearAssignment(cell.userId, cell.date);
        },
        true);
}

void CellEditor::run(std::function<QCoro::Task<AssignmentChangeResponse>()> action, bool deleted)
{
    // Set before the rebuild, so that the new controls come up disabled. It is cleared only on
    // failure, since success closes the editor.
    m_busy = true;
    m_error.reset();
    m_fieldErrors.clear();
    rebuild();
    QPointer<CellEditor> self(this);
    // The plan's findings before the save: the message names those it adds elsewhere.
    std::optional<ValidationDto> before;
    if (const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key)))
        before = plan->validation();
    // The action is moved into this lambda because it is a coroutine lambda itself: its captures
    // live in the function object, not in the coroutine, and must exist until the request has
    // ended.
    runReported(this, [self, action = std::move(action), deleted, before = std::move(before)]() -> QCoro::Task<void> {
        std::optional<AssignmentChangeResponse> reply;
        std::exception_ptr failure;
        bool validation = false;
        try {
            reply = co_await action();
        } catch (const ApiException &error) {
            // Only a validation error that names fields can be shown in the form. One without
            // field messages is reported like a network failure.
            validation = error.code() == QStringLiteral("VALIDATION_ERROR") && !error.fieldErrors().isEmpty();
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        // Closed meanwhile: the controller has the reply, nobody else wants it.
        if (!self)
            co_return;
        if (reply) {
            // Closing may destroy the editor, so the window and the callback are copied out first
            // and self is not used afterwards. The feedback appears on the window beneath.
            QPointer<QWidget> screen = self->window();
            const auto close = self->m_onClose;
            if (close)
                close();
            if (screen)
                showQuickSaveFeedback(screen, *reply, deleted, before);
            co_return;
        }
        self->m_busy = false;
        if (validation) {
            // The own-time section shows its fields' messages in place; the error line the rest.
            const bool timesShown = self->m_ownTime && !self->m_wishOnly;
            // Without the own-time section on screen the list is empty, so that no message is
            // assigned to a field the user can't see.
            const FormErrors errors = spreadFieldErrors(failure, timesShown ? kCellEditorTimeFields : QStringList());
            self->m_fieldErrors.insert(errors.fields);
            self->m_error = errors.general;
        } else {
            showErrorSnackBar(self, failure);
        }
        // Needed in both cases: it unlocks the controls, which were built disabled, and shows the
        // stored messages.
        self->rebuild();
    });
}

namespace {

// Adding the field to the layout moves it to a new parent, and Qt leaves a widget hidden after
// that until it is shown again.
void placeField(QLayout *layout, QWidget *field)
{
    layout->addWidget(field);
    field->show();
}

// What limits this editing: the writing order not yet reached or over, or a plan already released.
void addEditorHints(QVBoxLayout *column, const MonthPlanDto &plan, const Session &session,
                    const PlanEmployeeDto *person, QWidget *body)
{
    // Wish-only and late writing exclude each other, and any other limit gives no hint. The
    // release hint below is independent, so it can stand under either.
    const WritingLimit limit = plan.writingLimitFor(session.user.id, session.canAdministerStation());
    if (limit == WritingLimit::Before) {
        auto *hint = new NoticeBox(QStringLiteral("Du bist in der Schreibreihenfolge noch nicht dran – bis dahin "
                                                  "kannst du nur „Wunschfrei“ eintragen."),
                                   NoticeTone::Info, {}, std::nullopt, body);
        hint->setObjectName(QStringLiteral("editor-wish-only"));
        column->addWidget(hint);
    } else if (limit == WritingLimit::After) {
        auto *hint = new NoticeBox(QStringLiteral("Deine Schreibphase ist vorbei – du kannst weiterhin Dienste "
                                                  "eintragen. Nachträge stehen für alle im Log und sind im Plan mit "
                                                  "einem Info-Punkt markiert."),
                                   NoticeTone::Info, {}, std::nullopt, body);
        hint->setObjectName(QStringLiteral("editor-late-entry"));
        column->addWidget(hint);
    }
    if (plan.status() == PlanStatus::Released || plan.status() == PlanStatus::Closed) {
        // An unknown person gets the masculine wording, like anyone not recorded as female.
        QString text = QStringLiteral("Der Plan ist bereits ") + enumLabel(plan.status()).toLower() +
                       QStringLiteral(". Änderungen werden gespeichert, als „nach Freigabe“ markiert und brauchen "
                                      "die Zustimmung ") +
                       (person && person->gender == Gender::Female ? QStringLiteral("der Mitarbeiterin")
                                                                   : QStringLiteral("des Mitarbeiters")) +
                       QStringLiteral(" und der Führungskraft (R49).");
        if (plan.status() == PlanStatus::Closed)
            text += QStringLiteral(" Die Kontobuchungen des Monatsabschlusses werden automatisch neu gebucht.");
        auto *hint = new NoticeBox(text, NoticeTone::Warning, {}, std::nullopt, body);
        hint->setObjectName(QStringLiteral("editor-release-hint"));
        column->addWidget(hint);
    }
}

} // namespace

// Replaces the whole content with one drawn from the current state. The order at the start
// matters: the input fields are moved to the park before the old content is retired, otherwise
// they would go with it.
void CellEditor::rebuild()
{
    // Read before the fields are moved, since a widget loses the focus when it changes its parent.
    QWidget *focused = QApplication::focusWidget();
    const QList<QWidget *> kept = {m_note, m_inlineStart, m_inlineEnd, m_inlineBreak, m_custom};
    parkFields(kept, m_fieldPark);
    retireContent(m_content);
    // These pointers lead to buttons of the old content; updateEnabled() must not reach them any
    // more.
    m_saveButtons.clear();
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    const std::optional<Session> session = m_scope.read(sessionProvider);
    // The input fields stay parked behind the placeholder and come back with their text once plan
    // and session are there.
    if (!plan || !session) {
        outer->addWidget(new LoadingView(QString(), SkeletonVariant::Form, std::nullopt, m_content));
        m_content->show();
        return;
    }

    // Made without a parent; addFooter() puts it into the scrolling area at the end.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceS);
    column->setSpacing(DesignTokens::kSpaceS);

    const PlanEmployeeDto *person = plan->employeeById(m_cell.userId);
    const QString name = person ? person->displayName : QStringLiteral("Mitarbeiter");
    std::optional<QString> holiday;
    for (const CalendarDayDto &day : plan->days()) {
        if (day.date == m_cell.date)
            holiday = day.holiday;
    }
    outer->addWidget(new CellHeader(name, m_cell.date, holiday,
                                    plan->assignmentFor(m_cell.userId, m_cell.date) != nullptr, m_onClose, m_content));
    outer->addSpacing(DesignTokens::kSpaceS);

    addEditorHints(column, *plan, *session, person, body);
    addTypeChoice(column, *plan, *session, body);
    addTimesAndNote(column, *plan, body);
    // Added even without a message, because clearError and onCustomTimesChanged() look this line
    // up by name to change it in place.
    auto *error = new ErrorLine(ErrorLine::Look::Form, body, m_error);
    error->setObjectName(QStringLiteral("editor-error"));
    column->addWidget(error);

    const AssignmentDto *entry = plan->assignmentFor(m_cell.userId, m_cell.date);
    if (!m_wishOnly)
        addCellSections(column, plan, entry, body);
    addEntryActions(column, *plan, session, entry, body);
    column->addStretch(1);
    addFooter(outer, body);

    // Has to follow addTypeChoice() and addFooter(), which both add to the list of save buttons
    // that this goes through.
    updateEnabled();
    m_content->show();
    // Comes last, when the fields sit in the visible content again, so that typing can go on after
    // a rebuild.
    restoreFieldFocus(focused, kept);
}

// Every save button triggers the same save() of the whole form, whatever section it stands in.
// Being in the list is what gets it enabled, locked and relabelled with the others.
QPushButton *CellEditor::saveButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Speichern"), parent);
    button->setObjectName(key);
    setThemeVariant(button, ThemeVariant::FilledButton);
    connect(button, &QPushButton::clicked, this, [this] { save(); });
    m_saveButtons.append(button);
    return button;
}

// The own time with its save button, or the save button of the types; the shift type picker.
void CellEditor::addTypeChoice(QVBoxLayout *column, const MonthPlanDto &plan, const Session &session, QWidget *body)
{
    if (m_ownTime && !m_wishOnly) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Uhrzeit"), body));
        m_custom->setFieldErrors(m_fieldErrors);
        m_custom->setBusy(m_busy);
        placeField(column, m_custom);
    }
    // In wish-only mode this row is left out and the footer's button is the one that saves.
    if (m_ownTime || !m_wishOnly) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        QPushButton *save = saveButton(m_ownTime ? QStringLiteral("editor-save-time") : QStringLiteral("editor-save-types"), body);
        // The footer has a "Speichern" too: this one names the section it saves.
        save->setAccessibleName(m_ownTime ? QStringLiteral("Uhrzeit speichern") : QStringLiteral("Dienstarten speichern"));
        row->addWidget(save);
        column->addLayout(row);
    }
    auto *picker = new ShiftTypePicker(visibleShiftTypes(plan, m_wishOnly, session.canAdministerStation()),
                                       m_selectedType, [this](const ShiftTypeDto &type) { selectType(type); },
                                       m_ownTime, body);
    picker->setEnabled(!m_busy);
    column->addWidget(picker);
}

// The label is new with each rebuild while the field lives on, so the two have to be linked again
// each time. The field can be in one place only, which is why the callers use it either inside the
// time box or alone.
void CellEditor::addNoteField(QLayout *layout, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *label = new QLabel(QStringLiteral("Notiz (optional)"), parent);
    label->setFont(t.textStyle(TextRole::LabelMedium).font(label->font()));
    label->setBuddy(m_note);
    layout->addWidget(label);
    placeField(layout, m_note);
}

// The chosen type's own times and break in a box (with the note, when wanted), else the note alone.
void CellEditor::addTimesAndNote(QVBoxLayout *column, const MonthPlanDto &plan, QWidget *body)
{
    const DesignTokens &t = DesignTokens::of(this);
    // Null in the own-time mode, which rules out the time box and leaves the note to
    // m_notePresent.
    const ShiftTypeDto *type = m_ownTime ? nullptr : plan.shiftTypeById(m_selectedType);
    const bool noteWanted = m_notePresent || (type && type->noteEntry);
    // Only types with free times show the fields. For the others they stay parked, yet their
    // content still counts when saving.
    const bool timeBox = !m_ownTime && !m_wishOnly && type && type->category != ShiftCategory::Free && type->freeTimes;
    // Set on each rebuild, also to blank: the field is reused, and the training hint would
    // otherwise remain after a change of type.
    m_note->setPlaceholderText(type && type->category == ShiftCategory::Training
                                   ? QStringLiteral("z. B. Thema oder Ort der Fortbildung")
                                   : QString());
    m_note->setEnabled(!m_busy);
    if (timeBox) {
        auto *times = new QWidget;
        times->setObjectName(QStringLiteral("editor-inline-times"));
        auto *row = new QHBoxLayout(times);
        row->setContentsMargins(0, 0, 0, 0);
        placeField(row, m_inlineStart);
        placeField(row, m_inlineEnd);
        m_inlineStart->setEnabled(!m_busy);
        m_inlineEnd->setEnabled(!m_busy);
        QList<QWidget *> elements{times};
        if (type->breakEntry) {
            auto *pause = new QWidget;
            auto *pauseRow = new QVBoxLayout(pause);
            pauseRow->setContentsMargins(0, 0, 0, 0);
            auto *caption = new QLabel(QStringLiteral("Pause"), pause);
            caption->setFont(t.textStyle(TextRole::LabelMedium).font(caption->font()));
            caption->setBuddy(m_inlineBreak);
            pauseRow->addWidget(caption);
            auto *line = new QHBoxLayout;
            placeField(line, m_inlineBreak);
            line->addWidget(new QLabel(QStringLiteral("min"), pause));
            pauseRow->addLayout(line);
            m_inlineBreak->setEnabled(!m_busy);
            row->addWidget(pause);
        } else {
            auto *none = new QLabel(QStringLiteral("Keine Pause bei ") + type->name + QStringLiteral("."));
            // The type's name is data from the plan; without this a QLabel would interpret markup
            // in it.
            none->setTextFormat(Qt::PlainText);
            setTextColor(none, t.textSecondary());
            elements.append(none);
        }
        if (noteWanted) {
            auto *note = new QWidget;
            auto *noteColumn = new QVBoxLayout(note);
            noteColumn->setContentsMargins(0, 0, 0, 0);
            addNoteField(noteColumn, note);
            elements.append(note);
        }
        column->addWidget(new TimeBox(QStringLiteral("Uhrzeit · ") + type->name, elements, body));
    }

    // Wish-only editing doesn't show the note, but a note that the entry already has is still sent
    // along by form().
    if (!m_wishOnly && noteWanted && !timeBox)
        addNoteField(column, body);
}

// The cell's findings, the note of a change after release and its time off.
void CellEditor::addCellSections(QVBoxLayout *column, const MonthPlanPtr &plan, const AssignmentDto *entry,
                                 QWidget *body)
{
    // Without findings the whole section is dropped, title included.
    const QList<Finding> &findings = plan->validation().findingsForCell(m_cell.userId, m_cell.date);
    if (!findings.isEmpty()) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Aktuelle Befunde"), body));
        column->addWidget(new FindingCardList(findings, QStringLiteral("Keine Auffälligkeiten."), body));
    }
    if (entry && entry->changedAfterRelease)
        column->addWidget(new AfterReleaseNote(m_scope, plan, m_cell, m_key, body));
    // The request form opens from the screen beneath: the editor closes first.
    const auto host = [this, screen = QPointer<QWidget>(window())]() -> QWidget * {
        // Copied before the call, because closing may destroy the editor and with it the member
        // function object that is running.
        if (const auto close = m_onClose)
            close();
        return screen;
    };
    column->addWidget(new TimeOffCellSection(m_scope, m_key, m_cell, {.hostContext = host, .topGap = 16}, body));
}

// The swap of the entry, when one is offered, and its deletion.
void CellEditor::addEntryActions(QVBoxLayout *column, const MonthPlanDto &plan, const std::optional<Session> &session,
                                 const AssignmentDto *entry, QWidget *body)
{
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // A swap needs an entry to give away, and cellSwapAction() decides whether one is offered on
    // the program's current day.
    if (!m_wishOnly && entry) {
        const QDate today = programNow(m_scope).date();
        if (const std::optional<CellSwapAction> swap = cellSwapAction(m_cell, plan, session, today)) {
            auto *button = new QPushButton(swap->label, body);
            button->setObjectName(QStringLiteral("editor-swap"));
            button->setEnabled(!m_busy);
            const CellSwapAction chosen = *swap;
            connect(button, &QPushButton::clicked, this, [this, chosen] {
                // Everything needed afterwards is copied before closing, since this may no longer
                // exist then. The swap starts only if both the window and the scope are still
                // there.
                QPointer<QWidget> screen = window();
                QPointer<ProviderScope> scope(&m_scope);
                const PlanKey key = m_key;
                const CellRef cell = m_cell;
                if (m_onClose)
                    m_onClose();
                if (screen && scope)
                    startCellSwap(screen, *scope, key, cell, chosen);
            });
            actions->addWidget(button);
        }
    }
    if (entry) {
        auto *remove = new QPushButton(m_wishOnly ? QStringLiteral("Wunschfrei löschen") : QStringLiteral("Dienst löschen"),
                                       body);
        remove->setObjectName(QStringLiteral("editor-delete"));
        setThemeVariant(remove, ThemeVariant::TextButton);
        setButtonTone(remove, ButtonTone::Error);
        remove->setEnabled(!m_busy);
        // The explicit this is needed: the local button is also called remove and hides the method
        // of that name.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        actions->addWidget(remove);
    }
    column->addLayout(actions);
}

// The scrolling body above the footer with "Abbrechen" and "Speichern".
void CellEditor::addFooter(QVBoxLayout *outer, QWidget *body)
{
    QHBoxLayout *footerRow = addBodyAndFooter(outer, body, QStringLiteral("cell-editor-scroll"),
                                              QStringLiteral("editor-actions"), m_content);
    // The footer's widgets take the row's own widget as parent, which addBodyAndFooter() has
    // created.
    QWidget *footer = footerRow->parentWidget();
    footerRow->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), footer);
    cancel->setObjectName(QStringLiteral("editor-cancel"));
    cancel->setEnabled(!m_busy);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            ModalOverlay::discardThen(this, m_onClose);
    });
    footerRow->addWidget(cancel);
    footerRow->addWidget(saveButton(QStringLiteral("editor-save"), footer));
}

void CellEditor::updateEnabled()
{
    // In the own-time mode saving is possible even with blank times; buildCustomUpsert() then
    // names what is missing. In the type mode a choice is required.
    const bool enabled = !m_busy && (m_selectedType || m_ownTime);
    for (QPushButton *button : m_saveButtons) {
        button->setEnabled(enabled);
        button->setIcon(m_busy ? QIcon() : tintedIcon(Icon::Check, DesignTokens::of(this).textOnAccent()));
        button->setText(m_busy ? QStringLiteral("Speichern …") : QStringLiteral("Speichern"));
    }
}
