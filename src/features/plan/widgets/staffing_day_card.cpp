/*
 * Builds the card about one day's staffing and shows it as a hover over the roster grid. The free
 * functions sort the day's statuses into over, under and fulfilled and derive the texts, the badge
 * and the window bar from them; StaffingDayCard lays these out once in its constructor, so a new
 * hover request builds a new card. attachStaffingHover ties this to a grid: a request reads the
 * held plan, gathers statuses, people and severity of the day, and passes the card to
 * StaffingHover, which places it and owns it until the next card or the end of the hover. Colours
 * go through StaffingTone, so badge and rows of equal weight match.
 */
#include "features/plan/widgets/staffing_day_card.h"

#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/models/validation_models.h"
#include "core/models/wire_enum.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/icons.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/widget_palette.h"
#include "features/plan/held_plan.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/roster_grid_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProblemLinesGap = 3;
constexpr int kMinutesPerDay = 1440;
constexpr int kCardPadding = 14;
constexpr int kMaxDots = 10;
constexpr int kDotSize = 9;
constexpr int kDotGap = 3;
constexpr int kHoverSideMargin = 8;
constexpr int kHoverDistance = 6;
// The gap to the control plus the margin at the window edge, 6 + 8: a card cut to the remaining
// room ends 8 px before the edge.
constexpr int kHoverRoom = 14;
constexpr int kHoverMinHeight = 120;

// The position of the last ": " when it is not at the start, else none.
std::optional<qsizetype> boundSeparator(const QString &label)
{
    // Taking the last separator lets a rule name contain ": " itself: "A: B: mind. 2" splits into
    // "A: B" and "mind. 2". A separator at the start would leave an empty name, so such a label
    // stays whole.
    const qsizetype at = label.lastIndexOf(u": "_s);
    return at > 0 ? std::optional<qsizetype>(at) : std::nullopt;
}

// Negative when the span passes midnight: 22:00 to 06:00 gives 360 - 1320 = -960. The callers add
// a day, which makes it 480.
int minutesBetween(const LocalTime &from, const LocalTime &to)
{
    return to.minutesSinceMidnight() - from.minutesSinceMidnight();
}

// Text and fill colour the pills; dot colours the staff dots and the gaps in the window bar.
struct Tone {
    QColor text;
    QColor fill;
    QColor dot;
};

Tone toneColors(StaffingTone tone)
{
    const ReviewColors &c = DesignTokens::of().review();
    switch (tone) {
    case StaffingTone::Violation:
        return {c.violationText, c.violationFill, c.violationDot};
    case StaffingTone::Warning:
        return {c.warningText, c.warningFill, c.warningDot};
    case StaffingTone::Fulfilled:
        // Leaves the switch for the shared return, so a value outside the enum also gets a defined
        // colour.
        break;
    }
    return {c.fulfilledText, c.fulfilledFill, c.fulfilledMark};
}

Pill *pill(const QString &text, const Tone &tone, QWidget *parent)
{
    return new Pill({.text = text,
                      .tone = {tone.fill, tone.text, QColor()},
                      .metrics = PillMetrics{.role = TextRole::LabelMedium,
                                             .fontSize = 12,
                                             .weight = 700,
                                             .padX = 11,
                                             .padY = 1,
                                             .tabular = true}},
                     parent);
}

// Staff against a bound as dots: filled for those there (grey within the
// bound, the fill colour above it), hollow rings for those missing.
class Dots final : public QWidget {
public:
    Dots(qint64 shown, qint64 bound, QColor fill, QColor ring, QWidget *parent)
        : QWidget(parent), m_shown(shown), m_bound(bound), m_fill(std::move(fill)), m_ring(std::move(ring))
    {
        setObjectName(u"staffing-card-dots"_s);
    }

    [[nodiscard]] int count() const
    {
        // The larger number leaves room for missing and surplus staff alike: 2 of 3 gives two
        // filled dots and a ring, 4 against a bound of 3 gives three grey dots and a coloured one.
        // Above kMaxDots no dots are drawn at all, and the count beside them has to do.
        const qint64 count = std::max(m_shown, m_bound);
        return count > kMaxDots ? 0 : int(count);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        const int n = count();
        // Gaps lie between dots, so three dots take 3 * 9 + 2 * 3 = 33 px. Zero is handled apart
        // because the formula would give a negative width.
        return {n == 0 ? 0 : n * kDotSize + (n - 1) * kDotGap, kDotSize};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal top = (height() - kDotSize) / 2.0;
        for (int i = 0; i < count(); ++i) {
            const QRectF box(i * (kDotSize + kDotGap), top, kDotSize, kDotSize);
            if (i < m_shown) {
                painter.setPen(Qt::NoPen);
                // Indexes below the bound are the expected staff; filled dots from the bound on
                // are the surplus and take the warning colour.
                painter.setBrush(i < m_bound ? DesignTokens::of().review().staffDot : m_fill);
                painter.drawEllipse(box);
            } else {
                painter.setPen(QPen(m_ring, 1.5));
                painter.setBrush(Qt::NoBrush);
                // Drawn half a pen width further in, since the pen straddles the outline and a
                // ring of 1.5 px would otherwise spill over its 9 px box.
                painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
            }
        }
    }

private:
    qint64 m_shown;
    qint64 m_bound;
    QColor m_fill;
    QColor m_ring;
};

// Paints a WindowBar, whose segments are minutes from the window's start, stretched to whatever
// width the layout gives.
class WindowBarView final : public QWidget {
public:
    WindowBarView(WindowBar bar, QColor gapColor, QWidget *parent)
        : QWidget(parent), m_bar(std::move(bar)), m_gap(std::move(gapColor))
    {
        setFixedHeight(14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The half pixel puts the 1 px outline on whole pixels, so it stays sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Pixels per minute; a bar without length gets 0 instead of a division by zero.
        const qreal scale = m_bar.length > 0 ? box.width() / m_bar.length : 0;
        for (const WindowSegment &segment : m_bar.segments) {
            const QRectF part(box.left() + segment.from * scale, box.top(), (segment.to - segment.from) * scale,
                              box.height());
            painter.fillRect(part, segment.gap ? m_gap : DesignTokens::of().review().coveredWindow);
        }
        // The outline comes last because the segments fill the box right up to its edge.
        painter.setPen(QPen(DesignTokens::of().review().windowOutline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }

private:
    WindowBar m_bar;
    QColor m_gap;
};

// The stretches put the first label at the left, the last at the right and the others at even
// distances. A label in between therefore does not mark its minute on the bar above.
QWidget *windowLabels(const QStringList &labels, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const TextStyle small = DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::LabelSmall));
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0)
            layout->addStretch(1);
        layout->addWidget(textLabel(labels.at(i), small, row, {.color = widgetColors().slate, .wrap = false}));
    }
    return row;
}

// Returns the titled box and hands out its column through rows, which must not be null. Rows added
// to that column become children of the box, even if they were created with another parent.
QWidget *section(const QString &title, const QColor &color, int spacing, QWidget *parent, QVBoxLayout **rows)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    const TextStyle label = DesignTokens::of().textStyle(TextRole::LabelSmall).withWeight(700);
    column->addWidget(textLabel(title, label, box, {.color = color, .wrap = false}));
    *rows = column;
    return box;
}

// Two layouts share this function: a rule about numbers gets name, dots, count and reason and
// returns early; a time window gets its bar and a line per gap. Too many staff is shown as a
// violation whatever severe says, while a shortage follows severe.
QWidget *problemRow(const StaffingStatusDto &status, const StaffingDayPeople &people, bool severe, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    const bool over = isOverStaffed(status);
    const Tone tone = toneColors(over || severe ? StaffingTone::Violation : StaffingTone::Warning);
    auto *row = new QWidget(parent);
    row->setObjectName(u"staffing-card-problem-"_s + status.label);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kProblemLinesGap);
    // The sign tells surplus from shortage: "+1" is one too many, and a true minus sign with 1
    // means one is missing.
    const QString delta = over ? u"+"_s + QString::number(excessStaff(status))
                               : u"\u2212"_s + QString::number(missingStaff(status));
    const TextStyle strong = t.textStyle(TextRole::BodyMedium).withWeight(600);
    const TextStyle muted = t.textStyle(TextRole::BodySmall);
    const QColor slate = widgetColors().slate;

    auto *first = new QHBoxLayout;
    first->setSpacing(DesignTokens::kSpaceS);
    if (!isWindowRequirement(status)) {
        auto *name = textLabel(staffingRuleName(status), strong, row, {.color = widgetColors().ink, .wrap = false});
        first->addWidget(name, 1);
        // A surplus sets everyone present against the maximum, a shortage sets the counted staff
        // against the requirement. The count text below uses the same pairs, so dots and numbers
        // must be changed together.
        first->addWidget(new Dots(over ? status.actual : countedStaff(status),
                                  over ? status.maximum.value_or(0) : status.required, tone.dot, tone.dot, row));
        const QString count = QString::number(over ? status.actual : countedStaff(status)) + u" · "_s
            + (over ? u"max. "_s + QString::number(status.maximum.value_or(0)) : staffingRuleBound(status));
        auto *countLabel = textLabel(count, DesignTokens::numeric(muted), row,
                                     {.color = widgetColors().inkSoft, .wrap = false});
        countLabel->setObjectName(u"staffing-card-count"_s);
        countLabel->setMinimumWidth(74);
        countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        first->addWidget(countLabel);
        first->addWidget(pill(delta, tone, row));
        column->addLayout(first);
        auto *reason = textLabel(staffingRuleReason(status), muted, row, {.color = slate, .wrap = false});
        reason->setObjectName(u"staffing-card-reason"_s);
        reason->setWordWrap(true);
        column->addWidget(reason);
        // Puts the qualified staff beside the total, since a rule can be short of qualified people
        // although enough are there. With 1 of 3 qualified the line ends in "1 (gesamt 3)".
        if (status.qualification && !over) {
            column->addWidget(textLabel(u"davon "_s + enumLabel(*status.qualification) + u": "_s
                                            + QString::number(status.qualifiedActual) + u" (gesamt "_s
                                            + QString::number(status.actual) + u')',
                                        muted, row, {.color = slate, .wrap = false}));
        }
        // Free people could fill a shortage; on an overstaffed rule their names would be of no
        // use.
        if (!over && !people.free.isEmpty()) {
            auto *free = textLabel(u"Frei: "_s + staffingNames(people.free), muted, row,
                                   {.color = slate, .wrap = false});
            free->setObjectName(u"staffing-card-free-"_s + status.label);
            free->setWordWrap(true);
            column->addWidget(free);
        }
        return row;
    }
    auto *label = textLabel(status.label, strong, row, {.color = widgetColors().ink, .wrap = false});
    label->setWordWrap(true);
    first->addWidget(label, 1);
    first->addWidget(pill(delta, tone, row), 0, Qt::AlignTop);
    column->addLayout(first);
    // Translucent, so a long gap in the bar weighs less than the solid dots and pill in the same
    // colour.
    QColor gapColor = tone.dot;
    gapColor.setAlphaF(0.45f);
    const WindowBar bar = windowBarOf(status);
    auto *barView = new WindowBarView(bar, gapColor, row);
    barView->setObjectName(u"staffing-card-window-"_s + status.label);
    column->addWidget(barView);
    column->addWidget(windowLabels(bar.labels, row));
    // The bar's labels name just the start of a gap; these lines give the full range and the
    // count.
    for (const StaffingGapDto &gap : status.gaps) {
        column->addWidget(
            textLabel(gap.from.toString() + u"\u2013"_s + gap.to.toString() + u": "_s + staffingGapCount(status, gap),
                      DesignTokens::numeric(muted), row, {.color = slate, .wrap = false}));
    }
    return row;
}

QWidget *okRow(const StaffingStatusDto &status, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    auto *row = new QWidget(parent);
    row->setObjectName(u"staffing-card-ok-"_s + status.label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceXsS);
    layout->addWidget(iconLabel(Icon::Check, t.review().fulfilledMark, 14, row));
    // A window rule keeps its label whole. Otherwise name and bound are joined without the colon:
    // "A: mind. 2" becomes "A mind. 2".
    const QString text = isWindowRequirement(status) ? status.label
                                                     : staffingRuleName(status) + u' ' + staffingRuleBound(status);
    auto *label = textLabel(text, t.textStyle(TextRole::BodySmall), row, {.color = widgetColors().ink, .wrap = false});
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    layout->addWidget(textLabel(QString::number(countedStaff(status)),
                                DesignTokens::numeric(t.textStyle(TextRole::BodySmall)), row,
                                {.color = widgetColors().inkSoft, .wrap = false}));
    return row;
}

QWidget *dutyBox(const StaffingDayPeople &people, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"staffing-card-duty"_s);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(DesignTokens::kSpaceXs);
    // A common chip column lets the names of the groups start at the same x, even with short
    // codes.
    grid->setColumnMinimumWidth(0, 44);
    grid->setColumnStretch(1, 1);
    const TextStyle small = DesignTokens::of().textStyle(TextRole::BodySmall);
    for (int i = 0; i < people.groups.size(); ++i) {
        const StaffingDayPeople::Group &group = people.groups.at(i);
        grid->addWidget(ShiftChip::hex(group.code, group.color, ShiftChipSize::Dense, {}, box), i, 0,
                        Qt::AlignLeft | Qt::AlignTop);
        auto *names = textLabel(group.names.join(u", "_s), small, box, {.color = widgetColors().ink, .wrap = false});
        names->setWordWrap(true);
        grid->addWidget(names, i, 1);
    }
    return box;
}

} // namespace

// --- Texts

QString staffingRuleName(const StaffingStatusDto &status)
{
    // Works with staffingRuleBound on the same separator, so name and bound together give back the
    // label without its ": ".
    const std::optional<qsizetype> at = boundSeparator(status.label);
    return at ? status.label.left(*at) : status.label;
}

// A bound written in the label wins over the numbers. Otherwise required and maximum decide: 2
// without maximum gives "mind. 2", 2 and 2 "genau 2", 1 and 3 "1 bis 3", 0 and 2 "höchstens 2".
QString staffingRuleBound(const StaffingStatusDto &status)
{
    if (const std::optional<qsizetype> at = boundSeparator(status.label))
        return status.label.mid(*at + 2);
    if (!status.maximum)
        return u"mind. "_s + QString::number(status.required);
    const QString maximum = QString::number(*status.maximum);
    // Tested before the zero case, so 0 and 0 reads "genau 0" and not "höchstens 0".
    if (status.required == *status.maximum)
        return u"genau "_s + maximum;
    if (status.required != 0)
        return QString::number(status.required) + u" bis "_s + maximum;
    return u"höchstens "_s + maximum;
}

QString staffingRuleReason(const StaffingStatusDto &status)
{
    // "Erlaubt" fits only a pure surplus; as soon as staff is missing too, the sentence speaks of
    // what is required.
    const bool allowed = status.maximum && status.actual > *status.maximum && !isUnderstaffed(status);
    const QString requirement = (allowed ? u"Erlaubt: "_s : u"Gefordert: "_s) + staffingRuleBound(status) + u'.';
    // Without Unicode properties \d and \s are ASCII only: "bei ١ ND" is no condition.
    static const QRegularExpression condition(uR"(\bbei (\d+) (\S+))"_s);
    // Searches the name without its bound. A label "A bei 2 ND: mind. 1" gives "Gilt, weil 2 ND
    // eingetragen sind. Gefordert: mind. 1." when staff is short.
    const QRegularExpressionMatch match = condition.match(staffingRuleName(status));
    if (!match.hasMatch())
        return requirement;
    bool number = false;
    const qint64 n = match.captured(1).toLongLong(&number);
    // The pattern accepts digits of any length; a number too large for 64 bits fails here, and the
    // reason shrinks to the requirement.
    if (!number)
        return requirement;
    return u"Gilt, weil "_s + QString::number(n) + u' ' + match.captured(2) + u" eingetragen "_s
        + (n == 1 ? u"ist"_s : u"sind"_s) + u". "_s + requirement;
}

qint64 staffingGapMinutes(const StaffingStatusDto &status)
{
    qint64 total = 0;
    for (const StaffingGapDto &gap : status.gaps) {
        const int minutes = minutesBetween(gap.from, gap.to);
        // A gap that ends at or before its start runs past midnight: 22:00 to 06:00 is -960 + 1440
        // = 480 minutes. Equal times count as a whole day.
        total += minutes <= 0 ? minutes + kMinutesPerDay : minutes;
    }
    return total;
}

QString staffingNames(const QStringList &names)
{
    // Up to four names are listed in full; with six, four are listed and " +2" stands for the
    // rest.
    if (names.size() < 5)
        return names.join(u", "_s);
    return names.first(4).join(u", "_s) + u" +"_s + QString::number(names.size() - 4);
}

// --- Sorting and badge

bool isOverStaffed(const StaffingStatusDto &status)
{
    // Where a rule is both above its maximum and understaffed, the shortage wins, so it does not
    // appear under both headings.
    return isOverMaximum(status) && !isUnderstaffed(status);
}

// Surplus is judged from the numbers, fulfilment from the ok flag, and a rule that is neither ok
// nor over counts as short. Within a section the order of the input stays.
StaffingSections staffingSectionsOf(const QList<StaffingStatusDto> &statuses)
{
    StaffingSections sections;
    for (const StaffingStatusDto &status : statuses) {
        const bool over = isOverStaffed(status);
        if (over)
            sections.over.append(status);
        if (!status.ok && !over)
            sections.under.append(status);
        if (status.ok)
            sections.fulfilled.append(status);
    }
    return sections;
}

// The first matching case wins: no rules give no badge, no broken rule the green one, a lone time
// window its gap length, any surplus the number of broken rules, and plain shortages the sum of
// missing staff. One rule over and two short read "3 Regeln verletzt"; two short by 1 and 2 read
// "3 fehlen".
std::optional<StaffingBadgeText> staffingCardBadge(const QList<StaffingStatusDto> &statuses, bool severe)
{
    if (statuses.isEmpty())
        return std::nullopt;
    const StaffingSections sections = staffingSectionsOf(statuses);
    const qsizetype total = sections.over.size() + sections.under.size();
    const StaffingTone shortTone = severe ? StaffingTone::Violation : StaffingTone::Warning;
    if (total == 0)
        return StaffingBadgeText{u"Alles erfüllt"_s, StaffingTone::Fulfilled};
    // Only a single broken window can be put as a duration; together with other rules it joins the
    // counts below.
    if (sections.over.isEmpty() && sections.under.size() == 1 && isWindowRequirement(sections.under.first()))
        return StaffingBadgeText{u"Lücke "_s + formatMinutes(staffingGapMinutes(sections.under.first())) + u" h"_s,
                                 shortTone};
    if (!sections.over.isEmpty()) {
        return StaffingBadgeText{total == 1 ? u"1 Regel verletzt"_s : QString::number(total) + u" Regeln verletzt"_s,
                                 StaffingTone::Violation};
    }
    qint64 missing = 0;
    for (const StaffingStatusDto &status : sections.under)
        missing += missingStaff(status);
    return StaffingBadgeText{missing == 1 ? u"1 fehlt"_s : QString::number(missing) + u" fehlen"_s, shortTone};
}

// --- Window bar

WindowBar windowBarOf(const StaffingStatusDto &status)
{
    // A missing start means midnight and a missing end means the start, so a rule without window
    // times covers the whole day.
    const LocalTime start = status.windowStart.value_or(LocalTime(0, 0));
    const LocalTime end = status.windowEnd.value_or(start);
    WindowBar bar;
    // The remainder keeps the sign in C++, hence the second round: 22:00 to 06:00 gives -960, then
    // 480. Equal start and end give 0, which the next step turns into a full day.
    int length = ((minutesBetween(start, end) % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    bar.length = length == 0 ? kMinutesPerDay : length;
    const int L = bar.length;
    // Drops empty pieces, such as a gap that clamping has reduced to nothing.
    auto add = [&bar](int from, int to, bool gap) {
        if (to > from)
            bar.segments.append({from, to, gap});
    };
    // The minute up to which the bar is already filled. The gaps must come in time order, since
    // the cursor is set to the end of each gap in turn.
    int cursor = 0;
    for (const StaffingGapDto &gap : status.gaps) {
        // Offsets count from the window's start, not from midnight. In a window from 22:00 to
        // 06:00 a gap from 01:00 to 03:00 lies at 180 to 300, which gives covered 0 to 180, the
        // gap, and covered 300 to 480.
        int d = minutesBetween(start, gap.from);
        if (d < 0)
            d += kMinutesPerDay;
        d = std::clamp(d, 0, L);
        int e = minutesBetween(start, gap.to);
        if (e < 0)
            e += kMinutesPerDay;
        // An end at the window's start wraps to 0. For a full day from 00:00, a gap from 20:00 to
        // 00:00 has d = 1200 and e = 0 and must reach 1440.
        if (d >= e)
            e = L;
        if (cursor < d)
            add(cursor, d, false);
        add(d, std::clamp(e, 0, L), true);
        cursor = std::clamp(e, 0, L);
    }
    if (cursor < L)
        add(cursor, L, false);
    // A time appears once, so a gap that begins with the window adds no second label, and a
    // full-day window shows its shared start and end a single time.
    auto label = [&bar](const LocalTime &time) {
        const QString text = time.toString();
        if (!bar.labels.contains(text))
            bar.labels.append(text);
    };
    label(start);
    for (const StaffingGapDto &gap : status.gaps)
        label(gap.from);
    label(end);
    return bar;
}

// --- The card

StaffingDayCard::StaffingDayCard(const QDate &date, const QList<StaffingStatusDto> &statuses,
                                 const StaffingDayPeople &people, bool severe, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"staffing-card"_s);
    // The hover's geometry relies on this same width; just the height depends on the content.
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const DesignTokens &t = DesignTokens::of();
    const ReviewColors &c = t.review();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(DesignTokens::kSpaceSM);
    column->setSizeConstraint(QLayout::SetMinimumSize);

    // Header: the date, parity and duty summary, the badge.
    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceS);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    titles->addWidget(textLabel(formatDateWithWeekday(date), t.textStyle(TextRole::TitleSmall).withWeight(700), this,
                                {.color = widgetColors().ink, .wrap = false}));
    QStringList subtitle;
    // Parity is shown only if a rule depends on it. The search text is also part of "ungerade
    // Tage", so rules for odd days match as well.
    if (std::ranges::any_of(statuses, [](const StaffingStatusDto &s) { return s.label.contains(u"gerade Tage"_s); }))
        subtitle << (date.day() % 2 == 1 ? u"Ungerader Tag"_s : u"Gerader Tag"_s);
    for (const StaffingDayPeople::Group &group : people.groups)
        subtitle << QString::number(group.names.size()) + u' ' + group.code;
    if (!subtitle.isEmpty()) {
        auto *line = textLabel(subtitle.join(u" · "_s), t.textStyle(TextRole::BodySmall), this,
                               {.color = widgetColors().slate, .wrap = false});
        line->setObjectName(u"staffing-card-subtitle"_s);
        line->setWordWrap(true);
        titles->addWidget(line);
    }
    header->addLayout(titles, 1);
    if (const std::optional<StaffingBadgeText> badge = staffingCardBadge(statuses, severe)) {
        Pill *badgeLabel = pill(badge->text, toneColors(badge->tone), this);
        badgeLabel->setObjectName(u"staffing-card-badge"_s);
        header->addWidget(badgeLabel, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // A day without rules still gets a card: the badge, sections and click hint fall away, but the
    // people on duty stay.
    if (statuses.isEmpty()) {
        auto *none = textLabel(u"Für diesen Tag gilt keine Besetzungsregel."_s, t.textStyle(TextRole::BodySmall), this,
                               {.color = widgetColors().slate, .wrap = false});
        none->setObjectName(u"staffing-card-none"_s);
        column->addWidget(none);
    }
    const StaffingSections sections = staffingSectionsOf(statuses);
    // Points to the column of the section made last; each call of section redirects it, so a
    // section's rows must be added before the next one starts.
    QVBoxLayout *rows = nullptr;
    if (!sections.over.isEmpty()) {
        column->addWidget(section(u"ÜBERBESETZT"_s, c.violationText, 10, this, &rows));
        for (const StaffingStatusDto &status : sections.over)
            rows->addWidget(problemRow(status, people, true, this));
    }
    if (!sections.under.isEmpty()) {
        column->addWidget(section(u"UNTERBESETZT"_s, severe ? c.violationText : c.warningText, 10, this, &rows));
        for (const StaffingStatusDto &status : sections.under)
            rows->addWidget(problemRow(status, people, severe, this));
    }
    if (!sections.fulfilled.isEmpty()) {
        // The divider separates fulfilled rules from broken ones, so it needs a broken section
        // above it.
        if (!sections.over.isEmpty() || !sections.under.isEmpty())
            column->addWidget(detailDivider(this));
        column->addWidget(section(u"ERFÜLLT"_s, c.fulfilledText, 6, this, &rows));
        for (const StaffingStatusDto &status : sections.fulfilled)
            rows->addWidget(okRow(status, this));
    }
    // Independent of the rules, so it also appears on days that have none.
    if (!people.groups.isEmpty())
        column->addWidget(dutyBox(people, this));
    if (!statuses.isEmpty()) {
        auto *footer = new QHBoxLayout;
        footer->setSpacing(DesignTokens::kSpaceXsS);
        footer->addWidget(iconLabel(Icon::Mouse, widgetColors().slate, 14, this));
        auto *hint = textLabel(u"Klicken öffnet den Tag mit allen Befunden"_s, t.textStyle(TextRole::LabelSmall), this,
                               {.color = widgetColors().slate, .wrap = false});
        hint->setObjectName(u"staffing-card-hint"_s);
        footer->addWidget(hint, 1);
        column->addLayout(footer);
    }
}

void StaffingDayCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plain QWidget subclass draws no card by itself, so the fill and frame are painted here
    // beneath the child widgets.
    DesignTokens::of().cardDecoration().paint(painter, QRectF(rect()));
}

// --- Hover

QRect staffingHoverGeometry(const QRect &control, const QSize &overlay, int cardHeight)
{
    // An empty result means there is no place for a card; showCard takes it as a reason to hide.
    if (control.isEmpty() || overlay.isEmpty())
        return {};
    const int width = StaffingDayCard::kWidth;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. In a window narrower than the card it stays 8 px from the left and runs over the
    // right edge.
    const int left = std::clamp(control.left(), kHoverSideMargin,
                                std::max(kHoverSideMargin, overlay.width() - width - kHoverSideMargin));
    // QRect::bottom() would be one pixel less than the true lower edge.
    const int controlBottom = control.top() + control.height();
    // Below the middle there is more room above the control, so the card goes there. With a window
    // of 800, a control at 600 and a card of 300, the card spans 294 to 594 and leaves the 6 px
    // gap.
    if (control.top() > overlay.height() / 2) {
        const int maxHeight = std::max(kHoverMinHeight, control.top() - kHoverRoom);
        const int height = std::min(cardHeight, maxHeight);
        return {left, control.top() - kHoverDistance - height, width, height};
    }
    // At least kHoverMinHeight is granted even when less room is left, so in a very low window the
    // card can reach past the edge.
    const int maxHeight = std::max(kHoverMinHeight, overlay.height() - controlBottom - kHoverRoom);
    return {left, controlBottom + kHoverDistance, width, std::min(cardHeight, maxHeight)};
}

// A child of the window and not of the grid, so the card can extend beyond the grid's area.
StaffingHover::StaffingHover(QWidget *window) : QWidget(window)
{
    setObjectName(u"staffing-hover"_s);
    // The pointer goes through to the cell below: the card never "enters".
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// Takes over the card by making it a child and replaces the one shown before. The control's
// rectangle must be in the coordinates of the parent window, since the geometry is worked out
// against that window's size.
void StaffingHover::showCard(QWidget *card, const QRect &control)
{
    hideCard();
    if (!card || !parentWidget())
        return;
    card->setParent(this);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_card = card;
    const int height = card->sizeHint().height();
    const QRect box = staffingHoverGeometry(control, parentWidget()->size(), height);
    if (box.isEmpty()) {
        // Also disposes of the new card, which m_card already holds at this point.
        hideCard();
        return;
    }
    // Cut off, never scrolled: the card keeps its natural height inside a shorter box.
    setGeometry(box);
    card->setGeometry(0, 0, box.width(), std::max(height, box.height()));
    // The card is shown before its parent, so both become visible together; raise then lifts them
    // above the window's other children.
    card->show();
    show();
    raise();
}

void StaffingHover::hideCard()
{
    hide();
    // The deletion waits for the event loop, but the pointer is cleared at once, so a repeated
    // call finds nothing left to delete.
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
}

void attachStaffingHover(RosterGridView *grid, ProviderScope &scope, PlanKey key)
{
    if (!grid)
        return;
    // The scope can end before the grid does; requests after that are ignored.
    QPointer<ProviderScope> guard(&scope);
    // The handlers share one slot for the hover. The inner QPointer becomes null if the window
    // deletes its child first, so none of them touches a dead widget.
    auto hover = std::make_shared<QPointer<StaffingHover>>();
    grid->setStaffingCardEnabled(true);
    QObject::connect(grid, &RosterGridView::staffingHoverRequested, grid,
                     [grid, guard, key, hover](const QDate &date, const QRect &rect) {
                         if (!guard)
                             return;
                         // Read at each request, so the card shows the plan as it is now and not
                         // as it was when the hover was attached.
                         const MonthPlanPtr plan = guard->read(heldPlanProvider(key));
                         if (!plan)
                             return;
                         // The grid may have moved to another window since the last card.
                         if (!*hover || (*hover)->parentWidget() != grid->window()) {
                             // Without a hover yet the pointer is null and the delete does
                             // nothing; otherwise the old one would stay behind in its former
                             // window.
                             delete hover->data();
                             *hover = new StaffingHover(grid->window());
                         }
                         // A day without a summary yields an empty list and thus the card that
                         // says no rule applies.
                         const DaySummaryDto *summary = plan->validation().daySummaryFor(date);
                         const QList<StaffingStatusDto> statuses = summary ? summary->staffing
                                                                           : QList<StaffingStatusDto>();
                         // Reported staffing gaps or any violation dated on this day, whatever its
                         // rule, turn the shortages red. A finding without a date never matches.
                         bool severe = !staffingGaps(statuses).isEmpty();
                         for (const Finding &finding : plan->validation().findings())
                             severe = severe || (finding.date == date && finding.severity == Severity::Violation);
                         (*hover)->showCard(
                             new StaffingDayCard(date, statuses, StaffingDayPeople::of(*plan, date), severe), rect);
                     });
    QObject::connect(grid, &RosterGridView::staffingHoverEnded, grid, [hover] {
        // The hover may end before any card was shown, in which case nothing has been created.
        if (*hover)
            (*hover)->hideCard();
    });
    // The hover belongs to the window, so it would outlive a grid that is removed alone. If the
    // window has already deleted it, the pointer is null and the delete has no effect.
    QObject::connect(grid, &QObject::destroyed, [hover] { delete hover->data(); });
}
