/*
 * Supplies the parts a form is assembled from: a heading, a frame around each input, a checker
 * that starts on submit, and a runner for one asynchronous write. A FieldFrame stores two
 * messages, from setError() and setOutsideError(), and showError() picks the one to display.
 * ValidateOnSubmit listens to the frames' edited() signal but acts on it only once validateForm()
 * has run. GuardedAction::run() starts a coroutine that marks the form busy, awaits the write,
 * then shows the failure or calls the success step. QPointers cover widgets that go during the
 * wait.
 */
#include "core/widgets/form_kit.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr ErrorText kSummaryAndFieldRows[] = {{.wording = ErrorWording::SummaryAndFields}};

} // namespace

QWidget *formHeading(const QString &title, const QString &intro, QWidget *parent, std::optional<TextRole> introRole)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *heading = new QWidget(parent);
    auto *column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    QLabel *titleLabel = plainLabel(title, heading, tokens.textPrimary());
    titleLabel->setFont(tokens.textStyle(TextRole::TitleMedium).withWeight(QFont::Bold).font(titleLabel->font()));
    column->addWidget(titleLabel);
    QLabel *introLabel = plainLabel(intro, heading);
    if (introRole)
        introLabel->setFont(tokens.textStyle(*introRole).font(introLabel->font()));
    setTextColor(introLabel, tokens.textSecondary());
    column->addWidget(introLabel);
    return heading;
}

const ErrorTexts summaryAndFieldErrorTexts{kSummaryAndFieldRows};

// ---------------------------------------------------------------------------

FieldFrame::FieldFrame(const QString &label, QWidget *input, const QString &hint, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_input(input)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(QStringLiteral("field-frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("field-label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(t.textStyle(TextRole::LabelMedium).font(m_label->font()));
    m_label->setVisible(!label.isEmpty());
    column->addWidget(m_label);
    if (input) {
        tieLabelToField(m_label, input);
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(input, 1);
        if (trailing)
            row->addWidget(trailing);
        column->addLayout(row);
        // These signals lead to edited(). For a line edit, textEdited leaves out text set by code,
        // while QPlainTextEdit::textChanged includes it; an input of another type gets no
        // connection, so its changes start no check.
        if (auto *line = qobject_cast<QLineEdit *>(input))
            connect(line, &QLineEdit::textEdited, this, &FieldFrame::edited);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(input))
            connect(text, &QPlainTextEdit::textChanged, this, &FieldFrame::edited);
        else if (auto *combo = qobject_cast<QComboBox *>(input))
            connect(combo, &QComboBox::activated, this, &FieldFrame::edited);
        else if (auto *button = qobject_cast<QAbstractButton *>(input))
            connect(button, &QAbstractButton::clicked, this, &FieldFrame::edited);
    }
    m_error = new ErrorLine(ErrorLine::Look::Field, this);
    column->addWidget(m_error);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("field-hint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    m_hint->setFont(t.textStyle(TextRole::BodySmall).font(m_hint->font()));
    setTextColor(m_hint, t.textSecondary());
    m_hint->setMaximumHeight(2 * m_hint->fontMetrics().lineSpacing() + 2);
    column->addWidget(m_hint);
    // Comes last because setHint() reads m_hint and m_error, which must exist by then.
    setHint(hint);
}

std::optional<QString> FieldFrame::error() const
{
    return m_error->message();
}

QString FieldFrame::label() const
{
    return m_label->text();
}

void FieldFrame::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    if (m_input)
        tieLabelToField(m_label, m_input);
}

void FieldFrame::setLabelStyle(TextRole role, const QColor &color)
{
    // The style sheet first: set later, it would give the label back the font it had.
    // Own sheet: the caption keeps its colour under a parent sheet that names labels.
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    m_label->setFont(DesignTokens::of(this).textStyle(role).font(font()));
}

void FieldFrame::setHint(const QString &hint)
{
    m_hint->setText(hint);
    // The text is stored even while an error hides it, so showError() can bring it back.
    m_hint->setVisible(!hint.isEmpty() && !m_error->message());
}

QString FieldFrame::hint() const
{
    return m_hint->text();
}

void FieldFrame::setError(const std::optional<QString> &message)
{
    m_ownError = message;
    showError();
}

void FieldFrame::setOutsideError(const std::optional<QString> &message)
{
    m_outsideError = message;
    showError();
}

void FieldFrame::showError()
{
    // An empty own message counts as none. With "A" from outside and "B" from the check, B shows;
    // once the check passes, A comes back.
    const bool own = m_ownError && !m_ownError->isEmpty();
    m_error->setMessage(own ? m_ownError : m_outsideError);
    // The error takes the hint's place.
    m_hint->setVisible(!m_hint->text().isEmpty() && !m_error->message());
    if (m_input)
        m_input->setProperty("invalid", bool(m_error->message()));
}

// ---------------------------------------------------------------------------

ValidateOnSubmit::ValidateOnSubmit(QWidget *form) : QObject(form), m_form(form) {}

void ValidateOnSubmit::addField(FieldFrame *field, FieldValidator validator)
{
    if (!field)
        return;
    m_fields.push_back({field, std::move(validator)});
    // The lambda captures a copy of the entry, as a reference into m_fields could dangle when the
    // list grows. The connection exists from the start but does nothing before the first
    // validateForm().
    const Entry entry = m_fields.back();
    connect(field, &FieldFrame::edited, this, [this, entry] {
        if (m_onChange && m_form)
            validate(entry);
    });
}

// Replaces only the field's own message and returns only the check's result, so a message from
// outside stays visible without blocking the next submit. A field that is gone counts as valid.
bool ValidateOnSubmit::validate(const Entry &entry)
{
    if (!entry.field)
        return true;
    const std::optional<QString> error = entry.validator ? entry.validator() : std::nullopt;
    entry.field->setError(error);
    return !error;
}

bool ValidateOnSubmit::validateForm()
{
    // The switch comes before the checks and holds even when they fail; modeChanged() is emitted
    // on the first call only.
    if (!m_onChange) {
        m_onChange = true;
        Q_EMIT modeChanged();
    }
    if (!m_form)
        return false;
    bool valid = true;
    // validate() stands left of && so that each field is checked and marked; the other way round,
    // the first invalid field would end the checks.
    for (const Entry &entry : std::as_const(m_fields))
        valid = validate(entry) && valid;
    return valid;
}

// ---------------------------------------------------------------------------

GuardedAction::GuardedAction(QWidget *editor, BusyButton *button, ErrorLine *errorLine, QList<QWidget *> others)
    : GuardedAction(editor,
                    [guard = QPointer<BusyButton>(button)](bool busy) {
                        if (guard)
                            guard->setBusy(busy);
                    },
                    errorLine, std::move(others))
{
}

GuardedAction::GuardedAction(QWidget *editor, std::function<void(bool)> showBusy, ErrorLine *errorLine,
                             QList<QWidget *> others)
    : QObject(editor), m_editor(editor), m_showBusy(std::move(showBusy)), m_errorLine(errorLine)
{
    for (QWidget *other : others)
        m_others << other;
}

void GuardedAction::bindField(const QString &key, FieldFrame *field)
{
    m_fields.insert(key, field);
}

void GuardedAction::run(Write write, std::function<void()> onSuccess)
{
    if (m_busy || !write)
        return;
    // The coroutine runs at once up to its first wait, so m_busy is already set when a second
    // click arrives. Dropping the task object doesn't cancel it.
    auto running = guarded(this, std::move(write), std::move(onSuccess));
    Q_UNUSED(running);
}

// Static, with all it needs as parameters: they live in the coroutine's own frame, so write and
// its captures outlast the wait even if the action is deleted. Test self again after each step
// that can delete it.
QCoro::Task<void> GuardedAction::guarded(QPointer<GuardedAction> self, Write write, std::function<void()> onSuccess)
{
    self->setBusy(true);
    self->clearMessages();
    std::exception_ptr error;
    try {
        co_await write();
    } catch (...) {
        error = std::current_exception();
    }
    // The editor went during the wait: nothing to show it on.
    if (!self || !self->m_editor)
        co_return;
    // Reset before the outcome is handled, so that onSuccess or a completed() handler can call
    // run() again.
    self->setBusy(false);
    if (error) {
        self->showFailure(error);
        Q_EMIT self->completed(false);
        co_return;
    }
    // Stands outside the try block: an exception from this step isn't shown as a failed write.
    if (onSuccess)
        onSuccess();
    // onSuccess may have closed the form and deleted the action with it.
    if (self)
        Q_EMIT self->completed(true);
}

void GuardedAction::setBusy(bool busy)
{
    m_busy = busy;
    if (m_showBusy)
        m_showBusy(busy);
    // Earlier states aren't remembered: after the write each of these is enabled, whatever it was
    // before.
    for (const QPointer<QWidget> &other : std::as_const(m_others)) {
        if (other)
            other->setEnabled(!busy);
    }
}

void GuardedAction::clearMessages()
{
    if (m_errorLine)
        m_errorLine->setMessage(std::nullopt);
    if (m_keepsFieldMessages)
        return;
    for (const QPointer<FieldFrame> &field : std::as_const(m_fields)) {
        if (field)
            field->setError(std::nullopt);
    }
}

void GuardedAction::showFailure(std::exception_ptr error)
{
    const std::exception_ptr inner = unwrapError(error);
    // The error line keeps the describer's text; fields the form lacks go unshown.
    const FormErrors errors = spreadFieldErrors(inner, m_fields.keys(), {.unplaced = UnplacedFields::Hidden});
    // A custom description changes only this line; the field messages still come from
    // errors.fields.
    if (m_errorLine)
        m_errorLine->setMessage(m_describe ? m_describe(inner) : errors.general);
    if (m_keepsFieldMessages) {
        if (errors.fields.isEmpty())
            return;
        // Goes over the bound fields, not the errors, so that a field no longer named loses its
        // old message: with "name" refused before and only "email" now, "name" is cleared.
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            const auto found = errors.fields.constFind(it.key());
            if (*it)
                (*it)->setOutsideError(found == errors.fields.cend() ? std::nullopt : std::optional<QString>(*found));
        }
        return;
    }
    // Set as the field's own error here, so the next check of that field overwrites it. A key
    // without a bound field yields null and is skipped.
    for (auto it = errors.fields.cbegin(); it != errors.fields.cend(); ++it) {
        if (const QPointer<FieldFrame> field = m_fields.value(it.key()))
            field->setError(*it);
    }
}

// ---------------------------------------------------------------------------

