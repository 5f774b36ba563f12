/*
 * Builds the cards of a station's overview: today's duty, the plan months, the staffing of the
 * coming days and the open login codes of new colleagues. The cards share one pattern:
 * OverviewCard supplies frame, header and tap handling, and a subclass watches a provider and
 * swaps in a new body when the value changes. Cards based on the station's months go through
 * planBased, which chooses between content, failure view and loading rows. Bodies are put together
 * from the small label, row and bar builders at the top. A subclass must have its own members set
 * before it builds content, so it starts with a placeholder body and calls setBody later.
 */
#include "features/admin/overview/overview_cards.h"

#include "core/widgets/accessibility.h"
#include "core/format/formatters.h"
#include "core/models/auth_enums.h"
#include "core/models/login_code_models.h"
#include "core/models/wire_enum.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/text_color.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/plan_status_chip.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/skeletons.h"
#include "features/admin/admin_providers.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/login_codes_overview.h"
#include "features/admin/login_codes/quick_login_codes.h"
#include "features/admin/overview/clamped_label.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Small because the gaps add up: with fourteen cells in a row there are thirteen gaps, so 3 px
// each already takes 39 px from a narrow card.
constexpr int kCompactStaffingDayGap = 3;
constexpr int kRowGap = 12;
// Upper limit of codes shown as rows; the others are only counted. With five open codes the card
// shows three rows and "und 2 weitere".
constexpr int kListedCodes = 3;

// Asked for at each use and not cached in a static, so painting code picks up the tokens that are
// current at that moment.
const OverviewColors &colors()
{
    return DesignTokens::of().overview();
}

// The cards' own scale: body text at a size and weight, numbers in tabular figures.
TextStyle cardText(qreal pixelSize, int weight, bool numeric = false, qreal letterSpacing = 0)
{
    TextStyle style = DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(pixelSize).withWeight(weight);
    // Zero keeps the spacing the text role brings along; only a positive value replaces it. The
    // numeric variant is derived last, so it starts from the size, weight and spacing chosen here.
    if (letterSpacing > 0)
        style.letterSpacing = letterSpacing;
    return numeric ? DesignTokens::numeric(style) : style;
}

// The font alone, for painters and for widgets that take a QFont; textLabel gets the full
// TextStyle from cardText instead.
QFont styled(qreal pixelSize, int weight, bool numeric = false, qreal letterSpacing = 0)
{
    return cardText(pixelSize, weight, numeric, letterSpacing).font();
}

// Goes through the program clock and not QDate::currentDate(), so the duty list, the deadlines,
// the staffing days and the codes' remaining days all count from the same today.
QDate todayOf(ProviderScope &scope)
{
    return programNow(scope).date();
}

// A frame that responds to clicks and to Enter and Space.
void runTap(const std::function<void()> &tap)
{
    // Calling an empty std::function throws std::bad_function_call, so a missing action is simply
    // a tap without effect.
    if (tap)
        tap();
}

// Used by toneBox when the box has an action. Mouse and keyboard both end in runTap, and strong
// focus makes the frame reachable by Tab as well as by click.
class TapFrame final : public QFrame {
public:
    TapFrame(std::function<void()> tap, QWidget *parent = nullptr) : QFrame(parent), m_tap(std::move(tap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        exposeAsPressable(this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release, and only inside the frame, so a press can still be called off by
        // dragging the pointer out before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            runTap(m_tap);
        QFrame::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            runTap(m_tap);
            // Returns without the base handler, which would ignore the event and let the same key
            // press travel on to the parent widget.
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        // Painted after the frame itself, so the focus ring lies on top of the box's fill and
        // border.
        QPainter painter(this);
        paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
    }

private:
    std::function<void()> m_tap;
};

// A box in one tone: fill, border and text.
QFrame *toneBox(const QString &objectName, const QString &text, const QColor &fill, const QColor &border,
                const QColor &ink, std::function<void()> tap = {})
{
    // The action decides the type: with one the box is a focusable TapFrame, without one a plain
    // frame that takes no focus. It is created without a parent and belongs to whichever layout
    // the caller adds it to.
    QFrame *box = tap ? new TapFrame(std::move(tap)) : new QFrame;
    box->setObjectName(objectName);
    setBoxLook(box, DesignTokens::of().cardDecoration(fill, border, DesignTokens::kRadiusSmall));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceSM,
                               DesignTokens::kSpaceXsS);
    auto *label = textLabel(text, cardText(12, 500), box, {.color = ink});
    // The label's name follows from the box's, as in "overview-sick" and "overview-sick-text", so
    // both can be found separately.
    label->setObjectName(objectName + u"-text"_s);
    box->setAccessibleName(text);
    layout->addWidget(label);
    return box;
}

// The grey outlined pill of a month without plan; cut with an ellipsis
// rather than widening a narrow card.
Pill *notStartedPill(bool compact)
{
    const int pad = compact ? 7 : 10;
    auto *pill = new Pill({.text = u"Nicht begonnen"_s,
                           .tone = {.text = colors().quietText, .border = colors().pillBorder},
                           .style = PillStyle::Status,
                           .metrics = PillMetrics{.role = TextRole::BodyMedium,
                                                  .fontSize = compact ? 11.0 : 12.0,
                                                  .weight = 600,
                                                  .padX = pad + 1.0,
                                                  .textInset = pad,
                                                  .height = compact ? 20.0 : 24.0}});
    pill->setObjectName(u"plan-month-not-started"_s);
    // The pill may be cut in a narrow card, so the whole text stays readable in the tool tip.
    setPlainToolTip(pill, pill->text());
    return pill;
}

// The thin writing bar: done out of total, full when there are no turns.
class ProgressBarLine final : public QWidget {
public:
    // The fraction is clamped to 0–1 here, so paintEvent can multiply it with the width without
    // drawing beyond the track. It is also published as a property, which lets the value be read
    // without looking at pixels.
    ProgressBarLine(qreal fraction, QWidget *parent = nullptr) : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("fraction", m_fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        painter.setBrush(colors().barTrack);
        painter.drawRoundedRect(track, 2, 2);
        // The track is always drawn, the filled part only above zero. At a width of 200 px, three
        // of eight turns give 0.375 and a filled part of 75 px.
        if (m_fraction > 0) {
            painter.setBrush(colors().link);
            painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_fraction, track.height()), 2, 2);
        }
    }

private:
    qreal m_fraction;
};

struct StateTone {
    QColor fill, border, text;
};

// Without a default label the compiler can warn when a new state is added to the enum. NoPlan
// leaves the switch and shares the final return with values outside the enum.
StateTone toneOf(DayStaffingState state)
{
    const OverviewColors &c = colors();
    switch (state) {
    case DayStaffingState::Ok: return {c.okFill, c.okBorder, c.okText};
    case DayStaffingState::Short: return {c.shortFill, c.shortBorder, c.shortText};
    case DayStaffingState::Over: return {c.overFill, c.overBorder, c.overText};
    case DayStaffingState::NoPlan: break;
    }
    return {c.noPlanFill, c.noPlanBorder, c.noPlanText};
}

// Short and over days list their details instead of a fixed sentence, since the reason differs
// from day to day; the other two states need no more than the date and one phrase.
QString dayTooltip(const DayStaffing &day)
{
    const QString date = formatDateWithWeekday(day.date);
    switch (day.state) {
    case DayStaffingState::Ok: return date + u": ausreichend besetzt"_s;
    case DayStaffingState::NoPlan: return date + u": noch kein Plan"_s;
    case DayStaffingState::Short:
    case DayStaffingState::Over: break;
    }
    return date + u": "_s + day.details.join(u", "_s);
}

// One day of the staffing row: weekday, day and label on the state's colours,
// scaled down when the cell is narrower than its texts. Compact: the day only.
class StaffingDayCell final : public QWidget {
public:
    // The horizontal policy is Ignored so that the text of a cell has no say in its width:
    // together with the equal stretch in staffingRow the cells come out equally wide. The height
    // is fixed, and sizeHint reads it back through height().
    StaffingDayCell(DayStaffing day, bool compact, QWidget *parent = nullptr) : QWidget(parent), m_day(std::move(day)), m_compact(compact)
    {
        setObjectName(u"staffing-day-"_s + m_day.date.toString(Qt::ISODate));
        setProperty("state", int(m_day.state));
        setProperty("label", m_day.label);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(compact ? 26 : 54);
        if (!compact)
            setPlainToolTip(this, dayTooltip(m_day));
        // Set in both sizes, although only the large cell gets a tool tip: the compact cell paints
        // just a number, and its state is otherwise told by colour alone.
        setAccessibleName(dayTooltip(m_day));
    }
    [[nodiscard]] QSize sizeHint() const override { return {m_compact ? 20 : 34, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StateTone tone = toneOf(m_day.state);
        // Moved in by half a pixel because a 1 px pen is centred on the outline; this way the
        // border covers whole pixels and is not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(tone.border, 1));
        painter.setBrush(tone.fill);
        painter.drawRoundedRect(box, DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
        const QString dayNumber = QString::number(m_day.date.day());
        if (m_compact) {
            painter.setFont(styled(10, 600, true));
            painter.setPen(tone.text);
            painter.drawText(rect(), Qt::AlignCenter, dayNumber);
            return;
        }
        // Qt counts weekdays from 1 for Monday to 7 for Sunday, so 6 and 7 are the weekend.
        const bool weekend = m_day.date.dayOfWeek() >= 6;
        struct Line {
            QString text;
            QFont font;
            QColor color;
        };
        const QList<Line> lines{
            {weekdayShortName(m_day.date.dayOfWeek()), styled(10, 500), weekend ? colors().weekendText : colors().quietText},
            {dayNumber, styled(13, 700, true), colors().ink},
            {m_day.label, styled(11, 700, true), tone.text},
        };
        // First pass: the widest line and the summed heights, both unscaled. They must be known
        // before painting, since all three lines share one scale.
        qreal widest = 0;
        qreal total = 0;
        for (const Line &line : lines) {
            const QFontMetricsF metrics(line.font);
            widest = std::max(widest, metrics.horizontalAdvance(line.text));
            total += metrics.height();
        }
        // Takes the tighter of width and height, keeping 2 px free on each side, and never
        // enlarges. A cell 40 px wide with a 48 px label gives 36 / 48 = 0.75. The lower bound of
        // 1 for the width avoids a division by zero when the texts are empty.
        const qreal scale = std::min({1.0, (width() - 4.0) / std::max(1.0, widest), (height() - 4.0) / total});
        // The origin moves to the cell's centre before scaling, so the block shrinks towards the
        // middle. Starting y at minus half the total height centres the three lines vertically.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        qreal y = -total / 2;
        for (const Line &line : lines) {
            const QFontMetricsF metrics(line.font);
            painter.setFont(line.font);
            painter.setPen(line.color);
            // Twice the widest line, laid around x = 0: each line is centred and has room to
            // spare, so rounding in the font metrics cuts nothing off.
            painter.drawText(QRectF(-widest, y, widest * 2, metrics.height()), Qt::AlignCenter, line.text);
            y += metrics.height();
        }
    }

private:
    DayStaffing m_day;
    bool m_compact;
};

QWidget *staffingRow(const QList<DayStaffing> &days, bool compact)
{
    auto *row = new QWidget;
    row->setObjectName(u"staffing-row"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(compact ? kCompactStaffingDayGap : DesignTokens::kSpaceXs);
    // The same stretch for each day shares the width evenly, whatever the labels say.
    for (const DayStaffing &day : days)
        layout->addWidget(new StaffingDayCell(day, compact, row), 1);
    return row;
}

QList<DayStaffing> overviewStaffingDays(const QList<OverviewPlanMonth> &months, const QDate &today)
{
    // Maps each month to its plan for staffingDays. Two months are enough for the fourteen days
    // named in the card titles: counted from 25 January they end on 7 February. A month whose plan
    // is null is left out of the map instead of being stored as a null entry.
    QHash<YearMonth, MonthPlanPtr> plans;
    for (qsizetype i = 0; i < months.size() && i < 2; ++i) {
        if (months.at(i).plan)
            plans.insert(months.at(i).month, months.at(i).plan);
    }
    return staffingDays(today, plans);
}

// The content shared by every card that reads the station's months.
QWidget *planBased(ProviderScope &scope, qint64 stationId, const AsyncValue<QList<OverviewPlanMonth>> &value,
                   const std::function<QWidget *(const QList<OverviewPlanMonth> &)> &build)
{
    // A value wins over an error, so plans already shown stay when the async value also carries a
    // failure. An empty list counts as no value yet; builders may therefore call first() on the
    // list without checking it.
    if (value.hasValue() && !value.value().isEmpty())
        return build(value.value());
    if (value.hasError()) {
        // The retry runs long after this function has returned, so the lambda keeps a pointer to
        // the scope and not the local reference; the scope has to outlive the view.
        ProviderScope *held = &scope;
        return overviewFailureView([held, stationId] { reloadOverviewPlans(*held, stationId); });
    }
    return new OverviewLoading;
}

// A widget with a vertical layout and no margins, the base of most bodies here. Spacing between
// parts comes from the layout, the distance to the card's edge from OverviewCard.
QWidget *column(int spacing, QWidget *parent = nullptr)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// The cast is unchecked: pass only widgets made by column(), whose layout is known to be a
// QVBoxLayout.
QVBoxLayout *columnLayout(QWidget *widget)
{
    return static_cast<QVBoxLayout *>(widget->layout());
}

// The row of days above the sentence that sums them up.
QWidget *staffingBody(const QList<DayStaffing> &days, bool compact)
{
    QWidget *body = column(compact ? 6 : 10);
    columnLayout(body)->addWidget(staffingRow(days, compact));
    auto *sentence =
        textLabel(staffingSentence(days), cardText(compact ? 12 : 13, 400, true), body, {.color = colors().ink});
    sentence->setObjectName(u"staffing-sentence"_s);
    columnLayout(body)->addWidget(sentence);
    return body;
}

// The first matching case decides: over, short, no requirement, and otherwise in order. The check
// for a missing requirement only separates the quiet grey from the colour for a line that meets
// its number.
QColor dutyCountColor(const DutyLine &line)
{
    if (line.isOver())
        return colors().excessText;
    if (line.isShort())
        return colors().attentionText;
    if (!line.required)
        return colors().quietText;
    return colors().fineText;
}

// Upper limit for a label's minimum width. A label that needs 120 px gets 120 and is not cut; one
// that needs 240 px gets 180, so it can shrink to that and leave the rest to the names.
constexpr int kDutyLabelMinWidth = 180;

// Shift or text label at the left, names taking the free width, the count at the right. The index
// only goes into the object name, which makes each line of the card findable.
QWidget *dutyRow(const DutyLine &line, bool compact, int index)
{
    auto *row = new QWidget;
    row->setObjectName(u"duty-line-%1"_s.arg(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceS);
    if (line.shiftType) {
        layout->addWidget(ShiftChip::forType(*line.shiftType, {.size = ShiftChipSize::Small}, row), 0, Qt::AlignTop);
    } else {
        auto *label = new ElidedTextLabel(line.label, row);
        label->setObjectName(u"duty-label"_s);
        // The font has to be set before the minimum width is taken from sizeHint(), which measures
        // the text in the current font.
        label->setFont(styled(13, 600));
        // The whole label ("Kernzeit 07:00–15:30") where the row has room; cut, with its tool tip, only when not.
        label->setMinimumWidth(std::min(label->sizeHint().width(), kDutyLabelMinWidth));
        layout->addWidget(label, 0, Qt::AlignTop);
    }
    // Names wrap, but only up to two lines in a compact card and four otherwise, so one crowded
    // duty can't push the others out of sight. A dash stands for a duty without anyone.
    auto *names = new ClampedLabel(line.names.isEmpty() ? u"–"_s : line.names.join(u", "_s), compact ? 2 : 4, row);
    names->setObjectName(u"duty-names"_s);
    names->setFont(styled(13, 400));
    setTextColor(names, colors().ink);
    layout->addWidget(names, 1);
    // With a requirement the figure reads actual over required, for instance "2/3"; without one it
    // is the plain number of people, "2".
    const QString count = line.required ? u"%1/%2"_s.arg(line.actual).arg(*line.required) : QString::number(line.actual);
    auto *figure = textLabel(count, cardText(13, 700, true), row, {.color = dutyCountColor(line)});
    figure->setObjectName(u"duty-count"_s);
    figure->setWordWrap(false);
    layout->addWidget(figure, 0, Qt::AlignTop);
    return row;
}

// A zero part is dropped and one is put in the singular: 1 and 2 give "1 Verstoß · 2 Warnungen", 0
// and 3 give "3 Warnungen".
QString findingCountsText(qint64 violations, qint64 warnings)
{
    if (violations == 0 && warnings == 0)
        return u"Keine Verstöße oder Warnungen"_s;
    QStringList parts;
    if (violations > 0)
        parts << (violations == 1 ? u"1 Verstoß"_s : u"%1 Verstöße"_s.arg(violations));
    if (warnings > 0)
        parts << (warnings == 1 ? u"1 Warnung"_s : u"%1 Warnungen"_s.arg(warnings));
    return parts.join(u" · "_s);
}

// Whether the server sent findings with the plan: a plan read without them
// holds only zero counts and empty lists.
bool hasValidationData(const MonthPlanDto &plan)
{
    const ValidationDto &validation = plan.validation();
    const ValidationSummaryDto &summary = validation.summary();
    return summary.violations != 0 || summary.warnings != 0 || summary.unclear != 0 || summary.infos != 0
        || !validation.findings().isEmpty() || !validation.daySummaries().isEmpty()
        || !validation.employeeSummaries().isEmpty();
}

QWidget *findingCounts(const OverviewPlanMonth &month)
{
    qint64 violations = 0;
    qint64 warnings = 0;
    // The plan's own findings come first, but only if it carries any validation data; otherwise
    // its zeros would hide the counts of the month's summary, which is the second source.
    if (month.plan && hasValidationData(*month.plan)) {
        violations = month.plan->validation().summary().violations;
        warnings = month.plan->validation().summary().warnings;
    } else if (month.summary) {
        violations = month.summary->violations;
        warnings = month.summary->warnings;
    }
    // Violations outrank warnings: a month with one violation and five warnings takes the
    // violation colour.
    const QColor color = violations == 0 && warnings == 0 ? colors().fineText
                         : violations > 0                 ? colors().excessText
                                                          : colors().attentionText;
    auto *label = textLabel(findingCountsText(violations, warnings), cardText(13, 600, true), nullptr, {.color = color});
    label->setObjectName(u"plan-month-findings"_s);
    return label;
}

// selfId: the signed-in user, -1 without one.
QString progressText(const WritingProgress &progress, bool compact, qint64 selfId)
{
    QString text;
    if (!progress.current) {
        text = u"fertig · %1/%2"_s.arg(progress.done).arg(progress.total);
    } else {
        const bool self = progress.current->userId == selfId;
        text = overviewShortName(progress.current->displayName);
        if (!compact)
            text += u" schreibt"_s;
        if (self)
            text += u" (du)"_s;
        text += u" · %1/%2"_s.arg(progress.position).arg(progress.total);
    }
    if (progress.groupName)
        text = *progress.groupName + u" · "_s + text;
    return text;
}

QWidget *progressLine(const WritingProgress &progress, bool compact, qint64 selfId, int index)
{
    QWidget *line = column(4);
    line->setObjectName(u"writing-progress-%1"_s.arg(index));
    auto *text = new ClampedLabel(progressText(progress, compact, selfId), 2, line);
    text->setObjectName(u"writing-progress-text"_s);
    text->setFont(styled(13, 500, true));
    setTextColor(text, colors().ink);
    columnLayout(line)->addWidget(text);
    // Without turns there is nothing left to write, so the bar is full; this also avoids dividing
    // by zero. The bar counts finished turns while the text shows the current position, so the two
    // need not agree.
    const qreal fraction = progress.total == 0 ? 1.0 : qreal(progress.done) / progress.total;
    auto *bar = new ProgressBarLine(fraction, line);
    bar->setObjectName(u"writing-progress-bar"_s);
    columnLayout(line)->addWidget(bar);
    return line;
}

// The station's writing groups by number, named as the group editor names
// them; empty while the rotation is not in (the names sent stand then).
QMap<qint64, QString> editorGroupNames(ProviderScope &scope, qint64 stationId)
{
    // Only reads the rotation and doesn't subscribe to it. A caller whose text depends on these
    // names has to watch rotationProvider itself, as writingProgress and firstWriters do.
    QMap<qint64, QString> names;
    const AsyncValue<RotationDto> rotation = scope.read(rotationProvider(stationId));
    if (rotation.hasValue()) {
        for (const RotationGroupDto &group : rotation.value().namedGroups())
            names.insert(group.group, group.name);
    }
    return names;
}

QString monthKey(const YearMonth &month)
{
    // Pads the month to two digits, so March 2025 gives "2025-03"; used to build the object names
    // of the month cards.
    return u"%1-%2"_s.arg(month.year()).arg(month.month(), 2, 10, QChar(u'0'));
}

} // namespace

// --- Building blocks -------------------------------------------------------

OverviewCard::OverviewCard(const QString &title, QWidget *body, Options options, QWidget *parent)
    : QFrame(parent), m_titleText(title), m_body(body), m_highlighted(options.highlighted), m_compact(options.compact),
      m_onTap(std::move(options.onTap))
{
    // paintEvent draws background, border and focus ring by itself, so no style sheet background
    // is wanted underneath.
    setAttribute(Qt::WA_StyledBackground, false);
    const int padding = m_compact ? DesignTokens::kSpaceM : DesignTokens::kSpaceL;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, m_compact ? DesignTokens::kSpaceSM : DesignTokens::kSpaceML, padding, padding);
    m_column->setSpacing(options.spacing.value_or(m_compact ? DesignTokens::kSpaceS : DesignTokens::kSpaceM));
    auto *header = new QHBoxLayout;
    m_header = header;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(DesignTokens::kSpaceS);
    // Upper case is for the eye only: the accessible name set at the end keeps the title as it was
    // passed in.
    auto *titleLabel = new ElidedTextLabel(m_compact ? title.toUpper() : title, this);
    titleLabel->setObjectName(u"overview-card-title"_s);
    titleLabel->setFont(m_compact ? styled(11, 600, false, 0.5) : styled(15, 700));
    setTextColor(titleLabel, m_compact ? colors().quietText : colors().ink);
    m_title = titleLabel;
    header->addWidget(m_title, 1);
    if (options.trailing)
        header->addWidget(options.trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_column->addLayout(header);
    // m_body is never null from here on, which setBody relies on. Subclasses that need their own
    // members to build content pass nullptr and fill the card from their constructor.
    if (!m_body)
        m_body = new QWidget;
    m_column->addWidget(m_body);
    // The stretch takes the spare height when the card is made taller than its content, as beside
    // a longer card in a row, and keeps the body at the top.
    m_column->addStretch(1);
    // Only a card with an action shows the hand cursor, takes focus and is announced as pressable;
    // the others stay out of the Tab order.
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        exposeAsPressable(this);
    }
    setAccessibleName(title);
}

void OverviewCard::setBody(QWidget *body)
{
    QWidget *old = m_body;
    m_body = body ? body : new QWidget;
    // replaceWidget hands back the layout item of the old widget, which the caller then owns,
    // hence the delete. The old widget is not deleted by this and goes to retireContent in the
    // next step. The new body takes the same place, above the stretch.
    delete m_column->replaceWidget(old, m_body);
    retireContent(old);
}

void OverviewCard::setTitle(const QString &title)
{
    m_titleText = title;
    // The constructor stores an ElidedTextLabel in m_title, so the cast holds as long as that
    // stays the only assignment. The upper case of compact cards is applied here again.
    static_cast<ElidedTextLabel *>(m_title)->setFullText(m_compact ? title.toUpper() : title);
    setAccessibleName(title);
}

void OverviewCard::addTrailing(QWidget *control)
{
    // Adds to the right of what is already in the header and replaces nothing: a second call
    // leaves two controls side by side.
    m_header->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void OverviewCard::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    // Only colour and width of the painted border change, so a repaint is enough and the layout
    // stays as it is.
    update();
}

void OverviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CardDecoration card = DesignTokens::of(this).cardDecoration(
        DesignTokens::of(this).canvas(), m_highlighted ? colors().highlightBorder : colors().cardBorder, 8);
    card.borderWidth = m_highlighted ? 1.5 : 1;
    card.paint(painter, QRectF(rect()));
    paintFocusRing(painter, *this, card.radius);
}

void OverviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Same rule as in TapFrame: left button, released within the card. A card without an action
    // does nothing here and leaves the event to the base class.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

void OverviewCard::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

OverviewLoading::OverviewLoading(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"overview-loading"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SkeletonRows(2, false, 0, this));
}

OverviewNote::OverviewNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"overview-note"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = textLabel(text, cardText(12, 400), this, {.color = colors().quietText});
    layout->addWidget(m_label);
}

QString OverviewNote::text() const
{
    return m_label->text();
}

// The action is moved into the connection and lives as long as the button; an empty one makes the
// click do nothing. The size policy keeps the link from growing beyond its text, so the clickable
// area doesn't stretch across the card.
OverviewLink::OverviewLink(const QString &label, std::function<void()> action, std::optional<Icon> icon, QWidget *parent)
    : QPushButton(label, parent)
{
    setThemeVariant(this, ThemeVariant::TextButton);
    setFont(styled(13, 600));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Own sheet: a link in the overview's colour, flush at the start.
    setStyleSheet(u"QPushButton { color: %1; padding: 2px 4px 2px 0px; min-height: 0px; }"_s.arg(colorToHex(colors().link)));
    if (icon) {
        setIcon(tintedIcon(*icon, colors().link));
        setIconSize(QSize(16, 16));
    }
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// Takes the retry as a function, so the view needs to know neither the scope nor the station;
// planBased supplies the reload.
QWidget *overviewFailureView(std::function<void()> retry, QWidget *parent)
{
    QWidget *view = column(4, parent);
    view->setObjectName(u"overview-failure"_s);
    columnLayout(view)->addWidget(new OverviewNote(u"Die Dienstpläne konnten nicht geladen werden."_s, view));
    auto *link = new OverviewLink(u"Erneut versuchen"_s, std::move(retry), std::nullopt, view);
    link->setObjectName(u"overview-retry"_s);
    columnLayout(view)->addWidget(link, 0, Qt::AlignLeft);
    return view;
}

// --- Heute im Dienst -------------------------------------------------------

TodayOnDutyCard::TodayOnDutyCard(ProviderScope &scope, qint64 stationId, bool compact, QWidget *parent)
    : OverviewCard(u"Heute im Dienst"_s, new OverviewLoading, {.compact = compact}, parent), m_scope(&scope),
      m_stationId(stationId)
{
    setObjectName(u"overview-today"_s);
    watchProvider(this, scope, overviewPlansProvider(stationId),
                  [this](const AsyncValue<QList<OverviewPlanMonth>> &months) { rebuild(months); });
}

void TodayOnDutyCard::rebuild(const AsyncValue<QList<OverviewPlanMonth>> &months)
{
    setBody(planBased(*m_scope, m_stationId, months, [this](const auto &value) { return content(value); }));
}

QWidget *TodayOnDutyCard::content(const QList<OverviewPlanMonth> &months)
{
    // planBased calls this only with a non-empty list. The first entry is taken as the month that
    // contains today.
    const OverviewPlanMonth &first = months.first();
    const QString month = monthName(first.month.month());
    // No plan has two meanings: with a summary the month exists and only its plan is absent, so
    // the note speaks of loading; without a summary there is no plan for the month yet.
    if (!first.plan) {
        return new OverviewNote(first.summary ? u"Der Plan für "_s + month + u" konnte nicht geladen werden."_s
                                              : u"Für "_s + month + u" gibt es noch keinen Plan."_s);
    }
    const TodayOnDuty duty = todayOnDuty(*first.plan, todayOf(*m_scope));
    QWidget *body = column(isCompact() ? 6 : 8);
    if (duty.lines.isEmpty())
        columnLayout(body)->addWidget(new OverviewNote(u"Heute ist niemand eingeteilt."_s, body));
    for (int i = 0; i < duty.lines.size(); ++i)
        columnLayout(body)->addWidget(dutyRow(duty.lines.at(i), isCompact(), i));
    if (!duty.sick.isEmpty()) {
        // The compact card only gives the number, such as "2 krank", while the full one lists the
        // names.
        const QString text = isCompact() ? u"%1 krank"_s.arg(duty.sick.size()) : u"Krank: "_s + duty.sick.join(u", "_s);
        columnLayout(body)->addWidget(
            toneBox(u"overview-sick"_s, text, colors().sickFill, colors().sickBorder, colors().sickText));
    }
    return body;
}

// --- Plan months -----------------------------------------------------------

PlanMonthCard::PlanMonthCard(ProviderScope &scope, qint64 stationId, OverviewPlanMonth month, bool compact, QWidget *parent)
    : OverviewCard(compact ? monthName(month.month.month()) : formatYearMonth(month.month), nullptr,
                   {.trailing = nullptr,
                    .highlighted = month.status() == PlanStatus::Writing,
                    .compact = compact,
                    .spacing = std::nullopt,
                    .onTap = compact ? std::function<void()>([this] { openPlanMonth(this, *m_scope, m_month.month); })
                                     : std::function<void()>()},
                   parent),
      m_scope(&scope), m_stationId(stationId), m_month(std::move(month))
{
    setObjectName(u"plan-month-"_s + monthKey(m_month.month));
    // Has to come after the initialiser list, since content() reads m_month and m_scope.
    setBody(content());
}

// Meant to run once per card: in the full size it adds the status to the header through
// addTrailing, and a second run would add another. New data therefore gets a new card, as
// OverviewPlansRow does it.
QWidget *PlanMonthCard::content()
{
    const std::optional<PlanStatus> status = m_month.status();
    QWidget *statusDisplay = status ? static_cast<QWidget *>(planStatusChip(*status, isCompact()))
                                    : static_cast<QWidget *>(notStartedPill(isCompact()));
    QWidget *body = column(8);
    if (isCompact()) {
        columnLayout(body)->addWidget(statusDisplay, 0, Qt::AlignLeft);
    } else {
        addTrailing(statusDisplay);
    }
    // Each status has its own middle part: no plan shows who would begin, writing shows the
    // progress, review a note with the findings, and the remaining statuses the findings alone.
    // Only the writing case needs the plan itself and says so when it is absent.
    if (!status) {
        columnLayout(body)->addWidget(firstWriters());
    } else if (*status == PlanStatus::Writing) {
        if (!m_month.plan) {
            columnLayout(body)->addWidget(new OverviewNote(u"Der Plan konnte nicht geladen werden."_s, body));
        } else {
            columnLayout(body)->addWidget(writingProgress());
        }
    } else if (*status == PlanStatus::InReview) {
        columnLayout(body)->addWidget(new OverviewNote(u"Alle sind fertig – der Plan wartet auf die Freigabe."_s, body));
        columnLayout(body)->addWidget(findingCounts(m_month));
    } else {
        columnLayout(body)->addWidget(findingCounts(m_month));
    }
    // Independent of the status above. The text below dereferences the deadline, so this relies on
    // deadlineOverdue answering true only for a plan that has one.
    if (m_month.plan && deadlineOverdue(*m_month.plan, todayOf(*m_scope))) {
        auto *line = new QWidget(body);
        line->setObjectName(u"plan-month-overdue"_s);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DesignTokens::kSpaceXs);
        row->addWidget(iconLabel(Icon::Schedule, colors().attentionText, 14, line), 0, Qt::AlignTop);
        auto *text = textLabel(u"Planungsfrist (R09) seit "_s + formatDayMonth(*m_month.plan->deadline()) + u" überschritten"_s,
                               cardText(12, 500), line, {.color = colors().attentionText});
        text->setObjectName(u"plan-month-overdue-text"_s);
        row->addWidget(text, 1);
        columnLayout(body)->addWidget(line);
    }
    // A compact card has no link, because the whole card is the tap target there.
    if (!isCompact()) {
        // An empty optional compares unequal to any status, so a month without a plan counts as
        // not finished and gets "Zum Plan".
        const bool finished = status == PlanStatus::Released || status == PlanStatus::Closed;
        auto *link = new OverviewLink(finished ? u"Plan ansehen"_s : u"Zum Plan"_s,
                                      [this] { openPlanMonth(this, *m_scope, m_month.month); }, Icon::ArrowForward, body);
        link->setObjectName(u"plan-month-open"_s);
        // One per month: each names the month it opens.
        link->setAccessibleName(link->text() + u": "_s + formatYearMonth(m_month.month));
        columnLayout(body)->addWidget(link, 0, Qt::AlignLeft);
    }
    return body;
}

// Called only when m_month.plan is set, which the lambda relies on each time it runs.
QWidget *PlanMonthCard::writingProgress()
{
    QWidget *box = column(8);
    // Clears and refills the box, so it can run again when the rotation arrives or changes. The
    // signed-in user is read on each run; -1 stands for nobody and turns off the "(du)" mark.
    const auto show = [this, box] {
        ContentSlot(columnLayout(box)).clear();
        const auto session = m_scope->read(sessionProvider);
        const qint64 self = session ? session->user.id : -1;
        const QMap<qint64, QString> names =
            m_month.plan->isGrouped() ? editorGroupNames(*m_scope, m_stationId) : QMap<qint64, QString>{};
        QList<WritingProgress> progress = writingProgressOf(*m_month.plan);
        for (int i = 0; i < progress.size(); ++i) {
            WritingProgress &line = progress[i];
            // The group editor's name replaces the one sent with the plan; if the editor's list
            // doesn't know the group, the sent name stays.
            if (line.group && names.contains(*line.group))
                line.groupName = names.value(*line.group);
            columnLayout(box)->addWidget(progressLine(line, isCompact(), self, i));
        }
    };
    show();
    // Only a grouped plan shows names from the rotation, so an ungrouped one subscribes to
    // nothing. The watch is tied to the box, the widget that its callback refills.
    if (m_month.plan->isGrouped())
        watchProvider(box, *m_scope, rotationProvider(m_stationId), [show](const AsyncValue<RotationDto> &) { show(); }, false);
    return box;
}

QWidget *PlanMonthCard::firstWriters()
{
    QWidget *box = column(4);
    box->setObjectName(u"plan-month-first-writers"_s);
    columnLayout(box)->addWidget(new OverviewNote(u"Noch kein Plan."_s, box));
    auto *lines = new QWidget(box);
    auto *linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(DesignTokens::kSpaceXxs);
    columnLayout(box)->addWidget(lines);
    // The lambda below gets copies of month, station and key and doesn't capture the card. The
    // widgets it points to are the very ones its watches are tied to.
    const YearMonth month = m_month.month;
    const RotationPreviewKey key{m_stationId, month, 1};
    ProviderScope *scope = m_scope;
    const qint64 stationId = m_stationId;
    const auto show = [lines, linesLayout, month, scope, stationId, key] {
        const AsyncValue<QList<RotationMonthDto>> preview = scope->read(rotationPreviewProvider(key));
        // Cleared before the early returns, so names from an earlier preview don't stay when the
        // new one is empty or has failed.
        ContentSlot(linesLayout).clear();
        if (!preview.hasValue() || preview.value().isEmpty())
            return;
        const QList<RotationMonthDto> &months = preview.value();
        // Looks for the card's own month in the preview and falls back to the first entry if none
        // matches. The list is known not to be empty at this point.
        const auto it = std::find_if(months.begin(), months.end(), [&](const RotationMonthDto &m) {
            return m.year == month.year() && m.month == month.month();
        });
        const RotationMonthDto &shown = it != months.end() ? *it : months.first();
        QStringList writers;
        // With groups there is one line per group that has a first writer, the group's name in
        // front; groups without one are skipped. The single writer counts only when there are no
        // groups.
        if (!shown.groups.isEmpty()) {
            const QMap<qint64, QString> names = editorGroupNames(*scope, stationId);
            for (const RotationMonthGroupDto &group : shown.groups) {
                if (group.firstWriter)
                    writers << names.value(group.group, group.name) + u" · "_s
                                   + overviewShortName(group.firstWriter->displayName);
            }
        } else if (shown.firstWriter) {
            writers << overviewShortName(shown.firstWriter->displayName);
        }
        // The heading is added only once a writer is known, so it never stands above an empty
        // list.
        if (writers.isEmpty())
            return;
        auto *heading = textLabel(u"Beginnt zu schreiben:"_s, cardText(12, 400), lines,
                                  {.color = colors().quietText});
        linesLayout->addWidget(heading);
        for (const QString &writer : writers) {
            auto *label = textLabel(writer, cardText(13, 600), lines, {.color = colors().ink});
            label->setObjectName(u"first-writer"_s);
            linesLayout->addWidget(label);
        }
    };
    // Two sources, one function: the preview brings the writers, the rotation the group names.
    // Both callbacks ignore their argument, and show reads the current values itself, so it
    // doesn't matter which of them arrives first.
    watchProvider(lines, *m_scope, rotationPreviewProvider(key), [show](const AsyncValue<QList<RotationMonthDto>> &) { show(); });
    watchProvider(lines, *m_scope, rotationProvider(m_stationId), [show](const AsyncValue<RotationDto> &) { show(); }, false);
    return box;
}

OverviewPlansRow::OverviewPlansRow(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_stationId(stationId)
{
    setObjectName(u"overview-plans-row"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, overviewPlansProvider(stationId),
                  [this](const AsyncValue<QList<OverviewPlanMonth>> &months) { rebuild(months); });
    // "(du)" follows the signed-in user.
    watchProvider(
        this, scope, sessionProvider,
        [this](const std::optional<Session> &) { rebuild(m_scope->read(overviewPlansProvider(m_stationId))); }, false);
}

void OverviewPlansRow::rebuild(const AsyncValue<QList<OverviewPlanMonth>> &value)
{
    // Nothing to remove on the first run. Later the old content leaves the layout before it is
    // retired, so old and new never share the space.
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
    }
    ProviderScope *scope = m_scope;
    const qint64 stationId = m_stationId;
    m_content = planBased(*m_scope, m_stationId, value, [scope, stationId](const QList<OverviewPlanMonth> &months) -> QWidget * {
        // The months are captured by value because the box keeps the builder and calls it with the
        // width class, at a time when the list passed in here may be gone.
        return new BreakpointBox(kBreakpoint, [scope, stationId, months](bool wide) -> QWidget * {
            auto *holder = new QWidget;
            holder->setObjectName(wide ? u"overview-plans-side-by-side"_s : u"overview-plans-stacked"_s);
            QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(holder))
                                      : static_cast<QBoxLayout *>(new QVBoxLayout(holder));
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(kRowGap);
            for (const OverviewPlanMonth &month : months) {
                auto *card = new PlanMonthCard(*scope, stationId, month, false, holder);
                // Side by side the cards ignore their own width hint, so the equal stretch gives
                // them the same width even if one has longer texts.
                if (wide)
                    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                layout->addWidget(card, 1);
            }
            return holder;
        });
    });
    m_layout->addWidget(m_content);
}

// --- Staffing --------------------------------------------------------------

StaffingDaysCard::StaffingDaysCard(ProviderScope &scope, qint64 stationId, std::function<void()> openRules, QWidget *parent)
    : OverviewCard(u"Besetzung · nächste 14 Tage"_s, new OverviewLoading,
                   {.trailing = new OverviewLink(u"Regeln"_s, std::move(openRules))}, parent),
      m_scope(&scope), m_stationId(stationId)
{
    setObjectName(u"overview-staffing"_s);
    // Has to run before the watch below, which can bring a retry link into the body: until then
    // the link in the header is the one that findChild meets.
    if (auto *rules = findChild<OverviewLink *>())
        rules->setObjectName(u"overview-staffing-rules"_s);
    watchProvider(this, scope, overviewPlansProvider(stationId),
                  [this](const AsyncValue<QList<OverviewPlanMonth>> &months) { rebuild(months); });
}

void StaffingDaysCard::rebuild(const AsyncValue<QList<OverviewPlanMonth>> &value)
{
    ProviderScope *scope = m_scope;
    // Today is asked for inside the builder, on each rebuild, and not kept from the time the card
    // was made.
    setBody(planBased(*m_scope, m_stationId, value, [scope](const QList<OverviewPlanMonth> &months) {
        return staffingBody(overviewStaffingDays(months, todayOf(*scope)), false);
    }));
}

// The narrow form of StaffingDaysCard: the same days and the same sentence, but smaller cells and
// a tap on the whole card in place of the rules link.
StaffingStripCompact::StaffingStripCompact(ProviderScope &scope, qint64 stationId, std::function<void()> onTap, QWidget *parent)
    : OverviewCard(u"Besetzung · 14 Tage"_s, new OverviewLoading, {.compact = true, .onTap = std::move(onTap)}, parent),
      m_scope(&scope), m_stationId(stationId)
{
    setObjectName(u"overview-staffing-compact"_s);
    watchProvider(this, scope, overviewPlansProvider(stationId),
                  [this](const AsyncValue<QList<OverviewPlanMonth>> &months) { rebuild(months); });
}

void StaffingStripCompact::rebuild(const AsyncValue<QList<OverviewPlanMonth>> &value)
{
    ProviderScope *scope = m_scope;
    setBody(planBased(*m_scope, m_stationId, value, [scope](const QList<OverviewPlanMonth> &months) {
        return staffingBody(overviewStaffingDays(months, todayOf(*scope)), true);
    }));
}

// --- Neue Kollegen ---------------------------------------------------------

NewColleaguesCard::NewColleaguesCard(ProviderScope &scope, qint64 organizationId, qint64 stationId, QString stationName,
                                     std::function<void()> openTeam, bool compact, QWidget *parent)
    : OverviewCard(u"Neue Kollegen"_s, nullptr, {.compact = compact}, parent), m_scope(&scope),
      m_organizationId(organizationId), m_stationId(stationId), m_stationName(std::move(stationName)),
      m_openTeam(std::move(openTeam))
{
    setObjectName(u"overview-new-colleagues"_s);
    // The order matters: buildBody creates the layouts m_codes and m_hint, and the two calls after
    // it attach their watches to the widgets that hold them.
    setBody(buildBody());
    refreshCodes();
    refreshHint();
}

QWidget *NewColleaguesCard::buildBody()
{
    QWidget *body = column(10);

    auto *intro = new QWidget(body);
    auto *introRow = new QHBoxLayout(intro);
    introRow->setContentsMargins(0, 0, 0, 0);
    introRow->setSpacing(DesignTokens::kSpaceSM);
    auto *tile = iconLabel(Icon::PersonAdd, colors().link, 20, intro);
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    // A label doesn't paint its palette background by itself; auto fill turns that on, and the
    // Window colour below gives the tile its tint.
    tile->setAutoFillBackground(true);
    QPalette tilePalette = tile->palette();
    tilePalette.setColor(QPalette::Window, colors().tileFill);
    tile->setPalette(tilePalette);
    introRow->addWidget(tile, 0, Qt::AlignTop);
    introRow->addWidget(
        textLabel(u"Login-Code als Brief, PDF oder QR"_s, cardText(13, 400), intro, {.color = colors().ink}), 1);
    columnLayout(body)->addWidget(intro);

    auto *create = new QPushButton(u"Login-Codes erstellen"_s, body);
    create->setObjectName(u"new-colleagues-create"_s);
    setThemeVariant(create, ThemeVariant::FilledButton);
    create->setIcon(tintedIcon(Icon::QrCode, DesignTokens::of().textOnAccent()));
    connect(create, &QPushButton::clicked, this, [this] {
        showQuickLoginCodes(this, *m_scope, m_organizationId, m_stationId, m_stationName);
    });
    columnLayout(body)->addWidget(create, 0, Qt::AlignLeft);

    columnLayout(body)->addWidget(
        textLabel(u"Offene Codes"_s, cardText(12, 600), body, {.color = colors().quietText}));
    // Codes and hint each get a container of their own, so either list can be cleared and refilled
    // without touching the other or the buttons around them.
    auto *codes = new QWidget(body);
    codes->setObjectName(u"new-colleagues-codes"_s);
    m_codes = new QVBoxLayout(codes);
    m_codes->setContentsMargins(0, 0, 0, 0);
    m_codes->setSpacing(DesignTokens::kSpaceXsS);
    columnLayout(body)->addWidget(codes);

    auto *hint = new QWidget(body);
    m_hint = new QVBoxLayout(hint);
    m_hint->setContentsMargins(0, 0, 0, 0);
    columnLayout(body)->addWidget(hint);

    auto *all = new OverviewLink(u"Alle Login-Codes"_s,
                                 [this] { openLoginCodesOverview(this, *m_scope, m_organizationId, m_stationId); },
                                 Icon::ArrowForward, body);
    all->setObjectName(u"new-colleagues-all-codes"_s);
    columnLayout(body)->addWidget(all, 0, Qt::AlignLeft);
    return body;
}

// Sets up a lasting watch in spite of its name; the list then updates itself. A second call would
// add a second watch on the same container.
void NewColleaguesCard::refreshCodes()
{
    const LoginCodeQuery query{m_organizationId, LoginCodeStatus::Active, m_stationId, std::nullopt};
    watchProvider(m_codes->parentWidget(), *m_scope, loginCodesProvider(query),
                  [this](const AsyncValue<QList<LoginCodeDto>> &codes) {
                      ContentSlot(m_codes).clear();
                      QWidget *holder = m_codes->parentWidget();
                      // The error note appears only when there is no value at all; codes that are
                      // already known stay listed.
                      if (!codes.hasValue()) {
                          if (codes.hasError())
                              m_codes->addWidget(new OverviewNote(u"Offene Codes konnten nicht geladen werden."_s, holder));
                          else
                              m_codes->addWidget(new OverviewLoading(holder));
                          return;
                      }
                      QList<LoginCodeDto> open;
                      for (const LoginCodeDto &code : codes.value()) {
                          // Narrows the answer to personal invitations that are still active. A
                          // code without a station is kept as well, since it isn't bound to
                          // another one.
                          if (code.kind == LoginCodeKind::PersonalInvite && code.status == LoginCodeStatus::Active
                              && (!code.stationId || *code.stationId == m_stationId))
                              open << code;
                      }
                      if (open.isEmpty()) {
                          m_codes->addWidget(new OverviewNote(u"Keine offenen Codes."_s, holder));
                          return;
                      }
                      const QDate today = todayOf(*m_scope);
                      for (qsizetype i = 0; i < open.size() && i < kListedCodes; ++i) {
                          auto *row = new QWidget(holder);
                          row->setObjectName(u"open-code-%1"_s.arg(open.at(i).id));
                          auto *line = new QHBoxLayout(row);
                          line->setContentsMargins(0, 0, 0, 0);
                          line->setSpacing(DesignTokens::kSpaceXsS);
                          line->addWidget(iconLabel(Icon::Key, colors().quietText, 16, row), 0, Qt::AlignTop);
                          auto *text = new ClampedLabel(openInviteText(open.at(i), today), 2, row);
                          text->setObjectName(u"open-code-text"_s);
                          text->setFont(styled(13, 400));
                          setTextColor(text, colors().ink);
                          line->addWidget(text, 1);
                          m_codes->addWidget(row);
                      }
                      // The remainder is counted from the filtered list, so codes dropped above
                      // don't show up in the number.
                      if (open.size() > kListedCodes) {
                          auto *more = new OverviewNote(u"und %1 weitere"_s.arg(open.size() - kListedCodes), holder);
                          more->setObjectName(u"open-codes-more"_s);
                          m_codes->addWidget(more);
                      }
                  });
}

void NewColleaguesCard::refreshHint()
{
    watchProvider(m_hint->parentWidget(), *m_scope, stationMembersProvider(m_stationId),
                  [this](const AsyncValue<QList<StationMemberDto>> &members) {
                      ContentSlot(m_hint).clear();
                      if (!members.hasValue())
                          return;
                      // Only the number of incomplete members is used. At zero the container stays
                      // empty after the clearing above, and the hint is gone as soon as the last
                      // gap is filled.
                      const qsizetype count = teamOverview(members.value()).incomplete.size();
                      if (count == 0)
                          return;
                      const QString text = count == 1
                          ? u"1 Person im Team ohne Wochenstunden oder Qualifikation"_s
                          : u"%1 Personen im Team ohne Wochenstunden oder Qualifikation"_s.arg(count);
                      const OverviewColors &c = colors();
                      // The lambda reads m_openTeam when tapped and goes through runTap, so the
                      // box is pressable even when no action was passed and then does nothing.
                      m_hint->addWidget(toneBox(u"new-colleagues-hint"_s, text, c.shortFill, c.shortBorder, c.shortText,
                                                [this] { runTap(m_openTeam); }));
                  });
}

// --- Navigation and texts --------------------------------------------------

void openPlanMonth(QWidget *context, ProviderScope &scope, YearMonth month)
{
    Q_UNUSED(context);
    // The month is chosen before the navigation, so the plan location is entered with the right
    // month already set.
    scope.controller(planMonthProvider).set(month);
    scope.read(appRouterProvider)->go(u"/plan"_s);
}

QString openInviteText(const LoginCodeDto &code, const QDate &today)
{
    // The name from the prefill comes first, then the code's display name unless it is blank, and
    // "ohne Namen" last.
    std::optional<QString> name = code.prefill ? code.prefill->displayName() : std::nullopt;
    if (!name && code.displayName && !code.displayName->trimmed().isEmpty())
        name = code.displayName;
    QString text = name ? overviewShortName(*name) : u"ohne Namen"_s;
    if (code.prefill && code.prefill->qualification)
        text += u" · "_s + enumLabel(*code.prefill->qualification);
    // Counts calendar days, not spans of 24 hours, and in local time: an expiry at 22:30 UTC on 4
    // May is already 5 May at UTC+2, so on 3 May the text says "2 Tage". A code that expires on
    // today's date gives 0 and reads "läuft heute ab".
    const qint64 days = today.daysTo(code.expiresAt.toLocalTime().date());
    const QString left = days == 1 ? u"1 Tag"_s : days > 1 ? u"%1 Tage"_s.arg(days) : u"läuft heute ab"_s;
    return text + u" – noch nicht eingelöst · "_s + left;
}
