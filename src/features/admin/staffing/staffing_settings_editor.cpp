/*
 * Holds a station's minimum duty length and monthly wish-free limit while they are edited, and
 * draws the card that edits one of them. A record enters through sync() and becomes texts; edits
 * change those texts, and validate() and draft() read them back into messages and a record. save()
 * sends a record and either syncs the answer or sorts the refusal into field messages and a
 * general text. The editor card reports typing through the callbacks in its input and shows the
 * result when setInput() hands it back. Until sync() has run, rows() gives only a failure line.
 */
#include "features/admin/staffing/staffing_settings_editor.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/staffing/staffing_list_colors.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/toggle_switch.h"

#include <QCoro/QCoroTask>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Both bounds are minutes and both are allowed: 15 (0:15) and 1440 (24:00) pass, 14 and 1441 do
// not.
constexpr int kMinDutyLeast = 15;
constexpr int kMinDutyMost = 24 * 60;
constexpr qint64 kWishFreeMost = 31;
constexpr qint64 kWishFreeUnreadable = 99;  // a text that is no number fails like a large one
constexpr qint64 kWishFreeFirst = 3;        // offered when no limit was ever known

const QString minDutyKey()
{
    return QString::fromUtf16(kMinDutyKey);
}

const QString wishFreeKey()
{
    return QString::fromUtf16(kWishFreeKey);
}

// Gives null for empty text, for text that is no whole number and for a number too large for 64
// bits. draft() and rows() read null as unlimited, while validate() tells empty from unreadable.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> messageOf(const StaffingFieldErrors &errors, const QString &key)
{
    for (const auto &[field, message] : errors)
        if (field == key)
            return message;
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------

StaffingSettingsState::StaffingSettingsState(ProviderScope &scope, qint64 stationId,
                                             StaffingSettingsCallbacks callbacks, QObject *parent)
    : QObject(parent), m_scope(&scope), m_stationId(stationId), m_callbacks(std::move(callbacks))
{
}

void StaffingSettingsState::notify() const
{
    if (m_callbacks.changed)
        m_callbacks.changed();
}

// Replaces the typed texts, so unsaved edits are lost; a missing value becomes an empty text.
void StaffingSettingsState::sync(const StaffingSettingsDto &settings)
{
    m_synced = settings;
    m_minDutyActive = settings.minDutyActive;
    m_minDutyText = settings.minDutyMinutes ? formatMinutes(*settings.minDutyMinutes) : QString();
    m_wishFreeText = settings.maxWishFreePerMonth ? QString::number(*settings.maxWishFreePerMonth) : QString();
    // An unlimited record leaves the remembered limit alone: after a record with 5 and then one
    // without a limit, switching the limit on offers 5 again.
    if (settings.maxWishFreePerMonth)
        m_rememberedWishFree = settings.maxWishFreePerMonth;
    m_fieldErrors.clear();
}

// Checks the texts as they stand and stores no result, so errorFor() can call it at any time. Each
// setting gets at most one message.
StaffingFieldErrors StaffingSettingsState::validate() const
{
    StaffingFieldErrors errors;
    const QString minDuty = m_minDutyText.trimmed();
    // A check that is off holds nothing up: its stored value is kept as it is.
    if (m_minDutyActive && !minDuty.isEmpty()) {
        // With the check on, a text read as 10 minutes gets the message for at least 0:15, one
        // read as 1500 minutes the message for at most 24:00.
        const std::optional<int> minutes = parseDurationInput(minDuty);
        if (!minutes)
            errors.append({minDutyKey(), u"Dauer als h:mm, z. B. 5:00."_s});
        else if (*minutes < kMinDutyLeast)
            errors.append({minDutyKey(), u"Mindestens 0:15 h."_s});
        else if (*minutes > kMinDutyMost)
            errors.append({minDutyKey(), u"Höchstens 24:00 h."_s});
    } else if (m_minDutyActive) {
        errors.append({minDutyKey(), u"Bitte eine Dauer eingeben, z. B. 5:00."_s});
    }
    if (!m_wishFreeText.trimmed().isEmpty()) {
        // Unreadable text becomes 99, which is above 31, so "abc" takes the same branch as "45".
        // Empty text does not get here, because it means unlimited.
        const qint64 limit = wholeNumber(m_wishFreeText).value_or(kWishFreeUnreadable);
        // A pasted negative number would be sent as it is: it fails like a large one.
        if (limit > kWishFreeMost || limit < 0)
            errors.append({wishFreeKey(), u"Höchstens 31 – leer = unbegrenzt."_s});
    }
    return errors;
}

// Reports nothing: a limit that cannot be read turns into null, which means unlimited. Call
// validate() first, so that such a text is refused before the record is sent.
StaffingSettingsDto StaffingSettingsState::draft() const
{
    StaffingSettingsDto settings;
    const std::optional<int> minutes = parseDurationInput(m_minDutyText.trimmed());
    // With the check off, a text that is unreadable or out of range must not wipe the stored
    // length: with 300 stored and a text read as 5 minutes, 300 goes out. An emptied field sends
    // null.
    if (minutes && *minutes >= kMinDutyLeast && *minutes <= kMinDutyMost)
        settings.minDutyMinutes = *minutes;
    else if (!m_minDutyActive && m_synced && !m_minDutyText.trimmed().isEmpty())
        settings.minDutyMinutes = m_synced->minDutyMinutes;
    settings.minDutyActive = m_minDutyActive;
    settings.maxWishFreePerMonth = wholeNumber(m_wishFreeText);
    return settings;
}

// Compares parsed values, not texts: a blank typed after the limit makes no difference here,
// although edit() has already reported the state as dirty.
bool StaffingSettingsState::differsFromSynced() const
{
    return m_synced && draft() != *m_synced;
}

// The local message comes first, as it is worked out from the current text. The server's message
// shows even while local validation is hidden.
std::optional<QString> StaffingSettingsState::errorFor(const QString &key) const
{
    if (m_view.validationShown)
        if (auto local = messageOf(validate(), key))
            return local;
    return messageOf(m_fieldErrors, key);
}

// The setters all go through here. The change runs before the callbacks, so a listener that
// rebuilds on changed() already sees the new value and no longer the server's message about the
// old one.
void StaffingSettingsState::edit(const QString &key, const std::function<void()> &change)
{
    if (change)
        change();
    m_fieldErrors.removeIf([&key](const std::pair<QString, QString> &error) { return error.first == key; });
    if (m_callbacks.setDirty)
        m_callbacks.setDirty(true);
    notify();
}

void StaffingSettingsState::setMinDutyText(const QString &text)
{
    edit(minDutyKey(), [this, &text] { m_minDutyText = text; });
}

void StaffingSettingsState::setWishFreeText(const QString &text)
{
    edit(wishFreeKey(), [this, &text] { m_wishFreeText = text; });
}

void StaffingSettingsState::setMinDutyActive(bool active)
{
    edit(minDutyKey(), [this, active] { m_minDutyActive = active; });
}

// The limit has no flag of its own: empty text means off, so switching fills or empties the text.
// With "5" in the field, off remembers 5 and on writes "5" back.
void StaffingSettingsState::setWishFreeActive(bool active)
{
    edit(wishFreeKey(), [this, active] {
        if (active) {
            m_wishFreeText = QString::number(m_rememberedWishFree.value_or(kWishFreeFirst));
            return;
        }
        // Has to be read before the text is cleared. Unreadable text leaves the earlier remembered
        // limit in place.
        if (const auto limit = wholeNumber(m_wishFreeText))
            m_rememberedWishFree = limit;
        m_wishFreeText.clear();
    });
}

// Built from the texts being edited, not from the synced record, so titles and switches follow
// each edit. The handlers hold a guarded pointer and do nothing once this state is gone.
StaffingSettingsRows StaffingSettingsState::rows(std::exception_ptr loadError)
{
    StaffingSettingsRows out;
    const QPointer<StaffingSettingsState> target(this);
    if (!m_synced) {
        out.failureText = u"Mindestdauer und Wunschfrei konnten nicht geladen werden: "_s
                          + (loadError ? describeError(loadError) : QString());
        // Only invalidates the provider; the fresh record still has to come in through sync().
        out.retry = [target] {
            if (target && target->m_scope)
                target->m_scope->invalidate(staffingSettingsProvider(target->m_stationId));
        };
        return out;
    }
    auto selecter = [target](StaffingSetting setting) {
        return [target, setting] {
            if (target && target->m_callbacks.select)
                target->m_callbacks.select(setting);
        };
    };

    StaffingRuleRowInput minDuty;
    minDuty.id = u"min-duty"_s;
    minDuty.chip.icon = Icon::Timer;
    const std::optional<int> minutes = parseDurationInput(m_minDutyText.trimmed());
    minDuty.title = minutes ? u"Jeder Dienst mindestens "_s + formatMinutes(*minutes, {.withUnit = true})
                            : u"Mindestdauer je Dienst"_s;
    minDuty.subtitle = u"Tag- und Nachtdienste inkl. Eigene Zeit"_s;
    minDuty.blocks = true;
    minDuty.active = m_minDutyActive;
    minDuty.switchKey = u"staffing-min-duty-active"_s;
    // No handler while a save runs, so a switch cannot change what the server's answer is about to
    // overwrite.
    if (!m_view.saving)
        minDuty.onSwitch = [target](bool on) {
            if (target)
                target->setMinDutyActive(on);
        };
    minDuty.onTap = selecter(StaffingSetting::MinDuty);
    minDuty.selected = m_view.wide && m_view.selected == StaffingSetting::MinDuty;
    minDuty.compact = !m_view.wide;
    minDuty.error = errorFor(minDutyKey()).has_value();

    StaffingRuleRowInput wishFree;
    wishFree.id = u"wish-free"_s;
    wishFree.chip.icon = Icon::Event;
    const std::optional<qint64> limit = wholeNumber(m_wishFreeText);
    wishFree.title = limit ? u"Höchstens "_s + QString::number(*limit) + u" × Wunschfrei pro Monat"_s
                           : u"Wunschfrei unbegrenzt"_s;
    wishFree.subtitle = u"je Mitarbeiter · die Leitung darf mehr"_s;
    wishFree.blocks = true;
    // A limit of 0 counts as on, since only a missing number reads as unlimited.
    wishFree.active = limit.has_value();
    wishFree.switchKey = u"staffing-wish-free-active"_s;
    if (!m_view.saving)
        wishFree.onSwitch = [target](bool on) {
            if (target)
                target->setWishFreeActive(on);
        };
    wishFree.onTap = selecter(StaffingSetting::WishFree);
    wishFree.selected = m_view.wide && m_view.selected == StaffingSetting::WishFree;
    wishFree.compact = !m_view.wide;
    wishFree.error = errorFor(wishFreeKey()).has_value();

    out.rows = {minDuty, wishFree};
    return out;
}

// The values are a snapshot, while errorFor asks this state again on each call. After a change the
// caller has to hand the editor a new input, or the card keeps the old values.
StaffingSettingsEditorInput StaffingSettingsState::editorInput(StaffingSetting setting)
{
    const QPointer<StaffingSettingsState> target(this);
    return {
        .setting = setting,
        .minDutyActive = m_minDutyActive,
        .minDutyText = m_minDutyText,
        .wishFreeText = m_wishFreeText,
        .enabled = !m_view.saving,
        .errorFor = [target](const QString &key) { return target ? target->errorFor(key) : std::nullopt; },
        .onMinDutySwitch =
            [target](bool on) {
                if (target)
                    target->setMinDutyActive(on);
            },
        .onEdit =
            [target](const QString &key, const QString &text) {
                if (!target)
                    return;
                // Every key other than the length is taken as the limit, so a third field would
                // need its own branch.
                if (key == minDutyKey())
                    target->setMinDutyText(text);
                else
                    target->setWishFreeText(text);
            },
    };
}

// The parameters are taken by value, so the coroutine holds the commands and the draft itself
// while it waits. False means a failed save or a state that is gone.
QCoro::Task<bool> StaffingSettingsState::save(std::shared_ptr<AdminCommands> commands, StaffingSettingsDto draft)
{
    // The state may be deleted while the request runs, so after the wait no member is touched
    // until this pointer has been checked.
    const QPointer<StaffingSettingsState> self(this);
    const qint64 stationId = m_stationId;
    std::optional<StaffingSettingsDto> saved;
    std::exception_ptr failure;
    try {
        saved = co_await commands->updateStaffingSettings(stationId, std::move(draft));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (saved) {
        // The server's answer replaces the typed texts. sync() tells nobody, hence the dirty flag
        // and notify() after it.
        sync(*saved);
        if (m_callbacks.setDirty)
            m_callbacks.setDirty(false);
        notify();
        co_return true;
    }
    applyFailure(failure);
    co_return false;
}

// Rethrows the stored exception to sort it by type. Anything but an ApiException with field errors
// leaves the text unset and is described by describeError() instead.
void StaffingSettingsState::applyFailure(std::exception_ptr error)
{
    std::optional<QString> text;
    try {
        if (const std::exception_ptr underlying = unwrapError(error))
            std::rethrow_exception(underlying);
    } catch (const ApiException &refusal) {
        if (!refusal.fieldErrors().isEmpty()) {
            // A copy from which the messages of the two settings are taken out, so none is shown
            // twice. What remains, such as a message for an unknown key, joins the general text.
            FieldErrors rest = refusal.fieldErrors();
            StaffingFieldErrors moved;
            for (const QString &key : {minDutyKey(), wishFreeKey()}) {
                QStringList messages;
                rest.removeIf([&](const std::pair<QString, QString> &entry) {
                    if (entry.first != key)
                        return false;
                    // Several messages for one key become one entry with a line each, because
                    // messageOf() returns just the first entry of a key.
                    messages.append(entry.second);
                    return true;
                });
                if (!messages.isEmpty())
                    moved.append({key, messages.join(u'\n')});
            }
            m_fieldErrors = moved;
            // If both settings were refused, the length is selected.
            if (!moved.isEmpty() && m_callbacks.select)
                m_callbacks.select(messageOf(moved, minDutyKey()) ? StaffingSetting::MinDuty : StaffingSetting::WishFree);
            QStringList parts;
            if (!refusal.message().isEmpty())
                parts.append(refusal.message());
            for (const auto &[field, message] : std::as_const(rest))
                parts.append(message);
            // May be empty when every message moved to a field; it still counts as set, so the
            // fallback below is not used.
            text = parts.join(u' ');
        }
    } catch (...) {
    }
    if (!text)
        text = describeError(error, summaryAndFieldErrorTexts);
    if (m_callbacks.setErrorText)
        m_callbacks.setErrorText(text);
    // Comes after select, so the refused setting is already the chosen one when the page is asked
    // for.
    if (!m_fieldErrors.isEmpty() && !m_view.wide && m_callbacks.openPage)
        m_callbacks.openPage();
    notify();
}

// ---------------------------------------------------------------------------

StaffingSettingsEditor::StaffingSettingsEditor(StaffingSettingsEditorInput input, QWidget *parent)
    : QWidget(parent), m_input(std::move(input))
{
    // build() adds its card to this layout and apply() writes into the widgets build() made, so
    // the order matters.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
    apply();
}

void StaffingSettingsEditor::setInput(StaffingSettingsEditorInput input)
{
    // Compared before the move overwrites the old setting. For the same setting the widgets stay,
    // which keeps focus and cursor in the field.
    const bool rebuild = input.setting != m_input.setting;
    m_input = std::move(input);
    if (rebuild)
        build();
    apply();
}

void StaffingSettingsEditor::build()
{
    // The old card may hold the sender of the call that turned the editor.
    if (m_content) {
        // Until the event loop deletes it, the old card is hidden and nameless, so a search by
        // object name finds the new one.
        m_content->hide();
        m_content->setObjectName(QString());
        m_content->deleteLater();
    }
    // These would otherwise point into the card being deleted. The widgets of the setting not
    // shown stay null, and the accessors return them so.
    m_switch = nullptr;
    m_minDuty = nullptr;
    m_minDutyFrame = nullptr;
    m_wishFree = nullptr;

    const DesignTokens &t = DesignTokens::of(this);
    auto *card = cardFrame(u"staffing-settings-editor"_s, this);
    m_content = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);
    const QFont figures = DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)).font(font());

    if (m_input.setting == StaffingSetting::MinDuty) {
        column->addWidget(textLabel(u"Mindestdauer je Dienst"_s, TextRole::TitleSmall, card,
                                    {.color = DesignTokens::of(card).textPrimary(), .weight = 600}));
        column->addWidget(textLabel(u"Beginn bis Ende, Tag- und Nachtdienste inkl. Eigene Zeit."_s, TextRole::BodySmall,
                                    card, {.color = staffingListColors().heading}));
        m_switch = new SwitchRow(u"Mindestdauer prüfen"_s, {}, m_input.minDutyActive, card);
        m_switch->setObjectName(u"staffing-min-duty-switch"_s);
        // setChecked() does not emit clicked, so apply() cannot set off a report.
        connect(m_switch->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
            if (m_input.enabled && m_input.onMinDutySwitch) {
                // Called through a copy: the handler may lead to setInput(), which replaces
                // m_input and with it the function still running.
                const auto action = m_input.onMinDutySwitch;
                action(on);
            } else {
                // The toggle has already flipped itself; with nobody to take the change it goes
                // back to the input's value.
                m_switch->setChecked(m_input.minDutyActive);
            }
        });
        column->addWidget(m_switch);

        m_minDuty = new QLineEdit;
        m_minDuty->setObjectName(u"staffing-min-duty"_s);
        m_minDuty->setPlaceholderText(u"5:00"_s);
        m_minDuty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_minDuty->setFont(figures);
        m_minDuty->setAccessibleName(u"Mindestens (h:mm)"_s);
        auto *unit = plainLabel(u"h"_s, card, t.textSecondary());
        m_minDutyFrame = new FieldFrame(u"Mindestens (h:mm)"_s, m_minDuty, {}, unit, card);
        m_minDutyFrame->setFixedWidth(kMinDutyFieldWidth);
        // setText() does not emit textEdited, so apply() writing the text back does not count as
        // typing.
        connect(m_minDuty, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (const auto report = m_input.onEdit)
                report(minDutyKey(), text);
        });
        column->addWidget(m_minDutyFrame);
        column->addWidget(
            textLabel(u"Kürzere Dienste können Mitarbeiter nicht eintragen; im Plan heißen sie „Dienst zu kurz“."_s,
                      TextRole::BodySmall, card, {.color = staffingListColors().heading}));
    } else {
        column->addWidget(textLabel(u"Wunschfrei pro Monat"_s, TextRole::TitleSmall, card,
                                    {.color = DesignTokens::of(card).textPrimary(), .weight = 600}));
        column->addWidget(textLabel(u"Wie oft Mitarbeiter Wunschfrei eintragen können – die Leitung darf mehr."_s,
                                    TextRole::BodySmall, card, {.color = staffingListColors().heading}));
        m_wishFree = new IntegerFormField(
            {.label = u"Höchstens"_s, .required = false, .suffix = u"× pro Monat"_s, .hint = u"leer = unbegrenzt"_s}, card);
        QLineEdit *edit = m_wishFree->lineEdit();
        edit->setObjectName(u"staffing-max-wish-free"_s);
        // Two characters still allow 32 to 99, so the range check in validate() is needed.
        edit->setMaxLength(2);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setFont(figures);
        edit->setAccessibleName(u"Wunschfrei höchstens pro Monat"_s);
        m_wishFree->setFixedWidth(kWishFreeFieldWidth);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (const auto report = m_input.onEdit)
                report(wishFreeKey(), text);
        });
        column->addWidget(m_wishFree);
    }
    layout()->addWidget(card);
}

// Touches only the widgets build() made for the current setting; those of the other one are null.
void StaffingSettingsEditor::apply()
{
    const auto errorOf = [this](const QString &key) {
        return m_input.errorFor ? m_input.errorFor(key) : std::nullopt;
    };
    if (m_input.setting == StaffingSetting::MinDuty) {
        m_switch->setChecked(m_input.minDutyActive);
        m_switch->setEnabled(m_input.enabled);
        // setText() moves the cursor to the end, so it is skipped when the field already holds the
        // text, as it does while the user types.
        if (m_minDuty->text() != m_input.minDutyText)
            m_minDuty->setText(m_input.minDutyText);
        m_minDuty->setEnabled(m_input.enabled && m_input.minDutyActive);
        m_minDutyFrame->setHint(m_input.minDutyActive ? QString() : u"Aus – der Wert bleibt gespeichert."_s);
        m_minDutyFrame->setError(errorOf(minDutyKey()));
        return;
    }
    if (m_wishFree->text() != m_input.wishFreeText)
        m_wishFree->setText(m_input.wishFreeText);
    m_wishFree->lineEdit()->setEnabled(m_input.enabled);
    m_wishFree->setErrorText(errorOf(wishFreeKey()));
}
