/*
 * Builds the lead's page for one sick report: person card, affected duties, attachments and
 * history, plus the rules that turn a report or a day into a state and a coloured pill. Both the
 * view and the narrow screen around it watch the same report provider and read it again in their
 * refresh(). The view prefers the loaded report, then the one handed in at opening, then a loading
 * view, and rebuilds its cards when the report's JSON has changed. Buttons and menu entries start
 * tasks or calls that hold the scope through a QPointer, because a click can come long after the
 * cards were built.
 */
#include "features/admin/sick_reports/sick_report_lead_view.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/sick_reports/cover_suggestions.h"
#include "features/plan/plan_providers.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_dialogs.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_attachments.h"
#include "features/sick/widgets/sick_call.h"
#include "features/sick/widgets/sick_markers.h"
#include "features/sick/widgets/sick_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Left margin of the cover suggestions in the wide layout, where the day label at the start of the
// line is at least 72 px wide. The narrow layout uses 0.
constexpr int kWideCoverSuggestionsIndent = 82;
// Upper limit for the painted squares, so that a large staffing number can't push the text out of
// the row.
constexpr int kLeadMaxSquares = 8;
constexpr int kLeadSquare = 10;
constexpr int kLeadSquareGap = 3;

SickReportStateLabel leadToned(const QString &label, const SickTone &tone)
{
    return {label, tone.fill, tone.text};
}

// The key becomes the object name. The parent may be null when the pill is handed on to a section,
// as the duties card does.
Pill *leadPillOf(const SickReportStateLabel &state, const QString &key, QWidget *parent)
{
    auto *pill = sickPill(state.label, state.fill, state.text, parent);
    pill->setObjectName(key);
    return pill;
}

// The page the view sits in is still there, and not on its way out.
bool leadStillShown(const QPointer<QWidget> &context)
{
    // isHidden() rather than !isVisible(): a page that is merely covered because an ancestor is
    // not visible still counts as shown, one that was hidden itself does not.
    return context && !context->isHidden();
}

// A small round dot before a history entry.
class LeadDot final : public QWidget {
public:
    LeadDot(QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color)) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // One pixel less on each side leaves a circle of 8 px in the 10 px widget, so the smoothed
        // edge isn't cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_color;
};

// "Weitere Aktionen": extend, declare healthy, withdraw, as far as allowed; none when nothing is.
QToolButton *leadActionsMenu(QWidget *view, ProviderScope &scope, const SickReportDto &report, QWidget *parent)
{
    const SickPermissionsDto &can = report.permissions;
    // Without a single permitted action there is no button at all; the caller must cope with
    // nullptr.
    if (!can.extend && !can.end && !can.withdraw)
        return nullptr;
    const DesignTokens &tokens = DesignTokens::of(view);
    auto *menuButton = new QToolButton(parent);
    menuButton->setObjectName(u"sick-lead-menu"_s);
    menuButton->setIcon(tintedIcon(Icon::MoreVert, tokens.textSecondary()));
    menuButton->setToolTip(u"Weitere Aktionen"_s);
    menuButton->setAccessibleName(u"Weitere Aktionen"_s);
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    hideMenuArrow(menuButton);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(u"sick-lead-menu-list"_s);
    // The menu can be used after the scope has gone; the QPointer is null by then and the click
    // does nothing.
    QPointer<ProviderScope> guard(&scope);
    // The view is the receiver, so the connection ends with it. The report is copied into the
    // lambda, because the reference passed in need not live until the click. Each flow is a
    // function that takes view, scope and report and can be awaited.
    const auto add = [&](const QString &text, auto flow) {
        QAction *action = menu->addAction(text);
        QObject::connect(action, &QAction::triggered, view, [view, guard, report, flow] {
            if (guard)
                runReported(view, [view, guard, report, flow]() -> QCoro::Task<void> {
                    // Tested again directly before the dereference, so that this doesn't depend on
                    // when runReported starts the task.
                    if (guard)
                        co_await flow(view, *guard, report);
                });
        });
    };
    if (can.extend)
        add(u"Verlängern"_s, &extendSickReport);
    if (can.end)
        add(u"Gesund melden"_s, &endSickReport);
    if (can.withdraw)
        add(u"Zurückziehen"_s, &withdrawSickReport);
    menuButton->setMenu(menu);
    return menuButton;
}

// Call, show in the plan and, where wide, acknowledge.
QWidget *leadPersonButtons(QWidget *view, ProviderScope &scope, const SickReportDto &report, bool wide, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(view);
    auto *buttonsWidget = new QWidget(parent);
    auto *buttons = new QHBoxLayout(buttonsWidget);
    buttons->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
    buttons->setSpacing(DesignTokens::kSpaceS);
    QPointer<ProviderScope> guard(&scope);
    if (const std::optional<QString> phone = report.phoneToCall()) {
        // The display form is for reading. If it is missing or blank, the number itself is shown;
        // in both cases the number from phoneToCall() is passed to callNumber as its last
        // argument.
        const QString display =
            report.userPhoneDisplay && !report.userPhoneDisplay->trimmed().isEmpty() ? *report.userPhoneDisplay : *phone;
        auto *call = new QPushButton(tintedIcon(Icon::Call, tokens.scheme().primary),
                                     wide ? u"Anrufen · "_s + display : u"Anrufen"_s, buttonsWidget);
        call->setObjectName(u"sick-lead-call"_s);
        // Everything the click needs is captured by value, since the report is only borrowed while
        // the card is being built.
        QObject::connect(call, &QPushButton::clicked, view, [view, guard, display, phone, name = report.user.displayName] {
            if (guard)
                callNumber(view, *guard, display, name, *phone);
        });
        buttons->addWidget(call);
    }
    auto *plan = new QPushButton(u"Im Plan zeigen"_s, buttonsWidget);
    plan->setObjectName(u"sick-lead-plan"_s);
    QObject::connect(plan, &QPushButton::clicked, view, [view, guard, report] {
        if (guard)
            showSickReportInPlan(view, *guard, report);
    });
    buttons->addWidget(plan);
    buttons->addStretch(1);
    // In the narrow layout this button is left out here, because the bottom bar of
    // SickReportLeadScreen offers the same action.
    if (wide && report.permissions.acknowledge) {
        auto *acknowledge = new QPushButton(u"Zur Kenntnis nehmen"_s, buttonsWidget);
        acknowledge->setObjectName(u"sick-lead-acknowledge"_s);
        setThemeVariant(acknowledge, ThemeVariant::FilledButton);
        QObject::connect(acknowledge, &QPushButton::clicked, view, [view, guard, report] {
            if (guard)
                runReported(view, [view, guard, report]() -> QCoro::Task<void> {
                    if (guard)
                        co_await acknowledgeSickReport(view, *guard, report);
                });
        });
        buttons->addWidget(acknowledge);
    }
    return buttonsWidget;
}

// Stacks name, state and menu, then the period, the origin, the message and the buttons; origin
// and message are left out when there is nothing to say. The card is created without a parent and
// gets one when showReport() puts it into its column. The caller passes in the current time, so
// that all cards work with the same instant.
QWidget *leadPersonCard(QWidget *view, ProviderScope &scope, const SickReportDto &report, bool wide,
                    const QDateTime &now)
{
    const DesignTokens &tokens = DesignTokens::of(view);
    const SickColors &colors = sickColors();
    auto *card = new SickSection(std::nullopt, nullptr, 10);
    card->setObjectName(u"sick-lead-person"_s);

    auto *headWidget = new QWidget(card);
    auto *head = new QHBoxLayout(headWidget);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(DesignTokens::kSpaceSM);
    QLabel *name = sickPlainLabel(report.user.displayName, wide ? 20 : 17, 700, tokens.textPrimary(), headWidget);
    name->setObjectName(u"sick-lead-name"_s);
    name->setWordWrap(true);
    head->addWidget(name, 0, Qt::AlignVCenter);
    head->addWidget(leadPillOf(sickReportState(report, now.date()), u"sick-lead-state"_s, headWidget), 0,
                    Qt::AlignVCenter);
    // The stretch keeps the pill next to the name and pushes the menu button to the right edge.
    head->addStretch(1);
    if (QToolButton *menuButton = leadActionsMenu(view, scope, report, headWidget))
        head->addWidget(menuButton, 0, Qt::AlignTop);
    card->addChild(headWidget);

    QLabel *period = sickPlainLabel(sickPeriod(report), 14, 400, tokens.textPrimary(), card);
    period->setObjectName(u"sick-lead-period"_s);
    period->setWordWrap(true);
    card->addChild(period);

    QStringList meta;
    if (report.createdAt)
        meta.append(u"Gemeldet "_s + sick_lead::when(*report.createdAt, now));
    // The person who entered the report is named only when an administrator did so and is known;
    // otherwise the line has just the time, or is dropped if that is missing too.
    if (report.reportedByAdmin && report.createdBy)
        meta.append(u"eingetragen von "_s + report.createdBy->displayName);
    if (!meta.isEmpty()) {
        QLabel *line = sickPlainLabel(meta.join(u" · "_s), 12, 400, colors.hintText, card);
        line->setObjectName(u"sick-lead-meta"_s);
        line->setWordWrap(true);
        card->addChild(line);
    }

    if (report.message && !report.message->isEmpty()) {
        QLabel *message = sickPlainLabel(u"„"_s + *report.message + u"“"_s, 13, 400, tokens.textPrimary(), card);
        message->setObjectName(u"sick-lead-message"_s);
        message->setWordWrap(true);
        message->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM,
                                    DesignTokens::kSpaceS);
        // A label doesn't paint its palette's window colour by itself; without this line the fill
        // set below would stay invisible.
        message->setAutoFillBackground(true);
        QPalette palette = message->palette();
        palette.setColor(QPalette::Window, colors.messageFill);
        message->setPalette(palette);
        card->addChild(message);
    }

    card->addChild(leadPersonButtons(view, scope, report, wide, card));
    return card;
}

// One affected duty: day, original shift, times, staffing and state pill, with the cover
// suggestions below if somebody is still needed. Object names carry the day's id, so that rows can
// be told apart.
QWidget *leadDutyRow(ProviderScope &scope, const SickReportDto &report, const SickDayDto &day, const QDate &today,
                     bool wide, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *row = new QWidget(parent);
    row->setObjectName(u"sick-lead-duty-%1"_s.arg(day.id));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, DesignTokens::kSpaceSM, 0, DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceXsS);

    auto *line = new QHBoxLayout;
    line->setSpacing(wide ? DesignTokens::kSpaceSM : DesignTokens::kSpaceXsS);
    QLabel *dayLabel = sickPlainLabel(formatWeekdayDayMonth(day.date), 14, 700, tokens.textPrimary(), row);
    // A common minimum width lets the shift chips of the wide rows start below one another.
    if (wide)
        dayLabel->setMinimumWidth(72);
    line->addWidget(dayLabel, 0, Qt::AlignVCenter);
    line->addWidget(sickOriginalChip(SickOriginalChipData::day(day), row), 0, Qt::AlignVCenter);
    if (const QString times = CustomTime::label(day.start, day.end); !times.isEmpty()) {
        QLabel *range = sickPlainLabel(times, 12, 400, sickColors().hintText, row);
        // Figures of equal width keep the times of several rows in line.
        TextStyle tabular = sickTextStyle(12);
        tabular.tabularFigures = true;
        range->setFont(tabular.font(range->font()));
        line->addWidget(range, 0, Qt::AlignVCenter);
    }
    // No staffing data means no staffing line; the pointer stays null and is tested at each use
    // below.
    SickStaffingLine *staffing = day.staffing ? new SickStaffingLine(day.staffing->required, day.staffing->actual,
                                                                      day.staffing->text, row)
                                              : nullptr;
    if (staffing)
        staffing->setObjectName(u"sick-lead-staffing-%1"_s.arg(day.id));
    // Narrow: the staffing goes onto a line of its own, so that the pill keeps its text.
    if (staffing && wide)
        line->addWidget(staffing, 1, Qt::AlignVCenter);
    else
        line->addStretch(1);
    line->addWidget(leadPillOf(sick_lead::dutyPill(day, today), u"sick-lead-duty-state-%1"_s.arg(day.id), row), 0,
                    Qt::AlignVCenter);
    column->addLayout(line);
    if (staffing && !wide)
        column->addWidget(staffing);

    // Both conditions count: the day must still need somebody, and the user must be allowed to
    // ask. Otherwise the block isn't created at all.
    if (sick_lead::needsCover(day, today) && report.permissions.requestCover) {
        auto *suggestions = new CoverSuggestionsBlock(scope, report, day, row);
        suggestions->setContentsMargins(wide ? kWideCoverSuggestionsIndent : 0, 0, 0, 0);
        column->addWidget(suggestions);
    }
    return row;
}

// A thin line above every row but the first.
class LeadRuledColumn final : public QWidget {
public:
    explicit LeadRuledColumn(QWidget *parent) : QWidget(parent)
    {
        // Without margins and spacing the rows touch, so a row's y() is exactly the border to the
        // row before it.
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }
    void add(QWidget *row)
    {
        // Makes this widget the parent before the layout takes the row, as paintEvent() uses the
        // row's position in these coordinates.
        row->setParent(this);
        m_layout->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The lines belong to this widget, so the rows are painted over them: a row with a filled
        // background would hide its own line. The half pixel puts a pen of width 1 onto one pixel
        // row instead of smearing it over two.
        painter.setPen(QPen(sickColors().hairline, 1));
        // Starts at 1 to leave out the first row; three rows give lines above the second and the
        // third.
        for (int i = 1; i < m_layout->count(); ++i)
            if (QWidget *row = m_layout->itemAt(i)->widget())
                painter.drawLine(QPointF(0, row->y() + 0.5), QPointF(width(), row->y() + 0.5));
    }

private:
    QVBoxLayout *m_layout;
};

// The pill in the heading sums up the rows: "keine" without affected days, "2 offen" if two of
// them need cover, "alle gedeckt" if none does. Days that are past, replaced or changed by hand
// don't count as open, because needsCover() is false for them.
QWidget *leadDutiesCard(ProviderScope &scope, const SickReportDto &report, const QDate &today, bool wide)
{
    const SickColors &colors = sickColors();
    const QList<SickDayDto> affected = report.affectedDays();
    qsizetype open = 0;
    for (const SickDayDto &day : affected)
        if (sick_lead::needsCover(day, today))
            ++open;
    const SickReportStateLabel summary = affected.isEmpty() ? leadToned(u"keine"_s, colors.grey)
        : open == 0                                          ? leadToned(u"alle gedeckt"_s, colors.green)
                                                             : leadToned(u"%1 offen"_s.arg(open), colors.red);
    // The pill has no parent yet; it is handed to the section as part of its heading.
    auto *card = new SickSection(u"Betroffene Dienste"_s, leadPillOf(summary, u"sick-lead-duties-summary"_s, nullptr), 0);
    card->setObjectName(u"sick-lead-duties"_s);
    if (affected.isEmpty()) {
        QLabel *none = sickPlainLabel(u"Kein eingeplanter Dienst betroffen."_s, 13, 400, colors.hintText, card);
        none->setObjectName(u"sick-lead-duties-empty"_s);
        card->addChild(none);
        // Ends here with the hint alone, so an empty ruled column is never added.
        return card;
    }
    auto *rows = new LeadRuledColumn(card);
    for (const SickDayDto &day : affected)
        rows->add(leadDutyRow(scope, report, day, today, wide, rows));
    card->addChild(rows);
    return card;
}

// Lists the steps that have a time, in the fixed order of the table below and not sorted by time.
// Returns nullptr when no step has one, so the caller must test the result.
QWidget *leadHistoryCard(const SickReportDto &report, const QDateTime &now)
{
    const SickColors &colors = sickColors();
    struct Entry {
        std::optional<QDateTime> at;
        std::optional<UserRef> actor;
        QString title;
        QColor dot;
    };
    // Withdrawing and declaring healthy share endedAt and endedBy; the status alone decides which
    // title and colour the last entry gets.
    const bool withdrawn = report.status == SickReportStatus::Withdrawn;
    const QList<Entry> entries{
        {report.createdAt, report.createdBy, u"Krank gemeldet"_s, colors.historyReported},
        {report.acknowledgedAt, report.acknowledgedBy, u"Zur Kenntnis genommen"_s, colors.historyAcknowledged},
        {report.confirmationReceivedAt, report.confirmationReceivedBy, u"Bestätigung erhalten"_s,
         colors.historyConfirmed},
        {report.endedAt, report.endedBy, withdrawn ? u"Zurückgezogen"_s : u"Gesund gemeldet"_s,
         withdrawn ? colors.historyWithdrawn : colors.historyConfirmed},
    };
    auto *card = new SickSection(std::nullopt, nullptr, 8);
    card->setObjectName(u"sick-lead-history"_s);
    bool any = false;
    card->addChild(sickCapsHeading(u"VERLAUF"_s, nullptr));
    for (const Entry &entry : entries) {
        // A step without a time hasn't been recorded and gets no row.
        if (!entry.at)
            continue;
        any = true;
        auto *row = new QWidget;
        row->setObjectName(u"sick-lead-history-entry"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(DesignTokens::kSpaceS);
        line->addWidget(new LeadDot(entry.dot, row), 0, Qt::AlignVCenter);
        QStringList detail;
        // An unknown or nameless actor is left out, so that the line shows the time alone instead
        // of a stray separator.
        if (entry.actor && !entry.actor->displayName.isEmpty())
            detail.append(entry.actor->displayName);
        detail.append(sick_lead::when(*entry.at, now));
        QLabel *title = sickPlainLabel(entry.title, 13, 700, DesignTokens::of(card).textPrimary(), row);
        title->setObjectName(u"sick-lead-history-title"_s);
        line->addWidget(title);
        QLabel *text = sickPlainLabel(u"· "_s + detail.join(u" · "_s), 13, 400, colors.hintText, row);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        card->addChild(row);
    }
    if (!any) {
        // The card has no parent at this point, so nothing else would free it together with its
        // heading.
        delete card;
        return nullptr;
    }
    return card;
}

// The whole report as JSON text. Two reports count as equal in showReport() when these bytes
// match, so a field that toJson() doesn't write can't trigger a rebuild.
QByteArray leadFingerprint(const SickReportDto &report)
{
    return QByteArray::fromStdString(report.toJson().dump());
}

} // namespace

// --- the rules -----------------------------------------------------------------

qint64 sick_lead::calendarDays(const QDate &a, const QDate &b)
{
    // Calendar dates carry no time zone: a change to summer time changes nothing.
    return a.daysTo(b);
}

// Withdrawn and ended reports are settled by their status. For an active one the label depends on
// today: not begun yet, running without an end date, or running with one.
SickReportStateLabel sickReportState(const SickReportDto &report, const QDate &today)
{
    const SickColors &colors = sickColors();
    switch (report.status) {
    case SickReportStatus::Withdrawn:
        return leadToned(u"Zurückgezogen"_s, colors.grey);
    case SickReportStatus::Ended:
        return leadToned(u"Gesund gemeldet"_s, colors.green);
    case SickReportStatus::Active:
        break;
    }
    // The first day counts as day 1: sick from 3 March, today 5 March gives 2 + 1 = 3. A value
    // below 1 means that the report begins in the future.
    const qint64 n = sick_lead::calendarDays(report.from, today) + 1;
    if (n < 1)
        return leadToned(u"Krank ab "_s + formatWeekdayDayMonth(report.from), colors.red);
    if (!report.until)
        return leadToned(u"Krank · Tag %1"_s.arg(n), colors.red);
    // The length also includes both ends: 3 to 7 March makes 5 days, so 5 March reads "Tag 3 von
    // 5". On 10 March n would be 8; the minimum holds the label at "Tag 5 von 5" while the report
    // is still active.
    const qint64 m = sick_lead::calendarDays(report.from, *report.until) + 1;
    return leadToned(u"Krank · Tag %1 von %2"_s.arg(std::min(n, m)).arg(m), colors.red);
}

// The first matching test wins, so the order is part of the rule. A replacement outranks
// everything, and a day changed by hand stays so even when it is past. dutyPill() relies on two
// results: Replaced implies coveredBy, and Missing implies staffing.
SickDutyState sick_lead::dutyState(const SickDayDto &day, const QDate &today)
{
    if (day.coveredBy)
        return SickDutyState::Replaced;
    if (day.state == SickDayState::Kept)
        return SickDutyState::Manual;
    // Strictly earlier: today's duty is not past and can still be open or short of staff.
    if (day.date < today)
        return SickDutyState::Past;
    // Without staffing data nobody can tell whether people are missing, so the day counts as open
    // rather than covered.
    if (!day.staffing)
        return SickDutyState::Open;
    if (day.staffing->ok)
        return SickDutyState::Covered;
    return SickDutyState::Missing;
}

// Chooses text and colour for the state from dutyState() and may therefore read coveredBy and
// staffing without testing them in the cases that imply them.
SickReportStateLabel sick_lead::dutyPill(const SickDayDto &day, const QDate &today)
{
    const SickColors &colors = sickColors();
    switch (dutyState(day, today)) {
    case SickDutyState::Missing: {
        // Required 3 and actual 1 give "2 fehlt". Absent numbers count as 0; if the difference
        // isn't positive although the staffing isn't ok, the pill says "unterbesetzt" without a
        // number.
        const qint64 missing = day.staffing->required.value_or(0) - day.staffing->actual.value_or(0);
        return leadToned(missing <= 0 ? u"unterbesetzt"_s : u"%1 fehlt"_s.arg(missing), colors.red);
    }
    case SickDutyState::Open:
        return leadToned(u"offen"_s, colors.amber);
    case SickDutyState::Covered:
        return leadToned(u"gedeckt"_s, colors.green);
    case SickDutyState::Replaced:
        return leadToned(u"Ersatz: "_s + day.coveredBy->displayName, colors.green);
    case SickDutyState::Manual:
        return leadToned(u"von Hand geändert"_s, colors.grey);
    case SickDutyState::Past:
        break;
    }
    // Reached for past days. These may lack staffing data, so the pointer-like value is tested
    // before ok is read; no data reads simply "vorbei".
    return leadToned(!day.staffing || day.staffing->ok ? u"vorbei"_s : u"vorbei · unterbesetzt"_s, colors.grey);
}

// Decides both the count in the duties heading and whether a row offers suggestions, so the two
// agree.
bool sick_lead::needsCover(const SickDayDto &day, const QDate &today)
{
    // Must be asked in addition to dutyState(), which singles out Kept but would give Open or
    // Missing for any other day state too.
    if (day.state != SickDayState::Marked || day.coveredBy)
        return false;
    const SickDutyState state = dutyState(day, today);
    return state == SickDutyState::Missing || state == SickDutyState::Open;
}

QString sick_lead::when(const QDateTime &instant, const QDateTime &now)
{
    // Both times are turned into local time before their dates are compared. 23:30 UTC on 3 March
    // is already 4 March at UTC+1, and "heute" has to follow the local calendar.
    const QDateTime local = instant.toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return u"heute "_s + formatClock(instant);
    return formatDayMonth(local.date()) + u' ' + formatClock(instant);
}

// --- the actions -----------------------------------------------------------------

QCoro::Task<void> acknowledgeSickReport(QWidget *context, ProviderScope &scope, SickReportDto report)
{
    // The page can be closed while the command is running. After the co_await only this guarded
    // pointer is used, not context or scope; the report is a parameter by value and so lives as
    // long as the coroutine.
    QPointer<QWidget> page(context);
    // Holding the shared pointer keeps the commands alive until the awaited call is finished.
    const std::shared_ptr<SickCommands> commands = scope.read(sickCommandsProvider);
    try {
        co_await commands->acknowledge(report);
        if (leadStillShown(page))
            showInfoSnackBar(page, u"Zur Kenntnis genommen."_s);
    } catch (...) {
        // The error ends here as a message to the user; if the page is gone, it is dropped
        // silently.
        if (leadStillShown(page))
            showErrorMessage(page, describeError(std::current_exception(), sickErrorTexts));
    }
}

// Chooses day and station, sets both for the plan, closes the detail pages on top and then changes
// the route, so that the plan opens with its focus already set.
void showSickReportInPlan(QWidget *context, ProviderScope &scope, const SickReportDto &report)
{
    // The first open day is the most useful target; if none is open, the first affected one
    // serves. With no affected day at all, focus stays empty.
    QList<SickDayDto> days = report.openDays();
    if (days.isEmpty())
        days = report.affectedDays();
    const std::optional<SickDayDto> focus = days.isEmpty() ? std::nullopt : std::optional<SickDayDto>(days.first());
    std::optional<qint64> station;
    // The station comes from the chosen day, else from the report's first station. If neither
    // exists, the current selection is left alone.
    if (focus)
        station = focus->stationId;
    else if (!report.stations.isEmpty())
        station = report.stations.first().id;
    const std::shared_ptr<AppRouter> router = scope.read(appRouterProvider);

    QPointer<QWidget> page(context);
    if (station)
        scope.controller(sessionControllerProvider).selectStation(*station);
    // Selecting a station can have effects on the pages; if the calling one did not survive, its
    // parents can't be walked below.
    if (!page)
        return;
    // Without a day to focus on, the plan goes to the first day of the report.
    scope.controller(planFocusProvider).show(focus ? focus->date : report.from, report.user.id);
    // A pushed lead screen lies over the section: close it with the pages above that.
    QWidget *host = nullptr;
    // There is no break, so with nested detail pages the outermost one supplies the host. Closing
    // waits until the walk is over, because it may remove the very widgets the loop passes
    // through.
    for (QWidget *widget = page; widget; widget = widget->parentWidget())
        if (auto *detail = qobject_cast<DetailPage *>(widget))
            host = detail->host();
    // No host means that the view isn't inside a detail page, and there is nothing to close.
    if (host)
        closeDetailPages(host);
    if (router)
        router->go(u"/plan"_s);
}

// --- the squares -----------------------------------------------------------------

SickStaffingLine::SickStaffingLine(std::optional<qint64> required, std::optional<qint64> actual, const QString &text,
                                   QWidget *parent)
    : QWidget(parent)
{
    // Squares need both numbers and a positive requirement; otherwise the counts aren't set here
    // and the text has to do.
    if (required && actual && *required > 0) {
        // One square for each person required or present, whichever is more: required 5, actual 3
        // gives 5 squares, 3 of them filled; required 4, actual 6 gives 6, all filled. Required
        // 12, actual 3 is cut to 8 squares with 3 filled.
        m_squares = int(std::min<qint64>(kLeadMaxSquares, std::max(*required, *actual)));
        // The lower bound turns a negative number into none filled, the upper one keeps the count
        // within the squares drawn.
        m_filled = int(std::clamp<qint64>(*actual, 0, m_squares));
    }
    auto *row = new QHBoxLayout(this);
    // The squares are painted in the margin: no widget of their own for assistive technology.
    const int squaresWidth = m_squares > 0 ? m_squares * (kLeadSquare + kLeadSquareGap) + 5 : 0;
    // Five squares reserve 5 × (10 + 3) + 5 = 70 px, the last 5 being extra distance to the text.
    // paintEvent() must use the same square and gap sizes, or the squares run into the label.
    row->setContentsMargins(squaresWidth, 0, 0, 0);
    row->setSpacing(0);
    QLabel *label = sickPlainLabel(text, 12, 400, sickColors().hintText, this);
    label->setObjectName(u"sick-lead-staffing-text"_s);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    // Leaves room for the squares even if the text is empty or lower than they are.
    setMinimumHeight(kLeadSquare + 2);
}

void SickStaffingLine::paintEvent(QPaintEvent *)
{
    if (m_squares == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SickColors &colors = sickColors();
    // Centres the squares on the full height, so they stay in the middle when the text wraps: at a
    // height of 30 px they begin at 10.
    const qreal top = (height() - kLeadSquare) / 2.0;
    for (int i = 0; i < m_squares; ++i) {
        // A side of 9 with half a pixel of offset lets the 1 px outline fill exactly 10 px: the
        // third box runs from 26.5 to 35.5, its outline from 26 to 36.
        const QRectF box(i * (kLeadSquare + kLeadSquareGap) + 0.5, top + 0.5, kLeadSquare - 1, kLeadSquare - 1);
        // The filled squares come first from the left; the rest are outlined as missing.
        if (i < m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.staffingFilled);
        } else {
            painter.setPen(QPen(colors.staffingMissing, 1));
            painter.setBrush(Qt::white);
        }
        painter.drawRoundedRect(box, 2, 2);
    }
}

// --- the view ----------------------------------------------------------------------

SickReportLeadView::SickReportLeadView(ProviderScope &scope, qint64 reportId, const std::optional<SickReportDto> &known,
                                       bool wide, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_reportId(reportId), m_known(known), m_wide(wide)
{
    setObjectName(u"sick-lead-view"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The value passed in is ignored, because refresh() reads the provider itself. The constructor
    // builds no content; that comes through this callback.
    watchProvider(this, scope, sickReportProvider(reportId), [this](const AsyncValue<SickReportDto> &) { refresh(); });
}

// Decides what is on show: the provider's value, else the report handed in, else the loading view.
void SickReportLeadView::refresh()
{
    if (!m_scope)
        return;
    const AsyncValue<SickReportDto> value = m_scope->read(sickReportProvider(m_reportId));
    if (value.hasValue()) {
        showReport(value.value());
        return;
    }
    // The report known at opening bridges the time until the provider has a value, and also stays
    // when loading fails without one.
    if (m_known) {
        showReport(*m_known);
        return;
    }
    if (m_content && qobject_cast<AsyncValueViewBase *>(m_content))
        return; // it follows the provider itself
    // Taken out of the layout before it is retired, so the old and the new content never share the
    // column.
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
    }
    // No report is on show any more, so its fingerprint must not match the next one.
    m_shownJson.clear();
    // This view is here for loading and failure. Its builder makes just an empty placeholder; once
    // there is a value, refresh() replaces the whole view through showReport().
    auto *pending = AsyncValueView<SickReportDto>::watching(
        *m_scope, sickReportProvider(m_reportId),
        [](const SickReportDto &, QWidget *current) -> QWidget * { return current ? current : new QWidget; }, this,
        u"Krankmeldung wird geladen …"_s);
    m_content = pending;
    m_layout->addWidget(pending);
    pending->show();
}

// Replaces the content with newly built cards. Reports from the provider and the one handed in
// take the same path, so a known report that is confirmed unchanged by loading doesn't cause a
// second build.
void SickReportLeadView::showReport(const SickReportDto &report)
{
    // A reload of the same report keeps the rows, and with them a request under way.
    const QByteArray json = leadFingerprint(report);
    // A loading view is replaced in any case, whatever the fingerprint says.
    if (m_content && json == m_shownJson && !qobject_cast<AsyncValueViewBase *>(m_content))
        return;
    m_shownJson = json;
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
    }
    // Read once for all cards, so that state pill, duties and history can't disagree about today
    // around midnight.
    const QDateTime now = programNow(*m_scope);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(m_wide ? DesignTokens::kSpaceLXl : DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                               m_wide ? DesignTokens::kSpaceLXl : DesignTokens::kSpaceM, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceML);
    column->addWidget(leadPersonCard(this, *m_scope, report, m_wide, now));
    column->addWidget(leadDutiesCard(*m_scope, report, now.date(), m_wide));
    // A withdrawn report has no attachments section.
    if (report.status != SickReportStatus::Withdrawn)
        column->addWidget(new SickAttachmentsSection(*m_scope, report, true));
    if (QWidget *history = leadHistoryCard(report, now))
        column->addWidget(history);
    column->addStretch(1);
    QScrollArea *scroll = verticalScrollArea(list, this);
    scroll->setObjectName(u"sick-lead-%1"_s.arg(report.id));
    m_content = scroll;
    m_layout->addWidget(scroll);
    // Shown explicitly, since the view may already be visible when its content is exchanged.
    scroll->show();
}

// --- the screen ----------------------------------------------------------------------

SickReportLeadScreen::SickReportLeadScreen(ProviderScope &scope, qint64 reportId,
                                           const std::optional<SickReportDto> &known, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_reportId(reportId), m_known(known)
{
    setObjectName(u"sick-lead-screen"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Created once, like the bottom bar below; refresh() only switches the visibility of the two.
    m_newPill = sickPill(u"neu"_s, std::nullopt, std::nullopt, this);
    m_newPill->setObjectName(u"sick-lead-new"_s);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceXs, DesignTokens::kSpaceM, 0);
    top->addStretch(1);
    top->addWidget(m_newPill);
    column->addLayout(top);
    // Passing false selects the narrow layout, whose person card has no acknowledge button; that
    // is why the bar below has one.
    column->addWidget(new SickReportLeadView(scope, reportId, known, false, this), 1);

    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(u"sick-lead-bottom-bar"_s);
    setThemeVariant(m_bottomBar, ThemeVariant::BottomBar);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM, DesignTokens::kSpaceL,
                            DesignTokens::kSpaceM);
    auto *acknowledge = new QPushButton(u"Zur Kenntnis nehmen"_s, m_bottomBar);
    acknowledge->setObjectName(u"sick-lead-acknowledge"_s);
    acknowledge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setThemeVariant(acknowledge, ThemeVariant::FilledButton);
    connect(acknowledge, &QPushButton::clicked, this, [this] {
        if (!m_scope)
            return;
        // Read at the click and not when the button is built, so the report acknowledged is the
        // latest one loaded, or else the one handed in.
        const AsyncValue<SickReportDto> value = m_scope->read(sickReportProvider(m_reportId));
        const std::optional<SickReportDto> shown = value.hasValue() ? std::optional(value.value()) : m_known;
        if (!shown)
            return;
        QPointer<ProviderScope> guard = m_scope;
        runReported(this, [this, guard, report = *shown]() -> QCoro::Task<void> {
            if (guard)
                co_await acknowledgeSickReport(this, *guard, report);
        });
    });
    bar->addWidget(acknowledge);
    column->addWidget(m_bottomBar);
    // The screen watches the report on its own, beside the view inside it: each refreshes its own
    // widgets, and neither has to call the other.
    watchProvider(this, scope, sickReportProvider(reportId), [this](const AsyncValue<SickReportDto> &) { refresh(); });
}

void SickReportLeadScreen::refresh()
{
    if (!m_scope)
        return;
    const AsyncValue<SickReportDto> value = m_scope->read(sickReportProvider(m_reportId));
    const std::optional<SickReportDto> shown = value.hasValue() ? std::optional(value.value()) : m_known;
    // "neu" needs an active report that nobody has acknowledged. Without any report, pill and bar
    // are both hidden.
    m_newPill->setVisible(shown && shown->status == SickReportStatus::Active && !shown->acknowledgedAt);
    // Follows the permission in the report alone, so the bar disappears as soon as a reloaded
    // report no longer grants it.
    m_bottomBar->setVisible(shown && shown->permissions.acknowledge);
}

void openSickReportLeadScreen(QWidget *context, ProviderScope &scope, qint64 reportId,
                              const std::optional<SickReportDto> &known, std::function<void()> onClosed)
{
    if (!context)
        return;
    // The page factory holds the scope by reference, so the scope must still exist when the page
    // is built; id and known report are copied.
    pushDetailPage(
        context, u"Krankmeldung"_s,
        [&scope, reportId, known](DetailPage *) { return new SickReportLeadScreen(scope, reportId, known); },
        DetailPlacement::BranchPage, [onClosed = std::move(onClosed)](const std::any &) {
            // The page's result is ignored. The callback is optional, and calling an empty
            // std::function would throw.
            if (onClosed)
                onClosed();
        });
}
