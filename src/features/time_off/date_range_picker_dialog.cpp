/*
 * Lets the user pick a span of days in a single calendar and hands it back through a coroutine.
 * Each tap goes to tapDay(), which moves the two ends held in m_start and m_end, and showRange()
 * then repaints the days, the text line and the confirm button from them. An empty m_end means the
 * last day is still open, and range() treats that as a span of one day. pickDateRange() opens the
 * dialog, waits for it to finish and returns the confirmed span or nullopt.
 */
#include "features/time_off/date_range_picker_dialog.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/widget_tasks.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSpanDayFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

DateRangePickerDialog::DateRangePickerDialog(DateRangePickerOptions options, QWidget *parent)
    : QDialog(parent), m_options(std::move(options))
{
    // Reversed limits collapse to the single day first. This also keeps the std::clamp below
    // defined, which requires its lower bound not to exceed the upper.
    if (m_options.last < m_options.first)
        m_options.last = m_options.first;
    // The initial span is taken whole or not at all: one that is reversed or reaches outside the
    // limits is ignored, not trimmed.
    if (const auto &initial = m_options.initial; initial && initial->first.isValid() && initial->last.isValid()
        && initial->first <= initial->last && initial->first >= m_options.first && initial->last <= m_options.last) {
        m_start = initial->first;
        m_end = initial->last;
    }
    setObjectName(m_options.name + QStringLiteral("-picker"));
    setWindowTitle(m_options.helpText);

    auto *layout = new QVBoxLayout(this);
    auto *help = new QLabel(m_options.helpText, this);
    help->setTextFormat(Qt::PlainText);
    setThemeVariant(help, ThemeVariant::DialogTitle);
    layout->addWidget(help);
    m_text = new QLabel(this);
    m_text->setObjectName(m_options.name + QStringLiteral("-text"));
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(m_options.name + QStringLiteral("-calendar"));
    setUpDayCalendar(m_calendar, m_options.first, m_options.last);
    // The selected cell is always an end of the span: it looks like the other end.
    const ColorScheme &scheme = DesignTokens::of().scheme();
    m_calendar->setStyleSheet(QStringLiteral("QAbstractItemView { selection-background-color: %1; selection-color: %2; }")
                                  .arg(scheme.primary.name(), scheme.onPrimary.name()));
    // Without a start the calendar opens at today, moved to the nearest limit: with limits from
    // the 10th to the 20th and today the 25th, it shows the 20th.
    const QDate shown = m_start.isValid() ? m_start : std::clamp(m_options.today, m_options.first, m_options.last);
    if (shown.isValid())
        m_calendar->setSelectedDate(shown);
    layout->addWidget(m_calendar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(m_options.cancelText, this);
    cancel->setObjectName(m_options.name + QStringLiteral("-cancel"));
    m_confirm = new QPushButton(m_options.confirmText, this);
    m_confirm->setObjectName(m_options.name + QStringLiteral("-confirm"));
    setThemeVariant(cancel, ThemeVariant::TextButton);
    setThemeVariant(m_confirm, ThemeVariant::FilledButton);
    m_confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The span is stored before accept(), because pickDateRange() reads it from the dialog
        // afterwards.
        m_chosen = range();
        if (m_chosen)
            accept();
    });
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::tapDay);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateRangePickerDialog::tapDay);
    // Comes last because it uses the calendar, the text label and the confirm button, which must
    // all exist by now.
    showRange();
}

std::optional<DateRange> DateRangePickerDialog::range() const
{
    if (!m_start.isValid())
        return std::nullopt;
    // A single tap is already a valid answer: start on the 10th without an end gives the 10th to
    // the 10th.
    return DateRange{m_start, m_end.isValid() ? m_end : m_start};
}

void DateRangePickerDialog::tapDay(QDate day)
{
    if (!day.isValid() || day < m_options.first || day > m_options.last)
        return;
    // A chosen span or a day before the first starts a new span.
    if (!m_start.isValid() || m_end.isValid() || day < m_start) {
        // Tapping the 10th and then the 14th gives that span. A third tap on the 12th starts over
        // at the 12th, and a tap on the 9th after that moves the start to the 9th. Tapping the
        // start again closes a span of one day.
        m_start = day;
        m_end = {};
    } else {
        m_end = day;
    }
    showRange();
}

void DateRangePickerDialog::showRange()
{
    const ColorScheme &scheme = DesignTokens::of().scheme();
    // A null date makes QCalendarWidget drop all day formats, which removes the marks of the
    // previous span.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (m_options.today.isValid()) {
        QTextCharFormat today;
        today.setFontWeight(QFont::Bold);
        today.setForeground(scheme.primary);
        today.setFontUnderline(true);
        m_calendar->setDateTextFormat(m_options.today, today);
    }
    if (const auto span = range()) {
        QTextCharFormat inside;
        inside.setBackground(scheme.primaryContainer);
        inside.setForeground(scheme.onPrimaryContainer);
        for (QDate day = span->first; day <= span->last; day = day.addDays(1)) {
            // Setting a format replaces the one the day had, so today's mark is lost inside the
            // span and its bold weight has to be added again.
            QTextCharFormat format = inside;
            if (day == m_options.today)
                format.setFontWeight(QFont::Bold);
            if (day == span->first || day == span->last) {
                format.setBackground(scheme.primary);
                format.setForeground(scheme.onPrimary);
            }
            m_calendar->setDateTextFormat(day, format);
        }
        // Equal ends alone do not tell an unfinished choice from a finished span of one day, so
        // m_end is checked as well: only the unfinished one asks for the last day.
        m_text->setText(span->first == span->last && !m_end.isValid()
                            ? span->first.toString(kSpanDayFormat) + QStringLiteral(" – Letzten Tag wählen")
                            : span->first.toString(kSpanDayFormat) + QStringLiteral(" – ")
                                  + span->last.toString(kSpanDayFormat));
    } else {
        m_text->setText(QStringLiteral("Ersten Tag wählen"));
    }
    m_confirm->setEnabled(range().has_value());
}

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *context, DateRangePickerOptions options)
{
    if (!context)
        co_return std::nullopt;
    QPointer<DateRangePickerDialog> dialog = new DateRangePickerDialog(std::move(options), context->window());
    // The dialog deletes itself on closing, hence the QPointer and its check before the chosen
    // span is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await awaitDialog(dialog.data());
    // Cancelling or closing the dialog gives nullopt, just like a missing context.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->chosen();
}
