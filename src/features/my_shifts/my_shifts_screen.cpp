/*
 * Builds the own-shifts page: a frame with title, refresh and month switcher around the swaps tab,
 * a narrow week list or a wide calendar with a day panel. Taps and start arguments write to shared
 * providers, and the watches set up in the constructors carry the change back to the widgets,
 * which read the providers again. A new month moves the existing body, while a new tab or width
 * class replaces the whole frame. Start arguments and pending quick actions run from the event
 * loop and need the page to be visible.
 */
#include "features/my_shifts/my_shifts_screen.h"

#include "core/format/formatters.h"
#include "core/models/json_utils.h"
#include "core/models/my_shift_rules.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/family_watch.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/my_shifts/my_shift_texts.h"
#include "features/my_shifts/my_shifts_providers.h"
#include "features/my_shifts/widgets/day_views.h"
#include "features/my_shifts/widgets/month_views.h"
#include "features/my_shifts/widgets/shift_cards.h"
#include "features/quick_actions/quick_action.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_top_cards.h"
#include "features/swaps/swap_providers.h"
#include "features/swaps/swaps_tab.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMyShiftsTitleGap = 1;

bool hasSelectedStation(ProviderScope &scope)
{
    // A session can exist without a station, and an id of 0 counts as no station either. The card
    // for reporting sick is shown on the strength of this answer.
    const std::optional<Session> session = scope.read(sessionProvider);
    return session && session->station && session->station->id != 0;
}

QSet<QString> sickDayTexts(ProviderScope &scope)
{
    const QHash<QString, qint64> days = scope.read(mySickDaysProvider);
    // The keys are the days as text; the numbers they map to are not needed for marking days.
    return QSet<QString>(days.keyBegin(), days.keyEnd());
}

QSet<QString> openSwapDays(ProviderScope &scope)
{
    const AsyncValue<QSet<QString>> days = scope.read(myOpenSwapDaysProvider);
    // While the swaps have no value yet, the set is empty, so the shifts appear at once without
    // swap marks. The tabs watch the same provider and draw again when it changes.
    return days.hasValue() ? days.value() : QSet<QString>{};
}

void openSickReportFor(QWidget *context, ProviderScope &scope)
{
    const MyShiftOpeners openers = scope.read(myShiftOpenersProvider);
    // The opener may be unset, and then the tap does nothing.
    if (openers.openSickReport)
        openers.openSickReport(context, scope);
}

void openDayPage(ProviderScope &scope, const QDate &date)
{
    // Without a router the tap is dropped.
    if (const auto router = scope.read(appRouterProvider))
        router->push(AppRoutes::myShiftDay(date));
}

// The guarded pointers are parameters, so the coroutine holds its own copies and does not lean on
// the captures of the lambda that started it. If the screen or the scope is already gone, it
// finishes without running the action.
QCoro::Task<void> runTakenAction(QPointer<MyShiftsScreen> context, QPointer<ProviderScope> scope, QuickAction action)
{
    if (context && scope)
        co_await runQuickAction(context, *scope, action);
}

QString emptyTitle(const YearMonth &month)
{
    return u"Keine Dienste im "_s + formatYearMonth(month);
}

// --- The two layouts of the shifts tab share the month's view: its loading
// text, its retry of the month, and data kept through a failed reload.

class MonthShiftsTab : public QWidget {
public:
    MonthShiftsTab(ProviderScope &scope, YearMonth month, const QString &key, QWidget *parent)
        : QWidget(parent), m_scope(scope), m_month(month)
    {
        setObjectName(key);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The first callback reaches the pure virtual build(), so no value may be given to the
        // view before a derived constructor runs. That is why this constructor just sets the view
        // up and the derived ones start the watches. The retry reads m_month when pressed, so it
        // reloads the month shown then.
        m_view = new AsyncValueView<QList<MyShiftDto>>(
            [this](const QList<MyShiftDto> &shifts, QWidget *current) { return build(shifts, current); },
            [this] { m_scope.invalidate(myShiftsProvider(m_month)); },
            this);
        m_view->setLoadingLabel(u"Dienste werden geladen …"_s);
        m_view->setKeepDataOnError(true);
        column->addWidget(m_view);
    }

protected:
    // An implementation compares current with the scroll area it made earlier. On a match it
    // refills that area and returns it, otherwise it makes a new one.
    virtual QWidget *build(const QList<MyShiftDto> &shifts, QWidget *current) = 0;

    ProviderScope &m_scope;
    YearMonth m_month;
    AsyncValueView<QList<MyShiftDto>> *m_view;
};

// --- The narrow shifts tab: the month's list by weeks.

class NarrowShiftsTab final : public MonthShiftsTab {
public:
    NarrowShiftsTab(ProviderScope &scope, YearMonth month, QWidget *parent)
        : MonthShiftsTab(scope, month, u"my-shifts-narrow"_s, parent)
    {
        // The hint has to exist before follow() below, because a value delivered there can run
        // build(), which sets the hint's count.
        m_hint = new PastAboveHint(0, this);
        m_hint->hide();
        // Swaps, session and sick days are not part of the shifts' value. Handing the view the
        // present shifts again makes build() read the new side data from the scope.
        const auto refresh = [this](const auto &) { show(m_shifts.state()); };
        watchProvider(this, scope, myOpenSwapDaysProvider, refresh, false);
        watchProvider(this, scope, sessionProvider, refresh, false);
        watchProvider(this, scope, mySickDaysProvider, refresh, false);
        m_shifts.follow(m_month);
    }

    void setMonth(YearMonth month)
    {
        if (month == m_month)
            return;
        // The month is set before follow(), since a value delivered during that call is built with
        // m_month for the empty title, the highlight and the list.
        m_month = month;
        m_shifts.follow(m_month);
    }

    [[nodiscard]] QScrollArea *list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The hint is in no layout but lies over the top 40 px of the tab, so its width has to be
        // kept in step by hand.
        m_hint->setGeometry(0, 0, width(), 40);
    }

private:
    void show(const AsyncValue<QList<MyShiftDto>> &value) { m_view->setValue(value); }

    QWidget *build(const QList<MyShiftDto> &shifts, QWidget *current) override
    {
        // The list stays while its data changes, so does its scroll offset.
        if (!current || current != m_list) {
            // The empty widget is a placeholder. It is swapped for the real content further down,
            // so a new area and a kept one take the same path.
            m_list = verticalScrollArea(new QWidget);
            m_list->setObjectName(u"my-shifts-list"_s);
            connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
        }
        const QDateTime now = programNow(m_scope);
        const std::optional<MyShiftDto> highlighted = highlightedShift(shifts, m_month, now);
        // Free entries without time off are left out of the count. Three ended duties and one
        // plain free day in the past therefore give 3, not 4.
        m_pastCount = int(std::count_if(shifts.begin(), shifts.end(), [&now](const MyShiftDto &shift) {
            const bool hidden = shift.category == ShiftCategory::Free && !shift.timeOff;
            return !hidden && isPastShift(shift, now);
        }));
        m_hint->setCount(m_pastCount);

        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceXl);
        column->setSpacing(0);
        const bool station = hasSelectedStation(m_scope);
        // The sick cards have two possible places, hence the helper: at the top of the list when
        // no shift is highlighted, otherwise below the next shift's card inside the highlight
        // block.
        const auto topCards = [this, station](QVBoxLayout *into, QWidget *owner) {
            into->addWidget(new SickTopCards(m_scope, owner));
            if (station) {
                QPointer<ProviderScope> guard(&m_scope);
                // The owner belongs to content that is thrown away at the next rebuild, so the tap
                // checks that it still exists before using it as the origin of the report.
                QPointer<QWidget> origin(owner);
                into->addWidget(new SickReportCard(
                    [guard, origin] {
                        if (guard && origin)
                            openSickReportFor(origin, *guard);
                    },
                    owner));
                into->addSpacing(DesignTokens::kSpaceXs);
            }
        };
        if (!highlighted) {
            topCards(column, content);
            column->addSpacing(DesignTokens::kSpaceSM);
        }
        // If the new content has no highlight, a scroll still waiting in the event loop finds null
        // here and leaves the position alone.
        m_highlight = nullptr;
        if (shifts.isEmpty()) {
            auto *empty = new EmptyState(Icon::EventAvailable, emptyTitle(m_month),
                                         u"Trage deine Dienste im Dienstplan ein – oder warte auf den Plan der Station."_s,
                                         std::nullopt, content);
            empty->setObjectName(u"my-shifts-empty-state"_s);
            empty->setMinimumHeight(280);
            column->addWidget(empty);
        } else {
            MyShiftsWeekListInput input;
            input.month = m_month;
            input.shifts = shifts;
            input.today = now.date();
            input.severalStations = hasSeveralStations(shifts);
            input.now = now;
            input.highlighted = highlighted;
            input.openSwapDays = openSwapDays(m_scope);
            input.sickDays = sickDayTexts(m_scope);
            QPointer<ProviderScope> guard(&m_scope);
            input.onOpenDay = [guard](QDate day) {
                if (guard)
                    openDayPage(*guard, day);
            };
            if (highlighted) {
                auto *block = new QWidget;
                block->setObjectName(u"my-shifts-highlight"_s);
                auto *blockColumn = new QVBoxLayout(block);
                blockColumn->setContentsMargins(0, 0, 0, 0);
                blockColumn->setSpacing(0);
                // Copied out because the tap closure outlives the local optional.
                const QDate day = highlighted->date;
                blockColumn->addWidget(new MyNextShiftCard(*highlighted,
                                                           highlightedShiftCaption(*highlighted, m_month, now), now,
                                                           [guard, day] {
                                                               if (guard)
                                                                   openDayPage(*guard, day);
                                                           },
                                                           block));
                blockColumn->addSpacing(DesignTokens::kSpaceS);
                topCards(blockColumn, block);
                // The block is made without a parent and handed to the week list to be placed
                // among the weeks. m_highlight keeps a guarded pointer to it as the target for
                // scrolling.
                input.highlightBlock = block;
                m_highlight = block;
            }
            column->addWidget(new MyShiftsWeekList(std::move(input), content));
        }
        column->addStretch(1);
        auto *centred = new ResponsiveCenter(content, 640);
        // The offset is read before the swap, because replacing the content changes the bar's
        // range. takeWidget() passes ownership to the caller, so the old content is deleted here.
        // setValue() keeps the restored offset within the range the bar has by then.
        const int offset = m_list->verticalScrollBar()->value();
        delete m_list->takeWidget();
        m_list->setWidget(centred);
        m_list->verticalScrollBar()->setValue(offset);
        // Without past shifts the list can stay at its top, so the jump is skipped.
        if (highlighted && m_pastCount > 0)
            scrollToHighlight();
        // Called directly because the bar signals nothing when its value stays the same, while the
        // number of past shifts may have changed.
        onScroll();
        return m_list;
    }

    // Once per month, after the layout: the next shift's block 40 px below the top.
    void scrollToHighlight()
    {
        // One month is remembered, not a set of them. A reload of March leaves the reader's
        // position alone, but after April has been scrolled to its own highlight, going back to
        // March scrolls there again.
        if (m_lastScrolled == m_month)
            return;
        m_lastScrolled = m_month;
        QPointer<NarrowShiftsTab> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_highlight || !self->m_list || !self->m_list->widget())
                return;
            // Delivers the layout requests still waiting, so that the position read next is the
            // final one and not that of a half laid out list.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QScrollBar *bar = self->m_list->verticalScrollBar();
            const int top = self->m_highlight->mapTo(self->m_list->widget(), QPoint(0, 0)).y();
            // A block at 300 px scrolls the bar to 260. One at 20 px would give -20 and is held at
            // 0, and one near the end stops at the bar's maximum. The 40 px match the hint's
            // height, so the hint does not cover the block.
            bar->setValue(std::clamp(top - 40, 0, bar->maximum()));
        });
    }

    void onScroll()
    {
        if (!m_list)
            return;
        // The first 8 px still count as the top: at 8 the hint is hidden, at 9 it can appear. It
        // also needs at least one past shift, so it is not seen with a count of 0.
        const bool scrolled = m_list->verticalScrollBar()->value() > 8;
        m_scrolled = scrolled;
        m_hint->setVisible(m_scrolled && m_pastCount > 0);
        if (m_hint->isVisible())
            m_hint->raise();
    }

    // Null until the first build, and null again if the area is destroyed, which is why onScroll()
    // and the queued scroll test it.
    QPointer<QScrollArea> m_list;
    PastAboveHint *m_hint;
    QPointer<QWidget> m_highlight;
    std::optional<YearMonth> m_lastScrolled;
    bool m_scrolled = false;
    int m_pastCount = 0;
    // Declared last, so it is constructed after the members its callback uses and destroyed before
    // them.
    FamilyWatch<FutureProviderFamily<QList<MyShiftDto>, YearMonth>> m_shifts{
        m_scope, myShiftsProvider, [this](const AsyncValue<QList<MyShiftDto>> &value) { show(value); }};
};

// --- The wide shifts tab: the calendar beside the selected day.

class WideShiftsTab final : public MonthShiftsTab {
public:
    WideShiftsTab(ProviderScope &scope, YearMonth month, QWidget *parent)
        : MonthShiftsTab(scope, month, u"my-shifts-wide"_s, parent)
    {
        const auto refresh = [this](const auto &) { show(); };
        watchProvider(this, scope, myShiftsSelectedDayProvider, refresh, false);
        watchProvider(this, scope, myOpenSwapDaysProvider, refresh, false);
        watchProvider(this, scope, mySickDaysProvider, refresh, false);
        watchProvider(this, scope, sessionProvider, refresh, false);
        follow();
    }

    void setMonth(YearMonth month)
    {
        if (month == m_month)
            return;
        m_month = month;
        // show() refills the holidays just when the new month's summary has a value. Without this
        // step the old month's holidays would stay until then.
        m_holidays.clear();
        follow();
    }

private:
    // Both watches move to the month, then it is shown once.
    void follow()
    {
        // While this is set, show() returns at once, so a state reported by either follow() does
        // not cause a build of its own.
        m_moving = true;
        m_shifts.follow(m_month);
        m_summary.follow(m_month);
        m_moving = false;
        show();
    }

    void show()
    {
        if (m_moving)
            return;
        // The latest summary counts, also while it reloads or after a later failure.
        const AsyncValue<std::optional<MyMonthSummary>> summary = m_scope.read(myMonthSummaryProvider(m_month));
        // A summary that has arrived but holds nothing, for want of a station or a plan, still
        // clears the holidays. When there is no value at all, the map is left as it is.
        if (summary.hasValue()) {
            m_holidays.clear();
            if (summary.value()) {
                for (const CalendarDayDto &day : summary.value()->days) {
                    // The key is the day's text form, and days without a holiday get no entry.
                    if (day.holiday)
                        m_holidays.insert(dateToJson(day.date), *day.holiday);
                }
            }
        }
        // The view depends on the shifts alone, so a summary that is loading or has failed costs
        // the holiday names and not the calendar.
        m_view->setValue(m_scope.read(myShiftsProvider(m_month)));
    }

    // Picks the day to show when none is selected in this month: the highlighted shift, then
    // today, then the first duty in the list, then the first of the month. For a month without
    // today and without a highlight, whose list holds a free entry on the 1st and a duty on the
    // 4th, the result is the 4th.
    [[nodiscard]] QDate defaultDay(const QList<MyShiftDto> &shifts, const QDate &today) const
    {
        // From the start of today, so that a shift of today still counts after it ended.
        if (const auto next = highlightedShift(shifts, m_month, QDateTime(today, QTime(0, 0))))
            return next->date;
        if (m_month.contains(today))
            return today;
        for (const MyShiftDto &shift : shifts) {
            if (isDuty(shift))
                return shift.date;
        }
        return m_month.firstDay();
    }

    QWidget *build(const QList<MyShiftDto> &shifts, QWidget *current) override
    {
        if (!current || current != m_scroll) {
            m_scroll = verticalScrollArea(new QWidget);
            m_scroll->setObjectName(u"my-shifts-wide-scroll"_s);
        }
        const QDate today = programNow(m_scope).date();
        const std::optional<QDate> stored = m_scope.read(myShiftsSelectedDayProvider);
        // A selection outside the month is passed over but not erased. With 7 March stored, April
        // opens on its default day, and back in March the 7th is selected again.
        const QDate selected = stored && m_month.contains(*stored) ? *stored : defaultDay(shifts, today);
        QList<MyShiftDto> dayShifts;
        for (const MyShiftDto &shift : shifts) {
            if (shift.date == selected)
                dayShifts.append(shift);
        }
        const bool several = hasSeveralStations(shifts);
        const bool station = hasSelectedStation(m_scope);
        QPointer<ProviderScope> guard(&m_scope);

        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *top = new SickTopCards(m_scope, content);
        top->setMaximumWidth(720);
        column->addWidget(top, 0, Qt::AlignLeft);
        column->addSpacing(DesignTokens::kSpaceML);
        if (shifts.isEmpty()) {
            auto *empty = lookLabel(emptyTitle(m_month), 15, QFont::DemiBold, myShiftColors().muted, content);
            empty->setObjectName(u"my-shifts-empty"_s);
            column->addWidget(empty);
            column->addSpacing(DesignTokens::kSpaceSM);
        }
        MyShiftsMonthCalendarInput input;
        input.month = m_month;
        input.shifts = shifts;
        input.today = today;
        input.selected = selected;
        input.holidays = m_holidays;
        input.openSwapDays = openSwapDays(m_scope);
        input.sickDays = sickDayTexts(m_scope);
        // The tap just stores the day. The watch on the selection then runs show(), which rebuilds
        // the calendar and the day panel together, so the two cannot differ.
        input.onSelect = [guard](QDate day) {
            if (guard)
                (void)guard->controller(myShiftsSelectedDayProvider).select(std::optional<QDate>(day));
        };
        // A factory and not a finished widget, because the builder below needs a fresh side box
        // for each layout it makes. The day and its shifts are captured by value, since the locals
        // may be gone when it is called.
        const auto side = [this, guard, station, selected, dayShifts, several]() {
            auto *box = new QWidget;
            box->setObjectName(u"my-shifts-side"_s);
            auto *sideColumn = new QVBoxLayout(box);
            sideColumn->setContentsMargins(0, 0, 0, 0);
            sideColumn->setSpacing(0);
            if (station) {
                QPointer<QWidget> origin(box);
                sideColumn->addWidget(new SickReportCard(
                    [guard, origin] {
                        if (guard && origin)
                            openSickReportFor(origin, *guard);
                    },
                    box));
                sideColumn->addSpacing(DesignTokens::kSpaceM);
            }
            sideColumn->addWidget(new MyShiftsDayPanel(m_scope, selected, dayShifts, several, box));
            sideColumn->addStretch(1);
            return box;
        };
        auto *split = new BreakpointBox(980, [input, side](bool wide) -> QWidget * {
            auto *box = new QWidget;
            // The casts give both branches one type, as the two layout classes are siblings under
            // QBoxLayout.
            QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                      : static_cast<QBoxLayout *>(new QVBoxLayout(box));
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(DesignTokens::kSpaceL);
            layout->addWidget(new MyShiftsMonthCalendar(input, box), 1, wide ? Qt::AlignTop : Qt::Alignment());
            QWidget *sideBox = side();
            // Side by side, the side box keeps 380 px and the calendar, with stretch 1, takes the
            // remaining width. Stacked, both may use the full width.
            if (wide)
                sideBox->setFixedWidth(380);
            layout->addWidget(sideBox, 0, wide ? Qt::AlignTop : Qt::Alignment());
            return box;
        }, content);
        column->addWidget(split);
        column->addStretch(1);
        auto *limited = new ResponsiveCenter(content, 1400 + 48,
                                             QMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                                                      DesignTokens::kSpaceXl, DesignTokens::kSpaceL),
                                             Qt::AlignTop | Qt::AlignLeft);
        auto *holder = new QWidget;
        auto *holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 0, 0, DesignTokens::kSpaceXl);
        holderColumn->addWidget(limited);
        // The offset is carried across the swap, so selecting a day further down does not throw
        // the reader back to the top.
        const int offset = m_scroll->verticalScrollBar()->value();
        delete m_scroll->takeWidget();
        m_scroll->setWidget(holder);
        m_scroll->verticalScrollBar()->setValue(offset);
        return m_scroll;
    }

    QPointer<QScrollArea> m_scroll;
    QHash<QString, QString> m_holidays;
    bool m_moving = false;
    // Both watches come after m_holidays and m_moving, which their callbacks use through show(),
    // so those members are ready first and go last.
    FamilyWatch<FutureProviderFamily<QList<MyShiftDto>, YearMonth>> m_shifts{m_scope, myShiftsProvider,
                                                                             [this](const auto &) { show(); }};
    FamilyWatch<FutureProviderFamily<std::optional<MyMonthSummary>, YearMonth>> m_summary{
        m_scope, myMonthSummaryProvider, [this](const auto &) { show(); }};
};

} // namespace

// --- SickReportCard and PastAboveHint

SickReportCard::SickReportCard(std::function<void()> onTap, QWidget *parent) : CardButton(parent)
{
    setObjectName(u"my-shifts-sick"_s);
    const MyShiftsColors &c = myShiftColors();
    setFrame(c.sickFill, c.sickBorder, 1, 8);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceSM,
                            DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *badge = iconLabel(Icon::SentimentDissatisfied, DesignTokens::of().severityRing(Severity::Violation), 20, this);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    setFillLook(badge, c.sickBadgeFill, 18);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kMyShiftsTitleGap);
    texts->addWidget(lookLabel(u"Krank melden"_s, 15, QFont::Bold, c.sickTitle, this));
    auto *line = lookLabel(u"Gilt ab sofort, auch an Tagen ohne Dienst"_s, 12, QFont::Normal, c.muted, this);
    // A zero minimum and an ignored width let a narrow card clip this line; otherwise the text's
    // length would set the card's least width.
    line->setMinimumWidth(0);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(Icon::ChevronRight, c.muted, 20, this), 0, Qt::AlignVCenter);
    // The visible words sit in child labels, so the button itself has no text that a screen reader
    // could announce.
    setAccessibleName(u"Krank melden – gilt ab sofort, auch an Tagen ohne Dienst"_s);
    // The callback is moved into the closure, which the connection keeps. An empty one makes the
    // tap do nothing.
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

PastAboveHint::PastAboveHint(int count, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"my-shifts-past-hint"_s);
    setFixedHeight(40);
    const MyShiftsColors &c = myShiftColors();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, DesignTokens::kLineWidth);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(Icon::ArrowUpward, c.hintText, 16, this));
    m_text = lookLabel(text(count), 13, QFont::Medium, c.hintText, this);
    m_text->setObjectName(u"my-shifts-past-hint-text"_s);
    row->addWidget(m_text, 1);
    row->addWidget(lookLabel(u"nach oben scrollen"_s, 12, QFont::Normal, c.hintQuiet, this));
}

QString PastAboveHint::text(int count)
{
    // Only 1 takes the singular. A count of 0 would read as a plural, but the narrow tab keeps the
    // hint hidden then.
    return count == 1 ? u"1 vergangener Dienst darüber"_s
                      : QString::number(count) + u" vergangene Dienste darüber"_s;
}

void PastAboveHint::setCount(int count)
{
    m_text->setText(text(count));
}

void PastAboveHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const MyShiftsColors &c = myShiftColors();
    painter.fillRect(rect(), c.hintFill);
    // Drawn after the fill, which would otherwise cover it. With the fixed height of 40 the line
    // lies at y = 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), c.hintBorder);
}

// --- MyShiftsScreen

MyShiftsScreen::MyShiftsScreen(ProviderScope &scope, std::optional<MyShiftsTab> tab, std::optional<QDate> date,
                               QWidget *parent)
    : QWidget(parent), m_scope(scope), m_tabArgument(tab), m_dateArgument(date)
{
    setObjectName(u"my-shifts-screen"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Pull to refresh: F5 and the header's button reload the month shown.
    QPointer<ProviderScope> guard(&m_scope);
    m_refresh = new RefreshAction(this, [guard]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        // The month is read when the refresh runs, so the action needs no update as the user moves
        // between months.
        const YearMonth month = guard->read(myShiftsMonthProvider);
        co_await refreshProvider(guard, &myShiftsProvider(month));
    });
    m_refresh->button()->setObjectName(u"my-shifts-refresh"_s);
    // Set before the session watch starts, because that watch compares against it to notice a
    // session appearing.
    m_hadSession = scope.read(sessionProvider).has_value();
    watchProvider(this, scope, myShiftsTabProvider, [this](const auto &) { rebuildFrame(); }, false);
    watchProvider(this, scope, myShiftsMonthProvider, [this](const auto &) { followMonth(); }, false);
    watchProvider(this, scope, pendingQuickActionProvider, [this](const std::optional<QuickAction> &action) {
        if (action)
            schedulePendingAction();
    }, false);
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        const bool had = m_hadSession;
        m_hadSession = session.has_value();
        // Just the step from no session to a session counts. It picks up an action that was
        // waiting for the login, while a later change within a session, such as another station,
        // schedules nothing.
        if (!had && m_hadSession)
            schedulePendingAction();
    }, false);
    // The first frame follows the width known now. If the first layout puts the screen in the
    // other width class, resizeEvent() builds the frame again.
    rebuildFrame();
}

MyShiftsScreen::~MyShiftsScreen() = default;

void MyShiftsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The start arguments apply to the first show, so coming back to the page keeps the tab and
    // day the user chose since. The tab is queued ahead of the date, so with both given the date's
    // switch to the shifts tab comes later and stands.
    if (m_started)
        return;
    m_started = true;
    applyInitialTab();
    applyInitialDate();
    schedulePendingAction();
}

void MyShiftsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizing within one width class keeps the frame, and with it the scroll position.
    if (m_builtWide != isWide(this))
        rebuildFrame();
}

void MyShiftsScreen::applyInitialTab()
{
    if (!m_tabArgument)
        return;
    QPointer<MyShiftsScreen> self(this);
    const MyShiftsTab tab = *m_tabArgument;
    // Setting the tab can replace the frame, so it waits until the show event is over. If the page
    // has been hidden or destroyed by then, the argument is dropped.
    QTimer::singleShot(0, this, [self, tab] {
        if (self && self->isVisible())
            self->m_scope.controller(myShiftsTabProvider).set(tab);
    });
}

void MyShiftsScreen::applyInitialDate()
{
    if (!m_dateArgument)
        return;
    QPointer<MyShiftsScreen> self(this);
    const QDate date = *m_dateArgument;
    QTimer::singleShot(0, this, [self, date] {
        if (!self || !self->isVisible())
            return;
        ProviderScope &scope = self->m_scope;
        scope.controller(myShiftsTabProvider).set(MyShiftsTab::Shifts);
        // The month is moved along with the day, because the wide tab ignores a selection outside
        // its month. For 7 March the page goes to March and selects the 7th. The narrow layout has
        // no day panel, so it opens the day's own page instead.
        scope.controller(myShiftsMonthProvider).set(YearMonth::fromDate(date));
        (void)scope.controller(myShiftsSelectedDayProvider).select(std::optional<QDate>(date));
        if (!isWide(self))
            openDayPage(scope, date);
    });
}

void MyShiftsScreen::schedulePendingAction()
{
    // First show, a new action and a new session can all ask for this in quick succession. The
    // first flag folds them into one queued call, and the second holds requests back while an
    // action runs.
    if (m_pendingScheduled || m_pendingRunning)
        return;
    m_pendingScheduled = true;
    QPointer<MyShiftsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->runPendingAction();
    });
}

void MyShiftsScreen::runPendingAction()
{
    // Cleared before the early returns below, so that a call which finds nothing to do does not
    // block later ones.
    m_pendingScheduled = false;
    if (!isVisible())
        return;
    // Checked before take(), so that without a session the action stays pending until the session
    // watch schedules it again.
    if (!m_scope.read(pendingQuickActionProvider) || !m_scope.read(sessionProvider))
        return;
    const std::optional<QuickAction> action = m_scope.controller(pendingQuickActionProvider).take();
    if (!action)
        return;
    m_pendingRunning = true;
    QPointer<MyShiftsScreen> self(this);
    const QuickAction taken = *action;
    QPointer<ProviderScope> guard(&m_scope);
    runReported(
        this, [self, guard, taken] { return runTakenAction(self, guard, taken); },
        [self] {
            if (!self)
                return;
            // An action that arrived during the run was turned away by the running flag, so it is
            // looked for here once the flag is down.
            self->m_pendingRunning = false;
            if (self->isVisible() && self->m_scope.read(pendingQuickActionProvider))
                self->schedulePendingAction();
        });
}

void MyShiftsScreen::rebuildFrame()
{
    const MyShiftsTab tab = m_scope.read(myShiftsTabProvider);
    const bool wide = isWide(this);
    // The month is no part of this test, because followMonth() moves the existing body without a
    // new frame.
    if (m_frame && m_builtTab == tab && m_builtWide == wide)
        return;
    m_builtTab = tab;
    m_builtWide = wide;
    const YearMonth month = m_scope.read(myShiftsMonthProvider);
    QPointer<ProviderScope> guard(&m_scope);
    const auto backToShifts = [guard] {
        if (guard)
            guard->controller(myShiftsTabProvider).set(MyShiftsTab::Shifts);
    };
    const auto previous = [guard] {
        if (guard)
            (void)guard->controller(myShiftsMonthProvider).previous();
    };
    const auto next = [guard] {
        if (guard)
            (void)guard->controller(myShiftsMonthProvider).next();
    };

    ShellScaffoldOptions options;
    options.title = tab == MyShiftsTab::Swaps ? u"Tauschanfragen"_s : u"Meine Dienste"_s;
    QWidget *body = nullptr;
    // The swaps tab has no switcher, so the pointer must not go on naming the one in the old
    // frame.
    m_switcher = nullptr;
    // The button outlives the frames but sits inside the current one. It is taken back first,
    // since it would otherwise be deleted along with the old frame.
    m_refresh->button()->setParent(this);
    m_refresh->button()->hide();
    // The swaps tab has its own refresh; one F5 per page.
    m_refresh->shortcut()->setEnabled(tab != MyShiftsTab::Swaps);
    if (tab == MyShiftsTab::Swaps) {
        body = new SwapsTab(m_scope);
        if (wide) {
            auto *back = new QPushButton(tintedIcon(Icon::ArrowBack, myShiftColors().accent), u"Zu meinen Diensten"_s);
            back->setObjectName(u"swaps-back"_s);
            back->setFlat(true);
            connect(back, &QPushButton::clicked, back, backToShifts);
            options.bottom = back;
        } else {
            auto *back = new QToolButton;
            back->setObjectName(u"swaps-back"_s);
            back->setIcon(tintedIcon(Icon::ArrowBack, DesignTokens::of().textPrimary()));
            back->setToolTip(u"Zu meinen Diensten"_s);
            back->setAccessibleName(u"Zu meinen Diensten"_s);
            back->setAutoRaise(true);
            connect(back, &QToolButton::clicked, back, backToShifts);
            options.leading = back;
        }
        m_tabBody = body;
    } else {
        m_refresh->button()->show();
        options.actions << m_refresh->button();
        if (wide) {
            auto *switcher = new MonthSwitcher(month, previous, next);
            m_switcher = switcher;
            options.bottom = switcher;
            auto *tabBody = new WideShiftsTab(m_scope, month, nullptr);
            m_tabBody = tabBody;
            body = tabBody;
        } else {
            auto *holder = new QWidget;
            auto *holderColumn = new QVBoxLayout(holder);
            holderColumn->setContentsMargins(0, 0, 0, 0);
            holderColumn->setSpacing(0);
            auto *bar = new MonthBar(month, previous, next, holder);
            m_switcher = bar->switcher();
            holderColumn->addWidget(bar);
            auto *tabBody = new NarrowShiftsTab(m_scope, month, holder);
            // The frame's body is the holder here, so the tab itself is remembered, as
            // followMonth() needs it for its casts.
            m_tabBody = tabBody;
            holderColumn->addWidget(tabBody, 1);
            body = holder;
        }
    }
    auto *frame = new ShellScaffold(m_scope, options, body, this);
    if (m_frame) {
        // Hidden at once so that it takes no room beside its successor. It is deleted later
        // because the click that led here may come from a button inside it, whose handler is still
        // running.
        m_frame->hide();
        m_frame->deleteLater();
    }
    m_frame = frame;
    layout()->addWidget(frame);
}

void MyShiftsScreen::followMonth()
{
    const YearMonth month = m_scope.read(myShiftsMonthProvider);
    if (m_switcher)
        m_switcher->setMonth(month);
    // With the swaps tab open neither cast succeeds and nothing moves. The month is read again
    // when the shifts tab is next built.
    if (auto *narrow = dynamic_cast<NarrowShiftsTab *>(m_tabBody.data()))
        narrow->setMonth(month);
    else if (auto *wideTab = dynamic_cast<WideShiftsTab *>(m_tabBody.data()))
        wideTab->setMonth(month);
}
