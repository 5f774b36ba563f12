/*
 * Shows a date in a read-only input and lets it be changed through a picker or a clear button. An
 * event filter on the input turns clicks and keys into openPicker(); a confirmed day and the clear
 * button both end in pick(), which stores the value, redraws the field and then tells the frame
 * and the owner. check() asks the validator without touching the display, while validate() also
 * shows the message.
 */
#include "core/widgets/date_form_field.h"

#include "core/format/formatters.h"
#include "core/settings/program_clock.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDateTrailingSide = 28;  // the clear button's square inside the input

} // namespace

// m_value is initialized from m_options, which works because m_options is declared before it. The
// scope is kept by reference and must outlive the field.
DateFormField::DateFormField(ProviderScope &scope, DateFieldOptions options, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_options(std::move(options)), m_value(m_options.initial)
{
    setObjectName(u"date-field"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    // Never typed into: read-only, so it keeps the look of every other input.
    m_input = new QLineEdit(this);
    m_input->setObjectName(m_options.key);
    m_input->setReadOnly(true);
    m_input->setFocusPolicy(Qt::StrongFocus);
    m_input->setCursor(Qt::PointingHandCursor);
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    m_input->setPlaceholderText(m_options.label);
    m_input->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodyLarge)).font(m_input->font()));
    // Keeps the date from running under the clear button or the calendar icon, which lie on top of
    // the input.
    m_input->setTextMargins(0, 0, kDateTrailingSide, 0);
    m_input->installEventFilter(this);

    m_clear = new QToolButton(m_input);
    m_clear->setObjectName(m_options.key + u"-clear"_s);
    m_clear->setToolTip(u"Datum entfernen"_s);
    m_clear->setAccessibleName(u"Datum entfernen"_s);
    m_clear->setIcon(tintedIcon(Icon::Close, t.textSecondary()));
    m_clear->setIconSize(QSize(DesignTokens::kIconS, DesignTokens::kIconS));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_calendar = iconLabel(Icon::CalendarMonth, t.textSecondary(), DesignTokens::kIconM, m_input);
    m_calendar->setObjectName(m_options.key + u"-calendar-icon"_s);
    // A click on the icon opens the picker like one on the field.
    m_calendar->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new FieldFrame(m_options.label, m_input, m_options.helperText, nullptr, this);
    column->addWidget(m_frame);
    m_frame->setOutsideError(m_options.errorText);

    connect(m_clear, &QToolButton::clicked, this, [this] { pick(std::nullopt); });
    refresh();
}

std::optional<QString> DateFormField::check() const
{
    // An empty field reaches the validator as nullopt, so whether a date is required is the
    // validator's decision. Without a validator there is no message.
    return m_options.validator ? m_options.validator(m_value) : std::nullopt;
}

std::optional<QString> DateFormField::validate()
{
    const std::optional<QString> message = check();
    m_frame->setError(message);
    return message;
}

void DateFormField::setErrorText(const std::optional<QString> &error)
{
    m_frame->setOutsideError(error);
}

// The value and text are set before anyone is told, so a listener that calls value() or check()
// sees the new state. Picking the same day again is announced as well.
void DateFormField::pick(std::optional<QDate> value)
{
    m_value = value;
    refresh();
    Q_EMIT m_frame->edited();
    if (m_options.onChanged)
        m_options.onChanged(value);
}

QCoro::Task<void> DateFormField::openPicker()
{
    // The wait below returns to the event loop, so a second click or key could arrive while the
    // picker is open; it ends here.
    if (m_picking)
        co_return;
    m_picking = true;
    DatePickerOptions options;
    options.helpText = m_options.label;
    options.first = firstDay();
    options.last = lastDay();
    options.initial = m_value.value_or(programNow(m_scope).date());
    if (!m_options.key.isEmpty())
        options.name = m_options.key;
    // The field may be deleted while the picker is open. After the wait no member may be touched,
    // not even m_picking, until this pointer has been checked.
    QPointer<DateFormField> self(this);
    const std::optional<QDate> chosen = co_await pickDate(this, std::move(options));
    if (!self)
        co_return;
    // Reset before pick(), so that a change action may open the picker again.
    m_picking = false;
    // No day means the picker was cancelled and the old value stays; emptying the field goes
    // through the clear button.
    if (chosen)
        pick(*chosen);
}

bool DateFormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_input)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The icon and button are placed by hand, not by a layout, so they have to follow the
        // input's size.
        placeTrailing();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // No text selection: the whole field is one control.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_input->setFocus(Qt::MouseFocusReason);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Opens on release and only with the pointer still over the input, so a press can be
        // called off by dragging away.
        if (mouse->button() == Qt::LeftButton && m_input->rect().contains(mouse->position().toPoint())) {
            // The coroutine starts at once and goes on by itself after this handle is gone, so
            // nothing waits for it here.
            auto opening = openPicker();
            Q_UNUSED(opening);
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool altDown = key == Qt::Key_Down && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier);
        // Returning true below keeps these keys to the field, so Enter does not also reach a
        // dialog's default button. Other keys, Tab and plain Down among them, pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F4 || altDown) {
            auto opening = openPicker();
            Q_UNUSED(opening);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DateFormField::refresh()
{
    m_input->setText(m_value ? formatDate(*m_value) : QString());
    // Exactly one of the two trailing widgets is shown: the clear button when there is something
    // to clear, otherwise the calendar icon.
    const bool clearable = m_options.clearable && m_value.has_value();
    m_clear->setVisible(clearable);
    m_calendar->setVisible(!clearable);
    placeTrailing();
}

void DateFormField::placeTrailing()
{
    const QRect box = m_input->rect();
    const int inset = DesignTokens::kSpaceXs;
    // QRect::right() is one less than left plus width, hence the + 1. In an input 300 wide and 48
    // high the button's left edge is at 272 less the inset, and its top at (48 - 28) / 2 = 10.
    m_clear->setGeometry(box.right() - inset - kDateTrailingSide + 1, (box.height() - kDateTrailingSide) / 2,
                         kDateTrailingSide, kDateTrailingSide);
    const QSize icon = m_calendar->sizeHint();
    m_calendar->setGeometry(box.right() - DesignTokens::kSpaceS - icon.width() + 1, (box.height() - icon.height()) / 2,
                            icon.width(), icon.height());
}
