/*
 * Provides a text field for times of day, a modal picker for the same value, and the containers
 * that arrange such fields in a form. Typed text stays raw until Enter or focus loss sends it
 * through normalize(), while the picker writes its formatted result straight into the field. Since
 * setting a QLineEdit's text from code does not emit textEdited, each path that rewrites the text
 * for the user calls the change action itself. Errors are set from outside and stay until the next
 * setError or setFieldErrors call.
 */
#include "core/widgets/clock_time_field.h"

#include "core/models/custom_time.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int kClockErrorLines = 3;
constexpr int kClockPickerWidth = 320;
// Padding, frame and the clock button inside the field.
constexpr int kClockFieldExtra = 56;

// Starts hidden, so it takes no room in the layout until there is a message. Plain text shows
// markup in a message literally.
QLabel *clockErrorLine(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setThemeVariant(label, ThemeVariant::FieldError);
    label->hide();
    return label;
}

} // namespace

// Builds the dialog's content, then ties it to an overlay that carries the answer: OK passes a
// LocalTime to finish(), and the finished handler unpacks it for onPicked. Without a parent
// nothing is built and the result is nullptr.
ModalOverlay *pickClockTime(QWidget *parent, LocalTime initial, const QString &helpText,
                            std::function<void(LocalTime)> onPicked)
{
    if (!parent)
        return nullptr;
    const DesignTokens &t = DesignTokens::of(parent);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("clock-picker"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *title = new QLabel(helpText, content);
    title->setObjectName(QStringLiteral("clock-picker-title"));
    title->setTextFormat(Qt::PlainText);
    setThemeVariant(title, ThemeVariant::DialogTitle);
    column->addWidget(title);
    // Works in hours and minutes only, so any finer part of initial is not carried over.
    auto *time = new QTimeEdit(QTime(initial.hour(), initial.minute()), content);
    time->setObjectName(QStringLiteral("clock-picker-time"));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    time->setFont(DesignTokens::numeric(t.textStyle(TextRole::HeadlineSmall)).font(time->font()));
    time->setAccessibleName(helpText);
    column->addWidget(time);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), content);
    cancel->setObjectName(QStringLiteral("clock-picker-cancel"));
    setThemeVariant(cancel, ThemeVariant::TextButton);
    auto *confirm = new QPushButton(QStringLiteral("OK"), content);
    confirm->setObjectName(QStringLiteral("clock-picker-ok"));
    setThemeVariant(confirm, ThemeVariant::FilledButton);
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    ModalOverlay::Options options;
    options.maxWidth = kClockPickerWidth;
    // A picker: Escape closes it and leaves the field as it was, without a question.
    options.askBeforeDiscard = false;
    auto *overlay = new ModalOverlay(parent, options);
    overlay->setContent(content);
    QObject::connect(cancel, &QPushButton::clicked, overlay, &ModalOverlay::dismiss);
    QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay, time] {
        const QTime chosen = time->time();
        // The type stored here must match the any_cast in the finished handler, or the choice is
        // silently dropped.
        overlay->finish(LocalTime(chosen.hour(), chosen.minute()));
    });
    // editingFinished comes both on Enter and on focus loss. Only after Enter does the time still
    // have the focus, which then moves on to OK; without the test, a click or Tab to another
    // control would have its focus taken away.
    QObject::connect(time, &QAbstractSpinBox::editingFinished, confirm, [confirm, time] {
        if (time->hasFocus())
            confirm->setFocus();
    });
    // The overlay is both sender and context, so the handler and the callback it owns go when the
    // overlay does.
    QObject::connect(overlay, &ModalOverlay::finished, overlay, [overlay, onPicked = std::move(onPicked)] {
        if (!overlay->hasContext() || !onPicked)
            return;
        // The pointer form of any_cast yields null instead of throwing when the result holds no
        // LocalTime, so closing without a choice runs nothing.
        if (const LocalTime *picked = std::any_cast<LocalTime>(&overlay->result()))
            onPicked(*picked);
    });
    overlay->open();
    time->setFocus();
    return overlay;
}

// Child names derive from key: "custom-start" names the text field itself, and "-field", "-label",
// "-clock" and "-error" are appended for the widget, caption, action and error line.
ClockTimeField::ClockTimeField(const QString &key, const QString &label, std::function<void()> onChange,
                               QWidget *parent)
    : QWidget(parent), m_label(label), m_onChange(std::move(onChange))
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(key + QStringLiteral("-field"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(key + QStringLiteral("-label"));
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(t.textStyle(TextRole::LabelMedium).font(caption->font()));
    column->addWidget(caption);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(key);
    m_edit->setPlaceholderText(QStringLiteral("HH:mm"));
    m_edit->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodyLarge)).font(m_edit->font()));
    // Hints for on-screen keyboards only; they do not restrict what can be typed, so normalize()
    // must cope with any text.
    m_edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhTime);
    // Room for "00:00" beside the clock, however narrow the form.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + kClockFieldExtra);
    tieLabelToField(caption, m_edit);
    m_clock = m_edit->addAction(tintedIcon(Icon::Schedule, t.textSecondary()), QLineEdit::TrailingPosition);
    m_clock->setObjectName(key + QStringLiteral("-clock"));
    m_clock->setToolTip(plainToolTip(label + QStringLiteral(" wählen")));
    m_clock->setText(label + QStringLiteral(" wählen"));
    column->addWidget(m_edit);

    m_errorLabel = clockErrorLine(key + QStringLiteral("-error"), this);
    // Caps the wrapped message at three lines: at a line spacing of 16 that is 3 * 16 + 2 = 50
    // pixels, and longer text is cut off.
    m_errorLabel->setMaximumHeight(kClockErrorLines * m_errorLabel->fontMetrics().lineSpacing() + 2);
    column->addWidget(m_errorLabel);

    // textEdited reports typing but not setText(), which is why a form can fill the field without
    // triggering its own change action.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_onChange)
            m_onChange();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { normalize(); });
    connect(m_clock, &QAction::triggered, this, [this] { openPicker(); });
    m_edit->installEventFilter(this);
}

QString ClockTimeField::text() const
{
    return m_edit->text();
}

void ClockTimeField::setText(const QString &text)
{
    // Setting an equal text would still move the cursor to the end, so it is skipped.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

// Presence counts, not content: an empty string still shows the line and marks the field, and only
// nullopt clears both.
void ClockTimeField::setError(const std::optional<QString> &error)
{
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
    setFieldErrorState(m_edit, error.has_value());
}

// False means either unreadable text or text already in its form. After "730" became "07:30" on
// Enter, the focus loss that follows finds equal text and stops, so the change action does not run
// a second time.
bool ClockTimeField::normalize()
{
    const std::optional<LocalTime> time = CustomTime::parseTime(m_edit->text());
    if (!time || time->toString() == m_edit->text())
        return false;
    m_edit->setText(time->toString());
    if (m_onChange)
        m_onChange();
    return true;
}

ModalOverlay *ClockTimeField::openPicker()
{
    if (!isEnabled())
        return nullptr;
    // Unreadable or empty text starts the picker at the fallback instead of failing.
    const LocalTime initial = CustomTime::parseTime(m_edit->text()).value_or(m_fallback);
    // The field may be destroyed while the picker is open, so the callback holds a guarded pointer
    // rather than this.
    QPointer<ClockTimeField> self(this);
    return pickClockTime(this, initial, m_helpText.isEmpty() ? m_label : m_helpText, [self](LocalTime picked) {
        if (!self)
            return;
        // Written without comparing, so the change action runs even when the picked time equals
        // the old one.
        self->m_edit->setText(picked.toString());
        if (self->m_onChange)
            self->m_onChange();
    });
}

// Only observes: the event goes on to the base class, so the line edit still handles its own focus
// loss.
bool ClockTimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        normalize();
    return QWidget::eventFilter(watched, event);
}

// Disabling a widget reaches its child widgets but not a QAction, so the clock has to follow by
// hand. This also covers a parent being disabled, since isEnabled() takes ancestors into account.
void ClockTimeField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_clock->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

CustomTimeSection::CustomTimeSection(std::function<void()> onChange, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editor-custom"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceM);
    // Both fields get a copy of onChange, so an edit in either runs the same action.
    m_start = new ClockTimeField(QStringLiteral("custom-start"), QStringLiteral("Beginn"), onChange, this);
    m_end = new ClockTimeField(QStringLiteral("custom-end"), QStringLiteral("Ende"), onChange, this);
    // Equal stretch shares the width evenly, and the top alignment keeps one field in place when
    // an error line makes the other taller.
    row->addWidget(m_start, 1, Qt::AlignTop);
    row->addWidget(m_end, 1, Qt::AlignTop);
    column->addLayout(row);
    // One key for both lines: tests and callers tell them apart by order.
    m_breakError = clockErrorLine(QStringLiteral("custom-error"), this);
    m_typeError = clockErrorLine(QStringLiteral("custom-error"), this);
    column->addWidget(m_breakError);
    column->addWidget(m_typeError);
}

// The clock actions follow through ClockTimeField::changeEvent.
void CustomTimeSection::setBusy(bool busy)
{
    m_start->setEnabled(!busy);
    m_end->setEnabled(!busy);
}

// Replaces all four messages on each call: a name absent from errors clears its line. With only
// "endTime" given, the end field shows its message and the other three are hidden; names not
// looked up here are ignored.
void CustomTimeSection::setFieldErrors(const QHash<QString, QString> &errors)
{
    const auto errorOf = [&errors](const QString &name) -> std::optional<QString> {
        const auto it = errors.constFind(name);
        return it == errors.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    m_start->setError(errorOf(QStringLiteral("startTime")));
    m_end->setError(errorOf(QStringLiteral("endTime")));
    const auto showLine = [](QLabel *line, const std::optional<QString> &text) {
        line->setText(text.value_or(QString()));
        line->setVisible(text.has_value());
    };
    showLine(m_breakError, errorOf(QStringLiteral("breakMinutes")));
    showLine(m_typeError, errorOf(QStringLiteral("shiftTypeId")));
}

TimeBox::TimeBox(const QString &title, const QList<QWidget *> &elements, QWidget *parent) : QFrame(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    setObjectName(QStringLiteral("editor-time-box"));
    setAttribute(Qt::WA_StyledBackground);
    setBoxLook(this, t.cardDecoration(c.timeBoxFill, c.timeBoxBorder, 8));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceM);
    // No spacing between the elements; the only gap is the one added under the heading.
    column->setSpacing(0);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("editor-time-box-title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(t.textStyle(TextRole::TitleSmall).withPixelSize(13).withWeight(700).font(heading->font()));
    column->addWidget(heading);
    column->addSpacing(DesignTokens::kSpaceS);
    // The box becomes the parent and so deletes the elements with itself. They appear in list
    // order, and none may be null.
    for (QWidget *element : elements) {
        element->setParent(this);
        column->addWidget(element);
    }
}
