/*
 * Keeps the number as text in the line edit and parses it anew whenever a limit or a step needs
 * it, so there is no second value to keep in step. Typing, button presses and the arrow keys all
 * end in updateButtons() followed by edited(), while setText() stops at the buttons. The arrow
 * keys reach step() through an event filter on the field and obey the buttons' enabled state. The
 * border is painted by hand from error, focus and enabled state.
 */
#include "core/widgets/number_stepper.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStepperBorderWidth = 1;
// Used for the focus border too. The layout reserves only kStepperBorderWidth, so the thicker line
// appears without moving the children.
constexpr int kStepperErrorBorderWidth = 2;

} // namespace

NumberStepper::NumberStepper(NumberStepperOptions options, QWidget *parent)
    : QFrame(parent), m_options(std::move(options))
{
    setObjectName(m_options.key + u"-stepper"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const DesignTokens &tokens = DesignTokens::of(this);
    const auto button = [this, &tokens](Icon icon, const QString &key, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(key);
        b->setAutoRaise(true);
        b->setIcon(tintedIcon(icon, tokens.textPrimary(), tokens.textDisabled()));
        b->setIconSize(QSize(DesignTokens::kIconS, DesignTokens::kIconS));
        setPlainToolTip(b, tip);
        b->setAccessibleName(tip);
        b->setCursor(Qt::PointingHandCursor);
        // The field keeps the focus: the buttons are for the pointer, the arrow keys step.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_minus = button(Icon::Remove, m_options.key + u"-minus"_s, m_options.minusToolTip);
    m_plus = button(Icon::Add, m_options.key + u"-plus"_s, m_options.plusToolTip);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(m_options.key);
    m_edit->setFrame(false);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMaxLength(m_options.maxDigits);
    // The lower bound of 0 lets the user empty the field while retyping; the maximum of 1 keeps
    // the pattern valid for a maxDigits below 1. With 3 digits the pattern is \d{0,3}, so no sign
    // can be typed.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"\\d{0,%1}"_s.arg(std::max(1, m_options.maxDigits))), m_edit));
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_edit->setAccessibleName(m_options.accessibleName);
    // Own sheet: the bare field inside the stepper's frame; the theme's field rules would frame it.
    m_edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; padding: 0; }"_s);
    m_edit->installEventFilter(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kStepperBorderWidth, kStepperBorderWidth, kStepperBorderWidth, kStepperBorderWidth);
    row->setSpacing(0);
    row->addWidget(m_minus);
    row->addWidget(m_edit);
    row->addWidget(m_plus);

    connect(m_minus, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { step(+1); });
    // textEdited, unlike textChanged, stays silent on setText(), so texts set by the caller are
    // not reported back and step() has to emit edited() itself. Typed numbers outside floor and
    // ceiling are passed on unchanged.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        updateButtons();
        emit edited(text);
    });
    applyMetrics();
    updateButtons();
}

QString NumberStepper::text() const
{
    return m_edit->text();
}

void NumberStepper::setText(const QString &text)
{
    // QLineEdit::setText moves the cursor to the end, which would disturb typing in the middle
    // whenever a caller writes the reported text straight back.
    if (m_edit->text() != text)
        m_edit->setText(text);
    updateButtons();
}

// Leaves the text alone even if it is now too low. With "1" in the field and a new floor of 3,
// minus goes off and the next plus writes 3.
void NumberStepper::setFloor(qint64 floor)
{
    m_options.floor = floor;
    updateButtons();
}

void NumberStepper::setMetrics(int height, int buttonWidth)
{
    if (m_options.height == height && m_options.buttonWidth == buttonWidth)
        return;
    m_options.height = height;
    m_options.buttonWidth = buttonWidth;
    applyMetrics();
}

void NumberStepper::setError(bool error)
{
    if (m_error == error)
        return;
    m_error = error;
    update();
}

// An empty text or a number too large for qint64 gives none rather than 0, so callers can tell it
// from a real zero.
std::optional<qint64> NumberStepper::numberOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Without a number the step counts from the floor: an empty field with floor 1 becomes 2 on plus.
// The floor holds in both modes, the ceiling only with clampPress; std::clamp requires that the
// floor is not above the ceiling.
void NumberStepper::step(int delta)
{
    const qint64 from = numberOf(m_edit->text()).value_or(m_options.floor);
    qint64 next = from + delta;
    next = m_options.clampPress ? std::clamp(next, m_options.floor, m_options.ceiling)
                                : std::max(next, m_options.floor);
    const QString text = QString::number(next);
    if (text == m_edit->text())
        return;
    // The text and the buttons are settled before the signal, so a slot that reads text() or calls
    // setText() meets the new state.
    m_edit->setText(text);
    updateButtons();
    emit edited(text);
}

// This is also the limit for the arrow keys. A typed number above the ceiling leaves minus
// enabled, as the way back into range.
void NumberStepper::updateButtons()
{
    const std::optional<qint64> value = numberOf(m_edit->text());
    m_minus->setEnabled(value && *value > m_options.floor);
    m_plus->setEnabled(!value || *value < m_options.ceiling);
}

// With the defaults (height 38, field 36, button width 0) the inner height is 36, the buttons are
// 36 square and the box is 2 * 36 + 36 + 2 = 110 wide.
void NumberStepper::applyMetrics()
{
    const int inner = m_options.height - 2 * kStepperBorderWidth;
    const int buttonWidth = m_options.buttonWidth > 0 ? m_options.buttonWidth : inner;
    m_minus->setFixedSize(buttonWidth, inner);
    m_plus->setFixedSize(buttonWidth, inner);
    m_edit->setFixedSize(m_options.fieldWidth, inner);
    setFixedSize(2 * buttonWidth + m_options.fieldWidth + 2 * kStepperBorderWidth, m_options.height);
}

void NumberStepper::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    QColor border = tokens.border();
    int width = kStepperBorderWidth;
    // The order sets the precedence: an error shows even while the field has focus or the stepper
    // is disabled.
    if (m_error) {
        border = tokens.fieldError();
        width = kStepperErrorBorderWidth;
    } else if (m_edit->hasFocus()) {
        border = tokens.scheme().primary;
        width = kStepperErrorBorderWidth;
    } else if (!isEnabled()) {
        border = tokens.divider();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width is taken off each side; otherwise the outer
    // half would be cut off at the widget's edge.
    const qreal inset = width / 2.0;
    painter.setPen(QPen(border, width));
    painter.setBrush(isEnabled() ? tokens.canvas() : tokens.pageBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), DesignTokens::kRadius,
                            DesignTokens::kRadius);
}

bool NumberStepper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // Focus lies in the field, not in this frame, so the frame has to be told to repaint its
        // border.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            update();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                QToolButton *button = key == Qt::Key_Up ? m_plus : m_minus;
                if (button->isEnabled())
                    step(key == Qt::Key_Up ? +1 : -1);
                // Consumed even when the button is disabled, so that at a limit the key does not
                // travel on to a parent and scroll the page.
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
