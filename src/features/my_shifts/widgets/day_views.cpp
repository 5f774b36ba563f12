/*
 * Builds what is shown for one day of the user's own shifts: cards for the entries or a free-day
 * card, an edit button and the cards for possible requests. The caller filters the month with
 * myShiftsOnDay and hands the resulting list to the widgets, which keep it as it was at
 * construction. Details and edit button read the session once while they are built;
 * MyShiftDayActions instead watches session, clock, plan and time-off account and replaces its
 * cards when one of them changes. dayStationOf picks the station for the edit button and for the
 * plan behind the actions.
 */
#include "features/my_shifts/widgets/day_views.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/my_shift_rules.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/family_watch.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_tasks.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/my_shifts/my_shift_texts.h"
#include "features/my_shifts/widgets/shift_cards.h"
#include "features/plan/plan_controller.h"
#include "features/roster/roster_layout.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_cell_note.h"
#include "features/swaps/swap_wizard.h"
#include "features/time_off/time_off_cell_section.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_request_form.h"
#include "features/time_off/time_off_rules.h"
#include "features/time_off/time_off_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDayEntryTitleGap = 1;

// Copies the id out of the current session, so a caller holds no reference into it. An empty
// result means nobody is signed in, and callers then leave out the parts that need a user.
std::optional<qint64> sessionUserId(ProviderScope &scope)
{
    const std::optional<Session> session = scope.read(sessionProvider);
    return session ? std::optional<qint64>(session->user.id) : std::nullopt;
}

// A card with the shared decoration, 16 px inside.
class Section final : public QWidget {
public:
    // The layout has no spacing of its own: whoever fills a section adds each gap explicitly, so
    // an optional part that is left out leaves no hole behind.
    Section(const QString &key, QWidget *parent) : QWidget(parent)
    {
        setObjectName(key);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceL);
        column->setSpacing(0);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving a section another kind
    // of layout would break this accessor.
    [[nodiscard]] QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts a one-pixel outline on pixel centres. A card 200 px wide gets
        // a path from 0.5 to 199.5, so the stroke is neither blurred over two pixels nor cut off
        // at the widget's edge.
        DesignTokens::of().cardDecoration(std::nullopt, std::nullopt, 8).paint(painter,
                                                                              QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Tells the sick note whether the reported shift was a working one. Categories other than these
// three, such as Free, give false, and so will a newly added category until it is listed here.
bool countsAsWork(const MyShiftDto &shift)
{
    return shift.category == ShiftCategory::Day || shift.category == ShiftCategory::Night
           || shift.category == ShiftCategory::Training;
}

// Fills a section from top to bottom: the square with the texts beside it, the sick note, the
// findings and last the time-off marker. The session is read during the build, so a card built
// without a user stays without the sick note and the marker section.
QWidget *shiftCard(ProviderScope &scope, const MyShiftDto &shift, bool severalStations, QWidget *parent)
{
    const MyShiftsColors &c = myShiftColors();
    auto *section = new Section(u"my-day-shift-"_s + QString::number(shift.stationId), parent);
    QList<Finding> findings = sortedBySeverity(shift.findings);
    // Info findings do not count as an issue. A shift whose sole finding is Info therefore shows
    // the line "Keine Regelverstöße" and, further down, the card of that finding as well.
    const bool issue = std::any_of(findings.begin(), findings.end(),
                                   [](const Finding &finding) { return finding.severity != Severity::Info; });
    const QString timeLabel = CustomTime::label(shift.start, shift.end);
    // An own-time entry takes its times as the title, but only if they give a label. With an empty
    // label it falls back to the shift's name and the usual details line, so the title does not
    // end up blank for lack of times.
    const bool ownTimeTitle = shift.custom && !timeLabel.isEmpty();

    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceML);
    row->addWidget(new ShiftSquare(shift, 56, 22, section), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = lookLabel(ownTimeTitle ? timeLabel : shift.name, 19, QFont::Bold, c.ink, section, ownTimeTitle);
    title->setObjectName(u"my-day-shift-title"_s);
    title->setWordWrap(true);
    texts->addWidget(title);
    QString detail;
    // The times are already the title here, so the detail holds just the working time and the
    // extra-duty mark. Zero minutes are left out; if the entry is not additional either, the join
    // gives an empty string and the line below is not created.
    if (ownTimeTitle) {
        QStringList parts;
        if (shift.workMinutes > 0)
            parts << formatMinutes(shift.workMinutes, {.withUnit = true});
        if (shift.additional)
            parts << u"Zusatzdienst"_s;
        detail = parts.join(u" · "_s);
    } else {
        detail = shiftDetailsLine(shift);
    }
    if (!detail.isEmpty()) {
        auto *line = lookLabel(detail, 15, QFont::Normal, c.ink, section, true);
        line->setObjectName(u"my-day-shift-detail"_s);
        texts->addWidget(line);
    }
    if (severalStations) {
        auto *station = lookLabel(shift.stationName, 12, QFont::Normal, c.muted, section);
        station->setObjectName(u"my-day-shift-station"_s);
        texts->addWidget(station);
    }
    // A sick shift gets no all-clear even when it has no findings; the row is for shifts without a
    // sick report whose findings are at most Info.
    if (!issue && !shift.sick) {
        auto [ok, line] = keyedRow(u"my-day-no-violations"_s, 4, section, QMargins(0, DesignTokens::kSpaceXs, 0, 0));
        line->addWidget(iconLabel(Icon::CheckCircle, c.okCheck, 16, ok));
        line->addWidget(lookLabel(u"Keine Regelverstöße"_s, 13, QFont::Medium, c.okCheck, ok));
        line->addStretch(1);
        texts->addWidget(ok);
    }
    if (shift.timeOff) {
        texts->addSpacing(DesignTokens::kSpaceXs);
        texts->addWidget(timeOffMarkerChip(*shift.timeOff, section));
    }
    row->addLayout(texts, 1);
    section->column()->addLayout(row);

    const std::optional<qint64> userId = sessionUserId(scope);
    // The note needs both the report on the entry and a signed-in user, since it is built from the
    // report's id and the user's id.
    if (shift.sick && userId) {
        section->column()->addSpacing(DesignTokens::kSpaceM);
        section->column()->addWidget(new SickCellNote(scope, shift.sick->reportId, *userId, countsAsWork(shift), section));
    }
    if (!findings.isEmpty()) {
        section->column()->addSpacing(DesignTokens::kSpaceM);
        // The gap goes before every card but the first, so three findings get two gaps and nothing
        // trails after the last.
        for (qsizetype i = 0; i < findings.size(); ++i) {
            if (i > 0)
                section->column()->addSpacing(DesignTokens::kSpaceS);
            section->column()->addWidget(new FindingCard(findings[i], true, section));
        }
    }
    // The plan key is made from this shift's own station, not from the day's first one. On a day
    // with entries at two stations, each card thus refers to the plan it belongs to.
    if (userId) {
        // The marker part of the cell; it shows nothing without a time-off marker.
        section->column()->addWidget(new TimeOffCellSection(
            scope, PlanKey(shift.stationId, YearMonth::fromDate(shift.date)), CellRef(*userId, shift.date),
            {.part = TimeOffSectionPart::Marker, .compact = true, .topGap = 12}, section));
    }
    return section;
}

// Starts with the plain text and adds what the session allows: without a user it returns early,
// with one it looks for a sick report, and the time-off marker also needs a selected station,
// because a free day has no shift that could name one.
QWidget *freeDayCard(ProviderScope &scope, const QDate &date, QWidget *parent)
{
    const MyShiftsColors &c = myShiftColors();
    auto *section = new Section(u"my-day-free"_s, parent);
    section->column()->addWidget(lookLabel(u"Frei"_s, 19, QFont::Bold, c.ink, section));
    section->column()->addSpacing(DesignTokens::kSpaceXxs);
    section->column()->addWidget(lookLabel(u"An diesem Tag hast du keinen Dienst."_s, 13, QFont::Normal, c.muted, section));
    const std::optional<Session> session = scope.read(sessionProvider);
    if (!session)
        return section;
    // Sick days are keyed by the date's JSON text, so the lookup has to go through dateToJson. The
    // value found is the report's id; false is passed because there is no shift on this day that
    // would count as work.
    const QHash<QString, qint64> sickDays = scope.read(mySickDaysProvider);
    if (const auto it = sickDays.constFind(dateToJson(date)); it != sickDays.cend()) {
        section->column()->addSpacing(DesignTokens::kSpaceSM);
        section->column()->addWidget(new SickCellNote(scope, *it, session->user.id, false, section));
    }
    if (session->station) {
        section->column()->addWidget(new TimeOffCellSection(
            scope, PlanKey(session->station->id, YearMonth::fromDate(date)), CellRef(session->user.id, date),
            {.part = TimeOffSectionPart::Marker, .compact = true, .topGap = 12}, section));
    }
    return section;
}

} // namespace

// Narrows the month's result to one day and keeps its state. The error is tested first, so it wins
// over any value the month may still hold. A loaded month without entries on the date gives data
// with an empty list, which means a free day and must not be confused with loading.
AsyncValue<QList<MyShiftDto>> myShiftsOnDay(ProviderScope &scope, const QDate &date)
{
    const AsyncValue<QList<MyShiftDto>> month = scope.read(myShiftsProvider(YearMonth::fromDate(date)));
    if (month.hasError())
        return AsyncValue<QList<MyShiftDto>>::error(month.error());
    if (!month.hasValue())
        return AsyncValue<QList<MyShiftDto>>::loading();
    QList<MyShiftDto> day;
    for (const MyShiftDto &shift : month.value()) {
        // Only the entry's date decides. Start and end are not looked at, so a shift that runs
        // past midnight is listed on the one day it is dated.
        if (shift.date == date)
            day.append(shift);
    }
    return AsyncValue<QList<MyShiftDto>>::data(day);
}

// The user is read at the moment of the call and not when the button was built, so the cell
// belongs to whoever is signed in at the tap. An opener that is not set makes the call do nothing.
void openOwnCellEditor(QWidget *context, ProviderScope &scope, const QDate &date, qint64 stationId)
{
    const std::optional<qint64> userId = sessionUserId(scope);
    if (!userId)
        return;
    const MyShiftOpeners openers = scope.read(myShiftOpenersProvider);
    if (openers.openCellEditor)
        openers.openCellEditor(context, scope, PlanKey(stationId, YearMonth::fromDate(date)), CellRef(*userId, date));
}

// With entries at stations 3 and 5, in that order, the result is 3, even if 5 is the selected
// station. The session matters just for an empty day, and the result is empty when there is no
// session or no station selected in it.
std::optional<qint64> dayStationOf(ProviderScope &scope, const QList<MyShiftDto> &dayShifts)
{
    if (!dayShifts.isEmpty())
        return dayShifts.first().stationId;
    const std::optional<Session> session = scope.read(sessionProvider);
    if (session && session->station)
        return session->station->id;
    return std::nullopt;
}

// --- MyShiftEditButton

MyShiftEditButton::MyShiftEditButton(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const std::optional<qint64> station = dayStationOf(scope, dayShifts);
    // Without a station there is no cell to edit. The widget then hides itself and leaves m_button
    // null, so button() can return null and callers have to check it.
    if (!station) {
        hide();
        return;
    }
    m_button = new QToolButton(this);
    m_button->setObjectName(u"my-shift-edit"_s);
    m_button->setIcon(tintedIcon(Icon::EditCalendar, DesignTokens::of().textPrimary()));
    m_button->setIconSize(QSize(22, 22));
    m_button->setAutoRaise(true);
    m_button->setToolTip(u"Dienst ändern"_s);
    m_button->setAccessibleName(u"Dienst ändern"_s);
    // The click may come after the scope is gone, so the handler holds a guarded pointer and does
    // nothing once it is null. Date and station are copied and stay those of the list given at
    // construction.
    QPointer<ProviderScope> guard(&scope);
    const qint64 stationId = *station;
    connect(m_button, &QToolButton::clicked, this, [this, guard, date, stationId] {
        if (guard)
            openOwnCellEditor(this, *guard, date, stationId);
    });
    row->addWidget(m_button);
}

// --- MyShiftRequestCard

MyShiftRequestCard::MyShiftRequestCard(Icon icon, const QColor &color, const QString &title, const QString &subtitle,
                                       std::function<void()> onTap, bool compact, QWidget *parent)
    : CardButton(parent), m_title(title), m_subtitle(subtitle)
{
    const MyShiftsColors &c = myShiftColors();
    setFrame(Qt::white, c.cardBorder, 1, 8);
    auto *row = new QHBoxLayout(this);
    // Tile and margins together set the least height: 32 + 2 * 8 = 48 px when compact, 36 + 2 * 10
    // = 56 px otherwise. Change them together to keep the two sizes in step.
    const int vertical = compact ? 8 : 10;
    row->setContentsMargins(DesignTokens::kSpaceM, vertical, DesignTokens::kSpaceS, vertical);
    row->setSpacing(DesignTokens::kSpaceM);
    const int tile = compact ? 32 : 36;
    auto *tileLabel = iconLabel(icon, Qt::white, compact ? 18 : 20, this);
    tileLabel->setFixedSize(tile, tile);
    tileLabel->setAlignment(Qt::AlignCenter);
    setFillLook(tileLabel, color, 8);
    row->addWidget(tileLabel, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kDayEntryTitleGap);
    auto *titleLabel = lookLabel(title, compact ? 14 : 15, QFont::Bold, c.ink, this);
    auto *subtitleLabel = lookLabel(subtitle, 12, QFont::Normal, c.muted, this);
    // The Ignored policy and the zero minimum keep long texts from widening the card, and with it
    // the narrow side panel. The labels take whatever width the tile and the chevron leave over.
    for (QLabel *label : {titleLabel, subtitleLabel}) {
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(Icon::ChevronRight, c.muted, 20, this), 0, Qt::AlignVCenter);
    setAccessibleName(title + u", "_s + subtitle);
    // An empty callback is accepted; the card then looks the same and a click has no effect.
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

// --- MyShiftDayActions

MyShiftDayActions::MyShiftDayActions(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                                     bool compact, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_date(date), m_shifts(dayShifts), m_compact(compact),
      m_plan(std::make_unique<FamilyWatch<ControllerProviderFamily<PlanController, PlanKey>>>(
          scope, planControllerProvider, [this](const AsyncValue<MonthPlanPtr> &) {
              if (!m_moving)
                  rebuild();
          })),
      m_balance(std::make_unique<FamilyWatch<ProviderFamily<std::optional<AccountBalanceDto>, AccountOwner>>>(
          scope, timeOffBalanceProvider, [this](const std::optional<AccountBalanceDto> &) {
              if (!m_moving)
                  rebuild();
          }))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // A new session can mean another station and another account, so it goes through follow(),
    // which moves both watches. The clock changes neither key and just needs the cards computed
    // again, for instance when the day becomes a past one.
    watchProvider(this, scope, sessionProvider, [this](const auto &) { follow(); }, false);
    watchProvider(this, scope, clockProvider, [this](const auto &) { rebuild(); }, false);
    follow();
}

// Defined here because the header merely declares FamilyWatch, and destroying the unique_ptr
// members needs the complete type.
MyShiftDayActions::~MyShiftDayActions() = default;

// Direct children come in the order they were created, which is the order in which rebuild() adds
// the cards. Without a container, as when nothing can be offered, the list is empty.
QStringList MyShiftDayActions::cardKeys() const
{
    QStringList keys;
    if (!m_cards)
        return keys;
    for (const MyShiftRequestCard *card : m_cards->findChildren<MyShiftRequestCard *>(Qt::FindDirectChildrenOnly))
        keys << card->objectName();
    return keys;
}

// Points both watches at the keys that fit the current session and station. While m_moving is set,
// reports from the watches do not rebuild, so no cards are made from a new plan key with the old
// account; one rebuild at the end covers both moves.
void MyShiftDayActions::follow()
{
    const std::optional<qint64> station = dayStationOf(m_scope, m_shifts);
    std::optional<PlanKey> key;
    if (station)
        key = PlanKey(*station, YearMonth::fromDate(m_date));
    // A new key starts without the old plan; shown once, after the move.
    m_moving = true;
    // The held plan is dropped only if the key really changed. Keeping it across a change would
    // offer options from another station's plan, while dropping it without one would lose the
    // cards during a mere reload.
    if (m_plan->follow(key))
        m_heldPlan.reset();
    const std::optional<Session> session = m_scope.read(sessionProvider);
    m_balance->follow(session ? timeOffOwnerOf(session, session->user.id) : std::nullopt);
    m_moving = false;
    rebuild();
}

namespace {

// What may be asked for on a day from today on without a sick report or time off yet.
QList<TimeOffCellOption> dayTimeOffOptions(const MonthPlanDto *plan, const QList<MyShiftDto> &shifts, qint64 userId,
                                           const QDate &date, const QDate &today)
{
    const bool anySick =
        std::any_of(shifts.begin(), shifts.end(), [](const MyShiftDto &shift) { return shift.sick.has_value(); });
    // The comparison is strict, so today still counts: on 7 March a request for the 7th is
    // possible and one for the 6th is not. A missing plan also gives no options, so those cards
    // appear once the plan has arrived.
    if (!plan || date < today || anySick || plan->timeOffFor(userId, date))
        return {};
    const AssignmentDto *assignment = plan->assignmentFor(userId, date);
    // The category stays empty without an assignment. With one, the plan's shift type decides, and
    // the assignment's own effective category steps in when the plan does not know that type.
    std::optional<ShiftCategory> category;
    if (assignment) {
        if (const ShiftTypeDto *type = plan->shiftTypeById(assignment->shiftTypeId))
            category = type->category;
        else
            category = assignment->effectiveCategory();
    }
    const PlanEmployeeDto *employee = plan->employeeById(userId);
    return timeOffOptionsFor(assignment, category, planDay(plan, date), employee ? employee->weeklyMinutes : std::nullopt);
}

} // namespace

// Throws the old cards away and works out the whole set again from session, clock, plan and
// shifts. Each condition is evaluated afresh, so no card carries over a state from an earlier
// build.
void MyShiftDayActions::rebuild()
{
    // A rebuild can be triggered while a click on one of these cards is still being handled.
    // deleteLater keeps the card alive until control is back in the event loop, and hiding it
    // first prevents old and new cards from showing together.
    if (m_cards) {
        m_cards->hide();
        m_cards->deleteLater();
        m_cards = nullptr;
    }
    const std::optional<Session> session = m_scope.read(sessionProvider);
    const std::optional<qint64> stationId = dayStationOf(m_scope, m_shifts);
    // The widget hides but its watches stay, so a later sign-in runs follow() and the show() at
    // the end brings it back.
    if (!session || !stationId) {
        hide();
        return;
    }
    const qint64 userId = session->user.id;
    const QDateTime now = programNow(m_scope);
    const QDate today = now.date();
    const PlanKey planKey(*stationId, YearMonth::fromDate(m_date));
    const CellRef cell(userId, m_date);
    // The held plan is replaced by a real plan only. While a reload or a failure brings no value,
    // the previous one stays and the options do not flicker away.
    if (m_plan->key()) {
        const AsyncValue<MonthPlanPtr> value = m_scope.read(planControllerProvider(planKey));
        if (value.hasValue() && value.value())
            m_heldPlan = value.value();
    }
    const MonthPlanDto *plan = m_heldPlan.get();

    std::optional<MyShiftDto> swappable;
    // Takes the first entry that may be swapped, which need not be the day's first. If only the
    // second of two passes canOfferSwap, the swap card is for the second and uses that entry's
    // plan.
    if (const auto it = std::find_if(m_shifts.begin(), m_shifts.end(),
                                     [&now](const MyShiftDto &shift) { return canOfferSwap(shift, now); });
        it != m_shifts.end())
        swappable = *it;
    const QList<TimeOffCellOption> options = dayTimeOffOptions(plan, m_shifts, userId, m_date, today);
    const bool historyAllowed = !m_shifts.isEmpty() && canSeePlanHistory(session, *stationId);

    const MyShiftsColors &c = myShiftColors();
    m_cards = new QWidget(this);
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(m_compact ? DesignTokens::kSpaceXsS : DesignTokens::kSpaceS);
    // The callbacks use this widget as origin and not the tapped card, because a rebuild may
    // delete the card while what it opened is still in use. Both pointers are guarded and checked
    // on the tap.
    QPointer<ProviderScope> guard(&m_scope);
    QPointer<QWidget> origin(this);
    const auto add = [&](const QString &key, Icon icon, const QColor &color, const QString &title,
                         const QString &subtitle, std::function<void()> tap) {
        auto *card = new MyShiftRequestCard(icon, color, title, subtitle, std::move(tap), m_compact, m_cards);
        card->setObjectName(key);
        cards->addWidget(card);
    };
    const QDate date = m_date;
    // Entering a duty is offered on an empty day whatever its date and without waiting for the
    // plan, as it needs just the station.
    if (m_shifts.isEmpty()) {
        const qint64 station = *stationId;
        add(u"my-shift-enter"_s, Icon::EditCalendar, c.actionEnter, u"Dienst eintragen"_s,
            u"Für diesen Tag einen Dienst eintragen"_s, [origin, guard, date, station] {
                if (origin && guard)
                    openOwnCellEditor(origin, *guard, date, station);
            });
    }
    if (swappable) {
        const PlanKey swapKey = planKeyOf(*swappable);
        add(u"my-shift-swap"_s, Icon::SwapHoriz, c.actionSwap, u"Tauschen anfragen"_s,
            u"Dienst mit einem Kollegen tauschen"_s, [origin, guard, swapKey, date] {
                if (origin && guard)
                    runReported(origin, [origin, guard, swapKey, date] { return openSwapWizard(origin, *guard, swapKey, date); });
            });
    }
    // Each entry names the account it charges. Where the time-off account is
    // the vacation account, a whole day from it is the vacation request
    // itself: the vacation entry alone offers it, and the time-off entry
    // stays only for leaving early.
    const TimeOffEntryNames names = timeOffEntryNames(m_balance->key() ? m_balance->state() : std::nullopt);
    // Take a day that offers EarlyEnd and a whole day. With a separate time-off account, the first
    // branch adds the time-off card and the vacation card follows. If the account is the vacation
    // account, the second branch adds "Früher gehen" alone, again followed by the vacation card.
    // Without EarlyEnd, the latter case leaves just the vacation card.
    const bool earlyEnd = options.contains(TimeOffCellOption::EarlyEnd);
    if (!options.isEmpty() && !names.chargesVacation) {
        add(u"my-shift-time-off"_s, Icon::Bedtime, c.actionTimeOff, names.request,
            earlyEnd ? u"Früher gehen oder ganzer Tag"_s : names.wholeDayAccount,
            [origin, guard, planKey, cell] {
                if (origin && guard)
                    runReported(origin, [origin, guard, planKey, cell] { return openTimeOffRequest(origin, *guard, planKey, cell); });
            });
    } else if (earlyEnd) {
        add(u"my-shift-time-off"_s, Icon::Logout, c.actionTimeOff, u"Früher gehen"_s,
            u"Aus dem "_s + names.label + u"-Guthaben"_s, [origin, guard, planKey, cell] {
                if (origin && guard)
                    runReported(origin, [origin, guard, planKey, cell] {
                        return openTimeOffRequest(origin, *guard, planKey, cell, TimeOffCellOption::EarlyEnd);
                    });
            });
    }
    // One option other than EarlyEnd is enough for the vacation card; a day that can merely be
    // left early does not get it.
    if (std::any_of(options.begin(), options.end(),
                    [](TimeOffCellOption option) { return option != TimeOffCellOption::EarlyEnd; })) {
        add(u"my-shift-vacation"_s, Icon::LightMode, c.actionVacation, u"Urlaub anfragen"_s, u"Diesen Tag frei nehmen"_s,
            [origin, guard, planKey, cell] {
                if (origin && guard)
                    runReported(origin, [origin, guard, planKey, cell] { return openVacationRequest(origin, *guard, planKey, cell); });
            });
    }
    if (historyAllowed) {
        // first() is valid because historyAllowed requires a non-empty list. dayStationOf names
        // the station of this same entry, so the right was checked for the station whose history
        // is opened.
        const PlanKey historyKey = planKeyOf(m_shifts.first());
        add(u"my-shift-history"_s, Icon::History, c.actionHistory, u"Verlauf"_s, u"Alle Änderungen an diesem Tag"_s,
            [origin, guard, historyKey, cell] {
                if (!origin || !guard)
                    return;
                const MyShiftOpeners openers = guard->read(myShiftOpenersProvider);
                if (openers.openCellHistory)
                    openers.openCellHistory(origin, *guard, historyKey, cell);
            });
    }
    // Reached only on days with entries, since an empty day has at least the card for entering a
    // duty. The container holds no card, so no click can be running inside it and it is deleted at
    // once.
    if (cards->count() == 0) {
        delete m_cards;
        m_cards = nullptr;
        hide();
        return;
    }
    m_cards->setObjectName(u"my-shift-actions"_s);
    // The container joins the layout only after it is known to hold cards, and show() undoes the
    // hide() of an earlier rebuild that had nothing to offer.
    m_column->addWidget(m_cards);
    show();
}

// --- MyShiftDayDetails and MyShiftsDayPanel

MyShiftDayDetails::MyShiftDayDetails(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                                     bool severalStations, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"my-day-details-"_s + dateToJson(date));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Expects a list that has finished loading: an empty one is shown as a free day, so a caller
    // must not pass an empty list for a month that is still loading.
    if (dayShifts.isEmpty()) {
        column->addWidget(freeDayCard(scope, date, this));
        return;
    }
    for (qsizetype i = 0; i < dayShifts.size(); ++i) {
        column->addWidget(shiftCard(scope, dayShifts[i], severalStations, this));
        if (i + 1 < dayShifts.size())
            column->addSpacing(DesignTokens::kSpaceML);
    }
}

MyShiftsDayPanel::MyShiftsDayPanel(ProviderScope &scope, const QDate &date, const QList<MyShiftDto> &dayShifts,
                                   bool severalStations, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"my-shifts-day-panel"_s);
    setAccessibleName(u"Tag"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    auto *title = lookLabel(formatLongDay(date), 16, QFont::Bold, myShiftColors().ink, this);
    title->setObjectName(u"my-shifts-day-title"_s);
    // The title takes the stretch and pushes the edit button to the right edge. If the button
    // hides itself for want of a station, the title has the whole row.
    head->addWidget(title, 1);
    head->addWidget(new MyShiftEditButton(scope, date, dayShifts, this));
    column->addLayout(head);
    column->addSpacing(DesignTokens::kSpaceS);
    // Details, edit button and actions get the same list, so they agree on the day's entries and
    // station. For another day or changed entries the panel has to be built anew.
    column->addWidget(new MyShiftDayDetails(scope, date, dayShifts, severalStations, this));
    column->addSpacing(DesignTokens::kSpaceML);
    column->addWidget(new MyShiftDayActions(scope, date, dayShifts, true, this));
}
