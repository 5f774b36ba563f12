/*
 * Shows the user's month either as a calendar grid or as a list by weeks. Both group the entries
 * by the date's JSON text, walk the weeks of the month and let shownEntries decide which entries
 * of a day appear; sick marks are looked up in the unfiltered entries. Everything is built in the
 * constructors from one input, so changed data needs a new widget, and taps leave through the
 * callbacks in that input. The calendar also keeps two parallel lists of its selectable cells and
 * their dates for moving by keyboard.
 */
#include "features/my_shifts/widgets/month_views.h"

#include "core/format/formatters.h"
#include "core/models/json_utils.h"
#include "core/models/my_shift_rules.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "features/my_shifts/my_shift_texts.h"
#include "features/my_shifts/widgets/shift_cards.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kViolationBadgeGap = 3;

// Callers pass the day's unfiltered entries. A sick report on an entry that shownEntries leaves
// out must still mark the day.
bool hasSickMark(const QList<MyShiftDto> &shifts)
{
    return std::any_of(shifts.begin(), shifts.end(), [](const MyShiftDto &shift) { return shift.sick.has_value(); });
}

// Alongside the user, one per person in order of first appearance; a later record of the same person counts.
QList<ColleagueDto> dayColleagues(const QList<MyShiftDto> &shown)
{
    // The hash remembers at which place in the result a person stands. For A, B and then A again,
    // the second record of A overwrites place 0, so the result is A, B with A's later data. The
    // places stay right because the list only grows.
    QList<ColleagueDto> out;
    QHash<qint64, qsizetype> at;
    for (const MyShiftDto &shift : shown) {
        for (const ColleagueDto &colleague : workingAlongside(shift)) {
            if (const auto it = at.constFind(colleague.userId); it != at.cend()) {
                out[*it] = colleague;
            } else {
                at.insert(colleague.userId, out.size());
                out.append(colleague);
            }
        }
    }
    return out;
}

// Info findings are removed before the comparison, so a day that has nothing else gets neither a
// violation badge nor a ring for them.
std::optional<Severity> worstFinding(const QList<MyShiftDto> &shown)
{
    QList<Severity> severities;
    for (const MyShiftDto &shift : shown) {
        for (const Finding &finding : shift.findings) {
            if (finding.severity != Severity::Info)
                severities << finding.severity;
        }
    }
    return worstOf(severities);
}

// Own-time entries return early with a chip made from their times; the code, colour and extra-duty
// mark below apply to regular shifts.
QWidget *miniChip(const MyShiftDto &shift, QWidget *parent)
{
    if (shift.custom)
        return new CustomTimeChip(ownTimeChipOf(shift, CustomTimeLayout::Compact), parent);
    ShiftChipData data = ShiftChipData::hex(shift.label(), shift.color, ShiftChipSize::Small,
                                            {.free = shift.category == ShiftCategory::Free, .minWidth = 24});
    data.additional = shift.additional;
    data.bold = true;
    return new ShiftChip(data, parent);
}

// One day of the calendar: fill, ring and grid lines painted, the marks laid out.
class CalendarDay final : public ContentButton {
public:
    // Turns one day's input into a button. Fill and worst finding are worked out here once and
    // kept for paintEvent, while number, marks, chips and avatars become child widgets. Without a
    // callback the cell is a mere picture that takes no focus and no clicks.
    CalendarDay(const CalendarDayInput &input, std::function<void()> onTap, QWidget *parent)
        : ContentButton(parent), m_input(input)
    {
        setObjectName(u"calendar-day-"_s + dateToJson(input.date));
        setFlat(true);
        // Own sheet: at least 88 px, which only a sheet's min-height gives (the row's height follows the
        // hint); the theme's button box would cap the cell at its own height.
        setStyleSheet(u"QPushButton { min-height: 88px; padding: 0px; border: none; background: transparent; }"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const MyShiftsColors &c = myShiftColors();
        // A neighbour month's day is treated as having no entries. That alone keeps chips,
        // avatars, findings and the time-off icon off it, so those parts need no check of their
        // own.
        const QList<MyShiftDto> shown = input.inMonth ? shownEntries(input.shifts) : QList<MyShiftDto>{};
        const bool weekendOrHoliday = input.date.dayOfWeek() >= 6 || input.holiday.has_value();
        m_worst = input.inMonth ? worstFinding(shown) : std::nullopt;
        // The first match wins: selection, then neighbour month, then weekend or holiday, then
        // white. A selected Saturday thus has the selection's fill but keeps the weekend colour
        // for its number.
        m_fill = input.selected ? c.selectedFill
                 : !input.inMonth ? DesignTokens::of().neighbourFill()
                 : weekendOrHoliday ? DesignTokens::of().weekendCellFill()
                                    : QColor(Qt::white);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS,
                                   DesignTokens::kSpaceS);
        column->setSpacing(DesignTokens::kSpaceXsS);
        auto *top = new QHBoxLayout;
        top->setSpacing(0);
        const QColor numberColor = !input.inMonth ? c.neighbourNumber : weekendOrHoliday ? c.weekendText : c.ink;
        auto *number = lookLabel(QString::number(input.date.day()), 13, QFont::DemiBold, numberColor, this, true);
        // The 22 px square with a radius of 11 makes a full circle. White replaces the colour
        // chosen above, which would be hard to read on the accent fill, also on a weekend.
        if (input.today && input.inMonth) {
            number->setObjectName(u"calendar-today"_s);
            setTextColor(number, Qt::white);
            number->setAlignment(Qt::AlignCenter);
            number->setFixedSize(22, 22);
            setFillLook(number, myShiftColors().accent, 11);
        }
        top->addWidget(number);
        // Sick and open swap come from the input and not from the shown entries, so they have to
        // test inMonth themselves, unlike the time-off icon.
        if (input.sick && input.inMonth) {
            top->addSpacing(DesignTokens::kSpaceXs);
            auto *pill = sickDayPill(true, this);
            pill->setObjectName(u"calendar-sick"_s);
            top->addWidget(pill, 0, Qt::AlignVCenter);
        }
        top->addStretch(1);
        const bool timeOff = std::any_of(shown.begin(), shown.end(),
                                         [](const MyShiftDto &shift) { return shift.timeOff.has_value(); });
        if (timeOff)
            top->addWidget(iconLabel(Icon::Bedtime, DesignTokens::of().roster().timeOffInk, 13, this), 0,
                           Qt::AlignVCenter);
        if (input.openSwap && input.inMonth) {
            auto *swap = iconLabel(Icon::SwapHoriz, c.accent, 14, this);
            swap->setObjectName(u"calendar-swap-marker"_s);
            top->addWidget(swap, 0, Qt::AlignVCenter);
        }
        // Just a real violation gets the badge. A milder finding shows through the ring at most,
        // and with no finding the empty optional compares unequal.
        if (m_worst == Severity::Violation) {
            top->addSpacing(kViolationBadgeGap);
            top->addWidget(new ViolationBadge(12, this), 0, Qt::AlignVCenter);
        }
        column->addLayout(top);
        // The cell has room for two entries. A third is not drawn, yet its findings still count
        // for ring and badge, its colleagues appear among the avatars and the accessible name
        // lists it.
        for (qsizetype i = 0; i < std::min<qsizetype>(2, shown.size()); ++i) {
            const MyShiftDto &shift = shown[i];
            auto *line = new QHBoxLayout;
            line->setSpacing(DesignTokens::kSpaceXsS);
            line->addWidget(miniChip(shift, this));
            // The start time stands beside regular shifts that have one. An own-time entry is
            // skipped, as its chip already comes from its times. The zero minimum width lets the
            // label shrink in a narrow column.
            if (!shift.custom && shift.start) {
                auto *time = lookLabel(shift.start->toString(), 12, QFont::Normal, c.muted, this, true);
                time->setMinimumWidth(0);
                line->addWidget(time);
            }
            line->addStretch(1);
            column->addLayout(line);
        }
        if (const QList<ColleagueDto> colleagues = dayColleagues(shown); !colleagues.isEmpty())
            column->addWidget(new ColleagueAvatarStack(colleagues, true, this));
        column->addStretch(1);

        setAccessibleName(calendarDayLabel(input));
        if (input.selected)
            setProperty("selected", true);
        // Letting the mouse through matters for the cells without a callback: a click on them goes
        // to the calendar behind instead of pressing a button that does nothing.
        if (onTap) {
            setCursor(Qt::PointingHandCursor);
            connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
        } else {
            setFocusPolicy(Qt::NoFocus);
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF box(rect());
        painter.fillRect(box, m_fill);
        const QColor line = DesignTokens::of().roster().line;
        painter.setPen(QPen(line, 1));
        if (m_input.rightLine)
            painter.drawLine(QPointF(box.right() + 0.5, box.top()), QPointF(box.right() + 0.5, box.bottom() + 1));
        if (m_input.bottomLine)
            painter.drawLine(QPointF(box.left(), box.bottom() + 0.5), QPointF(box.right() + 1, box.bottom() + 0.5));
        std::optional<QColor> ring;
        // Selection takes precedence over severity, so a selected day with a violation has the
        // accent ring and shows the violation by its badge alone. An unselected neighbour day gets
        // no ring.
        if (m_input.selected)
            ring = myShiftColors().accent;
        else if (m_input.inMonth)
            ring = DesignTokens::of().cellRing(m_worst);
        if (ring) {
            painter.setPen(QPen(*ring, 2));
            painter.setBrush(Qt::NoBrush);
            // The pen is 2 px wide and centred on the path, so the inset of 1 keeps it inside the
            // cell: at a width of 100 the path runs from 1 to 99 and the stroke covers 0 to 2 and
            // 98 to 100.
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
        // Inside the selection's ring, which a focused day may also have.
        if (hasFocus())
            paintFocusRing(painter, box.adjusted(3, 3, -3, -3), 0);
    }

private:
    // Kept after construction because paintEvent still needs the selection, the month flag and the
    // grid-line flags.
    CalendarDayInput m_input;
    std::optional<Severity> m_worst;
    QColor m_fill;
};

} // namespace

// Puts into words what the cell shows by colour and icon, for the accessible name. Parts without
// content are left out rather than joined as blanks: a free day that is today reads as its date,
// "heute" and "frei". A neighbour day has its date, a possible "heute" or holiday, and
// "Nachbarmonat".
QString calendarDayLabel(const CalendarDayInput &day)
{
    const QList<MyShiftDto> shown = day.inMonth ? shownEntries(day.shifts) : QList<MyShiftDto>{};
    QStringList parts{formatDateWithWeekday(day.date)};
    if (day.today)
        parts << u"heute"_s;
    if (day.holiday)
        parts << *day.holiday;
    if (day.inMonth && shown.isEmpty())
        parts << u"frei"_s;
    for (const MyShiftDto &shift : shown) {
        if (shift.custom) {
            parts << shift.label();
        } else {
            // The code may be empty; then the name stands alone, without a trailing space.
            const QString code = shift.label();
            parts << (code.isEmpty() ? shift.name : shift.name + u" "_s + code);
        }
    }
    if (day.sick && day.inMonth)
        parts << u"krank gemeldet"_s;
    if (const QList<ColleagueDto> colleagues = dayColleagues(shown); !colleagues.isEmpty())
        parts << colleaguesSummary(colleagues);
    // All findings of the shown entries are named here, Info included, although Info does not
    // affect the ring or the badge.
    for (const MyShiftDto &shift : shown) {
        for (const Finding &finding : shift.findings)
            parts << enumLabel(finding.severity) + u" "_s + finding.ruleId;
    }
    if (std::any_of(shown.begin(), shown.end(), [](const MyShiftDto &shift) { return shift.timeOff.has_value(); }))
        parts << u"NG"_s;
    if (day.openSwap && day.inMonth)
        parts << u"offene Tauschanfrage"_s;
    if (!day.inMonth)
        parts << u"Nachbarmonat"_s;
    return parts.join(u" · "_s);
}

MyShiftsMonthCalendar::MyShiftsMonthCalendar(MyShiftsMonthCalendarInput input, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"my-shifts-calendar"_s);
    setAccessibleName(u"Kalender"_s);
    const MyShiftsColors &c = myShiftColors();
    const QHash<QString, QList<MyShiftDto>> byDay = shiftsByDay(input.shifts);
    const QList<QList<QDate>> weeks = calendarWeeksOf(input.month);

    auto *grid = new QGridLayout(this);
    // The cells fill their own background and lie above this widget, so without the margin of one
    // line width they would cover the outline that paintEvent draws.
    grid->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                             DesignTokens::kLineWidth);
    grid->setSpacing(0);
    static const char16_t *const heads[] = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
    // The band spans the seven columns of row 0 and is created before the day names. Later
    // siblings lie on top of earlier ones, so the names stay visible on its fill.
    auto *band = new QWidget(this);
    band->setObjectName(u"calendar-head"_s);
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, DesignTokens::of().roster().bandFill);
    band->setPalette(bandPalette);
    grid->addWidget(band, 0, 0, 1, 7);
    for (int i = 0; i < 7; ++i) {
        auto *head = lookLabel(QString::fromUtf16(heads[i]), 12, QFont::DemiBold, i >= 5 ? c.weekendText : c.muted, this);
        head->setAlignment(Qt::AlignCenter);
        head->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS);
        grid->addWidget(head, 0, i);
        grid->setColumnStretch(i, 1);
    }
    for (qsizetype w = 0; w < weeks.size(); ++w) {
        for (int d = 0; d < 7; ++d) {
            // Relies on each week holding seven dates that start on a Monday, in line with the
            // fixed heads Mo to So.
            const QDate date = weeks[w][d];
            const QString key = dateToJson(date);
            CalendarDayInput day;
            day.date = date;
            day.inMonth = input.month.contains(date);
            day.shifts = byDay.value(key);
            // Either source is enough: the separate list of sick days, which also covers days
            // without an entry, or a report on one of the day's entries.
            day.sick = day.inMonth && (input.sickDays.contains(key) || hasSickMark(day.shifts));
            day.today = date == input.today;
            day.selected = date == input.selected;
            if (const auto it = input.holidays.constFind(key); it != input.holidays.cend())
                day.holiday = *it;
            day.openSwap = input.openSwapDays.contains(key);
            // Sunday and the last week get no line, because the calendar's own outline closes the
            // grid there.
            day.rightLine = date.dayOfWeek() != 7;
            day.bottomLine = w != weeks.size() - 1;
            std::function<void()> tap;
            // Days of a neighbour month get no callback, and neither does any day when the caller
            // passes no onSelect; the cell reads an empty callback as not selectable.
            if (day.inMonth && input.onSelect)
                tap = [onSelect = input.onSelect, date] { onSelect(date); };
            // Has to be read before the next line moves the callback away, since a moved-from
            // function no longer tells whether it was set.
            const bool takesTaps = bool(tap);
            auto *cell = new CalendarDay(day, std::move(tap), this);
            grid->addWidget(cell, int(w) + 1, d);
            if (takesTaps) {
                // Cells and dates are appended together, so one index fits both lists; eventFilter
                // depends on that. The dates are in ascending order, which makes the first and the
                // last entry the targets of Home and End.
                cell->installEventFilter(this);
                m_days << cell;
                m_dates << date;
            }
        }
    }
    // The Tab key enters at the selected day, else at today, else at the first day. With 7 March
    // selected the index is 6; if neither date is in the month, indexOf gives -1 and the maximum
    // turns it into 0. The lists are empty when no day can be selected.
    qsizetype stop = m_dates.indexOf(input.selected);
    if (stop < 0)
        stop = m_dates.indexOf(input.today);
    if (!m_days.isEmpty())
        makeTabStop(m_days.at(std::max<qsizetype>(stop, 0)));
}

// Keeps a single day in the Tab order, so Tab passes the calendar in one step instead of some
// thirty. The others keep ClickFocus and can still be focused by mouse or by setFocus() from the
// arrow keys.
void MyShiftsMonthCalendar::makeTabStop(QWidget *day)
{
    for (QWidget *other : std::as_const(m_days))
        other->setFocusPolicy(other == day ? Qt::StrongFocus : Qt::ClickFocus);
}

bool MyShiftsMonthCalendar::eventFilter(QObject *watched, QEvent *event)
{
    // The cast serves the pointer search alone. An object that is not one of the selectable days
    // gives -1 and goes to the base class.
    const qsizetype at = m_days.indexOf(static_cast<QWidget *>(watched));
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    // Focus by mouse, key or code ends up here, so the Tab stop follows the day last focused and
    // Tab returns to it later. The event itself still reaches the button.
    if (event->type() == QEvent::FocusIn) {
        makeTabStop(m_days.at(at));
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys may carry the keypad flag, depending on platform and keyboard, so it is
        // ignored. With any other modifier the key is left to the button and its surroundings.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        const QDate from = m_dates.at(at);
        QDate to;
        switch (key->key()) {
        case Qt::Key_Left: to = from.addDays(-1); break;
        case Qt::Key_Right: to = from.addDays(1); break;
        // A week is one row, so seven days up or down stays in the same column. From 5 March, Up
        // gives 26 February, which is not among the dates, so the focus stays where it is.
        case Qt::Key_Up: to = from.addDays(-7); break;
        case Qt::Key_Down: to = from.addDays(7); break;
        case Qt::Key_Home: to = m_dates.constFirst(); break;
        case Qt::Key_End: to = m_dates.constLast(); break;
        // Other keys go on to the button, so Space still presses the focused day.
        default: return false;
        }
        // At the month's edge the key does nothing, as the roster does at its edge.
        if (const qsizetype target = m_dates.indexOf(to); target >= 0)
            m_days.at(target)->setFocus(Qt::OtherFocusReason);
        // The key counts as handled even if the focus did not move. Otherwise the button would
        // react to the arrow itself and could move the focus to a different widget.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MyShiftsMonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DesignTokens::of().cardDecoration().paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// --- Week list

MyShiftsWeekList::MyShiftsWeekList(MyShiftsWeekListInput input, QWidget *parent) : QWidget(parent)
{
    // Builds one box per week and leaves out whatever has nothing to show. The block for the
    // highlighted shift is a ready widget from the caller: it takes the place of that shift's card
    // and belongs to the week box from then on.
    setObjectName(u"my-shifts-week-list"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceML);
    const QHash<QString, QList<MyShiftDto>> byDay = shiftsByDay(input.shifts);
    bool somethingShown = false;
    // Set to null once the block has been placed, so it is used for the first match alone; a
    // second entry with equal fields gets a normal card.
    QWidget *block = input.highlightBlock;
    // The shift is recognised by its date, station, times and name together. All five have to
    // agree, so two shifts on one day are told apart as long as one of these differs.
    const auto isHighlighted = [&input](const MyShiftDto &shift) {
        return input.highlighted && shift.date == input.highlighted->date
               && shift.stationId == input.highlighted->stationId && shift.start == input.highlighted->start
               && shift.end == input.highlighted->end && shift.name == input.highlighted->name;
    };
    for (const QList<QDate> &week : calendarWeeksOf(input.month)) {
        auto *weekBox = new QWidget(this);
        weekBox->setObjectName(u"week-"_s + QString::number(isoWeekNumber(week.first())));
        auto *items = new QVBoxLayout(weekBox);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(DesignTokens::kSpaceXsS);
        for (const QDate &day : week) {
            // The outer weeks reach into the neighbour months. For March 2025 the first week
            // begins on 24 February, and only Saturday the 1st and Sunday the 2nd contribute to
            // it.
            if (!input.month.contains(day))
                continue;
            const QString key = dateToJson(day);
            const QList<MyShiftDto> dayShifts = byDay.value(key);
            const QList<MyShiftDto> shown = shownEntries(dayShifts);
            const auto open = [onOpenDay = input.onOpenDay, day] {
                if (onOpenDay)
                    onOpenDay(day);
            };
            for (const MyShiftDto &shift : shown) {
                if (block && isHighlighted(shift)) {
                    // The line separates what came before from the highlighted shift, so it is
                    // left out when nothing stands above. somethingShown spans the weeks: a card
                    // in an earlier week is enough.
                    if (somethingShown)
                        items->addWidget(new NowLine(weekBox));
                    block->setParent(weekBox);
                    items->addWidget(block);
                    block = nullptr;
                    continue;
                }
                MyShiftCardOptions options;
                options.showStation = input.severalStations;
                options.isToday = day == input.today;
                options.isPast = isPastShift(shift, input.now);
                options.hasOpenSwap = input.openSwapDays.contains(key);
                items->addWidget(new MyShiftCard(shift, options, open, weekBox));
                somethingShown = true;
            }
            // A day without shown entries is normally missing from the list; a sick report is what
            // earns it a row. The test uses the unfiltered entries, as the report may hang on one
            // that is not shown.
            if (shown.isEmpty() && (input.sickDays.contains(key) || hasSickMark(dayShifts))) {
                items->addWidget(new MyFreeDayRow(day, dayShifts, open, weekBox));
                somethingShown = true;
            }
        }
        // An empty week box would still cost a spacing in the column and leave a visible gap, so
        // it is deleted before it joins the layout.
        if (items->count() == 0) {
            delete weekBox;
            continue;
        }
        column->addWidget(weekBox);
    }
    // A block whose shift the list does not hold is not shown.
    if (block && block->parent() == nullptr)
        delete block;
}

MyFreeDayRow::MyFreeDayRow(const QDate &date, const QList<MyShiftDto> &dayShifts, std::function<void()> onTap,
                           QWidget *parent)
    : CardButton(parent)
{
    setObjectName(u"my-free-day-"_s + dateToJson(date));
    const MyShiftsColors &c = myShiftColors();
    setFrame(Qt::transparent, Qt::transparent, 0, 6);
    setMinimumHeight(30);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, DesignTokens::kSpaceXs, DesignTokens::kSpaceS, DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceM);
    const bool weekend = date.dayOfWeek() >= 6;
    auto *day = lookLabel(weekdayAbbreviation(date) + u" "_s + QString::number(date.day()), 12, QFont::DemiBold,
                          weekend ? c.weekendText : c.muted, this, true);
    day->setAlignment(Qt::AlignCenter);
    day->setFixedWidth(36);
    row->addWidget(day);
    // Names come from the day's unfiltered entries, so an entry the list does not show as a card
    // is still mentioned here. Two names are joined by a comma; with no entry the text reads "Frei
    // · krank gemeldet".
    QStringList names;
    for (const MyShiftDto &shift : dayShifts)
        names << shift.name;
    m_text = (names.isEmpty() ? u"Frei"_s : names.join(u", "_s)) + u" · "_s + u"krank gemeldet"_s;
    auto *text = lookLabel(m_text, 14, QFont::Normal, c.ink, this);
    text->setObjectName(u"my-free-day-text"_s);
    row->addWidget(text, 1);
    row->addWidget(sickDayPill(false, this), 0, Qt::AlignVCenter);
    // The visible row has just the weekday's abbreviation and the day number; the accessible name
    // gives the date in full instead.
    setAccessibleName(formatDateWithWeekday(date) + u" · "_s + m_text);
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

NowLine::NowLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"my-shifts-now-line"_s);
    setAccessibleName(u"Jetzt"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, DesignTokens::kSpaceXxs, 0, DesignTokens::kSpaceXxs);
    row->setSpacing(DesignTokens::kSpaceS);
    // Has to stay the first item in the layout: paintEvent takes item 0 to find where the word
    // ends and the line begins.
    row->addWidget(lookLabel(u"JETZT"_s, 11, QFont::Bold, myShiftColors().accent, this));
    row->addStretch(1);
}

void NowLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QLayoutItem *word = layout()->itemAt(0);
    // QRect::right() is the last pixel inside the rectangle, so adding 9 leaves 8 px free. A word
    // 36 px wide at x = 0 ends at 35 and the line starts at 44.
    const qreal left = word->geometry().right() + 9;
    // The line is 2 px thick and centred on the height: at a height of 20 it covers 9 to 11. It
    // runs to the right edge, through the space that the layout's stretch keeps free.
    painter.fillRect(QRectF(left, height() / 2.0 - 1, width() - left, 2), myShiftColors().accent);
}
