/*
 * Lets the user pick one calendar day, in a calendar or by typing it, and returns it from a
 * coroutine. Calendar and text field are tied together one way: a day taken in the calendar is
 * written into the field, while typed text is read only on confirm and does not move the calendar.
 * The field's text therefore decides the result. Both ways pass the same test of range and
 * optional rule, and a refused day leaves the dialog open.
 */
#include "core/widgets/date_picker_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icons.h"
#include "core/widgets/widget_tasks.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDayFormat = QStringLiteral("dd.MM.yyyy");

// Days out of the range or refused by the rule are painted as disabled.
class RuleCalendar final : public QCalendarWidget {
public:
    // An empty rule is allowed and means that the range alone decides.
    RuleCalendar(std::function<bool(QDate)> selectable, QWidget *parent)
        : QCalendarWidget(parent), m_selectable(std::move(selectable))
    {
    }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        // Both bounds belong to the range, and the rule is asked only about days inside it. With a
        // range from the 10th to the 20th, the 9th is greyed without calling the rule, while the
        // 10th is passed to it.
        const bool inRange = date >= minimumDate() && date <= maximumDate();
        if (inRange && (!m_selectable || m_selectable(date))) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        // Save and restore keep the disabled pen from carrying over to whatever is drawn next with
        // the same painter.
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Base));
        painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }

private:
    std::function<bool(QDate)> m_selectable;
};

// The pattern checks the shape and QDate checks the calendar. " 5.3.2024 " gives 5 March 2024;
// "31.02.2024" fits the pattern but is no valid date, and "05.03.24" fails for want of a
// four-digit year.
std::optional<QDate> parseTypedDay(const QString &text)
{
    static const QRegularExpression typed(QStringLiteral("^\\s*([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})\\s*$"));
    const auto match = typed.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // QDate takes year, month, day, so the groups are read in reverse. Each holds one to four
    // ASCII digits, so toInt cannot fail.
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

} // namespace

void setUpDayCalendar(QCalendarWidget *calendar, QDate first, QDate last)
{
    calendar->setLocale(QLocale(QLocale::German, QLocale::Austria));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    const QColor arrow = calendar->palette().color(QPalette::Text);
    const QColor disabled = calendar->palette().color(QPalette::Disabled, QPalette::Text);
    // The arrow buttons are found by the object names Qt gives them inside the calendar. If a
    // lookup finds nothing, that button is left as it is.
    if (auto *previous = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(tintedIcon(Icon::ChevronLeft, arrow, disabled));
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(tintedIcon(Icon::ChevronRight, arrow, disabled));
}

DatePickerDialog::DatePickerDialog(DatePickerOptions options, QWidget *parent)
    : QDialog(parent), m_options(std::move(options))
{
    // std::clamp below needs first <= last. A reversed range shrinks to its first day, and so does
    // one whose last day was left unset, because an invalid QDate sorts before a valid one.
    if (m_options.last < m_options.first)
        m_options.last = m_options.first;
    // With a range of 1 to 31 May, an initial day of 3 June opens on 31 May, and an unset one on 1
    // May.
    m_shown = std::clamp(m_options.initial.isValid() ? m_options.initial : m_options.first, m_options.first,
                         m_options.last);
    setObjectName(m_options.name + QStringLiteral("-picker"));
    setWindowTitle(m_options.helpText);

    auto *layout = new QVBoxLayout(this);
    auto *help = new QLabel(m_options.helpText, this);
    help->setTextFormat(Qt::PlainText);
    setThemeVariant(help, ThemeVariant::DialogTitle);
    layout->addWidget(help);

    m_calendar = new RuleCalendar(m_options.selectable, this);
    m_calendar->setObjectName(m_options.name + QStringLiteral("-calendar"));
    setUpDayCalendar(m_calendar, m_options.first, m_options.last);
    // This must come before selectionChanged is connected: calendarChanged writes to m_field and
    // m_error, which do not exist yet. The range is already set, so the day fits it.
    m_calendar->setSelectedDate(m_shown);
    layout->addWidget(m_calendar);

    auto *fieldLabel = new QLabel(m_options.fieldLabel, this);
    layout->addWidget(fieldLabel);
    m_field = new QLineEdit(this);
    m_field->setObjectName(m_options.name + QStringLiteral("-field"));
    m_field->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_field->setText(m_shown.toString(kDayFormat));
    fieldLabel->setBuddy(m_field);
    layout->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(m_options.name + QStringLiteral("-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setThemeVariant(m_error, ThemeVariant::FieldError);
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(m_options.cancelText, this);
    cancel->setObjectName(m_options.name + QStringLiteral("-cancel"));
    auto *confirmButton = new QPushButton(m_options.confirmText, this);
    confirmButton->setObjectName(m_options.name + QStringLiteral("-confirm"));
    setThemeVariant(cancel, ThemeVariant::TextButton);
    setThemeVariant(confirmButton, ThemeVariant::FilledButton);
    confirmButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirmButton);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton, &QPushButton::clicked, this, &DatePickerDialog::confirm);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::calendarChanged);
    // A double click or Enter in the calendar confirms, as in a toolkit picker.
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePickerDialog::confirm);
}

// The one test for calendar and typed days alike. The rule runs last, so it sees only valid days
// within the range.
bool DatePickerDialog::isSelectable(QDate day) const
{
    if (!day.isValid() || day < m_options.first || day > m_options.last)
        return false;
    return !m_options.selectable || m_options.selectable(day);
}

void DatePickerDialog::calendarChanged()
{
    const QDate day = m_calendar->selectedDate();
    if (!isSelectable(day)) {
        // A refused day is not taken, by mouse or by keyboard: back to the last shown one.
        const QSignalBlocker block(m_calendar);
        // With signals on, this call would enter calendarChanged again and overwrite text typed
        // into the field with the last shown day.
        m_calendar->setSelectedDate(m_shown);
        return;
    }
    m_shown = day;
    m_field->setText(day.toString(kDayFormat));
    showError({});
}

// Reads the field even when the calendar triggered it, so a typed day wins over the one marked
// there. On failure m_chosen stays unset and the dialog stays open with the message.
void DatePickerDialog::confirm()
{
    const std::optional<QDate> day = parseTypedDay(m_field->text());
    if (!day) {
        showError(QStringLiteral("Bitte als TT.MM.JJJJ angeben."));
        return;
    }
    if (!isSelectable(*day)) {
        showError(QStringLiteral("Dieser Tag ist nicht möglich."));
        return;
    }
    // Stored before accept(), which ends the wait in pickDate, where chosen() is then read.
    m_chosen = *day;
    accept();
}

// Empty text clears the error: the label is hidden and the field loses its error state in the same
// step, so the two cannot disagree.
void DatePickerDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    setFieldErrorState(m_field, !text.isEmpty());
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, DatePickerOptions options)
{
    if (!context)
        co_return std::nullopt;
    // Parented to the window, not to context, so the dialog can outlive the context widget;
    // context is not touched again after the wait.
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(std::move(options), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The window going takes the dialog along; that ends the wait too.
    const int result = co_await awaitDialog(dialog.data());
    // The QPointer turns null if the window deleted the dialog during the wait, so chosen() is not
    // read from a destroyed object.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->chosen();
}
