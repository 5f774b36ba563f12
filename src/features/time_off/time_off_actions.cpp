/*
 * Carries out the four writes on time-off requests: withdraw, approve, reject and revoke. They
 * share one course: check that context and scope are alive, ask the user where a question is
 * needed, check again, call onStart, send the command and report the outcome. The result is true
 * only after the command has gone through; cancelling, a closed screen or an error gives false,
 * and errors end in fail() instead of reaching the caller. The public methods hand a copy of the
 * object to static coroutines. The dialog for revoking and the rules and texts for it are here
 * too.
 */
#include "features/time_off/time_off_actions.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"
#include "core/models/time_off_models.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/time_off/time_off_commands.h"
#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_rules.h"
#include "features/time_off/time_off_texts.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTextCursor>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <any>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRevokeDialogWidth = 440;
constexpr int kReasonLimit = 1000;

QString dayDescription(const TimeOffRequestDto &day)
{
    return formatWeekdayDayMonth(day.date) + u", "_s + timeOffWhat(day);
}

// The single-day endpoints serve a day alone and a range with one open day left.
bool decidesSingleDay(const TimeOffGroup &group)
{
    // Example: in a range of five days with four decided, one is open and the single-day call is
    // used; with two open, the group call is. A request without a group id goes the single-day way
    // at once.
    return !group.first().groupId || group.open().size() < 2;
}

// Goes with decidesSingleDay: in a range with one open day left, that day has to be sent, and it
// need not be the first. The first day stands in when none is open.
TimeOffRequestDto singleDayOf(const TimeOffGroup &group)
{
    const QList<TimeOffRequestDto> open = group.open();
    return open.isEmpty() ? group.first() : open.first();
}


QString replacementEntry(const ShiftTypeDto &type)
{
    QString text = type.code + u" · "_s + type.name;
    // The times are added only if both are set, so a type without fixed hours shows just code and
    // name.
    if (type.startTime && type.endTime)
        text += u" "_s + type.startTime->toString() + u"–"_s + type.endTime->toString();
    return text;
}

} // namespace

// The reason, the presets and, for a free day, the duty that fills it.
// Who hears of it and what the day holds once the time off is gone.
QString revokeNotice(const TimeOffRequestDto &day, bool needsReplacement)
{
    // The text has two endings. A day that needs a replacement has no duty to go back to, so the
    // reader is told to choose one or leave the day empty; otherwise the original duty applies
    // again.
    QString notice = day.user.displayName + u" wird sofort mit hoher Priorität benachrichtigt. "_s;
    if (needsReplacement)
        return notice + u"An diesem Tag war ursprünglich kein Dienst. Wähle einen Dienst – oder lass den Tag leer, "
                        "dann zeigt der Plan „Dienst einplanen“ (P03)."_s;
    notice += u"Der ursprüngliche Dienst"_s;
    // The duty may be missing even on this path, since revokeNeedsReplacement answers false for
    // anything but a full day without looking at the shift. The sentence then goes without the
    // brackets.
    if (const auto &shift = day.originalShift)
        notice += u" ("_s + shift->label + u" "_s + CustomTime::label(shift->start, shift->end) + u")"_s;
    return notice + u" gilt wieder."_s;
}

// The content of the overlay that showRevokeDialog opens. Confirming finishes the overlay with a
// RevokeDecision, while cancelling asks it to close without one. refresh() keeps chips and confirm
// button in step with the reason field, which is the one source for both.
class RevokeDialog final : public QWidget {
public:
    // The need for a replacement is worked out once from the day and then steers the notice, the
    // combo box and decision(), so that the three agree.
    RevokeDialog(const TimeOffRequestDto &day, const QList<ShiftTypeDto> &shiftTypes, ModalOverlay *overlay)
        : m_needsReplacement(revokeNeedsReplacement(day))
    {
        setObjectName(u"time-off-revoke-dialog"_s);
        const QString label = day.accountType.label;
        const QString name = day.user.displayName;
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);

        auto *title = textLabel(label + u" widerrufen"_s,
                                TextStyle{}, this, {.objectName = u"time-off-revoke-title"_s});
        setThemeVariant(title, ThemeVariant::DialogTitle);
        column->addWidget(title);

        auto *summaryFrame = new QFrame(this);
        summaryFrame->setObjectName(u"time-off-revoke-summary-frame"_s);
        setThemeVariant(summaryFrame, ThemeVariant::Card);
        auto *summaryLayout = new QVBoxLayout(summaryFrame);
        summaryLayout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                          DesignTokens::kSpaceSM);
        auto *summary = textLabel(name + u" · "_s + formatWeekdayDayMonth(day.date) + u"\n"_s + upperFirst(timeOffWhat(day))
                                       + u" · "_s + formatMinutes(day.minutes, {.withUnit = true}) + u" "_s + label,
                                  TextStyle{}, summaryFrame, {.objectName = u"time-off-revoke-summary"_s});
        summary->setFont(styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodyMedium)), 14,
                                   QFont::Normal));
        summaryLayout->addWidget(summary);
        column->addWidget(summaryFrame);

        auto *noticeLabel = textLabel(revokeNotice(day, m_needsReplacement),
                                      TextStyle{}, this, {.objectName = u"time-off-revoke-notice"_s});
        setThemeVariant(noticeLabel, ThemeVariant::DialogContent);
        column->addWidget(noticeLabel);

        auto *caption = textLabel(u"Grund (Pflicht)"_s,
                                  TextStyle{}, this, {.objectName = u"time-off-revoke-caption"_s});
        setThemeVariant(caption, ThemeVariant::FieldHelp);
        column->addWidget(caption);

        // The chips are made before m_reason exists. Their click handlers read the member when
        // clicked, by which time it is set.
        column->addLayout(presetChips());

        m_reason = new LimitedTextEdit(kReasonLimit, 2, 3, this);
        m_reason->setObjectName(u"revoke-reason"_s);
        m_reason->setAccessibleName(u"Grund"_s);
        m_reason->setPlaceholderText(u"z. B. Ausfall im Nachtdienst"_s);
        // Tab moves on to the next control instead of putting a tab character into the reason.
        m_reason->setTabChangesFocus(true);
        column->addWidget(m_reason);

        if (m_needsReplacement)
            addReplacement(column, shiftTypes);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(DesignTokens::kSpaceS);
        buttons->addStretch(1);
        auto *cancel = new QPushButton(u"Abbrechen"_s, this);
        cancel->setObjectName(u"revoke-cancel"_s);
        m_confirm = new QPushButton(u"Widerrufen"_s, this);
        m_confirm->setObjectName(u"revoke-confirm"_s);
        setThemeVariant(m_confirm, ThemeVariant::FilledButton);
        applyDestructiveStyle(m_confirm);
        buttons->addWidget(cancel);
        buttons->addWidget(m_confirm);
        column->addSpacing(DesignTokens::kSpaceXs);
        column->addLayout(buttons);

        connect(m_reason, &QPlainTextEdit::textChanged, this, &RevokeDialog::refresh);
        connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->requestDismiss(); });
        // The overlay ends with the decision as its result. The button's state is tested again, so
        // that the rule kept by refresh(), no decision without a reason, also holds at this point.
        connect(m_confirm, &QPushButton::clicked, overlay, [this, overlay] {
            if (!m_confirm->isEnabled())
                return;
            overlay->finish(decision());
        });
        // Sets the starting state: the field is empty, so the confirm button begins disabled.
        refresh();
    }

    [[nodiscard]] QWidget *reasonField() const { return m_reason; }

private:
    // The two usual reasons: a tap writes one into the field.
    QHBoxLayout *presetChips()
    {
        auto *presets = new QHBoxLayout;
        presets->setSpacing(DesignTokens::kSpaceS);
        for (const QString &preset : {u"Personalausfall"_s, u"Krankenstand im Team"_s}) {
            auto *chip = new ChoiceChip(preset, this);
            chip->setObjectName(u"revoke-preset-"_s + preset);
            chip->setCheckable(true);
            // Replaces whatever was typed, then puts the cursor at the end and the focus in the
            // field, so the user can go on writing after the preset. Whether the chip looks chosen
            // is decided by refresh() from the text.
            connect(chip, &QAbstractButton::clicked, this, [this, preset] {
                m_reason->setText(preset);
                QTextCursor cursor = m_reason->textCursor();
                cursor.movePosition(QTextCursor::End);
                m_reason->setTextCursor(cursor);
                m_reason->setFocus(Qt::OtherFocusReason);
            });
            presets->addWidget(chip);
            m_presets.append(chip);
        }
        presets->addStretch(1);
        return presets;
    }

    // A day that had no duty may get one instead of staying empty.
    void addReplacement(QVBoxLayout *column, const QList<ShiftTypeDto> &shiftTypes)
    {
        auto *replacementLabel =
            textLabel(u"Dienst an diesem Tag (optional)"_s,
                      TextStyle{}, this, {.objectName = u"revoke-replacement-label"_s});
        setThemeVariant(replacementLabel, ThemeVariant::FieldHelp);
        column->addWidget(replacementLabel);
        m_replacement = new QComboBox(this);
        m_replacement->setObjectName(u"revoke-replacement"_s);
        m_replacement->setAccessibleName(replacementLabel->text());
        // The width follows the minimum length set below and not the longest entry, so a long
        // shift name does not widen the dialog.
        m_replacement->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_replacement->setMinimumContentsLength(20);
        // The first entry carries an invalid QVariant, which decision() reads as no replacement.
        // The others carry the shift type's id. As the first one it is also preselected, so the
        // day stays empty unless the user chooses.
        m_replacement->addItem(u"Leer lassen"_s, QVariant());
        for (const ShiftTypeDto &type : replacementShiftTypes(shiftTypes))
            m_replacement->addItem(replacementEntry(type), QVariant::fromValue(type.id));
        replacementLabel->setBuddy(m_replacement);
        column->addWidget(m_replacement);
    }

    // Compares the trimmed text, so a chip is checked also when the user types its words by hand,
    // and no longer once the text differs. A reason of blanks counts as empty and keeps the
    // confirm button disabled.
    void refresh()
    {
        const QString reason = m_reason->text().trimmed();
        for (ChoiceChip *chip : std::as_const(m_presets))
            chip->setChecked(chip->text() == reason);
        m_confirm->setEnabled(!reason.isEmpty());
    }

    // Gives the reason trimmed, as refresh() tested it, and an id only if the combo box exists and
    // an entry with a valid value is chosen.
    [[nodiscard]] RevokeDecision decision() const
    {
        RevokeDecision result{m_reason->text().trimmed(), std::nullopt};
        if (m_needsReplacement && m_replacement && m_replacement->currentData().isValid())
            result.replacementShiftTypeId = m_replacement->currentData().toLongLong();
        return result;
    }

    bool m_needsReplacement;
    QList<ChoiceChip *> m_presets;
    LimitedTextEdit *m_reason = nullptr;
    QComboBox *m_replacement = nullptr;
    QPushButton *m_confirm = nullptr;
};

// Keeps the given order and leaves out inactive types as well as those for absence or a free day,
// since neither would fill the day with a duty.
QList<ShiftTypeDto> replacementShiftTypes(const QList<ShiftTypeDto> &shiftTypes)
{
    QList<ShiftTypeDto> out;
    for (const ShiftTypeDto &type : shiftTypes) {
        if (type.active && type.category != ShiftCategory::Absence && type.category != ShiftCategory::Free)
            out.append(type);
    }
    return out;
}

// True only for a full day whose original shift cannot simply come back: there was none, its start
// or end is missing, or its category is not work. Time off for part of a day gives false whatever
// the shift holds.
bool revokeNeedsReplacement(const TimeOffRequestDto &day)
{
    if (day.kind != TimeOffKind::FullDay)
        return false;
    const std::optional<TimeOffShiftDto> &shift = day.originalShift;
    return !shift || !shift->start || !shift->end || !isTimeOffWorkCategory(shift->category);
}

// Example: three requests and two skipped days that both give the reason X make "3 Tage genehmigt,
// 2 nicht: X". A reason is named once, blank ones are dropped, and if none is left a general
// sentence takes their place.
QString timeOffSkippedText(const TimeOffResultDto &result)
{
    QStringList reasons;
    for (const TimeOffSkippedDayDto &skipped : result.skipped) {
        const QString reason = skipped.reason.trimmed();
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons.append(reason);
    }
    const QString head = QString::number(result.requests.size()) + u" Tage genehmigt, "_s
        + QString::number(result.skipped.size());
    if (reasons.isEmpty())
        return head + u" passen nicht mehr zum Plan und bleiben offen."_s;
    return head + u" nicht: "_s + reasons.join(u" · "_s);
}

// One approved day among those withdrawn is enough for the stronger text, because a duty then
// comes back into force. The strings are taken by value, so they live in the coroutine while the
// dialog is open.
QCoro::Task<bool> confirmWithdraw(QWidget *context, bool anyApproved, QString description)
{
    const QString message = anyApproved
        ? description
            + u" ist schon genehmigt. Beim Zurückziehen gilt dein ursprünglicher Dienst wieder; die Stationsleitung "
              "wird informiert."_s
        : description + u" – die Stationsleitung muss dann nicht mehr entscheiden."_s;
    co_return co_await awaitConfirmDialog(context, u"Antrag zurückziehen?"_s, message, u"Zurückziehen"_s,
                                          {.destructive = true});
}

QCoro::Task<std::optional<QString>> askRejectReason(QWidget *context, QString description, QString displayName)
{
    co_return co_await awaitCommentDialog(
        context, u"Antrag ablehnen"_s,
        displayName + u" – "_s + description + u". Die Begründung sieht die Person in der Benachrichtigung."_s,
        u"Ablehnen"_s, u"Begründung (Pflicht)"_s, {.destructive = true, .requireComment = true});
}

// Opens the dialog over the context's window and waits for its end. None means there was no
// context or the overlay closed without a result; a decision comes from the confirm button alone.
QCoro::Task<std::optional<RevokeDecision>> showRevokeDialog(QWidget *context, TimeOffRequestDto day,
                                                            QList<ShiftTypeDto> shiftTypes)
{
    if (!context)
        co_return std::nullopt;
    auto *overlay = new ModalOverlay(context, {.maxWidth = kRevokeDialogWidth, .scrollable = true});
    auto *dialog = new RevokeDialog(day, shiftTypes, overlay);
    overlay->setContent(dialog);
    overlay->open();
    // After open(), so that the focus goes to a field already on show.
    dialog->reasonField()->setFocus(Qt::OtherFocusReason);
    const std::any result = co_await awaitModalOverlay(overlay);
    if (!result.has_value())
        co_return std::nullopt;
    // The cast throws for any other type, so what the confirm button passes to finish() must stay
    // exactly a RevokeDecision.
    co_return std::any_cast<RevokeDecision>(result);
}

TimeOffActions::TimeOffActions(QWidget *context, ProviderScope &scope) : m_context(context), m_scope(&scope) {}

// Not a coroutine itself: it passes a copy of this object to the static one. A coroutine made from
// a member function would keep just the pointer to the object, which is often a local of the
// caller and may be gone after the first wait. The three methods below follow the same pattern.
QCoro::Task<bool> TimeOffActions::withdraw(TimeOffGroup group, OnStart onStart) const
{
    return runWithdraw(*this, std::move(group), std::move(onStart));
}

QCoro::Task<bool> TimeOffActions::approve(TimeOffGroup group, OnStart onStart) const
{
    return runApprove(*this, std::move(group), std::move(onStart));
}

QCoro::Task<bool> TimeOffActions::reject(TimeOffGroup group, OnStart onStart) const
{
    return runReject(*this, std::move(group), std::move(onStart));
}

QCoro::Task<bool> TimeOffActions::revoke(TimeOffRequestDto day, QList<ShiftTypeDto> shiftTypes, OnStart onStart) const
{
    return runRevoke(*this, std::move(day), std::move(shiftTypes), std::move(onStart));
}

// Takes the days whose permissions allow withdrawing and leaves out the rest of the group. With no
// such day nothing is asked or sent.
QCoro::Task<bool> TimeOffActions::runWithdraw(TimeOffActions self, TimeOffGroup group, OnStart onStart)
{
    QList<TimeOffRequestDto> taken;
    for (const TimeOffRequestDto &day : group.requests()) {
        if (day.permissions.withdraw)
            taken.append(day);
    }
    if (taken.isEmpty() || !self.alive())
        co_return false;
    // Example: a range of five days with three to withdraw is described as "3 Tage" and their
    // dates; if one is left, that day is described like a single request.
    const QString description = group.isRange() && taken.size() >= 2
        ? QString::number(taken.size()) + u" Tage ("_s + timeOffDays(taken) + u")"_s
        : dayDescription(taken.first());
    const bool anyApproved = std::any_of(taken.cbegin(), taken.cend(), [](const TimeOffRequestDto &day) {
        return day.status == TimeOffStatus::Approved;
    });
    const bool confirmed = co_await confirmWithdraw(self.m_context, anyApproved, description);
    // The dialog may have been open for long, so context and scope are tested again before
    // anything is sent.
    if (!confirmed || !self.alive())
        co_return false;
    // Called after the confirmation, so a card is not marked busy while the question is still open
    // or when it is cancelled.
    if (onStart)
        onStart();
    try {
        const auto commands = self.m_scope->read(timeOffCommandsProvider);
        // The days go one after the other, each waiting for the one before. The first error leaves
        // the loop for the handler below, and nothing here takes back the days already sent.
        for (const TimeOffRequestDto &day : std::as_const(taken)) {
            // Confirmed is confirmed: a screen closed meanwhile still withdraws every
            // day (half a range withdrawn would be a state nobody asked for); only the
            // messages need the screen. A scope that went (signed out) stops it.
            if (!self.m_scope)
                co_return false;
            (void)co_await commands->withdraw(day);
        }
    } catch (...) {
        self.fail(std::current_exception());
        co_return false;
    }
    self.info(taken.size() == 1 ? u"Antrag zurückgezogen."_s
                                : QString::number(taken.size()) + u" Tage zurückgezogen."_s);
    co_return true;
}

// Asks nothing, so onStart comes right after the first check. A single-day approval returns the
// decided day with its findings, a group approval a result that may list skipped days.
QCoro::Task<bool> TimeOffActions::runApprove(TimeOffActions self, TimeOffGroup group, OnStart onStart)
{
    if (!self.alive())
        co_return false;
    if (onStart)
        onStart();
    const QString name = group.first().user.displayName;
    QString message;
    try {
        const auto commands = self.m_scope->read(timeOffCommandsProvider);
        if (decidesSingleDay(group)) {
            const TimeOffRequestDto decided = co_await commands->approve(singleDayOf(group));
            message = approvedText(name, decided.findings);
        } else {
            const TimeOffResultDto result = co_await commands->approveGroup(group);
            // Skipped days come first: if there are any, the message tells of them and not of the
            // findings.
            message = result.skipped.isEmpty() ? approvedText(name, result.findings) : timeOffSkippedText(result);
        }
    } catch (...) {
        self.fail(std::current_exception());
        co_return false;
    }
    self.info(message);
    co_return true;
}

// Asks for the reason before onStart, so the card stays unmarked until the lead has given one. As
// in runApprove, decidesSingleDay chooses between the day and the group command.
QCoro::Task<bool> TimeOffActions::runReject(TimeOffActions self, TimeOffGroup group, OnStart onStart)
{
    if (!self.alive())
        co_return false;
    // May refer into the group, which is this coroutine's own copy and so outlives the waits
    // below.
    const TimeOffRequestDto &first = group.first();
    const QString description = first.groupId ? timeOffDays(group.requests()) : dayDescription(first);
    const QString name = first.user.displayName;
    const std::optional<QString> reason = co_await askRejectReason(self.m_context, description, name);
    if (!reason || !self.alive())
        co_return false;
    if (onStart)
        onStart();
    try {
        const auto commands = self.m_scope->read(timeOffCommandsProvider);
        if (decidesSingleDay(group))
            (void)co_await commands->reject(singleDayOf(group), *reason);
        else
            (void)co_await commands->rejectGroup(group, *reason);
    } catch (...) {
        self.fail(std::current_exception());
        co_return false;
    }
    self.info(u"Abgelehnt – "_s + name + u" ist benachrichtigt."_s);
    co_return true;
}

// Works on one day, not on a group. The dialog gets a copy of it, because the day is needed again
// afterwards for the command and the message.
QCoro::Task<bool> TimeOffActions::runRevoke(TimeOffActions self, TimeOffRequestDto day,
                                            QList<ShiftTypeDto> shiftTypes, OnStart onStart)
{
    if (!self.alive())
        co_return false;
    const std::optional<RevokeDecision> decision = co_await showRevokeDialog(self.m_context, day, shiftTypes);
    if (!decision || !self.alive())
        co_return false;
    if (onStart)
        onStart();
    try {
        const auto commands = self.m_scope->read(timeOffCommandsProvider);
        (void)co_await commands->revoke(day, decision->reason, decision->replacementShiftTypeId);
    } catch (...) {
        self.fail(std::current_exception());
        co_return false;
    }
    self.info(u"Widerrufen – "_s + day.user.displayName + u" ist benachrichtigt."_s);
    co_return true;
}

// Turns an error into a message over the context. Without a context it is dropped, so a screen
// closed meanwhile shows nothing.
void TimeOffActions::fail(std::exception_ptr error) const
{
    // A write refused for an account switch is not shown: the screens reload by themselves.
    if (m_context && !isAccountChanged(error))
        showErrorMessage(m_context, describeError(error, timeOffErrorTexts));
}

void TimeOffActions::info(const QString &text) const
{
    if (m_context)
        showInfoSnackBar(m_context, text);
}

// Counts violations and warnings and ignores findings of other severities. One of each plus a
// milder one gives "2 Hinweise", a single one "1 Hinweis". With none, the message says instead
// that the person has been notified.
QString TimeOffActions::approvedText(const QString &displayName, const QList<Finding> &findings)
{
    const auto count = std::count_if(findings.cbegin(), findings.cend(), [](const Finding &finding) {
        return finding.severity == Severity::Violation || finding.severity == Severity::Warning;
    });
    if (count == 0)
        return u"Genehmigt – "_s + displayName + u" ist benachrichtigt."_s;
    return u"Genehmigt – "_s + QString::number(count) + (count == 1 ? u" Hinweis"_s : u" Hinweise"_s)
        + u" im Plan."_s;
}
